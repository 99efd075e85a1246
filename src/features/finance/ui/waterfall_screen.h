#pragma once
// The surgical revenue waterfall ("/finance/waterfall"): the pending and
// settled totals over every split, three chips that choose which splits
// show (all, pending payout, settled), and one card per split with its
// payee, role, rate and amount, and "Settle Payout" while it is unpaid.
//
// The splits are the waterfall notifier's (waterfallProvider(), which loads
// them when it is made); the screen keeps only its filter. A split's button
// rests while its settlement runs, and a refused settlement shows its text
// in red; the card changes when the state does.

#include "features/finance/data/waterfall_split.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace hc {

class LazyListView;
class PullToRefresh;
class Router;
class WaterfallNotifier;
template <typename T>
class RowListModel;

// A payee group's label: "Lead Primary Surgeon" / "الجراح الرئيسي", ...
QString splitRecipientLabel(SplitRecipientType type, bool arabic);

class WaterfallScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (waterfallProvider()).
  explicit WaterfallScreen(Router& router, WaterfallNotifier* notifier = nullptr,
                           QWidget* parent = nullptr);

  WaterfallNotifier& notifier() const;
  bool showsProgress() const;
  // The split cards built (those in view and near it), in list order.
  std::vector<QWidget*> splitCards() const;
  // The chip of a filter: none all, false pending, true settled.
  QPushButton* chip(std::optional<bool> settled) const;
  QLabel* pendingTotal() const { return pendingTotal_; }
  QLabel* settledTotal() const { return settledTotal_; }

  void settle(qint64 splitId);

 private:
  struct SplitRow {
    WaterfallSplit split;
    QString language;
    bool settling = false;
    bool operator==(const SplitRow&) const = default;
  };

  void render();
  void retranslate();
  void setFilter(std::optional<bool> settled);
  QWidget* buildCard(const SplitRow& row);

  QPointer<WaterfallNotifier> notifier_;
  std::optional<bool> filter_;
  std::set<qint64> settling_;

  QLabel* title_;
  QLabel* pendingCaption_;
  QLabel* pendingTotal_;
  QLabel* settledCaption_;
  QLabel* settledTotal_;
  QPushButton* allChip_;
  QPushButton* pendingChip_;
  QPushButton* settledChip_;
  QStackedWidget* body_;
  QWidget* loading_;
  PullToRefresh* pull_;
  QLabel* empty_;
  RowListModel<SplitRow>* rows_;
  LazyListView* list_;
};

}  // namespace hc
