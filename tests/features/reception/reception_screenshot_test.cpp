// Renders the front desk (the queue with data, the till closed and open, the
// fast-actions sheet; the Register & Book tab with results, the dial-code
// picker, the quick booking and the visit booking sheets), the quick add
// dialog, the complete vitals sheet, the follow-up sheet's four tabs, a queue
// card's menu and the credentials question in Arabic and English and the
// waiting-room board idle and
// serving (Arabic only) into <build>/test-output/reception/ for people to look at.

#include "front_desk_widgets_fixture.h"

#include "core/offline/patient_local_repository.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/reception/ui/appointment_follow_up_sheet.h"
#include "features/reception/ui/front_desk_queue_tab.h"
#include "features/reception/ui/front_desk_screen.h"
#include "features/reception/ui/queue_row_actions.h"
#include "features/reception/ui/queue_tv_screen.h"
#include "features/reception/ui/quick_add_patient_dialog.h"
#include "features/reception/ui/register_book_tab.h"
#include "features/reception/ui/visit_booking_sheet.h"
#include "features/reception/ui/vitals_panel_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/dial_code_picker.h"
#include "support/test_output.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVariantAnimation>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// The theme, palette and font belong to the whole application, so this fixture saves them and puts
// them back; otherwise a picture test would change how later tests in the same run are drawn.
class ReceptionScreenshotTest : public test::FrontDeskWidgetsFixture {
 protected:
  // Brightness is pinned to light before the theme is applied, so the pictures don't depend on the
  // machine or on an earlier test. Tests that need another host size set it themselves after this.
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    host.resize(1100, 820);
  }
  // The style sheet goes first, then the saved palette and font, then the theme singleton; the
  // base fixture is torn down last, after the application looks as it did before the test.
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    FrontDeskWidgetsFixture::TearDown();
  }

  // Grabs the widget after pending work has settled and writes it as name_language. The check is
  // just that the file isn't empty: no picture is compared with a stored one, so a changed look
  // has to be noticed by a person. The language given here goes into the file name and doesn't
  // switch the UI.
  void save(QWidget& widget, const QString& name, const char* language) {
    settle();
    const QString file =
        test::saveScreenshot(widget, u"reception"_s, name + u"_"_s + QLatin1String(language));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
  }

  // Replaces the server's answers for the queue and its tasks. Nothing on screen changes until the
  // notifier loads again, so call it before building a screen or refreshing. Patient names come as
  // data and aren't translated by the UI, hence the flag that picks their language.
  void serveDemoDay(bool ar) {
    serveQueue(
        Json::array({row(11, 3, "with_doctor", ar ? "عمر صالح" : "Omar Saleh", "777111222")}),
        Json::array({row(12, 4, "waiting", ar ? "هدى علي" : "Huda Ali", "771234567",
                         ar ? "البنسلين" : "Penicillin"),
                     row(13, 5, "scheduled", ar ? "سامي نور" : "Sami Noor", "MASKED"),
                     row(14, 6, "waiting", ar ? "ليلى عمر" : "Layla Omar", "N/A")}),
        9);
    // The fee task carries the same patient name as ticket row 12, so the demo day tells one
    // consistent story in either language.
    server.on("GET", "/api/queue/tasks/",
              Reply::success({{{"id", 1},
                               {"patient_name", ar ? "هدى علي" : "Huda Ali"},
                               {"task_type", "lab_fee"},
                               {"doctor_name", "Amal Nasser"},
                               {"description", ar ? "تحليل دم شامل" : "Complete blood count"},
                               {"expected_amount", 3500}}}));
  }

  // Member initialisers run when the fixture object is built, before SetUp applies the theme, so
  // these two hold the look as it was before the test.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(ReceptionScreenshotTest, FrontDeskTabsAndFastActionsInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    SCOPED_TRACE(language);
    serveDemoDay(isArabicUi());
    // An empty shift answer means a closed till. It has to be set again in each pass, because the
    // Arabic pass ends with shift 42 being served and the English one would otherwise begin with
    // an open till.
    server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(nullptr));
    // The request count keeps growing over both passes, so it is read before the screen exists; a
    // higher count then proves that this pass's screen has asked for doctors.
    const qsizetype doctorLoads = requests("GET", "/api/catalog/doctors/");
    {
      // The screen lives in its own block so that it is gone before the next language builds
      // another one on the same host.
      FrontDeskScreen screen(router, FrontDeskScreen::queueTab, notifier.get(), &host);
      screen.resize(host.size());
      screen.show();
      // Both halves matter: isLoading can still be false before a load has begun, so the new
      // doctors request shows that it started and the flag shows that it ended.
      ASSERT_TRUE(test::waitUntil([&] {
        return requests("GET", "/api/catalog/doctors/") > doctorLoads &&
               !notifier->state().isLoading;
      }));
      save(host, u"front_desk_queue"_s, language);

      screen.setCurrentTab(FrontDeskScreen::registerTab);
      save(host, u"front_desk_register"_s, language);

      screen.setCurrentTab(FrontDeskScreen::posTab);
      save(host, u"front_desk_till_closed"_s, language);

      // The answer changes while the same screen stays on the till tab; the refresh below makes
      // the notifier read the shift again, which gives the open till without rebuilding anything.
      server.on("GET", "/api/hospital/cashier/shifts/",
                Reply::success({{"id", 42},
                                {"cashier_name", isArabicUi() ? "منى سالم" : "Mona Salem"},
                                {"opened_at", "2026-01-15T08:00:00"},
                                {"starting_cash", 25000.0}}));
      test::await(notifier->refreshAll());
      save(host, u"front_desk_till_open"_s, language);

      screen.openFastActions();
      save(host, u"front_desk_fast_actions"_s, language);
      // Deleting the sheet outright skips its closing, so it can't show in the next picture or be
      // found by the next findChild. The line after it carries out pending deleteLater calls at
      // once instead of waiting for the event loop.
      delete host.findChild<BottomSheet*>();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(ReceptionScreenshotTest, RegisterAndBookTabAndItsSheetsInBothLanguages) {
  // The price comes in two shapes, a number under "price" and a string under "cost", so the
  // booking sheet is drawn from both.
  server.on("GET", "/api/catalog/procedures/",
            Reply::success(
                {{{"id", 31}, {"name_ar", "إيكو القلب"}, {"name", "Cardiac Echo"}, {"price", 4000}},
                 {{"id", 32}, {"name_ar", "تخطيط القلب ECG"}, {"name", "ECG"}, {"cost", "1500"}},
                 {{"id", 33},
                  {"name_ar", "سونار البطن"},
                  {"name", "Abdominal Ultrasound"},
                  {"price", 3500}}}));
  // Puts a patient straight into the local store. An empty national ID leaves the optional unset
  // instead of holding an empty string. Names go through UTF-8 because they may be Arabic.
  const auto store = [](const char* id, const char* name, const char* phone, const char* nid) {
    PatientRecord record;
    record.patientId = QString::fromLatin1(id);
    record.fullName = QString::fromUtf8(name);
    record.phone = QString::fromLatin1(phone);
    if (*nid) record.nationalId = QString::fromLatin1(nid);
    patientSsotRepository().upsertLocal(record.patientId, record);
  };
  store("S-1", "هدى علي", "771234567", "01-2233445");
  store("S-2", "Huda Saleh", "777000111", "");
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    SCOPED_TRACE(language);
    serveDemoDay(isArabicUi());
    // The second doctor has neither a specialization nor a fee, so the pictures also cover a
    // sparse entry.
    server.on(
        "GET", "/api/catalog/doctors/",
        Reply::success({{{"id", 5},
                         {"full_name", isArabicUi() ? "أمل ناصر" : "Amal Nasser"},
                         {"specialization", isArabicUi() ? "باطنية" : "Internal Medicine"},
                         {"consultation_fee", 5000}},
                        {{"id", 6}, {"full_name", isArabicUi() ? "عمر سعيد" : "Omar Said"}}}));
    FrontDeskScreen screen(router, FrontDeskScreen::registerTab, notifier.get(), &host);
    screen.resize(host.size());
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !notifier->state().isLoading; }));
    // The doctors' names differ by language, so they are loaded explicitly here, before any
    // booking sheet is built from the notifier's state.
    test::await(notifier->loadDoctors());
    RegisterBookTab* tab = screen.registerTabPage();
    const QString query = isArabicUi() ? u"هدى"_s : u"Hu"_s;
    tab->searchField()->setText(query);
    // setText doesn't emit textEdited, which QLineEdit keeps for edits by the user, so the signal
    // is sent by hand to start the search.
    Q_EMIT tab->searchField()->textEdited(query);
    ASSERT_TRUE(test::waitUntil([&] { return !notifier->state().searchResults.empty(); }));
    save(host, u"register_book_tab"_s, language);

    tab->findChild<QToolButton*>(u"registerCountry"_s)->click();
    ASSERT_NE(host.findChild<DialCodePicker*>(), nullptr);
    save(host, u"country_code_picker"_s, language);
    delete host.findChild<BottomSheet*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openQuickBookingSheet(&host, notifier->state().searchResults.front(), *notifier);
    save(host, u"quick_booking_sheet"_s, language);
    delete host.findChild<BottomSheet*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* sheet = new VisitBookingSheet(notifier->state().searchResults.front(),
                                        {.client = client, .desk = notifier.get()});
    SheetOptions options;
    options.transparent = true;
    options.heightFactor = 0.9;
    BottomSheet::open(&host, sheet, options);
    // The procedure boxes are looked up by object name right below and clicked without a null
    // check, so the sheet must have finished loading first.
    ASSERT_TRUE(test::waitUntil([sheet] { return !sheet->isLoading(); }));
    sheet->findChild<QCheckBox*>(u"procedure_0"_s)->click();
    sheet->findChild<QCheckBox*>(u"procedure_1"_s)->click();
    sheet->findChild<QPlainTextEdit*>(u"bookingComplaint"_s)
        ->setPlainText(isArabicUi() ? u"ألم في الصدر عند الجهد"_s : u"Chest pain on exertion"_s);
    save(host, u"visit_booking_sheet"_s, language);
    delete host.findChild<BottomSheet*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ReceptionScreenshotTest, WaitingRoomBoardIdleAndServing) {
  host.resize(1280, 720);
  // With an empty first list nobody is being served, which gives the idle board; the two patients
  // go into the second list.
  serveQueue(
      ServerJson::array(),
      Json::array({row(12, 4, "waiting", "هدى علي", ""), row(13, 5, "scheduled", "سامي نور", "")}),
      2);
  QueueTvScreen board(notifier.get(), &clock, {}, &host);
  board.resize(host.size());
  board.show();
  // Rows 12 and 13 both count as waiting here although one has the status "scheduled", hence the
  // size of 2.
  ASSERT_TRUE(test::waitUntil([this] { return notifier->state().waiting.size() == 2; }));
  // Moves the animation to its end time instead of waiting for it, so the grab can't catch the
  // board halfway between two states.
  board.servingTransition()->setCurrentTime(QueueTvScreen::kTransitionMs);
  save(host, u"queue_tv_idle"_s, "ar");

  serveQueue(
      Json::array({row(11, 3, "with_doctor", "عمر صالح", "")}),
      Json::array({row(12, 4, "waiting", "هدى علي", ""), row(13, 5, "scheduled", "سامي نور", ""),
                   row(14, 6, "waiting", "ليلى عمر", "")}),
      4);
  test::await(notifier->refreshAll());
  // The refresh brought in a serving patient and so a new change of state, which is moved to its
  // end in the same way.
  board.servingTransition()->setCurrentTime(QueueTvScreen::kTransitionMs);
  save(host, u"queue_tv_serving"_s, "ar");
}

TEST_F(ReceptionScreenshotTest, QuickAddPatientDialogInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    SCOPED_TRACE(language);
    auto* dialog = new QuickAddPatientDialog({.desk = notifier.get(), .clock = &clock});
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    BottomSheet::open(&host, dialog, options);
    // The name is filled in so that the submit below stops at the phone and the dialog stays open
    // with that message.
    dialog->findChild<QLineEdit*>(u"quickAddName"_s)
        ->setText(isArabicUi() ? u"هدى علي"_s : u"Huda Ali"_s);
    // The required line under the phone left empty.
    dialog->findChild<QPushButton*>(u"quickAddSubmit"_s)->click();
    save(host, u"quick_add_patient"_s, language);
    delete host.findChild<BottomSheet*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ReceptionScreenshotTest, VitalsAndFollowUpSheetsInBothLanguages) {
  host.resize(1100, 1000);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    SCOPED_TRACE(language);
    const QString name = isArabicUi() ? u"هدى علي"_s : u"Huda Ali"_s;
    auto* vitals = new VitalsPanelSheet(12, name, VitalsModuleType::comprehensive, {},
                                        {.repository = repository, .desk = notifier.get()});
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    BottomSheet::open(&host, vitals, options);
    // Two readings are enough for a filled-in look; the sheet is never submitted, so nothing is
    // saved.
    vitals->findChild<QLineEdit*>(u"vitals_systolic_bp"_s)->setText(u"120"_s);
    vitals->findChild<QLineEdit*>(u"vitals_diastolic_bp"_s)->setText(u"80"_s);
    save(host, u"vitals_panel_comprehensive"_s, language);
    delete host.findChild<BottomSheet*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* followUp = new AppointmentFollowUpSheet(
        12, name, u"Physician"_s, u"2026-01-15"_s, u"09:00"_s,
        {.repository = repository, .desk = notifier.get(), .clock = &clock});
    // The options are reused: the follow-up sheet keeps the two flags set for the vitals sheet and
    // adds a height, which the vitals sheet was opened without.
    options.heightFactor = 0.85;
    BottomSheet::open(&host, followUp, options);
    // These names follow the order of the sheet's tabs and end up in the file names. If the tabs
    // are reordered or one is added, change this list and the count of 4 below, or pictures will
    // be mislabelled or missing without a failing test.
    const char* tabs[] = {"call_log", "whatsapp", "reschedule", "no_show"};
    for (int tab = 0; tab < 4; ++tab) {
      followUp->tabs()->setCurrentIndex(tab);
      save(host, u"follow_up_"_s + QLatin1String(tabs[tab]), language);
    }
    delete host.findChild<BottomSheet*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ReceptionScreenshotTest, QueueRowMenuAndCredentialsConfirmationInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    SCOPED_TRACE(language);
    serveDemoDay(isArabicUi());
    FrontDeskScreen screen(router, FrontDeskScreen::queueTab, notifier.get(), &host);
    screen.resize(host.size());
    screen.show();
    QueueCard* card = nullptr;
    // The card is looked up anew on each poll and kept from the last one, so a card replaced
    // during loading isn't used. Index 1 needs at least two cards; with fewer, the pointer stays
    // null and the wait goes on.
    ASSERT_TRUE(test::waitUntil([&] {
      const std::vector<QueueCard*> cards = screen.queueTabPage()->cards();
      card = cards.size() > 1 ? cards[1] : nullptr;
      return card && !notifier->state().isLoading;
    }));
    card->findChild<QAbstractButton*>(u"queueMenu"_s)->click();
    auto* menu = screen.findChild<QueueRowMenu*>();
    ASSERT_NE(menu, nullptr);
    settle();
    // The menu is a window of its own: drawn over the page where it stands.
    QPixmap page = host.grab();
    {
      // A window's pos() is in screen coordinates, so it is mapped into the host before drawing.
      // The block ends the painter before the pixmap is saved.
      QPainter painter(&page);
      painter.drawPixmap(host.mapFromGlobal(menu->pos()), menu->grab());
    }
    const QString file = test::testOutputDir(u"reception"_s) + u"/queue_row_menu_"_s +
                         QLatin1String(language) + u".png"_s;
    EXPECT_TRUE(page.save(file)) << file.toStdString();
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The entry is run directly, without clicking in the menu. It opens a CentredDialog and not a
    // BottomSheet, so that is the type deleted below; the question is left unanswered.
    runQueueRowMenuEntry(&host, u"credentials"_s, card->row(), {.desk = notifier.get()});
    save(host, u"credentials_confirmation"_s, language);
    delete host.findChild<CentredDialog*>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace hc
