#pragma once
// The entity classes (render/entities) build above the core. The one thing
// the core asks of them, whether a 3D entity has a parent, goes through this
// record, which the entities library installs at start-up. Until it does,
// every 3D entity counts as a root.

#include "engine/core/ZMTypes.h"

// Any member may be null.
struct ZMEntityLibraryLink {
    // Whether the entity (an object of ZMCID_3DENTITY or derived) has no parent.
    BOOL (*IsRootEntity)(ZMObject *iEntity);
};

// Null forgets the link. The record must outlive its use.
void ZMSetEntityLibraryLink(const ZMEntityLibraryLink *iLink);
// Null when none was given.
const ZMEntityLibraryLink *ZMGetEntityLibraryLink();
