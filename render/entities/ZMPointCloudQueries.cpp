// Spatial queries of the packed octree into selections, and the ray pick.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/geometry/YxDistance.h"
#include "foundation/geometry/YxIntersect.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMPointCloud.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

using namespace ZMCloudTree;

namespace {

// What Walk does with an inner cell: skip drops the subtree, partial descends into its children,
// whole takes its points with no further test. A shape that cannot decide may answer partial,
// which costs time but not correctness, because leaf points are then tested one by one.
enum CellTest { CELL_SKIP, CELL_PARTIAL, CELL_WHOLE };

float SquareLength(const YxVector &v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

bool SameBox(const YxBbox &a, const YxBbox &b) {
    return a.Min == b.Min && a.Max == b.Max;
}

// Holds a reference, not a copy, so the box passed to the query must outlive the walk. The other
// shapes work the same way.
struct BoxShape {
    const YxBbox &Box;
    CellTest Cell(const CloudCell &iCell) const {
        const YxBbox cell = iCell.Box();
        // Containment is tested before overlap, since a contained cell also overlaps and would
        // otherwise come out as partial.
        if (Box.IsBoxInside(cell))
            return CELL_WHOLE;
        return YxIntersect::AABBAABB(Box, cell) ? CELL_PARTIAL : CELL_SKIP;
    }
    BOOL Point(const YxVector &p) const { return Box.VectorIn(p); }
};

struct OBoxShape {
    const YxOBB &Box;
    CellTest Cell(const CloudCell &iCell) const {
        const YxBbox cell = iCell.Box();
        if (Box.IsBoxInside(cell))
            return CELL_WHOLE;
        return YxIntersect::AABBOBB(cell, Box) ? CELL_PARTIAL : CELL_SKIP;
    }
    BOOL Point(const YxVector &p) const { return Box.VectorIn(p); }
};

// A sphere is convex, so a cell whose eight corners all lie in it lies in it entirely. A corner
// exactly on the surface still counts as inside.
struct SphereShape {
    const YxSphere &Sphere;
    CellTest Cell(const CloudCell &iCell) const {
        const YxBbox cell = iCell.Box();
        if (!YxIntersect::SphereAABB(Sphere, cell))
            return CELL_SKIP;
        YxVector corners[8];
        cell.TransformTo(corners, YxMatrix::Identity());
        for (const YxVector &corner : corners)
            if (SquareLength(corner - Sphere.m_Center) > Sphere.m_Radius * Sphere.m_Radius)
                return CELL_PARTIAL;
        return CELL_WHOLE;
    }
    BOOL Point(const YxVector &p) const { return Sphere.IsPointInside(p); }
};

// Judges the cell by the signed distance from its centre to the cone, negative inside.
struct ConeShape {
    const YxCone &Cone;
    CellTest Cell(const CloudCell &iCell) const {
        const float d = Cone.Distance(iCell.Min + iCell.Size * 0.5f);
        const float diagonal = SquareLength(iCell.Size);
        // The centre must be further from the surface than the full cell diagonal, twice what is
        // needed, so the answer errs towards partial. For a unit cell the squared diagonal is 3: d
        // = 1.8 gives 3.24 and decides the cell, while d = 1 leaves it partial although its
        // corners are just 0.87 from the centre.
        if (d * d > diagonal)
            return d < 0.0f ? CELL_WHOLE : CELL_SKIP;
        return CELL_PARTIAL;
    }
    BOOL Point(const YxVector &p) const { return Cone.IsPointInside(p); }
};

// The face planes of a convex object; the planes that already hold a cell
// are not tested again below it.
struct ConvexShape {
    const YxOBB &Box;
    const std::vector<YxPlane> &Planes;
    // One list of plane indices per depth. Active[Depth] holds the planes still undecided for the
    // current cell, and Cell writes the list its children will read to Active[Depth + 1]. Siblings
    // reuse that slot, hence the clear before filling.
    std::vector<std::vector<int>> &Active;
    int Depth = 0;

    CellTest Cell(const CloudCell &iCell) {
        const YxBbox cell = iCell.Box();
        if (!YxIntersect::AABBOBB(cell, Box))
            return CELL_SKIP;
        std::vector<int> &next = Active[Depth + 1];
        next.clear();
        // A plane is dropped when the cell lies wholly on its negative side. A cell wholly on the
        // positive side keeps the plane and is reported as partial, and its points are then
        // rejected in Point.
        for (int plane : Active[Depth])
            if (!(Planes[plane].Classify(cell) < 0.0f))
                next.push_back(plane);
        return next.empty() ? CELL_WHOLE : CELL_PARTIAL;
    }
    // Reads the list at the current depth, so it gives the right answer only while Depth matches
    // the parent of the leaf being visited. Points on a plane are accepted.
    BOOL Point(const YxVector &p) const {
        for (int plane : Active[Depth])
            if (Planes[plane].Classify(p) > 0.0f)
                return FALSE;
        return TRUE;
    }
};

// Turns an axis-aligned box into an oriented one under a matrix whose rows are the axes. Scale
// moves from the axes into the extents: a half size of 2 with row (0, 3, 0) gives axis (0, 1, 0)
// and extent 6. A zero row is kept as it is to avoid dividing by zero, and its extent becomes 0.
YxOBB OrientedBox(const YxBbox &iBox, const YxMatrix &iMatrix) {
    YxOBB box;
    const YxVector centre = (iBox.Min + iBox.Max) * 0.5f;
    Yx3DMultiplyMatrixVector(&box.m_Center, iMatrix, &centre);
    const YxVector half = (iBox.Max - iBox.Min) * 0.5f;
    const float halves[3] = {half.x, half.y, half.z};
    for (int axis = 0; axis < 3; ++axis) {
        const YxVector row(iMatrix[axis].x, iMatrix[axis].y, iMatrix[axis].z);
        const float length = std::sqrt(SquareLength(row));
        box.m_Axis[axis] = length > 0.0f ? row * (1.0f / length) : row;
        box.m_Extents[axis] = halves[axis] * length;
    }
    return box;
}

// Hook by which Walk tells a shape that it goes down or up a level. It does nothing for shapes
// without per-depth state; ConvexShape moves its Depth so that children read the list their
// parent's Cell call has just filled.
template <class Shape> struct ShapeDepth {
    static void Enter(Shape &) {}
    static void Leave(Shape &) {}
};
template <> struct ShapeDepth<ConvexShape> {
    static void Enter(ConvexShape &s) { ++s.Depth; }
    static void Leave(ConvexShape &s) { --s.Depth; }
};

} // namespace

namespace {

// Recursive descent shared by the shape queries. Leaves are handled before the cell test, so their
// points are tested directly. The full check stops the descent between nodes and between children,
// not in the middle of a ForEachPoint run.
template <class Shape>
void Walk(const ZM3dPointCloud &iCloud, const CloudRecord &iRecord, const CloudCell &iCell, Shape &ioShape,
          CloudSelection *iSelection) {
    if (iSelection->IsFull())
        return;
    if (!IsInner(iRecord)) {
        iCloud.ForEachPoint(iRecord, iCell, [&](const YxVector &p, const CloudRecord &r) {
            if (ioShape.Point(p))
                iSelection->AddPoint(p, PointIndex(r));
        });
        return;
    }
    const CellTest test = ioShape.Cell(iCell);
    if (test == CELL_SKIP)
        return;
    if (test == CELL_WHOLE) {
        iCloud.ForEachPoint(iRecord, iCell, [&](const YxVector &p, const CloudRecord &r) {
            iSelection->AddPoint(p, PointIndex(r));
        });
        return;
    }
    // Must come after Cell, which fills the list for the next depth, and must be paired with
    // Leave. The loop below ends early without returning, so Leave is reached even when the
    // selection fills up.
    ShapeDepth<Shape>::Enter(ioShape);
    // Children are stored packed in octant order with no gaps, so the pointer advances only for
    // set mask bits. With mask 00000101, octant 0 is child[0] and octant 2 is child[1].
    const CloudRecord *child = Ref(iRecord);
    for (int o = 0; o < 8 && !iSelection->IsFull(); ++o)
        if (ChildMask(iRecord) & (1u << o))
            Walk(iCloud, *child++, iCell.Child(o), ioShape, iSelection);
    ShapeDepth<Shape>::Leave(ioShape);
}

} // namespace

// Returns the points gained by this walk, not the size of the selection: going from 40 points to
// 55 gives 15. The caller has to make sure that m_Root is not null.
template <class Shape> int ZM3dPointCloud::RunQuery(Shape iShape, CloudSelection *iSelection) {
    const int before = iSelection->GetPointCount();
    const CloudCell root{LocalBox().Min, LocalBox().Max - LocalBox().Min};
    Walk(*this, *m_Root, root, iShape, iSelection);
    return iSelection->GetPointCount() - before;
}

// The box is in the cloud's local space, the space of the root cell. The result is the number of
// points added, or the current count when a repeated query is answered from the selection.
int ZM3dPointCloud::SelectBox(const YxBbox &iBox, CloudSelection *iSelection, BOOL iClearSelection) {
    if (!m_Root || !iSelection)
        return 0;
    // Repeating the last box with the clear flag returns what the selection already holds. The
    // comparison covers the query kind and the box, not the cloud's contents. Without the clear
    // flag the walk is run again.
    if (iClearSelection && iSelection->GetLastQuery() == CLOUDQUERY_BOX &&
        SameBox(iSelection->m_LastBox, iBox))
        return iSelection->GetPointCount();
    iSelection->StartQuery(CLOUDQUERY_BOX, iClearSelection);
    iSelection->m_LastBox = iBox;
    return RunQuery(BoxShape{iBox}, iSelection);
}

int ZM3dPointCloud::SelectBox(const YxOBB &iOBox, CloudSelection *iSelection, BOOL iClearSelection) {
    if (!m_Root || !iSelection)
        return 0;
    if (iClearSelection && iSelection->GetLastQuery() == CLOUDQUERY_OBB && iSelection->m_LastOBox == iOBox)
        return iSelection->GetPointCount();
    iSelection->StartQuery(CLOUDQUERY_OBB, iClearSelection);
    iSelection->m_LastOBox = iOBox;
    return RunQuery(OBoxShape{iOBox}, iSelection);
}

int ZM3dPointCloud::SelectSphere(const YxSphere &iSphere, CloudSelection *iSelection, BOOL iClearSelection) {
    if (!m_Root || !iSelection)
        return 0;
    const YxSphere &last = iSelection->m_LastSphere;
    if (iClearSelection && iSelection->GetLastQuery() == CLOUDQUERY_SPHERE &&
        last.m_Center == iSphere.m_Center && last.m_Radius == iSphere.m_Radius)
        return iSelection->GetPointCount();
    iSelection->StartQuery(CLOUDQUERY_SPHERE, iClearSelection);
    iSelection->m_LastSphere = iSphere;
    return RunQuery(SphereShape{iSphere}, iSelection);
}

int ZM3dPointCloud::SelectCone(const YxCone &iCone, CloudSelection *iSelection, BOOL iClearSelection) {
    if (!m_Root || !iSelection)
        return 0;
    const YxCone &last = iSelection->m_LastCone;
    if (iClearSelection && iSelection->GetLastQuery() == CLOUDQUERY_CONE && last.m_Origin == iCone.m_Origin &&
        last.m_Direction == iCone.m_Direction && last.m_CosTheta == iCone.m_CosTheta &&
        last.m_SinTheta == iCone.m_SinTheta)
        return iSelection->GetPointCount();
    iSelection->StartQuery(CLOUDQUERY_CONE, iClearSelection);
    iSelection->m_LastCone = iCone;
    return RunQuery(ConeShape{iCone}, iSelection);
}

int ZM3dPointCloud::SelectConvexObject(ZM3dEntity *iEnt, CloudSelection *iSelection, BOOL iClearSelection) {
    if (!iEnt || !iSelection || !m_Root || !iEnt->GetCurrentMesh())
        return 0;
    // Reached only after the checks, so a null or meshless entity leaves the selection as it was.
    // There is no repeat shortcut here: the entity's mesh or position may differ from the last
    // call.
    iSelection->StartQuery(CLOUDQUERY_CONVEX, iClearSelection);
    return SelectConvexInto(iEnt, iSelection);
}

// Selects in two stages: a box query into the scratch selection rejects objects that hold no
// points, then the face planes decide. It does not start a query on iSelection, which lets the
// group version call it repeatedly.
int ZM3dPointCloud::SelectConvexInto(ZM3dEntity *iEnt, CloudSelection *iSelection) {
    ZMMesh *mesh = iEnt->GetCurrentMesh();
    if (!mesh || !m_ScratchSelection)
        return 0;
    YxMatrix toCloud;
    // Takes the entity's local space through the world into the cloud's local space, where the
    // cells and points are.
    Yx3DMultiplyMatrix(toCloud, GetInverseWorldMatrix(), iEnt->GetWorldMatrix());
    const YxBbox &box = iEnt->GetBoundingBox(TRUE);
    const YxOBB obox = OrientedBox(box, toCloud);
    if (SelectBox(obox, m_ScratchSelection, TRUE) == 0 && m_ScratchSelection->GetPointCount() == 0)
        return 0;
    std::vector<YxPlane> planes(mesh->GetFaceCount());
    for (int f = 0; f < mesh->GetFaceCount(); ++f) {
        YxVector normal, point;
        const YxVector faceNormal = mesh->GetFaceNormal(f);
        // Face normals have to point out of the object, because ConvexShape rejects points on the
        // positive side.
        Yx3DRotateVector(&normal, toCloud, &faceNormal);
        const YxVector vertex = mesh->GetFaceVertex(f, 0);
        Yx3DMultiplyMatrixVector(&point, toCloud, &vertex);
        planes[f].Create(Normalize(normal), point);
    }
    iSelection->m_LastOBox = obox;
    // Sized before the walk so that Cell can write one slot past the current depth without growing
    // the outer vector. Slot 0 starts with every face.
    std::vector<std::vector<int>> active(GetLevelCount() + 2);
    for (int f = 0; f < mesh->GetFaceCount(); ++f)
        active[0].push_back(f);
    ConvexShape shape{obox, planes, active};
    const int before = iSelection->GetPointCount();
    const CloudCell root{LocalBox().Min, LocalBox().Max - LocalBox().Min};
    Walk(*this, *m_Root, root, shape, iSelection);
    return iSelection->GetPointCount() - before;
}

int ZM3dPointCloud::SelectConvexObjectGroup(const XObjectPointerArray &iObjects, CloudSelection *iSelection,
                                            BOOL iClearSelection) {
    if (!iSelection || !m_Root)
        return 0;
    // Started once for the whole group, so a later object does not clear the points of an earlier
    // one.
    iSelection->StartQuery(CLOUDQUERY_GROUP, iClearSelection);
    int added = 0;
    for (int i = 0; i < iObjects.Size(); ++i)
        if (ZMIsChildClassOf(iObjects[i], ZMCID_3DENTITY)) {
            ZM3dEntity *entity = static_cast<ZM3dEntity *>(iObjects[i]);
            if (entity->GetCurrentMesh())
                added += SelectConvexInto(entity, iSelection);
        }
    iSelection->m_LastQuery = CLOUDQUERY_GROUP;
    return added;
}

// A null group becomes an empty list, so the query is still started, with the caller's clear flag,
// and 0 is returned.
int ZM3dPointCloud::SelectConvexObjectGroup(ZMGroup *iGroup, CloudSelection *iSelection,
                                            BOOL iClearSelection) {
    XObjectPointerArray objects;
    if (iGroup)
        for (int i = 0; i < iGroup->GetObjectCount(); ++i)
            objects.PushBack(iGroup->GetObject(i));
    return SelectConvexObjectGroup(objects, iSelection, iClearSelection);
}

// Picking.

int ZM3dPointCloud::RayPick(const YxVector &iStart, const YxVector &iEnd, BOOL iSegment, YxVector &oPoint,
                            float &oDist2, int &oIndex) {
    const YxRay ray(iStart, iEnd);
    const float r = m_PickingPrecision;
    oDist2 = 1e20f;
    const auto visitPoint = [&](const YxVector &p, const CloudRecord &record) {
        const float line = iSegment ? YxDistance::PointSegmentSquareDistance(p, ray)
                                    : YxDistance::PointRaySquareDistance(p, ray);
        const float origin = SquareLength(p - iStart);
        // oDist2 doubles as the best distance so far. With a precision of 0.5, a point 0.4 from
        // the line passes as 0.16 < 0.25. Both tests are strict, so the first of two equally near
        // points wins and a precision of 0 picks nothing.
        if (line < r * r && origin < oDist2) {
            oPoint = p;
            oDist2 = origin;
            oIndex = PointIndex(record);
            return TRUE;
        }
        return FALSE;
    };
    // A lambda cannot name itself, so it receives itself as the first argument to recurse.
    const auto walk = [&](auto &self, const CloudRecord &iRecord, const CloudCell &iCell) -> BOOL {
        if (!IsInner(iRecord)) {
            BOOL hit = FALSE;
            // The visit stands before the "or" on purpose: the other way round, a first hit would
            // short-circuit and later, nearer points would go unseen. The child loop below has the
            // same order for the same reason.
            ForEachPoint(iRecord, iCell,
                         [&](const YxVector &p, const CloudRecord &rec) { hit = visitPoint(p, rec) || hit; });
            return hit;
        }
        YxBbox cell = iCell.Box();
        // The cell grows by the precision on each side, because a point near its face can be
        // within reach of a ray that misses the cell itself.
        cell.Min = cell.Min - YxVector(r, r, r);
        cell.Max = cell.Max + YxVector(r, r, r);
        float entry = 0.0f;
        if (!cell.VectorIn(iStart)) {
            YxVector in;
            const int met =
                iSegment ? YxIntersect::SegmentBox(ray, cell, in) : YxIntersect::RayBox(ray, cell, in);
            if (met <= 0)
                return FALSE;
            entry = SquareLength(in - iStart);
        }
        // An accepted point is at least as far from the start as the place where the ray enters
        // the grown cell. With a best squared distance of 25, a cell entered at distance 6 (36)
        // cannot improve it and is dropped.
        if (entry >= oDist2)
            return FALSE;
        BOOL hit = FALSE;
        const CloudRecord *child = Ref(iRecord);
        for (int o = 0; o < 8; ++o)
            if (ChildMask(iRecord) & (1u << o))
                hit = self(self, *child++, iCell.Child(o)) || hit;
        return hit;
    };
    const CloudCell root{LocalBox().Min, LocalBox().Max - LocalBox().Min};
    return walk(walk, *m_Root, root) ? 1 : 0;
}

int ZM3dPointCloud::SelectPoint(ZM2_3D::ZMRenderContext *iContext, const Yx2DVector &iPoint,
                                CloudSelection *iSelection, BOOL iClearSelection) {
    if (!m_Root || !iSelection || !iContext)
        return 0;
    iSelection->StartQuery(CLOUDQUERY_POINT, iClearSelection);
    YxVector v;
    iContext->ScreenToViewpoint(iPoint, &v);
    // In perspective the ray leaves the eye, the origin of view space; otherwise it starts at
    // depth 0 with the screen point's own x and y, parallel to the view axis.
    const YxVector start = iContext->IsPerspective() ? YxVector(0, 0, 0) : YxVector(v.x, v.y, 0);
    // RayPick is called with iSegment FALSE, so this end gives the ray its direction and does not
    // limit its length.
    const YxVector end = start + (v - start) * 2.0f;
    ZM3dEntity *viewpoint = iContext->GetViewpoint();
    YxVector local1, local2;
    InverseTransform(&local1, &start, viewpoint);
    InverseTransform(&local2, &end, viewpoint);
    YxVector point;
    float dist2 = 0.0f;
    int index = -1;
    if (!RayPick(local1, local2, FALSE, point, dist2, index))
        return 0;
    // The result is 0 on a miss and also when AddPoint reports that nothing was added.
    return iSelection->AddPoint(point, index) ? 1 : 0;
}
