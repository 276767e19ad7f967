#pragma once
// The floor blocks' context with the collision manager at hand, and
// box-shaped entities placed by a world matrix: a shared unit box mesh
// scaled to the box's size, so that the world box is the box asked for.

#include "FloorBlocksFixture.h"
#include "blocks/collision/CollisionManagerImpl.h"

class CollisionBlocksFixture : public FloorBlocksFixture {
protected:
    CollisionBlocksFixture() {
        m_Collisions =
            dynamic_cast<CollisionManagerImpl *>(m_Kit.Context().GetManagerByGuid(ZM_COLLISIONMANAGER_GUID));
        m_Unit = m_Kit.MakeBoxMesh("Unit", YxBbox(YxVector(-0.5f), YxVector(0.5f)));
    }

    static YxMatrix Placement(const YxBbox &iBox) {
        YxMatrix m;
        m.SetIdentity();
        const YxVector size = iBox.Max - iBox.Min, center = (iBox.Max + iBox.Min) * 0.5f;
        m[0].x = size.x;
        m[1].y = size.y;
        m[2].z = size.z;
        m[3] = YxVector4(center.x, center.y, center.z, 1);
        return m;
    }
    // An entity of the level whose world bounding box is the box.
    ZM3dEntity *MakeBox(const char *iName, const YxBbox &iBox, ZM3dEntity *iParent = nullptr) {
        ZM3dEntity *entity = m_Kit.MakeEntity(iName, YxVector(0, 0, 0), iParent, m_Unit);
        entity->SetWorldMatrix(Placement(iBox));
        return entity;
    }
    static void Place(ZM3dEntity *iEntity, const YxBbox &iBox) { iEntity->SetWorldMatrix(Placement(iBox)); }
    // The obstacle's precision and hierarchy flag; -1 and -1 for an entity that is no obstacle.
    std::pair<int, BOOL> Description(ZM3dEntity *iEntity) {
        int precision = -1;
        BOOL hierarchy = -1;
        if (!m_Collisions->GetObstacleDescription(iEntity, &precision, &hierarchy))
            return {-1, -1};
        return {precision, hierarchy};
    }
    ZMBlockGraph &LastGraph() { return *m_Graphs.back(); }

    CollisionManagerImpl *m_Collisions = nullptr;
    ZMMesh *m_Unit = nullptr;
};

inline YxBbox Cube(const YxVector &iCenter, float iHalf = 0.5f) {
    return YxBbox(iCenter - YxVector(iHalf), iCenter + YxVector(iHalf));
}

inline YxVector PositionOf(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}
