#pragma once
// What the global functions need of the script run in progress.

#include "foundation/YxTypes.h"

// Whether the bytes lie wholly inside the current run's data area, operand
// stack or ring, or inside a block lent to it; false outside a run.
bool ZSLIsScriptMemory(const void *iAddress, int iSize);
// Writes "ZSL Script '<name>' : " and the text on the console and ends the
// current run; returns when no run is active.
void ZSLScriptFailed(const char *iFormat, ...) __attribute__((format(printf, 1, 2)));
