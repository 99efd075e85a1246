/*
 * Builds the formula editor sheet and runs its two actions. The simulate action works from the
 * three sample fields alone: it neither reads the expression nor contacts the repository. The
 * deploy action turns the chosen target and the expression into a request body and posts it from a
 * coroutine, which may outlive the sheet. For that reason the coroutine holds the sheet weakly and
 * checks it again after the wait, before it touches a widget. The saving flag and the busy state
 * of the deploy button are set together before the post and cleared together when it fails.
 */
#include "features/lab_services/ui/formula_editor_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kSimulatorNavy(0x0F, 0x17, 0x2A);

const Bilingual kFormulaSheetTitle{u"برمجة معادلة مخبرية مشتقة تلقائية"_s,
                                   u"Configure Derived Math Formula"_s};
const Bilingual kTargetLabel{u"الفحص الهدف (الذي سيتم حسابه آلياً) *"_s, u"Target Analyte *"_s};
const Bilingual kExpressionLabel{u"صيغة المعادلة الرياضية *"_s, u"Formula Expression *"_s};
const Bilingual kFormulaHelp{
    u"ملاحظة: ضع الرمز المختصر لكل فحص داخل أقواس معقوفة مثل {CHOL} و {HDL}"_s,
    u"Wrap dependent analyte codes in braces like {NA} - ({CL} + {HCO3})"_s};
const Bilingual kSimulate{u"تجربة الحساب الفوري"_s, u"Simulate Calculation"_s};
const Bilingual kOutputPrefix{u"الناتج المحسوب: "_s, u"Calculated Output: "_s};
const Bilingual kDeploy{u"حفظ وتفعيل المعادلة بالنظام"_s, u"DEPLOY CALCULATION ENGINE"_s};
const Bilingual kFormulaMissing{u"يرجى اختيار الفحص وصياغة المعادلة"_s,
                                u"Please fill required fields"_s};
const Bilingual kFormulaSaved{u"تم اعتماد وبرمجة المعادلة بنجاح!"_s,
                              u"Formula activated in LIS engine."_s};

QLabel* formulaLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  label->setWordWrap(true);
  return label;
}

// The input hint only suggests a keyboard layout to an input method. It does not validate, so the
// text can hold anything and reaches simulateFormula as typed. The alpha values count to 255, so
// 20 is a tint of about 8 percent over the navy panel.
QLineEdit* sampleField(const QString& objectName, const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  field->setMinimumHeight(40);
  field->setFont(figuresFont(14, QFont::Bold));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setStyleSheet(
      u"QLineEdit { color: white; background: rgba(255,255,255,20);"
      u" border: 1px solid rgba(255,255,255,60); border-radius: 8px;"
      u" padding: 0 8px; }"_s);
  return field;
}

}  // namespace

// The analytes serve only to fill the target list and are not kept. The language is fixed here
// through SheetCard, and later messages read it back with isArabic().
FormulaEditorSheet::FormulaEditorSheet(std::shared_ptr<LabServicesRepository> repository,
                                       std::vector<Json> analytes, bool arabic,
                                       std::function<void()> saved, QWidget* parent)
    : SheetCard(arabic, parent), repository_(std::move(repository)), saved_(std::move(saved)) {
  setObjectName(u"formulaEditorSheet"_s);
  QVBoxLayout* column =
      buildCard({u"calculate"_s, colours::blue, kFormulaSheetTitle.pick(arabic), {}});

  column->addWidget(formulaLabel(kTargetLabel.pick(arabic), this));
  target_ = new QComboBox(this);
  target_->setObjectName(u"targetAnalyteChoice"_s);
  target_->setMinimumHeight(44);
  for (const Json& analyte : analytes) {
    // The identifier rides along as item data, and saveCalculatedFormula reads it back with
    // toLongLong. The visible label can change without touching what is sent.
    target_->addItem(formulaTargetLabel(analyte),
                     QVariant::fromValue(labIdentifier(analyte, "id")));
  }
  // A combo box selects its first item as soon as it is filled. Clearing the selection makes the
  // user choose, and saveCalculatedFormula takes an index below zero as no target.
  target_->setCurrentIndex(-1);
  column->addWidget(target_);

  column->addWidget(formulaLabel(kExpressionLabel.pick(arabic), this));
  expression_ = new QLineEdit(QString::fromUtf16(kDefaultFormulaExpression), this);
  expression_->setObjectName(u"formulaExpressionField"_s);
  expression_->setMinimumHeight(44);
  expression_->setFont(figuresFont(15, QFont::Bold));
  // The placeholder shows the example again once the user has emptied the prefilled field.
  expression_->setPlaceholderText(u"e.g. "_s + QString::fromUtf16(kDefaultFormulaExpression));
  // An expression reads left to right in both languages.
  expression_->setLayoutDirection(Qt::LeftToRight);
  column->addWidget(expression_);
  auto* help = formulaLabel(kFormulaHelp.pick(arabic), this);
  help->setFont(interfaceFont(12));
  column->addWidget(help);

  auto* simulator = new QWidget(this);
  simulator->setObjectName(u"formulaSimulator"_s);
  // Asks Qt to paint the style sheet's background on this bare widget. The rule selects by object
  // name, so the labels and fields inside do not inherit the navy box.
  simulator->setAttribute(Qt::WA_StyledBackground, true);
  simulator->setStyleSheet(u"#formulaSimulator { background: %1; border-radius: 12px; }"_s.arg(
      styleSheetColor(kSimulatorNavy)));
  auto* simulatorColumn = new QVBoxLayout(simulator);
  simulatorColumn->setContentsMargins(16, 14, 16, 14);
  simulatorColumn->setSpacing(10);
  auto* header = new QLabel(u"🔬 LIVE MATH SIMULATOR (مختبر تجربة المعادلة)"_s, simulator);
  header->setObjectName(u"simulatorHeader"_s);
  header->setFont(interfaceFont(13, QFont::Bold));
  header->setStyleSheet(u"color: white;"_s);
  simulatorColumn->addWidget(header);
  auto* samples = new QGridLayout;
  samples->setHorizontalSpacing(10);
  samples->setVerticalSpacing(4);
  chol_ = sampleField(u"sampleChol"_s, u"200"_s, simulator);
  hdl_ = sampleField(u"sampleHdl"_s, u"50"_s, simulator);
  tg_ = sampleField(u"sampleTg"_s, u"150"_s, simulator);
  int at = 0;
  // Only the first entry spells out std::pair; the element type is deduced from it and the other
  // two are converted to match. Each pass fills one grid column, with the name in row 0 and its
  // field in row 1, so the fields land in columns 0, 1 and 2.
  for (const auto& [name, field] :
       {std::pair{u"{CHOL}"_s, chol_}, {u"{HDL}"_s, hdl_}, {u"{TG}"_s, tg_}}) {
    auto* label = new QLabel(name, simulator);
    label->setFont(figuresFont(12, QFont::Bold));
    label->setStyleSheet(u"color: rgba(255,255,255,180);"_s);
    samples->addWidget(label, 0, at);
    samples->addWidget(field, 1, at);
    ++at;
  }
  simulatorColumn->addLayout(samples);
  auto* simulateButton = new QPushButton(kSimulate.pick(arabic), simulator);
  simulateButton->setObjectName(u"simulateButton"_s);
  simulateButton->setAutoDefault(false);
  simulateButton->setCursor(Qt::PointingHandCursor);
  simulateButton->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 8px;"
      u" padding: 8px 14px; }"_s.arg(styleSheetColor(colours::blue)));
  connect(simulateButton, &QPushButton::clicked, this, &FormulaEditorSheet::simulate);
  simulatorColumn->addWidget(simulateButton, 0, Qt::AlignLeading);
  outputLabel_ = new QLabel(simulator);
  outputLabel_->setObjectName(u"simulatedOutput"_s);
  outputLabel_->setFont(figuresFont(15, QFont::Bold));
  outputLabel_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::green)));
  // Stays hidden until simulate has a result to show.
  outputLabel_->hide();
  simulatorColumn->addWidget(outputLabel_);
  column->addWidget(simulator);

  deploy_ = new SheetActionButton(u"rocket_launch"_s, kDeploy.pick(arabic), colours::green,
                                  Qt::white, this);
  deploy_->setObjectName(u"deployFormulaButton"_s);
  connect(deploy_, &QPushButton::clicked, this, &FormulaEditorSheet::saveCalculatedFormula);
  column->addWidget(deploy_);
}

// Each press overwrites output_ and the label with a result from the current sample texts. Editing
// a sample afterwards leaves the old output standing until the next press.
void FormulaEditorSheet::simulate() {
  output_ = simulateFormula(chol_->text(), hdl_->text(), tg_->text());
  outputLabel_->setText(kOutputPrefix.pick(isArabic()) +
                        QString::fromStdString(realText(*output_)) + u" mg/dL"_s);
  outputLabel_->show();
}

// Validates first and marks the sheet as saving only once there is a body to send, so a rejected
// press leaves the button usable. The flag stops a second call that arrives by another way than
// the disabled button.
void FormulaEditorSheet::saveCalculatedFormula() {
  if (saving_) return;
  std::optional<qint64> target;
  // Without this check an empty selection would read as 0, because an invalid QVariant converts to
  // 0, and would pass for a real identifier.
  if (target_->currentIndex() >= 0) target = target_->currentData().toLongLong();
  std::optional<Json> body = formulaBody(target, expression_->text());
  if (!body) {
    showMessage(this, {kFormulaMissing.pick(isArabic()), colours::amber});
    return;
  }
  saving_ = true;
  deploy_->setBusy(true);
  // The coroutine takes its own copies of the repository pointer, the language and the body, so
  // the request does not depend on the sheet staying alive. The QPointer becomes null if the sheet
  // is deleted during the wait.
  launch([self = QPointer<FormulaEditorSheet>(this), repository = repository_, arabic = isArabic(),
          body = std::move(*body)]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await repository->saveCalculatedFormula(body);
    } catch (...) {
      failure = std::current_exception();
    }
    // Both outcomes pass this check, which is why the exception is stored instead of being handled
    // inside the catch block.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->saving_ = false;
      self->deploy_->setBusy(false);
      showErrorMessage(self, netErrorMessage(failure, arabic));
      co_return;
    }
    // The window and the callback are taken out of the sheet before it closes, since self should
    // not be relied on afterwards. The window is held weakly because the callback runs before the
    // message and could destroy it.
    const QPointer<QWidget> window = self->window();
    std::function<void()> saved = self->saved_;
    BottomSheet::closeWith(self);
    if (saved) saved();
    if (window) showSuccessMessage(window, kFormulaSaved.pick(arabic));
  });
}

void openFormulaEditorSheet(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                            std::vector<Json> analytes, bool arabic, std::function<void()> saved) {
  auto* sheet =
      new FormulaEditorSheet(std::move(repository), std::move(analytes), arabic, std::move(saved));
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
