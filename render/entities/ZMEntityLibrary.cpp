/*
 * Supplies the functions by which the engine core and the loading code work on entities,
 * characters, lights, materials and textures. Two constant tables hold them: kAnimationLink for
 * attaching loaded object animations, kLink for the rest. Start-up hands over the addresses of
 * both tables and shutdown takes them back. Functions that take a plain ZMObject either test its
 * class first or cast it outright, and for the latter the caller must have checked the class.
 */
#include "render/entities/ZMEntityLibrary.h"

#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/persistence/file/ZMAnimationLink.h"
#include "render/animation/ZMAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMSprite.h"

namespace {

BOOL IsRootEntity(ZMObject *iEntity) {
    // The cast is unchecked, so the caller must pass a 3D entity.
    return static_cast<ZM3dEntity *>(iEntity)->GetParent() == nullptr;
}

ZMObject *EntityObject(ZM3dEntity *iEntity) {
    // The upcast needs the full class definition, which a caller holding only a forward
    // declaration lacks.
    return iEntity;
}

ZM3dEntity *ObjectEntity(ZMObject *iObject) {
    // Unlike the static casts around it, this one tests the object at run time and gives null when
    // it is not a 3D entity.
    return dynamic_cast<ZM3dEntity *>(iObject);
}

void GetPosition(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *iReference) {
    iEntity->GetPosition(oPosition, iReference);
}

void Transform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    iEntity->Transform(oDest, iSource, iReference);
}

void InverseTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    iEntity->InverseTransform(oDest, iSource, iReference);
}

void TransformVector(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource, ZM3dEntity *iReference) {
    iEntity->TransformVector(oDest, iSource, iReference);
}

int GetChildrenCount(ZM3dEntity *iEntity) {
    return iEntity->GetChildrenCount();
}

ZM3dEntity *GetChild(ZM3dEntity *iEntity, int iPosition) {
    return iEntity->GetChild(iPosition);
}

ZMObject *GetBodyPartCharacter(ZMObject *iBodyPart) {
    return static_cast<ZMBodyPart *>(iBodyPart)->GetOwnerCharacter();
}

// What the composition file asks when it attaches loaded object animations.
ZMCharacter *AsCharacter(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_CHARACTER) ? static_cast<ZMCharacter *>(iObject) : nullptr;
}

BOOL AnimationHasEntity(ZMObject *iAnimation) {
    return static_cast<ZMObjectAnimation *>(iAnimation)->Get3dEntity() != nullptr;
}

void AttachAnimation(ZMObject *iAnimation, ZMObject *iEntity) {
    // An object of another class is passed over silently, and the animation keeps the entity it
    // had, if any.
    if (ZMIsChildClassOf(iEntity, ZMCID_3DENTITY))
        static_cast<ZMObjectAnimation *>(iAnimation)->Set3dEntity(static_cast<ZM3dEntity *>(iEntity));
}

int CharacterBodyPartCount(ZMObject *iCharacter) {
    ZMCharacter *character = AsCharacter(iCharacter);
    // Zero for another class makes a loop over the body parts run no times, with no class test by
    // the caller.
    return character ? character->GetBodyPartCount() : 0;
}

ZMObject *CharacterBodyPart(ZMObject *iCharacter, int iPosition) {
    ZMCharacter *character = AsCharacter(iCharacter);
    return character ? character->GetBodyPart(iPosition) : nullptr;
}

// Only animations join a character's list; object animations stay with their entities.
void AddCharacterAnimation(ZMObject *iCharacter, ZMObject *iAnimation) {
    ZMCharacter *character = AsCharacter(iCharacter);
    if (character && ZMIsChildClassOf(iAnimation, ZMCID_ANIMATION))
        character->AddAnimation(static_cast<ZMAnimation *>(iAnimation));
}

// Designated initializers must follow the order in which the struct declares its fields, so a new
// entry goes at its declared place.
const ZMAnimationLink kAnimationLink = {
    .HasEntity = AnimationHasEntity,
    .Attach = AttachAnimation,
    .GetBodyPartCount = CharacterBodyPartCount,
    .GetBodyPart = CharacterBodyPart,
    .AddAnimation = AddCharacterAnimation,
};

const ZMEntityLibraryLink kLink = {
    .IsRootEntity = IsRootEntity,
    .EntityObject = EntityObject,
    .ObjectEntity = ObjectEntity,
    .GetPosition = GetPosition,
    .Transform = Transform,
    .InverseTransform = InverseTransform,
    .TransformVector = TransformVector,
    .GetChildrenCount = GetChildrenCount,
    .GetChild = GetChild,
    .GetBodyPartCharacter = GetBodyPartCharacter,
    .SetMaterialDiffuse = [](ZMMaterial *iMaterial, const YxColor &iColor) { iMaterial->SetDiffuse(iColor); },
    // Anything but a texture leaves the material without one.
    .SetMaterialTexture =
        [](ZMMaterial *iMaterial, ZMObject *iTexture) {
            iMaterial->SetTexture(
                ZMIsChildClassOf(iTexture, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(iTexture) : nullptr);
        },
    .FlushSecondaryAnimations =
        [](ZMObject *iCharacter) {
            if (ZMCharacter *character = AsCharacter(iCharacter))
                character->FlushSecondaryAnimations();
        },
    .ProcessCharacterAnimation =
        [](ZMObject *iCharacter, float iDeltaTime) {
            ZMCharacter *character = AsCharacter(iCharacter);
            // A character whose automatic processing is off is not advanced here, whatever the
            // time step.
            if (character && character->IsAutomaticProcess())
                character->ProcessAnimation(iDeltaTime);
        },
    .LightClassID = ZMCID_LIGHT,
    .IsLightActive = [](ZMObject *iLight) { return static_cast<ZMLight *>(iLight)->GetActivity(); },
    .MaterialClassID = ZMCID_MATERIAL,
    .GetMaterialShader =
        [](ZMObject *iMaterial) { return static_cast<ZMMaterial *>(iMaterial)->GetShader(FALSE); },
    .GetBitmapData = [](ZMObject *iObject) -> ZMBitmapData * {
        // The result points at the object's bitmap data rather than at a copy, so it must not be
        // used beyond the object's life.
        if (ZMIsChildClassOf(iObject, ZMCID_TEXTURE))
            return &static_cast<ZMTexture *>(iObject)->GetBitmapData();
        if (ZMIsChildClassOf(iObject, ZMCID_SPRITE))
            return &static_cast<ZMSprite *>(iObject)->GetBitmapData();
        // Callers must expect null for objects that are neither textures nor sprites.
        return nullptr;
    },
    .SceneLaunched =
        [](ZMContext *iContext) {
            if (ZMRenderManager *manager = ZMGetRenderManager(iContext))
                manager->OnSceneLaunched();
        }};

} // namespace

void ZMEntityLibraryStartUp() {
    // What is handed over is the address of a table, not a copy; static storage keeps it valid
    // until the program ends.
    ZMSetEntityLibraryLink(&kLink);
    ZMSetAnimationLink(&kAnimationLink);
}

void ZMEntityLibraryShutdown() {
    // Each link is cleared only while it is still this library's; a table set by someone else in
    // the meantime stays in place.
    if (ZMGetEntityLibraryLink() == &kLink)
        ZMSetEntityLibraryLink(nullptr);
    if (ZMGetAnimationLink() == &kAnimationLink)
        ZMSetAnimationLink(nullptr);
}
