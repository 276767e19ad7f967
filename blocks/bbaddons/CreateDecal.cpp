// "Create Decal": the part of the target's current mesh that a camera sees,
// cut out through the camera's frustum into a new 3D object and mesh,
// welded, optionally projected from the camera and pushed off the surface.

#include "blocks/bbaddons/BBAddons_internal.h"
#include "blocks/common/PolygonClipping.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxMatrix.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/meshes/ZMMesh.h"

#include <bit>
#include <string>
#include <vector>

namespace BBAddons {
namespace {

// Builds a decal in stages driven by CreateDecalBehavior. CameraFrustum brings the view volume
// into the target's local space, CutFaces sorts and clips the faces there, and FillMesh writes the
// result to the new mesh in world space. From then on the work is in world space: welding,
// optional UVs, normals and the offset, in that order, because welding moves positions alone and
// the offset needs finished normals. The enum values are input positions and must match the order
// in CreateCreateDecalPrototype.
enum Parameter { kFrustum, kDecalMaterial, kOffset, kBackfaceCull, kPrelit, kWholeFaces, kGenerateUVs };
enum Local { kDynamic };

// Marks a remap entry that has no new index yet. It cannot clash with a decal that gets built: at
// most 65535 vertices are accepted, so the highest index is 65534.
constexpr WORD kUnused = 0xFFFF;
// Decal vertices are addressed by 16-bit face indices.
constexpr int kMaxDecalVertices = 0xFFFF;

// Ties an outcode bit to the getter of its plane, so that CutFaces can pick the planes to clip
// against by testing bits.
struct ClipPlane {
    DWORD bit;
    const YxPlane &(YxFrustum::*plane)() const;
};
// The fixed clipping order: left, right, near, far, bottom, up.
const ClipPlane kClipOrder[] = {
    {ZMFRUSTUM_LEFT, &YxFrustum::GetLeftPlane},     {ZMFRUSTUM_RIGHT, &YxFrustum::GetRightPlane},
    {ZMFRUSTUM_NEAR, &YxFrustum::GetNearPlane},     {ZMFRUSTUM_FAR, &YxFrustum::GetFarPlane},
    {ZMFRUSTUM_BOTTOM, &YxFrustum::GetBottomPlane}, {ZMFRUSTUM_UP, &YxFrustum::GetUpPlane},
};

// Signed distance when the plane's normal has unit length. Positive means outside the frustum, a
// convention that both the outcodes and the clipper rely on.
float Distance(const YxPlane &iPlane, const YxVector &iP) {
    return DotProduct(iPlane.m_Normal, iP) + iPlane.m_D;
}

YxFrustum CameraFrustum(ZMCamera *iCamera, ZM3dEntity *iTarget) {
    YxVector origin;
    YxVector dir;
    YxVector up;
    YxVector right;
    iCamera->GetPosition(&origin);
    iCamera->GetOrientation(&dir, &up, &right);
    int width = 1;
    int height = 1;
    // The frustum takes height over width, so 4 by 3 gives 0.75. A zero width falls back to 1
    // instead of dividing by it.
    iCamera->GetAspectRatio(width, height);
    YxFrustum frustum(origin, right, up, dir, iCamera->GetFrontPlane(), iCamera->GetBackPlane(),
                      iCamera->GetFov(), width != 0 ? float(height) / float(width) : 1.0f);
    // Moving the frustum into the target's space once lets the mesh positions be tested as they
    // are stored.
    frustum.Transform(iTarget->GetInverseWorldMatrix());
    return frustum;
}

// The faces the frustum keeps: whole ones through the remap table, the
// others clipped into polygons.
struct DecalFaces {
    // Vertices shared by whole faces are stored once, and wholeIndices counts from the start of
    // this list.
    std::vector<YxVector> wholeVertices;
    std::vector<WORD> wholeIndices;
    // Each polygon carries its own corners; those it shares with neighbours stay duplicated until
    // ZMWeldMeshVertices.
    std::vector<XArrayVector> polygons;
    // Running totals that let FillMesh size the mesh before it writes.
    int polygonVertices = 0;
    int triangles = 0;
};

struct DecalOptions {
    BOOL backfaceCull = FALSE;
    BOOL wholeFaces = FALSE;
};

// Sorts each face into one of three fates: dropped, kept whole, or clipped to a polygon. A mesh
// without positions or indices gives an empty result.
DecalFaces CutFaces(ZMMesh *iMesh, const YxFrustum &iFrustum, const DecalOptions &iOptions) {
    DecalFaces faces;
    ZMDWORD stride = 0;
    const void *positions = iMesh->GetPositionsPtr(&stride);
    const WORD *indices = iMesh->GetFacesIndices();
    const int vertexCount = iMesh->GetVertexCount();
    const int faceCount = iMesh->GetFaceCount();
    if (!positions || !indices)
        return faces;
    // Codes are computed per vertex up front, since neighbouring faces share vertices.
    std::vector<DWORD> codes(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
        codes[size_t(i)] = ZMFrustumOutcode(iFrustum, YxStridedRead<YxVector>(positions, int(stride), i));
    std::vector<WORD> remap(static_cast<size_t>(vertexCount), kUnused);
    faces.wholeVertices.reserve(size_t(vertexCount));
    faces.wholeIndices.reserve(size_t(3 * faceCount));
    for (int f = 0; f < faceCount; ++f) {
        const WORD *corner = indices + 3 * f;
        // An index past the vertex count would read beyond codes and remap, so such a face is
        // skipped.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        // A normal pointing the same way as the view direction belongs to a face turned away from
        // the camera. Both vectors are in the target's local space here.
        if (iOptions.backfaceCull && DotProduct(iFrustum.GetDir(), iMesh->GetFaceNormal(f)) > 0)
            continue;
        const DWORD c0 = codes[corner[0]], c1 = codes[corner[1]], c2 = codes[corner[2]];
        // A bit common to the three corners means that the face lies entirely beyond that one
        // plane.
        if ((c0 & c1 & c2) != 0)
            continue;
        // An OR of zero means that no corner is outside. With Whole Faces set, a face that passed
        // the test above is kept uncut even if it reaches out of the view.
        if (iOptions.wholeFaces || (c0 | c1 | c2) == 0) {
            for (int k = 0; k < 3; ++k) {
                WORD &entry = remap[corner[k]];
                if (entry == kUnused) {
                    // The size before the push is the index that the new vertex is about to get.
                    entry = WORD(faces.wholeVertices.size());
                    faces.wholeVertices.push_back(YxStridedRead<YxVector>(positions, int(stride), corner[k]));
                }
                faces.wholeIndices.push_back(entry);
            }
            continue;
        }
        XArrayVector polygon;
        for (int k = 0; k < 3; ++k)
            polygon.PushBack(YxStridedRead<YxVector>(positions, int(stride), corner[k]));
        // Collects the planes on which the corners disagree; the others need no clipping. Corners
        // with codes 0x10, 0 and 0x20 give 0x10 | 0x30 = 0x30, so the polygon is cut by the left
        // and right planes only.
        const DWORD crossed = (c0 ^ c1) | (c0 ^ c2);
        bool kept = true;
        // Each cut works on what the previous one left, and once the polygon is dropped the
        // remaining planes are passed over.
        for (const ClipPlane &clip : kClipOrder)
            if (kept && (crossed & clip.bit))
                kept = ZMClipPolygonToPlane(polygon, (iFrustum.*clip.plane)()) != 0;
        if (!kept)
            continue;
        faces.polygonVertices += polygon.Size();
        // A fan over n corners has n - 2 triangles: a triangle cut to a quad adds 4 vertices and 2
        // triangles.
        faces.triangles += polygon.Size() - 2;
        faces.polygons.push_back(polygon);
    }
    return faces;
}

// Positions in world space, the whole faces' first, then the polygons' as fans.
void FillMesh(ZMMesh *ioMesh, const DecalFaces &iFaces, const YxMatrix &iWorld) {
    const int wholeCount = int(iFaces.wholeVertices.size());
    // The counts are set before any position or index is written, since the setters below address
    // existing slots.
    ioMesh->SetVertexCount(wholeCount + iFaces.polygonVertices);
    ioMesh->SetFaceCount(int(iFaces.wholeIndices.size() / 3) + iFaces.triangles);
    int vertex = 0;
    // Transforms one local position to world space and writes it to the next free slot; the
    // captured counter advances with each call.
    auto place = [&](const YxVector &iLocal) {
        YxVector world;
        Yx3DMultiplyMatrixVector(&world, iWorld, &iLocal);
        ioMesh->SetVertexPosition(vertex++, &world);
    };
    for (const YxVector &p : iFaces.wholeVertices)
        place(p);
    int face = 0;
    // The indices need no shift, because the whole faces' vertices were placed from slot 0 on.
    for (size_t i = 0; i + 2 < iFaces.wholeIndices.size(); i += 3)
        ioMesh->SetFaceVertexIndex(face++, iFaces.wholeIndices[i], iFaces.wholeIndices[i + 1],
                                   iFaces.wholeIndices[i + 2]);
    for (const XArrayVector &polygon : iFaces.polygons) {
        const int base = vertex;
        for (int j = 0; j < polygon.Size(); ++j)
            place(polygon[j]);
        // Fans out from the polygon's first corner. With base 10 and five corners the faces are 10
        // 11 12, 10 12 13 and 10 13 14, which keeps the winding of the corner order.
        for (int j = 0; j + 2 < polygon.Size(); ++j)
            ioMesh->SetFaceVertexIndex(face++, base, base + j + 1, base + j + 2);
    }
}

// u, v of each vertex from where the camera's projection puts it on the view.
void ProjectUVs(ZMMesh *ioMesh, ZMCamera *iCamera) {
    YxMatrix projection;
    iCamera->ComputeProjectionMatrix(projection);
    YxMatrix view;
    // Joins world-to-camera and projection into one matrix. This fits because the decal's
    // positions are already in world space.
    Yx3DMultiplyMatrix4(view, projection, iCamera->GetInverseWorldMatrix());
    ZMDWORD positionStride = 0;
    ZMDWORD uvStride = 0;
    void *positions = ioMesh->GetPositionsPtr(&positionStride);
    void *uvs = ioMesh->GetTextureCoordinatesPtr(&uvStride);
    const int count = ioMesh->GetVertexCount();
    if (!positions || !uvs)
        return;
    std::vector<YxVector4> clip(static_cast<size_t>(count));
    YxStridedData out;
    out.Ptr = clip.data();
    out.Stride = sizeof(YxVector4);
    YxStridedData in;
    in.Ptr = positions;
    in.Stride = int(positionStride);
    Yx3DMultiplyMatrixVector4Strided(out, in, view, count);
    for (int i = 0; i < count; ++i) {
        const YxVector4 &c = clip[size_t(i)];
        // Maps the range -1 to 1 onto 0 to 1 and flips v, so that the top of the view is v = 0.
        // For x = 1, y = 1 and w = 2 the result is u = 0.75 and v = 0.25.
        const float uv[2] = {(c.x / c.w + 1) * 0.5f, (1 - c.y / c.w) * 0.5f};
        YxStridedWrite(uvs, int(uvStride), i, uv);
    }
    // The coordinates were written through a raw pointer, so the mesh has to be told about the
    // change.
    ioMesh->UVChanged();
}

void PushAlongNormals(ZMMesh *ioMesh, float iOffset) {
    // Needs the normals from BuildNormals. The offset is measured in world units, and a negative
    // one moves the vertices to the other side of the surface.
    ZMDWORD normalStride = 0;
    const void *normals = ioMesh->GetNormalsPtr(&normalStride);
    ZMDWORD positionStride = 0;
    const void *positions = ioMesh->GetPositionsPtr(&positionStride);
    if (!normals || !positions)
        return;
    for (int i = 0; i < ioMesh->GetVertexCount(); ++i) {
        // Step i reads and writes vertex i alone, so no moved position enters a later sum.
        const YxVector p = YxStridedRead<YxVector>(positions, int(positionStride), i) +
                           YxStridedRead<YxVector>(normals, int(normalStride), i) * iOffset;
        ioMesh->SetVertexPosition(i, &p);
    }
}

// Compares exactly, without a tolerance: positions that differ slightly remain separate vertices.
struct PositionKey {
    float x, y, z;
    bool operator==(const PositionKey &iOther) const {
        return x == iOther.x && y == iOther.y && z == iOther.z;
    }
};
// XOR ignores the order of the coordinates, so (1, 2, 3) and (3, 2, 1) share a hash and are told
// apart by the key's comparison.
struct PositionHash {
    DWORD operator()(const PositionKey &iKey) const {
        return std::bit_cast<DWORD>(iKey.x) ^ std::bit_cast<DWORD>(iKey.y) ^ std::bit_cast<DWORD>(iKey.z);
    }
};

} // namespace

// Tests the point against three pairs of opposite planes. A point beyond the left and upper planes
// gets 0x10 | 0x40 = 0x50, and one lying exactly on a plane counts as inside it.
DWORD ZMFrustumOutcode(const YxFrustum &iFrustum, const YxVector &iPoint) {
    struct Pair {
        const YxPlane &first;
        DWORD firstBit;
        const YxPlane &second;
        DWORD secondBit;
    };
    const Pair pairs[] = {
        {iFrustum.GetNearPlane(), ZMFRUSTUM_NEAR, iFrustum.GetFarPlane(), ZMFRUSTUM_FAR},
        {iFrustum.GetLeftPlane(), ZMFRUSTUM_LEFT, iFrustum.GetRightPlane(), ZMFRUSTUM_RIGHT},
        {iFrustum.GetBottomPlane(), ZMFRUSTUM_BOTTOM, iFrustum.GetUpPlane(), ZMFRUSTUM_UP},
    };
    DWORD code = 0;
    for (const Pair &pair : pairs) {
        if (Distance(pair.first, iPoint) > 0)
            code |= pair.firstBit;
        else if (Distance(pair.second, iPoint) > 0)
            code |= pair.secondBit;
    }
    return code;
}

// Walks the corners once around, tracking whether the walk is inside, and emits kept corners and
// edge crossings. With distances of -1, 1 and -1, well beyond the tolerance, a triangle becomes a
// quad: two crossings, then the third and the first corner.
int ZMClipPolygonToPlane(XArrayVector &ioPolygon, const YxPlane &iPlane) {
    const int n = ioPolygon.Size();
    if (n < 3)
        return 0;
    XArrayVector out;
    // Leaves room for the two crossings that a cut through a convex polygon adds.
    out.Reserve(n + 2);
    const float d0 = Distance(iPlane, ioPolygon[0]);
    bool inside = d0 <= 0;
    bool changed = false;
    YxVector previous = ioPolygon[0];
    float dPrevious = d0;
    // Handles the edge from the previous corner to iP. The side changes only when iP is at least
    // kClipEpsilon past the plane; a corner just across it is left out without a crossing, which
    // avoids tiny edges.
    auto step = [&](const YxVector &iP, float iD) {
        if (inside) {
            if (iD <= 0) {
                out.PushBack(iP);
            } else if (iD >= kClipEpsilon) {
                out.PushBack(EdgePlaneCrossing(previous, dPrevious, iP, iD));
                inside = false;
            }
            // Even a corner barely outside marks the polygon as changed, because it was not copied
            // to the output.
            changed = changed || iD > 0;
        } else {
            if (iD <= -kClipEpsilon) {
                out.PushBack(EdgePlaneCrossing(previous, dPrevious, iP, iD));
                out.PushBack(iP);
                inside = true;
            }
            changed = true;
        }
        previous = iP;
        dPrevious = iD;
    };
    for (int i = 1; i < n; ++i)
        step(ioPolygon[i], Distance(iPlane, ioPolygon[i]));
    // The first corner comes last: this closes the final edge and emits the corner itself if it is
    // kept. The output thus starts elsewhere, but its cyclic order and winding are the same.
    step(ioPolygon[0], d0);
    // Nothing was cut off, so the caller's polygon stays untouched.
    if (inside && d0 <= 0 && !changed)
        return 1;
    if (out.Size() < 3)
        return 0;
    // Replaced only on this path; when 0 is returned, ioPolygon still holds its old corners.
    ioPolygon = out;
    return 2;
}

void ZMWeldMeshVertices(ZMMesh *ioMesh) {
    const int count = ioMesh->GetVertexCount();
    ZMDWORD stride = 0;
    const void *positions = ioMesh->GetPositionsPtr(&stride);
    if (!positions || count <= 0)
        return;
    // Taken before any slot is overwritten, so both loops below work from the positions as they
    // were.
    std::vector<YxVector> original(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        original[size_t(i)] = YxStridedRead<YxVector>(positions, int(stride), i);
    XHashTable<PositionKey, WORD, PositionHash> unique(count);
    std::vector<WORD> remap(static_cast<size_t>(count), kUnused);
    WORD used = 0;
    for (int i = 0; i < count; ++i) {
        const YxVector &p = original[size_t(i)];
        // Offers the next free index; a position already in the table keeps the index it got
        // first. Positions A, B, A, C give the remap 0, 1, 0, 2 and leave used at 3.
        const auto insertion = unique.Insert(PositionKey{p.x, p.y, p.z}, used);
        remap[size_t(i)] = insertion.it->value;
        if (insertion.added)
            ++used;
    }
    // Duplicates write the same position into the same slot, so the order of writing does not
    // matter.
    for (int i = 0; i < count; ++i)
        ioMesh->SetVertexPosition(remap[size_t(i)], &original[size_t(i)]);
    WORD *faces = ioMesh->GetFacesIndices();
    // An index outside the old vertex range has no remap entry and is left as it is.
    for (int i = 0; faces && i < 3 * ioMesh->GetFaceCount(); ++i)
        faces[i] = faces[i] < count ? remap[faces[i]] : faces[i];
    // Shrinks the mesh last, after the faces have been pointed at the slots that remain.
    ioMesh->SetVertexCount(used);
}

ZMObjectDeclaration *CreateDecalDeclaration() {
    return DeclareBlock({"Create Decal", ZMGUID(0x27b71ada, 0x22191538),
                         "Creates a decal (object and mesh) on the targeted object.",
                         "Mesh Modifications/Creation", ZMCID_3DOBJECT, CreateCreateDecalPrototype});
}

ZMERROR CreateCreateDecalPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Create Decal",
                          {"In"},
                          {"Out"},
                          {{kInput, "Frustum", GUID_CAMERA},
                           {kInput, "Decal Material", GUID_MATERIAL},
                           {kInput, "Offset", GUID_FLOAT, "0.01"},
                           {kInput, "Backface Cull", GUID_BOOL, "FALSE"},
                           {kInput, "Prelit", GUID_BOOL, "TRUE"},
                           {kInput, "Whole Faces", GUID_BOOL, "FALSE"},
                           {kInput, "Generate UVs", GUID_BOOL, "FALSE"},
                           {kSetting, "Dynamic", GUID_BOOL, "TRUE"},
                           {kOutput, "Decal", GUID_3DENTITY}},
                          0x40000,
                          CreateDecalBehavior},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// Without a mesh on the target or a camera, nothing is created. Otherwise the decal object is put
// on the output before the cutting starts, so an empty cut still yields an object, with an empty
// mesh.
int CreateDecalBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZM3dEntity *target = TargetEntity(block);
    ZMMesh *mesh = target ? target->GetCurrentMesh() : nullptr;
    auto *camera = dynamic_cast<ZMCamera *>(block->GetInputParameterObject(kFrustum));
    if (!mesh || !camera)
        return ZMBR_OK;
    auto *material = dynamic_cast<ZMMaterial *>(block->GetInputParameterObject(kDecalMaterial));
    DecalOptions options;
    options.backfaceCull = ReadInput<BOOL>(block, kBackfaceCull, FALSE);
    const BOOL prelit = ReadInput<BOOL>(block, kPrelit, TRUE);
    options.wholeFaces = ReadInput<BOOL>(block, kWholeFaces, FALSE);
    const BOOL generateUVs = ReadInput<BOOL>(block, kGenerateUVs, FALSE);
    const YxFrustum frustum = CameraFrustum(camera, target);
    const ZMDWORD creation = ReadLocal<BOOL>(block, kDynamic, TRUE) ? 0x10 : 0;
    // A target called "Wall" gives the object "Wall_Decal" and the mesh "Wall_DecalMesh".
    const std::string name = std::string(target->GetName() ? target->GetName() : "") + "_Decal";
    auto *decal =
        dynamic_cast<ZM3dEntity *>(iContext.Context->CreateObject(ZMCID_3DOBJECT, name.c_str(), creation));
    auto *decalMesh =
        dynamic_cast<ZMMesh *>(iContext.Context->CreateObject(ZMCID_MESH, (name + "Mesh").c_str(), creation));
    if (!decalMesh || !decal)
        return ZMBR_OK;
    block->SetOutputParameterObject(0, decal);
    if (ZMLevel *level = iContext.Context->GetCurrentLevel())
        level->AddObject(decal);
    YxMatrix identity;
    // FillMesh writes world positions, so the object's own matrix has to be the identity, or the
    // target's transform would be applied on top of another one.
    identity.Identity();
    decal->SetWorldMatrix(identity);
    decal->SetCurrentMesh(decalMesh);
    if (prelit)
        decalMesh->SetLitMode(YX_PRELITMESH);
    const DecalFaces faces = CutFaces(mesh, frustum, options);
    // More vertices than 16-bit face indices reach: the decal stays empty.
    if (int(faces.wholeVertices.size()) + faces.polygonVertices > kMaxDecalVertices)
        return ZMBR_OK;
    FillMesh(decalMesh, faces, target->GetWorldMatrix());
    // Must precede the UVs and normals: it compacts positions alone, so data written earlier for
    // other channels would no longer match its vertices.
    ZMWeldMeshVertices(decalMesh);
    if (generateUVs && decalMesh->GetVertexCount() > 0)
        ProjectUVs(decalMesh, camera);
    // Built on the welded mesh, so that faces meeting at a point share a vertex and its normal,
    // and the offset moves them together without opening gaps.
    decalMesh->BuildNormals();
    const float offset = ReadInput(block, kOffset, 0.01f);
    if (offset != 0)
        PushAlongNormals(decalMesh, offset);
    decalMesh->ApplyGlobalMaterial(material);
    return ZMBR_OK;
}

} // namespace BBAddons
