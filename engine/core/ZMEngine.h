#pragma once
// The engine's process-wide life: the core's part of the start-up and the
// shutdown, the list of live contexts, and the creation and closing of a
// context. The whole start-up, with the libraries built on the core, is
// ZMStartUp (engine/behavior/ZMEngineStartUp.h).

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

struct YxImageDesc;

// The core's start-up, in its order: the foundation library, the start and
// plug-in paths, the random generator's seed, the "ZM2" log category with
// its debug-output listener, the default 32-bit image format, the class
// registry with the core's classes, the plug-in categories and the core's
// chunk services. The class hierarchy is updated by the caller once every
// library has registered its classes.
void ZMCoreStartUp();
// Registers the core's object classes in the class registry's order (the
// behavior library registers its own); the hierarchy is to be updated
// afterwards.
void ZMRegisterCoreClasses();
// Releases every plug-in, empties the paths, the class registry and the
// list of contexts. The foundation library is not stopped.
void ZMCoreShutdown();

// 32 bits per pixel, masks 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000.
const YxImageDesc &ZMGetDefault32BitImageFormat();

// A new context with its core managers, then the managers of every
// registered plug-in, all given their OnZMInit. Always 0.
ZMERROR ZMCreateContext(ZMContext **oContext, YxWindowHandle iMainWindow = nullptr,
                        const char *iVariableFile = nullptr);
// Clears the composition, ends the managers and the plug-ins and destroys
// the context. -1 for no context or one that is not live, else the
// clearing's result.
ZMERROR ZMCloseContext(ZMContext *iContext);

// The live contexts, in creation order; null past the end.
ZMContext *ZMGetContextByIndex(int iIndex);
int ZMGetContextCount();
BOOL ZMIsContextLive(const ZMContext *iContext);
