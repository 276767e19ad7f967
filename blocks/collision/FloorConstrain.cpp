// Keeping a circle inside its floor: the floor's outer edges, built once per
// mesh, push the circle back across every edge it overlaps unless another
// floor continues the walkable area there.

#include "blocks/collision/FloorManagerImpl.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>

namespace {

// Faces whose world normal does not look up bound no floor.
constexpr float kUpwards = 1.1920929e-07f;
constexpr float kStepOfRadius = 0.99f;
// A tiny radius would cut a long move into countless steps: the walk stops
// after this many, and the new position is constrained.
constexpr int kMostSteps = 1024;

// An edge of the faces, on the unordered pair of its vertices: how many
// faces use it, and the first such face with the way it runs there.
struct EdgeUse {
    int count;
    int face;
    WORD from;
    WORD to;
};

struct EdgePairHash {
    DWORD operator()(DWORD iPair) const { return (iPair >> 16) * (iPair & 0xFFFF); }
};

DWORD EdgeKey(WORD a, WORD b) {
    return a < b ? (DWORD(a) << 16) | b : (DWORD(b) << 16) | a;
}

// A circle beyond an end of the edge by iBeyond, iDist from its line:
// pushed away from that end until it no longer covers it. TRUE when moved.
BOOL PushFromEnd(float iBeyond, float iDist, float iRadius, float iX, float iZ, YxVector &ioPosition) {
    const float e = iRadius - std::sqrt(iBeyond * iBeyond + iDist * iDist);
    const float dx = ioPosition.x - iX, dz = ioPosition.z - iZ;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(e > 0) || length <= 0)
        return FALSE;
    ioPosition.x += dx * (e / length);
    ioPosition.z += dz * (e / length);
    return TRUE;
}

} // namespace

BOOL FloorManagerImpl::ConstrainToFloor(const YxVector &iOldPosition, const YxVector &iPosition,
                                        float iRadius, YxVector *oPosition, int iExcludeAttribute) {
    const YxVector move = iPosition - iOldPosition;
    const float h = Magnitude(move);
    if (!(h >= iRadius) || !(iRadius > 0))
        return ConstrainToFloor(iPosition, iRadius, oPosition, iExcludeAttribute);
    const float step = iRadius * kStepOfRadius;
    const int steps = int(std::fmin(std::floor(h / step), float(kMostSteps)));
    const YxVector advance = move * (step / h);
    YxVector point = iOldPosition;
    for (int i = 0; i < steps; ++i) {
        point += advance;
        if (ConstrainToFloor(point, iRadius, oPosition, iExcludeAttribute))
            return TRUE;
    }
    return ConstrainToFloor(iPosition, iRadius, oPosition, iExcludeAttribute);
}

BOOL FloorManagerImpl::ConstrainToFloor(const YxVector &iPosition, float iRadius, YxVector *oPosition,
                                        int iExcludeAttribute) {
    ZM3dEntity *floor = ConstrainedFloor(iPosition, iExcludeAttribute);
    if (!floor)
        return FALSE;
    YxVector moved = iPosition;
    if (!PushOut(floor, EdgesOf(floor), iRadius, iExcludeAttribute, moved))
        return FALSE;
    if (oPosition)
        *oPosition = moved;
    return TRUE;
}

ZM3dEntity *FloorManagerImpl::FoundFloor(int iCode, const FloorNearestInfo &iInfo) const {
    if (iCode == ZMFLOOR_NOFLOOR)
        return nullptr;
    ZMObject *floor = m_Context->GetObject(iCode == ZMFLOOR_DOWN ? iInfo.m_Down.m_Floor : iInfo.m_Up.m_Floor);
    return ZMIsChildClassOf(floor, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(floor) : nullptr;
}

ZM3dEntity *FloorManagerImpl::ConstrainedFloor(const YxVector &iPosition, int iExcludeAttribute) {
    FloorNearestInfo info;
    ZM3dEntity *floor = FoundFloor(GetNearestFloors(iPosition, &info), info);
    if (!floor || iExcludeAttribute == -1 || !floor->HasAttribute(iExcludeAttribute))
        return floor;
    floor = FoundFloor(GetNearestFloors(iPosition, &info, floor), info);
    return floor && !floor->HasAttribute(iExcludeAttribute) ? floor : nullptr;
}

const XArray<FloorBorderEdge> &FloorManagerImpl::EdgesOf(ZM3dEntity *iFloor) {
    ZMMesh *mesh = iFloor->GetCurrentMesh();
    BorderEdgeCache::Insertion entry = m_BorderEdges.Insert(mesh, XArray<FloorBorderEdge>());
    if (entry.added) {
        BuildBorderEdges(iFloor, mesh, entry.it->value);
        m_HearsDeletions = TRUE;
    }
    return entry.it->value;
}

void FloorManagerImpl::BuildBorderEdges(ZM3dEntity *iFloor, ZMMesh *iMesh, XArray<FloorBorderEdge> &oEdges) {
    oEdges.Resize(0);
    const YxMatrix &world = iFloor->GetWorldMatrix();
    const YxVector axisX(world[0].x, world[0].y, world[0].z), axisY(world[1].x, world[1].y, world[1].z),
        axisZ(world[2].x, world[2].y, world[2].z);
    const bool mirrored = DotProduct(CrossProduct(axisX, axisY), axisZ) < 0;

    const int faces = iMesh->GetFaceCount();
    const WORD *indices = iMesh->GetFacesIndices();
    // Room for three edges a face without growing: a pool of 3/4 of the buckets.
    XHashTable<DWORD, EdgeUse, EdgePairHash> uses(4 * faces);
    for (int f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k) {
            const WORD from = indices[3 * f + k], to = indices[3 * f + (k + 1) % 3];
            auto use = uses.Insert(EdgeKey(from, to), {1, f, from, to});
            if (!use.added)
                ++use.it->value.count;
        }

    for (auto it = uses.Begin(); it != uses.End(); ++it) {
        const EdgeUse &use = it->value;
        if (use.count != 1)
            continue;
        YxVector local0, local1, p0, p1, normal;
        iMesh->GetVertexPosition(use.from, &local0);
        iMesh->GetVertexPosition(use.to, &local1);
        iFloor->Transform(&p0, &local0);
        iFloor->Transform(&p1, &local1);
        iFloor->TransformVector(&normal, &iMesh->GetFaceNormal(use.face));
        if (normal.y <= kUpwards)
            continue;
        const YxVector e(p1.x - p0.x, 0, p1.z - p0.z);
        YxVector inwards = CrossProduct(normal, e);
        if (mirrored)
            inwards = -inwards;
        inwards.y = 0;
        inwards = Normalize(inwards);
        const float length = std::sqrt(e.x * e.x + e.z * e.z);
        oEdges.PushBack({inwards.x, inwards.z, -(inwards.z * p0.z + inwards.x * p0.x), p0.x, p0.z, p1.x, p1.z,
                         length, 1 / length});
    }
}

BOOL FloorManagerImpl::PushOut(ZM3dEntity *iFloor, const XArray<FloorBorderEdge> &iEdges, float iRadius,
                               int iExcludeAttribute, YxVector &ioPosition) {
    BOOL moved = FALSE;
    for (int i = 0; i < iEdges.Size(); ++i) {
        const FloorBorderEdge &edge = iEdges[i];
        YxVector &p = ioPosition;
        const float dist = edge.m_Nz * p.z + edge.m_Nx * p.x + edge.m_D;
        if (!(dist > 0 && dist < iRadius))
            continue;
        // How far the position lies beyond the first end, along the edge.
        const float u = (edge.m_Z0 - edge.m_Z1) * edge.m_InverseLength * (p.z - edge.m_Z0) +
                        (edge.m_X0 - edge.m_X1) * edge.m_InverseLength * (p.x - edge.m_X0);
        if (u >= iRadius)
            continue;
        if (u >= 0) {
            moved |= PushFromEnd(u, dist, iRadius, edge.m_X0, edge.m_Z0, p);
            continue;
        }
        const float u2 = -(u + edge.m_Length);
        if (u2 >= iRadius)
            continue;
        if (u2 >= 0) {
            moved |= PushFromEnd(u2, dist, iRadius, edge.m_X1, edge.m_Z1, p);
            continue;
        }
        if (NothingAcross(iFloor, edge, iRadius, iExcludeAttribute, p)) {
            p.x += (iRadius - dist) * edge.m_Nx;
            p.z += (iRadius - dist) * edge.m_Nz;
            moved = TRUE;
        }
    }
    return moved;
}

BOOL FloorManagerImpl::NothingAcross(ZM3dEntity *iFloor, const FloorBorderEdge &iEdge, float iRadius,
                                     int iExcludeAttribute, const YxVector &iPosition) {
    const YxVector probe(iPosition.x - iRadius * iEdge.m_Nx, iPosition.y, iPosition.z - iRadius * iEdge.m_Nz);
    FloorNearestInfo info;
    const int code = GetNearestFloors(probe, &info, iFloor);
    if (code == ZMFLOOR_NOFLOOR)
        return TRUE;
    if (iExcludeAttribute == -1)
        return FALSE;
    ZMObject *across = m_Context->GetObject(code == ZMFLOOR_DOWN ? info.m_Down.m_Floor : info.m_Up.m_Floor);
    return ZMIsChildClassOf(across, ZMCID_BEOBJECT) &&
           static_cast<ZMBeObject *>(across)->HasAttribute(iExcludeAttribute);
}
