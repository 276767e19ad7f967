#pragma once
// The desktop shell's operations on files, over platform/system.

#include "foundation/YxTypes.h"

// Opens the file (the engine's path form) in the program the desktop
// associates with it; TRUE once that program started and reported success.
// Only an existing regular file is opened, and a path that could pass for
// an option is refused.
BOOL YxEditFile(const char *iPath);
