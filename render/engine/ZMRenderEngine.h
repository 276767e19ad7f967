#pragma once
// The render engine plug-in, module "zm2_3d": a plug-in of the render
// engine category. Its information function registers the render classes
// and turns the rasterizer information functions the host gave the plug-in
// manager into the rasterizer list; its initialisation function gives each
// context its render manager.

#include "engine/core/ZMPluginManager.h"
#include "foundation/containers/XClassArray.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class YxMutex;

constexpr ZMGUID ZM_RENDERENGINE_GUID(0x0AABCF63, 0);

namespace ZM2_3D {

// Builds the rasterizer list (once per process) and registers the render
// classes, then fills the record and returns it. The index is not used.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// Makes the context's render manager, which registers itself. 0.
ZMERROR CreateRenderManager(ZMContext *iContext);
// The 28 classes of the render world, then the hierarchy update.
void RegisterRenderClasses();
// Every rasterizer information function in the plug-in manager's order,
// or the NULL rasterizer when there is none.
void BuildRasterizerList();

// The rasterizers the render managers start; a render manager removes the
// records whose rasterizer did not start.
XClassArray<ZMRasterizerInfo> &GetRasterizerList();
// Empties the list so that the next BuildRasterizerList builds it again.
void ResetRasterizerList();
// The lock every rasterizer is given: one, recursive, for the process.
YxMutex *GetRenderEngineLock();
// The log category "ZM2_3D", once the classes were registered.
int GetLogCategory();

} // namespace ZM2_3D
