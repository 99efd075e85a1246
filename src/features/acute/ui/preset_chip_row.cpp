/*
 * Builds a fixed number of chips without text and reports a click by index through the callback;
 * the owner supplies the labels afterwards with setChipText().
 */
#include "features/acute/ui/preset_chip_row.h"

#include "core/theme/ui/theme_widgets.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace hc {

using namespace Qt::StringLiterals;

PresetChipRow::PresetChipRow(const QString& prefix, int count, std::function<void(int)> chosen,
                             QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(prefix + u"Row"_s);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFixedHeight(64);
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 12);
  layout->setSpacing(8);
  for (int i = 0; i < count; ++i) {
    auto* chip = new QPushButton(row);
    chip->setObjectName(prefix + u"_%1"_s.arg(i));
    chip->setCursor(Qt::PointingHandCursor);
    styleAsOutlinedButton(chip);
    // Each connection holds its own copy of the callback, so whatever it captures must outlive the
    // row.
    connect(chip, &QPushButton::clicked, this, [chosen, i] { chosen(i); });
    layout->addWidget(chip);
    chips_.push_back(chip);
  }
  layout->addStretch(1);
  setWidget(row);
}

// An index outside the row throws from chip(). The width is measured after the text is set,
// because the size hint depends on it.
void PresetChipRow::setChipText(int index, const QString& text) {
  QPushButton* button = chip(index);
  button->setText(text);
  button->setMinimumWidth(button->sizeHint().width());
}

}  // namespace hc
