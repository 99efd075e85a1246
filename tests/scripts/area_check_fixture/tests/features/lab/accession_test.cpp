#include "features/lab/ui/accession_screen.h"
#include "features/pharmacy/state/stock_state.h"  // lab may not use pharmacy
