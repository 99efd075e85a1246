#pragma once
// The operating-theatre board (route "/hospital/ot-board"): the theatre rooms
// as coloured tiles with their sterility state, and the surgeries in progress
// as cards with their three intra-operative milestones.
//
// The board lives in the hospital operations notifier (theatre operations,
// hospital_operations_notifier.h); the screen keeps no data of its own, so a
// board loaded earlier shows at once and the load run after the first frame
// refreshes it. The refresh button, pull to refresh and F5 load it again.
// Tapping chip 1 or 2 records that milestone at once; chip 3 asks first
// (confirmCaseClosureDialog). A milestone the server refuses shows its
// message in red. A case's "Op Report" opens its operative report on top of
// the board; the floating button books a surgery (openScheduleSurgerySheet).
//
// Each new message of the notifier is shown once in green (showOtMessages)
// and then cleared.

#include "features/acute/data/theatre_board.h"
#include "features/finance/state/hospital_operations_state.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class HospitalOperationsNotifier;
class LazyListView;
class OtActiveCaseCard;
class OtRoomGrid;
class OtRoomTile;
class PullToRefresh;
class Router;
template <typename T>
class RowListModel;

class OtBoardScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (hospitalOperationsProvider).
  explicit OtBoardScreen(Router& router, HospitalOperationsNotifier* notifier = nullptr,
                         QWidget* parent = nullptr);

  HospitalOperationsNotifier& notifier() const;
  const std::vector<OtRoomTile*>& roomTiles() const;
  // The case cards built (those in view and near it), in the cases' order.
  std::vector<OtActiveCaseCard*> caseCards() const;
  bool showsProgress() const;
  PullToRefresh* pullToRefresh() const { return pull_; }
  QPushButton* scheduleButton() const { return schedule_; }

  // The floating button's action.
  void openScheduleSurgery();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render(const HospitalOperationsState& state);
  void renderBoard(const HospitalOperationsState& state);
  void bindCase(QWidget* row, int index);
  void showOtMessages(const HospitalOperationsState& state);
  void tapMilestone(qint64 caseId, const QString& milestone);
  void recordFromBoard(qint64 caseId, const QString& milestone);
  void retranslate();
  void placeFloatingButton();

  QPointer<Router> router_;
  QPointer<HospitalOperationsNotifier> notifier_;
  HospitalOperationsState shown_;  // the state the messages were last compared with
  // What the board last drew, so an unchanged board is not rebuilt.
  std::optional<Json> drawnBoard_;
  QString drawnLanguage_;
  std::vector<std::pair<qint64, QString>> drawnWriting_;

  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QWidget* loading_;
  PullToRefresh* pull_;
  QLabel* roomsHeading_;
  QLabel* noRooms_;
  OtRoomGrid* rooms_;
  QLabel* casesHeading_;
  QWidget* noCases_;
  QLabel* noCasesText_;
  // The active cases, in a lazily built list below the rooms.
  struct CaseRow {
    OtActiveCase surgery;
    QString language;
    std::vector<QString> writing;  // the milestones being recorded
    bool operator==(const CaseRow&) const = default;
  };
  RowListModel<CaseRow>* caseRows_;
  LazyListView* caseList_;
  // Counts the boards drawn: a case's card is built for one of them.
  std::size_t caseEpoch_ = 0;
  QPushButton* schedule_;
};

}  // namespace hc
