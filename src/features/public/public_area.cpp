/*
 * Registers a builder for each public screen under the screen's name. A builder gets a
 * ScreenContext and returns a new screen, which takes its router from that context. What the
 * screen is about comes from the page's path for the catalogue list and from the page's arguments
 * for the two detail screens; the other two need nothing more.
 */
#include "features/public/public_area.h"

#include "core/errors.h"
#include "features/public/data/public_catalog_rows.h"
#include "features/public/ui/catalog_item_detail_screen.h"
#include "features/public/ui/doctors_directory_screen.h"
#include "features/public/ui/market_insights_screen.h"
#include "features/public/ui/public_catalog_list_screen.h"
#include "features/public/ui/public_doctor_profile_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

// Adds nothing to the locator: the directory's notifier is made by its own holder,
// doctorsDirectoryProvider.
void registerPublicRepositories(ServiceLocator& /*locator*/) {}

void registerPublic(const FeatureRegistries& registries) {
  // One list screen for the seven catalogues: the page's path says which.
  registries.screens.add(u"PublicCatalogListScreen"_s, [](const ScreenContext& context) {
    const std::optional<PublicCatalog> catalog = publicCatalogOfPath(context.state().path);
    // Must come before the dereference below; a path outside the table ends in an error that names
    // it.
    if (!catalog) throw StateError("No public catalogue at " + context.state().path.toStdString());
    return new PublicCatalogListScreen(context.router, *catalog);
  });
  registries.screens.add(u"CatalogItemDetailScreen"_s, [](const ScreenContext& context) {
    // "kind" is the singular word, such as "lab", that loadCatalogItemDetail expects, not the path
    // segment "labs".
    return new CatalogItemDetailScreen(context.router, context.arguments().text(u"kind"_s),
                                       context.arguments().integer(u"id"_s));
  });
  registries.screens.add(u"MarketInsightsScreen"_s, [](const ScreenContext& context) {
    return new MarketInsightsScreen(context.router);
  });
  registries.screens.add(u"DoctorsDirectoryScreen"_s, [](const ScreenContext& context) {
    return new DoctorsDirectoryScreen(context.router);
  });
  registries.screens.add(u"PublicDoctorProfileScreen"_s, [](const ScreenContext& context) {
    return new PublicDoctorProfileScreen(context.router, context.arguments().integer(u"id"_s));
  });
}

}  // namespace hc
