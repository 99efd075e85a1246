/*
 * Reduces a location to the path that is matched, and reads typed values out of the path
 * parameters and the extra value of a route. The readers report no errors: a value that is absent
 * or has the wrong form gives the caller's fallback.
 */
#include "shell/navigation/route_state.h"

#include <QVariantHash>
#include <QVariantMap>

#include <limits>

namespace hc {

QString normalizeLocationPath(const QString& location) {
  QString path = location;
  for (qsizetype i = 0; i < path.size(); ++i) {
    if (path[i] == u'?' || path[i] == u'#') {
      path.truncate(i);
      break;
    }
  }
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  // A location that is only a query, such as "?tab=1", has been cut to nothing by now and becomes
  // the root.
  if (path.isEmpty()) path = QStringLiteral("/");
  return path;
}

std::optional<qint64> parseRouteInteger(QStringView text) {
  text = text.trimmed();
  bool negative = false;
  if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text = text.mid(1);
  }
  unsigned base = 10;
  if (text.startsWith(u"0x")) {
    base = 16;
    text = text.mid(2);
  }
  if (text.isEmpty()) return std::nullopt;

  // The magnitude is gathered unsigned; the negative side reaches one further.
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                 : quint64(std::numeric_limits<qint64>::max());
  quint64 magnitude = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    unsigned digit = 0;
    if (u >= u'0' && u <= u'9') {
      digit = u - u'0';
    } else if (base == 16 && u >= u'a' && u <= u'f') {
      digit = 10 + (u - u'a');
    } else if (base == 16 && u >= u'A' && u <= u'F') {
      digit = 10 + (u - u'A');
    } else {
      return std::nullopt;
    }
    // Tests before multiplying, so the magnitude can't pass the limit or wrap. For a positive
    // decimal the limit is 9223372036854775807: after 922337203685477580 a last digit 7 passes,
    // while 8 lowers the quotient to 922337203685477579 and is refused.
    if (magnitude > (limit - digit) / base) return std::nullopt;
    magnitude = magnitude * base + digit;
  }
  if (!negative) return qint64(magnitude);
  // The magnitude of the lowest value doesn't fit in qint64, so that value is returned directly
  // rather than by negation.
  return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

qint64 RouteState::integerParam(const QString& name, qint64 fallback) const {
  const auto it = params.find(name);
  if (it == params.end()) return fallback;
  return parseRouteInteger(it->second).value_or(fallback);
}

QString RouteState::textParam(const QString& name, const QString& fallback) const {
  const auto it = params.find(name);
  return it == params.end() ? fallback : it->second;
}

QString RouteState::extraTextEntry(const QString& key, const QString& fallback) const {
  QVariant entry;
  if (extra.typeId() == QMetaType::QVariantMap) {
    entry = extra.toMap().value(key);
  } else if (extra.typeId() == QMetaType::QVariantHash) {
    entry = extra.toHash().value(key);
  }
  // The type is checked, not converted: a number stored under the key gives the fallback, as does
  // a missing key, whose QVariant is invalid.
  return entry.typeId() == QMetaType::QString ? entry.toString() : fallback;
}

QString RouteState::extraText(const QString& fallback) const {
  return extra.typeId() == QMetaType::QString ? extra.toString() : fallback;
}

}  // namespace hc
