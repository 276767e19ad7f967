// "Sprite Multi Angle", "Sprite Movie Player" and "Set 3DSprite Mode":
// a 3D sprite standing in for its owner with a texture chosen by the
// viewing angle, a sprite's slots played as a movie, a 3D sprite's mode.

#include "blocks/visuals/Visuals_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite.h"
#include "render/entities/ZMSprite3D.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Visuals {
namespace {

// Holds three sprite blocks that share only small helpers and constants. The multi-angle block
// creates a sprite and a material in its callback, keeps them in locals, and on each run places
// the sprite at the owner and picks a texture from the direction to the viewpoint. The movie
// player stores nothing but elapsed time and derives the slot from it, asking for another frame
// while it plays. The mode block makes a single call on its target.
constexpr const char *kCategory = "Visuals/Sprite";
// Given as flags to the two prototypes whose functions work on GetTarget instead of the owner.
constexpr ZMDWORD kTargetable = 0x40000;
constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

// kFirstTexture has to stay last: inputs from that position on are taken as textures, one per
// sector, so a fixed input added after it would be counted as a texture.
enum MultiAngleParameter { kScaleX, kScaleY, kTransparent, kColorKey, kMirroring, kFirstTexture };
enum MultiAngleLocal { kSpriteLocal, kMaterialLocal };

// The local holds a plain object, so its class is checked before the static cast; an object of
// another class gives null, and callers must allow for that.
ZMSprite3D *MultiSprite(ZMBehavior *iBlock) {
    ZMObject *object = iBlock->GetLocalParameterObject(kSpriteLocal);
    return ZMIsChildClassOf(object, ZMCID_SPRITE3D) ? static_cast<ZMSprite3D *>(object) : nullptr;
}

ZMMaterial *MultiMaterial(ZMBehavior *iBlock) {
    ZMObject *object = iBlock->GetLocalParameterObject(kMaterialLocal);
    return ZMIsChildClassOf(object, ZMCID_MATERIAL) ? static_cast<ZMMaterial *>(object) : nullptr;
}

// The texture of a sector; null for a sector without parameter or texture.
ZMTexture *SectorTexture(ZMBehavior *iBlock, int iSector) {
    const int position = kFirstTexture + iSector;
    // With four textures the block has 9 inputs and the valid positions are 5 to 8, so sector 4
    // gives null. ShowTexture then leaves the material without a texture.
    if (iSector < 0 || position >= iBlock->GetInputParameterCount())
        return nullptr;
    ZMObject *object = iBlock->GetInputParameterObject(position);
    return ZMIsChildClassOf(object, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(object) : nullptr;
}

// The material shows the texture, keyed as the inputs say.
void ShowTexture(ZMBehavior *iBlock, ZMMaterial *iMaterial, ZMTexture *iTexture) {
    if (iTexture) {
        const BOOL transparent = ReadInput<BOOL>(iBlock, kTransparent, TRUE);
        // Transparency and key are written to the texture's own bitmap data, not to the material,
        // so they also affect other users of the same texture. The key is left alone while
        // transparency is off.
        iTexture->GetBitmapData().SetTransparent(transparent);
        if (transparent) {
            const YxColor key = ReadInput(iBlock, kColorKey, YxColor(0, 0, 0, 0));
            iTexture->GetBitmapData().SetTransparentColor(YxColorFromFloats(key.r, key.g, key.b, key.a));
        }
    }
    iMaterial->SetTexture(iTexture);
}

void SizeSprite(ZMBehavior *iBlock, ZMSprite3D *iSprite) {
    iSprite->SetSize(Yx2DVector(ReadInput(iBlock, kScaleX, 1.0f), ReadInput(iBlock, kScaleY, 1.0f)));
}

void PlaceAtOwner(ZMSprite3D *iSprite, ZMObject *iOwner) {
    // The origin is given relative to the owner, which puts the sprite on the owner's own
    // position.
    const YxVector origin(0, 0, 0);
    iSprite->SetPosition(&origin, dynamic_cast<ZM3dEntity *>(iOwner), FALSE);
}

ZMScene *SceneOf(const ZMBehaviorContext &iContext) {
    return iContext.CurrentScene ? iContext.CurrentScene : iContext.Context->GetCurrentScene();
}

// Creates the pair and stores it in the locals, where MultiSprite and MultiMaterial look it up
// later. The first texture is shown until a run chooses by angle. Either creation may fail: the
// material is set up on its own, and without a sprite the rest is skipped.
void CreateMultiObjects(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *sprite = static_cast<ZMSprite3D *>(CreateHelperObject(block, ZMCID_SPRITE3D, "MultiSprite"));
    auto *material = static_cast<ZMMaterial *>(CreateHelperObject(block, ZMCID_MATERIAL, "MultiMaterial"));
    block->SetLocalParameterObject(kSpriteLocal, sprite);
    block->SetLocalParameterObject(kMaterialLocal, material);
    if (material) {
        material->SetDiffuse(YxColor(1, 1, 1, 1));
        material->SetSpecular(YxColor(0, 0, 0, 1));
        ShowTexture(block, material, SectorTexture(block, 0));
    }
    if (!sprite)
        return;
    sprite->SetMode(YXSPRITE3D_YROTATE);
    SizeSprite(block, sprite);
    sprite->SetMaterial(material);
    ZMScene *scene = SceneOf(iContext);
    if (scene && block->IsActiveInScene(scene))
        scene->AddObjectToScene(sprite);
}

// The sprite first leaves its scenes, so it cannot linger in a former one. It then joins the
// current scene visibly if the block is active there, hidden if only the owner is present, and
// otherwise stays out.
void ChangeScene(const ZMBehaviorContext &iContext, ZMSprite3D *iSprite) {
    iSprite->RemoveFromAllScenes();
    ZMScene *scene = SceneOf(iContext);
    if (!scene)
        return;
    auto *owner = dynamic_cast<ZMSceneObject *>(iContext.Behavior->GetOwner());
    if (iContext.Behavior->IsActiveInScene(scene)) {
        scene->AddObjectToScene(iSprite);
        iSprite->Show(ZMSHOW);
    } else if (owner && owner->IsInScene(scene)) {
        scene->AddObjectToScene(iSprite);
        iSprite->Show(ZMHIDE);
    }
}

// The sector seen from the angle, and whether its texture shows mirrored.
int Sector(float iAngle, int iTextures, BOOL iMirroring, BOOL &oMirrored) {
    oMirrored = FALSE;
    if (!iMirroring)
        return int(iAngle * float(iTextures) / kTurn);
    // With mirroring the first and last textures serve one sector each and those between serve
    // two. Five textures thus cover 8 sectors: three quarters of a turn gives sector 6, shown as
    // texture 8 - 6 = 2, mirrored. A full turn gives 8 and so texture 0, which keeps the index in
    // range.
    const int sectors = 2 * iTextures - 2;
    int sector = int(iAngle * float(sectors) / kTurn);
    if (sector >= iTextures) {
        oMirrored = TRUE;
        sector = sectors - sector;
    }
    return sector;
}

enum MovieInput { kMovieOn, kMovieOff };
enum MovieOutput { kSlotComplete, kMovieComplete };
enum MovieParameter { kDuration, kLoop, kStartingSlot, kEndingSlot };
constexpr int kElapsedLocal = 0;

// ReadInput takes its type from the fallback, so an integer parameter must be read with an integer
// one; its bits taken as a float would be a meaningless duration. The result is in milliseconds,
// the fallback 5000 matching the default of 5 seconds.
float MovieDuration(ZMBehavior *iBlock) {
    ZMParameterIn *duration = iBlock->GetInputParameter(kDuration);
    if (duration && duration->GetGUID() == GUID_INT)
        return float(ReadInput(iBlock, kDuration, 625));
    return ReadInput(iBlock, kDuration, 5000.0f);
}

int ClampSlot(int iSlot, int iCount) {
    if (iSlot < 0)
        return 0;
    // A slot past the last becomes iCount, not iCount - 1, because the upper bound of the range is
    // exclusive. With 10 slots, start 0 and end 99, the end becomes 10 and slots 0 to 9 are
    // played; an end of 9 stops at slot 8.
    return iSlot > iCount - 1 ? iCount : iSlot;
}

} // namespace

ZMObjectDeclaration *SpriteMultiAngleDeclaration() {
    return DeclareBlock({"Sprite Multi Angle", ZMGUID(0x1ef926bd, 0x01ad167f),
                         "Replaces the 3D Entity by a 3D sprite whose texture depends on the viewing angle.",
                         kCategory, ZMCID_3DENTITY, CreateSpriteMultiAnglePrototype});
}

// The list order fixes the positions in MultiAngleParameter and MultiAngleLocal. The texture input
// closes the inputs so that more textures can follow it.
ZMERROR CreateSpriteMultiAnglePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Sprite Multi Angle",
                          {"In"},
                          {"Out"},
                          {{kInput, "Scale X", GUID_FLOAT, "1.0"},
                           {kInput, "Scale Y", GUID_FLOAT, "1.0"},
                           {kInput, "Transparent", GUID_BOOL, "TRUE"},
                           {kInput, "Color Key", GUID_COLOR, "0,0,0,0"},
                           {kInput, "Mirroring", GUID_BOOL, "FALSE"},
                           {kInput, "Sprite Texture", GUID_TEXTURE},
                           {kLocal, "Sprite Sprite3D", GUID_SPRITE3D},
                           {kLocal, "Sprite Material", GUID_MATERIAL}},
                          0x200,
                          ZMSpriteMultiAngle,
                          ZMSpriteMultiAngleCallback},
                         oPrototype);
}

int ZMSpriteMultiAngle(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Comes before the early returns, so the signal goes on even without a sprite or a viewpoint.
    PassOn(block);
    const BOOL mirroring = ReadInput<BOOL>(block, kMirroring, FALSE);
    ZMSprite3D *sprite = MultiSprite(block);
    if (!sprite)
        return ZMBR_OK;
    // Done on each run because the owner may have moved, and before the sprite's position is read
    // for the angle.
    PlaceAtOwner(sprite, block->GetOwner());
    // Without a view there is no angle to choose a texture by.
    ZM3dEntity *viewpoint = iContext.MainRenderContext ? iContext.MainRenderContext->GetViewpoint() : nullptr;
    if (!viewpoint)
        return ZMBR_OK;
    YxVector camera, at;
    viewpoint->GetPosition(&camera);
    sprite->GetPosition(&at);
    // atan2 gives -pi to pi; adding pi makes it 0 to a full turn, as Sector needs, since negative
    // sectors have no texture. A camera on the +x side gives pi, which with four unmirrored
    // textures is sector 2. Height and the owner's rotation play no part.
    const float angle = std::atan2(camera.z - at.z, camera.x - at.x) + std::numbers::pi_v<float>;
    const int textures = block->GetInputParameterCount() - kFirstTexture;
    BOOL mirrored = FALSE;
    const int sector = Sector(angle, textures, mirroring, mirrored);
    // Exchanging the left and right edges flips the picture horizontally.
    sprite->SetUVMapping(mirrored ? YxRect(1, 0, 0, 1) : YxRect(0, 0, 1, 1));
    if (ZMMaterial *material = MultiMaterial(block))
        ShowTexture(block, material, SectorTexture(block, sector));
    SizeSprite(block, sprite);
    return ZMBR_OK;
}

int ZMSpriteMultiAngleCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD message = iContext.CallbackMessage;
    // Handled before the sprite is looked up, because these messages are the ones that create it.
    if (message == ZMBEHAVIOR_CALLBACK_CREATE || message == ZMBEHAVIOR_CALLBACK_LOAD) {
        CreateMultiObjects(iContext);
        return ZMBR_OK;
    }
    ZMSprite3D *sprite = MultiSprite(block);
    switch (message) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (sprite)
            iContext.Context->DestroyObject(sprite);
        block->SetLocalParameterObject(kSpriteLocal, nullptr);
        break;
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        if (sprite)
            PlaceAtOwner(sprite, block->GetOwner());
        // The sprite takes the owner's place, so the owner is hidden while the block is attached
        // and shown again on detach.
        if (ZMObject *owner = block->GetOwner())
            owner->Show(ZMHIDE);
        break;
    case ZMBEHAVIOR_CALLBACK_DETACH:
        if (ZMObject *owner = block->GetOwner())
            owner->Show(ZMSHOW);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        if (!sprite)
            return ZMBR_TARGETERROR;
        ChangeScene(iContext, sprite);
        break;
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        if (sprite)
            sprite->Show(message == ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT ? ZMSHOW : ZMHIDE);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

ZMObjectDeclaration *SpriteMoviePlayerDeclaration() {
    return DeclareBlock({"Sprite Movie Player", ZMGUID(0x4c1d16ac, 0x1877604a),
                         "Plays the slots of a sprite as a movie.", kCategory, ZMCID_SPRITE,
                         CreateSpriteMoviePlayerPrototype});
}

ZMERROR CreateSpriteMoviePlayerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Sprite Movie Player",
                          {"On", "Off"},
                          {"Slot Complete", "Movie Complete"},
                          {{kInput, "Duration", GUID_TIME, "0m 5s 0ms"},
                           {kInput, "Loop", GUID_BOOL, "TRUE"},
                           {kInput, "Starting Slot", GUID_INT, "0"},
                           {kInput, "Ending Slot", GUID_INT, "0"},
                           {kOutput, "Current Slot", GUID_INT},
                           {kLocal, nullptr, GUID_FLOAT}},
                          kTargetable,
                          ZMSpriteMoviePlayer},
                         oPrototype);
}

int ZMSpriteMoviePlayer(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kMovieOff))
        return ZMBR_OK;
    ZMObject *target = block->GetTarget();
    if (!ZMIsChildClassOf(target, ZMCID_SPRITE))
        return ZMBR_TARGETERROR;
    auto *sprite = static_cast<ZMSprite *>(target);
    // A negative or undefined duration ends the movie as an empty one does,
    // rather than never wrapping the time.
    const float duration = MovieDuration(block);
    const int count = sprite->GetSlotCount();
    // The negated comparison also catches NaN, which fails any ordering test. Zero must stop here
    // as well, since the duration is a divisor below.
    if (!(duration > 0.0f) || !std::isfinite(duration) || count == 0)
        return ZMBR_OK;
    const int start = ClampSlot(ReadInput(block, kStartingSlot, 0), count);
    const int end = ClampSlot(ReadInput(block, kEndingSlot, 0), count);
    // Start and end both 0, the defaults, stand for the whole sprite. Otherwise the distance
    // counts the slots: 2 to 6 plays four, slots 2 to 5.
    const int played = (start != 0 || end != 0) ? std::abs(end - start) : count;
    const float speed = float(played) / duration;
    // No real index is -1, so a movie just started differs from it and shows its first slot at
    // once.
    int previous = -1;
    float time = 0.0f;
    if (!TakeInput(block, kMovieOn)) {
        time = ReadLocal(block, kElapsedLocal, 0.0f);
        // The slot shown last is worked out again from the stored time, before the frame time is
        // added, so it needs no local of its own. With 10 slots in 5000 ms, a stored 990 gives 1;
        // 16 ms later 1006 gives 2 and the sprite changes.
        previous = int(time * speed);
        time += iContext.DeltaTime;
    }
    if (time >= duration) {
        block->ActivateOutput(kMovieComplete);
        if (!ReadInput<BOOL>(block, kLoop, TRUE))
            return ZMBR_OK;
        // Keeps the overshoot, so a loop does not drift: 5010 of 5000 goes on at 10. Without the
        // wrap index would run beyond the slots to be played.
        time = std::fmod(time, duration);
    }
    WriteLocal(block, kElapsedLocal, time);
    const int index = int(time * speed);
    if (index == previous)
        return ZMBR_ACTIVATENEXTFRAME;
    // Backward play treats the start as the exclusive bound: from 10 to 0, index 0 gives slot 9
    // and index 9 gives slot 0.
    const int slot = start <= end ? start + index : start - index - 1;
    sprite->SetCurrentSlot(slot);
    WriteOutput(block, 0, slot);
    block->ActivateOutput(kSlotComplete);
    return ZMBR_ACTIVATENEXTFRAME;
}

ZMObjectDeclaration *Set3DSpriteModeDeclaration() {
    return DeclareBlock({"Set 3DSprite Mode", ZMGUID(0x0c5d0457, 0xc64c7000), "Sets the mode of a 3D sprite.",
                         kCategory, ZMCID_SPRITE3D, CreateSet3DSpriteModePrototype});
}

ZMERROR CreateSet3DSpriteModePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set 3DSprite Mode",
                          {"In"},
                          {"Out"},
                          {{kInput, "Mode", GUID_3DSPRITEMODE, "XRotate"}},
                          kTargetable,
                          ZMSet3DSpriteMode},
                         oPrototype);
}

int ZMSet3DSpriteMode(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMObject *target = block->GetTarget();
    if (!ZMIsChildClassOf(target, ZMCID_SPRITE3D))
        return ZMBR_TARGETERROR;
    // The fallback agrees with the default in the prototype. A target of another class has already
    // returned an error, so the signal is not passed on for it.
    static_cast<ZMSprite3D *>(target)->SetMode(ReadInput(block, 0, YXSPRITE3D_XROTATE));
    PassOn(block);
    return ZMBR_OK;
}

} // namespace Visuals
