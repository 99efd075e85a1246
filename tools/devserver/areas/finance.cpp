// The development server's endpoints and demo records of finance (the
// finance area).

#include "areas/areas.h"
#include "dev_server.h"

namespace hc::devserver {

void addFinanceDemo(DevServer& /*server*/) {}

}  // namespace hc::devserver
