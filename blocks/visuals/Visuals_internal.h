/*
 * Joins the library's registration code to the blocks that implement it.
 * RegisterBehaviorDeclarations calls the declaration functions listed here, together with others
 * declared elsewhere, and registers what they return. The functions of a block follow a common
 * pattern: one declares it, one creates its prototype, and the rest take a behavior context and do
 * the work or answer callback messages. The two attribute functions stand apart from this, as they
 * are reached through the attribute table that InitModule registers. Two shared names tie that
 * table and the clean-up of receivers to the blocks that project shadows.
 */
#pragma once
// What the library's blocks share: the receiver attribute of projected
// shadows and the blocks' declarations.

#include "blocks/common/BlockPrototypes.h"

// Only pointers to these classes appear below, so forward declarations are enough and the render
// headers stay out of this file.
class ZMBeObject;
class ZMRenderContext;
class ZMRenderObject;

namespace Visuals {

using namespace Blocks;

// The attribute table registers and removes the type under this constant. Code that looks the
// attribute up by name should use it too, so that the texts cannot drift apart.
constexpr const char *kReceiverAttribute = "Shadow Caster Receiver";
// The name of the channel material projected shadows add to receivers.
constexpr const char *kProjectionMaterialName = "SC Material";

// Set/remove functions of "ZBuffer Only" and "Shadow Caster Receiver".
void DepthOnlySwitch(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);
// Removes from the object's current mesh the channels whose material bears
// kProjectionMaterialName. A channel under another name would stay behind when the attribute is
// removed.
void ReceiverCleanUp(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);

// Object render settings.
ZMObjectDeclaration *BlinkDeclaration();
// Creation functions share this signature: the prototype comes back through oPrototype, and the
// return value is the error code.
ZMERROR CreateBlinkPrototype(ZMBehaviorPrototype **oPrototype);
// Behavior functions and callback functions have the same signature, so the compiler cannot tell
// when the two are swapped in a prototype.
int ZMBlink(const ZMBehaviorContext &iContext);
int ZMBlinkCallback(const ZMBehaviorContext &iContext);
// Some blocks, like this one, declare no callback function and have only a behavior function.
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

// The declaration function is the only one of these four that the library's table names.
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
// A second function with the same signature beside ZMTextureRender, under a single declaration and
// a single creation function.
int ZMTextureRenderV1(const ZMBehaviorContext &iContext);
int ZMTextureRenderCallback(const ZMBehaviorContext &iContext);

// The library registers the attribute "Reflected Object", with a group and a mesh as its value, in
// the same table as "Planar Shadow Object".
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

// 2D entity and sprite setters.
ZMObjectDeclaration *ChangeSpriteSlotDeclaration();
// The blocks in this group follow the same pattern, and only the last two also declare a callback
// function.
ZMERROR CreateChangeSpriteSlotPrototype(ZMBehaviorPrototype **oPrototype);
int ZMChangeSpriteSlot(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *SetColorKey2DDeclaration();
ZMERROR CreateSetColorKey2DPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSetColorKey2D(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *SetRectanglesDeclaration();
ZMERROR CreateSetRectanglesPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSetRectangles(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *Set2DParentDeclaration();
ZMERROR CreateSet2DParentPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSet2DParent(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *Set2DPositionDeclaration();
ZMERROR CreateSet2DPositionPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSet2DPosition(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *Set2DMaterialDeclaration();
ZMERROR CreateSet2DMaterialPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSet2DMaterial(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *Edit2DEntityDeclaration();
ZMERROR CreateEdit2DEntityPrototype(ZMBehaviorPrototype **oPrototype);
int ZMEdit2DEntity(const ZMBehaviorContext &iContext);
int ZMEdit2DEntityCallback(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *DisplayProgressionBarDeclaration();
ZMERROR CreateDisplayProgressionBarPrototype(ZMBehaviorPrototype **oPrototype);
// This block has three working functions: this one and the next take a behavior context, while the
// third is given a render context and finds its block through the id.
int ZMDisplayProgressionBar(const ZMBehaviorContext &iContext);
int ZMDisplayProgressionBarCallback(const ZMBehaviorContext &iContext);
// Post-sprite callback of the render context; the argument is the block's id.
void ZMDisplayProgressionBarRender(ZMRenderContext *iRenderContext, ZMRenderObject *iObject, void *iArgument);

// Object information.
ZMObjectDeclaration *ShowObjectInformationDeclaration();
ZMERROR CreateShowObjectInformationPrototype(ZMBehaviorPrototype **oPrototype);
// Takes the behavior context; the drawing function below has the signature of a render callback
// instead, so the two cannot stand in for each other.
int ZMShowObjectInformation(const ZMBehaviorContext &iContext);
// One-frame post-render callback of the target; the argument is the block's id.
void ZMShowObjectInformationRender(ZMRenderContext *iRenderContext, ZMRenderObject *iObject, void *iArgument);

// Sprites.
ZMObjectDeclaration *Set3DSpriteModeDeclaration();
ZMERROR CreateSet3DSpriteModePrototype(ZMBehaviorPrototype **oPrototype);
int ZMSet3DSpriteMode(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *SpriteMoviePlayerDeclaration();
ZMERROR CreateSpriteMoviePlayerPrototype(ZMBehaviorPrototype **oPrototype);
int ZMSpriteMoviePlayer(const ZMBehaviorContext &iContext);
ZMObjectDeclaration *SpriteMultiAngleDeclaration();
ZMERROR CreateSpriteMultiAnglePrototype(ZMBehaviorPrototype **oPrototype);
int ZMSpriteMultiAngle(const ZMBehaviorContext &iContext);
// The only callback function among the three sprite blocks of this group.
int ZMSpriteMultiAngleCallback(const ZMBehaviorContext &iContext);

} // namespace Visuals
