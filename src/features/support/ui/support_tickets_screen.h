#pragma once
// The helpdesk's home ("/support/tickets"): the user's tickets in an active
// and a resolved tab, the three counts over all of them, category and
// priority chips, and the "Open Ticket" button that opens the new-ticket
// sheet. A tile opens its ticket's thread; a ticket made on this device that
// the server has not listed yet says "pending sync" and opens nothing (its
// offline id is no server path).

#include "features/support/state/support_filters.h"
#include "features/support/state/support_state.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace hc {

class Router;
class SupportNotifier;

class SupportTicketsScreen : public QWidget {
  Q_OBJECT
 public:
  // Without a notifier the screen watches supportNotifier().
  explicit SupportTicketsScreen(Router& router, SupportNotifier* notifier = nullptr,
                                QWidget* parent = nullptr);

  QTabBar* tabs() const { return tabs_; }
  QPushButton* openTicketButton() const { return openTicket_; }
  // The tiles shown now, in order.
  std::vector<QWidget*> tiles() const;
  const SupportTicketFilter& filter() const { return filter_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void build();
  void retranslate();
  void render();
  void setCategory(const QString& value);
  void setPriority(const QString& value);
  QWidget* buildTile(const SupportTicket& ticket);
  void rebuildChips();

  Router& router_;
  QPointer<SupportNotifier> notifier_;
  SupportTicketFilter filter_;

  QLabel* title_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QLabel* totalValue_ = nullptr;
  QLabel* reviewValue_ = nullptr;
  QLabel* resolvedValue_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QLabel* reviewLabel_ = nullptr;
  QLabel* resolvedLabel_ = nullptr;
  QVBoxLayout* categoryRow_ = nullptr;
  QWidget* categoryChips_ = nullptr;
  QWidget* priorityChips_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QPushButton* openTicket_ = nullptr;
};

}  // namespace hc
