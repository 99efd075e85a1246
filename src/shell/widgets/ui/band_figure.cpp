/*
 * Stacks a value label over a caption label in a margin-free column and hands both back, so the
 * caller can fill in their texts later.
 */
#include "shell/widgets/ui/band_figure.h"

#include "core/theme/app_fonts.h"
#include "core/theme/ui/theme_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {

// Both out-pointers are written without a check and must not be null. The labels belong to the
// returned widget and go with it.
QWidget* bandFigure(const BandFigureStyle& style, QLabel** value, QLabel** label, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  *value = new QLabel(box);
  (*value)->setObjectName(style.objectName);
  (*value)->setAlignment(Qt::AlignCenter);
  (*value)->setFont(figuresFont(style.valueSize, QFont::Bold));
  setTextColor(*value, style.valueColour);
  column->addWidget(*value);
  *label = new QLabel(box);
  (*label)->setAlignment(Qt::AlignCenter);
  (*label)->setFont(interfaceFont(style.labelSize, QFont::DemiBold));
  setTextColor(*label, style.labelColour);
  column->addWidget(*label);
  return box;
}

}  // namespace hc
