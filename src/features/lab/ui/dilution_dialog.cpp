/*
 * Asks for one dilution factor and sends it to the repository together with a result's id. The
 * constructor builds the form, and both the apply button and Return in the field lead to
 * submitDilution(). That method parses and checks the text, then hands confirm() of the base class
 * the request, the success message and the caller's callback. openDilutionDialog() takes the
 * repository from the service locator and places the dialog.
 */
#include "features/lab/ui/dilution_dialog.h"

#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "features/lab/data/lis_repository.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kDilutionBlue(0x00, 0x88, 0xFE);
// The bracket left open here is closed in the constructor after the label: "Glucose" gives "Apply
// Analytical Dilution (Glucose)".
const Bilingual kDilutionTitle{u"تطبيق معامل التخفيف ("_s, u"Apply Analytical Dilution ("_s};
const Bilingual kDilutionExplanation{
    u"سيتم ضرب القيمة المقاسة في المعامل لإعادة احتساب النتيجة النهائية وتعديل مؤشرات الخطر وفق "
    u"حدود الجهاز AMR."_s,
    u"Final Reported Value = Measured Value * Dilution Factor. Evaluates AMR limits and flags "
    u"automatically."_s};
const Bilingual kFactorLabel{u"معامل التخفيف *"_s, u"Dilution Factor *"_s};
const Bilingual kDilutionCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kFactorHint{u"مثال: 10 أو 50"_s, u"e.g. 10 or 50"_s};
const Bilingual kApplyDilution{u"تطبيق وإعادة الحساب"_s, u"APPLY DILUTION"_s};

}  // namespace

const Bilingual& DilutionDialog::noResultText() {
  static const Bilingual text{
      u"لم يتم تحديد نتيجة: طبّق التخفيف من سطر النتيجة في ملف الطلب."_s,
      u"No result is selected: apply a dilution from the result's row in the requisition "
      u"dossier."_s};
  return text;
}

// resultId is stored and later sent without a check, so the caller must pass the id of an actual
// result.
DilutionDialog::DilutionDialog(std::shared_ptr<LisRepository> repository, qint64 resultId,
                               const QString& label, bool arabic, std::function<void()> onApplied,
                               QWidget* parent)
    : LisQuickDialog(std::move(repository), arabic, Frame::dialog, parent),
      resultId_(resultId),
      onApplied_(std::move(onApplied)) {
  setObjectName(u"dilutionDialog"_s);
  setMinimumWidth(420);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(12);

  auto* title = new QLabel(kDilutionTitle.pick(arabic) + label + u")"_s, this);
  title->setObjectName(u"dilutionTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);
  auto* explanation = new QLabel(kDilutionExplanation.pick(arabic), this);
  explanation->setWordWrap(true);
  explanation->setFont(interfaceFont(13));
  explanation->setStyleSheet(u"color: palette(placeholder-text);"_s);
  column->addWidget(explanation);

  column->addWidget(fieldLabel(kFactorLabel.pick(arabic), theme.colors.onSurface));
  auto* factorRow = new QHBoxLayout();
  // "1 : <factor>" reads left to right in both languages.
  auto* factorBox = new QWidget(this);
  factorBox->setLayoutDirection(Qt::LeftToRight);
  auto* factorBoxRow = new QHBoxLayout(factorBox);
  factorBoxRow->setContentsMargins(0, 0, 0, 0);
  auto* prefix = new QLabel(u"1 : "_s, factorBox);
  prefix->setFont(figuresFont(15, QFont::Bold));
  factorBoxRow->addWidget(prefix);
  // The field starts with the text 10, so applying at once sends 10; the placeholder set below
  // appears only after the field is emptied.
  factor_ = lineField(u"factorField"_s, u"10"_s);
  factor_->setPlaceholderText(kFactorHint.pick(arabic));
  // Only a hint to on-screen keyboards. Other text can still be typed or pasted, which is why
  // submitDilution() checks for itself.
  factor_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  factorBoxRow->addWidget(factor_, 1);
  factorRow->addWidget(factorBox, 1);
  column->addLayout(factorRow);

  column->addSpacing(6);
  auto* actions = new QHBoxLayout();
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* cancel = new QPushButton(kDilutionCancel.pick(arabic), this);
  cancel->setObjectName(u"dilutionCancelButton"_s);
  // Keeps Cancel from becoming the button that Return presses in a QDialog; here Return belongs to
  // the factor field.
  cancel->setAutoDefault(false);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  actions->addWidget(cancel);
  apply_ =
      confirmButton(u"applyDilutionButton"_s, kDilutionBlue, kApplyDilution.pick(arabic), {}, 18);
  actions->addWidget(apply_);
  column->addLayout(actions);

  connect(cancel, &QPushButton::clicked, this, [this] { closeContainer(); });
  connect(apply_, &QPushButton::clicked, this, &DilutionDialog::submitDilution);
  connect(factor_, &QLineEdit::returnPressed, this, &DilutionDialog::submitDilution);
}

void DilutionDialog::submitDilution() {
  bool number = false;
  const double factor = factor_->text().trimmed().toDouble(&number);
  // Also refuses "NaN" and "inf", which read as numbers but cannot be sent.
  if (!number || !isValidDilutionFactor(factor)) return;
  // The request captures the id and the factor by value, not `this`, so it does not depend on the
  // dialog or on later edits of the field. onApplied_ is passed without a move, so the member
  // still holds it if the user submits again.
  confirm(
      HapticKind::mediumImpact,
      [resultId = resultId_, factor](LisRepository& lis) {
        return lis.applyDilution(resultId, factor);
      },
      [](const Json& reply) {
        AppMessage message = successMessage(dilutionAppliedMessage(reply));
        message.bold = true;
        return message;
      },
      onApplied_);
}

void openDilutionDialog(QWidget* context, qint64 resultId, const QString& label, bool arabic,
                        std::function<void()> onApplied) {
  // The dialog is created without a parent and handed to CentredDialog, which shows it over the
  // window of `context`.
  CentredDialog::open(context,
                      new DilutionDialog(serviceLocator().get<LisRepository>(), resultId, label,
                                         arabic, std::move(onApplied)),
                      DialogOptions{true});
}

}  // namespace hc
