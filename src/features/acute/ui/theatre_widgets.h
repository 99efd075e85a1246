#pragma once
// Pieces the theatre screens share.

#include <QString>

class QLabel;
class QWidget;

namespace hc {

class Router;

// The app bar of a theatre screen: a back button (shown when the router can
// go back, "theatreBackButton") and the title label ("<objectName>").
// The bar is blue with white text, 56 px high.
QWidget* theatreAppBar(QWidget* screen, Router& router, const QString& titleObjectName,
                       QLabel** title);

}  // namespace hc
