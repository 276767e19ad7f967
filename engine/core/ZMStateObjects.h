#pragma once
// Three small objects that building blocks share between behavioral
// objects: a named global on/off state, a rendezvous where a given number of
// objects wait for each other, and a logical lock held by one object at a
// time (within the frame loop, not an operating-system lock). The context's
// reset switches every state off, empties every rendezvous and frees every
// lock. Main thread only.

#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectArray.h"

constexpr ZMGUID ZM_GUID_STATE(0xABE13353, 0xA2834124);
constexpr ZMGUID ZM_GUID_SYNCHRO(0x2314A763, 0xC2F49238);
constexpr ZMGUID ZM_GUID_CRITICALSECTION(0x9438212A, 0xC2F4312C);

class ZMStateObject : public ZMObject {
public:
    ZM_DECLARE_CLASS(ZMStateObject)
    explicit ZMStateObject(ZMContext *iContext = nullptr, const char *iName = nullptr)
        : ZMObject(iContext, iName) {}

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    int GetMemoryOccupation() override;

    ZMDWORD IsActive() const { return m_State; }
    void Activate() { m_State = 1; }
    void Deactivate() { m_State = 0; }

private:
    ZMDWORD m_State = 0;
};

class ZMSynchroObject : public ZMObject {
public:
    ZM_DECLARE_CLASS(ZMSynchroObject)
    explicit ZMSynchroObject(ZMContext *iContext = nullptr, const char *iName = nullptr)
        : ZMObject(iContext, iName) {}

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;

    // Called each frame by each waiting object until it answers TRUE: FALSE
    // while fewer than the expected count have arrived, then TRUE once for
    // each arrived object; when all of them passed the rendezvous is empty
    // and can be used again. FALSE for none and for an object that is not
    // part of a completed rendezvous.
    BOOL Rendezvous(ZMObject *iObject);
    int GetArrivedCount() const { return m_Arrived.Size(); }
    ZMObject *GetArrivedObject(int iIndex) const;
    void Reset();
    void SetExpectedCount(int iCount) { m_ExpectedCount = iCount; }
    int GetExpectedCount() const { return m_ExpectedCount; }

private:
    int m_ExpectedCount = 0;
    ZMObjectArray m_Arrived;
    ZMObjectArray m_Passed;
};

class ZMCriticalSectionObject : public ZMObject {
public:
    ZM_DECLARE_CLASS(ZMCriticalSectionObject)
    explicit ZMCriticalSectionObject(ZMContext *iContext = nullptr, const char *iName = nullptr)
        : ZMObject(iContext, iName) {}

    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // A deleted owner frees the section.
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;

    // FALSE for none or while the section has an owner.
    BOOL Enter(ZMObject *iObject);
    // FALSE for none or an object that is not the owner.
    BOOL Leave(ZMObject *iObject);
    void Reset() { m_Owner = 0; }
    ZM_ID GetOwnerID() const { return m_Owner; }

private:
    ZM_ID m_Owner = 0;
};
