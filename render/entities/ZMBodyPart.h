#pragma once
// The body part (class ZMCID_BODYPART), one bone of a character's skeleton:
// a 3D object that knows its character, the animation that alone may move
// it for the time being (its exclusive animation), and its joint: which of
// its own axes a kinematic chain may turn and between which angles.

#include "foundation/math/YxVector.h"
#include "render/entities/ZM3dObject.h"

class ZMAnimation;
class ZMCharacter;

// Bits of ZMBodyPartJoint::m_Flags.
enum ZM_BODYPART_JOINTFLAGS : ZMDWORD {
    ZMJOINT_ROTATEX = 0x01,
    ZMJOINT_ROTATEY = 0x02,
    ZMJOINT_ROTATEZ = 0x04,
    ZMJOINT_LIMITY = 0x10,
    ZMJOINT_LIMITZ = 0x20,
    // Kept, not interpreted.
    ZMJOINT_RESERVED1 = 0x100,
    ZMJOINT_RESERVED2 = 0x200,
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

class ZMBodyPart : public ZM3dObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMBodyPart *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_BODYPART) ? static_cast<ZMBodyPart *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMBodyPart)

    explicit ZMBodyPart(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // With ZM_3DENTITY_IKJOINTVALID the joint goes with the character link.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // A file's load first takes the part out of its current character.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Forgets a character or animation being deleted.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    virtual ZMCharacter *GetOwnerCharacter() { return m_Character; }
    // Null releases the part.
    virtual void ClaimByAnimation(ZMAnimation *iAnimation) { m_ExclusiveAnimation = iAnimation; }
    virtual ZMAnimation *GetClaimingAnimation() { return m_ExclusiveAnimation; }
    virtual void GetJointLimits(ZMBodyPartJoint *oJoint) const { *oJoint = m_Joint; }
    virtual void SetJointLimits(const ZMBodyPartJoint *iJoint) { m_Joint = *iJoint; }
    // Only the rotation of the local matrix changes: position and axis lengths stay.
    virtual ZMERROR ClampToJointLimits();

    // The character's side of adding and removing body parts.
    ZMERROR SetOwnerCharacter(ZMCharacter *iCharacter) {
        m_Character = iCharacter;
        return ZMERR_OK;
    }

private:
    void LoadOlderJoint(ZMStateChunk *iChunk);

    ZMCharacter *m_Character = nullptr;
    ZMAnimation *m_ExclusiveAnimation = nullptr;
    ZMBodyPartJoint m_Joint;
};
