#pragma once
// The parameter operations extension, module "ZMParamOp": a plug-in of the
// extension category that fills each context's parameter manager with the
// operation types and the typed operation functions that behaviors'
// parameter operations call whenever their outputs are read.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_PARAMOP_PLUGIN_GUID(0x4C8F620E, 0x64521F0A);

namespace ZMParamOp {

// Fills the module's one record and returns it, whatever the index.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// Registers every operation type of the catalogue in its order, then one
// function per signature. Registration failures (a GUID or name known
// already) are ignored. 0.
ZMERROR ParameterOperationsPluginInit(ZMContext *iContext);

} // namespace ZMParamOp
