#pragma once
// The named values a route hands to its screen ("appointmentId" = 0,
// "patientName" = "Patient" ...), computed from the path parameters, the
// extra value and the route's fixed values.

#include <QString>

#include <map>
#include <variant>

namespace hc {

class ScreenArguments {
 public:
  using Value = std::variant<qint64, QString>;

  ScreenArguments& set(const QString& name, qint64 value);
  ScreenArguments& set(const QString& name, const QString& value);

  bool contains(const QString& name) const { return values_.count(name) > 0; }
  bool isEmpty() const { return values_.empty(); }
  const std::map<QString, Value>& values() const { return values_; }

  // The named value; throws StateError when the route gives no such value or
  // gives it with the other type (a screen asking for what its route does not
  // pass is a programming error).
  qint64 integer(const QString& name) const;
  QString text(const QString& name) const;

  // "name=value" pairs in name order, for logs and test messages.
  QString describe() const;

  bool operator==(const ScreenArguments&) const = default;

 private:
  std::map<QString, Value> values_;
};

}  // namespace hc
