// The calculated formulas screen and its editor against the loopback
// server: the cards, a failed load, the simulator, the checks before a
// deploy and one post per press.

#include "features/lab_services/ui/calculated_formulas_screen.h"

#include "features/lab_services/ui/formula_editor_sheet.h"
#include "lab_services_test_fixture.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Scripts the two lists the screen loads, the formulas and the analytes, and hands back a screen
// that has finished loading. Tests then open the editor and work its fields and buttons by object
// name, and judge the outcome by the messages shown and the requests the server received.
class CalculatedFormulasScreenTest : public test::LabServicesTest {
 protected:
  // Both replies are registered before the screen exists, so its first load finds them. The wait
  // uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  CalculatedFormulasScreen* show(Reply formulas, Reply analytes) {
    server.on("GET", u"/api/lis/calculated-formulas/"_s, std::move(formulas));
    server.on("GET", u"/api/lis/analytes/"_s, std::move(analytes));
    auto* screen = new CalculatedFormulasScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // Gives null when no sheet came up, so callers that go on to use the pointer check it first.
  FormulaEditorSheet* openEditor(CalculatedFormulasScreen* screen) {
    screen->openEditor();
    return child<FormulaEditorSheet>(u"formulaEditorSheet"_s);
  }
  // The analytes come wrapped in a results object, whereas the tests send the formulas as a bare
  // array. LDL is second, so index 1 in the target choice means id 6.
  static Reply analytesReply() {
    return Reply::json(200, {{"results",
                              {{{"id", 3}, {"short_code", "CHOL"}, {"name", "Cholesterol"}},
                               {{"id", 6}, {"short_code", "LDL"}, {"name", "LDL Cholesterol"}}}}});
  }
};

TEST_F(CalculatedFormulasScreenTest, CardsShowTheTargetOrDerivedAnalyteAndTheExpression) {
  CalculatedFormulasScreen* screen =
      show(Reply::json(200, ServerJson::array({{{"id", 1},
                                                {"target_analyte_name", "LDL Cholesterol"},
                                                {"formula_expression", "{CHOL} - {HDL}"}},
                                               {{"id", 2}}})),
           analytesReply());
  auto* list = screen->findChild<LazyListView*>(u"formulaList"_s);
  // The cards are built by the lazy list some time after loading ends, so the test waits for both
  // before reading their labels.
  ASSERT_TRUE(test::waitUntil([list] { return slotCards(*list).size() == 2; }));
  QStringList titles;
  QStringList expressions;
  for (QWidget* card : slotCards(*list)) {
    titles << card->findChild<QLabel*>(u"formulaTarget"_s)->text();
    // The expression sits in a left-to-right isolate.
    QString expression = card->findChild<QLabel*>(u"formulaExpression"_s)->text();
    expressions << expression.remove(QChar(0x2066)).remove(QChar(0x2069));
    EXPECT_EQ(card->findChild<QLabel*>(u"formulaActive"_s)->text(), u"ACTIVE"_s);
  }
  EXPECT_EQ(titles, (QStringList{u"LDL Cholesterol"_s, u"Derived Analyte"_s}));
  EXPECT_EQ(expressions, (QStringList{u"Formula: {CHOL} - {HDL}"_s, u"Formula: null"_s}));
  EXPECT_EQ(screen->analytes().size(), 2u);
}

TEST_F(CalculatedFormulasScreenTest, AFailedLoadShowsTheEmptyPageWithoutAMessage) {
  // The formulas arrive, though empty, and only the analytes fail. Loading must still come to an
  // end, or the wait in show() would report it.
  CalculatedFormulasScreen* screen =
      show(Reply::json(200, ServerJson::array()), Reply::error(500, u"down"_s));
  EXPECT_EQ(screen->findChild<QStackedWidget*>()->currentWidget()->objectName(),
            u"formulasEmpty"_s);
  EXPECT_TRUE(screen->analytes().empty());
  EXPECT_TRUE(messages->shown.empty());
}

// The typed expression plays no part in the result. The second row enters a formula over NA, CL
// and HCO3 and still gets 250 - 40 - 200 / 5 = 170. In the third the unreadable "x" is replaced by
// 200, so 200 - 45.5 - 150 / 5 = 124.5, even with the expression left empty.
TEST_F(CalculatedFormulasScreenTest, TheSimulatorWorksTheFixedExample) {
  CalculatedFormulasScreen* screen = show(Reply::json(200, ServerJson::array()), analytesReply());
  ASSERT_NE(openEditor(screen), nullptr);
  // Asks whether the label itself is hidden inside the window, which holds whether or not the
  // window is on screen.
  EXPECT_FALSE(child<QLabel>(u"simulatedOutput"_s)->isVisibleTo(&window));
  const struct {
    QString chol, hdl, tg, expression, output;
  } cases[] = {
      {{}, {}, {}, u"{CHOL} - {HDL} - ({TG} / 5)"_s, u"Calculated Output: 120.0 mg/dL"_s},
      {u"250"_s, u"40"_s, u"200"_s, u"{NA} - ({CL} + {HCO3})"_s,
       u"Calculated Output: 170.0 mg/dL"_s},
      {u"x"_s, u" 45.5 "_s, u"150"_s, u""_s, u"Calculated Output: 124.5 mg/dL"_s},
  };
  for (const auto& c : cases) {
    type(u"sampleChol"_s, c.chol);
    type(u"sampleHdl"_s, c.hdl);
    type(u"sampleTg"_s, c.tg);
    type(u"formulaExpressionField"_s, c.expression);
    click(u"simulateButton"_s);
    EXPECT_EQ(child<QLabel>(u"simulatedOutput"_s)->text(), c.output);
  }
  // The simulation is worked out locally: no press may have reached the server.
  EXPECT_TRUE(server.received("POST", u"/api/lis/calculated-formulas/"_s).isEmpty());
}

TEST_F(CalculatedFormulasScreenTest, DeployNeedsATargetAndAnExpression) {
  for (const char* language : {"en", "ar"}) {
    // Set before the screen and its sheet are built, so that both are created in the language
    // under test.
    setLanguage(language);
    messages->clear();
    CalculatedFormulasScreen* screen = show(Reply::json(200, ServerJson::array()), analytesReply());
    ASSERT_NE(openEditor(screen), nullptr);
    const QString expected = std::string_view(language) == "ar"
                                 ? u"يرجى اختيار الفحص وصياغة المعادلة"_s
                                 : u"Please fill required fields"_s;
    click(u"deployFormulaButton"_s);  // no target
    // Now the target is there and the expression is blank, so the second press fails for the other
    // reason. Both reasons share one message, hence the same text twice below.
    child<QComboBox>(u"targetAnalyteChoice"_s)->setCurrentIndex(1);
    type(u"formulaExpressionField"_s, u"   "_s);
    click(u"deployFormulaButton"_s);  // no expression
    EXPECT_EQ(messages->texts(), (QStringList{expected, expected}));
    EXPECT_EQ(messages->last().background, QColor(0xF4, 0x92, 0x0A));
    // Sheets and screen must be gone before the next pass, or a lookup by name could find the
    // widgets of the previous language.
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    delete screen;
    flushDeletes();
  }
  EXPECT_TRUE(server.received("POST", u"/api/lis/calculated-formulas/"_s).isEmpty());
}

TEST_F(CalculatedFormulasScreenTest, DeployIsDisabledWhileItsPostRunsAndReloadsAfter) {
  // The delay keeps the post running while the test tries to send it again.
  server.on("POST", u"/api/lis/calculated-formulas/"_s,
            Reply::json(201, {{"id", 5}}).after(std::chrono::milliseconds(150)));
  CalculatedFormulasScreen* screen = show(Reply::json(200, ServerJson::array()), analytesReply());
  FormulaEditorSheet* sheet = openEditor(screen);
  ASSERT_NE(sheet, nullptr);
  child<QComboBox>(u"targetAnalyteChoice"_s)->setCurrentIndex(1);
  type(u"formulaExpressionField"_s, u"  {CHOL} - {HDL} - ({TG} / 5) "_s);
  click(u"deployFormulaButton"_s);
  auto* deploy = child<QAbstractButton>(u"deployFormulaButton"_s);
  EXPECT_FALSE(deploy->isEnabled());
  // A click on a disabled button does nothing, so the direct call after it is the stronger try: it
  // goes past the button and must be stopped by the sheet itself. The single body expected below
  // shows that neither got through.
  deploy->click();
  sheet->saveCalculatedFormula();
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Formula activated in LIS engine."_s});
  EXPECT_EQ(bodies("POST", u"/api/lis/calculated-formulas/"_s),
            (std::vector<ServerJson>{{{"target_analyte", 6},
                                      {"formula_expression", "{CHOL} - {HDL} - ({TG} / 5)"},
                                      {"is_active", true}}}));
  // One load came from opening the screen; the second must follow the successful deploy.
  ASSERT_TRUE(test::waitUntil(
      [this] { return server.received("GET", u"/api/lis/calculated-formulas/"_s).size() == 2; }));
}

TEST_F(CalculatedFormulasScreenTest, AFailedDeployKeepsTheSheetAndItsInput) {
  server.on("POST", u"/api/lis/calculated-formulas/"_s, Reply::error(500, u"down"_s));
  CalculatedFormulasScreen* screen = show(Reply::json(200, ServerJson::array()), analytesReply());
  FormulaEditorSheet* sheet = openEditor(screen);
  // Only the target is chosen. The expression is left as the sheet offers it, and that text must
  // still be there after the failure.
  child<QComboBox>(u"targetAnalyteChoice"_s)->setCurrentIndex(0);
  click(u"deployFormulaButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The same pointer shows that the sheet stayed open and was not replaced by a new one. It is
  // asserted because the next lines use the sheet.
  ASSERT_EQ(child<FormulaEditorSheet>(u"formulaEditorSheet"_s), sheet);
  EXPECT_FALSE(sheet->isSaving());
  EXPECT_TRUE(child<QAbstractButton>(u"deployFormulaButton"_s)->isEnabled());
  EXPECT_EQ(child<QLineEdit>(u"formulaExpressionField"_s)->text(),
            u"{CHOL} - {HDL} - ({TG} / 5)"_s);
}

}  // namespace
}  // namespace hc
