// The drug-safety intercept: its alert cards, the override gate, when it may
// be dismissed, and runDrugSafetyAudit against the loopback server.

#include "features/clinical/ui/cds_intercept_dialog.h"

#include "order_commit_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Drives the drug-safety sheet as a prescriber would and checks the answer it gives back. The
// fixture runs showCdsIntercept as a coroutine and stores its result in an optional: empty while
// the sheet is open, true for an override, false for a cancel or dismissal. The card tests build
// single cards without a sheet. The last test goes through runDrugSafetyAudit, which asks the
// loopback server first and shows the sheet only if the audit did not pass.
DrugSafetyAudit auditOf(const test::ServerJson& json) {
  return DrugSafetyAudit::fromJson(json);
}

// Opens the intercept over the fixture's window. intercept() gives null when no such dialog is up,
// which the tests use to prove that nothing was shown.
class CdsInterceptTest : public test::OrderCommitTest {
 protected:
  CdsInterceptDialog* intercept() { return shown<CdsInterceptDialog>(); }

  // Opens the intercept for `audit`; `answer` receives how it ended.
  void open(const DrugSafetyAudit& audit, std::optional<bool>* answer) {
    // The audit is captured by copy because callers pass a temporary that is gone before the
    // coroutine ends. The answer stays a pointer, so the test's local must outlive the sheet.
    launch([this, audit, answer]() -> QCoro::Task<> {
      *answer = co_await showCdsIntercept(audit, &window, u"Ibuprofen 400 mg"_s);
    });
    // Callers look for the dialog straight after open(), so pending events run first.
    QCoreApplication::processEvents();
  }
};

TEST_F(CdsInterceptTest, CardsShowSeverityColoursAndTheTextsOfTheLanguage) {
  const struct {
    const char* severity;
    const char* badge;
    QColor color;
  } cases[] = {{"fatal", "FATAL", QColor(0x7F, 0x1D, 0x1D)},
               {"critical", "CRITICAL", QColor(0xDC, 0x26, 0x26)},
               {"high", "HIGH", QColor(0xEA, 0x58, 0x0C)},
               {"Warning", "WARNING", QColor(0xD9, 0x77, 0x06)},
               {"info", "INFO", QColor(0x02, 0x84, 0xC7)}};
  for (const auto& c : cases) {
    const DrugSafetyAlert alert = DrugSafetyAlert::fromJson({{"severity", c.severity}});
    // The card is built without a parent, so the test has to own and delete it.
    std::unique_ptr<QWidget> card(buildCdsAlertCard(alert, false));
    auto* badge = card->findChild<QLabel*>(u"cdsSeverityBadge"_s);
    EXPECT_EQ(badge->text(), QString::fromLatin1(c.badge));
    // name() gives "#dc2626" for the critical red, and mid(1) drops the hash. The comparison is
    // case-sensitive, so the style sheet must spell the digits in lower case.
    EXPECT_TRUE(badge->styleSheet().contains(c.color.name().mid(1))) << c.severity;
    EXPECT_EQ(cdsSeverityStyle(alert.severity).color, c.color);
  }
  // An Arabic card names the severity in Arabic.
  std::unique_ptr<QWidget> arabicBadge(
      buildCdsAlertCard(DrugSafetyAlert::fromJson({{"severity", "critical"}}), true));
  EXPECT_EQ(arabicBadge->findChild<QLabel*>(u"cdsSeverityBadge"_s)->text(), u"حرج"_s);

  // Arabic texts when present; the English title stands in for a missing one.
  const DrugSafetyAlert named = DrugSafetyAlert::fromJson(
      {{"title", "Bleeding risk"}, {"mechanism", "Platelets"}, {"mechanism_ar", "الصفائح"}});
  const DrugSafetyAlert bare = DrugSafetyAlert::fromJson(ServerJson::object());
  for (bool arabic : {true, false}) {
    std::unique_ptr<QWidget> card(buildCdsAlertCard(named, arabic));
    EXPECT_EQ(card->findChild<QLabel*>(u"cdsAlertTitle"_s)->text(), u"Bleeding risk"_s);
    EXPECT_EQ(card->findChild<QLabel*>(u"cdsMechanism"_s)->text(),
              arabic ? u"الصفائح"_s : u"Platelets"_s);
    // An alert that names no interacting drug has no such label at all, rather than an empty one.
    EXPECT_EQ(card->findChild<QLabel*>(u"cdsInteractingWith"_s), nullptr);
    std::unique_ptr<QWidget> bareCard(buildCdsAlertCard(bare, arabic));
    // With neither title present, both languages fall back to the same fixed English text.
    EXPECT_EQ(bareCard->findChild<QLabel*>(u"cdsAlertTitle"_s)->text(), u"Clinical Safety Alert"_s);
  }
}

TEST_F(CdsInterceptTest, OverrideNeedsTheTickAndAJustificationThatIsNotBlank) {
  std::optional<bool> answer;
  open(auditOf(test::OrderCommitTest::blockingAudit(false)), &answer);
  CdsInterceptDialog* dialog = intercept();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChildren<QWidget*>(u"cdsAlertCard"_s).size(), 2);
  // Comparing the whole list also proves that opening the sheet plays one haptic and no more.
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::heavyImpact});
  QPushButton* override = dialog->overrideButton();
  EXPECT_FALSE(override->isEnabled());

  QTest::keyClicks(dialog->justificationField(), u"   "_s);
  dialog->responsibilityBox()->setChecked(true);
  EXPECT_FALSE(override->isEnabled());  // blanks only
  // The text now begins with the three blanks typed earlier, and these do not count against it.
  QTest::keyClicks(dialog->justificationField(), u"Benefit outweighs risk"_s);
  EXPECT_TRUE(override->isEnabled());
  // The gate works in both directions: taking the tick away disables the button again even though
  // the justification is still there.
  dialog->responsibilityBox()->setChecked(false);
  EXPECT_FALSE(override->isEnabled());
  QTest::mouseClick(override, Qt::LeftButton);
  EXPECT_EQ(answer, std::nullopt);  // a disabled button answers nothing

  dialog->responsibilityBox()->setChecked(true);
  QTest::mouseClick(override, Qt::LeftButton);
  // The click only resumes the coroutine, so the answer may arrive some events later.
  ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, true);
}

// Both passes click outside the panel. For the critical audit the click must change nothing and
// the close button has to end the sheet; for the other the click alone must answer false.
TEST_F(CdsInterceptTest, ACriticalBlockCannotBeDismissedOtherAlertsCan) {
  for (bool critical : {true, false}) {
    SCOPED_TRACE(critical ? "critical" : "not critical");
    std::optional<bool> answer;
    open(auditOf(test::OrderCommitTest::blockingAudit(critical)), &answer);
    BottomSheet* sheet = BottomSheet::of(intercept());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NEAR(sheet->targetHeight(), window.height() * 0.9, 2);
    // The panel takes nine tenths of the window's height, so a point ten pixels from the top lies
    // in the strip above it.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 10));
    QCoreApplication::processEvents();
    if (critical) {
      EXPECT_EQ(answer, std::nullopt);
      EXPECT_TRUE(sheet->isOpen());
      // The close button answers false, as does the cancel button.
      QTest::mouseClick(intercept()->findChild<QToolButton*>(u"cdsClose"_s), Qt::LeftButton);
    }
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);
    // The old sheet must be gone before the next pass, or intercept() could find it instead of the
    // new one.
    flushDeletes();
  }
}

TEST_F(CdsInterceptTest, TheAuditDecidesWhetherThePrescriptionGoesOn) {
  // A passing audit ("passed" alone) never shows the sheet.
  serveAudit({{"passed", true}});
  EXPECT_TRUE(test::await(runDrugSafetyAudit(&window, u"Paracetamol"_s, u"7"_s)));
  EXPECT_EQ(intercept(), nullptr);
  EXPECT_TRUE(haptics->played.empty());

  // A failing audit with no alerts still asks; cancelling stops it.
  serveAudit({{"passed_safety_audit", false}});
  std::optional<bool> answer;
  // This call is launched, not awaited, because it cannot finish until the cancel button is
  // pressed further down.
  launch([this, &answer]() -> QCoro::Task<> {
    answer = co_await runDrugSafetyAudit(&window, u"Paracetamol"_s, u"7"_s);
  });
  ASSERT_TRUE(test::waitUntil([this] { return intercept() != nullptr; }));
  EXPECT_TRUE(intercept()->findChildren<QWidget*>(u"cdsAlertCard"_s).isEmpty());
  QTest::mouseClick(intercept()->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, false);
  EXPECT_EQ(audits(), 2);  // asked afresh each time

  // The server out of reach: the prescription goes on, and the log says why.
  server.on("POST", u"/api/specialties/safety-audit/7/"_s, Reply::drop());
  EXPECT_TRUE(test::await(runDrugSafetyAudit(&window, u"Paracetamol"_s, u"7"_s)));
  bool logged = false;
  // Only the start of the line is compared, since what follows the colon depends on the network
  // error.
  for (const QString& line : log.messages(LogLevel::warning))
    logged |= line.startsWith(u"CDS safety audit network request failed: "_s);
  EXPECT_TRUE(logged);

  // The composer gone by the time the audit is in: nothing goes on.
  serveAudit({{"passed_safety_audit", false}});
  // The composer is deleted while its request is still under way. A failing audit is served so
  // that a sheet would be due if the composer still existed.
  auto* gone = new QWidget(&window);
  QCoro::Task<bool> late = runDrugSafetyAudit(gone, u"Paracetamol"_s, u"7"_s);
  delete gone;
  // A QCoro task cannot be copied, so it is moved into await.
  EXPECT_FALSE(test::await(std::move(late)));
  EXPECT_EQ(intercept(), nullptr);
}

}  // namespace
}  // namespace hc
