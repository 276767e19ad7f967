#pragma once
// The body part (class ZMCID_BODYPART), one bone of a character's skeleton.
// So far only its joint: which of its own axes a kinematic chain may turn
// and between which angles. The character link, the exclusive animation and
// the body part's state chunk come with the characters.

#include "foundation/math/YxVector.h"
#include "render/entities/ZM3dEntity.h"

// Bits of ZMBodyPartJoint::m_Flags.
enum ZM_BODYPART_JOINTFLAGS : ZMDWORD {
    ZMJOINT_ROTATEX = 0x01,
    ZMJOINT_ROTATEY = 0x02,
    ZMJOINT_ROTATEZ = 0x04,
    ZMJOINT_LIMITY = 0x10,
    ZMJOINT_LIMITZ = 0x20,
};

// Ten 32-bit words, in the order files keep them.
struct ZMBodyPartJoint {
    ZMDWORD m_Flags = ZMJOINT_ROTATEX | ZMJOINT_ROTATEY | ZMJOINT_ROTATEZ;
    // Radians; the X angle is never limited.
    YxVector m_Min = YxVector(0, 0, 0);
    YxVector m_Max = YxVector(0, 0, 0);
    // Kept and copied, never interpreted.
    YxVector m_Extra = YxVector(0, 0, 0);
};
static_assert(sizeof(ZMBodyPartJoint) == 40);

class ZMBodyPart : public ZM3dEntity {
public:
    ZM_DECLARE_CLASS(ZMBodyPart)

    explicit ZMBodyPart(ZMContext *iContext = nullptr, const char *iName = nullptr);

    int GetMemoryOccupation() override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    virtual void GetJointLimits(ZMBodyPartJoint *oJoint) const { *oJoint = m_Joint; }
    virtual void SetJointLimits(const ZMBodyPartJoint *iJoint) { m_Joint = *iJoint; }

private:
    ZMBodyPartJoint m_Joint;
};
