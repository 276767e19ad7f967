#pragma once
// The "3DTransfo" building-block library: blocks that move, turn, scale and
// re-parent 3D entities, and (its second record) the portals manager. The
// player registers both records statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID ZM_TRANSFO3DLIBRARY_GUID(0x3C936933, 0x6A5B71C9);

namespace Transfo3D {

int ZMGetPluginInfoCount();
// Refills both records; callers pass an index below the count.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// The manager record's callbacks: a portals manager for the context, and
// its end. Both return 0.
ZMERROR InitPortalsManager(ZMContext *iContext);
ZMERROR ExitPortalsManager(ZMContext *iContext);

} // namespace Transfo3D
