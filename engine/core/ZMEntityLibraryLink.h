#pragma once
// The entity classes (render/entities) build above the core. What the core
// asks of them goes through this record, which the entities library
// installs at start-up: whether a 3D entity has a parent, where it stands,
// its children, the character a body part belongs to, the conversions
// between an entity and the object it is, and the two settings of a
// material that scenes apply to a render context's background. To the core a
// ZM3dEntity pointer is a handle it never dereferences. Until the link is
// installed every 3D entity counts as a root and no object is an entity.

#include "engine/core/ZMTypes.h"

class ZM3dEntity;
class ZMBitmapData;
class ZMMaterial;
struct ZMShaderRecord;
struct YxColor;
struct YxVector;

// Any member may be null.
struct ZMEntityLibraryLink {
    // Whether the entity (an object of ZMCID_3DENTITY or derived) has no parent.
    BOOL (*IsRootEntity)(ZMObject *iEntity) = nullptr;
    ZMObject *(*EntityObject)(ZM3dEntity *iEntity) = nullptr;
    // Null when the object is no entity.
    ZM3dEntity *(*ObjectEntity)(ZMObject *iObject) = nullptr;
    // The position in the frame of the reference entity, the world for null.
    void (*GetPosition)(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *iReference) = nullptr;
    // A point of the entity's frame in the reference's frame (the world for
    // null), a point of the reference's frame in the entity's, and a
    // direction of the entity's frame in the reference's (rotation only).
    void (*Transform)(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource,
                      ZM3dEntity *iReference) = nullptr;
    void (*InverseTransform)(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource,
                             ZM3dEntity *iReference) = nullptr;
    void (*TransformVector)(ZM3dEntity *iEntity, YxVector *oDest, const YxVector *iSource,
                            ZM3dEntity *iReference) = nullptr;
    int (*GetChildrenCount)(ZM3dEntity *iEntity) = nullptr;
    ZM3dEntity *(*GetChild)(ZM3dEntity *iEntity, int iPosition) = nullptr;
    // The character of a body part (an object of ZMCID_BODYPART), or null.
    ZMObject *(*GetBodyPartCharacter)(ZMObject *iBodyPart) = nullptr;
    void (*SetMaterialDiffuse)(ZMMaterial *iMaterial, const YxColor &iColor) = nullptr;
    // The texture object, or null for none.
    void (*SetMaterialTexture)(ZMMaterial *iMaterial, ZMObject *iTexture) = nullptr;
    // The context's reset: the character (an object of class 40) drops its
    // secondary animations.
    void (*FlushSecondaryAnimations)(ZMObject *iCharacter) = nullptr;
    // The behavior manager's step of a character (an object of class 40),
    // just before its scripts: its animations advance when its automatic
    // processing is on.
    void (*ProcessCharacterAnimation)(ZMObject *iCharacter, float iDeltaTime) = nullptr;
    // What the shader manager asks of lights and materials: their classes,
    // whether a light (an object of the light class) is switched on, and a
    // material's shader record (null when it has none).
    ZM_CLASSID LightClassID = 0;
    BOOL (*IsLightActive)(ZMObject *iLight) = nullptr;
    ZM_CLASSID MaterialClassID = 0;
    ZMShaderRecord *(*GetMaterialShader)(ZMObject *iMaterial) = nullptr;
    // The image of a texture or a sprite; null for any other object.
    ZMBitmapData *(*GetBitmapData)(ZMObject *iObject) = nullptr;
    // The render manager's scene-launch hook: a level has started a scene
    // (before its behaviors hear of it).
    void (*SceneLaunched)(ZMContext *iContext) = nullptr;
};

// Null forgets the link. The record must outlive its use.
void ZMSetEntityLibraryLink(const ZMEntityLibraryLink *iLink);
// Null when none was given.
const ZMEntityLibraryLink *ZMGetEntityLibraryLink();

// Through the link; null, or FALSE with the position untouched, without one.
ZMObject *ZMEntityObject(ZM3dEntity *iEntity);
ZM3dEntity *ZMObjectEntity(ZMObject *iObject);
BOOL ZMGetEntityPosition(ZM3dEntity *iEntity, YxVector *oPosition, ZM3dEntity *iReference = nullptr);
int ZMGetEntityChildrenCount(ZM3dEntity *iEntity);
ZM3dEntity *ZMGetEntityChild(ZM3dEntity *iEntity, int iPosition);
ZMObject *ZMGetBodyPartCharacter(ZMObject *iBodyPart);
// Nothing for an object that is no character.
void ZMProcessCharacterAnimation(ZMObject *iObject, float iDeltaTime);
void ZMSetMaterialDiffuse(ZMMaterial *iMaterial, const YxColor &iColor);
void ZMSetMaterialTexture(ZMMaterial *iMaterial, ZMObject *iTexture);
// Without a link or an entity the vector is copied unchanged.
void ZMEntityTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                       ZM3dEntity *iReference = nullptr);
void ZMEntityInverseTransform(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                              ZM3dEntity *iReference = nullptr);
void ZMEntityTransformVector(ZM3dEntity *iEntity, YxVector *oDest, const YxVector &iSource,
                             ZM3dEntity *iReference = nullptr);
