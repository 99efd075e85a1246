// The development server's endpoints and demo records of imaging (the
// imaging area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addImagingDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
