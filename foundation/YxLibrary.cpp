#include "foundation/YxLibrary.h"

// The one definition of this shared variable, which starts at zero.
int YxLibraryLogCategory = 0;
