/*
 * Fetches pictures over HTTP and keeps the decoded ones in memory by address. fetchNetworkImage()
 * fills the cache but does not read it, so a caller that wants to reuse a picture asks
 * cachedNetworkImage() first.
 */
#include "shell/widgets/ui/network_image.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace hc {

namespace {

QNetworkAccessManager& sharedImageNetwork() {
  static auto* manager = new QNetworkAccessManager();
  return *manager;
}

// The images fetched in this session, by address.
QHash<QString, QPixmap>& sharedImageCache() {
  static QHash<QString, QPixmap> cache;
  return cache;
}

}  // namespace

bool isWebImageAddress(const QString& address) {
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

std::optional<QPixmap> cachedNetworkImage(const QString& address) {
  if (const auto it = sharedImageCache().constFind(address); it != sharedImageCache().constEnd())
    return *it;
  return std::nullopt;
}

QNetworkReply* fetchNetworkImage(const QString& address, QObject* context,
                                 std::function<void(const QPixmap&)> done) {
  // `done` is not called in this case.
  if (!isWebImageAddress(address)) return nullptr;
  QNetworkRequest request{QUrl(address)};
  request.setTransferTimeout(15000);
  QNetworkReply* reply = sharedImageNetwork().get(request);
  // The reply goes once it finished, whether or not its context still lives.
  QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  // Tied to `context`: once that is destroyed, `done` is not called and the image is not cached.
  // The deleteLater above takes effect back in the event loop, so the reply is still readable
  // here.
  QObject::connect(reply, &QNetworkReply::finished, context,
                   [reply, address, done = std::move(done)] {
                     QPixmap image;
                     if (reply->error() == QNetworkReply::NoError)
                       image.loadFromData(reply->readAll());
                     // Failures and undecodable data are not cached, so a later fetch tries again;
                     // `done` gets a null pixmap for them.
                     if (!image.isNull()) sharedImageCache().insert(address, image);
                     done(image);
                   });
  return reply;
}

}  // namespace hc
