// The development server's endpoints and demo records of the laboratory core (the
// lab area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addLabDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
