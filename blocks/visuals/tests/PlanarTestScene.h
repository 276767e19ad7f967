#pragma once
// The scene of the planar-block tests: a flat owner below the viewpoint and
// the group and mesh of an object's "Planar Shadow Object" or "Reflected
// Object" value.

#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

// A flat box of that half-size whose top face lies at the entity's y.
inline ZM3dEntity *ZMMakePlate(ZMBlockTestContext &ioKit, const char *iName, float iHalf, const YxVector &iAt,
                               DWORD iColor = 0xFFFFFFFF) {
    const YxBbox box(YxVector(-iHalf, -0.05f, -iHalf), YxVector(iHalf, 0, iHalf));
    return ioKit.MakeEntity(iName, iAt, nullptr, ioKit.MakeBoxMesh(iName, box, iColor));
}

// Gives the entity the attribute with the group and mesh.
inline void ZMSetGroupMesh(ZMBlockTestContext &ioKit, ZM3dEntity *iEntity, const char *iAttribute, int iGroup,
                           ZMMesh *iMesh = nullptr) {
    ZMAttributeManager *attributes = ioKit.Context().GetAttributeManager();
    const int type = attributes->GetAttributeTypeByName(iAttribute);
    ASSERT_GE(type, 0) << iAttribute;
    if (!iEntity->HasAttribute(type))
        iEntity->SetAttribute(type);
    auto *value = dynamic_cast<ZMParameter *>(iEntity->GetAttributeParameter(type));
    ASSERT_NE(value, nullptr);
    ZMStructHelper members(value, TRUE);
    ASSERT_EQ(members.GetMemberCount(), 2);
    members.GetMember(0)->SetValue(&iGroup, sizeof(iGroup));
    const ZM_ID mesh = iMesh ? iMesh->GetID() : 0;
    members.GetMember(1)->SetValue(&mesh, sizeof(mesh));
}
