// The front desk screen driven as a receptionist would: the routes and their
// tab, the queue tab over the loopback server, the doctor filter, the
// shortcuts, the fast-actions sheet and the till.

#include "front_desk_widgets_fixture.h"

#include "features/reception/reception_area.h"
#include "features/reception/state/reception_provider.h"
#include "features/reception/ui/front_desk_queue_tab.h"
#include "features/reception/ui/front_desk_screen.h"
#include "features/reception/ui/pos_collections_tab.h"
#include "features/reception/ui/quick_add_patient_dialog.h"
#include "features/reception/ui/register_book_tab.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/skeleton_list_loader.h"
#include "support/shell_frame.h"
#include "support/visible_text_scan.h"

#include <QPlainTextEdit>

#include <memory>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Holds one screen at a time, built over the fixture's notifier and placed in the host window.
// Cases change the server's replies, act on the widgets and then wait for requests or notifier
// state, as the loads run asynchronously.
class FrontDeskScreenTest : public test::FrontDeskWidgetsFixture {
 protected:
  // The screen goes first because it holds a plain pointer to the notifier. Deleting is harmless
  // when a case opened no screen or has already deleted it, since the QPointer is null then.
  void TearDown() override {
    delete screen;
    FrontDeskWidgetsFixture::TearDown();
  }

  // Returns while the first load may still be running, which the loading case relies on; other
  // cases use openLoaded(). The notifier must still belong to the fixture here.
  FrontDeskScreen* open(int tab = FrontDeskScreen::queueTab) {
    screen = new FrontDeskScreen(router, tab, notifier.get(), &host);
    screen->resize(host.size());
    screen->show();
    return screen;
  }
  // Opens the screen and waits for its first load.
  FrontDeskScreen* openLoaded(int tab = FrontDeskScreen::queueTab) {
    open(tab);
    // Both conditions are needed: isLoading alone could be false before the load has begun, and
    // the doctors request alone says nothing about the replies having been handled.
    EXPECT_TRUE(test::waitUntil([this] {
      return requests("GET", "/api/catalog/doctors/") == 1 && !notifier->state().isLoading;
    }));
    return screen;
  }
  // The cards built once the page has been laid out.
  std::vector<QueueCard*> cards() const {
    // Pending layout events have to run first, because cards are built according to what the
    // laid-out view shows.
    QCoreApplication::processEvents();
    return screen->queueTabPage()->cards();
  }
  // The part of `card` named `name` while the card shows it, else nullptr.
  template <typename T = QWidget>
  static T* shownPart(const QWidget* card, const char* name) {
    T* part = child<T>(card, name);
    // Visibility is judged relative to the card, so a part counts as shown even if something above
    // the card is hidden.
    return part && part->isVisibleTo(card) ? part : nullptr;
  }
  // A missing label gives an empty string as well, so a check for empty text does not prove that
  // the label exists.
  static QString textOf(const QWidget* parent, const char* name) {
    const QLabel* label = child<QLabel>(parent, name);
    return label ? label->text() : QString();
  }
  PosCollectionsTab* pos() const { return screen->posTabPage(); }
  QString lastLiveFilter() const {
    const auto live = server.received("GET", u"/api/queue/live/"_s);
    return live.isEmpty() ? u"<none>"_s : live.back().queryItem(u"doctor_id"_s);
  }

  // The names of the placeholder pages shown in sheets.
  QStringList sheetPlaceholders() const {
    QStringList names;
    for (const BottomSheet* sheet : host.findChildren<BottomSheet*>()) {
      for (const ScreenPlaceholderPage* page : sheet->findChildren<ScreenPlaceholderPage*>())
        names << page->screenName();
    }
    return names;
  }

  QPointer<FrontDeskScreen> screen;
};

TEST_F(FrontDeskScreenTest, EachRouteOpensItsTab) {
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerReception(FeatureRegistries{screens, dialogs, figures});
  // The plain pointer is kept before the move empties the fixture's own, so the identity check
  // below still has something to compare with.
  ReceptionNotifier* desk = notifier.get();
  receptionProvider().replace(std::move(notifier));
  RouterConfig config;
  config.routes = appRoutes([] { return AuthRedirectInput{}; });
  Router app(config);
  // The three cashier paths all lead to tab 2, the till; the queue path leads to tab 0.
  const struct {
    const char* path;
    int tab;
  } cases[] = {{"/reception/queue", 0},
               {"/reception/pos", 2},
               {"/finance/cashier", 2},
               {"/hospital/cashier-terminal", 2}};
  for (const auto& c : cases) {
    const Page page = app.resolve(QString::fromLatin1(c.path));
    ASSERT_EQ(page.kind, PageKind::screen) << c.path;
    const ScreenFactory* factory = screens.find(page.route->screen);
    ASSERT_NE(factory, nullptr) << c.path;
    // Each widget is destroyed at the end of its turn, so no screen is left when the provider lets
    // go of the notifier.
    std::unique_ptr<QWidget> widget((*factory)(ScreenContext{app, page}));
    auto* desk_screen = qobject_cast<FrontDeskScreen*>(widget.get());
    ASSERT_NE(desk_screen, nullptr) << c.path;
    EXPECT_EQ(desk_screen->currentTab(), c.tab) << c.path;
    // The factory gets no notifier through its context, so this shows that the screen took the one
    // held by the provider.
    EXPECT_EQ(&desk_screen->notifier(), desk);
  }
  EXPECT_TRUE(screens.contains(u"QueueTvScreen"_s));
  // Releases the notifier while the fixture's client and repository still exist, and leaves no
  // desk behind for later cases.
  receptionProvider().replace(nullptr);
}

TEST_F(FrontDeskScreenTest, TheQueueTabShowsTheDayWithTheSessionFirst) {
  // The values in a row are id, queue number, status, name, phone and, for the first patient, an
  // allergy. They reappear below as id 11, badge #3 and the allergy line.
  serveQueue(Json::array({row(11, 3, "with_doctor", "Omar Saleh", "777111222", "Penicillin")}),
             Json::array({row(12, 4, "waiting", "Huda Ali", "MASKED"),
                          row(13, 5, "scheduled", "Sami Noor", "N/A")}),
             3);
  openLoaded();
  EXPECT_EQ(hubStarts, 1);
  EXPECT_EQ(textOf(screen, "queueTotalCount"), u"3"_s);
  // The waiting count takes in both rows of the waiting list, the scheduled one included: 1 in
  // session and 2 waiting make the total of 3.
  EXPECT_EQ(textOf(screen, "queueWaitingCount"), u"2"_s);
  EXPECT_EQ(textOf(screen, "queueSessionCount"), u"1"_s);

  const std::vector<QueueCard*> shown = cards();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->row().id, 11);
  // The patient in session stands out by a green border of width 2, against width 1 on the waiting
  // card.
  EXPECT_EQ(shown[0]->lookAt(0).borderWidth, 2.0);
  EXPECT_EQ(shown[0]->lookAt(0).border, QColor(0x16, 0xC6, 0x0C));
  EXPECT_EQ(shown[1]->lookAt(0).borderWidth, 1.0);
  EXPECT_EQ(textOf(shown[0], "queueBadge"), u"#3"_s);
  EXPECT_EQ(test::withoutBidiMarks(textOf(shown[0], "queueAllergyText")), u"Allergy: Penicillin"_s);
  EXPECT_EQ(shownPart(shown[1], "queueAllergy"), nullptr);
  EXPECT_EQ(textOf(shown[0], "queueStatusPill"), u"In Session"_s);
  EXPECT_EQ(textOf(shown[1], "queueStatusPill"), u"Waiting"_s);
  // Check-In is offered for a scheduled patient and not for one who is already waiting.
  EXPECT_NE(shownPart<QPushButton>(shown[2], "queueCheckIn"), nullptr);
  EXPECT_EQ(shownPart<QPushButton>(shown[1], "queueCheckIn"), nullptr);

  // Only a real number is shown, with its call and chat buttons.
  EXPECT_EQ(textOf(shown[0], "queuePhone"), u"777111222"_s);
  EXPECT_NE(shownPart(shown[0], "queueCall"), nullptr);
  // "MASKED" and "N/A" are texts in place of a number, so neither card may offer a way to call or
  // chat.
  for (QueueCard* hidden : {shown[1], shown[2]}) {
    EXPECT_EQ(shownPart(hidden, "queuePhoneBox"), nullptr) << hidden->row().id;
    EXPECT_EQ(shownPart(hidden, "queueChat"), nullptr) << hidden->row().id;
  }

  // Check-In goes through the desk.
  server.on("POST", "/api/check-in-patient-ajax/13/", Reply::success({{"queue_number", 5}}));
  click(shown[2]->findChild<QPushButton*>(u"queueCheckIn"_s));
  EXPECT_TRUE(
      test::waitUntil([&] { return requests("POST", "/api/check-in-patient-ajax/13/") == 1; }));

  // No rows at all: the empty text.
  serveQueue(ServerJson::array(), ServerJson::array(), 0);
  // The new reply takes effect with the next load, so the refresh is run to its end before the
  // cards are read again.
  test::await(notifier->refreshAll());
  EXPECT_TRUE(cards().empty());
  EXPECT_TRUE(child<QLabel>(screen, "queueEmptyText")->isVisibleTo(screen));
  EXPECT_EQ(textOf(screen, "queueEmptyText"), u"No patients in the active queue."_s);
}

TEST_F(FrontDeskScreenTest, ACardsButtonsWorkByMouseAndKeyboardInBothLanguages) {
  // Replies exist for ids 2 and 3 because the case uses the second and third cards, which belong
  // to those rows.
  server.on("POST", "/api/check-in-patient-ajax/2/", Reply::success({{"queue_number", 2}}));
  server.on("POST", "/api/check-in-patient-ajax/3/", Reply::success({{"queue_number", 3}}));
  // The two paths are added up, so either check-in raises the count by one whichever card it came
  // from.
  const auto checkIns = [this] {
    return requests("POST", "/api/check-in-patient-ajax/2/") +
           requests("POST", "/api/check-in-patient-ajax/3/");
  };
  // Sixty rows are far more than fit in the view, which makes it visible that cards are built on
  // demand.
  Json waiting = Json::array();
  for (int id = 1; id <= 60; ++id) waiting.push_back(row(id, id, "scheduled", "Sami Noor", "777"));
  serveQueue(Json::array(), waiting, 60);
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    openLoaded();
    const std::vector<QueueCard*> shown = cards();
    ASSERT_GT(shown.size(), 2u);
    ASSERT_LT(shown.size(), 30u) << "only the cards around the view are built";
    // Taken anew for each language because the server keeps counting: the first round ends at 2
    // check-ins, the second at 4.
    const qsizetype before = checkIns();
    click(shownPart<QPushButton>(shown[1], "queueCheckIn"));
    EXPECT_TRUE(test::waitUntil([&] { return checkIns() == before + 1; }));
    QPushButton* checkIn = shownPart<QPushButton>(shown[2], "queueCheckIn");
    // Space presses the button that has the focus, so this path uses no mouse at all.
    checkIn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(checkIn, Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return checkIns() == before + 2; }));
    // Removes the screen before the next language opens its own over the same notifier.
    delete screen;
  }
}

TEST_F(FrontDeskScreenTest, DoctorChipsFilterTheQueueAndAllDoctorsClearsIt) {
  openLoaded();
  std::vector<DoctorFilterChip*> chips = screen->queueTabPage()->chips();
  // Two doctors plus the "All Doctors" chip.
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_EQ(chips[0]->text(), u"All Doctors"_s);
  EXPECT_TRUE(chips[0]->isSelected());
  EXPECT_EQ(chips[0]->avatar(), nullptr);
  EXPECT_EQ(test::withoutBidiMarks(chips[1]->text()), u"Dr. Amal Nasser"_s);
  EXPECT_EQ(chips[1]->avatar()->source(), u"https://img.example/amal.png"_s);
  // A doctor without a name keeps the bare "Dr. " prefix and gets the fallback picture.
  EXPECT_EQ(chips[2]->text(), u"Dr. "_s);
  EXPECT_EQ(chips[2]->avatar()->status(), AvatarImage::Status::fallback);

  const qsizetype before = requests("GET", "/api/queue/live/");
  click(chips[1]);
  // Waits for the end of the load as well as for the request, since the chips are read right
  // afterwards.
  ASSERT_TRUE(test::waitUntil([&] {
    return requests("GET", "/api/queue/live/") == before + 1 && !notifier->state().isLoading;
  }));
  EXPECT_EQ(lastLiveFilter(), u"5"_s);
  // The chips are fetched again after the reload; the earlier pointers may belong to widgets that
  // have been replaced.
  chips = screen->queueTabPage()->chips();
  EXPECT_TRUE(chips[1]->isSelected());
  EXPECT_FALSE(chips[0]->isSelected());

  click(chips[0]);
  ASSERT_TRUE(test::waitUntil([&] {
    return requests("GET", "/api/queue/live/") == before + 2 && !notifier->state().isLoading;
  }));
  EXPECT_TRUE(lastLiveFilter().isEmpty());
  EXPECT_TRUE(screen->queueTabPage()->chips()[0]->isSelected());

  // "All Doctors" while selected does nothing; a selected doctor's chip clears the filter.
  click(screen->queueTabPage()->chips()[0]);
  // Gives a wrongly started reload time to show up before the count is checked for no change.
  settle();
  EXPECT_EQ(requests("GET", "/api/queue/live/"), before + 2);
  click(screen->queueTabPage()->chips()[1]);
  ASSERT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") == before + 3; }));
  // The second click on the same chip turns the filter off, so the fourth reload goes out without
  // a doctor id.
  click(screen->queueTabPage()->chips()[1]);
  ASSERT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") == before + 4; }));
  EXPECT_TRUE(lastLiveFilter().isEmpty());
}

TEST_F(FrontDeskScreenTest, LoadingRowsShowOnlyWhileLoadingWithNoWaitingRows) {
  // The delay of 150 ms keeps the load running long enough for the loading state to be seen.
  const Reply slowQueue =
      Reply::success({{"current", ServerJson::array()},
                      {"waiting", Json::array({row(12, 4, "waiting", "Huda Ali", "")})},
                      {"total", 1}})
          .after(150ms);
  server.on("GET", "/api/queue/live/", slowQueue);
  server.on("GET", "/api/catalog/doctors/", Reply::success({{{"id", 5}, {"full_name", "Amal"}}}));
  open();
  ASSERT_TRUE(test::waitUntil([this] { return notifier->state().isLoading; }));
  EXPECT_TRUE(screen->showsLoadingRows());
  EXPECT_EQ(child<SkeletonListLoader>(screen, "deskLoading")->itemCount(), 6);
  ASSERT_TRUE(test::waitUntil([this] { return !notifier->state().isLoading; }));
  EXPECT_FALSE(screen->showsLoadingRows());

  // A filter change reloads with the waiting rows still shown.
  click(screen->queueTabPage()->chips()[1]);
  // Checked without waiting: the click itself must set the loading flag, before any reply can
  // arrive.
  ASSERT_TRUE(notifier->state().isLoading);
  EXPECT_FALSE(screen->showsLoadingRows());
  // The card from the earlier load stays while the filtered one is under way, so the list does not
  // flash empty.
  EXPECT_EQ(cards().size(), 1u);
  ASSERT_TRUE(test::waitUntil([this] { return !notifier->state().isLoading; }));
}

TEST_F(FrontDeskScreenTest, CtrlRAndTheSyncIconRefreshTheDeskButNotTheDoctors) {
  openLoaded();
  // Baselines for the three requests that one refresh makes: queue, tasks and cashier shift.
  const qsizetype live = requests("GET", "/api/queue/live/");
  const qsizetype tasks = requests("GET", "/api/queue/tasks/");
  const qsizetype shifts = requests("GET", "/api/hospital/cashier/shifts/");
  QTest::keyClick(screen, Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(test::waitUntil([&] {
    return requests("GET", "/api/queue/live/") == live + 1 &&
           requests("GET", "/api/queue/tasks/") == tasks + 1 &&
           requests("GET", "/api/hospital/cashier/shifts/") == shifts + 1;
  }));
  click(child<QWidget>(screen, "deskSync"));
  ASSERT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") == live + 2; }));
  // Still the single request of the first load, after two refreshes.
  EXPECT_EQ(requests("GET", "/api/catalog/doctors/"), 1);

  // Ctrl+F moves to the Register & Book tab's search field.
  host.activateWindow();
  // A widget has keyboard focus only in an active window, so without this wait the focus check at
  // the end could fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  QTest::keyClick(screen, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(screen->currentTab(), FrontDeskScreen::registerTab);
  EXPECT_TRUE(screen->registerTabPage()->searchField()->hasFocus());
}

TEST_F(FrontDeskScreenTest, FastActionsCloseTheSheetAndOpenTheirDialog) {
  std::vector<QWidget*> adHocContexts;
  // This opener just records its context, so the case can see which widget the action passes on
  // without a real dialog.
  featureDialogRegistry().addOpener(
      u"openAdHocChargeSheet"_s,
      [&](QWidget* context, const DialogArguments&) { adHocContexts.push_back(context); });
  openLoaded();
  click(child<QPushButton>(screen, "deskQuickActions"));
  auto* actions = host.findChild<FrontDeskFastActions*>();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(child<QLabel>(actions, "fastActionsTitle")->text(), u"Front Desk Fast Actions"_s);
  click(child<QPushButton>(actions, "fastAdHocCharge"));
  settle();
  // Delivers pending deleteLater() calls at once, so that findChild below no longer finds a sheet
  // that has closed but not yet been destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(host.findChild<FrontDeskFastActions*>(), nullptr);
  ASSERT_EQ(adHocContexts.size(), 1u);
  // The context must be the screen and not the actions sheet, which is gone by now and could not
  // serve as a parent.
  EXPECT_EQ(adHocContexts[0], screen.data());

  // Quick Add opens the registered dialog in a sheet.
  featureDialogRegistry().addDialog(u"QuickAddPatientDialog"_s, [](const DialogArguments&) {
    return new QuickAddPatientDialog();
  });
  click(child<QPushButton>(screen, "deskQuickActions"));
  click(child<QPushButton>(host.findChild<FrontDeskFastActions*>(), "fastQuickAdd"));
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // No placeholder in any sheet means that the registered dialog was found under its name.
  EXPECT_TRUE(sheetPlaceholders().isEmpty());
  EXPECT_NE(host.findChild<QuickAddPatientDialog*>(), nullptr);
}

TEST_F(FrontDeskScreenTest, TheFastActionsButtonBesideTheCollapsedHubOpensItsSheet) {
  ScreenRegistry shown;
  // The factory builds its own screen over the fixture's notifier, so `screen` stays null and
  // TearDown has nothing to delete.
  shown.add(u"FrontDeskScreen"_s, [this](const ScreenContext& context) {
    return new FrontDeskScreen(context.router, FrontDeskScreen::queueTab, notifier.get());
  });
  test::expectFloatingButtonOpensSheet<FrontDeskFastActions>(
      shown, ShellUser{u"Rana Saeed"_s, u"RECEPTIONIST"_s, u"14"_s, u"clinic"_s},
      u"/reception/queue"_s, u"deskQuickActions"_s, &setLanguage);
}

TEST_F(FrontDeskScreenTest, TheFloatOpensTheTillAndAnUnreadableOrNegativeOneIsRefused) {
  openLoaded(FrontDeskScreen::posTab);
  EXPECT_EQ(child<QLineEdit>(screen, "startingFloat")->text(), u"0"_s);
  // One value that is no number and one that is below zero; both get the same message and neither
  // may reach the server.
  for (const char* refused : {"abc", "-50"}) {
    child<QLineEdit>(screen, "startingFloat")->setText(QString::fromLatin1(refused));
    click(child<QPushButton>(screen, "openTillButton"));
    EXPECT_EQ(messages->last().text, u"Please enter a valid starting float (0 or more)."_s)
        << refused;
    EXPECT_EQ(messages->last().background, errorMessageColor());
  }
  EXPECT_EQ(requests("POST", "/api/hospital/cashier/shifts/"), 0);
  messages->clear();
  // Empty text counts as 0, and the grouping comma is accepted: "2,500.5" is sent as 2500.5.
  for (const char* typed : {"", "0", "2,500.5"}) {
    // The 80 ms delay keeps the first write running while the second click arrives.
    server.on("POST", "/api/hospital/cashier/shifts/",
              Reply::success({{"id", 7}, {"starting_cash", 0.0}}).after(80ms));
    // Looked up again in each turn, because opening the till replaces this card with the active
    // shift card.
    auto* field = child<QLineEdit>(screen, "startingFloat");
    ASSERT_NE(field, nullptr) << typed;
    field->setText(QString::fromLatin1(typed));
    auto* button = child<QPushButton>(screen, "openTillButton");
    click(button);
    EXPECT_FALSE(button->isEnabled()) << typed;
    click(button);  // ignored while the first write runs
    ASSERT_TRUE(test::waitUntil([this] { return notifier->state().activeShift.has_value(); }));
    const auto posts = server.received("POST", u"/api/hospital/cashier/shifts/"_s);
    ASSERT_FALSE(posts.isEmpty());
    const double expected = QByteArray(typed) == "2,500.5" ? 2500.5 : 0.0;
    EXPECT_EQ(posts.back().json(), (ServerJson{{"starting_cash", expected}})) << typed;
    EXPECT_NE(screen->findChild<QWidget*>(u"activeShiftCard"_s), nullptr);
    // Loading the shift again brings back the closed till, which gives the next turn its input
    // field.
    test::await(notifier->loadActiveShift());  // the server has none open again
    ASSERT_FALSE(notifier->state().activeShift.has_value());
  }
  // Six clicks but three posts, one for each typed value.
  EXPECT_EQ(requests("POST", "/api/hospital/cashier/shifts/"), 3);
  EXPECT_TRUE(messages->texts().isEmpty());

  // A refusal says why in red and keeps the till closed; so does a transport failure.
  server.on("POST", "/api/hospital/cashier/shifts/", Reply::error(400, u"Till already open"_s));
  click(child<QPushButton>(screen, "openTillButton"));
  // The counts of 1 here and 2 below start from zero, as the messages were cleared above and
  // successful openings add none.
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 1; }));
  EXPECT_EQ(messages->last().text, u"Till already open"_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The button must come back after a refusal, as the next step uses it to try again.
  EXPECT_TRUE(child<QPushButton>(screen, "openTillButton")->isEnabled());
  server.on("POST", "/api/hospital/cashier/shifts/", Reply::drop());
  click(child<QPushButton>(screen, "openTillButton"));
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 2; }));
  // A lost connection brings no server text, so the check is just that some message is shown.
  EXPECT_FALSE(messages->last().text.isEmpty());
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_FALSE(notifier->state().activeShift.has_value());
}

TEST_F(FrontDeskScreenTest, ReconcilingValidatesTheCountAndClosesOnlyWhatTheServerAccepts) {
  // Must be in place before the screen opens, so that the first load already finds shift 7 open.
  server.on("GET", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 7},
                            {"cashier_name", "Mona"},
                            {"opened_at", "2026-01-15T08:00:00"},
                            {"starting_cash", 5000.0}}));
  // The second task has just an id and a name, to show that a card is still built when the other
  // fields are absent.
  server.on("GET", "/api/queue/tasks/",
            Reply::success({{{"id", 1},
                             {"patient_name", "Huda Ali"},
                             {"task_type", "lab_fee"},
                             {"doctor_name", "Amal"},
                             {"description", "CBC"},
                             {"expected_amount", 1500}},
                            {{"id", 2}, {"patient_name", "Sami"}}}));
  std::vector<DialogArguments> collects;
  featureDialogRegistry().addOpener(
      u"openQuickCollectSheet"_s,
      [&](QWidget*, const DialogArguments& arguments) { collects.push_back(arguments); });
  openLoaded(FrontDeskScreen::posTab);
  EXPECT_EQ(textOf(screen, "shiftNumber"), u"#Shift 7"_s);
  // The till rows share the label name "value", so the search starts from the row and not from the
  // screen.
  const auto value = [this](const char* row) {
    return child<QLabel>(child<QWidget>(screen, row), "value")->toolTip();
  };
  EXPECT_EQ(value("tillCashier"), u"Mona"_s);
  // The opening time in local time (the server wrote no offset), the float grouped.
  EXPECT_EQ(test::withoutBidiMarks(value("tillOpenedAt")), u"2026-01-15 08:00"_s);
  EXPECT_EQ(test::withoutBidiMarks(value("tillStartingFloat")), u"5,000 YER"_s);
  const auto taskCards = screen->findChildren<QWidget*>(u"pendingTaskCard"_s);
  ASSERT_EQ(taskCards.size(), 2);
  EXPECT_EQ(test::withoutBidiMarks(textOf(taskCards[0], "taskDue")), u"Due: 1,500 YER"_s);
  EXPECT_EQ(test::withoutBidiMarks(textOf(taskCards[0], "taskDoctor")), u"Dr. Amal"_s);
  click(child<QPushButton>(taskCards[1], "collectButton"));
  ASSERT_EQ(collects.size(), 1u);
  // Collecting passes no arguments on, not even the id or name of the task whose button was
  // pressed.
  EXPECT_TRUE(collects[0].values.isEmpty());

  const auto openSheet = [this]() -> ReconcileCloseSheet* {
    click(child<QPushButton>(screen, "closeShiftButton"));
    auto* sheet = host.findChild<ReconcileCloseSheet*>();
    // An EXPECT, since ASSERT returns without a value and cannot be used in a lambda that returns
    // a pointer. Callers assert on the result before they use it.
    EXPECT_NE(sheet, nullptr);
    if (sheet) {
      EXPECT_EQ(sheet->shiftId(), 7);
    }
    return sheet;
  };

  // An empty, unreadable or negative count is refused before any request,
  // and the sheet stays.
  ReconcileCloseSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  for (const QString& typed : {QString(), u"abc"_s, u"-50"_s}) {
    // Cleared in each turn, so the list compared below holds exactly the one message of this
    // input.
    messages->clear();
    child<QLineEdit>(sheet, "countedCash")->setText(typed);
    click(child<QPushButton>(sheet, "confirmReconcile"));
    EXPECT_EQ(messages->texts(), QStringList{u"Please enter a valid cash amount to reconcile."_s})
        << typed.toStdString();
    EXPECT_EQ(messages->last().background, errorMessageColor());
  }
  // The same pointer as before, so the sheet was kept and not closed and opened anew.
  EXPECT_EQ(host.findChild<ReconcileCloseSheet*>(), sheet);
  EXPECT_EQ(requests("POST", "/api/hospital/cashier/shifts/7/close/"), 0);

  // A refused close shows the server's message and the till stays open.
  server.on("POST", "/api/hospital/cashier/shifts/7/close/",
            Reply::error(400, u"Count does not match the drawer"_s));
  child<QLineEdit>(sheet, "countedCash")->setText(u"4000"_s);
  click(child<QPushButton>(sheet, "confirmReconcile"));
  // The last refused input left one message, so the server's refusal makes two and the accepted
  // close makes three.
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 2; }));
  EXPECT_EQ(messages->last().text, u"Count does not match the drawer"_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(notifier->state().activeShift.has_value());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The sheet is gone even though the server refused, while the shift stays open; a new attempt
  // starts by opening the sheet again.
  EXPECT_EQ(host.findChild<ReconcileCloseSheet*>(), nullptr);

  // "0" is a valid count; the notes go as typed; the accepted close is green.
  server.on("POST", "/api/hospital/cashier/shifts/7/close/", Reply::success({{"id", 7}}));
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  child<QLineEdit>(sheet, "countedCash")->setText(u"0"_s);
  // The spaces at both ends and the line break must reach the server unchanged.
  child<QPlainTextEdit>(sheet, "closingNotes")->setPlainText(u"  short by 500 \n"_s);
  click(child<QPushButton>(sheet, "confirmReconcile"));
  ASSERT_TRUE(test::waitUntil([this] { return messages->shown.size() == 3; }));
  EXPECT_EQ(messages->last().text, u"Shift drawer successfully reconciled & closed."_s);
  EXPECT_EQ(messages->last().background, successMessageColor());
  const auto closes = server.received("POST", u"/api/hospital/cashier/shifts/7/close/"_s);
  // Two closes arrived: the refused 4000 and the accepted 0. The three inputs refused by the sheet
  // are not among them.
  ASSERT_EQ(closes.size(), 2);
  EXPECT_EQ(closes.back().json(),
            (ServerJson{{"counted_cash", 0.0}, {"notes", "  short by 500 \n"}}));

  // The till is closed: the open card is back and the pending tasks are hidden.
  EXPECT_NE(screen->findChild<QWidget*>(u"openTillCard"_s), nullptr);
  EXPECT_TRUE(screen->findChildren<QWidget*>(u"pendingTaskCard"_s).isEmpty());
  EXPECT_EQ(screen->findChild<QWidget*>(u"pendingHeading"_s), nullptr);
  // The tasks remain in the notifier's state; closing the till just stops the screen from showing
  // them.
  EXPECT_EQ(notifier->state().pendingTasks.size(), 2u);
}

}  // namespace
}  // namespace hc
