// The development server's endpoints and demo records of support tickets (the
// support area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addSupportDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
