// "Environment Mapping": texture coordinates from the normals as seen from a
// reference, computed just before the entity is drawn.

#include "blocks/materials/MaterialsLibrary.h"
#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cstdint>

namespace Materials {
namespace {

// The values are input positions and must keep the order of the parameter list in the prototype.
enum EnvironmentInput { kChannel, kOptions, kProjectionRef };
// Single bits that combine: 5 flips U and uses the orientation of the reference.
enum EnvironmentOption { kFlipU = 1, kFlipV = 2, kUseRefOrientation = 4, kReflective = 8 };
// Older blocks always took the reference's own axes.
constexpr ZMDWORD kAxesFromPositions = 0x00010005;

// The directions along which u and v grow. They start out in world space and are brought into the
// entity's frame before MapNormals uses them.
struct Axes {
    YxVector u, v;
};

Axes ReferenceAxes(ZMBehavior *iBlock, ZM3dEntity *iEntity, ZM3dEntity *iReference, const YxVector &iUp,
                   ZMDWORD iOptions) {
    Axes axes;
    if ((iOptions & kUseRefOrientation) || iBlock->GetVersion() < kAxesFromPositions) {
        // The reference's up axis becomes v and its right axis u; its direction is not needed.
        iReference->GetOrientation(nullptr, &axes.v, &axes.u);
        return axes;
    }
    YxVector entity, reference;
    iEntity->GetPosition(&entity);
    iReference->GetPosition(&reference);
    // The unit vector from the reference towards the entity, the line of sight the two axes must
    // be perpendicular to.
    const YxVector m = Normalize(entity - reference);
    // Takes away the part of up that lies along m. For up (0, 1, 0) and m (0, 0.6, 0.8) that
    // leaves (0, 0.64, -0.48), which normalizes to (0, 0.8, -0.6). The cross product then
    // completes the right angle.
    axes.v = Normalize(iUp - m * DotProduct(iUp, m));
    axes.u = CrossProduct(axes.v, m);
    return axes;
}

// In the entity's frame, at 0.45 of a unit so that unit normals map inside
// [0.05, 0.95].
YxVector InEntityFrame(ZM3dEntity *iEntity, const YxVector &iAxis) {
    YxVector axis;
    iEntity->InverseTransformVector(&axis, &iAxis);
    return Normalize(axis) * 0.45f;
}

void MapNormals(ZMBehavior *iBlock, ZM3dEntity *iEntity, ZM3dEntity *iReference, const Axes &iAxes,
                ZMDWORD iOptions) {
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    const int channel = ReadInput(iBlock, kChannel, -1);
    // -1 is accepted next to the real channel numbers; anything lower, or from the channel count
    // up, is left alone.
    if (!mesh || channel < -1 || channel >= mesh->GetChannelCount())
        return;
    ZMDWORD stride = 0;
    auto *uvs = static_cast<char *>(mesh->GetTextureCoordinatesPtr(&stride, channel));
    if (!uvs)
        return;
    YxVector eye;
    // Asked for in the entity's frame, because the vertex positions and normals are in that frame
    // too.
    iReference->GetPosition(&eye, iEntity);
    // The channel may hold fewer coordinates than the mesh has vertices, and writing stops at the
    // smaller number.
    const int count = std::min(mesh->GetVertexCount(), ChannelUVCount(mesh, channel));
    for (int i = 0; i < count; ++i) {
        YxVector normal, position;
        mesh->GetVertexNormal(i, &normal);
        mesh->GetVertexPosition(i, &position);
        // The reflected vector has the length of the eye vector, so it is normalized to keep the
        // results inside the same range as a unit normal.
        const YxVector r = (iOptions & kReflective) ? Normalize(Reflect(eye - position, normal)) : normal;
        // The stride is in bytes, hence the step through a char pointer: the coordinates need not
        // lie next to each other.
        auto *uv = reinterpret_cast<float *>(uvs + std::size_t(i) * stride);
        uv[0] = DotProduct(iAxes.u, r) + 0.5f;
        uv[1] = DotProduct(iAxes.v, r) + 0.5f;
    }
    mesh->UVChanged(channel);
}

// The argument is the behavior's id: a behavior deleted before the drawing
// leaves nothing to read.
void EnvironmentMappingPreRender(ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument) {
    ZM3dEntity *entity = ZM3dEntity::Cast(iObject);
    ZMObject *object =
        entity ? entity->GetContext()->GetObject(ZM_ID(reinterpret_cast<std::uintptr_t>(iArgument)))
               : nullptr;
    // The lookup may yield nothing or an object of another class. The static_cast below depends on
    // this test.
    if (!ZMIsChildClassOf(object, ZMCID_BEHAVIOR))
        return;
    auto *block = static_cast<ZMBehavior *>(object);
    ZM3dEntity *viewpoint = iRender ? iRender->GetViewpoint() : nullptr;
    ZM3dEntity *reference = InputEntity(block, kProjectionRef);
    YxVector up(0, 1, 0);
    if (!reference) {
        reference = viewpoint;
        // Without a reference input the viewpoint stands in and brings its own up vector, so the
        // mapping rolls with the camera. A given reference is used with the world's y axis.
        if (viewpoint)
            viewpoint->GetOrientation(nullptr, &up);
    }
    if (!reference)
        return;
    const ZMDWORD options = ReadInput<ZMDWORD>(block, kOptions, 0);
    Axes axes = ReferenceAxes(block, entity, reference, up, options);
    if (options & kFlipU)
        axes.u = -axes.u;
    // Texture v runs downwards, so v is negated unless the flip is asked for. A normal along the
    // up axis then gets 0.5 - 0.45 = 0.05, near the top of the image, and 0.95 with the flip.
    if (!(options & kFlipV))
        axes.v = -axes.v;
    MapNormals(block, entity, reference, {InEntityFrame(entity, axes.u), InEntityFrame(entity, axes.v)},
               options);
}

int ZMEnvironmentMapping(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    // Nothing is mapped here; the block hooks the callback to the entity, and its inputs are read
    // when the entity is drawn. The id travels as a pointer through uintptr_t and comes back the
    // same way.
    entity->AttachPreRenderCallBack(EnvironmentMappingPreRender,
                                    reinterpret_cast<void *>(std::uintptr_t(block->GetID())), TRUE);
    return ZMBR_OK;
}

ZMERROR CreateEnvironmentMappingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Environment Mapping",
                          {"In"},
                          {"Out"},
                          {{kInput, "Channel", GUID_INT, "-1"},
                           {kInput, "Options", MATERIALS_MAPPING_OPTIONS_GUID, "Use Ref Orientation"},
                           {kInput, "Projection Ref", GUID_3DENTITY}},
                          0x00040000,
                          ZMEnvironmentMapping},
                         oPrototype);
}

} // namespace

// The version given equals kAxesFromPositions, so new blocks can derive their axes from the
// positions. The default option "Use Ref Orientation" still selects the reference's own axes until
// it is cleared.
ZMObjectDeclaration *EnvironmentMappingDeclaration() {
    return DeclareBlock({"Environment Mapping", ZMGUID(0x10d1c997, 0x99dabef4),
                         "Sets a 3D Entity to be rendered with 'pseudo' Environment Mapping.",
                         "Materials-Textures/Mapping", ZMCID_3DOBJECT, CreateEnvironmentMappingPrototype,
                         0x00010005});
}

} // namespace Materials
