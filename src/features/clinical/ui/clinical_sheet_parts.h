#pragma once
// Small pieces shared by the clinical sheets: the surface a sheet content
// draws for itself inside a transparent bottom sheet (rounded at the top) and
// the grab bar above its header, and the header's close button.

#include <QString>
#include <QWidget>

class QPushButton;

class QPainter;

namespace hc {

// Fills `widget`'s rectangle with the theme's surface, its two top corners
// rounded by `radius`. Call from the content's paintEvent.
void paintSheetSurface(QWidget* widget, int radius = 24);

// A centred 40 x 5 rounded bar in a faint tone: the sheet's grab handle.
QWidget* makeSheetGrabBar(QWidget* parent);

// A flat close button named `objectName` that dismisses the sheet holding
// `content` and does nothing else.
QPushButton* makeSheetCloseButton(QWidget* content, const QString& objectName);

}  // namespace hc
