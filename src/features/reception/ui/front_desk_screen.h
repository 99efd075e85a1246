#pragma once
// The front desk (routes "/reception/queue" on the queue tab;
// "/reception/pos", "/finance/cashier" and "/hospital/cashier-terminal" on the
// till): the working screen of receptionists and cashiers.
//
// A blue app bar (drawer, title, notification bell, the receipt printer's
// address, refresh), three tabs (the queue, Register & Book, the till) and a
// "Quick Actions" button that opens the fast-actions sheet. Everything comes
// from ReceptionNotifier (receptionProvider() unless one is given): the
// screen runs initialize() once after its first frame and redraws on every
// change. Ctrl+R, the sync icon and pulling the queue down refresh the desk;
// Ctrl+F moves to the Register & Book tab's patient search. While the first
// load (or a filter change) runs with no waiting rows, six grey rows stand
// in for the tabs.

#include "features/reception/state/reception_state.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QLabel;

namespace hc {

class FrontDeskQueueTab;
class PosCollectionsTab;
class RegisterBookTab;
class ReceptionNotifier;
class Router;
class SkeletonListLoader;

class FrontDeskScreen : public QWidget {
  Q_OBJECT
 public:
  enum Tab { queueTab = 0, registerTab = 1, posTab = 2 };

  // `router` must outlive the screen; `initialTab` outside 0..2 counts as 0.
  FrontDeskScreen(Router& router, int initialTab, ReceptionNotifier* notifier = nullptr,
                  QWidget* parent = nullptr);

  ReceptionNotifier& notifier() const { return *notifier_; }
  int currentTab() const;
  void setCurrentTab(int index);
  bool showsLoadingRows() const;

  FrontDeskQueueTab* queueTabPage() const { return queue_; }
  PosCollectionsTab* posTabPage() const { return pos_; }
  RegisterBookTab* registerTabPage() const { return register_; }

  // The floating button's sheet.
  void openFastActions();
  // Ctrl+F.
  void focusPatientSearch();
  // Ctrl+R, the sync icon.
  void refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render(const ReceptionState& state);
  void retranslate();
  void placeFloatingButton();

  QPointer<Router> router_;
  QPointer<ReceptionNotifier> notifier_;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* print_;
  QToolButton* sync_;
  QTabBar* tabs_;
  QStackedWidget* body_;
  SkeletonListLoader* loading_;
  QStackedWidget* pages_;
  FrontDeskQueueTab* queue_;
  RegisterBookTab* register_;
  PosCollectionsTab* pos_;
  QPushButton* quickActions_;
};

// The content of the fast-actions sheet: Quick Add, the ad-hoc charge and the
// advance deposit. An entry closes the sheet, then opens its dialog over
// `context`.
class FrontDeskFastActions : public QWidget {
  Q_OBJECT
 public:
  explicit FrontDeskFastActions(QWidget* context, QWidget* parent = nullptr);

 private:
  QPointer<QWidget> context_;
};

}  // namespace hc
