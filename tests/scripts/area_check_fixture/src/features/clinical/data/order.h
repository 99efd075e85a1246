#include "features/acute/state/er_state.h"  // acute: data/ only
#include "features/acute/data/er_case.h"
#include "../../practice/state/day_state.h"
#include <QString>
