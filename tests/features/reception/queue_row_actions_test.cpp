// The queue card's actions driven as a receptionist would, against the
// loopback server: the menu's entries and groups, the status changes, the
// fast track and fast check-in with every kind of answer, the printed
// report, the follow-up sheet, the credentials confirmation, and the entries
// of records the server does not know yet.

#include "features/reception/ui/queue_row_actions.h"

#include "core/app_settings.h"
#include "core/print/a4_document_printer.h"
#include "core/print/a4_print_service.h"
#include "core/service_locator.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/reception/ui/appointment_follow_up_sheet.h"
#include "features/reception/ui/front_desk_queue_tab.h"
#include "features/reception/ui/front_desk_screen.h"
#include "front_desk_widgets_fixture.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/fake_url_launcher.h"
#include "support/recording_a4_print_service.h"
#include "support/visible_text_scan.h"

#include <QAction>
#include <QMenu>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Loads the desk once in SetUp, so that rowOf can hand out rows 11, 12 and 13, and runs each
// action with the dependencies from deps(). Tests start an action directly through choose or look
// at the menu through openMenu, then follow the result in the message bar, the requests the server
// received and the outbox.
class QueueRowActionsTest : public test::FrontDeskWidgetsFixture {
 protected:
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    // Half past four in the afternoon, so the follow-up expected at 09:00 cannot have taken its
    // time from the clock.
    clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(16, 30), Qt::LocalTime));
    serviceLocator().registerLazySingleton<ReceptionRepository>([this] { return repository; });
    // Shares the client, the outbox and the session with the desk. The lambda reads the offline
    // flag at each call, so a test can go offline halfway through.
    practice = std::make_shared<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = {.client = client,
                                                             .outbox = outbox,
                                                             .session = &session,
                                                             .offline = [this] { return offline; },
                                                             .uuids = {}}});
    dashboard = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = practice,
        .session = session,
        .clock = clock,
        .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
          // Throwing makes an unexpected request for catalogues show up at once instead of handing
          // on a null pointer.
          throw std::runtime_error("no catalogues in this test");
        }});
    // Waits for the first load, because rowOf reads the desk's state without waiting.
    test::await(notifier->refreshAll());
  }
  void TearDown() override {
    // The screen goes before the dashboard and the desk it works on. The QPointer is null when a
    // test opened no screen, and deleting null does nothing.
    delete screen;
    while (auto* dialog = host.findChild<CentredDialog*>()) delete dialog;
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dashboard uses the repository, so it goes first. Both were created after the base
    // fixture counted the client's owners and have to be gone before its TearDown waits for that
    // count.
    dashboard.reset();
    practice.reset();
    serviceLocator().clear();
    FrontDeskWidgetsFixture::TearDown();
  }

  QueueRowActionDependencies deps() {
    return {.desk = notifier.get(), .dashboard = dashboard.get(), .clock = &clock};
  }
  // The desk's row of appointment `id`.
  QueueEntry rowOf(qint64 id) const {
    // Searches the current rows and then the waiting ones, and returns a copy that a later refresh
    // does not change. An unknown id fails the test and yields an empty entry.
    for (const auto* rows : {&notifier->state().current, &notifier->state().waiting}) {
      for (const QueueEntry& row : *rows) {
        if (row.appointmentId == id) return row;
      }
    }
    ADD_FAILURE() << "no row " << id;
    return {};
  }
  void choose(const char* value, const QueueEntry& row) {
    // Goes past the menu, so even an entry that the menu would show disabled can be chosen.
    runQueueRowMenuEntry(&host, QString::fromLatin1(value), row, deps());
  }
  QueueRowMenu* openMenu(const QueueEntry& row) {
    runQueueRowAction(&host, QueueRowAction::menu, row, deps());
    // Finds a menu anywhere under the host. Callers delete it when done, or the next search could
    // return the old one.
    return host.findChild<QueueRowMenu*>();
  }
  // Waits until the message bar has said `count` things.
  bool said(std::size_t count) {
    // Counts from the last clear and is content with more than `count`; a test that wants an exact
    // number checks the size afterwards.
    return test::waitUntil([&] { return messages->shown.size() >= count; });
  }
  // A refresh of the desk loads the live queue, so the number of these requests stands for the
  // number of refreshes.
  qsizetype refreshes() const { return requests("GET", "/api/queue/live/"); }

  std::shared_ptr<OfflineDoctorEmrRepository> practice;
  std::unique_ptr<DoctorDashboardNotifier> dashboard;
  QPointer<FrontDeskScreen> screen;
  test::ScopedUrlLauncher launcher;
};

TEST_F(QueueRowActionsTest, TheCardsMenuHoldsSeventeenEntriesInFourGroupsAndNoShowSendsCancelled) {
  server.on("POST", "/api/appointments/12/status/", Reply::success({{"status", "cancelled"}}));
  screen = new FrontDeskScreen(router, FrontDeskScreen::queueTab, notifier.get(), &host);
  screen->resize(host.size());
  screen->show();
  QueueCard* card = nullptr;
  // The search is repeated because the cards need not exist yet when the screen is first shown.
  ASSERT_TRUE(test::waitUntil([&] {
    for (QueueCard* c : screen->queueTabPage()->cards()) {
      if (c->row().appointmentId == 12) card = c;
    }
    return card != nullptr;
  }));
  // The menu must open without blocking: the click has to return while the menu is still visible
  // for the checks below to run.
  click(child<QAbstractButton>(card, "queueMenu"));
  auto* menu = screen->findChild<QueueRowMenu*>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());

  QStringList values;
  std::vector<int> separators;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      // Stores how many entries come before the separator. The expected 4, 9 and 14 thus split the
      // seventeen entries into groups of four, five, five and three.
      separators.push_back(static_cast<int>(values.size()));
    } else {
      values << action->data().toString();
      EXPECT_TRUE(action->isEnabled()) << action->data().toString().toStdString();
    }
  }
  EXPECT_EQ(values, (QStringList{u"toggle_vip"_s, u"fast_checkin_collect"_s, u"pre_pos_book"_s,
                                 u"print_a4_report"_s, u"vitals_growth"_s, u"vitals_temp"_s,
                                 u"vitals_bp"_s, u"vitals_glucose"_s, u"vitals_all"_s,
                                 u"follow_up"_s, u"quick_edit"_s, u"with_doctor"_s, u"completed"_s,
                                 u"no_show"_s, u"whatsapp"_s, u"insurance"_s, u"credentials"_s}));
  EXPECT_EQ(separators, (std::vector<int>{4, 9, 14}));
  EXPECT_EQ(menu->entry(u"toggle_vip"_s)->text(), u"⭐ VIP Fast-Track Queue Jump"_s);
  EXPECT_TRUE(menu->entry(u"toggle_vip"_s)->font().bold());
  EXPECT_FALSE(menu->entry(u"vitals_bp"_s)->font().bold());
  EXPECT_EQ(menu->entry(u"no_show"_s)->text(), u"No-Show"_s);

  // Triggering an action from code does not close its menu as a mouse click would, so the menu is
  // closed separately.
  menu->entry(u"no_show"_s)->trigger();
  menu->close();
  ASSERT_TRUE(
      test::waitUntil([&] { return requests("POST", "/api/appointments/12/status/") == 1; }));
  EXPECT_EQ(server.received("POST", "/api/appointments/12/status/")[0].json(),
            (ServerJson{{"status", "cancelled"}}));
}

TEST_F(QueueRowActionsTest, AStatusChangeOrCheckInRefusedOnlineShowsItsMessageInRed) {
  server.on("POST", "/api/appointments/11/status/", Reply::error(409, u"Visit is closed"_s));
  server.on("POST", "/api/check-in-patient-ajax/13/", Reply::success({{"queue_number", 5}}));
  choose("completed", rowOf(11));
  ASSERT_TRUE(said(1));
  EXPECT_EQ(messages->last(), errorMessage(u"Visit is closed"_s));
  // "completed" is sent under its own name, unlike "no_show", which goes out as "cancelled".
  EXPECT_EQ(server.received("POST", "/api/appointments/11/status/")[0].json(),
            (ServerJson{{"status", "completed"}}));

  // A posted check-in says nothing and refreshes the desk.
  const qsizetype before = refreshes();
  runQueueRowAction(&host, QueueRowAction::checkIn, rowOf(13), deps());
  ASSERT_TRUE(test::waitUntil([&] { return refreshes() > before; }));
  EXPECT_EQ(requests("POST", "/api/check-in-patient-ajax/13/"), 1);
  // The one message is still the refusal from above, so the check-in added none.
  EXPECT_EQ(messages->shown.size(), 1u);
}

TEST_F(QueueRowActionsTest, FastTrackAndFastCheckInTellEachAnswerAndRefreshOnlyWhenAnswered) {
  const char* vip = "/api/reception/appointments/12/toggle-vip/";
  const char* fast = "/api/reception/appointments/12/fast-checkin-collect/";
  // The fast track prefers the server's message and falls back to its own text, for success and
  // error alike. The fast check-in shows its own text on success even when the server sends one,
  // but repeats the server's refusal.
  const struct {
    const char* value;
    const char* path;
    Reply reply;
    AppMessage shown;
    // An error status inside an HTTP 200 still refreshes the desk; the HTTP 400 does not.
    bool refreshed;
  } cases[] = {
      {"toggle_vip", vip, Reply::json(200, {{"status", "success"}}),
       successMessage(u"Queue Priority Updated"_s), true},
      {"toggle_vip", vip, Reply::success(nullptr, u"Moved to the front"_s),
       successMessage(u"Moved to the front"_s), true},
      {"toggle_vip", vip, Reply::json(200, {{"status", "error"}, {"message", "X"}}),
       errorMessage(u"X"_s), true},
      {"toggle_vip", vip, Reply::json(200, {{"status", "error"}}),
       errorMessage(u"Queue priority not updated."_s), true},
      {"fast_checkin_collect", fast, Reply::success(nullptr, u"ignored"_s),
       successMessage(u"✅ Checked in and consultation fee collected!"_s), true},
      {"fast_checkin_collect", fast, Reply::error(400, u"Visit is closed"_s),
       errorMessage(u"Visit is closed"_s), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.text.toStdString());
    // The delay keeps the request running while the entry is chosen a second time and the menu is
    // opened.
    server.on("POST", QString::fromLatin1(c.path), c.reply.after(std::chrono::milliseconds(50)));
    messages->clear();
    // The server's record grows over all cases, so each compares with its own start: the fourth
    // fast track begins at 3 posts and must end at 4, although it was chosen twice.
    const qsizetype posts = requests("POST", c.path);
    const qsizetype before = refreshes();
    choose(c.value, rowOf(12));
    // Chosen again while its request runs: ignored, and offered disabled.
    choose(c.value, rowOf(12));
    QueueRowMenu* menu = openMenu(rowOf(12));
    EXPECT_FALSE(menu->entry(QString::fromLatin1(c.value))->isEnabled());
    delete menu;
    ASSERT_TRUE(said(1));
    EXPECT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->last(), c.shown);
    EXPECT_EQ(requests("POST", c.path), posts + 1);
    // The path already names the appointment, so the request has an empty body.
    EXPECT_EQ(server.received("POST", QString::fromLatin1(c.path)).back().body, QByteArray());
    if (c.refreshed) {
      EXPECT_TRUE(test::waitUntil([&] { return refreshes() > before; }));
    } else {
      // A refresh that must not happen cannot be waited for; the queued events are run once before
      // the counts are compared.
      QCoreApplication::processEvents();
      EXPECT_EQ(refreshes(), before);
    }
  }
  // In Arabic, and offline: the mapper's text, nothing sent.
  setLanguage("ar");
  server.on("POST", QString::fromLatin1(fast), Reply::success(nullptr));
  messages->clear();
  choose("fast_checkin_collect", rowOf(12));
  ASSERT_TRUE(said(1));
  EXPECT_EQ(messages->last(), successMessage(u"✅ تم تسجيل الدخول واستلام الكشفية بنجاح!"_s));
  offline = true;
  // Counts requests to every path, so any other call made while offline would be noticed too.
  const qsizetype sent = server.received().size();
  choose("toggle_vip", rowOf(12));
  // The bar was not cleared after the Arabic success, so the offline error is the second message.
  ASSERT_TRUE(said(2));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(server.received().size(), sent);
  // The fast track is refused offline, not stored to be sent later.
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(QueueRowActionsTest, TheReportPrintsThePublicSitesPageAndTheFollowUpStartsTodayAtNine) {
  // Settings and print service are shared by the whole process, so both are kept here and put back
  // once the printing has been checked.
  const AppSettings saved = appSettings();
  AppSettings settings = saved;
  // The report's address is built from this setting, so it must point at the loopback server.
  settings.serverBaseUrl = server.baseUrl();
  setAppSettings(settings);
  // Registered for this test only. TearDown clears the locator, so the client is let go before the
  // base fixture counts its owners.
  serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
  auto printer = std::make_shared<test::RecordingA4PrintService>();
  std::shared_ptr<A4PrintService> previous = setA4PrintService(printer);
  server.on("GET", "/clinic/print/medical-report/12/",
            Reply::text(200, "%PDF-1.4 report", "application/pdf"));

  choose("print_a4_report", rowOf(12));
  ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
  // The server's bytes must reach the printer unchanged.
  EXPECT_EQ(printer->jobs[0].document, QByteArray("%PDF-1.4 report"));
  EXPECT_EQ(printPageAddress(u"medical-report"_s, u"12"_s),
            server.baseUrl() + u"/clinic/print/medical-report/12/"_s);
  setA4PrintService(previous);
  setAppSettings(saved);

  choose("follow_up", rowOf(12));
  auto* sheet = host.findChild<AppointmentFollowUpSheet*>();
  ASSERT_NE(sheet, nullptr);
  // The day is the test clock's, the time a fixed 09:00. Direction marks are invisible but would
  // make the comparison fail, so they are taken out first.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(sheet, "sheetCardSubtitle")->text()),
            u"Dr. Physician • 2026-03-09 09:00"_s);
}

TEST_F(QueueRowActionsTest, CredentialsResetOnlyAfterConfirmAndOpenOnlyAWebOrChatLink) {
  const QString reset = u"/api/doctor/patient/P-12/reset-password/"_s;
  // `opened` lists the links that have to reach the launcher: the chat link with its %20 kept as
  // served, and nothing for a missing link or a javascript: address.
  const struct {
    const char* name;
    ServerJson data;
    QStringList opened;
  } cases[] = {
      {"chat link",
       {{"wa_url", "https://wa.me/967777?text=PIN%20123456"}, {"pin", "123456"}},
       {u"https://wa.me/967777?text=PIN%20123456"_s}},
      {"no link", {{"pin", "123456"}}, {}},
      {"script", {{"wa_url", "javascript:alert(1)"}, {"pin", "1"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", reset, Reply::success(c.data));
    launcher->opened.clear();
    // The cases share one path, so a case looks for one post more than it found at its start.
    const qsizetype before = server.received("POST", reset).size();
    choose("credentials", rowOf(12));
    auto* question = host.findChild<PatientCredentialsConfirmation*>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(child<QLabel>(question, "credentialsTitle")->text(),
              u"Patient Credentials Routing"_s);
    click(question->confirmButton());
    ASSERT_TRUE(
        test::waitUntil([&] { return server.received("POST", reset).size() == before + 1; }));
    // An empty JSON object here, where the fast track sends no body at all.
    EXPECT_EQ(server.received("POST", reset).back().body, QByteArray("{}"));
    // For the two cases that open nothing the next wait is met at once, so pending events are run
    // first to give the answer a chance to be handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::waitUntil([&] { return launcher->opened.size() == c.opened.size(); }));
    EXPECT_EQ(launcher->opened, c.opened);
    // Removes a question left for deferred deletion, since findChild in the next round could
    // otherwise return the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Covers all three cases: even an answer without a usable link leaves the message bar empty.
  EXPECT_TRUE(messages->shown.empty());

  // Cancel sends nothing; a refusal is told in red.
  const qsizetype sent = server.received("POST", reset).size();
  choose("credentials", rowOf(12));
  click(host.findChild<PatientCredentialsConfirmation*>()->cancelButton());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(server.received("POST", reset).size(), sent);
  server.on("POST", reset, Reply::error(404, u"Patient not found."_s));
  choose("credentials", rowOf(12));
  click(host.findChild<PatientCredentialsConfirmation*>()->confirmButton());
  // The bar was empty up to here, so the refusal is its first message.
  ASSERT_TRUE(said(1));
  EXPECT_EQ(messages->last(), errorMessage(u"Patient not found."_s));
  EXPECT_TRUE(launcher->opened.isEmpty());
}

TEST_F(QueueRowActionsTest, RecordsTheServerDoesNotKnowYetWaitForTheSync) {
  QueueEntry local = rowOf(12);
  // Only the copy is marked; the desk's own row 12 stays as loaded and is used again further down.
  local.isOffline = true;
  QueueRowMenu* menu = openMenu(local);
  ASSERT_NE(menu, nullptr);
  for (const QString& value : queueRowMenuValues()) {
    // The five entries named here do without the appointment's id on the server and stay enabled.
    // Each other entry has to be disabled and end in "(pending sync)".
    const bool carriesAppointment = !QStringList{u"pre_pos_book"_s, u"quick_edit"_s, u"whatsapp"_s,
                                                 u"insurance"_s, u"credentials"_s}
                                         .contains(value);
    EXPECT_EQ(menu->entry(value)->isEnabled(), !carriesAppointment) << value.toStdString();
    EXPECT_EQ(menu->entry(value)->text().endsWith(u" (pending sync)"_s), carriesAppointment)
        << value.toStdString();
  }
  delete menu;
  const qsizetype sent = server.received().size();
  // Both calls go past the disabled menu entries, so the actions themselves must hold back. Each
  // gives one message, and nothing is sent or put in the outbox.
  runQueueRowAction(&host, QueueRowAction::checkIn, local, deps());
  choose("no_show", local);
  ASSERT_TRUE(said(2));
  EXPECT_TRUE(messages->last().text.startsWith(u"Pending sync"_s));
  EXPECT_EQ(server.received().size(), sent);
  EXPECT_TRUE(outbox->writes.empty());

  // A registration still in the outbox: its patient's entries wait.
  const std::vector<QString> queued{u"P-12"_s};
  for (const char* value : {"quick_edit", "insurance", "credentials"}) {
    EXPECT_TRUE(queueRowEntryAwaitsSync(QString::fromLatin1(value), rowOf(12), queued)) << value;
    EXPECT_FALSE(queueRowEntryAwaitsSync(QString::fromLatin1(value), rowOf(13), queued)) << value;
  }
  // A status change goes by the appointment, so the patient's queued registration does not hold it
  // back.
  EXPECT_FALSE(queueRowEntryAwaitsSync(u"with_doctor"_s, rowOf(12), queued));
}

}  // namespace
}  // namespace hc
