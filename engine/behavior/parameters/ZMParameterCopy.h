#pragma once
// The copy functions that registration gives a type registered without one.

#include "engine/behavior/parameters/ZMParameterTypes.h"

// The destination takes the source's 4-byte value, read without update.
void ZMInPlaceCopy(ZMParameter *iDestination, ZMParameter *iSource);
// The destination takes the source's value and size, read without update.
void ZMBufferCopy(ZMParameter *iDestination, ZMParameter *iSource);
// The source's save function builds a chunk that the destination's load function reads.
void ZMSaveLoadCopy(ZMParameter *iDestination, ZMParameter *iSource);
