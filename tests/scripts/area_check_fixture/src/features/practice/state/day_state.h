#include "features/practice/ui/dashboard.h"  // its own ui/ from state/
