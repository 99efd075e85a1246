// The counter-report dialog on the real outbox and sync engine against the
// development server: a reply to a referral written while the server is away
// says it was kept on this device (never "sent"), in Arabic and English, and
// reaches the server with the next push; written online, it says sent.

#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/ui/counter_report_dialog.h"

#include "core/offline/write_report.h"
#include "core/session_manager.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/live_outbox.h"
#include "support/recording_message_bar.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PracticeLiveOutboxTest : public test::WidgetTest, protected test::CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    notifier = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = std::make_shared<OfflineDoctorEmrRepository>(
            OfflineDoctorEmrRepository::Dependencies{.channel = live.channel()}),
        .session = SessionManager::instance(),
        .clock = clock});
    window.resize(900, 700);
    showActive(window);
  }
  void TearDown() override {
    notifier.reset();
    WidgetTest::TearDown();
  }

  // Replies to `referralId` through its dialog; answers what the dialog said.
  AppMessage reply(qint64 referralId, const QString& text) {
    messages->clear();
    openCounterReportDialog(&window, *notifier, referralId);
    auto* dialog = window.findChild<CounterReportDialog*>();
    if (!dialog) return {};
    dialog->findChild<QPlainTextEdit*>(u"counterReportField"_s)->setPlainText(text);
    QSignalSpy finished(dialog, &CounterReportDialog::submissionFinished);
    dialog->findChild<QPushButton*>(u"counterReportSubmitButton"_s)->click();
    EXPECT_TRUE(finished.count() > 0 || finished.wait());
    flushDeletes();
    return messages->last();
  }

  test::LiveOutbox live{storage(), u"doctor"_s};
  test::FakeClock clock;
  std::unique_ptr<DoctorDashboardNotifier> notifier;
  QWidget window;
  test::ScopedMessageBar messages;
};

TEST_F(PracticeLiveOutboxTest, AQueuedCounterReportSaysSoUntilTheServerHasIt) {
  live.offline = true;
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    setLanguage(code);
    const qint64 referral = code == std::string_view("ar") ? 71 : 72;
    EXPECT_EQ(reply(referral, u"Seen; started on beta blockers."_s),
              successMessage(write_texts::queued.pick(isArabicUi())))
        << "not \"sent\"";
  }
  ASSERT_EQ(live.waiting().size(), 2u);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  EXPECT_EQ(live.pushed().size(), 2u);

  setLanguage("en");
  EXPECT_EQ(reply(73, u"Reviewed."_s).text, u"Report sent successfully!"_s);
  EXPECT_TRUE(live.waiting().empty());
}

}  // namespace
}  // namespace hc
