#pragma once
// The state of one public catalogue list: the rows loaded so far, page by
// page, for one search text.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct PublicCatalogState {
  bool isLoading = false;               // a first page (a new search) is being fetched
  bool isLoadingMore = false;           // a further page is being fetched
  bool hasMore = true;                  // the server said more pages exist
  int page = 1;                         // the last page loaded (pages count from 1)
  std::vector<Json> items;              // the rows so far, in the server's order, as sent
  QString query;                        // the search text of the list
  std::optional<QString> errorMessage;  // the shared mapper's text of the last failure

  // An absent value keeps the field, except errorMessage: a copy made
  // without one has none, so every step that succeeds clears it.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isLoadingMore{};
    std::optional<bool> hasMore{};
    std::optional<int> page{};
    std::optional<std::vector<Json>> items{};
    std::optional<QString> query{};
    std::optional<QString> errorMessage{};
  };
  PublicCatalogState copyWith(Changes changes) const;
  bool operator==(const PublicCatalogState&) const = default;
};

}  // namespace hc
