#pragma once
// A manager that writes every callback it receives, with its arguments, to
// a log shared by the managers of a test, so that tests see which managers
// were called, in which order and with what. It asks for the callbacks of
// its mask with the priorities it is given, and throws from the callbacks
// it is told to fail in.
//
// The context deletes the managers it holds: declare the log before the
// context so that it outlives them.

#include "engine/core/ZMBaseManager.h"

#include <cstdint>
#include <string>
#include <vector>

class ZMRecordingManager;

struct ZMManagerCall {
    const ZMRecordingManager *manager;
    std::string name;
    // The callback's name as the manager declares it ("PreProcess", "OnPreRender", ...).
    std::string callback;
    std::vector<uintptr_t> args;
};

class ZMManagerCallLog {
public:
    void Add(ZMManagerCall iCall) { m_Calls.push_back(std::move(iCall)); }
    const std::vector<ZMManagerCall> &GetCalls() const { return m_Calls; }
    // The names of the managers that received the callback, in call order.
    std::vector<std::string> Receivers(const std::string &iCallback) const;
    int Count(const std::string &iManager, const std::string &iCallback) const;
    void Clear() { m_Calls.clear(); }

private:
    std::vector<ZMManagerCall> m_Calls;
};

class ZMRecordingManager : public ZMBaseManager {
public:
    // Registers nothing, like every manager: call ZMContext::RegisterNewManager.
    ZMRecordingManager(ZMContext *iContext, ZMGUID iGuid, const char *iName, ZMDWORD iMask,
                       ZMManagerCallLog *iLog);
    // Logs "Destroyed".
    ~ZMRecordingManager() override;

    void SetMask(ZMDWORD iMask) { m_Mask = iMask; }
    void SetPriority(ZMDWORD iFunction, int iPriority);
    // The callbacks of iFunctions throw after being logged.
    void ThrowOn(ZMDWORD iFunctions) { m_Throwing = iFunctions; }
    // The chunk SaveData hands out (null at the start).
    void SetSaveData(ZMStateChunk *iChunk) { m_SaveData = iChunk; }
    // Also writes every call as a line of text into iLines, a log that other
    // fakes may share: the callback's name, then the ids of an id sequence
    // ("SequenceDeleted 1 99 2").
    void WriteLinesTo(std::vector<std::string> *iLines) { m_Lines = iLines; }

    ZMStateChunk *SaveData(ZMFile *iFile) override;
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PreClearAll() override;
    ZMERROR PostClearAll() override;
    ZMERROR PreProcess() override;
    ZMERROR PostProcess() override;
    ZMERROR SequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) override;
    ZMERROR SequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) override;
    ZMERROR PreLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene) override;
    ZMERROR PostLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene) override;
    ZMERROR OnZMInit() override;
    ZMERROR OnZMEnd() override;
    ZMERROR OnReset() override;
    ZMERROR OnPostReset() override;
    ZMERROR OnPause() override;
    ZMERROR OnPlay() override;
    ZMERROR SequenceToBeDeleted(ZM_ID *iObjectIds, int iCount) override;
    ZMERROR SequenceDeleted(ZM_ID *iObjectIds, int iCount) override;
    ZMERROR PreLoad() override;
    ZMERROR PostLoad() override;
    ZMERROR PreSave() override;
    ZMERROR PostSave() override;
    ZMERROR OnPreCopy(ZMDependencyContext &iDependencies) override;
    ZMERROR OnPostCopy(ZMDependencyContext &iDependencies) override;
    ZMERROR OnPreRender(ZMRenderContext *iRenderContext) override;
    ZMERROR OnPostRender(ZMRenderContext *iRenderContext) override;
    ZMERROR OnPreSpriteRender(ZMRenderContext *iRenderContext) override;
    ZMERROR OnPostSpriteRender(ZMRenderContext *iRenderContext) override;
    int GetFunctionPriority(ZMDWORD iFunction) override;
    ZMDWORD GetValidFunctionsMask() override { return m_Mask; }
    ZMERROR OnPreBackToFront(ZMRenderContext *iRenderContext) override;
    ZMERROR OnPostBackToFront(ZMRenderContext *iRenderContext) override;
    ZMERROR OnPreFullScreen(int iSwitch, ZMRenderContext *iRenderContext) override;
    ZMERROR OnPostFullScreen(int iResult, ZMRenderContext *iRenderContext) override;
    ZMERROR OnRasterizerEvent(ZMDWORD iEvent, ZMRenderContext *iRenderContext) override;

private:
    // Logs the call; throws when iFunction is among the failing callbacks.
    ZMERROR Record(ZMDWORD iFunction, const char *iCallback, std::vector<uintptr_t> iArgs = {},
                   const ZM_ID *iIds = nullptr, int iCount = 0);

    ZMManagerCallLog *m_Log;
    ZMDWORD m_Mask;
    ZMDWORD m_Throwing = 0;
    int m_Priorities[32] = {};
    ZMStateChunk *m_SaveData = nullptr;
    std::vector<std::string> *m_Lines = nullptr;
};
