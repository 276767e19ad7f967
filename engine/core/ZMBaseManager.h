#pragma once
// The base of every manager. A manager is known by its GUID and name, belongs
// to one context and overrides the callbacks its mask selects; the context
// calls them in priority order, each under its own catch-all.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/system/YxProfiler.h"

// Bits of GetValidFunctionsMask; the same value is what GetFunctionPriority receives.
enum ZM_MANAGER_FUNCTIONS : ZMDWORD {
    ZM_MANAGER_SEQUENCETOBEDELETED = 0x1,
    ZM_MANAGER_SEQUENCEDELETED = 0x2,
    ZM_MANAGER_PREPROCESS = 0x4,
    ZM_MANAGER_POSTPROCESS = 0x8,
    ZM_MANAGER_PRECLEARALL = 0x10,
    ZM_MANAGER_POSTCLEARALL = 0x20,
    ZM_MANAGER_ONZMINIT = 0x40,
    ZM_MANAGER_ONZMEND = 0x80,
    ZM_MANAGER_ONPLAY = 0x100,
    ZM_MANAGER_ONPAUSE = 0x200,
    ZM_MANAGER_PRELOAD = 0x400,
    ZM_MANAGER_PRESAVE = 0x800,
    ZM_MANAGER_PRELAUNCHSCENE = 0x1000,
    ZM_MANAGER_POSTLAUNCHSCENE = 0x2000,
    ZM_MANAGER_ONRESET = 0x4000,
    ZM_MANAGER_POSTLOAD = 0x8000,
    ZM_MANAGER_POSTSAVE = 0x10000,
    ZM_MANAGER_ONPOSTRESET = 0x20000,
    ZM_MANAGER_SEQUENCEADDEDTOSCENE = 0x40000,
    ZM_MANAGER_SEQUENCEREMOVEDFROMSCENE = 0x80000,
    ZM_MANAGER_ONPRECOPY = 0x100000,
    ZM_MANAGER_ONPOSTCOPY = 0x200000,
    ZM_MANAGER_ONPRERENDER = 0x400000,
    ZM_MANAGER_ONPOSTRENDER = 0x800000,
    ZM_MANAGER_ONPOSTSPRITERENDER = 0x1000000,
    ZM_MANAGER_ONPREBACKTOFRONT = 0x2000000,
    ZM_MANAGER_ONPOSTBACKTOFRONT = 0x4000000,
    ZM_MANAGER_ONPREFULLSCREEN = 0x8000000,
    ZM_MANAGER_ONPOSTFULLSCREEN = 0x10000000,
    ZM_MANAGER_ONRASTERIZEREVENT = 0x20000000,
    ZM_MANAGER_ONPRESPRITERENDER = 0x40000000,
};

// Every default does nothing and returns 0.
class ZMBaseManager {
public:
    // Registers nothing: the derived constructor or the creator calls ZMContext::RegisterNewManager.
    ZMBaseManager(ZMContext *iContext, ZMGUID iGuid, const char *iName);
    ZMBaseManager(const ZMBaseManager &) = delete;
    ZMBaseManager &operator=(const ZMBaseManager &) = delete;

    // Leaves the context's tables unless the context itself is being destroyed.
    virtual ~ZMBaseManager();
    // The manager's chunk of a composition being saved, or null.
    virtual ZMStateChunk *SaveData(ZMFile *) { return nullptr; }
    virtual ZMERROR LoadData(ZMStateChunk *, ZMFile *) { return ZMERR_OK; }
    virtual ZMERROR PreClearAll() { return ZMERR_OK; }
    virtual ZMERROR PostClearAll() { return ZMERR_OK; }
    virtual ZMERROR PreProcess() { return ZMERR_OK; }
    virtual ZMERROR PostProcess() { return ZMERR_OK; }
    virtual ZMERROR SequenceAddedToScene(ZMScene *, ZM_ID *, int) { return ZMERR_OK; }
    virtual ZMERROR SequenceRemovedFromScene(ZMScene *, ZM_ID *, int) { return ZMERR_OK; }
    virtual ZMERROR PreLaunchScene(ZMScene *, ZMScene *) { return ZMERR_OK; }
    virtual ZMERROR PostLaunchScene(ZMScene *, ZMScene *) { return ZMERR_OK; }
    virtual ZMERROR OnZMInit() { return ZMERR_OK; }
    virtual ZMERROR OnZMEnd() { return ZMERR_OK; }
    virtual ZMERROR OnReset() { return ZMERR_OK; }
    virtual ZMERROR OnPostReset() { return ZMERR_OK; }
    virtual ZMERROR OnPause() { return ZMERR_OK; }
    virtual ZMERROR OnPlay() { return ZMERR_OK; }
    virtual ZMERROR SequenceToBeDeleted(ZM_ID *, int) { return ZMERR_OK; }
    virtual ZMERROR SequenceDeleted(ZM_ID *, int) { return ZMERR_OK; }
    virtual ZMERROR PreLoad() { return ZMERR_OK; }
    virtual ZMERROR PostLoad() { return ZMERR_OK; }
    virtual ZMERROR PreSave() { return ZMERR_OK; }
    virtual ZMERROR PostSave() { return ZMERR_OK; }
    virtual ZMERROR OnPreCopy(ZMDependencyContext &) { return ZMERR_OK; }
    virtual ZMERROR OnPostCopy(ZMDependencyContext &) { return ZMERR_OK; }
    virtual ZMERROR OnPreRender(ZMRenderContext *) { return ZMERR_OK; }
    virtual ZMERROR OnPostRender(ZMRenderContext *) { return ZMERR_OK; }
    virtual ZMERROR OnPreSpriteRender(ZMRenderContext *) { return ZMERR_OK; }
    virtual ZMERROR OnPostSpriteRender(ZMRenderContext *) { return ZMERR_OK; }
    // Asked again at every comparison while the lists are built: keep it constant per bit.
    virtual int GetFunctionPriority(ZMDWORD) { return 0; }
    virtual ZMDWORD GetValidFunctionsMask() { return 0; }
    virtual ZMERROR OnPreBackToFront(ZMRenderContext *) { return ZMERR_OK; }
    virtual ZMERROR OnPostBackToFront(ZMRenderContext *) { return ZMERR_OK; }
    virtual ZMERROR OnPreFullScreen(int, ZMRenderContext *) { return ZMERR_OK; }
    virtual ZMERROR OnPostFullScreen(int, ZMRenderContext *) { return ZMERR_OK; }
    // The event code (1 created, 2 destroyed or failed) and the render context concerned.
    virtual ZMERROR OnRasterizerEvent(ZMDWORD, ZMRenderContext *) { return ZMERR_OK; }

    ZMGUID GetGuid() const { return m_ManagerGuid; }
    const char *GetName() const { return m_ManagerName; }
    ZMContext *GetContext() const { return m_Context; }
    // Milliseconds spent in timed callbacks since the start of the frame.
    float GetProcessingTime() const { return m_ProcessingTime; }

protected:
    // Time a manager's own work: restart the stopwatch, then add what it
    // measured to the processing time.
    void StartProfile() { m_Profiler.Reset(); }
    void StopProfile() { m_ProcessingTime += m_Profiler.Current(); }

    ZMGUID m_ManagerGuid;
    char *m_ManagerName;
    ZMContext *m_Context;
    float m_ProcessingTime = 0;
    // Started at construction, free for the manager's own measurements.
    YxCycleProfiler m_Profiler;
    // Cleared by a manager while its SequenceToBeDeleted has nothing to do,
    // and set again before it has: meanwhile the context skips the call.
    BOOL m_HearsDeletions = TRUE;

private:
    friend class ZMContext;
};
