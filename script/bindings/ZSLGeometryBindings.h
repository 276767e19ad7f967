#pragma once
// What the bindings of the geometric value types share: the check of the
// arrays that scripts hand over as the address of their first element.

#include "foundation/YxTypes.h"

// The declaration grammar has no arrays, so a script passes the address of
// one value where the engine reads or writes iCount of them. TRUE when all
// iCount * iSize bytes lie in the script run's own memory; otherwise the run
// ends with a message naming iWhat.
BOOL ZSLCheckScriptArray(const void *iFirst, int iCount, int iSize, const char *iWhat);
