#pragma once
// What the planar blocks compute on their owner's plane: the matrix that
// flattens a mesh onto the plane from a light, the mirror matrix, the
// rectangle of the owner's box on the plane and the four planes through a
// point and the rectangle's edges; and the render callbacks of the blocks.

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"

#include <cstdint>

#include "render/entities/ZM3dEntity.h"

class ZMMesh;
namespace ZM2_3D {
class ZMRenderContext;
}

namespace Visuals {

// Row vectors, translation in the last row. The plane has the unit normal
// and holds the point; a directional light gives its direction, another
// light its position. A point light's result needs the w division. False,
// with the matrix untouched, for a direction parallel to the plane.
bool ZMPlanarShadowMatrix(const YxVector &iNormal, const YxVector &iPlanePoint, const YxVector &iLight,
                          bool iDirectional, YxMatrix &oMatrix);
// Mirror about the plane of unit normal n at height h = P . n.
YxMatrix ZMReflectionMatrix(const YxVector &iNormal, float iHeight);

// The axis the normal leans on most, comparing signed components: z only
// when strictly the largest, else x when not below y, else y.
int ZMDominantAxis(const YxVector &iNormal);
// The corners (max, max), (max, min), (min, min), (min, max) of the box in
// the two other axes, at the box minimum along the dominant one.
void ZMPlaneRectangle(const YxBbox &iBox, const YxVector &iNormal, YxVector oCorners[4]);
// The world planes through the apex and the edges (2, 1), (3, 2), (4, 3),
// (1, 4) of the owner's rectangle; the rectangle's inside is positive.
void ZMEdgePlanes(ZM3dEntity *iOwner, const YxVector &iNormal, const YxVector &iApex, YxPlane oPlanes[4]);
// The plane as a clip plane's four coefficients.
YxVector4 ZMClipPlane(const YxPlane &iPlane);

// How a planar block confines what it draws to its owner.
enum ZMDiscard { kNoDiscard = 0, kStencilDiscard = 1, kClipDiscard = 2 };
// Stencil when the context has stencil bits, else clip planes when the
// driver offers more than three, else none.
int ZMDiscardMode(ZM2_3D::ZMRenderContext *iRender);
// The mask of the first free stencil bit, marked used; with none free the
// stencil buffer is cleared and bit 0 used.
unsigned ZMTakeStencilBit(ZM2_3D::ZMRenderContext *iRender);

// The value of "Reflected Object" or "Planar Shadow Object" on an entity.
struct ZMGroupMesh {
    int group = 1;
    ZMMesh *mesh = nullptr;
};
ZMGroupMesh ZMReadGroupMesh(ZM3dEntity *iEntity, int iAttribute);

// Each 3D entity other than iSkip that carries the attribute and whose group
// shares a bit with iGroups, with the mesh its value names (or null).
template <class Visit>
void ZMForEachGroupMember(ZMContext *iContext, const char *iAttribute, int iGroups, ZM3dEntity *iSkip,
                          Visit iVisit) {
    ZMAttributeManager *attributes = iContext->GetAttributeManager();
    const int type = attributes->GetAttributeTypeByName(iAttribute);
    if (type < 0)
        return;
    const XObjectPointerArray &carriers = attributes->GetAttributeListPtr(type);
    for (int i = 0; i < carriers.Size(); ++i) {
        auto *entity = dynamic_cast<ZM3dEntity *>(carriers[i]);
        if (!entity || entity == iSkip)
            continue;
        const ZMGroupMesh value = ZMReadGroupMesh(entity, type);
        if (value.group & iGroups)
            iVisit(entity, value.mesh);
    }
}

// A unit copy; the zero vector stays zero.
YxVector ZMUnitNormal(const YxVector &iNormal);
// Whether the viewpoint lies on the normal's side of the owner's plane.
bool ZMViewerInFront(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, const YxVector &iNormal);
// The edge planes as user clip planes 2, 0, 1, 3, all four enabled.
void ZMSetEdgeClipPlanes(ZM2_3D::ZMRenderContext *iRender, const YxPlane iPlanes[4]);

// The one-frame callbacks "Planar Reflection" and "Planar Shadow" give
// their owner, around its drawing, for the behavior of that id; 1.
int ZMPlanarReflectionPreRender(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, ZM_ID iBehavior);
int ZMPlanarShadowPreRender(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner);
int ZMPlanarShadowPostRender(ZM2_3D::ZMRenderContext *iRender, ZM3dEntity *iOwner, ZM_ID iBehavior);

// A behavior's id as a render callback's argument, and back.
inline void *ZMBehaviorArgument(ZM_ID iBehavior) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(iBehavior));
}
inline ZM_ID ZMBehaviorOfArgument(void *iArgument) {
    return ZM_ID(reinterpret_cast<uintptr_t>(iArgument));
}

} // namespace Visuals
