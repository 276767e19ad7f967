#pragma once
// The composition file builds on the core and the behavior library. The few
// questions the core asks of a file being saved or loaded go through the
// link the file's library installs at start-up. Until it does, a file holds
// no level.

#include "engine/core/ZMTypes.h"

// Any member may be null.
struct ZMFileLink {
    // The number of objects of exactly the class that the file saves, or
    // that it loaded.
    int (*CountObjectsOfClass)(ZMFile *iFile, ZM_CLASSID iClass);
};

// Null forgets the link. The record must outlive its use.
void ZMSetFileLink(const ZMFileLink *iLink);
// Null when none was given.
const ZMFileLink *ZMGetFileLink();
// Whether the file holds a level, through the link.
BOOL ZMFileHoldsLevel(ZMFile *iFile);
