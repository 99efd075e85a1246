#pragma once
// A figure of a coloured header band: the value in bold figures over its
// label in demibold, both centred. The value label takes `objectName`.
//
//   band->addWidget(bandFigure({u"erPanicCount"_s, kRed, labelColour, 24, 12}, &panicValue_,
//                              &panicLabel_, band), 1);

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace hc {

struct BandFigureStyle {
  QString objectName;
  QColor valueColour;
  QColor labelColour;
  int valueSize;
  int labelSize;
};

QWidget* bandFigure(const BandFigureStyle& style, QLabel** value, QLabel** label, QWidget* parent);

}  // namespace hc
