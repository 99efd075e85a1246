/*
 * A small form for one number. It opens with the current cut filled in; the save button and the
 * Return key both lead to saveChanges, which parses the text, hands the number to the callback and
 * closes the surrounding CentredDialog. The widget stores nothing itself: what becomes of the
 * number is up to the callback.
 */
#include "features/partners/ui/adjust_commission_dialog.h"

#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/supervisor_texts.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

}  // namespace

AdjustCommissionDialog::AdjustCommissionDialog(const QString& agentName, double currentCut,
                                               Save save, QWidget* parent)
    : QWidget(parent), save_(std::move(save)) {
  setObjectName(u"adjustCommissionDialog"_s);
  const bool arabic = isArabicUi();
  styleAsCard(this);
  setMinimumWidth(360);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(12);

  auto* title = new QLabel(supervisor_texts::adjustTitle.pick(arabic), this);
  title->setObjectName(u"adjustCommissionTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* agent = new QLabel(supervisor_texts::adjustAgent.pick(arabic) + u' ' + agentName, this);
  agent->setObjectName(u"adjustCommissionAgent"_s);
  applyTextStyle(agent, TextRole::bodyMedium, ColorRole::subdued);
  agent->setWordWrap(true);
  column->addWidget(agent);

  const QString label = supervisor_texts::adjustPercentage.pick(arabic);
  auto* fieldLabel = new QLabel(label, this);
  applyTextStyle(fieldLabel, TextRole::labelLarge);
  column->addWidget(fieldLabel);
  field_ = new QLineEdit(fromStd(realText(currentCut)), this);
  field_->setObjectName(u"adjustCommissionField"_s);
  // The label above is not set as the field's buddy, so screen readers get the name from here.
  field_->setAccessibleName(label);
  field_->setMinimumHeight(42);
  // Only a hint to on-screen keyboards; other text can still be typed, which is why saveChanges
  // has to parse it.
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addWidget(field_);

  auto* buttons = new QHBoxLayout;
  // The stretch takes the spare width and pushes both buttons to the end of the row.
  buttons->addStretch(1);
  auto* cancel = new QPushButton(supervisor_texts::adjustCancel.pick(arabic), this);
  cancel->setObjectName(u"adjustCommissionCancel"_s);
  styleAsOutlinedButton(cancel);
  buttons->addWidget(cancel);
  auto* saveButton = new QPushButton(supervisor_texts::adjustSave.pick(arabic), this);
  saveButton->setObjectName(u"adjustCommissionSave"_s);
  saveButton->setDefault(true);
  buttons->addWidget(saveButton);
  column->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  connect(saveButton, &QPushButton::clicked, this, [this] { saveChanges(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { saveChanges(); });
}

void AdjustCommissionDialog::saveChanges() {
  // Wrapped as a JSON string so that readNumber can parse it: "17.5" gives 17.5, while "abc" gives
  // no value and the next line returns with the dialog still open.
  const std::optional<double> cut = readNumber(Json(toStd(field_->text())));
  if (!cut) return;
  // Called before the close, since save_ belongs to this widget. The test is needed because
  // calling an empty std::function throws.
  if (save_) save_(*cut);
  CentredDialog::closeWith(this, *cut);
}

CentredDialog* openAdjustCommissionDialog(QWidget* context, const QString& agentName,
                                          double currentCut, AdjustCommissionDialog::Save save) {
  return CentredDialog::open(context,
                             new AdjustCommissionDialog(agentName, currentCut, std::move(save)));
}

}  // namespace hc
