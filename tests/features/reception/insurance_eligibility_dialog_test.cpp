// The insurance check as the desk opens it from a queue row, against the
// loopback server: a policy the server answers is shown on the shared card,
// every failure in one text.

#include "features/reception/ui/insurance_eligibility_dialog.h"

#include "core/service_locator.h"
#include "features/reception/ui/queue_row_actions.h"
#include "front_desk_widgets_fixture.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/insurance_card.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Both tests check patient P-7: check() passes the id itself, the menu test puts it in a row.
const QString kVerify = u"/api/reception/insurance/verify/P-7/"_s;

class InsuranceEligibilityDialogTest : public test::FrontDeskWidgetsFixture {
 protected:
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    // The policies below expire on this day and on the day before it, so the fixed date decides
    // which one is active.
    clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::LocalTime));
    serviceLocator().registerLazySingleton<ReceptionRepository>([this] { return repository; });
  }
  void TearDown() override {
    while (auto* dialog = host.findChild<CentredDialog*>()) delete dialog;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The locator may hold the repository once it has been asked for it. Clearing it before the
    // base TearDown lets the owner count fall back to its baseline.
    serviceLocator().clear();
    FrontDeskWidgetsFixture::TearDown();
  }

  // Opens the dialog for P-7 and waits for its answer.
  InsuranceEligibilityDialog* check() {
    auto* d = new InsuranceEligibilityDialog(u"P-7"_s, {.repository = repository, .clock = &clock});
    CentredDialog::open(&host, d);
    // Loading ends for a failure as well as for a policy, so one wait serves both kinds of answer.
    EXPECT_TRUE(test::waitUntil([d] { return !d->isLoading(); }));
    settle();
    return d;
  }
  static QString errorShown(InsuranceEligibilityDialog* d) {
    auto* label = d->findChild<QLabel*>(u"insuranceCheckError"_s);
    // isVisibleTo asks whether the label would show within the dialog, whatever the state of the
    // windows above it. A missing or hidden label reads as an empty text.
    return label && label->isVisibleTo(d) ? label->text() : QString();
  }
};

TEST_F(InsuranceEligibilityDialogTest, EveryFailureReadsTheSameAndAPolicyShowsOnTheCard) {
  // The first two cases arrive with HTTP 200, so the status code alone cannot tell a policy from a
  // failure.
  const struct {
    const char* name;
    bool offline;
    std::optional<Reply> reply;
  } failures[] = {
      {"status error", false,
       Reply::json(200, {{"status", "error"}, {"message", "Policy suspended"}})},
      {"success without data", false, Reply::json(200, {{"status", "success"}})},
      {"not found", false, Reply::error(404, u"No patient"_s)},
      {"unreadable", false, Reply::text(200, "<html>", "text/html")},
      {"dropped", false, Reply::drop()},
      {"offline", true, std::nullopt},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    offline = f.offline;
    // The offline case has no reply of its own; the one registered before it stays in place and
    // must not be asked for.
    if (f.reply) server.on("GET", kVerify, *f.reply);
    InsuranceEligibilityDialog* d = check();
    EXPECT_EQ(errorShown(d), u"No active insurance found or expired."_s);
    EXPECT_EQ(d->findChild<InsuranceCard*>(), nullptr);
    CentredDialog::dismissOf(d);
    // Destroys what the dismissal left for deferred deletion, so no old dialog is under the host
    // when the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  offline = false;
  // Five cases run online and each needs at least one request; the lower bound leaves room for a
  // repeated one.
  EXPECT_GE(server.received("GET", kVerify).size(), 5);  // none while offline

  // A policy is still active on its expiry date and inactive one day later. Either way the card
  // appears and the error text stays away.
  const struct {
    const char* expiry;
    bool active;
  } policies[] = {{"2026-03-09", true}, {"2026-03-08", false}};
  for (const auto& p : policies) {
    SCOPED_TRACE(p.expiry);
    server.on("GET", kVerify,
              Reply::success({{"company_name", "Al-Amal Insurance"},
                              {"policy_number", "POL-1"},
                              {"coverage_percentage", 80},
                              {"expiry_date", p.expiry}}));
    InsuranceEligibilityDialog* d = check();
    EXPECT_TRUE(errorShown(d).isEmpty());
    auto* card = d->findChild<InsuranceCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->isActive(), p.active);
    // The labels are matched by their content, not by name: the served number 80 has to appear as
    // "80%".
    const QStringList texts = [card] {
      QStringList all;
      for (const QLabel* label : card->findChildren<QLabel*>()) all << label->text();
      return all;
    }();
    EXPECT_TRUE(texts.contains(u"Al-Amal Insurance"_s));
    EXPECT_TRUE(texts.contains(u"80%"_s));
    CentredDialog::dismissOf(d);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(InsuranceEligibilityDialogTest, TheRowsEntryChecksTheRowsPatientAndCloseCloses) {
  server.on("GET", kVerify, Reply::json(200, {{"status", "error"}}));
  QueueEntry row;
  // The appointment id differs from the patient id, so a request built from the wrong one would
  // miss the path.
  row.appointmentId = 70;
  row.patient.patientId = u"P-7"_s;
  runQueueRowMenuEntry(&host, u"insurance"_s, row, {.desk = notifier.get()});
  auto* d = host.findChild<InsuranceEligibilityDialog*>();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(test::waitUntil([d] { return !d->isLoading(); }));
  EXPECT_EQ(server.received("GET", kVerify).size(), 1);
  // Closing may delete the dialog or only close it. The QPointer turns null in the first case, so
  // both can be checked without touching a deleted object.
  QPointer<CentredDialog> dialog = CentredDialog::of(d);
  click(child<QPushButton>(d, "insuranceCheckClose"));
  EXPECT_TRUE(dialog.isNull() || !dialog->isOpen());
}

}  // namespace
}  // namespace hc
