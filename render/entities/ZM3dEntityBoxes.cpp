/*
 * Computes an entity's local and world boxes afresh on each request, and the box around its whole
 * hierarchy on demand. Both getters run UpdateBox first, and the hierarchical one then merges in
 * the world boxes of its descendants. The returned references are to members that later calls
 * overwrite.
 */
#include "render/entities/ZM3dEntity.h"

#include "render/meshes/ZMMesh.h"

void ZM3dEntity::UpdateBox(BOOL) {
    if (!m_CurrentMesh) {
        const YxVector position(m_World[3].x, m_World[3].y, m_World[3].z);
        m_WorldBox = YxBbox(position, position);
        m_LocalBox = YxBbox(YxVector(0, 0, 0), YxVector(0, 0, 0));
        m_MoveableFlags &= ~YX_MOVEABLE_BOXVALID;
        return;
    }
    m_MoveableFlags |= YX_MOVEABLE_BOXVALID;
    m_LocalBox = m_CurrentMesh->GetLocalBox();
    m_WorldBox.TransformFrom(m_LocalBox, m_World);
    m_MoveableFlags |= YX_MOVEABLE_UPTODATE;
}

const YxBbox &ZM3dEntity::GetBoundingBox(BOOL iLocal) {
    UpdateBox(!iLocal);
    return iLocal ? m_LocalBox : m_WorldBox;
}

// Classes that answer their bounding box with this box (the place) are
// asked for their own box directly.
const YxBbox &ZM3dEntity::GetHierarchicalBox(BOOL iLocal) {
    UpdateBox(TRUE);
    if (iLocal && m_Children.Size() == 0)
        return m_LocalBox;
    YxBbox world = m_WorldBox;
    // Boxes are merged in world space because each entity's local box has its own frame; only the
    // finished sum is converted to local space.
    for (ZM3dEntity *child = HierarchyParser(nullptr); child; child = HierarchyParser(child)) {
        child->UpdateBox(TRUE);
        world.Merge(child->m_WorldBox);
    }
    if (iLocal)
        m_HierarchicalBox.TransformFrom(world, GetInverseWorldMatrix());
    else
        m_HierarchicalBox = world;
    return m_HierarchicalBox;
}

BOOL ZM3dEntity::Render(ZMRenderContext *, ZMDWORD) {
    return TRUE;
}
