// The development server's endpoints and demo records of the public directory (the
// public area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addPublicDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
