#pragma once
// Worlds of places for the portals manager: the library in a kit with a
// render context, whose frames the loop renders, places as boxes (a place
// holding one entity showing the box), portal entities as thin boxes, and
// a camera attached to the render context looking along +z.

#include "Transfo3DFixture.h"
#include "blocks/3dtransfo/PortalsManager.h"
#include "blocks/common/BlockPrototypes.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMObjectArrays.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMPlace.h"

#include <string>
#include <vector>

class PortalsFixture : public Transfo3DFixture {
protected:
    PortalsFixture() : Transfo3DFixture(ZMBlockTestRender::Recording) {}

    PortalsManager *Manager() {
        return static_cast<PortalsManager *>(m_Kit.Context().GetManagerByGuid(ZM_PORTALSMANAGER_GUID));
    }
    ZMPlace *BoxPlace(const char *iName, const YxVector &iMin, const YxVector &iMax) {
        ZM3dEntity *room =
            m_Kit.MakeEntity(iName, YxVector(0, 0, 0), nullptr, m_Kit.MakeBoxMesh(iName, YxBbox(iMin, iMax)));
        return m_Kit.MakePlace(iName, {room});
    }
    // A room of the corridor along +z: z from 10 i to 10 (i + 1).
    ZMPlace *Room(const char *iName, int iIndex) {
        return BoxPlace(iName, YxVector(-5, -5, 10.0f * iIndex), YxVector(5, 5, 10.0f * (iIndex + 1)));
    }
    // A square opening of half-size 2 across z = iZ, facing the camera.
    ZM3dEntity *Portal(const char *iName, const YxVector &iCenter) {
        ZM3dEntity *portal = m_Kit.MakeEntity(
            iName, iCenter, nullptr,
            m_Kit.MakeBoxMesh(iName, YxBbox(YxVector(-2, -2, -0.05f), YxVector(2, 2, 0.05f))));
        portal->SetFlags(portal->GetFlags() | ZM_3DENTITY_PORTAL);
        return portal;
    }
    void Link(ZMPlace *iFirst, ZMPlace *iSecond, ZM3dEntity *iPortal) { iFirst->AddPortal(iSecond, iPortal); }
    ZMCamera *Camera(const YxVector &iPosition) { return m_Kit.MakeCamera("Camera", iPosition, true); }

    // The ids a collection output holds.
    static std::vector<ZM_ID> Collection(ZMBehavior *iBlock, int iOutput) {
        std::vector<ZM_ID> ids;
        if (XObjectArray *array = Blocks::ReadOutput<XObjectArray *>(iBlock, iOutput, nullptr))
            ids.assign(array->Begin(), array->End());
        return ids;
    }
    static std::string Visibility(std::initializer_list<ZMObject *> iObjects) {
        std::string shown;
        for (ZMObject *object : iObjects)
            shown += object->IsVisible() ? '1' : '0';
        return shown;
    }
};
