/*
 * Draws a pill whose colour, icon and text follow the connection state. A change of state and a
 * change of language both lead to render(), which reads the current value afresh and sets up the
 * child labels, the tool tip and the accessible name. The background is painted separately in
 * paintEvent from the same value, so render() ends by asking for a repaint.
 */
#include "core/offline/ui/connection_indicator.h"

#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace hc {

using namespace Qt::StringLiterals;

ConnectionIndicator::ConnectionIndicator(Form form, QWidget* parent, ConnectivityWatcher* watcher)
    : QWidget(parent), form_(form), status_(new ConnectionStatus(this, watcher)) {
  setObjectName(u"connectionIndicator"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 4, 12, 4);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setObjectName(u"connectionIndicatorIcon"_s);
  icon_->setFixedSize(16, 16);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  label_ = new QLabel(this);
  label_->setObjectName(u"connectionIndicatorText"_s);
  label_->setFont(interfaceFont(12, QFont::Bold));
  row->addWidget(label_, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(status_, &ConnectionStatus::changed, this, &ConnectionIndicator::render);
  followLanguage(this, [this] { render(); });
}

QColor ConnectionIndicator::colourOf(ConnectionState state) {
  switch (state) {
    case ConnectionState::online: return QColor(0x16C60C);
    case ConnectionState::offline: return QColor(0xEF6C00);
    case ConnectionState::syncing: return QColor(0x0088FE);
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about a state left out.
  return QColor(0x16C60C);
}

QString ConnectionIndicator::text() const {
  return connectionStatusText(status_->value(), currentLanguageCode());
}

void ConnectionIndicator::render() {
  const ConnectionStatusValue& value = status_->value();
  const QColor colour = colourOf(value.state);
  const QString icon = value.state == ConnectionState::online    ? u"cloud_done"_s
                       : value.state == ConnectionState::offline ? u"cloud_off"_s
                                                                 : u"sync"_s;
  icon_->setPixmap(materialIconPixmap(icon, colour, 16, devicePixelRatioF()));
  const QString whole = text();
  if (form_ == Form::full) {
    label_->setText(whole);
  } else {
    // With nothing waiting the text is empty and the label is hidden below, so the layout leaves
    // no gap beside the icon.
    label_->setText(value.waitingWrites > 0 ? QString::number(value.waitingWrites) : QString());
  }
  label_->setVisible(!label_->text().isEmpty());
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, colour);
  label_->setPalette(palette);
  setToolTip(whole);
  // Screen readers get the full text in the compact form too, where the label holds a bare number
  // or nothing.
  setAccessibleName(whole);
  update();
}

void ConnectionIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = colourOf(status_->value().state);
  QPainterPath pill;
  // Moved in by half a pixel so that the outline, 1 wide, falls inside the widget. At a height of
  // 24 the box is 23 high and the ends have a radius of 11.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.fillPath(pill, withOpacity(colour, 0.12));
  painter.setPen(QPen(withOpacity(colour, 0.45), 1));
  painter.drawPath(pill);
}

}  // namespace hc
