// The sections of the order composer below its search field: prescription,
// laboratory and radiology urgency, procedure and device, with their chips,
// steppers, toggles and presets.

#include "features/clinical/ui/clinical_order_composer.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/ui/order_composer_parts.h"
#include "features/clinical/ui/prescription_preset_chips.h"
#include "shell/auth/ui/sign_in_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace order_composer;

// The bold face is added to a copy of the font the label already carries, so this step has to
// follow applyTextStyle(); the styled font is kept and just its weight changes.
QLabel* composerHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::onSurface);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

// A whole number typed into a stepper's field, or `fallback`.
long long composerStepperValue(const QString& text, long long fallback) {
  // toLongLong() fails on empty text, on letters and on a number too large for 64 bits, and each
  // of these gives the fallback. With a fallback of 1, " 12 " reads as 12, while "" and "2 boxes"
  // read as 1.
  bool ok = false;
  const long long value = text.trimmed().toLongLong(&ok);
  return ok ? value : fallback;
}

}  // namespace

// Wraps a field that already exists: the new box takes the field's current parent and the field
// then moves into the box. A caller that wants the box inside a certain widget must therefore
// parent the field there first. The message line is created hidden, just for callers that pass
// `error`, and is named after the field, so the field needs its object name before this call.
QWidget* ClinicalOrderComposer::labelled(const QString& label, QWidget* edit, QLabel** error,
                                         const QString& hint) {
  auto* box = new QWidget(edit->parentWidget());
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label, box);
  caption->setWordWrap(true);
  applyTextStyle(caption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(caption);
  // setParent() hides the widget it moves, so show() has to follow or the field would stay
  // invisible inside its box.
  edit->setParent(box);
  edit->show();
  // The hint reaches single-line fields only; for a QPlainTextEdit it is ignored.
  if (auto* line = qobject_cast<QLineEdit*>(edit); line && !hint.isEmpty()) {
    line->setPlaceholderText(hint);
  }
  column->addWidget(edit);
  if (error) {
    *error = new QLabel(box);
    (*error)->setObjectName(edit->objectName() + u"Error"_s);
    setTextColor(*error, kStatRed);
    (*error)->hide();
    column->addWidget(*error);
  }
  return box;
}

// Both `choices` and `value` are kept by the click handler after this method returns. The list
// must be one that lives as long as the chips, not a temporary, and `value` must point at a member
// of this composer.
QWidget* ClinicalOrderComposer::buildChoiceChips(
    const QString& name, const std::vector<std::pair<Bilingual, QString>>& choices,
    QString* value) {
  auto* box = new QWidget(this);
  auto* flow = new FlowLayout(box, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(box);
  group->setExclusive(true);
  const QColor accent = design_.accent;
  // HexArgb keeps the alpha of the outline and of the 15 % accent fill; plain name() would drop it
  // and paint them opaque. The darkened accent, %4, serves both as text and as border of the
  // checked chip.
  const QString style =
      u"QPushButton { background: transparent; color: %1; border: 1px solid %2;"
      " border-radius: 14px; padding: 4px 12px; min-height: 22px; }"
      " QPushButton:checked { background: %3; color: %4; border-color: %4; font-weight: bold; }"_s
          .arg(currentTheme().colors.onSurface.name(),
               currentTheme().colors.outline.name(QColor::HexArgb),
               withOpacity(accent, 0.15).name(QColor::HexArgb), accent.darker(110).name());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto* chip = new QPushButton(choices[i].first.pick(choices_.arabic), box);
    chip->setObjectName(name + u'_' + choices[i].second);
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(style);
    // The chip whose value equals the current one starts checked; if none matches, the row starts
    // with no choice. The handler below listens to clicks, so this initial check writes nothing
    // back.
    chip->setChecked(choices[i].second == *value);
    // The index in `choices` is the button's id, and the click handler uses that id to look the
    // value up again.
    group->addButton(chip, static_cast<int>(i));
    flow->addWidget(chip);
  }
  connect(group, &QButtonGroup::idClicked, this,
          [&choices, value](int id) { *value = choices[static_cast<std::size_t>(id)].second; });
  return box;
}

// `fallback` is the number assumed when the field can't be read, `floor` the lowest value the
// minus button steps down to. With 1 and 1, an empty field becomes 2 on plus and stays empty on
// minus, as 1 is not above the floor. The floor binds the button alone; typed text is not limited
// here.
QWidget* ClinicalOrderComposer::buildStepper(const QString& name, const Bilingual& label,
                                             QLineEdit* field, long long fallback,
                                             long long floor) {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label.pick(choices_.arabic), box);
  applyTextStyle(caption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(caption);
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  const auto stepButton = [&](const QString& suffix, const QString& icon) {
    auto* button = new QToolButton(box);
    button->setObjectName(name + suffix);
    button->setIcon(materialIcon(icon, design_.accent));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    return button;
  };
  QToolButton* minus = stepButton(u"Minus"_s, u"remove_circle_outline"_s);
  QToolButton* plus = stepButton(u"Plus"_s, u"add_circle_outline"_s);
  field->setParent(box);
  field->show();
  field->setAlignment(Qt::AlignCenter);
  // This only suggests a keypad to on-screen keyboards. Letters can still be typed, which is why
  // the step buttons parse with a fallback.
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  row->addWidget(minus);
  row->addWidget(field, 1);
  row->addWidget(plus);
  column->addLayout(row);
  // The line that says why a commit refused the typed number.
  auto* error = new QLabel(box);
  error->setObjectName(field->objectName() + u"Error"_s);
  error->setWordWrap(true);
  setTextColor(error, kStatRed);
  error->hide();
  column->addWidget(error);
  // The line is registered under its field, so that a refusal of the number can be shown below the
  // right stepper.
  numberErrors_[field] = error;
  connect(plus, &QToolButton::clicked, this, [field, fallback] {
    field->setText(QString::number(composerStepperValue(field->text(), fallback) + 1));
  });
  connect(minus, &QToolButton::clicked, this, [field, fallback, floor] {
    const long long value = composerStepperValue(field->text(), fallback);
    // At or below the floor the text is left as it is, so a typed value under the floor is not
    // pulled up to it.
    if (value > floor) field->setText(QString::number(value - 1));
  });
  return box;
}

// For a choice that needs no more than its flag written. `flag` must outlive the tile, and the box
// is set from it before the connection, so building the tile does not write to it.
QWidget* ClinicalOrderComposer::buildToggleTile(const QString& name, const QString& text,
                                                bool* flag) {
  auto* toggle = new QCheckBox(text, this);
  toggle->setObjectName(name);
  toggle->setChecked(*flag);
  toggle->setCursor(Qt::PointingHandCursor);
  toggle->setStyleSheet(
      u"QCheckBox { border: 1px solid %1; border-radius: 10px; padding: 10px; }"_s.arg(
          currentTheme().colors.outline.name(QColor::HexArgb)));
  connect(toggle, &QCheckBox::toggled, this, [flag](bool on) { *flag = on; });
  return toggle;
}

// The preset rows are taken by position: 0 to 2 stand above dose, frequency and duration, 3 goes
// into the PRN block and 4 above the instructions. A chip writes to the field its row names, not
// to the one below it, so reordering the list would show chips over one field that fill another.
void ClinicalOrderComposer::buildPrescriptionSection(QVBoxLayout* column) {
  const bool arabic = choices_.arabic;
  QWidget* form = column->parentWidget();
  const std::vector<PrescriptionPresetRow>& rows = prescriptionPresetRows();
  const auto presetRow = [this, form, arabic](const PrescriptionPresetRow& row) {
    // The handler keeps a reference to the row, so callers must pass an element of the long-lived
    // preset list; a local copy would dangle by the time a chip is clicked.
    return buildPresetRow(row, arabic, design_.accent, form,
                          [this, &row](const PrescriptionPreset& chip) { applyPreset(row, chip); });
  };

  pharmacySlot_ = new QWidget(form);
  pharmacySlot_->setObjectName(u"composerPharmacySlot"_s);
  auto* pharmacyColumn = new QVBoxLayout(pharmacySlot_);
  pharmacyColumn->setContentsMargins(0, 0, 0, 0);
  pharmacySlot_->hide();
  column->addWidget(pharmacySlot_);

  column->addWidget(composerHeading(texts::routeHeading.pick(arabic), form));
  column->addWidget(buildChoiceChips(u"composerRoute"_s, routeChoices(), &choices_.route));
  column->addWidget(composerHeading(texts::mealHeading.pick(arabic), form));
  column->addWidget(buildChoiceChips(u"composerMeal"_s, mealTimingChoices(), &choices_.mealTiming));

  const std::pair<QLineEdit*, const Bilingual*> required[] = {
      {dose_, &texts::dose},
      {frequency_, &texts::frequency},
      {duration_, &texts::duration},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    column->addWidget(presetRow(rows[i]));
    QLabel* error = nullptr;
    column->addWidget(labelled(required[i].second->pick(arabic), required[i].first, &error));
    // These three go into checked_ with their message lines, while quantity and refills register
    // in numberErrors_ through buildStepper().
    checked_.push_back({required[i].first, error});
  }

  auto* steppers = new QHBoxLayout();
  steppers->setSpacing(16);
  // An unreadable quantity counts as 1 and steps down no further than 1; refills use 0 for both.
  steppers->addWidget(buildStepper(u"composerQuantity"_s, texts::quantity, quantity_, 1, 1), 1);
  steppers->addWidget(buildStepper(u"composerRefills"_s, texts::refills, refills_, 0, 0), 1);
  column->addLayout(steppers);

  prnBlock_ = new QWidget(form);
  prnBlock_->setObjectName(u"composerPrnBlock"_s);
  auto* prnColumn = new QVBoxLayout(prnBlock_);
  prnColumn->setContentsMargins(0, 0, 0, 0);
  prnColumn->setSpacing(12);
  QWidget* prnPresets = presetRow(rows[3]);
  prnPresets->setParent(prnBlock_);
  prnColumn->addWidget(prnPresets);
  // labelled() builds its box under the field's current parent, so the field moves into the block
  // first; that way caption and field show and hide with it.
  prnCondition_->setParent(prnBlock_);
  prnColumn->addWidget(labelled(texts::prnCondition.pick(arabic), prnCondition_, nullptr,
                                texts::prnHint.pick(arabic)));
  prnBlock_->setVisible(choices_.prn);
  column->addWidget(prnBlock_);

  column->addWidget(presetRow(rows[4]));
  column->addWidget(labelled(texts::instructions.pick(arabic), notes_));

  auto* toggles = new QHBoxLayout();
  toggles->setSpacing(12);
  toggles->addWidget(buildToggleTile(u"composerDaw"_s, texts::daw.pick(arabic), &choices_.daw), 1);
  // Not a buildToggleTile(), because switching PRN must also show or hide the block above, which
  // setPrn() does besides storing the flag.
  prnToggle_ = new QCheckBox(texts::prn.pick(arabic), form);
  prnToggle_->setObjectName(u"composerPrn"_s);
  prnToggle_->setCursor(Qt::PointingHandCursor);
  prnToggle_->setStyleSheet(
      u"QCheckBox { border: 1px solid %1; border-radius: 10px; padding: 10px; }"_s.arg(
          currentTheme().colors.outline.name(QColor::HexArgb)));
  connect(prnToggle_, &QCheckBox::toggled, this, [this](bool on) { setPrn(on); });
  toggles->addWidget(prnToggle_, 1);
  column->addLayout(toggles);
}

// Builds the two exclusive segments and the notes, then ends with setStat(false), which gives the
// segments their first styling. That call needs both buttons to exist, so it stays last.
void ClinicalOrderComposer::buildUrgencySection(QVBoxLayout* column) {
  const bool arabic = choices_.arabic;
  QWidget* form = column->parentWidget();
  auto* segments = new QHBoxLayout();
  segments->setSpacing(0);
  auto* group = new QButtonGroup(form);
  group->setExclusive(true);
  routine_ = new QPushButton(texts::routine.pick(arabic), form);
  routine_->setObjectName(u"composerRoutine"_s);
  statChoice_ = new QPushButton(texts::stat.pick(arabic), form);
  statChoice_->setObjectName(u"composerStat"_s);
  for (QPushButton* segment : {routine_, statChoice_}) {
    segment->setCheckable(true);
    segment->setAutoDefault(false);
    segment->setMinimumHeight(42);
    segment->setCursor(Qt::PointingHandCursor);
    group->addButton(segment);
    segments->addWidget(segment, 1);
  }
  routine_->setChecked(true);
  // buttonClicked comes from user clicks and not from setChecked(), so checking Routine above does
  // not run setStat().
  connect(group, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* button) { setStat(button == statChoice_); });
  column->addLayout(segments);
  // Every kind other than radiology that gets this section is labelled with the laboratory text.
  const Bilingual& label =
      isOrderKind(choices_.kind, order_kinds::radiology) ? texts::radiologyNotes : texts::labNotes;
  // The height follows the font: with a line spacing of 16 px it is 3 * 16 + 22 = 70 px.
  notes_->setFixedHeight(3 * notes_->fontMetrics().lineSpacing() + 22);
  column->addWidget(labelled(label.pick(arabic), notes_));
  setStat(false);
}

void ClinicalOrderComposer::buildProcedureSection(QVBoxLayout* column) {
  const bool arabic = choices_.arabic;
  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  procedureFee_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  hospitalDays_->setInputMethodHints(Qt::ImhDigitsOnly);
  QLabel* feeError = nullptr;
  QLabel* daysError = nullptr;
  row->addWidget(labelled(texts::procedureFee.pick(arabic), procedureFee_, &feeError), 1);
  row->addWidget(labelled(texts::hospitalStay.pick(arabic), hospitalDays_, &daysError,
                          texts::hospitalStayHint.pick(arabic)),
                 1);
  // Fee and days get their message lines from labelled(), which does not register them, so they
  // are entered here by hand.
  numberErrors_[procedureFee_] = feeError;
  numberErrors_[hospitalDays_] = daysError;
  column->addLayout(row);
  column->addWidget(labelled(texts::preOp.pick(arabic), preOpPreparations_));
  column->addWidget(labelled(texts::recovery.pick(arabic), recoveryProtocol_));
  column->addWidget(labelled(texts::procedureNotes.pick(arabic), notes_));
}

// notes_ is the one field that all four sections place, each under its own label. A composer can
// therefore hold a single section; building a second would pull the field out of the first.
void ClinicalOrderComposer::buildDeviceSection(QVBoxLayout* column) {
  notes_->setFixedHeight(3 * notes_->fontMetrics().lineSpacing() + 22);
  column->addWidget(labelled(texts::deviceNotes.pick(choices_.arabic), notes_));
}

// Returns the common base class because the instructions are a multi-line editor and the others
// are line edits; text() and setText() accept either.
QWidget* ClinicalOrderComposer::presetTarget(PresetField field) const {
  switch (field) {
    case PresetField::dose: return dose_;
    case PresetField::frequency: return frequency_;
    case PresetField::duration: return duration_;
    case PresetField::prnCondition: return prnCondition_;
    case PresetField::instructions: return notes_;
  }
  return nullptr;
}

void ClinicalOrderComposer::applyPreset(const PrescriptionPresetRow& row,
                                        const PrescriptionPreset& chip) {
  QWidget* target = presetTarget(row.field);
  // An appending row adds to what is already written, in the composer's language. The other rows
  // replace the whole text and use chip.text in both languages.
  if (row.appends) {
    const QString advice = choices_.arabic ? chip.textAr : chip.text;
    setText(target, appendCounsellingAdvice(text(target), advice));
    return;
  }
  // A chip can switch PRN on, but one without the flag leaves PRN as it is and never switches it
  // off.
  if (chip.turnsPrnOn) setPrn(true);
  setText(target, chip.text);
}

// Reached from the toggle and from presets, and keeps flag, toggle and block in step. Switching
// PRN off hides the block without clearing the condition typed in it.
void ClinicalOrderComposer::setPrn(bool on) {
  choices_.prn = on;
  if (prnToggle_ && prnToggle_->isChecked() != on) {
    // When a preset turns PRN on, the box is changed with its signals blocked; otherwise toggled
    // would call setPrn() a second time. After a user's click the box already agrees and this is
    // skipped.
    const QSignalBlocker blocker(prnToggle_);
    prnToggle_->setChecked(on);
  }
  if (prnBlock_) prnBlock_->setVisible(on);
  relayout();
}

// Stores the urgency and recolours, but does not check a segment: the button group does that on a
// click. Calling it with true from elsewhere would leave Routine checked in the STAT colours.
void ClinicalOrderComposer::setStat(bool on) {
  choices_.stat = on;
  const Theme& theme = currentTheme();
  const QColor accent = design_.accent;
  const QColor selectedGround = on ? kStatSegmentGround : withOpacity(accent, 0.14);
  const QColor selectedText = on ? kStatSegmentText : accent.darker(110);
  const QString style =
      u"QPushButton { background: transparent; color: %1; border: 1px solid %2; padding: 6px; }"
      " QPushButton:checked { background: %3; color: %4; font-weight: bold; }"_s.arg(
          theme.colors.onSurface.name(), theme.colors.outline.name(QColor::HexArgb),
          selectedGround.name(QColor::HexArgb), selectedText.name());
  // Both segments get the same sheet, since the :checked rule alone decides which one shows the
  // selected colours.
  if (routine_) routine_->setStyleSheet(style);
  if (statChoice_) statChoice_->setStyleSheet(style);
  // The section calls this while it is being built, when the commit button may not exist yet,
  // hence the test.
  if (commit_) refreshCommit();
}

}  // namespace hc
