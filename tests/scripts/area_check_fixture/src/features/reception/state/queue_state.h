#include "features/finance/data/shift.h"  // reception may not use finance
#include "features/practice/data/appointment.h"
