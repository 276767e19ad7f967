#pragma once
// A trigger input or output of a behavior. Its kind and its active state
// live in its object flags (ZM_BEHAVIORIO_IN, ZM_BEHAVIORIO_OUT,
// ZM_BEHAVIORIO_ACTIVE); it lists the links whose source it is.

#include "engine/core/ZMObject.h"
#include "foundation/containers/XSArray.h"

class ZMBehavior;
class ZMBehaviorLink;

class ZMBehaviorIO : public ZMObject {
public:
    explicit ZMBehaviorIO(ZMContext *iContext = nullptr, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMBehaviorIO)

    // The class part is written for a file or when the flags ask for class data.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Leaves its owner's pins and every end of a link of the owner's graph,
    // and of the graph above it, that names it.
    void PreDelete() override;
    int GetMemoryOccupation() override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    // Takes the kind, the state and the owner; not the links.
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    ZMDWORD GetType() const { return m_ObjectFlags & ZM_OBJECT_IOTYPEMASK; }
    void SetType(ZMDWORD iType);
    BOOL IsActive() const { return (m_ObjectFlags & ZM_BEHAVIORIO_ACTIVE) != 0; }
    // The flags word itself, for script variables bound to the activation bit.
    ZMDWORD *GetFlagsWord() { return &m_ObjectFlags; }
    ZMBehavior *GetOwner() const { return m_Owner; }
    void SetOwner(ZMBehavior *iOwner) { m_Owner = iOwner; }

    int GetLinkCount() const { return m_Links.Size(); }
    // Null out of range.
    ZMBehaviorLink *GetLink(int iPos) const;
    // Once.
    void AddLink(ZMBehaviorLink *iLink);
    void RemoveLink(ZMBehaviorLink *iLink);

    // Marks the IO active; an input activates its owner too. TRUE for an input.
    BOOL Activate();
    // Links that lead to other behaviors come first, each group in its
    // previous order, so that the behaviors a firing reaches are queued
    // before its own behavior triggers itself again.
    void SortLinks();

private:
    XSArray<ZMBehaviorLink *> m_Links;
    ZMBehavior *m_Owner = nullptr;
};

// What a firing link does to the IO at its end (ZMBehaviorIO::Activate);
// FALSE for none.
BOOL ZMBehaviorIOActivate(ZMBehaviorIO *iIO);
