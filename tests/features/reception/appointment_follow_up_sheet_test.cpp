/*
 * Drives the follow-up sheet of appointment 77 through its buttons and checks what reaches a
 * loopback server, what message appears and whether the sheet stays open. The usual path is
 * open(), which puts the sheet in a bottom sheet on the host window, then press(), which clicks
 * one button and waits for the end of the action, then lastBody(), messages and sheetOpen() for
 * the outcome. Clock, pickers and link launcher are fakes, so dates and answers are fixed by the
 * case. Sheets borrow the fixture's notifiers and clock, so they must be gone before those are
 * torn down.
 */
#include "features/reception/ui/appointment_follow_up_sheet.h"

#include "core/async.h"
#include "core/service_locator.h"
#include "features/practice/fake_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "front_desk_widgets_fixture.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "support/fake_date_time_picker.h"
#include "support/fake_url_launcher.h"
#include "support/visible_text_scan.h"

#include <QTabWidget>

#include <ctime>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// The 77 in the path is the id that open() gives the sheet, so posts() would miss a request made
// for another appointment.
const QString kFollowUp = u"/api/appointments/77/follow-up/"_s;

// Sets the process time zone for one case.
class FollowUpTimeZone {
 public:
  // Remembers the old value and, apart from it, whether there was one: qgetenv returns an empty
  // array for an unset variable as well as for an empty one. The tzset() call makes the C library
  // take up the new TZ value.
  explicit FollowUpTimeZone(const char* zone)
      : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~FollowUpTimeZone() {
    if (had_) {
      qputenv("TZ", old_);
    } else {
      // A variable that was unset before is removed again, not left behind as an empty string,
      // which is a different setting to the C library.
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  QByteArray old_;
  bool had_;
};

class AppointmentFollowUpSheetTest : public test::FrontDeskWidgetsFixture {
 protected:
  // Fixes the present at 15 January 2026, 10:00 local time, so "tomorrow" is 16 January unless a
  // case moves the clock.
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::LocalTime));
    dashboard = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = practice,
        .session = session,
        .clock = clock,
        .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
          // A case that reached for the catalogues would meet this exception instead of a null
          // pointer.
          throw std::runtime_error("no catalogues in this test");
        }});
    // The default reply has no message, so the sheet must supply its own success text. Cases that
    // need another answer register one for the same path.
    server.on("POST", kFollowUp, Reply::json(200, {{"status", "success"}}));
  }
  // The order matters: sheets hold plain pointers to the desk notifier, the dashboard and the
  // clock, so they go first, together with objects waiting for deleteLater. The service locator is
  // cleared because the last case registers a factory that captures the fixture.
  void TearDown() override {
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    serviceLocator().clear();
    FrontDeskWidgetsFixture::TearDown();
    dashboard.reset();
  }

  // Points `bottom` at the new sheet, so sheetOpen() speaks of the one opened last. The desk,
  // dashboard and clock are passed as borrowed pointers.
  AppointmentFollowUpSheet* open() {
    auto* sheet =
        new AppointmentFollowUpSheet(77, u"Huda Ali"_s, u"Physician"_s, u"2026-01-15"_s, u"09:00"_s,
                                     {.repository = repository,
                                      .desk = notifier.get(),
                                      .dashboard = dashboard.get(),
                                      .clock = &clock});
    SheetOptions options;
    options.transparent = true;
    options.heightFactor = 0.85;
    bottom = BottomSheet::open(&host, sheet, options);
    return sheet;
  }
  // Presses `button` on `tab` and waits until the action has ended.
  void press(AppointmentFollowUpSheet* sheet, int tab, const char* button) {
    bool ended = false;
    // Connected before the click, so an action that ends during the click itself is not missed.
    QObject::connect(sheet, &AppointmentFollowUpSheet::actionFinished, &host,
                     [&ended] { ended = true; });
    sheet->tabs()->setCurrentIndex(tab);
    settle();
    click(child<QPushButton>(sheet, button));
    // A failed ASSERT leaves just this helper; the calling case runs on to its own checks.
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    settle();
  }
  QList<test::ReceivedRequest> posts() const { return server.received("POST", kFollowUp); }
  // Bodies are compared as compact JSON text, so key order counts as well as values. With no post
  // at all the result is "", which fails the comparison instead of calling back() on an empty
  // list.
  std::string lastBody() const { return posts().isEmpty() ? "" : posts().back().json().dump(); }
  // `bottom` turns null when the sheet is deleted, so a closed sheet and a deleted one both count
  // as not open.
  bool sheetOpen() const { return bottom && bottom->isOpen(); }

  std::shared_ptr<test::FakeDoctorEmrRepository> practice =
      std::make_shared<test::FakeDoctorEmrRepository>();
  std::unique_ptr<DoctorDashboardNotifier> dashboard;
  QPointer<BottomSheet> bottom;
  test::ScopedDateTimePicker picker;
  test::ScopedUrlLauncher launcher;
};

TEST_F(AppointmentFollowUpSheetTest, NoShowAtOnceSendsTheStartingReasonThenReloadsAndCloses) {
  // Both counts are taken before the press, because the waits below look for growth over them and
  // not for a fixed total.
  const qsizetype refreshes = requests("GET", "/api/queue/live/");
  const qsizetype days = practice->dayRequests.size();
  press(open(), AppointmentFollowUpSheet::noShowTab, "noShowConfirm");
  EXPECT_EQ(lastBody(), R"json({"action":"mark_no_show","reason":"لم يحضر المريض (No-Show)"})json");
  EXPECT_EQ(messages->last(), successMessage(u"Operation completed!"_s));
  EXPECT_FALSE(sheetOpen());
  EXPECT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") > refreshes; }));
  EXPECT_TRUE(test::waitUntil([&] { return practice->dayRequests.size() > days; }));
  // The reply carried no link, so the launcher must not have been called.
  EXPECT_TRUE(launcher->calls.isEmpty());
}

TEST_F(AppointmentFollowUpSheetTest, EveryOptionCardSendsItsBodyAtOnce) {
  const struct {
    int tab;
    const char* card;
    std::string body;
  } cases[] = {
      {0, "callLog_confirmed", R"({"action":"call_log","outcome":"confirmed"})"},
      {0, "callLog_no_answer", R"({"action":"call_log","outcome":"no_answer"})"},
      {0, "callLog_call_later", R"({"action":"call_log","outcome":"call_later"})"},
      {0, "callLog_cancelled_by_patient",
       R"({"action":"call_log","outcome":"cancelled_by_patient"})"},
      {1, "whatsApp_reminder", R"({"action":"whatsapp_outreach","template_type":"reminder"})"},
      {1, "whatsApp_missed_noshow",
       R"({"action":"whatsapp_outreach","template_type":"missed_noshow"})"},
      {1, "whatsApp_reschedule_offer",
       R"({"action":"whatsapp_outreach","template_type":"reschedule_offer"})"},
  };
  // This reply does carry a message, and the sheet must show "Logged" in place of its own default
  // text.
  server.on("POST", kFollowUp, Reply::success(nullptr, u"Logged"_s));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    // Every card gets a fresh sheet, as a successful action closes the one it ran in.
    press(open(), c.tab, c.card);
    EXPECT_EQ(lastBody(), c.body);
    EXPECT_EQ(messages->last(), successMessage(u"Logged"_s));
  }
  // Four call outcomes and three WhatsApp templates make seven posts, so no click sent its body
  // twice.
  EXPECT_EQ(posts().size(), 7);
}

TEST_F(AppointmentFollowUpSheetTest, AnUntouchedRescheduleIsTomorrowsCalendarDayAt1700) {
  // In the March case 23:30 plus 24 hours would be 00:30 on 30 March, because 29 March has 23
  // hours in Berlin. Adding one calendar day gives the expected 29 March.
  const struct {
    const char* zone;
    QDateTime now;  // local
    const char* tomorrow;
  } cases[] = {
      {"UTC", QDateTime(QDate(2026, 1, 15), QTime(10, 0)), "2026-01-16"},
      // The night before the clocks go forward: 24 hours later is the day after.
      {"Europe/Berlin", QDateTime(QDate(2026, 3, 28), QTime(23, 30)), "2026-03-29"},
      // The day the clocks go back is 25 hours long: 24 hours later is still today.
      {"Europe/Berlin", QDateTime(QDate(2026, 10, 24), QTime(0, 30)), "2026-10-25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tomorrow);
    FollowUpTimeZone zone(c.zone);
    // The local time is built again from its date and time after the zone has changed, since the
    // table's values were made before that.
    clock.setNow(QDateTime(c.now.date(), c.now.time(), Qt::LocalTime));
    press(open(), AppointmentFollowUpSheet::rescheduleTab, "rescheduleConfirm");
    EXPECT_EQ(lastBody(),
              std::string(R"({"action":"reschedule","new_date":")") + c.tomorrow +
                  R"(","new_time":"17:00","reschedule_reason":"تم التنسيق والتأجيل هاتفياً"})");
  }
}

TEST_F(AppointmentFollowUpSheetTest, PickedDateAndTimeAndAnEmptiedReasonAreSent) {
  AppointmentFollowUpSheet* sheet = open();
  sheet->tabs()->setCurrentIndex(AppointmentFollowUpSheet::rescheduleTab);
  // One answer is queued for each picker. The first two clicks use them up, so the later pair of
  // clicks finds none and stands for a cancelled picker.
  picker->dates.push_back(QDate(2026, 2, 1));
  picker->times.push_back(QTime(8, 30));
  click(child<QPushButton>(sheet, "rescheduleDate"));
  click(child<QPushButton>(sheet, "rescheduleTime"));
  ASSERT_TRUE(test::waitUntil([&] { return sheet->newTime() == QTime(8, 30); }));
  ASSERT_EQ(picker->dateRequests.size(), 1u);
  // The picker starts on tomorrow and allows today up to 60 days ahead: 15 January plus 60 days is
  // 16 March.
  EXPECT_EQ(picker->dateRequests[0].initial, QDate(2026, 1, 16));
  EXPECT_EQ(picker->dateRequests[0].first, QDate(2026, 1, 15));
  EXPECT_EQ(picker->dateRequests[0].last, QDate(2026, 3, 16));
  EXPECT_EQ(picker->timeRequests, std::vector<QTime>{QTime(17, 0)});
  // Cancelled pickers change nothing.
  click(child<QPushButton>(sheet, "rescheduleDate"));
  click(child<QPushButton>(sheet, "rescheduleTime"));
  settle();
  EXPECT_EQ(sheet->newDate(), QDate(2026, 2, 1));
  EXPECT_EQ(sheet->newTime(), QTime(8, 30));
  EXPECT_EQ(test::withoutBidiMarks(
                child<QLabel>(child<QPushButton>(sheet, "rescheduleDate"), "value")->text()),
            u"2026-02-01"_s);
  // An emptied reason must go out as "" and not fall back to the Arabic text that an untouched
  // form sends.
  child<QLineEdit>(sheet, "rescheduleReason")->clear();
  press(sheet, AppointmentFollowUpSheet::rescheduleTab, "rescheduleConfirm");
  EXPECT_EQ(
      lastBody(),
      R"({"action":"reschedule","new_date":"2026-02-01","new_time":"08:30","reschedule_reason":""})");
}

TEST_F(AppointmentFollowUpSheetTest, AFailureShowsErrorAndTheArabicTextAndKeepsTheSheet) {
  // The "Error: " prefix stays English in both languages; the fallback text after it follows the
  // language, while a server message is shown as it came.
  const struct {
    const char* language;
    Reply reply;
    QString shown;  // empty: the mapper's Arabic text of a lost connection
  } cases[] = {
      {"en", Reply::json(200, {{"status", "error"}}), u"Error: Action failed."_s},
      {"en", Reply::json(200, {{"status", "error"}, {"message", "Slot taken"}}),
       u"Error: Slot taken"_s},
      {"ar", Reply::json(200, {{"status", "error"}}), u"Error: فشل تنفيذ الإجراء."_s},
      {"en", Reply::drop(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    setLanguage(c.language);
    server.on("POST", kFollowUp, c.reply);
    AppointmentFollowUpSheet* sheet = open();
    // A reason typed by hand shows further down that a failure does not reset the form.
    child<QLineEdit>(sheet, "noShowReason")->setText(u"Called twice"_s);
    press(sheet, AppointmentFollowUpSheet::noShowTab, "noShowConfirm");
    const AppMessage shown = messages->last();
    EXPECT_EQ(shown.background, errorMessageColor());
    if (c.shown.isEmpty()) {
      ASSERT_TRUE(shown.text.startsWith(u"Error: "_s)) << shown.text.toStdString();
      // Skips the 7 characters of "Error: ". One character from the Arabic block, U+0600 to
      // U+06FF, in the rest is enough, so the exact wording may change.
      const QString rest = shown.text.mid(7);
      EXPECT_TRUE(std::any_of(rest.begin(), rest.end(), [](QChar ch) {
        return ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF;
      })) << shown.text.toStdString();
    } else {
      EXPECT_EQ(shown.text, c.shown);
    }
    EXPECT_TRUE(sheetOpen());
    EXPECT_FALSE(sheet->isSubmitting());
    EXPECT_TRUE(child<QPushButton>(sheet, "noShowConfirm")->isEnabled());
    // A button of another tab is checked too, since the whole sheet must be usable again for a
    // retry.
    EXPECT_TRUE(child<QPushButton>(sheet, "callLog_confirmed")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(sheet, "noShowReason")->text(), u"Called twice"_s);
    // The failed sheet is still open, so it is removed by hand before the next turn opens another.
    delete bottom;
  }
}

TEST_F(AppointmentFollowUpSheetTest, AWebLinkOfTheReplyIsOpenedAFileLinkNeverAndNoQueryIsLogged) {
  const struct {
    const char* link;
    bool opened;
  } cases[] = {
      {"https://wa.me/967777?text=secret-pin", true},
      {"file:///etc/passwd?token=secret-file", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    launcher->opened.clear();
    ServerJson data = ServerJson::object();
    // For the empty case the key is left out altogether, so the reply has no link field at all.
    if (*c.link) data["wa_url"] = c.link;
    server.on("POST", kFollowUp, Reply::success(data, u"Sent"_s));
    press(open(), AppointmentFollowUpSheet::whatsAppTab, "whatsApp_reminder");
    EXPECT_EQ(launcher->opened.size(), c.opened ? 1 : 0);
    // The success path goes on either way.
    EXPECT_EQ(messages->last(), successMessage(u"Sent"_s));
    EXPECT_FALSE(sheetOpen());
  }
  // Both links have "secret" in their query, so one search covers the opened link and the refused
  // one.
  EXPECT_FALSE(log.allText().contains(u"secret"_s)) << log.allText().toStdString();
}

TEST_F(AppointmentFollowUpSheetTest, ABookingOfThisDeviceWaitsForTheSyncAndSendsNothing) {
  Json local = row(77, 9, "scheduled", "Huda Ali", "777");
  local["_is_offline"] = true;
  // The cached row has the sheet's id, 77, and the offline mark. It is stored before open(), so
  // the sheet can find it from the start.
  emrCache().put(u"appointments"_s, Json::array({local}));
  AppointmentFollowUpSheet* sheet = open();
  EXPECT_TRUE(sheet->awaitsSync());
  EXPECT_NE(sheet->findChild<QLabel*>(u"followUpAwaitsSync"_s), nullptr);
  for (const char* control : {"callLog_confirmed", "whatsApp_reminder", "rescheduleDate",
                              "rescheduleConfirm", "noShowConfirm"}) {
    EXPECT_FALSE(child<QPushButton>(sheet, control)->isEnabled()) << control;
  }
  // Calls the action directly, past the disabled buttons, to show that the action itself also
  // refuses to post or to write to the outbox.
  test::await(sheet->runFollowUpAction(Json{{"action", "call_log"}, {"outcome", "confirmed"}}));
  EXPECT_TRUE(posts().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(AppointmentFollowUpSheetTest, TheHubsOpenerNamesThePatientByNumberWithoutDateOrTime) {
  // The opener receives just a parent and arguments, so the repository has to be reachable through
  // the service locator.
  serviceLocator().registerLazySingleton<ReceptionRepository>([this] { return repository; });
  openFollowUpBookingSheet(&host, DialogArguments{{{u"date"_s, QString()},
                                                   {u"appointmentId"_s, 77},
                                                   {u"time"_s, QString()},
                                                   {u"patientName"_s, u"Patient #77"_s}}});
  auto* sheet = host.findChild<AppointmentFollowUpSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(child<QLabel>(sheet, "sheetCardTitle")->text(), u"Patient #77"_s);
  // No doctor is passed, yet "Physician" appears. The empty date and time leave nothing after the
  // bullet.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(sheet, "sheetCardSubtitle")->text()),
            u"Dr. Physician •  "_s);
  EXPECT_EQ(BottomSheet::of(sheet)->options().heightFactor, 0.85);
  const QStringList tabs{u"Call Log"_s, u"WhatsApp"_s, u"Reschedule"_s, u"No-Show"_s};
  // The order counts, because other cases select tabs by index, such as 0 for the call log and 1
  // for WhatsApp.
  for (int i = 0; i < tabs.size(); ++i) EXPECT_EQ(sheet->tabs()->tabText(i), tabs[i]);
}

}  // namespace
}  // namespace hc
