#pragma once
// The owner of a composition: its managers with their callback lists and
// dispatchers, its objects (through the object manager), and the interface
// callback through which the engine talks to its host (console lines among
// others).

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/XArray.h"
#include "foundation/XHashTable.h"
#include "foundation/XString.h"

#include <cstdarg>

// The request handed to the host's interface callback: a reason and three
// 32-bit parameters (texts are passed as pointers).
struct ZMUICallbackStruct {
    ZMDWORD Reason;
    ZMDWORD Param1;
    ZMDWORD Param2;
    ZMDWORD Param3;
};

enum ZM_UICALLBACK_REASON {
    // Param1 the beep flag, Param2 the text.
    ZM_UICALLBACK_OUTTOCONSOLE = 3,
};

typedef int (*ZMUICALLBACKFCT)(ZMUICallbackStruct &iRequest, void *iArgument);

class ZMObjectManager;

class ZMContext {
public:
    // Creates the object manager.
    ZMContext();
    // Releases every remaining object, then deletes every active manager and
    // every inactive one.
    ~ZMContext();
    ZMContext(const ZMContext &) = delete;
    ZMContext &operator=(const ZMContext &) = delete;

    // Managers. A GUID already taken puts the manager among the inactive
    // ones (ZMERR_ALREADYPRESENT); once the context is initialised a newly
    // active manager receives OnZMInit at once, outside any guard.
    ZMERROR RegisterNewManager(ZMBaseManager *iManager);
    void ActivateManager(ZMBaseManager *iManager, BOOL iActivate);
    BOOL IsManagerActive(ZMBaseManager *iManager) const;
    int GetManagerCount() const { return m_ManagerTable.Size(); }
    ZMBaseManager *GetManager(int iIndex) const;
    ZMBaseManager *GetManagerByGuid(ZMGUID iGuid) const;
    // Active managers first, then inactive ones; ASCII case is ignored.
    ZMBaseManager *GetManagerByName(const char *iName) const;
    ZMBaseManager *GetRenderManager();
    int GetInactiveManagerCount() const { return m_InactiveManagers.Size(); }
    // The index is not checked.
    ZMBaseManager *GetInactiveManager(int iIndex) const { return m_InactiveManagers[iIndex]; }
    BOOL HasInactiveManagerWithGuid(ZMBaseManager *iManager) const;
    // The manager whose callback a dispatcher is running, or null.
    ZMBaseManager *GetCurrentManager() const { return m_CurrentManager; }
    void BuildManagerFunctionLists();
    // Forgets every manager without calling or deleting any.
    void ClearManagerTables();

    // Dispatchers: every manager whose mask asks for the callback, in
    // priority order; one that throws is reported on the console and the
    // walk goes on.
    void ExecuteManagersSequenceToBeDeleted(ZM_ID *iObjectIds, int iCount);
    void ExecuteManagersSequenceDeleted(ZM_ID *iObjectIds, int iCount);
    // Also sets every active manager's processing time to 0 first.
    void ExecuteManagersPreProcess();
    void ExecuteManagersPostProcess();
    void ExecuteManagersPreClearAll();
    void ExecuteManagersPostClearAll();
    void ExecuteManagersOnZMInit();
    void ExecuteManagersOnZMEnd();
    void ExecuteManagersOnPlay();
    void ExecuteManagersOnPause();
    void ExecuteManagersPreLoad();
    void ExecuteManagersPreSave();
    void ExecuteManagersPreLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene);
    void ExecuteManagersPostLaunchScene(ZMScene *iOldScene, ZMScene *iNewScene);
    void ExecuteManagersOnReset();
    void ExecuteManagersPostLoad();
    void ExecuteManagersPostSave();
    void ExecuteManagersOnPostReset();
    void ExecuteManagersSequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount);
    void ExecuteManagersSequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount);
    void ExecuteManagersOnPreCopy(ZMDependencyContext &iDependencies);
    void ExecuteManagersOnPostCopy(ZMDependencyContext &iDependencies);
    void ExecuteManagersOnPreRender(ZMRenderContext *iRenderContext);
    void ExecuteManagersOnPostRender(ZMRenderContext *iRenderContext);
    void ExecuteManagersOnPostSpriteRender(ZMRenderContext *iRenderContext);
    void ExecuteManagersOnPreBackToFront(ZMRenderContext *iRenderContext);
    void ExecuteManagersOnPostBackToFront(ZMRenderContext *iRenderContext);
    void ExecuteManagersOnPreFullScreen(int iSwitch, ZMRenderContext *iRenderContext);
    void ExecuteManagersOnPostFullScreen(int iResult, ZMRenderContext *iRenderContext);
    void ExecuteManagersOnRasterizerEvent(ZMDWORD iEvent, ZMRenderContext *iRenderContext);
    void ExecuteManagersOnPreSpriteRender(ZMRenderContext *iRenderContext);

    // Interface callback and console.
    void SetInterfaceMode(BOOL iMode, ZMUICALLBACKFCT iCallback, void *iArgument);
    BOOL IsInInterfaceMode() const { return m_InterfaceMode; }
    // The callback's result, 0 without a callback.
    int CallUICallback(ZMDWORD iReason, ZMDWORD iParam1, ZMDWORD iParam2, ZMDWORD iParam3);
    int OutputToConsole(const char *iText, BOOL iBeep);
    // Formatted into 256 bytes (longer texts are cut); nothing is formatted without a callback.
    int OutputToConsoleEx(const char *iFormat, ...) __attribute__((format(printf, 2, 3)));
    int OutputToConsoleExBeep(const char *iFormat, ...) __attribute__((format(printf, 2, 3)));

    // Objects.
    ZMObjectManager *GetObjectManager() const { return m_ObjectManager; }
    // The memory manager the context's objects take their blocks from.
    YxMemoryManager *GetMemoryManager() const { return m_Allocator; }
    // Null when the id names no object.
    ZMObject *GetObject(ZM_ID iID) const;
    // A name for a copy, unique among the objects of exactly iClass: a final
    // three-digit number is raised above every relative's ("Cube" next to
    // Cube gives "Cube001").
    XString GetCopyName(const char *iName, ZM_CLASSID iClass) const;

    BOOL IsInitialized() const { return m_Initialized; }
    BOOL IsDestroying() const { return m_Destroying; }

protected:
    // Set once creation has given every manager its OnZMInit.
    BOOL m_Initialized = FALSE;

private:
    friend class ZMBaseManager;

    // A destroyed manager leaves the inactive managers or the table.
    void ForgetManager(ZMBaseManager *iManager);
    void InsertIntoList(int iBit, ZMBaseManager *iManager);
    int OutputToConsoleV(BOOL iBeep, const char *iFormat, va_list iArgs);
    template <class Call> void DispatchManagers(int iBit, const char *iLabel, BOOL iTimed, Call iCall);

    YxMemoryManager *m_Allocator;
    XHashTable<ZMGUID, ZMBaseManager *> m_ManagerTable;
    XArray<ZMBaseManager *> m_InactiveManagers;
    XArray<ZMBaseManager *> m_ManagerLists[32];
    ZMBaseManager *m_CurrentManager = nullptr;
    ZMBaseManager *m_RenderManager = nullptr;
    ZMObjectManager *m_ObjectManager = nullptr;

    BOOL m_InterfaceMode = FALSE;
    ZMUICALLBACKFCT m_UICallback = nullptr;
    void *m_UICallbackArgument = nullptr;

    BOOL m_Destroying = FALSE;
};
