#pragma once
// What the library's blocks share: the receiver attribute of projected
// shadows and the blocks' declarations.

#include "blocks/common/BlockPrototypes.h"

class ZMBeObject;

namespace Visuals {

using namespace Blocks;

constexpr const char *kReceiverAttribute = "Shadow Caster Receiver";
// The name of the channel material projected shadows add to receivers.
constexpr const char *kProjectionMaterialName = "SC Material";

// Set/remove functions of "ZBuffer Only" and "Shadow Caster Receiver".
void DepthOnlySwitch(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);
void ReceiverCleanUp(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);

// Object render settings.
ZMObjectDeclaration *BlinkDeclaration();
ZMERROR CreateBlinkPrototype(ZMBehaviorPrototype **oPrototype);
int ZMBlink(const ZMBehaviorContext &iContext);
int ZMBlinkCallback(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *MakeTransparentDeclaration();
ZMERROR CreateMakeTransparentPrototype(ZMBehaviorPrototype **oPrototype);
int ZMMakeTransparent(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *SetZBufferDeclaration();
ZMERROR CreateSetZBufferPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSetZBuffer(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *SetRenderOrderDeclaration();
ZMERROR CreateSetRenderOrderPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSetRenderOrder(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *UseZInformationDeclaration();
ZMERROR CreateUseZInformationPrototype(ZMBehaviorPrototype **oPrototype);
// A callback only: it acts on play and load.
int ZMUseZInformation(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *ShadowCasterDeclaration();
ZMERROR CreateShadowCasterPrototype(ZMBehaviorPrototype **oPrototype);
int ShadowCasterBehavior(const ZMBehaviorContext &iContext);
int ShadowCasterCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *SimpleShadowDeclaration();
ZMERROR CreateSimpleShadowPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSimpleShadow(const ZMBehaviorContext &iContext);
int ZMSimpleShadowCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *TextureRenderDeclaration();
ZMERROR CreateTextureRenderPrototype(ZMBehaviorPrototype **oPrototype);
int ZMTextureRender(const ZMBehaviorContext &iContext);
int ZMTextureRenderV1(const ZMBehaviorContext &iContext);
int ZMTextureRenderCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *PlanarReflectionDeclaration();
ZMERROR CreatePlanarReflectionPrototype(ZMBehaviorPrototype **oPrototype);
int ZMPlanarReflection(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *PlanarShadowDeclaration();
ZMERROR CreatePlanarShadowPrototype(ZMBehaviorPrototype **oPrototype);
int ZMPlanarShadow(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *MarkSystemDeclaration();
ZMERROR CreateMarkSystemPrototype(ZMBehaviorPrototype **oPrototype);
int MarkSystemBehavior(const ZMBehaviorContext &iContext);
int MarkSystemCallback(const ZMBehaviorContext &iContext);

} // namespace Visuals
