#pragma once
// Drawer balancing at the end of a shift ("/finance/shifts/reconcile"): the
// starting float, the shift's collections and the cash the drawer should
// hold; the counted cash and notes; the overage or shortage as it is typed;
// and "Reconcile & Close Shift".
//
// The figures are the cashier-shift notifier's (cashierShiftsProvider(),
// which lives as long as the application); the screen keeps only its two
// fields. Every change of the counted text sets the counted cash (0 when it
// does not read). The button runs submitShiftReconcile: green and back to
// the previous screen once the reconciliation is posted or queued, red and
// the screen stays when it is refused. The button rests while a
// reconciliation runs, while no shift is held, and while the held shift was
// opened on this device and waits for the sync (a hint says so).

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace hc {

class CashierShiftsNotifier;
class Router;

// The three cases of the variance panel.
enum class DrawerVariance { balanced, overage, shortage };

class ShiftReconcileScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (cashierShiftsProvider()).
  explicit ShiftReconcileScreen(Router& router, CashierShiftsNotifier* notifier = nullptr,
                                QWidget* parent = nullptr);

  bool showsProgress() const;
  QLineEdit* countedField() const { return counted_; }
  QPlainTextEdit* notesField() const { return notes_; }
  QPushButton* reconcileButton() const { return reconcile_; }
  DrawerVariance varianceCase() const { return varianceCase_; }
  QLabel* varianceLabel() const { return varianceLabel_; }
  QLabel* varianceAmount() const { return varianceAmount_; }
  QLabel* pendingSyncHint() const { return pendingHint_; }

  // The button's action.
  void reconcile();

 private:
  void render();
  void retranslate();

  QPointer<Router> router_;
  QPointer<CashierShiftsNotifier> notifier_;
  DrawerVariance varianceCase_ = DrawerVariance::balanced;

  QLabel* title_;
  QStackedWidget* body_;
  QWidget* loading_;
  QLabel* startingCaption_;
  QLabel* startingAmount_;
  QLabel* collectedCaption_;
  QLabel* collectedAmount_;
  QLabel* expectedCaption_;
  QLabel* expectedAmount_;
  QLabel* countHeading_;
  QLineEdit* counted_;
  QLabel* notesCaption_;
  QPlainTextEdit* notes_;
  QFrame* variancePanel_;
  QLabel* varianceLabel_;
  QLabel* varianceAmount_;
  QPushButton* reconcile_;
  QLabel* pendingHint_;
};

}  // namespace hc
