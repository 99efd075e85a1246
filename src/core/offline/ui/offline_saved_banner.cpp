/*
 * Shows a coloured strip with one fixed message while the last connectivity list counts as
 * offline. The watcher's signal drives only the visibility, and the language drives only the text,
 * so the two can change independently. The constructor starts hidden, connects, and then applies a
 * list the watcher already holds.
 */
#include "core/offline/ui/offline_saved_banner.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/connectivity_watcher.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/ui/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace hc {

OfflineSavedBanner::OfflineSavedBanner(QWidget* parent, ConnectivityWatcher* watcher)
    : QWidget(parent) {
  setObjectName(QStringLiteral("offlineSavedBanner"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 4, 16, 4);
  row->setSpacing(0);
  // Together with the stretch after the label, this keeps icon and text centred as the strip
  // widens.
  row->addStretch(1);
  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("offlineSavedBannerIcon"));
  icon_->setFixedSize(14, 14);
  icon_->setPixmap(materialIconPixmap(u"wifi_off", Qt::white, 14, devicePixelRatioF()));
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addSpacing(8);
  label_ = new ElidedLabel(QString(), this);
  label_->setObjectName(QStringLiteral("offlineSavedBannerText"));
  QFont font;
  font.setFamilies(interfaceFontFamilies());
  font.setPixelSize(12);
  font.setWeight(QFont::Bold);
  label_->setFont(font);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(palette);
  row->addWidget(label_, 0, Qt::AlignVCenter);
  row->addStretch(1);

  // An explicit hide also holds when the parent is shown later; without it Qt would show this
  // child along with its parent.
  setVisible(false);
  ConnectivityWatcher& source = watcher ? *watcher : ConnectivityWatcher::instance();
  connect(&source, &ConnectivityWatcher::connectivityChanged, this,
          &OfflineSavedBanner::onConnectivity);
  // A page built after the state was reported shows it at once.
  if (source.lastDelivered()) onConnectivity(*source.lastDelivered());
  followLanguage(this, [this] { retranslate(); });
}

const Bilingual& OfflineSavedBanner::message() {
  static const Bilingual text{
      QStringLiteral("وضع عدم الاتصال: تم حفظ البيانات محلياً وستتم المزامنة تلقائياً."),
      QStringLiteral("Offline Mode: Data saved locally and will sync automatically.")};
  return text;
}

QColor OfflineSavedBanner::stripColor() {
  return QColor(0xEF6C00);
}

// Comes from the label, so it follows the language last applied by retranslate().
QString OfflineSavedBanner::text() const {
  return label_->text();
}

void OfflineSavedBanner::onConnectivity(const QStringList& kinds) {
  last_ = kinds;
  setVisible(isOfflineList(kinds));
}

void OfflineSavedBanner::retranslate() {
  label_->setText(message().pick(currentLanguageCode()));
}

void OfflineSavedBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Fills the whole strip at each paint; the label's white text relies on this colour behind it.
  painter.fillRect(rect(), stripColor());
}

}  // namespace hc
