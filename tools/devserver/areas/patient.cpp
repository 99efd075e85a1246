// The development server's endpoints and demo records of the patient portal (the
// patient area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addPatientDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
