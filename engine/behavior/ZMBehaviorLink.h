#pragma once
// A link from one behavior IO (its source) to another (its target),
// carrying the source's activation after a delay in frames. Its object
// flags carry ZMBEHAVIORLINK_RESERVED (in its graph's active links) and
// ZMBEHAVIORLINK_ACTIVATEDLASTFRAME.

#include "engine/core/ZMObject.h"

class ZMBehaviorIO;

class ZMBehaviorLink : public ZMObject {
public:
    explicit ZMBehaviorLink(ZMContext *iContext = nullptr, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMBehaviorLink)

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Joins its source's links.
    void PostLoad() override;
    // Leaves its source's links and the links of the source's graph.
    void PreDelete() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Moves the link from its old source's links to the new one's.
    ZMERROR SetInBehaviorIO(ZMBehaviorIO *iIO);
    ZMERROR SetOutBehaviorIO(ZMBehaviorIO *iIO);
    ZMBehaviorIO *GetInBehaviorIO() const { return m_In; }
    ZMBehaviorIO *GetOutBehaviorIO() const { return m_Out; }
    // Frames between the source's activation and the target's; 0 fires in
    // the same step.
    WORD GetActivationDelay() const { return m_Delay; }
    void SetActivationDelay(WORD iDelay) { m_Delay = iDelay; }
    // Frames left before a delayed link fires.
    WORD GetCountdown() const { return m_Countdown; }
    void SetCountdown(WORD iCountdown) { m_Countdown = iCountdown; }

private:
    void LeaveSource();

    WORD m_Countdown = 1;
    WORD m_Delay = 1;
    ZMBehaviorIO *m_In = nullptr;
    ZMBehaviorIO *m_Out = nullptr;
};
