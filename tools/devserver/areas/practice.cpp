// The development server's endpoints and demo records of the doctor's practice (the
// practice area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addPracticeDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
