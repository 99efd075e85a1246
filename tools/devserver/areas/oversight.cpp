// The development server's endpoints and demo records of the health authority (the
// oversight area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addOversightDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
