#pragma once
// The "Logics" building-block library: the general logic blocks that
// compositions are wired with, and the parameter types they use. The player
// registers its record statically; it has no manager.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_LOGICSLIBRARY_GUID(0x6F1369C8, 0x0F561B89);
constexpr ZMGUID ZM_INTERSECTIONPRECISION_GUID(0x6CF55733, 0x5AF72DAE);
constexpr ZMGUID ZM_RECTANGLEMODE_GUID(0x5A6A3BD9, 0x07E2797D);
constexpr ZMGUID ZM_PROXIMITY_GUID(0x7FFF5699, 0x7571336D);

namespace Logics {

int ZMGetPluginInfoCount();
// The one record, whatever the index.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// The declarations of the blocks built so far, in the library's order.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Register and remove the library's parameter types and the component
// settings types; 0.
ZMERROR InitCallback(ZMContext *iContext);
ZMERROR ExitCallback(ZMContext *iContext);

} // namespace Logics
