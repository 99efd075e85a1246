// The development server's endpoints and demo records of the partner pharmacy (the
// pharmacy area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addPharmacyDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
