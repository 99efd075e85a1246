// Renders the macro picker, the order sets sheet and the macros builder in
// Arabic and English into <build>/test-output/clinical/ for people to look at.

#include "features/clinical/ui/macro_picker_sheet.h"
#include "features/clinical/ui/macro_text_field.h"
#include "features/clinical/ui/macros_builder_dialog.h"
#include "features/clinical/ui/order_sets_dialog.h"

#include "clinical_sheet_fixture.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/test_output.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::ServerJson;

// Opens three sheets one after another in a shared window, in Arabic and then in English, checks
// that each is open and saves a picture of it. The macro picker gets its macros straight from the
// field that opens it, while the other two are opened for a visit, with their builders registered
// in SetUp. Taking a picture also dismisses the sheet, so a sheet has to be opened anew before
// each shot.
constexpr qint64 kShotVisit = 61;

class ClinicalSheetsScreenshotTest : public test::ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    featureDialogRegistry().addDialog(u"OrderSetsDialog"_s, &buildOrderSetsDialog);
    featureDialogRegistry().addDialog(u"MacrosBuilderDialog"_s, &buildMacrosBuilderDialog);
    serveWorkspace(kShotVisit, macros());
  }
  void TearDown() override {
    // Style sheet, palette and font belong to the whole application, so they are put back before
    // later tests in this process see them. The saved values were taken when the fixture was
    // constructed, before SetUp applied the theme.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    ClinicalSheetTest::TearDown();
  }

  static ServerJson macros() {
    // The three rows have different shapes: both languages, only text_en, and only en. The Arabic
    // pictures thus include entries without Arabic text.
    return {{"treatment_notes",
             ServerJson::array({{{"id", 1},
                                 {"en", "Rest, plenty of fluids, review in one week."},
                                 {"ar", "راحة وسوائل كثيرة ومراجعة بعد أسبوع."}},
                                {{"id", 2}, {"text_en", "Paracetamol 500 mg when needed."}}})},
            {"special_tests", ServerJson::array({{{"id", 3}, {"en", "Negative Lachman test."}}})}};
  }

  void shoot(const QString& name) {
    // Removes widgets already waiting for deletion, which processEvents alone may leave in the
    // picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(window, u"clinical"_s, name);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(ClinicalSheetsScreenshotTest, PickerOrderSetsAndMacrosBuilderInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    const QString lang = QString::fromLatin1(language);
    const bool arabic = lang == u"ar"_s;

    auto* field = new MacroTextField(u"Treatment Plan & Prescriptions"_s, new QPlainTextEdit,
                                     u"treatment_notes"_s, macros(), &window);
    field->setGeometry(20, 20, 760, 200);
    field->show();
    field->macrosButton()->click();
    ASSERT_NE(shown<MacroPickerSheet>(), nullptr);
    shoot(u"macro_picker_"_s + lang);
    // The window outlives the loop pass, so a field left in it would still be there behind the
    // next sheets.
    delete field;

    openOrderSetsSheet(&window, kShotVisit, arabic);
    ASSERT_NE(shown<OrderSetsDialog>(), nullptr);
    shown<OrderSetsDialog>()->toggleItem(u"lab_Hepatitis & HIV Serology"_s);
    shoot(u"order_sets_"_s + lang);

    openMacrosSheet(&window, kShotVisit, arabic);
    ASSERT_NE(shown<MacrosBuilderDialog>(), nullptr);
    // The builder's macros come with the served workspace, so the picture waits until the reply
    // has been applied.
    ASSERT_TRUE(test::waitUntil([&] {
      return clinicalWorkspaceProvider().read(kShotVisit).state().macros.contains("special_tests");
    }));
    shoot(u"macros_builder_"_s + lang);
  }
}

}  // namespace
}  // namespace hc
