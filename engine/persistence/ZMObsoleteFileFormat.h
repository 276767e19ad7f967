#pragma once
// Set by loaders that met an obsolete layout or had to correct loaded data;
// the composition file clears it when a load begins and asks the user to
// save again when it is set at the end. Main thread only.

#include "foundation/YxTypes.h"

extern BOOL ZMObsoleteFileFormat;
