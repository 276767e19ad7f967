// "Light Sprite": a glowing 3D sprite at the light, sized by its range and
// tinted with its colour, from "On" to "Off".

#include "blocks/lights/Lights_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMSprite3D.h"

namespace Lights {
namespace {

// Gives a light a visible glow, drawn by a sprite and an additive material that are made when the
// block is created or loaded. Their ids live in the block's local, and each run or callback looks
// the objects up again instead of keeping pointers. "On" sizes and tints the glow once; every run
// on a light then moves the sprite there, shows it and asks for another frame until "Off" hides
// it. The callback hides the sprite on pause, reset and deactivation, and moves it on a scene
// change.
enum Input { kOn, kOff };
enum Parameter { kTexture, kSizeScale };
// Locals are counted apart from inputs: the record is the third parameter declared, yet local 0.
constexpr int kRecordLocal = 0;

// The local's three words: the objects by id, and whether the block runs.
struct SpriteRecord {
    ZM_ID sprite;
    ZM_ID material;
    ZMDWORD running;
};
static_assert(sizeof(SpriteRecord) == 12, "the record is a buffer of three 32-bit words");

SpriteRecord ReadRecord(ZMBehavior *iBlock) {
    SpriteRecord record{};
    // A failed read yields all zeros, whatever it left in the buffer.
    if (iBlock->GetLocalParameterValue(kRecordLocal, &record) != ZMERR_OK)
        record = SpriteRecord{};
    return record;
}

// Null once the object is gone, or when the id names another kind of object.
template <class T> T *Find(ZMContext *iContext, ZM_ID iId, ZM_CLASSID iClass) {
    ZMObject *object = iContext->GetObject(iId);
    // The class test comes before the cast and also receives a null object, so it has to answer
    // false for null.
    return ZMIsChildClassOf(object, iClass) ? static_cast<T *>(object) : nullptr;
}

ZMSprite3D *SpriteOf(ZMBehavior *iBlock) {
    return Find<ZMSprite3D>(iBlock->GetContext(), ReadRecord(iBlock).sprite, ZMCID_SPRITE3D);
}

void CreateObjects(ZMBehavior *iBlock) {
    auto *sprite = static_cast<ZMSprite3D *>(CreateHelperObject(iBlock, ZMCID_SPRITE3D, "DOL Sprite3D"));
    auto *material = static_cast<ZMMaterial *>(CreateHelperObject(iBlock, ZMCID_MATERIAL, "DOL Material"));
    if (material) {
        material->EnableAlphaBlend(TRUE);
        material->EnableZWrite(FALSE);
        // One and one add the sprite to the picture: 0.2 drawn over 0.5 gives 0.7. With depth
        // writes off, the glow does not block what is drawn behind it later.
        material->SetSourceBlend(YXBLEND_ONE);
        material->SetDestBlend(YXBLEND_ONE);
        material->SetDiffuse(YxColor(0, 0, 0, 0.9f));
        material->SetSpecular(YxColor(0, 0, 0, 1));
    }
    if (sprite) {
        if (ZMLevel *level = iBlock->GetContext()->GetCurrentLevel())
            level->AddObject(sprite);
        sprite->SetMaterial(material);
        sprite->SetPickable(FALSE);
        sprite->Show(ZMHIDE);
    }
    // Id 0 marks an object that could not be made; later lookups then give null and the sprite or
    // material steps are skipped.
    WriteLocal(iBlock, kRecordLocal,
               SpriteRecord{sprite ? sprite->GetID() : 0, material ? material->GetID() : 0, 0});
}

void MoveToScene(const ZMBehaviorContext &iContext, ZMSprite3D *iSprite) {
    // Leaving all scenes first keeps the sprite out of the old one, even when the block is not
    // active in the new scene and nothing is added.
    iSprite->RemoveFromAllScenes();
    ZMScene *scene = iContext.CurrentScene ? iContext.CurrentScene : iContext.Context->GetCurrentScene();
    if (scene && iContext.Behavior->IsActiveInScene(scene))
        scene->AddObjectToScene(iSprite);
}

// Runs only on "On", so a later change of range, colour or texture waits for the next "On". A
// range of 10 with a scale of 0.5 gives a 5 by 5 sprite.
void StartGlow(ZMBehavior *iBlock, ZMLight *iLight, ZMSprite3D *iSprite, ZMMaterial *iMaterial) {
    if (iMaterial) {
        ZMObject *texture = iBlock->GetInputParameterObject(kTexture);
        iMaterial->SetTexture(ZMIsChildClassOf(texture, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(texture)
                                                                       : nullptr);
        // The top byte is alpha; setting it to 0xFF makes the tint opaque whatever the light's
        // alpha.
        iMaterial->SetDiffuse(YxColor(iLight->GetColor().GetRGBA() | 0xFF000000));
    }
    if (iSprite) {
        const float size = iLight->GetRange() * ReadInput(iBlock, kSizeScale, 0.1f);
        iSprite->SetSize(Yx2DVector(size, size));
    }
}

} // namespace

ZMERROR CreateLightSpritePrototype(ZMBehaviorPrototype **oPrototype) {
    // The order of names and parameters must match the Input and Parameter enums, which index
    // them.
    return MakePrototype({"Light Sprite",
                          {"On", "Off"},
                          {"Out (Loop)"},
                          {{kInput, "Texture", GUID_TEXTURE},
                           {kInput, "Size Scale", GUID_PERCENTAGE, "100"},
                           {kLocal, nullptr, GUID_VOIDBUF}},
                          0,
                          ZMLightSprite,
                          ZMLightSpriteCallback},
                         oPrototype);
}

ZMObjectDeclaration *LightSpriteDeclaration() {
    return DeclareBlock({"Light Sprite", ZMGUID(0x4def3319, 0x075b5cc8),
                         "Shows a glowing sprite at the light, sized by its range and tinted with its color.",
                         "Lights/FX", ZMCID_LIGHT, CreateLightSpritePrototype});
}

int ZMLightSprite(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    SpriteRecord record = ReadRecord(block);
    ZMSprite3D *sprite = Find<ZMSprite3D>(iContext.Context, record.sprite, ZMCID_SPRITE3D);
    auto *material = Find<ZMMaterial>(iContext.Context, record.material, ZMCID_MATERIAL);
    record.running = 1;
    WriteLocal(block, kRecordLocal, record);
    // The light is the block's owner, not its target, so TargetLight is not used here.
    ZMObject *owner = block->GetOwner();
    if (!ZMIsChildClassOf(owner, ZMCID_LIGHT))
        return ZMBR_TARGETERROR;
    auto *light = static_cast<ZMLight *>(owner);
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(0);
        StartGlow(block, light, sprite, material);
    }
    if (sprite) {
        YxVector position;
        light->GetPosition(&position);
        sprite->SetPosition(&position);
        sprite->Show(ZMSHOW);
    }
    // "Off" is tested last, so a frame that brings both inputs ends with the sprite hidden.
    if (!TakeInput(block, kOff))
        return ZMBR_ACTIVATENEXTFRAME;
    block->ActivateOutput(0);
    if (sprite)
        sprite->Show(ZMHIDE);
    record.running = 0;
    WriteLocal(block, kRecordLocal, record);
    return ZMBR_OK;
}

int ZMLightSpriteCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        CreateObjects(block);
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (ZMSprite3D *sprite = SpriteOf(block))
            iContext.Context->DestroyObject(sprite);
        break;
    case ZMBEHAVIOR_CALLBACK_PAUSE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        if (ZMSprite3D *sprite = SpriteOf(block))
            sprite->Show(ZMHIDE);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        if (ZMSprite3D *sprite = SpriteOf(block))
            MoveToScene(iContext, sprite);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace Lights
