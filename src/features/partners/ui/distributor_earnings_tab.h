#pragma once
// The command board's first tab, "Earnings & KPIs": one page that always
// scrolls, under a pull-to-refresh control whose pull reloads the dashboard.
// From the top: the welcome card with the signed-in user's name, the figures
// grid (DistributorFiguresGrid), the network card (a tap pushes
// "/b2b/network"), and the withdrawal ledger: one card per payout record in
// the list's order, or "No withdrawal records found." when there is none.
//
// A ledger record shows its amount as a plain decimal number and its
// currency, its date in the shared date form (a text that is no date as it
// came), and its status on a badge: "approved" (any case) green, "rejected"
// red, anything else orange; in English the status in upper case, in Arabic
// its label. Tapping the "Available Balance" card opens the withdrawal payout
// dialog with the balance on screen at that moment.

#include "features/partners/data/distributor_records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace hc {

class AppCard;
class DistributorNotifier;
class PullToRefresh;
class Router;
struct DistributorState;

// The status colour of a payout record: green #16C60C for "approved", red
// #F44336 for "rejected", orange #FF9800 for any other (compared in lower
// case).
QColor payoutStatusColour(const QString& status);

// The four figure cards. Wider than 800 logical pixels: four columns at a
// width-to-height ratio of 1.5; otherwise two at 1.1; 12 px gaps both ways.
// The grid takes the height its rows need and never scrolls.
class DistributorFiguresGrid : public QWidget {
  Q_OBJECT
 public:
  explicit DistributorFiguresGrid(QWidget* parent = nullptr);

  // The cards, in the order SaaS, supplier, POS, available balance.
  const std::vector<QWidget*>& cards() const { return cards_; }
  void addCard(QWidget* card);
  int columnCount() const;
  double cardRatio() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  std::vector<QWidget*> cards_;
};

class DistributorEarningsTab : public QWidget {
  Q_OBJECT
 public:
  // `router` and `notifier` must outlive the tab.
  DistributorEarningsTab(Router& router, DistributorNotifier& notifier, QWidget* parent = nullptr);

  // The signed-in user's full name for the welcome line.
  void setUserName(const QString& name);

  PullToRefresh* pull() const { return pull_; }
  QScrollArea* scrollArea() const { return scroll_; }
  DistributorFiguresGrid* figuresGrid() const { return grid_; }
  // The ledger's record cards as shown.
  const std::vector<AppCard*>& ledgerCards() const { return ledgerCards_; }

 private:
  QWidget* buildWelcome();
  QWidget* buildFigureCard(int index);
  AppCard* buildNetworkCard();
  AppCard* buildLedgerCard(const PayoutLedgerEntry& entry);
  void render(const DistributorState& state);
  void renderLedger(const DistributorState& state);
  void retranslate();
  void openPayout();

  QPointer<Router> router_;
  QPointer<DistributorNotifier> notifier_;
  QString userName_;
  QScrollArea* scroll_;
  PullToRefresh* pull_;
  QLabel* chip_;
  QLabel* welcome_;
  DistributorFiguresGrid* grid_;
  // Per figure card: its figure, its title and (cards 1-3) its badge.
  std::vector<QLabel*> figures_;
  std::vector<QLabel*> titles_;
  std::vector<QLabel*> badges_;
  QLabel* tapHint_;
  QLabel* networkTitle_;
  QLabel* networkSubtitle_;
  QLabel* ledgerHeading_;
  QLabel* ledgerEmpty_;
  QVBoxLayout* ledger_;
  std::vector<AppCard*> ledgerCards_;
  std::vector<PayoutLedgerEntry> shownLedger_;
};

}  // namespace hc
