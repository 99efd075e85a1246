// The development server's endpoints and demo records of the inpatient wards (the
// inpatient area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addInpatientDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
