// The development server's endpoints and demo records of the clinical workspace (the
// clinical area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addClinicalDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
