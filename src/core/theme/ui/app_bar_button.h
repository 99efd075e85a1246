#pragma once
// The icon button of a coloured app bar: frameless, a pointing-hand cursor,
// white text, and a light rounded highlight on hover and keyboard focus.
//
//   QToolButton* back = makeAppBarButton(u"backButton"_s, 22, bar);
//   back->setIcon(materialIcon(u"arrow_back", Qt::white));

#include <QString>

class QToolButton;
class QWidget;

namespace hc {

QToolButton* makeAppBarButton(const QString& objectName, int iconSize, QWidget* parent);

}  // namespace hc
