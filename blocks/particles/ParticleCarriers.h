#pragma once
// The carriers of one particle attribute in the current scene, and their
// attribute values read member by member.

#include "blocks/particles/ParticleManager.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxColor.h"
#include "render/entities/ZM3dEntity.h"

struct MutationElements {
    float size = 0;
    float sizeSpeed = 0;
    YxColor colour;
    float colourSpeed = 0;
};

struct TunnelValues {
    float velocity = 0;
    float radius = 0;
    float attractionShape = 0;
    float attractionSpeed = 0;
    float attractionDirection = 0;
};

// A member that cannot be read stays at 1.
struct DeflectorValues {
    float response = 1;
    float friction = 1;
    float density = 1;
    BOOL smoothedNormal = 1;
};

// 0 for a missing or unreadable value.
float ReadFloat(ZMParameter *iValue);
MutationElements ReadMutationElements(ZMParameter *iValue);
TunnelValues ReadTunnelValues(ZMParameter *iValue);
DeflectorValues ReadDeflectorValues(ZMParameter *iValue);

// Calls iAction(entity, value) for every 3D entity of the current scene
// that carries the attribute; the value is null when the carrier has none.
template <class Action>
void ForEachCarrier(ParticleManager &iManager, ParticleAttribute iAttribute, Action iAction) {
    const int type = iManager.GetAttributeType(iAttribute);
    const XObjectPointerArray &carriers =
        iManager.GetContext()->GetAttributeManager()->GetAttributeListPtr(type);
    for (int i = 0; i < carriers.Size(); ++i) {
        ZMObject *carrier = carriers[i];
        if (!ZMIsChildClassOf(carrier, ZMCID_3DENTITY))
            continue;
        ZM3dEntity *entity = static_cast<ZM3dEntity *>(carrier);
        iAction(*entity, static_cast<ZMParameter *>(entity->GetAttributeParameter(type)));
    }
}
