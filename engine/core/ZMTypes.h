#pragma once
// Identifiers and forward declarations shared by the whole engine core.

#include "engine/persistence/ZMIdentifiers.h"

class YxMemoryManager;
class ZMBaseManager;
class ZMRenderContext;
class ZMScene;
