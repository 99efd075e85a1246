// The development server's endpoints and demo records of video consultations (the
// telemedicine area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addTelemedicineDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
