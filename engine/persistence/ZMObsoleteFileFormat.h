#pragma once
// Set by loaders that met an obsolete layout or had to correct loaded data;
// the composition file clears it when a load begins and asks the user to
// save again when it is set at the end. Main thread only.

#include "foundation/YxTypes.h"

extern BOOL ZMObsoleteFileFormat;
// The file version and write mode of the composition opened last, for the
// loaders of the objects it holds.
extern DWORD ZMLastFileVersion;
extern DWORD ZMLastFileWriteMode;
