#pragma once
// The cashier's drawer shift ("/finance/shifts"): with a shift open, its
// number, cashier, opening time and starting float, and "RECONCILE & CLOSE
// SHIFT", which closes it with the counted cash and notes in a sheet; with
// none, the quick float amounts, the starting-float field and "OPEN CASHIER
// SHIFT NOW".
//
// The shift is the finance notifier's (financeProvider()); after its first
// frame and from the refresh button the screen reads it again. Opening and
// closing run submitOpenShift and submitCloseShift, which tell the outcome
// (green once posted or queued, red when refused). Each button rests while
// its write runs, and the close button also while the shift was opened on
// this device and waits for the sync (a hint says so).

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace hc {

class AppCard;
class BottomSheet;
class CloseShiftSheet;
class FinanceNotifier;
class ProgressSpinner;
class Router;

// A full-width button of the ledger (52 px, white icon and bold label on
// its colour) that shows a white progress ring instead while busy.
class ShiftLedgerButton : public QPushButton {
  Q_OBJECT
 public:
  ShiftLedgerButton(const QString& objectName, const char16_t* icon, const QColor& colour,
                    QWidget* parent);
  void setLabel(const QString& label);
  // Disabled, with the ring in place of the icon and label.
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QIcon icon_;
  QString label_;
  ProgressSpinner* spinner_;
  bool busy_ = false;
};

class DrawerShiftLedgerScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (financeProvider()).
  explicit DrawerShiftLedgerScreen(Router& router, FinanceNotifier* notifier = nullptr,
                                   QWidget* parent = nullptr);

  bool showsProgress() const;
  // The card shown: the open shift's or the closed drawer's.
  bool showsOpenShift() const;
  QToolButton* refreshButton() const { return refresh_; }
  QLineEdit* floatField() const { return float_; }
  ShiftLedgerButton* openButton() const { return open_; }
  ShiftLedgerButton* closeButton() const { return close_; }
  // The quick float button of `amount` (0, 5000, 10000, 20000, 50000).
  QWidget* quickAmount(int amount) const;
  QLabel* pendingSyncHint() const { return pendingHint_; }

  // The buttons' actions.
  void openShift();
  BottomSheet* showCloseShiftSheet();

 private:
  void render();
  void retranslate();
  void closeShift(CloseShiftSheet* sheet);

  QPointer<Router> router_;
  QPointer<FinanceNotifier> notifier_;
  bool isOpening_ = false;
  bool isClosing_ = false;

  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QWidget* loading_;
  QWidget* page_;
  AppCard* activeCard_;
  AppCard* closedCard_;
  QLabel* activePill_;
  QLabel* shiftNumber_;
  QLabel* cashierCaption_;
  QLabel* cashier_;
  QLabel* openedCaption_;
  QLabel* opened_;
  QLabel* floatCaption_;
  QLabel* startingFloat_;
  ShiftLedgerButton* close_;
  QLabel* pendingHint_;
  QLabel* closedHeading_;
  QLabel* closedText_;
  QWidget* quickRow_;
  QLabel* floatLabel_;
  QLineEdit* float_;
  ShiftLedgerButton* open_;
};

}  // namespace hc
