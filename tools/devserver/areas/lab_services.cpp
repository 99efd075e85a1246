// The development server's endpoints and demo records of the laboratory's extended services (the
// lab_services area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addLabServicesDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
