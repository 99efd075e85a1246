/*
 * Connects the helpdesk to the application by registering its repository factory and its two
 * screens under their names.
 */
#include "features/support/support_area.h"

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/support/data/support_repository.h"
#include "features/support/ui/support_ticket_thread_screen.h"
#include "features/support/ui/support_tickets_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerSupportRepositories(ServiceLocator& locator) {
  // The write channel is asked for inside the factory, so it is needed when the repository is made
  // and not at registration.
  locator.registerLazySingleton<SupportRepository>(
      [] { return std::make_shared<SupportRepository>(applicationWriteChannel()); });
}

void registerSupport(const FeatureRegistries& registries) {
  registries.screens.add(u"SupportTicketsScreen"_s, [](const ScreenContext& context) {
    return new SupportTicketsScreen(context.router);
  });
  registries.screens.add(u"SupportTicketThreadScreen"_s, [](const ScreenContext& context) {
    // A missing "id" becomes an empty text, for which the repository answers an empty thread.
    const QString id =
        context.arguments().contains(u"id"_s) ? context.arguments().text(u"id"_s) : QString();
    return new SupportTicketThreadScreen(context.router, id);
  });
}

}  // namespace hc
