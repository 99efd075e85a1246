#include "features/practice/data/appointment.h"  // core never includes a feature
