// The development server's endpoints and demo records of emergency, theatre and specialty care (the
// acute area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addAcuteDemo(DevServer& server) {
  addAcuteTheatreDemo(server);
}

}  // namespace hc::devserver
