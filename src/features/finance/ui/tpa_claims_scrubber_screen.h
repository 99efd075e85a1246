#pragma once
// The hospital's insurance claims work screen ("/hospital/tpa-claims"):
// staff search the claims by reference, patient or insurer, narrow them by
// status, and record the payer's decision on a claim (adjudication).
//
// Online only: the screen keeps its own state and talks to the server
// through the shared client, with no notifier and no cache.
//
//   loadScrubberClaims  GET "finance/tpa-claims/", with "status" (the chosen
//                       status's server code) only when one is chosen. A
//                       reply that says "success" replaces the claims (rows
//                       that do not read are skipped); anything else keeps
//                       them, silently. Runs after the first frame, from the
//                       refresh button and after each adjudication.
//   scrubberVisibleClaims  the loaded claims of the chosen status whose
//                       patient, reference or insurer holds the search text,
//                       in any case. A chip filters at once; the server
//                       narrows by it at the next load.
//
// A card's "Adjudicate" opens the adjudication dialog
// (tpa_adjudication_dialog.h), which posts the decision and, once the
// server took it, has the list load again.

#include "features/finance/data/tpa_claim.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hc {

class ApiClient;
class LazyListView;
class PullToRefresh;
class Router;
template <typename T>
class RowListModel;

// The scrubber's status colours: in review amber, denied red, approved
// green, any other blue.
QColor scrubberStatusColour(ClaimStatus status);

class TpaClaimsScrubberScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a client the screen uses the
  // service locator's.
  explicit TpaClaimsScrubberScreen(Router& router, std::shared_ptr<ApiClient> client = nullptr,
                                   QWidget* parent = nullptr);

  QCoro::Task<> loadScrubberClaims();
  std::vector<TpaClaim> scrubberVisibleClaims() const;
  // Opens the adjudication dialog of a loaded claim.
  void showAdjudicationDialog(qint64 claimId);

  bool isLoading() const { return isLoading_; }
  std::optional<ClaimStatus> selectedStatus() const { return selectedStatus_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* refreshButton() const { return refresh_; }
  // The chip of a status; none for "All".
  QPushButton* chip(std::optional<ClaimStatus> status) const;
  // The claim cards built (those in view and near it), in list order.
  std::vector<QWidget*> claimCards() const;

 private:
  struct ScrubberRow {
    TpaClaim claim;
    QString language;
    bool operator==(const ScrubberRow&) const = default;
  };

  void chooseStatus(std::optional<ClaimStatus> status);
  void render();
  void retranslate();
  QWidget* buildCard(const ScrubberRow& row);

  std::shared_ptr<ApiClient> client_;
  bool isLoading_ = true;
  std::vector<TpaClaim> claims_;
  std::optional<ClaimStatus> selectedStatus_;
  QString searchText_;

  QLabel* title_;
  QToolButton* refresh_;
  QLineEdit* search_;
  QPushButton* allChip_;
  std::map<ClaimStatus, QPushButton*> chips_;
  QStackedWidget* body_;
  QWidget* loading_;
  PullToRefresh* pull_;
  QLabel* empty_;
  RowListModel<ScrubberRow>* rows_;
  LazyListView* list_;
};

}  // namespace hc
