/*
 * Shows one notification as a card with a level badge, a type chip, the time, the message and,
 * when there is a link, an arrow. The constructor builds these children once from its own copy of
 * the notification; paintEvent() draws the box behind them, with colours and border width that
 * depend on the read state, the level, hover and focus. A left click or Return, Enter or Space
 * ends in the tapped() signal, and what a tap does is left to the receiver.
 */
#include "shell/notifications/ui/notification_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

constexpr int kRadius = 16;
constexpr int kBadgeIcon = 22;
// 42 px, which leaves a 10 px ring of tint around the 22 px icon.
constexpr int kBadgeSize = kBadgeIcon + 20;

// The level icon in a round badge.
class LevelBadge : public QWidget {
 public:
  LevelBadge(const NotificationLevel& level, QWidget* parent) : QWidget(parent), level_(level) {
    setFixedSize(kBadgeSize, kBadgeSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(level_.color, 0.15));
    painter.drawEllipse(rect());
    const QPixmap icon =
        materialIconPixmap(level_.icon, level_.color, kBadgeIcon, devicePixelRatioF());
    const int offset = (kBadgeSize - kBadgeIcon) / 2;
    painter.drawPixmap(offset, offset, icon);
  }

 private:
  NotificationLevel level_;
};

// The type in a small rounded chip.
class TypeChip : public QLabel {
 public:
  TypeChip(const QString& type, const QColor& color, QWidget* parent)
      : QLabel(type, parent), color_(color) {
    setFont(interfaceFont(10, QFont::Bold));
    setTextColor(this, color);
    // The margins count towards the label's size, so the tint reaches 8 px past the text at the
    // sides and 2 px above and below.
    setContentsMargins(8, 2, 8, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color_, 0.12));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    // The label opens its own painter on this widget next, and only one may be active at a time.
    // The tint comes first so that the text lies on top.
    painter.end();
    QLabel::paintEvent(event);
  }

 private:
  QColor color_;
};

}  // namespace

NotificationCard::NotificationCard(const AppNotification& notification, const QString& timeLabel,
                                   QWidget* parent)
    : QWidget(parent), notification_(notification), level_(notificationLevel(notification.type)) {
  setObjectName(u"notificationCard_%1"_s.arg(notification.id));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the card when the pointer enters or leaves, which the hover tint in
  // paintEvent() relies on.
  setAttribute(Qt::WA_Hover);
  const Theme& theme = currentTheme();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);
  row->addWidget(new LevelBadge(level_, this), 0, Qt::AlignTop);

  auto* column = new QVBoxLayout();
  column->setSpacing(6);
  auto* firstLine = new QHBoxLayout();
  firstLine->setSpacing(8);
  auto* chip = new TypeChip(notification.type, level_.color, this);
  chip->setObjectName(u"notificationType"_s);
  firstLine->addWidget(chip);
  firstLine->addStretch(1);
  auto* time = new QLabel(timeLabel, this);
  time->setObjectName(u"notificationTime"_s);
  time->setFont(interfaceFont(11, QFont::Normal));
  setTextColor(time, theme.colors.subdued);
  firstLine->addWidget(time);
  column->addLayout(firstLine);

  auto* message = new QLabel(this);
  message->setObjectName(u"notificationMessage"_s);
  message->setWordWrap(true);
  message->setTextFormat(Qt::RichText);
  // With no interaction the label does not keep mouse presses, so a click on the message still
  // reaches the card.
  message->setTextInteractionFlags(Qt::NoTextInteraction);
  // 13.5 px with a line height of 1.4; the server's text is escaped, never
  // read as markup.
  QFont messageFont = interfaceFont(14, notification.isRead ? QFont::Normal : QFont::Bold);
  // Turns 13.5 px into points for the screen's density, replacing the 14 asked for above: at 96
  // dpi it is 13.5 * 72 / 96 = 10.125 pt.
  messageFont.setPointSizeF(13.5 * 72.0 / logicalDpiY());
  message->setFont(messageFont);
  // The order matters: escaping after the replacement would show the inserted line breaks as text.
  message->setText(u"<div style=\"line-height:140%;\">%1</div>"_s.arg(
      notification.message.toHtmlEscaped().replace(u'\n', u"<br>"_s)));
  setTextColor(message, theme.colors.onSurface);
  column->addWidget(message);
  row->addLayout(column, 1);

  if (showsArrow()) {
    arrow_ = new QLabel(this);
    arrow_->setObjectName(u"notificationArrow"_s);
    arrow_->setFixedSize(16, 16);
    arrow_->setPixmap(materialIconPixmap(isRightToLeft() ? u"arrow_back_ios" : u"arrow_forward_ios",
                                         theme.colors.subdued, 14, devicePixelRatioF()));
    arrow_->setAlignment(Qt::AlignCenter);
    row->addWidget(arrow_, 0, Qt::AlignVCenter);
  }
  setAccessibleName(notification.type + u": "_s + notification.message);
}

bool NotificationCard::showsArrow() const {
  // An empty link counts as no link. This decides only about the arrow; tapped() is sent either
  // way.
  return notification_.link && !notification_.link->isEmpty();
}

QColor NotificationCard::backgroundColor() const {
  return notification_.isRead ? currentTheme().components.cardColor
                              : withOpacity(level_.color, 0.06);
}

QColor NotificationCard::borderColor() const {
  return notification_.isRead ? currentTheme().colors.faintOutline
                              : withOpacity(level_.color, 0.40);
}

double NotificationCard::borderWidth() const {
  return notification_.isRead ? 1.0 : 1.5;
}

void NotificationCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so half its width is taken off each side: an unread card's 1.5
  // px border is inset by 0.75 and is not cut at the edge.
  const double inset = borderWidth() / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPainterPath path;
  path.addRoundedRect(box, kRadius, kRadius);
  painter.fillPath(path, backgroundColor());
  // Laid over the background, so an unread card's tint deepens from 6% to about 11%.
  if (underMouse() || hasFocus()) painter.fillPath(path, withOpacity(level_.color, 0.05));
  painter.setPen(QPen(hasFocus() ? withOpacity(level_.color, 0.9) : borderColor(), borderWidth()));
  painter.drawPath(path);
}

void NotificationCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void NotificationCard::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press and a left release, both on the card; dragging off before letting
  // go cancels it.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->pos());
  // Any release ends the press. The signal comes last, so no member is touched after a slot that
  // might delete the card.
  pressed_ = false;
  if (click) Q_EMIT tapped();
}

void NotificationCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    Q_EMIT tapped();
    return;
  }
  // Other keys go to the base class, so the widgets around the card can still handle them.
  QWidget::keyPressEvent(event);
}

void NotificationCard::focusInEvent(QFocusEvent* event) {
  // The tint and the border colour depend on hasFocus(), so the card is redrawn here and when the
  // focus leaves.
  update();
  QWidget::focusInEvent(event);
}

void NotificationCard::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

}  // namespace hc
