/*
 * Stacks an icon label over a text label between two equal stretches, which keep the pair
 * vertically centred at any page height.
 */
#include "shell/widgets/ui/empty_state_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {

EmptyStatePage::EmptyStatePage(const QString& objectName, const QString& textObjectName, int gap,
                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_);
  // A zero gap adds no spacer, leaving only the layout's default spacing.
  if (gap > 0) column->addSpacing(gap);
  text_ = new QLabel(this);
  text_->setObjectName(textObjectName);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  column->addWidget(text_);
  column->addStretch(1);
}

}  // namespace hc
