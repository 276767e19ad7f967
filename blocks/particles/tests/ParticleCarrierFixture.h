#pragma once
// A point system without variances emitting one particle per burst at the
// origin, no interactor and no deflector until a test turns them on, and
// carriers of the particle attributes with their values.

#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMBeObject.h"
#include "foundation/geometry/YxGeometry.h"

#include "foundation/math/YxRandom.h"
#include <initializer_list>

constexpr int kLifespanInput = 8;
constexpr int kSurfaceInput = 21;

class ParticleCarrierFixture : public ParticleFixture {
protected:
    ParticleCarrierFixture() {
        m_Owner = Frame("Owner");
        m_Emitter = System(POINT_SYSTEM_GUID, m_Owner, &m_Behavior);
        Feed(m_Behavior, kEmissionInput, 1);
        Feed(m_Behavior, kLifespanInput, 1e6f);
        SetLocal(m_Behavior, kVariancesSetting, 0);
        Manage(0, 0);
    }
    ~ParticleCarrierFixture() override { Manager()->DestroyEmitter(m_Emitter); }

    void Manage(int iInteractors, int iDeflectors) {
        SetLocal(m_Behavior, kInteractorsSetting, iInteractors);
        SetLocal(m_Behavior, kDeflectorsSetting, iDeflectors);
        m_Emitter->ReadSettings(m_Behavior);
        m_Emitter->ReadInputs(m_Behavior);
    }

    // A fresh particle at the place with the velocity, alone in the pool.
    Particle &Emitted(const YxVector &iPosition, const YxVector &iVelocity) {
        m_Emitter->AllocatePool();
        m_Emitter->Emit();
        Particle &p = *m_Emitter->GetLiveParticles();
        p.position = YxVector4(iPosition.x, iPosition.y, iPosition.z, 0);
        p.velocity = YxVector4(iVelocity.x, iVelocity.y, iVelocity.z, 0);
        return p;
    }

    ZMParameter *Value(ZMBeObject *iCarrier, ParticleAttribute iAttribute) {
        return static_cast<ZMParameter *>(
            iCarrier->GetAttributeParameter(Manager()->GetAttributeType(iAttribute)));
    }
    // A frame at the place carrying the attribute, its value left at the default.
    ZM3dEntity *Carrier(ParticleAttribute iAttribute, const YxVector &iPosition,
                        const char *iName = "Carrier") {
        ZM3dEntity *carrier = Frame(iName, iPosition);
        carrier->SetAttribute(Manager()->GetAttributeType(iAttribute));
        return carrier;
    }
    template <class T>
    ZM3dEntity *Carrier(ParticleAttribute iAttribute, const YxVector &iPosition, const T &iValue) {
        ZM3dEntity *carrier = Carrier(iAttribute, iPosition);
        Value(carrier, iAttribute)->SetValue(&iValue, sizeof(T));
        return carrier;
    }
    // Member i of the carrier's structure value takes the i-th value.
    void SetMembers(ZMBeObject *iCarrier, ParticleAttribute iAttribute,
                    std::initializer_list<float> iValues) {
        const ZMStructHelper members(Value(iCarrier, iAttribute));
        int i = 0;
        for (float value : iValues) {
            ZMParameterOut *member = members.GetMember(i++);
            ASSERT_NE(member, nullptr);
            member->SetValue(&value, sizeof(value));
        }
    }
    void OwnerBox(const YxBbox &iBox) { m_Owner->SetBoundingBox(&iBox, FALSE); }

    ZM3dEntity *m_Owner;
    ZMBehavior *m_Behavior;
    ParticleEmitter *m_Emitter;
};
