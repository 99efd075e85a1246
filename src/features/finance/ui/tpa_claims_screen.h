#pragma once
// The finance department's insurance claims ("/finance/tpa-claims"): three
// summary cards (total billed, approved, denied; whole rials), a row of
// filter chips (all, submitted, in review, approved, denied, appealed) and
// one card per claim with its patient, status, insurer, reference and the
// billed amount. A denied claim offers "Submit Appeal", which opens the
// appeal dialog (tpa_appeal_dialog.h).
//
// The claims are the claims notifier's (tpaClaimsProvider(), which loads
// them when it is made); the filter is kept in its state. While an appeal
// runs the appeal buttons rest. What became of an appeal is told in the
// message bar: the notifier's success text once posted or queued, the
// refusal's own message in red.

#include "features/finance/data/tpa_claim.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class LazyListView;
class PullToRefresh;
class Router;
class TpaClaimsNotifier;
template <typename T>
class RowListModel;

// A status as the claims list names it: "Denied / CARC" / "مطالبة مرفوضة", ...
QString claimStatusLabel(ClaimStatus status, bool arabic);
// Its colour on the list: grey, orange, green, red or purple.
QColor claimStatusListColour(ClaimStatus status);

class TpaClaimsScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (tpaClaimsProvider()).
  explicit TpaClaimsScreen(Router& router, TpaClaimsNotifier* notifier = nullptr,
                           QWidget* parent = nullptr);

  TpaClaimsNotifier& notifier() const;
  bool showsProgress() const;
  // The claim cards built (those in view and near it), in list order.
  std::vector<QWidget*> claimCards() const;
  QPushButton* chip(const QString& key) const;
  QLabel* billedTotal() const { return billedTotal_; }
  QLabel* approvedTotal() const { return approvedTotal_; }
  QLabel* deniedTotal() const { return deniedTotal_; }

  // Opens the appeal dialog of a claim shown.
  void openAppeal(qint64 claimId);

 private:
  struct ClaimRow {
    TpaClaim claim;
    QString language;
    bool submitting = false;
    bool operator==(const ClaimRow&) const = default;
  };

  void render();
  void retranslate();
  QWidget* buildCard(const ClaimRow& row);

  QPointer<TpaClaimsNotifier> notifier_;

  QLabel* title_;
  QLabel* billedCaption_;
  QLabel* billedTotal_;
  QLabel* approvedCaption_;
  QLabel* approvedTotal_;
  QLabel* deniedCaption_;
  QLabel* deniedTotal_;
  std::map<QString, QPushButton*> chips_;
  QStackedWidget* body_;
  QWidget* loading_;
  PullToRefresh* pull_;
  QLabel* empty_;
  RowListModel<ClaimRow>* rows_;
  LazyListView* list_;
};

}  // namespace hc
