#pragma once
// Header lists of requests and replies: ordered name/value pairs whose names
// compare without regard to case.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <utility>
#include <vector>

namespace hc {

using HeaderList = std::vector<std::pair<QByteArray, QByteArray>>;

// The value of the first header named `name`, if any.
std::optional<QByteArray> findHeader(const HeaderList& headers, QByteArrayView name);
// Replaces every header named `name` by one with `value` (appended when absent).
void setHeader(HeaderList& headers, const QByteArray& name, const QByteArray& value);
void removeHeader(HeaderList& headers, QByteArrayView name);

}  // namespace hc
