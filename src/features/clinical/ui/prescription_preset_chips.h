#pragma once
// The preset chips of a prescription (state/prescription_presets.h): one
// compact chip per ready-made text, and one row of them under its heading.
//
//   column->addWidget(buildPresetRow(row, arabic, this, [this](const PrescriptionPreset& chip) {
//     applyPreset(row, chip);
//   }));

#include "features/clinical/state/prescription_presets.h"

#include <QColor>

#include <functional>

class QPushButton;
class QWidget;

namespace hc {

// A compact chip: `label` in small bold text on a ground tinted with
// `accent`; a click runs `action`. A chip never shows as selected.
QPushButton* buildPresetChip(const QString& label, std::function<void()> action,
                             const QColor& accent, QWidget* parent);

// The heading of `row` (in the language of `arabic`) over its chips, which
// wrap 6 px apart; a chip's click calls `tapped` with it.
QWidget* buildPresetRow(const PrescriptionPresetRow& row, bool arabic, const QColor& accent,
                        QWidget* parent,
                        std::function<void(const PrescriptionPreset& chip)> tapped);

}  // namespace hc
