/*
 * Finds, replaces and removes entries of an ordered header list, all through one shared name test,
 * so "etag" and "ETag" count as the same header.
 */
#include "core/network/http_headers.h"

#include <algorithm>

namespace hc {

namespace {
// The sizes are compared first, so names of different length are ruled out cheaply.
bool sameName(const QByteArray& a, QByteArrayView b) {
  return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

std::optional<QByteArray> findHeader(const HeaderList& headers, QByteArrayView name) {
  for (const auto& [n, v] : headers)
    if (sameName(n, name)) return v;
  return std::nullopt;
}

void setHeader(HeaderList& headers, const QByteArray& name, const QByteArray& value) {
  auto it = std::find_if(headers.begin(), headers.end(),
                         [&](const auto& h) { return sameName(h.first, name); });
  if (it == headers.end()) {
    headers.emplace_back(name, value);
    return;
  }
  *it = {name, value};
  // Later duplicates go, while the first match keeps its place: setting A to 9 in [A:1, B:2, a:3]
  // leaves [A:9, B:2].
  headers.erase(std::remove_if(std::next(it), headers.end(),
                               [&](const auto& h) { return sameName(h.first, name); }),
                headers.end());
}

void removeHeader(HeaderList& headers, QByteArrayView name) {
  headers.erase(std::remove_if(headers.begin(), headers.end(),
                               [&](const auto& h) { return sameName(h.first, name); }),
                headers.end());
}

}  // namespace hc
