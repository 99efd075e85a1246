#pragma once
// Pieces the laboratory screens share: their action buttons and the
// placing of server texts in either language.

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace hc {

// An action button: 42 px high, bold 13 px label, corners of 10; filled
// (white text on the colour) or outlined (the colour on no fill, 1.5 px
// border). Hover and focus darken a filled button and tint an outlined one.
QPushButton* labActionButton(const QString& objectName, const QColor& color, bool filled,
                             QWidget* parent);

// `text` (a server value: a name, a range, "O+") as one unit in the
// direction of its own first letter, when the interface is Arabic; as it
// is otherwise. Next to an Arabic label it then keeps its own order.
QString isolatedText(const QString& text);

// Places the label's text at the start side of the interface (the right in
// Arabic), whatever the direction of the text itself.
void alignToStart(QLabel* label);

}  // namespace hc
