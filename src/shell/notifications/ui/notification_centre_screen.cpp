/*
 * Builds the notification centre's page and redraws it from the notifier's state. The constructor
 * lays out an app bar and a stack of three pages (progress, empty, list) and sets no texts itself;
 * those come from retranslate(), which then calls render(). State changes, theme changes and
 * language changes all end in render(), which picks the page and builds the cards again. User
 * actions go the other way: taps and the app bar button call the notifier or the router without
 * waiting, and the page follows when stateChanged arrives.
 */
#include "shell/notifications/ui/notification_centre_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/notifications/notification_links.h"
#include "core/notifications/relative_time.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router.h"
#include "shell/notifications/ui/notification_card.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/separated_list_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

QToolButton* appBarButton(const QString& objectName, QWidget* parent) {
  return makeAppBarButton(objectName, 22, parent);
}

}  // namespace

QColor NotificationCentreScreen::barColor() {
  return QColor(0x00, 0x88, 0xFE);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const Bilingual& NotificationCentreScreen::titleText() {
  static const Bilingual text{u"مركز الإشعارات والتنبيهات"_s, u"Notifications & Alerts"_s};
  return text;
}

const Bilingual& NotificationCentreScreen::markAllReadText() {
  static const Bilingual text{u"قراءة الكل"_s, u"Mark all read"_s};
  return text;
}

const Bilingual& NotificationCentreScreen::emptyText() {
  static const Bilingual text{u"لا توجد إشعارات جديدة حالياً."_s, u"No notifications found."_s};
  return text;
}

NotificationCentreScreen::NotificationCentreScreen(Router& router,
                                                   NotificationCentreNotifier* centre, Clock& clock,
                                                   QWidget* parent)
    : QWidget(parent),
      router_(&router),
      centre_(centre ? centre : &notificationCentre()),
      clock_(clock) {
  setObjectName(u"notificationCentreScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar.
  const auto [bar, barRow] = makeColouredAppBar(u"notificationAppBar"_s, barColor(), this);
  barRow->setSpacing(4);
  back_ = appBarButton(u"backButton"_s, bar);
  connect(back_, &QToolButton::clicked, this, [this] {
    if (router_) router_->pop();
  });
  // Asked once, at construction: the button does not follow later changes of the router's stack.
  back_->setVisible(router.canPop());
  barRow->addWidget(back_);
  title_ = makeAppBarTitle(u"notificationTitle"_s, bar);
  barRow->addWidget(title_, 1);
  markAllRead_ = appBarButton(u"markAllReadButton"_s, bar);
  markAllRead_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  markAllRead_->setFont(interfaceFont(14, QFont::Bold));
  markAllRead_->setIcon(materialIcon(u"done_all", Qt::white));
  connect(markAllRead_, &QToolButton::clicked, this, [this] {
    if (centre_) fireAndForget(centre_->markAllRead());
  });
  barRow->addWidget(markAllRead_);
  column->addWidget(bar);

  // Body: progress, empty, list.
  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"notificationLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  auto* progress = new QProgressBar(loading_);
  // An empty range makes QProgressBar show a moving busy bar instead of a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedSize(160, 4);
  // HexArgb keeps the alpha of the pale track; plain name() would drop it and give the full bar
  // colour.
  progress->setStyleSheet(
      u"QProgressBar { border: none; background: %1; border-radius: 2px; }"
      u"QProgressBar::chunk { background: %2; border-radius: 2px; }"_s.arg(
          withOpacity(barColor(), 0.15).name(QColor::HexArgb), barColor().name()));
  loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
  body_->addWidget(loading_);

  auto* empty = new EmptyStatePage(u"notificationEmpty"_s, u"notificationEmptyText"_s, 12, body_);
  emptyIcon_ = empty->icon();
  emptyLabel_ = empty->text();
  emptyLabel_->setFont(interfaceFont(16, QFont::Bold));
  empty_ = empty;
  body_->addWidget(empty_);

  list_ = new SeparatedListView();
  list_->setObjectName(u"notificationList"_s);
  // The callback holds its own guarded pointer to the notifier, so a refresh after the notifier is
  // gone does nothing.
  pull_ = new PullToRefresh(
      list_,
      [centre = centre_]() -> QCoro::Task<> {
        if (centre) co_await centre->load();
      },
      body_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(barColor());
  body_->addWidget(pull_);
  column->addWidget(body_, 1);

  connect(centre_, &NotificationCentreNotifier::stateChanged, this,
          &NotificationCentreScreen::render);
  // Icons and cards are made with the theme's colours, so a theme change needs a full render of
  // the last state.
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
    if (centre_) render(centre_->state());
  });
  // Registered after the widgets are built, because retranslate() uses the title, the buttons, the
  // labels and, through render(), the list.
  followLanguage(this, [this] { retranslate(); });
}

void NotificationCentreScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(titleText().pick(code));
  markAllRead_->setText(markAllReadText().pick(code));
  emptyLabel_->setText(emptyText().pick(code));
  // Back points to the right in a right-to-left language, hence the forward arrow there.
  back_->setIcon(materialIcon(isRightToLeft() ? u"arrow_forward" : u"arrow_back", Qt::white));
  if (centre_) render(centre_->state());
}

void NotificationCentreScreen::render(const NotificationCentreState& state) {
  const Theme& theme = currentTheme();
  markAllRead_->setVisible(state.unreadCount > 0);
  emptyIcon_->setPixmap(
      materialIconPixmap(u"notifications_off", theme.colors.subdued, 64, devicePixelRatioF()));
  setTextColor(emptyLabel_, theme.colors.onSurface);

  // The progress page shows only while there is nothing to list. With three items and isLoading
  // true the list stays up during the reload; with none, isLoading chooses between the progress
  // page and the empty one. The old cards are dropped first, so none remain behind the other page.
  if (state.items.empty()) {
    list_->setItems(0, {});
    body_->setCurrentWidget(state.isLoading ? loading_ : empty_);
    return;
  }

  // Cards are built anew: keep the scroll position and the keyboard focus.
  const int scroll = list_->verticalScrollBar()->value();
  // The id is remembered rather than the card, since setItems() replaces the cards. The focus may
  // sit on a child of a card, so the walk goes up through the parents, and isAncestorOf() leaves
  // out cards that belong to another list.
  std::optional<qint64> focusedId;
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (auto* card = qobject_cast<NotificationCard*>(w); card && list_->isAncestorOf(card)) {
      focusedId = card->notification().id;
      break;
    }
  }
  // One reading of the clock serves the whole list, so two notifications of the same age get the
  // same label.
  const QDateTime now = clock_.now();
  const QString code = currentLanguageCode();
  std::vector<AppNotification> items = state.items;
  std::vector<QString> times;
  times.reserve(items.size());
  for (const AppNotification& n : items) times.push_back(relativeTimeLabel(n.createdAt, now, code));
  const int count = static_cast<int>(items.size());
  // The builder owns its copies of the items and labels, so it does not depend on `state` or on
  // this call's locals. The count is taken beforehand because `items` is moved from here.
  list_->setItems(count,
                  [this, items = std::move(items), times = std::move(times)](int i) -> QWidget* {
                    auto* card = new NotificationCard(items[i], times[i]);
                    // The slot keeps its own copy: marking the notification read can lead to a new
                    // render, which replaces the cards and the builder's vectors.
                    const AppNotification notification = items[i];
                    connect(card, &NotificationCard::tapped, this,
                            [this, notification] { openNotification(notification); });
                    return card;
                  });
  body_->setCurrentWidget(pull_);
  // Set after the list page is filled and current; QScrollBar limits the value to its range, so a
  // shorter list ends at its bottom.
  list_->verticalScrollBar()->setValue(scroll);
  if (focusedId) {
    // Looks only through the cards built so far; when the notification is no longer among them, no
    // card is given the focus.
    for (int i = 0; i < list_->builtCount(); ++i) {
      auto* card = qobject_cast<NotificationCard*>(list_->itemWidget(i));
      if (card && card->notification().id == *focusedId) {
        card->setFocus();
        break;
      }
    }
  }
}

// Marking as read is started first and not awaited, so the linked screen opens without waiting for
// it. An unread notification without a link is just marked read, and a link that has no route
// opens nothing.
void NotificationCentreScreen::openNotification(const AppNotification& notification) {
  if (!notification.isRead && centre_) fireAndForget(centre_->markRead(notification.id));
  if (!notification.link || notification.link->isEmpty()) return;
  if (const std::optional<QString> route = routeForNotificationLink(notification.link);
      route && router_) {
    router_->push(*route);
  }
}

void NotificationCentreScreen::refresh() {
  // On the empty and loading pages too: F5 works wherever the list is.
  if (pull_->isRefreshing() || !centre_) return;
  // Goes through pull_ instead of calling load() directly, so that isRefreshing() above knows
  // about this refresh and a second F5 is ignored.
  pull_->refresh();
}

}  // namespace hc
