#pragma once
// The engine's start-up and shutdown, once per process, on the main thread:
// the core, then the libraries built on it. Between the two the host
// registers its plug-ins (ZMGetPluginManager) and creates and closes
// contexts (ZMCreateContext, ZMCloseContext in engine/core/ZMEngine.h).

#include "engine/core/ZMEngine.h"

// The core's start-up, the behavior library's, then the class hierarchy
// update. Always 0; it may run again after ZMShutdown.
ZMERROR ZMStartUp();
// Always 0. Close every context first: the building-block declarations and
// their prototypes go too.
ZMERROR ZMShutdown();
