#pragma once
// The identifiers of objects and classes, and the engine classes that
// chunks and streams hold or hand on without looking inside: the engine
// core, above, defines them.

#include "foundation/YxTypes.h"

// An object's identifier, handed out by the object manager; 0 names no object.
typedef DWORD ZM_ID;
// A class's identifier: its index in the class registry.
typedef int ZM_CLASSID;

class ZMContext;
class ZMDependencyContext;
class ZMFile;
class ZMObject;
class ZMStateChunk;
