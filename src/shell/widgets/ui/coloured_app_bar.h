#pragma once
// The bar along the top of a screen that paints it in a colour of its own
// (styleAsAppBar gives the theme's bar): 56 px high, filled with the colour,
// its row 8 px in from either end; and the bar's white title.
//
//   ColouredAppBar top = makeColouredAppBar(u"teamBar"_s, kTeamBar, this);
//   top.row->addWidget(drawer);
//   title_ = makeAppBarTitle(u"teamTitle"_s, top.bar);
//   top.row->addWidget(title_, 1);
//   column->addWidget(top.bar);

#include <QString>

class QColor;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace hc {

struct ColouredAppBar {
  QWidget* bar;
  QHBoxLayout* row;
};

ColouredAppBar makeColouredAppBar(const QString& objectName, const QColor& colour, QWidget* parent);

// The title of a coloured bar: bold 18 px, white.
QLabel* makeAppBarTitle(const QString& objectName, QWidget* bar);

}  // namespace hc
