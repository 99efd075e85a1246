#pragma once
// A flat route pattern such as "/lis/trends/:patientId/:analyteCode".

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace hc {

class RoutePattern {
 public:
  // `pattern` starts with "/"; a segment ":name" is a path parameter. Throws
  // StateError for a pattern without the leading slash, with an empty segment
  // or with a parameter named twice.
  explicit RoutePattern(QString pattern);

  const QString& text() const { return text_; }
  const QStringList& parameterNames() const { return parameterNames_; }

  // Matches a whole normalised path. A parameter takes one non-empty segment;
  // its value is percent-decoded. Literal segments compare case-sensitively.
  std::optional<std::map<QString, QString>> match(const QString& path) const;

  // True when some path matches both patterns.
  bool overlaps(const RoutePattern& other) const;

 private:
  QString text_;
  QStringList segments_;  // without the leading empty segment; empty for "/"
  QStringList parameterNames_;
};

}  // namespace hc
