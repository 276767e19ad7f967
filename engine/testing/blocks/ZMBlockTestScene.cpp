// The scene builders of the block test context.

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMCurve.h"
#include "render/entities/ZMLight.h"
#include "render/entities/ZMPlace.h"
#include "render/entities/ZMSprite3D.h"

#include <gtest/gtest.h>

#include <numbers>

// The cast is unchecked, so iClass must be the class ID that belongs to T. The builders below do
// their setup between Create and Place.
template <class T> T *ZMBlockTestContext::Create(ZM_CLASSID iClass, const char *iName) {
    return static_cast<T *>(m_Context->CreateObject(iClass, iName));
}

// Adds the object to the level and hands the same pointer back, so that a builder can end with it.
// A failed add is reported without stopping the function: the object is still returned. Objects
// that are not of ZMCID_BEOBJECT are added but not activated.
template <class T> T *ZMBlockTestContext::Place(T *iObject) {
    EXPECT_EQ(m_Level->AddObject(iObject), ZMERR_OK) << iObject->GetName();
    // The level scene plays already: what joins it now starts active.
    if (ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        LevelScene()->Activate(iObject, FALSE);
    return iObject;
}

ZMBeObject *ZMBlockTestContext::MakeObject(const char *iName) {
    return Place(Create<ZMBeObject>(ZMCID_BEOBJECT, iName));
}

// The position is handed over at creation, before the entity has a parent. iParent may be null,
// which skips the parenting.
ZM3dEntity *ZMBlockTestContext::MakeEntity(const char *iName, const YxVector &iPosition, ZM3dEntity *iParent,
                                           ZMMesh *iMesh) {
    ZM3dEntity *entity = ZMCreateTestEntity(m_Context, iName, iMesh, iPosition);
    if (iParent)
        entity->SetParent(iParent, TRUE);
    // A context without a renderer is accepted here: the entity then joins the level only.
    if (ZM2_3D::ZMRenderContext *render = RenderContext())
        render->AddObject(entity);
    return Place(entity);
}

ZMMesh *ZMBlockTestContext::MakeBoxMesh(const char *iName, const YxBbox &iBox, DWORD iColor,
                                        ZMMaterial *iMaterial) {
    return ZMCreateTestBoxMesh(m_Context, iName, iBox, iColor, iMaterial);
}

ZMMesh *ZMBlockTestContext::MakeQuadMesh(const char *iName, float iHalf, DWORD iColor,
                                         ZMMaterial *iMaterial) {
    return ZMCreateTestQuadMesh(m_Context, iName, iHalf, iColor, iMaterial);
}

ZM3dEntity *ZMBlockTestContext::MakeGridPlane(const char *iName, float iHalf, DWORD iColor) {
    ZM3dEntity *plane = MakeEntity(iName, YxVector(0, 0, 0), nullptr, MakeQuadMesh(iName, iHalf, iColor));
    // The square lies in z = 0 facing -z; a quarter turn back about x lays it face up.
    plane->Rotate(1, 0, 0, -std::numbers::pi_v<float> / 2);
    return plane;
}

ZMLight *ZMBlockTestContext::MakeLight(const char *iName, const YxVector &iPosition) {
    auto *light = Create<ZMLight>(ZMCID_LIGHT, iName);
    light->SetPosition(&iPosition);
    return Place(light);
}

// With iAttach the render context looks through this camera. Without a render context the
// attachment is skipped, and the camera is still placed and returned.
ZMCamera *ZMBlockTestContext::MakeCamera(const char *iName, const YxVector &iPosition, bool iAttach) {
    auto *camera = Create<ZMCamera>(ZMCID_CAMERA, iName);
    camera->SetPosition(&iPosition);
    ZM2_3D::ZMRenderContext *render = RenderContext();
    // Fails only when iAttach is set and there is no render context. The expectation does not end
    // the function, which is why render is tested again below.
    EXPECT_TRUE(render || !iAttach) << "a camera attached without a render context";
    if (render && iAttach)
        render->AttachViewpointToCamera(camera);
    return Place(camera);
}

ZMSprite3D *ZMBlockTestContext::MakeSprite3D(const char *iName, const Yx2DVector &iSize) {
    auto *sprite = Create<ZMSprite3D>(ZMCID_SPRITE3D, iName);
    sprite->SetSize(iSize);
    return Place(sprite);
}

// Control points are added in the order of iPoints. Each one takes the curve's own name, so a name
// alone does not tell a point from its curve. The points are placed one by one, and the curve goes
// last, once it is complete and closed if asked.
ZMCurve *ZMBlockTestContext::MakeCurve(const char *iName, std::initializer_list<YxVector> iPoints,
                                       bool iClosed) {
    auto *curve = Create<ZMCurve>(ZMCID_CURVE, iName);
    for (const YxVector &position : iPoints) {
        auto *point = Create<ZMCurvePoint>(ZMCID_CURVEPOINT, iName);
        point->SetPosition(&position);
        EXPECT_EQ(curve->AddControlPoint(point), ZMERR_OK);
        Place(point);
    }
    if (iClosed)
        curve->Close();
    return Place(curve);
}

// The body parts come first because every animation here is bound to the root. The other parts are
// children of the root and get no keys of their own. Only the character is returned.
ZMCharacter *ZMBlockTestContext::MakeCharacter(const char *iName, const char *iRoot,
                                               std::initializer_list<const char *> iParts,
                                               std::initializer_list<ZMBlockTestAnimation> iAnimations) {
    auto *character = Create<ZMCharacter>(ZMCID_CHARACTER, iName);
    auto *root = Create<ZMBodyPart>(ZMCID_BODYPART, iRoot);
    EXPECT_EQ(character->AddBodyPart(root), ZMERR_OK);
    Place(root);
    for (const char *name : iParts) {
        auto *part = Create<ZMBodyPart>(ZMCID_BODYPART, name);
        part->SetParent(root, TRUE);
        EXPECT_EQ(character->AddBodyPart(part), ZMERR_OK);
        Place(part);
    }
    for (const ZMBlockTestAnimation &a : iAnimations) {
        auto *animation = Create<ZMKeyedAnimation>(ZMCID_KEYEDANIMATION, a.name);
        auto *keys = Create<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, a.name);
        keys->SetLength(a.length);
        YxVector from;
        // The travel is an offset from where the root stands now. With the root at (1, 0, 0) and a
        // travel of (0, 0, 10), the keys are (1, 0, 0) at time 0 and (1, 0, 10) at a.length.
        root->GetPosition(&from);
        const YxVector to = from + a.travel;
        keys->AddPositionKey(0, &from);
        keys->AddPositionKey(a.length, &to);
        keys->Set3dEntity(root);
        EXPECT_EQ(animation->AddAnimation(keys), ZMERR_OK);
        // Both the keys and the animation that holds them get the same length, so that the second
        // key falls on the end of the animation.
        animation->SetLength(a.length);
        animation->LinkToFrameRate(FALSE);
        // Neither the animation nor its keys go through Place, unlike the body parts: they are
        // only attached to the character.
        EXPECT_EQ(character->AddAnimation(animation), ZMERR_OK);
    }
    return Place(character);
}

// The members must exist already; they join the group but are not placed again. A member that is
// refused is reported and the rest are still added. An empty list gives an empty group.
ZMGroup *ZMBlockTestContext::MakeGroup(const char *iName, std::initializer_list<ZMBeObject *> iMembers) {
    auto *group = Create<ZMGroup>(ZMCID_GROUP, iName);
    for (ZMBeObject *member : iMembers)
        EXPECT_EQ(group->AddObject(member), ZMERR_OK);
    return Place(group);
}

// Membership is expressed by parenting, so an entity that was made with another parent leaves it
// for the place.
ZMPlace *ZMBlockTestContext::MakePlace(const char *iName, std::initializer_list<ZM3dEntity *> iMembers) {
    auto *place = Create<ZMPlace>(ZMCID_PLACE, iName);
    for (ZM3dEntity *member : iMembers)
        member->SetParent(place, TRUE);
    return Place(place);
}
