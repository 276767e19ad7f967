#pragma once
// The i386 routines between the script machine and native code.
//
// Word code calls a bound function or method through ZSLCallNative, its
// argument words copied onto the processor stack, first argument lowest,
// the stack aligned to 16 bytes at the call. Every calling form the bindings
// use goes through it: the object (or any word, for plain functions) travels
// in ecx, and the routine puts esp back itself, so it does not matter
// whether the callee or the caller removes the arguments.

#include "foundation/YxTypes.h"

class ZSLMachine;

// The function's eax, or, with iFloatResult, the x87 top it returns stored
// as a 32-bit float (and popped, keeping the x87 stack balanced). Reading
// the x87 top of a function that returns none would unbalance that stack:
// iFloatResult must match the function.
extern "C" ZMDWORD ZSLCallNative(const void *iFunction, const ZMDWORD *iArguments, int iCount, void *iObject,
                                 BOOL iFloatResult);

// Runs the machine code at the machine's native entry, the machine in ecx
// as that code expects, under the script x87 control word, and stores the
// code's operand stack top back into the machine. Returns 0.
extern "C" __attribute__((thiscall)) int ZSLEntryThunk(ZSLMachine *iMachine);
