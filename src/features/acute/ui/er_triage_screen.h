#pragma once
// The emergency room's board (route "/hospital/er-triage"): the triage cases
// of ErTriageNotifier as cards sorted by urgency, with the counts of panic
// and active cases, the time of the last load, tabs for waiting and admitted
// cases, a search field and level chips.
//
// From the board the staff register a new arrival (the floating button opens
// TriageIntakeDialog), admit a case to a ward bed (a card's action opens
// openErToIpdAdmissionSheet), broadcast a Code Blue (openCodeBlueDialog) and
// open the ward map. Every control calls the notifier; the board keeps no
// data of its own, so the tab, level filter and search (shown in the search
// field) survive between visits. A new error and then a new success message
// of the notifier are shown and then cleared.

#include "core/bilingual.h"
#include "features/acute/state/er_board_state.h"

#include <QPointer>
#include <QWidget>

#include <set>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hc {

class DebouncedSearchField;
class ErTriageNotifier;
class PullToRefresh;
class Router;
class LazyListView;
template <typename T>
class RowListModel;
class TriageCaseCard;

class ErTriageScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (erTriageProvider).
  explicit ErTriageScreen(Router& router, ErTriageNotifier* notifier = nullptr,
                          QWidget* parent = nullptr);

  ErTriageNotifier& notifier() const { return *notifier_; }

  // The floating button's action.
  void openTriageIntake();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render(const ErBoardState& state);
  void renderList(const ErBoardState& state);
  void showMessages(const ErBoardState& state);
  void retranslate();
  void placeFloatingButton();
  TriageCaseCard* makeCard();

  QPointer<Router> router_;
  QPointer<ErTriageNotifier> notifier_;
  ErBoardState shown_;  // the state the messages were last compared with
  RowListModel<TriageCase>* rows_;
  QString listedLanguage_;
  std::set<qint64> expanded_;

  QToolButton* menu_;
  QLabel* title_;
  QToolButton* refresh_;
  QToolButton* alarm_;
  QLabel* panicValue_;
  QLabel* panicLabel_;
  QLabel* activeValue_;
  QLabel* activeLabel_;
  QLabel* syncValue_;
  QLabel* syncLabel_;
  QButtonGroup* tabs_;
  std::vector<QPushButton*> tabButtons_;
  DebouncedSearchField* search_;
  std::vector<QPushButton*> chips_;  // All, then P1 ... P4
  QStackedWidget* body_;
  QWidget* loading_;
  QWidget* empty_;
  QLabel* emptyText_;
  LazyListView* list_;
  PullToRefresh* pull_;
  QPushButton* intake_;
};

}  // namespace hc
