#pragma once
// One ticket's conversation ("/support/tickets/:id"): the ticket's subject,
// status and priority, a banner on a resolved or closed ticket (replying
// stays possible and reopens it), the messages as bubbles (the user's own on
// the right in blue, staff replies on the left, in both languages), the
// files waiting to go and the composer.
//
// Sending needs text or a pending file; posted or queued, the composer and
// the pending files empty and the list scrolls to its end; refused, they
// stay and the server's message shows in red. The send button is disabled
// while a ticket or message is being sent. After every change that leaves
// messages loaded, the list scrolls to its end (300 ms, ease-out) once laid
// out. Addresses of screenshots, attachments and voice memos open only when
// they are http(s).

#include "features/support/state/support_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace hc {

class AvatarImage;
class Router;
class SupportNotifier;

class SupportTicketThreadScreen : public QWidget {
  Q_OBJECT
 public:
  // Without a notifier the screen watches supportNotifier().
  SupportTicketThreadScreen(Router& router, QString ticketId, SupportNotifier* notifier = nullptr,
                            QWidget* parent = nullptr);

  QLineEdit* composer() const { return composer_; }
  QPushButton* sendButton() const { return send_; }
  QScrollArea* messageList() const { return scroll_; }
  // The bubbles shown now, in order.
  std::vector<QWidget*> bubbles() const;
  const std::optional<QString>& pendingScreenshot() const { return pendingScreenshot_; }
  const std::optional<QString>& pendingAttachment() const { return pendingAttachment_; }

  void send();
  // Animates the list to its end; nothing when the list is not on screen.
  void scrollToBottom();

 private:
  void build();
  void retranslate();
  void render(const SupportState& state);
  void renderPending();
  void pickScreenshot();
  void pickAttachment();
  QWidget* buildBubble(const TicketMessage& message, bool arabic);

  Router& router_;
  QString ticketId_;
  QPointer<SupportNotifier> notifier_;
  std::optional<QString> pendingScreenshot_;
  std::optional<QString> pendingAttachment_;

  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QWidget* banner_ = nullptr;
  QLabel* bannerText_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QWidget* pendingStrip_ = nullptr;
  AvatarImage* pendingShot_ = nullptr;
  QWidget* pendingShotBox_ = nullptr;
  QWidget* pendingFileChip_ = nullptr;
  QLabel* pendingFileName_ = nullptr;
  QLineEdit* composer_ = nullptr;
  QPushButton* send_ = nullptr;
  QVariantAnimation* scrollAnimation_ = nullptr;
  bool followEnd_ = false;  // a change asked for the end; the user has not scrolled since
};

}  // namespace hc
