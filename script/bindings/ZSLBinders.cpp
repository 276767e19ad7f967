// The built-in binders that the global-function binder drives, in its
// order. Each declares its part of the script vocabulary as the engine's
// classes, value types and enumerations gain their bindings.

#include "script/manager/ZSLManager.h"

void ZSLManager::RegisterEngineEnums() {}

void ZSLManager::RegisterValueTypeBindings() {}

void ZSLManager::RegisterCoreClasses() {}

void ZSLManager::RegisterRenderClasses() {}
