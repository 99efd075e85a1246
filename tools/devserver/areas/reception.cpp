// The development server's endpoints and demo records of the front desk (the
// reception area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addReceptionDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
