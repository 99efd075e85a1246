// The development server's endpoints and demo records of the partner network (the
// partners area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addPartnersDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
