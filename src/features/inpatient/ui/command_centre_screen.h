#pragma once
// The hospital command centre (route "/hospital/master-dashboard", where a
// hospital administrator starts): three live figures of the inpatient board
// (active emergency cases, ward occupancy, beds) and the eight operational
// modules as tiles that push their routes, so going back returns here.
//
// After its first frame, on the refresh action and on a pull, the screen
// loads the board and the emergency cases together and waits for both. While
// the board loads without any bed it shows a progress ring; a board that
// holds beds keeps showing its figures. It shows no error and writes
// nothing. Tiles stand four a row on a screen wider than 900 pixels, else
// two, each 2.2 times as wide as high.

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QGridLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace hc {

class IpdNotifier;
class Router;

class CommandCentreScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` and `board` must outlive the screen.
  CommandCentreScreen(Router& router, IpdNotifier& board, QWidget* parent = nullptr);

  // Loads the board and the emergency cases; ends when both have.
  QCoro::Task<> refresh();
  int tileColumns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void retranslate();
  void placeTiles();

  QPointer<Router> router_;
  IpdNotifier& board_;
  int columns_ = 0;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QWidget* loading_;
  QWidget* page_;
  QLabel* bannerTitle_;
  QLabel* bannerLine_;
  QLabel* figureValues_[3];
  QLabel* figureLabels_[3];
  QLabel* heading_;
  QGridLayout* tiles_;
  std::vector<QWidget*> tileWidgets_;
};

}  // namespace hc
