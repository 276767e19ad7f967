#include "engine/behavior/ZMEngineStartUp.h"

#include "engine/behavior/ZMBehaviorLibrary.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMClassRegistry.h"

ZMERROR ZMStartUp() {
    ZMCoreStartUp();
    ZMBehaviorLibraryStartUp();
    ZMUpdateClassHierarchy();
    return ZMERR_OK;
}

ZMERROR ZMShutdown() {
    // Before the modules go: prototypes and their functions may live in them.
    ZMClearObjectDeclarations();
    ZMCoreShutdown();
    ZMBehaviorLibraryShutdown();
    return ZMERR_OK;
}
