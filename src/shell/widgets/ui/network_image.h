#pragma once
// Images fetched from http(s) addresses: one shared network manager and one
// memory cache for the session, so the same address is fetched once.
// Nothing is written to disk (a patient's scan never leaves memory).
//
//   if (auto image = cachedNetworkImage(address)) show(*image);
//   else reply_ = fetchNetworkImage(address, this, [this](const QPixmap& image) { ... });
//
// Main thread only.

#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

class QNetworkReply;
class QObject;

namespace hc {

// True for an http or https address with a host; nothing else is fetched.
bool isWebImageAddress(const QString& address);

// The image fetched from `address` earlier in this session, if any.
std::optional<QPixmap> cachedNetworkImage(const QString& address);

// Fetches `address` through the shared manager (15 s without data ends it)
// and keeps a decodable image in the cache. `done` runs once with the image,
// or a null pixmap when the fetch failed, was aborted or the data is no
// image; it does not run once `context` is destroyed. Returns the reply (to
// abort), or nullptr without calling `done` when the address is not a web
// address.
QNetworkReply* fetchNetworkImage(const QString& address, QObject* context,
                                 std::function<void(const QPixmap&)> done);

}  // namespace hc
