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
    ZMCoreShutdown();
    ZMClearObjectDeclarations();
    ZMBehaviorLibraryShutdown();
    return ZMERR_OK;
}
