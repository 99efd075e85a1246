#pragma once
// What a route's builder and the redirects see of one location.

#include <QString>
#include <QVariant>

#include <map>
#include <optional>

namespace hc {

// The path of a location as the router matches it: the query and fragment are
// cut off, an empty path counts as "/", and trailing slashes are dropped
// ("/reception/tv/" is "/reception/tv").
QString normalizeLocationPath(const QString& location);

// Reads a path parameter as a whole number: white space around it is ignored,
// then an optional sign and either decimal digits or hexadecimal digits after
// "0x". Anything else, and values outside the signed 64-bit range, give nullopt.
std::optional<qint64> parseRouteInteger(QStringView text);

struct RouteState {
  // The normalised path of the location (see normalizeLocationPath).
  QString path;
  // The path parameters of the matched route, percent-decoded; empty when no
  // route matched.
  std::map<QString, QString> params;
  // The value the navigating code passed along; invalid when none was given
  // (always so for deep links). The application passes a QVariantMap or a
  // QString.
  QVariant extra;

  // The parameter rules of the route table. None of them fails: a missing or
  // unreadable value gives the default.
  qint64 integerParam(const QString& name, qint64 fallback) const;
  QString textParam(const QString& name, const QString& fallback = {}) const;
  // The extra value read as a map from text to values, entry `key` as text.
  QString extraTextEntry(const QString& key, const QString& fallback) const;
  // The extra value read as text.
  QString extraText(const QString& fallback = {}) const;
};

}  // namespace hc
