// The narrow phase: boxes against boxes, a box against faces, faces against
// faces, and the tests of two entities and of their hierarchies built on
// them. Vertices are classified once against the other side's box, and
// every face or line whose vertices all lie beyond one plane of that box is
// skipped before any triangle test.

#include "blocks/collision/CollisionManagerImpl.h"

#include "engine/core/ZMClassRegistry.h"
#include "foundation/containers/XRange.h"
#include "foundation/geometry/YxDistance.h"
#include "foundation/geometry/YxIntersect.h"
#include "foundation/memory/YxMemoryManager.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace {

// Decides whether two entities meet, from plain boxes up to whole hierarchies, and keeps no state
// except the two face indices of the last face hit. The entity test picks one of three primitives
// by precision: box on box, box on faces, or faces and lines on faces and lines. The two face
// primitives bring both sides into one frame before any exact test, and each returns at its first
// hit. The hierarchy tests compare the boxes of whole hierarchies, then the entities themselves,
// then recurse into the children. Stand is applied wherever a box or a hierarchy is asked for.
constexpr float kWiden = 0.001f;
// This scales a squared length. A box diagonal of 10 gives 0.0001 * 100 = 0.01, and two lines
// whose squared distance is below that, so less than 0.1 apart, count as touching.
constexpr float kLineTouch = 0.0001f;
// The four box diagonals, from the lower-numbered corner.
constexpr int kDiagonals[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};

// A character stands for its root body part; null for a character without one.
ZM3dEntity *Stand(ZM3dEntity *iEntity) {
    // Callers rule out null first. An entity that is no character comes back unchanged, so
    // comparing the result with the argument tells whether a replacement took place; BoxOf relies
    // on that.
    if (!ZMIsChildClassOf(iEntity, ZMCID_CHARACTER))
        return iEntity;
    return static_cast<ZMCharacter *>(iEntity)->GetRootBodyPart();
}

// Gives a flat box, such as that of a sprite, some thickness. Without it, rounding in a change of
// frame could put vertices that lie exactly on the other side's surface beyond the box, and their
// faces would be skipped.
YxBbox Widened(const YxBbox &iBox) {
    return YxBbox(iBox.Min - YxVector(kWiden), iBox.Max + YxVector(kWiden));
}

// Bits 4, 2 and 1 of the number choose Max on x, y and z. Corner 5 is Max.x, Min.y, Max.z and its
// opposite is 7 - 5 = 2, which is why each pair in kDiagonals adds up to 7.
YxVector Corner(const YxBbox &iBox, int iCorner) {
    return YxVector(iCorner & 4 ? iBox.Max.x : iBox.Min.x, iCorner & 2 ? iBox.Max.y : iBox.Min.y,
                    iCorner & 1 ? iBox.Max.z : iBox.Min.z);
}

// Where a point lies beyond the box: 2 below and 1 above on x, 8 and 4 on
// y, 16 and 32 on z; 0 inside or on it.
ZMDWORD OutCode(const YxBbox &iBox, const YxVector &iPoint) {
    // Each axis sets at most one bit. For a box from 0 to 1 on every axis, the point (2, -1, 0.5)
    // gets 1 | 8 = 9.
    ZMDWORD code = 0;
    if (iPoint.x < iBox.Min.x)
        code |= 2;
    else if (iPoint.x > iBox.Max.x)
        code |= 1;
    if (iPoint.y < iBox.Min.y)
        code |= 8;
    else if (iPoint.y > iBox.Max.y)
        code |= 4;
    if (iPoint.z < iBox.Min.z)
        code |= 16;
    else if (iPoint.z > iBox.Max.z)
        code |= 32;
    return code;
}

// The segment, the face and its normal must all be given in the same frame. The hit point and
// distance are required by the call but dropped here.
BOOL SegmentMeetsFace(const YxVector &iFrom, const YxVector &iTo, const YxVector &iA, const YxVector &iB,
                      const YxVector &iC, const YxVector &iNormal) {
    YxVector point;
    float distance = 0;
    return YxIntersect::SegmentFace(YxRay(iFrom, iTo), iA, iB, iC, iNormal, point, distance) != 0;
}

// The geometry a face test sees of one entity: its current mesh, or a 3D
// sprite's two-triangle quad.
struct FaceGeometry {
    // The pointers are borrowed. For a mesh they lead into its buffers; for a sprite they lead
    // into this object's own quad and quadFaces, so a copy would still refer to the original
    // object.
    const BYTE *positions = nullptr;
    int stride = 0;
    int vertexCount = 0;
    const WORD *faces = nullptr;
    int faceCount = 0;
    const WORD *lines = nullptr;
    int lineCount = 0;
    ZMMesh *mesh = nullptr;
    YxVector quad[4];
    WORD quadFaces[6] = {0, 1, 2, 0, 2, 3};

    // The stride is in bytes, since a mesh may interleave other data with its positions.
    const YxVector &Vertex(int i) const {
        return *reinterpret_cast<const YxVector *>(positions + i * stride);
    }
    // A null mesh marks the sprite, whose quad lies in the plane z = 0 and so has the z axis as
    // its normal.
    YxVector Normal(int iFace) const { return mesh ? mesh->GetFaceNormal(iFace) : YxVector(0, 0, 1); }
};

// Expects a freshly constructed oGeometry: the sprite branch leaves mesh and the lines at their
// defaults, and Normal depends on mesh being null there. FALSE means there is nothing to test.
BOOL LoadGeometry(ZM3dEntity *iEntity, FaceGeometry &oGeometry) {
    if (ZMIsChildClassOf(iEntity, ZMCID_SPRITE3D)) {
        // The rectangle the sprite shows, which is its local box.
        const YxBbox &box = iEntity->GetBoundingBox(TRUE);
        oGeometry.quad[0] = YxVector(box.Min.x, box.Min.y, 0);
        oGeometry.quad[1] = YxVector(box.Min.x, box.Max.y, 0);
        oGeometry.quad[2] = YxVector(box.Max.x, box.Max.y, 0);
        oGeometry.quad[3] = YxVector(box.Max.x, box.Min.y, 0);
        oGeometry.positions = reinterpret_cast<const BYTE *>(oGeometry.quad);
        oGeometry.stride = sizeof(YxVector);
        oGeometry.vertexCount = 4;
        oGeometry.faces = oGeometry.quadFaces;
        oGeometry.faceCount = 2;
        return TRUE;
    }
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    if (!mesh || mesh->GetVertexCount() == 0)
        return FALSE;
    ZMDWORD stride = 0;
    oGeometry.positions = static_cast<const BYTE *>(mesh->GetPositionsPtr(&stride));
    oGeometry.stride = int(stride);
    oGeometry.vertexCount = mesh->GetVertexCount();
    oGeometry.faces = mesh->GetFacesIndices();
    oGeometry.faceCount = mesh->GetFaceCount();
    oGeometry.lines = mesh->GetLines();
    oGeometry.lineCount = mesh->GetLineCount();
    oGeometry.mesh = mesh;
    return TRUE;
}

// Whether the three (or two) vertices share a side beyond the box.
BOOL AllBeyond(const ZMDWORD *iCodes, const WORD *iIndices, int iCount) {
    // All bits are set so that the first AND keeps the first code whole. Codes 9, 1 and 5 leave 1,
    // all above Max.x. Codes 9 and 6 leave 0 although both points are outside, because the segment
    // between them may still cross the box; 0 means test further, not a hit.
    ZMDWORD shared = ~ZMDWORD(0);
    for (int i = 0; i < iCount; ++i)
        shared &= iCodes[iIndices[i]];
    return shared != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Boxes

BOOL CollisionManagerImpl::BoxOf(ZM3dEntity *iEntity, BOOL iHierarchy, BOOL iLocal, YxBbox &oBox,
                                 const YxMatrix **oMatrix) {
    ZM3dEntity *entity = iEntity ? Stand(iEntity) : nullptr;
    if (!entity)
        return FALSE;
    // A replaced character is measured with its hierarchy whatever the flag says, because the root
    // body part's own box would cover that part alone.
    const BOOL hierarchy = iHierarchy || entity != iEntity;
    oBox = hierarchy ? entity->GetHierarchicalBox(iLocal) : entity->GetBoundingBox(iLocal);
    *oMatrix = &entity->GetWorldMatrix();
    return TRUE;
}

BOOL CollisionManagerImpl::BoxBoxIntersection(ZM3dEntity *iEntity1, BOOL iHierarchy1, BOOL iLocal1,
                                              ZM3dEntity *iEntity2, BOOL iHierarchy2, BOOL iLocal2) {
    YxBbox box1, box2;
    const YxMatrix *matrix1 = nullptr, *matrix2 = nullptr;
    if (!BoxOf(iEntity1, iHierarchy1, iLocal1, box1, &matrix1) ||
        !BoxOf(iEntity2, iHierarchy2, iLocal2, box2, &matrix2))
        return FALSE;
    // World boxes already share their axes, so the matrices are not needed. In the cases below, a
    // local box is turned into an oriented one by its owner's world matrix.
    if (!iLocal1 && !iLocal2)
        return YxIntersect::AABBAABB(box1, box2) != 0;
    if (iLocal1 && !iLocal2)
        return YxIntersect::AABBOBB(box2, YxOBB(box1, *matrix1)) != 0;
    // iLocal2 is TRUE from here on, as the two tests above have taken both cases where it is
    // FALSE.
    if (!iLocal1)
        return YxIntersect::AABBOBB(box1, YxOBB(box2, *matrix2)) != 0;
    return YxIntersect::OBBOBB(YxOBB(box1, *matrix1), YxOBB(box2, *matrix2)) != 0;
}

BOOL CollisionManagerImpl::BoxFaceIntersection(ZM3dEntity *iEntity1, BOOL iHierarchy1, BOOL iLocal1,
                                               ZM3dEntity *iEntity2) {
    YxBbox box;
    const YxMatrix *world1 = nullptr;
    if (!iEntity2 || !BoxOf(iEntity1, iHierarchy1, iLocal1, box, &world1))
        return FALSE;
    ZMMesh *mesh = iEntity2->GetCurrentMesh();
    if (!mesh || mesh->GetFaceCount() == 0 || mesh->GetVertexCount() == 0)
        return FALSE;
    // The mesh is brought to the box, not the box to the mesh, so that the box stays axis-aligned
    // for OutCode and SegmentBox. Stand is repeated to get the frame of the very entity BoxOf
    // measured.
    const YxMatrix &frame = iLocal1 ? Stand(iEntity1)->GetInverseWorldMatrix() : YxMatrix::Identity();
    YxMatrix toFrame;
    Yx3DMultiplyMatrix(toFrame, frame, iEntity2->GetWorldMatrix());

    const int count = mesh->GetVertexCount();
    // One buffer holds a code for each vertex, followed by the transformed vertices; it must
    // outlive the face loop.
    YxScratch scratch(count * int(sizeof(ZMDWORD) + sizeof(YxVector)));
    auto *codes = static_cast<ZMDWORD *>(scratch.GetData());
    auto *points = reinterpret_cast<YxVector *>(codes + count);
    ZMDWORD stride = 0;
    void *positions = mesh->GetPositionsPtr(&stride);
    Yx3DMultiplyMatrixVectorStrided(YxStridedData(points, sizeof(YxVector)),
                                    YxStridedData(positions, int(stride)), toFrame, count);
    ZMDWORD shared = ~ZMDWORD(0);
    for (int i = 0; i < count; ++i) {
        codes[i] = OutCode(box, points[i]);
        shared &= codes[i];
    }
    // A bit left in every code puts the whole mesh beyond one plane of the box, so no face can
    // reach it.
    if (shared)
        return FALSE;

    const WORD *indices = mesh->GetFacesIndices();
    for (int face = 0; face < mesh->GetFaceCount(); ++face) {
        const WORD *corner = indices + 3 * face;
        // Code 0 is a vertex inside or on the box, which settles the matter without an edge test.
        if (!codes[corner[0]] || !codes[corner[1]] || !codes[corner[2]])
            return TRUE;
        if (AllBeyond(codes, corner, 3))
            continue;
        const YxVector &v0 = points[corner[0]], &v1 = points[corner[1]], &v2 = points[corner[2]];
        if (YxIntersect::SegmentBox(YxRay(v0, v1), box) || YxIntersect::SegmentBox(YxRay(v1, v2), box) ||
            YxIntersect::SegmentBox(YxRay(v0, v2), box))
            return TRUE;
        // A face larger than the box may cut it with no edge inside: the
        // diagonal most across the face's plane then crosses the face.
        YxVector normal;
        Yx3DRotateVector(&normal, toFrame, &mesh->GetFaceNormal(face));
        // For a unit cube and the normal (1, 1, 1), diagonal 0 to 7 gives 3 and the other three
        // give 1, so the first is chosen. Starting bestDot at -1 lets the first diagonal win even
        // when its product is 0.
        int best = 0;
        float bestDot = -1;
        for (int d = 0; d < 4; ++d) {
            const float dot =
                std::fabs(DotProduct(Corner(box, kDiagonals[d][1]) - Corner(box, kDiagonals[d][0]), normal));
            if (dot > bestDot) {
                bestDot = dot;
                best = d;
            }
        }
        if (SegmentMeetsFace(Corner(box, kDiagonals[best][0]), Corner(box, kDiagonals[best][1]), v0, v1, v2,
                             normal))
            return TRUE;
    }
    return FALSE;
}

// Runs four passes: faces on faces, the second entity's lines on the first's faces, the first's
// lines on the second's faces, and lines on lines. The exact tests all take place in the first
// entity's frame.
BOOL CollisionManagerImpl::FaceFaceIntersection(ZM3dEntity *iEntity1, ZM3dEntity *iEntity2) {
    if (!iEntity1 || !iEntity2)
        return FALSE;
    const YxBbox worldA = iEntity1->GetBoundingBox(FALSE);
    if (!YxIntersect::AABBAABB(Widened(worldA), Widened(iEntity2->GetBoundingBox(FALSE))))
        return FALSE;
    FaceGeometry a, b;
    if (!LoadGeometry(iEntity1, a) || !LoadGeometry(iEntity2, b))
        return FALSE;
    // Read from right to left: out of the second entity's frame into the world, then into the
    // first's.
    const YxMatrix bToA = iEntity1->GetInverseWorldMatrix() * iEntity2->GetWorldMatrix();
    const YxMatrix aToB = iEntity2->GetInverseWorldMatrix() * iEntity1->GetWorldMatrix();
    YxBbox boxBInA, boxAInB;
    boxBInA.TransformFrom(Widened(iEntity2->GetBoundingBox(TRUE)), bToA);
    boxAInB.TransformFrom(Widened(iEntity1->GetBoundingBox(TRUE)), aToB);

    // The buffer is laid out as A's codes, B's codes, then B's vertices in A's frame; the pointers
    // below follow that order.
    YxScratch scratch((a.vertexCount + b.vertexCount) * int(sizeof(ZMDWORD)) +
                      b.vertexCount * int(sizeof(YxVector)));
    auto *codesA = static_cast<ZMDWORD *>(scratch.GetData());
    ZMDWORD *codesB = codesA + a.vertexCount;
    auto *pointsB = reinterpret_cast<YxVector *>(codesB + b.vertexCount);
    for (int i = 0; i < a.vertexCount; ++i)
        codesA[i] = OutCode(boxBInA, a.Vertex(i));
    for (int i = 0; i < b.vertexCount; ++i) {
        // The shift moves B's bits clear of A's. AllBeyond combines codes of one side only, so its
        // answer is the same with or without it.
        codesB[i] = OutCode(boxAInB, b.Vertex(i)) << 8;
        Yx3DMultiplyMatrixVector(&pointsB[i], bToA, &b.Vertex(i));
    }
    auto faceA = [&](int f, int k) -> const YxVector & { return a.Vertex(a.faces[3 * f + k]); };
    auto faceB = [&](int f, int k) -> const YxVector & { return pointsB[b.faces[3 * f + k]]; };
    auto normalB = [&](int f) {
        YxVector normal;
        const YxVector local = b.Normal(f);
        Yx3DRotateVector(&normal, bToA, &local);
        return normal;
    };

    // B is the outer loop so that its normal is rotated once for each face that survives, not once
    // for each pair.
    for (int fb = 0; fb < b.faceCount; ++fb) {
        if (AllBeyond(codesB, b.faces + 3 * fb, 3))
            continue;
        const YxVector nb = normalB(fb);
        for (int fa = 0; fa < a.faceCount; ++fa) {
            if (AllBeyond(codesA, a.faces + 3 * fa, 3))
                continue;
            if (YxIntersect::FaceFace(faceA(fa, 0), faceA(fa, 1), faceA(fa, 2), a.Normal(fa), faceB(fb, 0),
                                      faceB(fb, 1), faceB(fb, 2), nb)) {
                // Only this pass writes the two indices. A hit by a line, or no hit, leaves them
                // as an earlier call set them.
                m_LastTouchingFace = fa;
                m_LastTouchedFace = fb;
                return TRUE;
            }
        }
    }
    for (int fa = 0; fa < a.faceCount && b.lineCount; ++fa) {
        if (AllBeyond(codesA, a.faces + 3 * fa, 3))
            continue;
        for (int l = 0; l < b.lineCount; ++l)
            if (!AllBeyond(codesB, b.lines + 2 * l, 2) &&
                SegmentMeetsFace(pointsB[b.lines[2 * l]], pointsB[b.lines[2 * l + 1]], faceA(fa, 0),
                                 faceA(fa, 1), faceA(fa, 2), a.Normal(fa)))
                return TRUE;
    }
    // Both remaining passes need lines of A.
    if (!a.lineCount)
        return FALSE;
    for (int fb = 0; fb < b.faceCount; ++fb) {
        if (AllBeyond(codesB, b.faces + 3 * fb, 3))
            continue;
        const YxVector nb = normalB(fb);
        for (int l = 0; l < a.lineCount; ++l)
            if (!AllBeyond(codesA, a.lines + 2 * l, 2) &&
                SegmentMeetsFace(a.Vertex(a.lines[2 * l]), a.Vertex(a.lines[2 * l + 1]), faceB(fb, 0),
                                 faceB(fb, 1), faceB(fb, 2), nb))
                return TRUE;
    }
    // Two segments in space hardly ever cross exactly, so this pass accepts a small gap, scaled to
    // the size of the first entity's unwidened world box.
    const float touch = kLineTouch * SquareMagnitude(worldA.Max - worldA.Min);
    for (int la = 0; la < a.lineCount; ++la) {
        if (AllBeyond(codesA, a.lines + 2 * la, 2))
            continue;
        const YxRay lineA(a.Vertex(a.lines[2 * la]), a.Vertex(a.lines[2 * la + 1]));
        for (int lb = 0; lb < b.lineCount; ++lb)
            if (!AllBeyond(codesB, b.lines + 2 * lb, 2) &&
                YxDistance::SegmentSegmentSquareDistance(
                    lineA, YxRay(pointsB[b.lines[2 * lb]], pointsB[b.lines[2 * lb + 1]])) < touch)
                return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Entities and hierarchies

BOOL CollisionManagerImpl::IsInCollision(ZM3dEntity *iEntity, int iPrecision1, ZM3dEntity *iEntity2,
                                         int iPrecision2) {
    // Combining the two values lets ZMCOLLISION_NONE on one side take the other's precision: 0 | 2
    // tests faces on both. Two zeros reach the default and never collide.
    switch (iPrecision1 | iPrecision2) {
    case ZMCOLLISION_BOX:
        return BoxBoxIntersection(iEntity, FALSE, FALSE, iEntity2, FALSE, FALSE);
    case ZMCOLLISION_FACE:
        return FaceFaceIntersection(iEntity, iEntity2);
    case ZMCOLLISION_BOX | ZMCOLLISION_FACE:
        // The box side, in its owner's frame, against the other's faces.
        return iPrecision1 & ZMCOLLISION_BOX ? BoxFaceIntersection(iEntity, FALSE, TRUE, iEntity2)
                                             : BoxFaceIntersection(iEntity2, FALSE, TRUE, iEntity);
    default:
        return FALSE;
    }
}

ZM3dEntity *CollisionManagerImpl::IsInCollisionWithHierarchy(ZM3dEntity *iEntity, int iPrecision1,
                                                             ZM3dEntity *iEntity2, int iPrecision2) {
    ZM3dEntity *other = iEntity2 ? Stand(iEntity2) : nullptr;
    // The box of the whole hierarchy is tested first, so a branch out of reach is dropped without
    // visiting its children.
    if (!iEntity || !other || !BoxBoxIntersection(iEntity, FALSE, FALSE, other, TRUE, FALSE))
        return nullptr;
    // The result is the entity after Stand, so a touched character is reported as its root body
    // part.
    if (IsInCollision(iEntity, iPrecision1, other, iPrecision2))
        return other;
    for (int c = 0; c < other->GetChildrenCount(); ++c)
        if (ZM3dEntity *part =
                IsInCollisionWithHierarchy(iEntity, iPrecision1, other->GetChild(c), iPrecision2))
            return part;
    return nullptr;
}

BOOL CollisionManagerImpl::IsHierarchyInCollisionWithHierarchy(ZM3dEntity *iEntity, int iPrecision1,
                                                               ZM3dEntity *iEntity2, int iPrecision2,
                                                               ZM3dEntity **oSub, ZM3dEntity **oSubObstacle) {
    ZM3dEntity *entity = iEntity ? Stand(iEntity) : nullptr;
    ZM3dEntity *other = iEntity2 ? Stand(iEntity2) : nullptr;
    if (!entity || !other || !BoxBoxIntersection(entity, TRUE, FALSE, other, TRUE, FALSE))
        return FALSE;
    if (ZM3dEntity *part = IsInCollisionWithHierarchy(entity, iPrecision1, other, iPrecision2)) {
        if (oSub)
            *oSub = entity;
        if (oSubObstacle)
            *oSubObstacle = part;
        return TRUE;
    }
    // Each child starts again at the top of the other hierarchy. The outputs are written only by
    // the call that finds the hit, and stay untouched when the answer is FALSE.
    for (int c = 0; c < entity->GetChildrenCount(); ++c)
        if (IsHierarchyInCollisionWithHierarchy(entity->GetChild(c), iPrecision1, other, iPrecision2, oSub,
                                                oSubObstacle))
            return TRUE;
    return FALSE;
}
