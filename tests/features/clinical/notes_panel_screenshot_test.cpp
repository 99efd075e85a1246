// Renders the consultation screen with its notes tab (the examination open)
// and the patient panel with alerts, and the ICD-10 search with rows, in
// Arabic and English into <build>/test-output/clinical/ for people to look at.

#include "features/clinical/ui/clinical_notes_tab.h"
#include "features/clinical/ui/clinical_workspace_screen.h"
#include "features/clinical/ui/icd10_search_dialog.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "notes_panel_fixture.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "support/test_output.h"

#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Draws the consultation screen and its ICD-10 search against stubbed replies and saves pictures
// of them, once in Arabic and once in English. The class pins the light theme and the window size
// on top of the notes panel fixture and puts the application's look back afterwards. The test
// registers its replies first, then for each language builds a screen, waits for the form,
// photographs the tab twice and the search once, and destroys the screen. The checks cover loading
// and the saved file, not how the picture looks.
class NotesPanelScreenshotTest : public test::NotesPanelTest {
 protected:
  void SetUp() override {
    NotesPanelTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    window.resize(900, 1400);
  }
  void TearDown() override {
    // Style sheet, palette and font belong to the whole application, so they are put back here or
    // later tests in the same process would inherit this theme.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    NotesPanelTest::TearDown();
  }
  void shoot(const QString& name) {
    // Widgets already dismissed are really deleted, and pending layout and paint events handled,
    // before the window is captured; otherwise a closing dialog could still be in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(window, u"clinical"_s, name);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  }

  // Member initialisers run when the fixture is constructed, before SetUp applies the theme, so
  // these hold the untouched look.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(NotesPanelScreenshotTest, NotesTabPanelAndIcdSearchInBothLanguages) {
  server.on("GET", workspaceUrl(7),
            Reply::success(
                {{"record",
                  {{"id", 70},
                   {"appointment_id", 7},
                   {"primary_diagnosis", "Tear of medial meniscus"},
                   {"icd_10_code", "S83.2"},
                   {"treatment_notes", "Rest, ice, compression; physiotherapy referral."},
                   {"history_of_present_illness", "Twisting injury of the right knee at football."},
                   {"range_of_motion", "Flexion limited to 100°"},
                   {"loss_of_function", "Cannot climb stairs"}}},
                 {"patient",
                  {{"patient_id", "p-9"},
                   {"full_name", "Mona Hassan"},
                   {"phone", "+967 777 123 456"},
                   {"date_of_birth", "1988-04-12"},
                   {"allergies", "Penicillin"}}},
                 {"vitals",
                  {{"temperature", 37.2},
                   {"bp", "128/82"},
                   {"pulse_rate", 84},
                   {"spo2", 98},
                   {"weight_kg", 71},
                   {"blood_glucose", 104}}}}));
  server.on("GET", u"/api/catalog/diagnoses/"_s,
            Reply::success(ServerJson::array(
                {{{"id", 1},
                  {"name", "Heart failure, unspecified"},
                  {"name_ar", "قصور القلب، غير محدد"},
                  {"icd_10_code", "I50.9"}},
                 {{"id", 2},
                  {"name", "Hypertensive heart disease"},
                  {"name_ar", "مرض القلب الناتج عن ارتفاع الضغط"},
                  {"icd_10_code", "I11.9"}},
                 {{"id", 3}, {"name", "Heartburn"}, {"name_ar", ""}, {"icd_10_code", "R12"}}})));

  for (const char* language : {"ar", "en"}) {
    // The language is settled before the screen is built, so the whole screen is created under it.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    const QString lang = QString::fromLatin1(language);
    auto* screen = new ClinicalWorkspaceScreen(7, router.get(), &window);
    screen->setGeometry(0, 0, window.width(), window.height());
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->isFormFilled(); }));
    ClinicalNotesTab& tab = screen->notesTab();
    auto* exam = tab.findChild<QWidget*>(u"examinationCard"_s);
    // The click on the card's header opens the examination, so its fields show in both pictures of
    // the tab.
    exam->findChild<QToolButton*>(u"notesCardHeader"_s)->click();
    auto* scroll = tab.findChild<QScrollArea*>(u"notesScroll"_s);
    QCoreApplication::processEvents();
    shoot(u"notes_tab_"_s + lang);
    // The second picture is taken at the very bottom of the notes, below what the first one shows.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shoot(u"notes_tab_examination_"_s + lang);

    tab.openIcd10Search();
    Icd10SearchDialog* search = dialogShown<Icd10SearchDialog>();
    ASSERT_NE(search, nullptr);
    search->searchField()->lineEdit()->setText(u"heart"_s);
    // Typing alone does not search: the field waits for a pause measured on the fixture's clock,
    // which is moved forward by exactly that pause instead of sleeping.
    clock.advance(Icd10SearchDialog::kSearchPause);
    // The stub answers with three diagnoses and each English name contains "heart", so three rows
    // mean the answer has arrived and been listed.
    ASSERT_TRUE(test::waitUntil([&] { return search->state().rows.size() == 3; }));
    shoot(u"icd10_search_"_s + lang);
    for (auto* dialog : window.findChildren<CentredDialog*>()) dialog->dismiss();
    // The next language starts with an empty window; a leftover screen would lie in the same place
    // as the new one.
    delete screen;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace hc
