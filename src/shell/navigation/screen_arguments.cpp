/*
 * Holds a route's named values in one ordered map of variants, filled by chained set() calls and
 * read back by type. A name set twice keeps the last value, even when the type differs.
 */
#include "shell/navigation/screen_arguments.h"

#include "core/errors.h"

#include <QStringList>

namespace hc {

ScreenArguments& ScreenArguments::set(const QString& name, qint64 value) {
  values_[name] = value;
  return *this;
}

ScreenArguments& ScreenArguments::set(const QString& name, const QString& value) {
  values_[name] = value;
  return *this;
}

// A number is not converted from text: "7" stored as a string fails here just as a missing name
// does.
qint64 ScreenArguments::integer(const QString& name) const {
  const auto it = values_.find(name);
  if (it == values_.end() || !std::holds_alternative<qint64>(it->second)) {
    throw StateError("the route passes no whole-number argument \"" + name.toStdString() + "\"");
  }
  return std::get<qint64>(it->second);
}

QString ScreenArguments::text(const QString& name) const {
  const auto it = values_.find(name);
  if (it == values_.end() || !std::holds_alternative<QString>(it->second)) {
    throw StateError("the route passes no text argument \"" + name.toStdString() + "\"");
  }
  return std::get<QString>(it->second);
}

// Quoting only text keeps the types apart: the number 7 gives a=7, the string gives a="7". Quotes
// inside a text are not escaped.
QString ScreenArguments::describe() const {
  QStringList parts;
  for (const auto& [name, value] : values_) {
    if (const auto* number = std::get_if<qint64>(&value)) {
      parts.append(name + u'=' + QString::number(*number));
    } else {
      parts.append(name + QStringLiteral("=\"") + std::get<QString>(value) + u'"');
    }
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace hc
