// The blocks that generate texture coordinates of a mesh: copied from
// another mesh, or projected spherically, cylindrically or on a plane in a
// referential's frame.

#include "blocks/materials/Materials_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Materials {
namespace {

constexpr const char *kCategory = "Materials-Textures/Mapping";
constexpr float kPi = std::numbers::pi_v<float>;

// Both enums hold input positions and follow the order of the prototypes below. The planar block
// stops at kTile, as it has no wrap correction input.
enum CopyInput { kDestChannel, kSrcMesh, kSrcChannel, kCopyTile };
enum ProjectionInput { kChannel, kReferential, kTile, kWrapCorrection };

// The mesh's positions in the referential's frame (world without one).
std::vector<YxVector> PositionsIn(ZM3dEntity *iEntity, ZMMesh *iMesh, ZM3dEntity *iReferential) {
    std::vector<YxVector> positions(std::size_t(iMesh->GetVertexCount()));
    for (int i = 0; i < int(positions.size()); ++i)
        iMesh->GetVertexPosition(i, &positions[std::size_t(i)]);
    // Transforms the array in place, with the same pointer as source and destination. A mesh
    // without vertices skips the call.
    if (!positions.empty())
        iEntity->TransformMany(positions.data(), positions.data(), int(positions.size()), iReferential);
    return positions;
}

// The unit vector of p; the null vector stays null.
YxVector Direction(const YxVector &iP) {
    const float length = Magnitude(iP);
    // The test on the length avoids dividing by zero for a point at the origin of the referential.
    return length > 0 ? iP * (1.0f / length) : YxVector(0, 0, 0);
}

// The angle around the y axis, from the +x side, scaled.
float Around(const YxVector &iDirection, float iScale, bool iWrap) {
    // For a scale of 1 / (2 * pi), +x gives 0, +z 0.25, -x 0.5 and -z -0.25, since atan2 jumps
    // there. Wrapping cuts off whole turns towards zero and keeps the sign: 1.2 becomes 0.2, while
    // -0.25 stays as it is.
    const float a = (kPi / 2 - std::atan2(iDirection.x, iDirection.z)) * iScale;
    return iWrap ? a - std::trunc(a) : a;
}

// What the three projections have in common, filled by ReadProjection. After success the entity is
// set, but the mesh and the referential may still be null.
struct Projection {
    ZM3dEntity *entity;
    ZMMesh *mesh;
    ZM3dEntity *referential;
    Yx2DVector tile;
    int channel;
};

// 0xA004 without target; none when there is nothing to map.
int ReadProjection(ZMBehavior *iBlock, Projection &oProjection) {
    oProjection.entity = TargetEntity(iBlock);
    if (!oProjection.entity)
        return ZMBR_TARGETERROR;
    // An entity without a mesh still counts as success here; each caller decides what that means
    // for its block.
    oProjection.mesh = oProjection.entity->GetCurrentMesh();
    oProjection.referential = InputEntity(iBlock, kReferential);
    oProjection.tile = ReadInput(iBlock, kTile, Yx2DVector(1.0f, 1.0f));
    oProjection.channel = ReadInput(iBlock, kChannel, -1);
    return ZMBR_OK;
}

int ZMCopyMapping(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    // Casts the target itself, so this block works on a mesh and not on an entity's current mesh.
    ZMMesh *target = ZMMesh::Cast(block->GetTarget());
    if (!target)
        return ZMBR_TARGETERROR;
    ZMMesh *source = ZMMesh::Cast(block->GetInputParameterObject(kSrcMesh));
    if (!source)
        return ZMBR_PARAMETERERROR;
    const int destination = ReadInput(block, kDestChannel, -1);
    const Yx2DVector tile = ReadInput(block, kCopyTile, Yx2DVector(1.0f, 1.0f));
    const UVArray to(target, destination);
    const UVArray from(source, ReadInput(block, kSrcChannel, -1));
    // An array converts to false when it has no coordinates to offer. The loop stops at the
    // shorter of the two, so any further coordinates of the target keep their values.
    if (to && from)
        for (int i = 0; i < std::min(from.Count(), to.Count()); ++i) {
            // The tile multiplies the copied values: a tile of (2, 1) turns (0.5, 0.5) into (1.0,
            // 0.5).
            to[i][0] = tile.x * from[i][0];
            to[i][1] = tile.y * from[i][1];
        }
    target->UVChanged(destination);
    return ZMBR_OK;
}

int ZMSphericalMapping(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    Projection p;
    if (ReadProjection(block, p) != ZMBR_OK)
        return ZMBR_TARGETERROR;
    // A missing mesh gives an empty array, so the single test of uvs covers both cases and also
    // shields the mesh access that follows it.
    const UVArray uvs = p.mesh ? UVArray(p.mesh, p.channel) : UVArray();
    if (!uvs || p.mesh->GetVertexCount() == 0)
        return ZMBR_OK;
    const bool wrap = ReadInput<BOOL>(block, kWrapCorrection, TRUE);
    // A full turn of 2 * pi spans tile.x textures, and the half turn from pole to pole spans
    // tile.y.
    const float su = p.tile.x / (2 * kPi), sv = p.tile.y / kPi;
    const std::vector<YxVector> positions = PositionsIn(p.entity, p.mesh, p.referential);
    for (int i = 0; i < uvs.Count(); ++i) {
        const YxVector n = Direction(positions[std::size_t(i)]);
        uvs[i][0] = Around(n, su, wrap);
        // The clamp keeps a rounding error just past 1 from making asin return NaN. With a tile of
        // 1, the top gives 0, the equator 0.5 and the bottom 1.
        uvs[i][1] = (kPi / 2 - std::asin(std::clamp(n.y, -1.0f, 1.0f))) * sv;
    }
    p.mesh->UVChanged(p.channel);
    return ZMBR_OK;
}

int ZMCylindricalMapping(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    Projection p;
    // The cylinder needs a referential, and lacking one, or a mesh, returns the target error. The
    // spherical and planar blocks fall back on world space and return ZMBR_OK without a mesh.
    if (ReadProjection(block, p) != ZMBR_OK || !p.referential || !p.mesh)
        return ZMBR_TARGETERROR;
    const UVArray uvs(p.mesh, p.channel);
    if (!uvs || p.mesh->GetVertexCount() == 0)
        return ZMBR_OK;
    const bool wrap = ReadInput<BOOL>(block, kWrapCorrection, TRUE);
    // Half the tile, because the height runs over two units: with a tile of 1, y = 1 gives v = 0
    // and y = -1 gives v = 1.
    const float su = p.tile.x / (2 * kPi), sv = p.tile.y * 0.5f;
    const std::vector<YxVector> positions = PositionsIn(p.entity, p.mesh, p.referential);
    for (int i = 0; i < uvs.Count(); ++i) {
        const YxVector &position = positions[std::size_t(i)];
        uvs[i][1] = 0.5f - sv * position.y;
        // Dropping y leaves the direction around the axis. A point on the axis itself becomes the
        // null vector, whose atan2 is 0, so with a tile of 1 it gets u = 0.25.
        uvs[i][0] = Around(Direction(YxVector(position.x, 0, position.z)), su, wrap);
    }
    p.mesh->UVChanged(p.channel);
    return ZMBR_OK;
}

// Whether the faces outside the texture are left out of the channel: a
// clamped texture would smear its border over them.
bool ExcludesFaces(ZMBehavior *iBlock, ZMMesh *iMesh, int iChannel) {
    // A face list belongs to a channel, so with channel -1 there is nothing to restrict, whatever
    // the setting says.
    if (iChannel < 0 || !ReadLocal<BOOL>(iBlock, 0, FALSE))
        return false;
    ZMMaterial *material = iMesh->GetChannelMaterial(iChannel);
    return material && material->GetTextureAddressMode() == YXTEXTURE_ADDRESSCLAMP;
}

// One bit for each side a vertex lies beyond: behind the plane, left, right, above or below.
// Values of exactly 0 or 1 count as inside. For example u = 1.2 and v = -0.1 in front of the plane
// give 0x20 | 0x40 = 0x60.
ZMDWORD Outcode(const YxVector &iPosition, float iU, float iV) {
    return (iPosition.z < 0 ? 0x100 : 0) | (iU < 0 ? 0x10 : 0) | (iU > 1 ? 0x20 : 0) | (iV < 0 ? 0x40 : 0) |
           (iV > 1 ? 0x80 : 0);
}

void KeepFacesInside(const Projection &iProjection, const std::vector<ZMDWORD> &iOutcodes) {
    ZMMesh *mesh = iProjection.mesh;
    YxVector axis(0, 0, 1);
    // The projection axis is brought into the entity's frame, where the face normals are.
    iProjection.entity->InverseTransformVector(&axis, &axis, iProjection.referential);
    std::vector<WORD> kept;
    for (int face = 0; face < mesh->GetFaceCount(); ++face) {
        int a = 0, b = 0, c = 0;
        mesh->GetFaceVertexIndex(face, a, b, c);
        const int count = int(iOutcodes.size());
        // A corner without an outcode cannot be judged, so its face is left out.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
            continue;
        // A bit that survives the AND means all three corners lie beyond the same side, so the
        // face cannot touch the texture: 0x20, 0x60 and 0x20 leave 0x20. Corners beyond different
        // sides, such as 0x10 and 0x20, leave 0 and the face stays. The dot product keeps the
        // faces turned against the projection axis.
        if ((iOutcodes[std::size_t(a)] & iOutcodes[std::size_t(b)] & iOutcodes[std::size_t(c)]) == 0 &&
            DotProduct(mesh->GetFaceNormal(face), axis) < 0)
            kept.insert(kept.end(), {WORD(a), WORD(b), WORD(c)});
    }
    // The count is of indices, three for each face kept.
    mesh->SetChannelFaceIndices(iProjection.channel, int(kept.size()), kept.data());
}

int ZMPlanarMapping(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    Projection p;
    if (ReadProjection(block, p) != ZMBR_OK)
        return ZMBR_TARGETERROR;
    const UVArray uvs = p.mesh ? UVArray(p.mesh, p.channel) : UVArray();
    if (!uvs)
        return ZMBR_OK;
    // Halved because the plane covers -1 to 1: with a tile of 1, x = -1 gives u = 0 and x = 1
    // gives u = 1, while y = 1 gives v = 0.
    const float su = p.tile.x * 0.5f, sv = p.tile.y * 0.5f;
    const std::vector<YxVector> positions = PositionsIn(p.entity, p.mesh, p.referential);
    // One code for each vertex, starting at zero. A vertex that gets no coordinate below keeps 0,
    // so it does not cause its faces to be dropped.
    std::vector<ZMDWORD> outcodes(positions.size());
    for (int i = 0; i < uvs.Count(); ++i) {
        const YxVector &position = positions[std::size_t(i)];
        uvs[i][0] = su * position.x + 0.5f;
        uvs[i][1] = 0.5f - sv * position.y;
        // The codes come from the final coordinates, so the tile counts: x = 0.6 is inside with a
        // tile of 1, but gives u = 1.1 and lies outside with a tile of 2.
        outcodes[std::size_t(i)] = Outcode(position, uvs[i][0], uvs[i][1]);
    }
    if (ExcludesFaces(block, p.mesh, p.channel))
        KeepFacesInside(p, outcodes);
    p.mesh->UVChanged(p.channel);
    return ZMBR_OK;
}

ZMERROR MakeMappingPrototype(const char *iName, std::vector<ParameterDescription> iParameters,
                             ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({iName, {"In"}, {"Out"}, std::move(iParameters), 0x00040000, iFunction}, oPrototype);
}

// The parameter list shared by the spherical and cylindrical blocks, in the order of
// ProjectionInput.
std::vector<ParameterDescription> RoundParameters(const char *iTile) {
    return {{kInput, "Channel", GUID_INT, "-1"},
            {kInput, "Mapping Referential", GUID_3DENTITY},
            {kInput, "UV Tile", GUID_2DVECTOR, iTile},
            {kInput, "Wrap Correction", GUID_BOOL, "TRUE"}};
}

ZMERROR CreateCopyMappingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeMappingPrototype("Copy Mapping",
                                {{kInput, "Dest Channel", GUID_INT, "-1"},
                                 {kInput, "Src Mesh", GUID_MESH},
                                 {kInput, "Src Channel", GUID_INT, "-1"},
                                 {kInput, "UV Tile", GUID_2DVECTOR, "1,1"}},
                                ZMCopyMapping, oPrototype);
}

ZMERROR CreateSphericalMappingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeMappingPrototype("Spherical Mapping", RoundParameters("1.0,1.0"), ZMSphericalMapping,
                                oPrototype);
}

ZMERROR CreateCylindricalMappingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeMappingPrototype("Cylindrical Mapping", RoundParameters("1.0,1.0"), ZMCylindricalMapping,
                                oPrototype);
}

// "Exclude Faces" is a setting, not an input, so it is counted apart: ExcludesFaces reads it as
// local parameter 0.
ZMERROR CreatePlanarMappingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakeMappingPrototype("Planar Mapping",
                                {{kInput, "Channel", GUID_INT, "-1"},
                                 {kInput, "Mapping Referential", GUID_3DENTITY},
                                 {kInput, "UV Tile", GUID_2DVECTOR, "1,1"},
                                 {kSetting, "Exclude Faces", GUID_BOOL, "FALSE"}},
                                ZMPlanarMapping, oPrototype);
}

} // namespace

// The three projections are declared for 3D objects because they need the entity's transformation
// to bring vertices into the referential's frame.
ZMObjectDeclaration *PlanarMappingDeclaration() {
    return DeclareBlock({"Planar Mapping", ZMGUID(0x2a6a3fa3, 0x3280407d),
                         "Maps an Object according to the Planar.", kCategory, ZMCID_3DOBJECT,
                         CreatePlanarMappingPrototype});
}

ZMObjectDeclaration *CylindricalMappingDeclaration() {
    return DeclareBlock({"Cylindrical Mapping", ZMGUID(0x770a5fc9, 0x7bbe2aed),
                         "Maps an Object according to the Cylindrical.", kCategory, ZMCID_3DOBJECT,
                         CreateCylindricalMappingPrototype});
}

ZMObjectDeclaration *SphericalMappingDeclaration() {
    return DeclareBlock({"Spherical Mapping", ZMGUID(0x5e40778e, 0x44f36cf3),
                         "Maps an Object according to the Spherical.", kCategory, ZMCID_3DOBJECT,
                         CreateSphericalMappingPrototype});
}

// Declared for a mesh, matching the cast of the target in ZMCopyMapping, since copying needs no
// frame.
ZMObjectDeclaration *CopyMappingDeclaration() {
    return DeclareBlock({"Copy Mapping", ZMGUID(0x086a487c, 0x3cd44acb),
                         "Copies the texture coordinates from a mesh to another mesh,", kCategory, ZMCID_MESH,
                         CreateCopyMappingPrototype});
}

} // namespace Materials
