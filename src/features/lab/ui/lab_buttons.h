#pragma once
// The laboratory screens' action buttons: 42 px high, bold 13 px labels,
// corners of 10; filled (white text on the colour) or outlined (the colour
// on no fill, 1.5 px border). Hover and focus darken a filled button and
// tint an outlined one.

#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace hc {

QPushButton* labActionButton(const QString& objectName, const QColor& color, bool filled,
                             QWidget* parent);

}  // namespace hc
