/*
 * Splits a pattern into segments once, at construction, and then compares paths with that list
 * position by position. Matching and the overlap test both need equal segment counts, so a
 * parameter stands for exactly one segment. The constructor throws on a malformed pattern, which
 * lets the other methods rely on non-empty segments and distinct parameter names.
 */
#include "shell/navigation/route_pattern.h"

#include "core/errors.h"

#include <QUrl>

namespace hc {
namespace {

QStringList splitPath(const QString& path) {
  // Splitting the empty rest of "/" would give one empty segment, so the root gets an empty list
  // instead.
  if (path == u"/") return {};
  return path.mid(1).split(u'/');
}

bool isParameter(const QString& segment) {
  return segment.startsWith(u':');
}

}  // namespace

RoutePattern::RoutePattern(QString pattern) : text_(std::move(pattern)) {
  if (!text_.startsWith(u'/')) {
    throw StateError("route pattern must start with '/': " + text_.toStdString());
  }
  segments_ = splitPath(text_);
  for (const auto& segment : segments_) {
    if (segment.isEmpty() || segment == u":") {
      throw StateError("route pattern has an empty segment: " + text_.toStdString());
    }
    if (isParameter(segment)) {
      const QString name = segment.mid(1);
      if (parameterNames_.contains(name)) {
        throw StateError("route pattern names a parameter twice: " + text_.toStdString());
      }
      parameterNames_.append(name);
    }
  }
}

std::optional<std::map<QString, QString>> RoutePattern::match(const QString& path) const {
  if (!path.startsWith(u'/')) return std::nullopt;
  const QStringList parts = splitPath(path);
  if (parts.size() != segments_.size()) return std::nullopt;
  std::map<QString, QString> params;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& expected = segments_[i];
    if (isParameter(expected)) {
      if (parts[i].isEmpty()) return std::nullopt;
      // Decoding comes after the split, so "%2F" in a value becomes a slash without changing the
      // segment count.
      params[expected.mid(1)] = QUrl::fromPercentEncoding(parts[i].toUtf8());
    } else if (parts[i] != expected) {
      return std::nullopt;
    }
  }
  return params;
}

bool RoutePattern::overlaps(const RoutePattern& other) const {
  if (segments_.size() != other.segments_.size()) return false;
  for (qsizetype i = 0; i < segments_.size(); ++i) {
    const QString& a = segments_[i];
    const QString& b = other.segments_[i];
    // Only two different literals rule out a common path: "/a/:x" and "/:y/b" overlap, since both
    // match "/a/b".
    if (!isParameter(a) && !isParameter(b) && a != b) return false;
  }
  return true;
}

}  // namespace hc
