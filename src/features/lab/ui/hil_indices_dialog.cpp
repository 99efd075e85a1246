/*
 * Records three sample indices for one tube with a slider each. The table in scales() drives
 * everything: position 0, 1 or 2 means the same index in the table, in labels_, in sliders_ and in
 * the result of values(). A slider holds a division number, which showValue() and values()
 * multiply by the scale's step to get the reading. Save passes the three readings to the accession
 * controller and closes the dialog without waiting for the outcome.
 */
#include "features/lab/ui/hil_indices_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/lab/state/accession_controller.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kHilTitle{u"تسجيل مؤشرات HIL الضوئية"_s, u"Record Photometric HIL Indices"_s};
const Bilingual kHilCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kHilSave{u"حفظ"_s, u"Save HIL"_s};

// Red for hemolysis, amber for icterus, white at 70 % for lipemia.
QColor sliderColor(int index) {
  // The index is the position in scales(). An alpha of 179 out of 255 is the 70 % of the last
  // colour.
  switch (index) {
    case 0: return QColor(0xF4, 0x43, 0x36);
    case 1: return QColor(0xFF, 0xC1, 0x07);
    default: return QColor(255, 255, 255, 179);
  }
}

}  // namespace

// Each row ends with its maximum and its step. The maximum must be a multiple of the step, since
// the slider's range comes from a whole-number division that would cut off the rest. save() passes
// the values by position, so reordering the rows would send readings under the wrong index.
const std::array<HilIndicesDialog::Scale, 3>& HilIndicesDialog::scales() {
  static const std::array<Scale, 3> list{{
      {u"انحلال الدم (H): ", u"Hemolysis (H): ", 500, 20},
      {u"اليرقان (I): ", u"Icterus (I): ", 40, 2},
      {u"الشحوم (L): ", u"Lipemia (L): ", 1000, 40},
  }};
  return list;
}

HilIndicesDialog::HilIndicesDialog(AccessionController& controller, qint64 tubeId, QWidget* parent)
    : QWidget(parent), controller_(&controller), tubeId_(tubeId) {
  setObjectName(u"hilIndicesDialog"_s);
  setMinimumWidth(420);
  // A QWidget subclass without its own painting shows a style sheet's background and border only
  // with this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  const Theme& theme = currentTheme();
  // The selector names the dialog's object name, which keeps the border and background off the
  // child widgets; the two names must stay equal.
  setStyleSheet(
      u"#hilIndicesDialog { background: %1; border: 1px solid %2;"
      u" border-radius: 20px; }"_s.arg(styleSheetColor(theme.colors.surface),
                                       styleSheetColor(theme.colors.faintOutline)));
  const QString code = currentLanguageCode();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(8);

  auto* title = new QLabel(kHilTitle.pick(code), this);
  title->setObjectName(u"hilTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(6);

  for (int i = 0; i < 3; ++i) {
    const Scale& scale = scales()[static_cast<size_t>(i)];
    auto* label = new QLabel(this);
    label->setFont(interfaceFont(14, QFont::DemiBold));
    labels_[static_cast<size_t>(i)] = label;
    column->addWidget(label);
    // The slider moves in divisions; its value is the division's index.
    auto* slider = new QSlider(Qt::Horizontal, this);
    // A scale from 0 on the left, as the analyzers print it.
    slider->setLayoutDirection(Qt::LeftToRight);
    slider->setObjectName(u"hilSlider%1"_s.arg(i));
    // Hemolysis gets 500 / 20 = 25 divisions, icterus 40 / 2 = 20 and lipemia 1000 / 40 = 25.
    slider->setRange(0, scale.maximum / scale.step);
    // QSlider's default page step is 10, which would jump 200 units on the hemolysis scale; 1
    // moves a single division.
    slider->setPageStep(1);
    slider->setValue(0);
    const QColor color = sliderColor(i);
    slider->setStyleSheet(
        u"QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: %1; }"
        u"QSlider::sub-page:horizontal { border-radius: 3px; background: %2; }"
        u"QSlider::handle:horizontal { width: 18px; margin: -7px 0; border-radius: 9px;"
        u" background: %2; border: 1px solid %3; }"_s.arg(
            styleSheetColor(withOpacity(theme.colors.subdued, 0.25)), styleSheetColor(color),
            styleSheetColor(theme.colors.subdued)));
    sliders_[static_cast<size_t>(i)] = slider;
    column->addWidget(slider);
    connect(slider, &QSlider::valueChanged, this, [this, i] { showValue(i); });
    // setValue(0) on a new slider changes nothing and emits no signal, so the first text is set by
    // hand. The label and the slider must already be in their arrays, as showValue() reads both.
    showValue(i);
  }

  column->addSpacing(8);
  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  auto* cancel = new QPushButton(kHilCancel.pick(code), this);
  cancel->setObjectName(u"hilCancelButton"_s);
  cancel->setAutoDefault(false);
  cancel->setFlat(true);
  auto* save = new QPushButton(kHilSave.pick(code), this);
  save->setObjectName(u"hilSaveButton"_s);
  save->setAutoDefault(false);
  save->setMinimumHeight(40);
  actions->addWidget(cancel);
  actions->addWidget(save);
  column->addLayout(actions);

  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  connect(save, &QPushButton::clicked, this, &HilIndicesDialog::save);
}

// The returned pointer is for use while the dialog is open; the caller does not have to show it.
HilIndicesDialog* HilIndicesDialog::open(QWidget* context, AccessionController& controller,
                                         qint64 tubeId) {
  auto* dialog = new HilIndicesDialog(controller, tubeId);
  CentredDialog::open(context, dialog, DialogOptions{true});
  return dialog;
}

// Turns divisions back into readings: positions 3, 7 and 10 give 60, 14 and 400.
std::array<int, 3> HilIndicesDialog::values() const {
  std::array<int, 3> result{};
  for (size_t i = 0; i < 3; ++i) result[i] = sliders_[i]->value() * scales()[i].step;
  return result;
}

// Runs at each slider move and asks for the language each time, whereas the title and buttons keep
// the one the dialog was opened in. In Arabic the number is isolated so that it still reads left
// to right.
void HilIndicesDialog::showValue(int index) {
  const auto i = static_cast<size_t>(index);
  const Scale& scale = scales()[i];
  const QString value = QString::number(sliders_[i]->value() * scale.step);
  labels_[i]->setText(isArabicUi() ? QString::fromUtf16(scale.labelAr) + leftToRightIsolated(value)
                                   : QString::fromUtf16(scale.labelEn) + value);
}

void HilIndicesDialog::save() {
  const std::array<int, 3> v = values();
  // The order is hemolysis, icterus, lipemia, as in scales(). With no controller nothing is sent,
  // yet the dialog still closes.
  if (controller_) fireAndForget(controller_->recordHil(tubeId_, v[0], v[1], v[2]));
  CentredDialog::closeWith(this);
}

}  // namespace hc
