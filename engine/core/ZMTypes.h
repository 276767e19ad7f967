#pragma once
// Identifiers and forward declarations shared by the whole engine core.

#include "foundation/YxTypes.h"

// An object's identifier, handed out by the object manager; 0 names no object.
typedef DWORD ZM_ID;
// A class's identifier: its index in the class registry.
typedef int ZM_CLASSID;

class YxMemoryManager;
class ZMBaseManager;
class ZMContext;
class ZMDependencyContext;
class ZMFile;
class ZMObject;
class ZMRenderContext;
class ZMScene;
class ZMStateChunk;
