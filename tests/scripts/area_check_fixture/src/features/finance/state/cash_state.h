#include "features/reception/ui/front_desk_screen.h"  // another area's ui/
#include "features/reception/reception_area.h"  // its register function
#include "features/reception/state/queue_state.h"
