// "Sphere Slider": the target and the members of a group as spheres swept
// from their last frame's positions; touching pairs are pushed apart.

#include "blocks/bbaddons2/BBAddons2_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMGroup.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/entities/ZM3dEntity.h"

namespace BBAddons2 {

namespace {

enum { kOn, kOff };
enum { kCollide, kNotColliding };
enum { kRadius, kEntities, kEntitiesRadii };

// Scales the frame's milliseconds into the contact time, as the block always did.
constexpr float kTimeScale = 0.05f;

ZMERROR CreateSphereSliderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Sphere Slider",
                          {"On", "Off"},
                          {"Collide", "Not Colliding"},
                          {{kInput, "Radius", GUID_FLOAT, "1"},
                           {kInput, "Entities", GUID_GROUP},
                           {kInput, "Entities Radii", GUID_FLOAT, "1"}},
                          0x40000,
                          ZMSphereSlider},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

YxVector Translation(const YxMatrix &iMatrix) {
    return YxVector(iMatrix[3].x, iMatrix[3].y, iMatrix[3].z);
}

void KeepLastFrame(ZM3dEntity *ioEntity) {
    // The flag is added to those the entity has, because Slide sweeps from last frame's matrix and
    // needs it kept up to date.
    ioEntity->SetFlags(ioEntity->GetFlags() | ZM_3DENTITY_UPDATELASTFRAME);
}

void Place(ZM3dEntity *ioEntity, const YxVector &iPosition) {
    ioEntity->SetPosition(&iPosition, nullptr, FALSE);
}

// Whether the two spheres touched in the frame; on contact both are pushed apart.
bool Slide(ZM3dEntity *ioEntity, float iRadius, ZM3dEntity *ioMember, float iMemberRadius, float iDeltaTime) {
    const YxVector current = Translation(ioEntity->GetWorldMatrix());
    const YxVector last = Translation(ioEntity->GetLastFrameMatrix());
    const YxVector memberCurrent = Translation(ioMember->GetWorldMatrix());
    const YxVector memberLast = Translation(ioMember->GetLastFrameMatrix());
    float first = 0, second = 0;
    // Without contact neither entity is moved; with it, first goes into the contact time below.
    if (!YxIntersect::SphereSphere(YxSphere(current, iRadius), last, YxSphere(memberCurrent, iMemberRadius),
                                   memberLast, &first, &second))
        return false;
    // The fraction of the way from last to current at which both spheres are placed. A frame of 10
    // ms and a first of 0.25 give 10 * 0.05 + 0.25 = 0.75; above 1 the positions lie beyond the
    // current ones.
    const float t = iDeltaTime * kTimeScale + first;
    const YxVector at = last + (current - last) * t;
    const YxVector memberAt = memberLast + (memberCurrent - memberLast) * t;
    const YxVector apart = at - memberAt;
    const float length = Magnitude(apart);
    // Coinciding centres give no direction to push along.
    if (length > 0) {
        // Half of the missing distance goes to each side. With radii of 1 and centres 1.5 apart,
        // the factor is (2 - 1.5) * 0.5 / 1.5, which makes a push 0.25 long, and the centres end 2
        // apart. Centres farther apart than the radii's sum give a negative factor and are drawn
        // together until the spheres touch.
        const YxVector push = apart * ((iRadius + iMemberRadius - length) * 0.5f / length);
        Place(ioEntity, at + push);
        Place(ioMember, memberAt - push);
    }
    return true;
}

} // namespace

ZMObjectDeclaration *SphereSliderDeclaration() {
    return DeclareBlock(
        {"Sphere Slider", ZMGUID(0x702f674a, 0x4951be39),
         "Impede the 3D object from penetrating a 3dobject considered as a sphere of a specified "
         "radius in the specified group.",
         "Collisions/3D Entity", ZMCID_3DENTITY, CreateSphereSliderPrototype});
}

int ZMSphereSlider(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_OK;
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    if (TakeInput(block, kOn))
        KeepLastFrame(entity);
    // Null for an empty input or an object that is not a group; the loop then does not run and Not
    // Colliding is activated.
    auto *group = dynamic_cast<ZMGroup *>(block->GetInputParameterObject(kEntities));
    const float radius = ReadInput<float>(block, kRadius, 1);
    const float memberRadius = ReadInput<float>(block, kEntitiesRadii, 1);
    bool collided = false;
    for (int i = 0; group && i < group->GetObjectCount(); ++i) {
        auto *member = dynamic_cast<ZM3dEntity *>(group->GetObject(i));
        // Objects that are not 3D entities are skipped, and so is the target, which would
        // otherwise be found touching itself.
        if (!member || member == entity)
            continue;
        KeepLastFrame(member);
        // Slide stands on the right of |=, so it runs for each member even after a contact; with
        // || the later ones would not be pushed.
        collided |= Slide(entity, radius, member, memberRadius, iContext.DeltaTime);
    }
    block->ActivateOutput(collided ? kCollide : kNotColliding);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace BBAddons2
