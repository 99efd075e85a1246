/*
 * Builds the next list state from a copy of the present one and the fields a change sets.
 */
#include "features/public/state/public_catalog_state.h"

#include <utility>

namespace hc {

PublicCatalogState PublicCatalogState::copyWith(Changes changes) const {
  PublicCatalogState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isLoadingMore) next.isLoadingMore = *changes.isLoadingMore;
  if (changes.hasMore) next.hasMore = *changes.hasMore;
  if (changes.page) next.page = *changes.page;
  if (changes.items) next.items = std::move(*changes.items);
  if (changes.query) next.query = std::move(*changes.query);
  // Assigned without a test, unlike the fields above: an unset message clears the old one.
  next.errorMessage = std::move(changes.errorMessage);
  return next;
}

}  // namespace hc
