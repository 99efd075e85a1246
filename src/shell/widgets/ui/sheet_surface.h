#pragma once
// The surface a bottom sheet's content paints for itself inside a transparent
// sheet: the theme's surface colour with rounded top corners; the bottom
// corners run under the window's edge.
//
//   void CrossmatchSheet::paintEvent(QPaintEvent*) { paintSheetSurface(this); }

#include <QtGlobal>

class QWidget;

namespace hc {

void paintSheetSurface(QWidget* widget, qreal radius = 24);

}  // namespace hc
