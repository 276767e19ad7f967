#pragma once
// The one way word code calls into the engine: a bound function or method
// with its argument words copied onto the processor stack, first argument
// lowest, the stack aligned to 16 bytes at the call. Every calling form the
// bindings use goes through it: the object (or any word, for plain
// functions) travels in ecx, and the routine puts esp back itself, so it
// does not matter whether the callee or the caller removes the arguments.

#include "foundation/YxTypes.h"

// The function's eax, or, with iFloatResult, the x87 top it returns stored
// as a 32-bit float (and popped, keeping the x87 stack balanced). Reading
// the x87 top of a function that returns none would unbalance that stack:
// iFloatResult must match the function.
extern "C" ZMDWORD ZSLCallNative(const void *iFunction, const ZMDWORD *iArguments, int iCount, void *iObject,
                                 BOOL iFloatResult);
