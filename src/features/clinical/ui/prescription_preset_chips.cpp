/*
 * Builds the preset chips of a prescription as plain buttons, and a heading with a wrapping row of
 * them. The functions keep no state: a click goes straight to the callback given by the caller.
 */
#include "features/clinical/ui/prescription_preset_chips.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/auth/ui/sign_in_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

// `action` must not be empty, since the click calls it unchecked. It is stored in a connection
// bound to the chip and goes away with it.
QPushButton* buildPresetChip(const QString& label, std::function<void()> action,
                             const QColor& accent, QWidget* parent) {
  auto* chip = new QPushButton(label, parent);
  chip->setObjectName(u"presetChip"_s);
  // Keeps the Enter key in a surrounding dialog from pressing a chip.
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // HexArgb is needed for the tints: plain name() would drop the opacity and paint the full
  // accent.
  chip->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
      " padding: 2px 8px; font-size: 11px; font-weight: bold; min-height: 22px; }"
      " QPushButton:hover { background: %4; }"_s.arg(
          withOpacity(accent, 0.08).name(QColor::HexArgb), accent.darker(115).name(),
          withOpacity(accent, 0.25).name(QColor::HexArgb),
          withOpacity(accent, 0.16).name(QColor::HexArgb)));
  QObject::connect(chip, &QPushButton::clicked, chip, [action = std::move(action)] { action(); });
  return chip;
}

QWidget* buildPresetRow(const PrescriptionPresetRow& row, bool arabic, const QColor& accent,
                        QWidget* parent,
                        std::function<void(const PrescriptionPreset& chip)> tapped) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* heading = new QLabel(row.heading.pick(arabic), box);
  heading->setObjectName(u"presetHeading"_s);
  applyTextStyle(heading, TextRole::labelMedium, ColorRole::subdued);
  column->addWidget(heading);
  auto* chips = new QWidget(box);
  auto* flow = new FlowLayout(chips, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  // Each click handler holds a reference into row.chips, not a copy, so `row` and its chips must
  // outlive the widget and must not be reallocated meanwhile.
  for (const PrescriptionPreset& preset : row.chips) {
    flow->addWidget(buildPresetChip(
        preset.label.pick(arabic), [tapped, &preset] { tapped(preset); }, accent, chips));
  }
  column->addWidget(chips);
  return box;
}

}  // namespace hc
