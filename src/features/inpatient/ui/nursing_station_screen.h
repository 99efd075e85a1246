#pragma once
// The nursing station (route "/ipd/nursing-station"): the occupied beds of
// the inpatient board, one card each in the board's order, with the bed's
// medication scanner and its bedside vitals round.
//
// The screen keeps nothing of its own: it follows the board's state
// (ipdProvider()) and redraws when it changes; a bed that is no longer
// occupied leaves the list at the next redraw. After its first frame, and on
// the refresh button, it reloads the board. While the board loads and has no
// beds at all it shows a progress ring; with beds but none occupied, "No
// occupied beds in the ward.".
//
// A card's scanner button pushes "/hospital/nursing-terminal/<admission>/
// <patient name>" (each a path segment; "Unknown" for a missing name); it is
// disabled for a bed without active_admission_id, which has nothing to
// administer against. "VITALS" opens BedsideVitalsSheet, unless the bed's
// active_patient_id is not a whole number: then it tells so and opens
// nothing, since the round would be filed under no patient or another one.
//
// The card lines "Bed ", "Patient: " and "Floor: " are English in both
// languages.

#include "features/inpatient/data/bed.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace hc {

class IpdNotifier;
class LazyListView;
template <typename T>
class RowListModel;
class Router;

class NursingStationScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` and `board` must outlive the screen.
  NursingStationScreen(Router& router, IpdNotifier& board, QWidget* parent = nullptr);
  ~NursingStationScreen() override;

  // Reloads the board and waits for it.
  QCoro::Task<> reloadBoard();
  // The card actions.
  void openScanner(const Bed& bed);
  void openVitals(const Bed& bed);

 private:
  void render();
  void retranslate();
  void bindCard(QWidget* row, int index);
  QWidget* bedCard(const Bed& bed);

  QPointer<Router> router_;
  IpdNotifier& board_;
  RowListModel<Bed>* beds_ = nullptr;
  QString language_;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* content_;
  QWidget* loading_;
  QWidget* empty_;
  QLabel* emptyText_;
  QWidget* listPage_;
  LazyListView* list_;
};

}  // namespace hc
