#pragma once
// The owner of a composition: its managers with their callback lists and
// dispatchers, its objects (through the object manager), and the interface
// callback through which the engine talks to its host (console lines among
// others).

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"
#include "foundation/system/YxMutex.h"
#include "foundation/system/YxProfiler.h"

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
    // Param1 a message just posted, while a stepped behavior frame runs.
    ZM_UICALLBACK_MESSAGEPOSTED = 2,
    // Param1 the beep flag, Param2 the text.
    ZM_UICALLBACK_OUTTOCONSOLE = 3,
    // A building block asked for a break in its execution.
    ZM_UICALLBACK_BREAK = 14,
};

typedef int (*ZMUICALLBACKFCT)(ZMUICallbackStruct &iRequest, void *iArgument);

struct ZMBehaviorIterator;
struct ZMBitmapProperties;
class ZMAttributeManager;
class ZMBehaviorManager;
class ZMFileWriter;
class ZMLevel;
class ZMMessageManager;
class ZMObjectArray;
class ZMObjectManager;
class ZMParameterIn;
class ZMParameterLocal;
class ZMParameterManager;
class ZMParameterOperation;
class ZMParameterOut;
class ZMParameterVariable;
class ZMPathManager;
class ZMTimeManager;
class ZMVariableManager;

// Options of ZMContext::CreateObject. The low four bits choose what a name
// that an object of the class already has leads to.
constexpr ZMDWORD ZM_CREATION_NONAMECHECK = 0;
// Reuse the existing object, marking it ZM_OBJECT_LOADSKIPBEOBJECT and 0x40000.
constexpr ZMDWORD ZM_CREATION_REUSEMARKED = 1;
// Create the object under a unique name.
constexpr ZMDWORD ZM_CREATION_RENAME = 2;
// Reuse the existing object as it is.
constexpr ZMDWORD ZM_CREATION_REUSE = 3;
constexpr ZMDWORD ZM_CREATION_NAMECLASHMASK = 0xF;
constexpr ZMDWORD ZM_CREATION_DYNAMIC = 0x10;
// The name was allocated by the engine's memory manager and is handed over.
constexpr ZMDWORD ZM_CREATION_NAMEHANDEDOVER = 0x40;

// What CreateObject did: created the object (0), or reused or renamed as
// the name-clash modes above say (their values).
constexpr ZMDWORD ZM_CREATED = 0;
constexpr ZMDWORD ZM_REUSEDMARKED = 1;
constexpr ZMDWORD ZM_RENAMED = 2;
constexpr ZMDWORD ZM_REUSED = 3;

// Size of each of the context's two path buffers.
constexpr int ZM_CONTEXT_PATHBUFFERSIZE = 260;

// Profile statistics of a frame: 22 values, milliseconds unless told
// otherwise; the eight user profile totals come last.
constexpr int ZM_PROFILE_VALUECOUNT = 22;
constexpr int ZM_USERPROFILE_COUNT = 8;
constexpr int ZM_PROFILE_FIRSTUSERVALUE = 14;
// The values the behavior step leaves in a frame's record: milliseconds
// in parameter operations, in the whole step and in building blocks, then
// counts kept as 32-bit integers in their slots.
constexpr int ZM_PROFILE_PARAMETEROPERATIONS = 4;
constexpr int ZM_PROFILE_TOTALBEHAVIOR = 5;
constexpr int ZM_PROFILE_BEHAVIOREXECUTION = 8;
constexpr int ZM_PROFILE_ACTIVEOBJECTS = 9;
constexpr int ZM_PROFILE_BEHAVIORSEXECUTED = 10;
constexpr int ZM_PROFILE_BUILDINGBLOCKSEXECUTED = 11;
constexpr int ZM_PROFILE_LINKSPARSED = 12;
constexpr int ZM_PROFILE_LINKSDELAYED = 13;

struct ZMProfileStats {
    float values[ZM_PROFILE_VALUECOUNT];
};

// What the behavior step of a frame counted and timed (milliseconds), for
// the profiling displays; the counts start again with each profile frame.
struct ZMBehaviorStats {
    int BehaviorsExecuted = 0;
    int BuildingBlocksExecuted = 0;
    int LinksParsed = 0;
    int LinksDelayed = 0;
    int ActiveObjectsExecuted = 0;
    // Building blocks and characters while profiling.
    float ExecutionTime = 0;
    float TotalBehaviorTime = 0;
};

class ZMContext {
public:
    // Creates the core managers in their order: the variable manager (binds
    // the context's settings to it, then reads the variable file when one is
    // named), the object manager, the parameter manager when the behavior
    // library gave its link (see ZMBehaviorLibraryLink.h), the attribute
    // manager, the time manager, the message manager, the behavior manager
    // (through the same link) and the path manager. Contexts are made by ZMCreateContext,
    // which then lets the plug-ins add their managers.
    explicit ZMContext(YxWindowHandle iMainWindow = nullptr, const char *iVariableFile = nullptr);
    // Releases every remaining object, deletes every active manager but the
    // variable manager, then every inactive one; unbinds the settings and
    // deletes the variable manager last.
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
    // Looked up once, then kept until the manager goes.
    ZMBaseManager *GetRenderManager() { return m_RenderManager ? m_RenderManager : FindRenderManager(); }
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
    // Every destruction calls it: only managers that have something to do
    // hear about it (a dispatch ends with no current manager either way).
    void ExecuteManagersSequenceToBeDeleted(ZM_ID *iObjectIds, int iCount) {
        const XArray<ZMBaseManager *> &list = m_ManagerLists[0];
        for (ZMBaseManager *const *manager = list.Begin(); manager != list.End(); ++manager)
            if ((*manager)->m_HearsDeletions) {
                DispatchSequenceToBeDeleted(iObjectIds, iCount);
                return;
            }
        m_CurrentManager = nullptr;
    }
    // Every destruction calls it: without managers that hear about it, no
    // call (a dispatch ends with no current manager either way).
    void ExecuteManagersSequenceDeleted(ZM_ID *iObjectIds, int iCount) {
        if (m_ManagerLists[1].Size() > 0)
            DispatchSequenceDeleted(iObjectIds, iCount);
        else
            m_CurrentManager = nullptr;
    }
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

    // Core managers; null while absent.
    ZMVariableManager *GetVariableManager() const { return m_VariableManager; }
    ZMParameterManager *GetParameterManager() const { return m_ParameterManager; }
    ZMAttributeManager *GetAttributeManager() const { return m_AttributeManager; }
    ZMTimeManager *GetTimeManager() const { return m_TimeManager; }
    ZMMessageManager *GetMessageManager() const { return m_MessageManager; }
    ZMBehaviorManager *GetBehaviorManager() const { return m_BehaviorManager; }
    ZMPathManager *GetPathManager() const { return m_PathManager; }

    // Typed parameters, made by the behavior library (null without it). The
    // type is given by index, GUID or name; a dynamic parameter is made with
    // ZM_CREATION_DYNAMIC. Inputs and locals of an unknown type are not made,
    // outputs are made without type.
    ZMParameterIn *CreateParameterInByType(const char *iName, int iType, BOOL iDynamic = FALSE);
    ZMParameterIn *CreateParameterIn(const char *iName, ZMGUID iType, BOOL iDynamic = FALSE);
    ZMParameterIn *CreateParameterInByName(const char *iName, const char *iTypeName, BOOL iDynamic = FALSE);
    ZMParameterOut *CreateParameterOutByType(const char *iName, int iType, BOOL iDynamic = FALSE);
    ZMParameterOut *CreateParameterOut(const char *iName, ZMGUID iType, BOOL iDynamic = FALSE);
    ZMParameterOut *CreateParameterOutByName(const char *iName, const char *iTypeName, BOOL iDynamic = FALSE);
    ZMParameterLocal *CreateParameterLocalByType(const char *iName, int iType, BOOL iDynamic = FALSE);
    ZMParameterLocal *CreateParameterLocal(const char *iName, ZMGUID iType, BOOL iDynamic = FALSE);
    ZMParameterLocal *CreateParameterLocalByName(const char *iName, const char *iTypeName,
                                                 BOOL iDynamic = FALSE);
    // An operation of the result and operand types, with its function.
    ZMParameterOperation *CreateParameterOperation(const char *iName, ZMGUID iOperation, ZMGUID iResultType,
                                                   ZMGUID iInput1Type, ZMGUID iInput2Type);
    // A parameter whose value is the engine variable of that name.
    ZMParameterVariable *CreateParameterVariable(const char *iVariable, BOOL iDynamic = FALSE);

    // The player's level attributes, in the category "Brevane"; names
    // already registered keep their index.
    void RegisterPlayerAttributes();

    // A GUID that no active manager, parameter type, parameter operation or
    // building-block declaration uses, drawn from the C library's random generator.
    ZMGUID GenerateUnusedGuid();

    // Settings, bound to variables of the variable manager.
    int GetCompressionLevel() const { return m_CompressionLevel; }
    // Only 1 to 9 are taken.
    void SetCompressionLevel(int iLevel);
    int GetGlobalImagesSaveOptions() const { return m_GlobalImagesSaveOptions; }
    // 3 is ignored.
    void SetGlobalImagesSaveOptions(int iOptions);
    int GetGlobalSoundsSaveOptions() const { return m_GlobalSoundsSaveOptions; }
    // 2 is ignored.
    void SetGlobalSoundsSaveOptions(int iOptions);
    // How images are saved when their save options say to use the global
    // format ("bmp" until set).
    ZMBitmapProperties *GetGlobalImagesSaveFormat() const { return m_GlobalImagesSaveFormat; }
    // Keeps a copy; null, a size field of 0 and a record that cannot be
    // copied leave the format as it was.
    void SetGlobalImagesSaveFormat(const ZMBitmapProperties *iFormat);
    // Compression of saved files: 0 or 8.
    int GetFileWriteMode() const { return m_FileWriteMode; }
    void SetFileWriteMode(int iMode) { m_FileWriteMode = iMode; }
    BOOL IsProfilingEnabled() const { return m_ProfilingEnabled; }
    void SetProfilingEnabled(BOOL iEnabled) { m_ProfilingEnabled = iEnabled; }
    int GetStartingFlags() const { return m_StartingFlags; }
    int GetFocusLostBehavior() const { return m_FocusLostBehavior; }
    // "Compatibility/KeepSAS".
    BOOL IsKeepingStartingActivity() const { return m_KeepStartingActivity; }
    YxWindowHandle GetMainWindow() const { return m_MainWindow; }

    // The answers the composition loader gives itself when a loaded object
    // clashes by name with an existing one (general, 3D entities, meshes,
    // materials and textures); -1 means ask the application.
    void SetAutomaticLoadMode(int iGeneral, int i3dEntities, int iMeshes, int iMaterialsAndTextures);
    // iKind 0 to 3 in the order above.
    int GetAutomaticLoadMode(int iKind) const { return m_AutomaticLoadModes[iKind & 3]; }
    // Kept by the file object while it loads or saves.
    BOOL IsInLoad() const { return m_InLoad; }
    BOOL IsInSave() const { return m_InSave; }
    void SetInLoad(BOOL iInLoad) { m_InLoad = iInLoad; }
    void SetInSave(BOOL iInSave) { m_InSave = iInSave; }

    // The texts, "" when unset.
    const char *GetLastFileLoaded() const { return m_LastFileLoaded.CStr(); }
    const char *GetLastZcoLoaded() const { return m_LastZcoLoaded.CStr(); }
    const char *GetLastFileSaved() const { return m_LastFileSaved.CStr(); }
    void SetLastFileSaved(const char *iName) { m_LastFileSaved = iName ? iName : ""; }
    // Taken only for a .zco or .zmo name (any letter case); an empty name
    // clears the text, any other name leaves it.
    void SetLastZcoLoaded(const char *iName);

    // Compositions, through the composition file's link (ZMFileLink.h):
    // null, and the loads ZMERR_INVALIDFILE, while the file library is not
    // started. The loads by name and the save go through the plug-in
    // manager's reader for the file's extension.
    ZMFile *CreateZMFile();
    // ZMERR_INVALIDPARAMETER for none.
    ZMERROR DeleteZMFile(ZMFile *iFile);
    // Records the name as the last file loaded and the last composition.
    ZMERROR Load(const char *iFileName, ZMObjectArray *oObjects, ZMDWORD iFlags,
                 const ZMGUID *iReader = nullptr);
    // Load flags 0x11 when dynamic, else 1; the character receives the animations.
    ZMERROR LoadForCharacter(const char *iFileName, ZMObjectArray *oObjects, ZMObject *iCharacter,
                             const ZMGUID *iReader = nullptr, BOOL iDynamic = FALSE);
    ZMERROR LoadFromMemory(int iSize, void *iBuffer, ZMObjectArray *oObjects, ZMDWORD iFlags);
    ZMERROR LoadFromMemoryForCharacter(int iSize, void *iBuffer, ZMObjectArray *oObjects,
                                       ZMObject *iCharacter, BOOL iDynamic = FALSE);
    ZMERROR Save(const char *iFileName, ZMObjectArray *iObjects, ZMDWORD iFlags,
                 ZMDependencies *iDependencies = nullptr);

    // The application's writer when it set one, else the built-in one.
    ZMFileWriter *GetFileWriter() const;
    // The application keeps ownership; null goes back to the built-in writer.
    void SetFileWriter(ZMFileWriter *iWriter) { m_FileWriter = iWriter; }

    // Requests of further reasons to the interface callback; each returns 0
    // at once without a callback. A reference argument sends its value.
    int CallUICallback4(const char *iFormat, ...) __attribute__((format(printf, 2, 3)));
    int CallUICallback5(ZMDWORD iValue);
    int CallUICallback6(const ZMDWORD &iValue, const char *iText);
    // The answer the callback leaves in the request's first parameter.
    ZMDWORD CallUICallback7(ZMDWORD iValue);
    int CallUICallback10(const ZMDWORD &iValue, const char *iText);
    int CallUICallback11(const ZMDWORD &iValue);
    int CallUICallback13(const XArray<ZMGUID> &iElements);

    // Profiling. Indices of user profilers from 8 on are ignored (0 comes back).
    void UserProfileStart(int iIndex);
    // Adds the time since the start to the profiler's total, shows the total
    // as profile value 14 + index and returns it.
    float UserProfileEnd(int iIndex);
    float GetUserProfileTime(int iIndex) const;
    // The caller keeps iValue below ZM_PROFILE_VALUECOUNT.
    void AddProfileTime(int iValue, float iMilliseconds) { m_ProfileStats.values[iValue] += iMilliseconds; }
    // Scene draws of every render context.
    void IncrementRenderCounter() { ++m_RenderCounter; }
    int GetRenderCounter() const { return m_RenderCounter; }
    // Raises a value that is kept as a 32-bit counter in its slot (value 9:
    // the objects whose behaviors ran).
    void CountProfileValue(int iValue);
    // Milliseconds spent in parameter operations while profiling.
    void AddParameterOperationTime(float iMilliseconds) { m_ParameterOperationTime += iMilliseconds; }
    float GetParameterOperationTime() const { return m_ParameterOperationTime; }
    ZMBehaviorStats &GetBehaviorStats() { return m_BehaviorStats; }
    // The previous frame's values.
    void GetProfileStats(ZMProfileStats &oStats) const { oStats = m_PreviousProfileStats; }
    // The time manager's start of a frame: value 1 becomes value 0 less
    // values 2 and 3 (never below 0), the current values become the previous
    // frame's, values 2 on, the user totals and the behavior counts start
    // again from 0. The behavior step's counts and times are written into
    // the record before it becomes the previous frame's.
    void StartProfileFrame();
    // Objects. They are created and destroyed through the context only.
    //
    // Creation takes the object-creation lock; every other object service,
    // and every lookup, takes none. Objects are therefore created on the main
    // thread: a loader thread prepares its data and hands it to the main
    // thread, which creates the objects.
    //
    // Null when the class cannot create objects. With a name, the class's
    // default options or the low bits of iOptions decide what an existing
    // object of the same name and exactly that class leads to.
    ZMObject *CreateObject(ZM_CLASSID iClass, const char *iName = nullptr, ZMDWORD iOptions = 0,
                           ZMDWORD *oResult = nullptr);
    // CreateObject for a caller that creates many objects in a row (a
    // composition load) and holds the creation lock across all of them.
    ZMObject *CreateObjectLocked(ZM_CLASSID iClass, const char *iName, ZMDWORD iOptions, ZMDWORD *oResult);
    YxMutex &GetCreationLock() { return m_CreationLock; }
    // Set while a class's creation function runs for a dynamic object.
    BOOL IsCreatingDynamic() const { return m_CreatingDynamic; }
    // ZMERR_INVALIDPARAMETER for no object or one already being deleted.
    ZMERROR DestroyObject(ZMObject *iObject, ZMDWORD iFlags = 0, ZMDependencies *iDependencies = nullptr);
    ZMERROR DestroyObjectByID(ZM_ID iID, ZMDWORD iFlags = 0, ZMDependencies *iDependencies = nullptr);
    // Destroys the objects and, as the options select, what they depend on,
    // as one batch (deletion flags of ZMObjectManager). While destructions
    // are deferred, the request waits for the end of the frame. Always 0.
    ZMERROR DestroyObjects(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags = 0,
                           ZMDependencies *iDependencies = nullptr);
    // Set while a building block's break hands control to the host.
    BOOL IsInsideProcessing() const { return m_InsideProcessing; }
    void SetInsideProcessing(BOOL iInside) { m_InsideProcessing = iInside; }
    // Set by the behavior manager while it executes the frame's behaviors.
    BOOL IsExecutingBehaviors() const { return m_ExecutingBehaviors; }
    void SetExecutingBehaviors(BOOL iExecuting) { m_ExecutingBehaviors = iExecuting; }
    // Set by the behavior manager while behaviors run.
    void SetDeferredDestruction(BOOL iDefer) { m_DeferredDestruction = iDefer; }
    BOOL IsDeferringDestruction() const { return m_DeferredDestruction; }
    // The copy, or null for no object. The options select what is copied
    // with the object; the suffix goes after copied names.
    ZMObject *CopyObject(ZMObject *iObject, ZMDependencies *iDependencies = nullptr,
                         const char *iNameSuffix = nullptr, ZMDWORD iCreationOptions = 0);
    // The ids of every copy made, in collection order (0 for an object that
    // got none); valid until the next call that uses the scratch ids.
    const XArray<ZM_ID> &CopyObjects(const XObjectPointerArray &iObjects,
                                     ZMDependencies *iDependencies = nullptr, ZMDWORD iCreationOptions = 0,
                                     const char *iNameSuffix = nullptr);

    ZMObjectManager *GetObjectManager() const { return m_ObjectManager; }
    // The memory manager the context's objects take their blocks from.
    YxMemoryManager *GetMemoryManager() const { return m_Allocator; }
    // Null when the id names no object.
    ZMObject *GetObject(ZM_ID iID) const;
    // A name for a copy, unique among the objects of exactly iClass: a final
    // three-digit number is raised above every relative's ("Cube" next to
    // Cube gives "Cube001").
    XString GetCopyName(const char *iName, ZM_CLASSID iClass) const;
    // The name with a number after it ("%s%03d") above every number that
    // objects of exactly the class have after that name.
    XString GetUniqueName(const char *iName, ZM_CLASSID iClass) const;
    // Name lookups, each continuing after the previous object given.
    ZMObject *GetObjectByName(const char *iName, ZMObject *iPrevious = nullptr) const;
    ZMObject *GetObjectByNameAndClass(const char *iName, ZM_CLASSID iClass,
                                      ZMObject *iPrevious = nullptr) const;
    ZMObject *GetObjectByNameAndParentClass(const char *iName, ZM_CLASSID iClass,
                                            ZMObject *iPrevious = nullptr) const;
    // Objects of exactly one class.
    int GetObjectsCountByClassID(ZM_CLASSID iClass) const;
    const XArray<ZM_ID> *GetObjectsListByClassID(ZM_CLASSID iClass) const;
    // The scratch objects, filled with the objects of the class (and of its
    // derived classes when asked).
    const XObjectPointerArray &GetObjectListByType(ZM_CLASSID iClass, BOOL iDerived);
    // Whether the pointer is an object of the context; it may be stale.
    BOOL IsObjectValid(ZMObject *iObject) const;
    // The highest id in use.
    int GetObjectsCount() const;
    void SetObjectDynamic(ZMObject *iObject, BOOL iDynamic);
    BOOL WriteMemoryReport(const char *iFileName) const;
    // The dynamic objects go at the end of the frame (see ZMObjectManager).
    void RequestDynamicObjectsCleanup(ZMScene *iScene);
    // The scratch objects, filled with the objects that nothing the running
    // composition uses refers to.
    const XObjectPointerArray &GetUnusedObjects();
    // Set while every object is being destroyed.
    BOOL IsInClearAll() const { return m_InClearAll; }
    void SetInClearAll(BOOL iInClearAll) { m_InClearAll = iInClearAll; }

    ZMBehaviorContext &GetBehaviorContext() { return m_BehaviorContext; }
    // The main render context, null while there is none.
    ZMRenderContext *GetPlayerRenderContext() const { return m_BehaviorContext.MainRenderContext; }

    // The two version words that saves write into the file header; the first
    // is also the version of the composition in memory.
    void SetFileVersions(DWORD iFirst, DWORD iSecond);
    DWORD GetFileVersion(int iIndex) const { return m_FileVersions[iIndex & 1]; }
    DWORD GetCompositionVersion() const { return m_CompositionVersion; }
    // The composition loader's: the version of the file it loaded.
    void SetCompositionVersion(DWORD iVersion) { m_CompositionVersion = iVersion; }

    // The position, in its category, of the one render engine the plug-in
    // manager initialises for this context (0 unless the host chooses).
    int GetRenderEngineIndex() const { return m_RenderEngineIndex; }
    void SetRenderEngineIndex(int iIndex) { m_RenderEngineIndex = iIndex; }

    // Playing. While the interface callback runs from inside a behavior
    // (IsInsideProcessing), play, pause and the behavior step do nothing and
    // a reset is only requested, to be applied at the end of the next step.
    //
    // After a reset the current level starts playing (resetting first when
    // no reset has been applied since it last started); ZMERR_NOCURRENTLEVEL
    // without a level. A plain resume after a pause only tells the managers.
    ZMERROR Play();
    // Always 0.
    ZMERROR Pause();
    // Brings the composition back to its initial state: the managers' OnReset,
    // behavior callback "Reset", synchronization, critical-section and state
    // objects reset, then the level scene (iUseLevelScene) or the current
    // scene launched again with its objects reset, and OnPostReset.
    // ZMERR_NOCURRENTLEVEL without a level (after OnReset).
    ZMERROR Reset(BOOL iUseLevelScene = FALSE);
    // One behavior step: the managers' PreProcess, the level's pending scene
    // change, the behaviors with the time manager's delta time, the managers'
    // PostProcess, then a reset requested meanwhile. Always 0.
    ZMERROR Process();
    BOOL IsPlaying() const { return m_Playing; }
    BOOL IsReseted() const { return m_Reseted; }

    // Null when unset or gone.
    ZMLevel *GetCurrentLevel() const;
    // Null for none.
    void SetCurrentLevel(ZMLevel *iLevel);
    // The current level's current scene; null without a level.
    ZMScene *GetCurrentScene() const;
    // Sends the callback message to every behavior (exactly of the behavior
    // class) that has an owner.
    void ExecuteBehaviorCallbacks(ZMDWORD iMessage);

    // A stepped frame: BeginDebugStepping in place of a step's PreProcess to
    // behavior execution, DebugStepOnce until it gives 0, EndDebugStepping
    // in place of the PostProcess. Begin tests neither the playing flag nor
    // the interface callback, and records no profile values. Always 0.
    ZMERROR BeginDebugStepping(float iDeltaTime);
    // 1 when the stepping advanced; 0 when nothing is left or not playing.
    int DebugStepOnce();
    // ZMERR_PAUSED when not playing or no stepped frame is pending.
    ZMERROR EndDebugStepping();
    ZMBehaviorIterator *GetDebugStepState() const { return m_DebugStepState; }

    // Set by the behavior loader when it loads a behavior of a run-time prototype.
    BOOL IsRunTimeBehaviorsLoaded() const { return m_RunTimeBehaviorsLoaded; }
    void SetRunTimeBehaviorsLoaded(BOOL iLoaded) { m_RunTimeBehaviorsLoaded = iLoaded; }
    // One of the context's two path buffers of ZM_CONTEXT_PATHBUFFERSIZE
    // bytes (index 0 or 1).
    char *GetPathBuffer(int iIndex) const { return m_PathBuffers[iIndex & 1]; }

    // Destroys every object that may be destroyed, between the managers'
    // PreClearAll and PostClearAll, forgets the current level, then makes
    // every inactive manager active again. Always 0.
    ZMERROR ClearAll();

    // The last step of the creation, once the plug-ins added their managers:
    // marks the context initialised and gives every manager its OnZMInit.
    void FinishCreation();
    // Set while a reset waits to be applied; running behaviors stop at once.
    BOOL IsResetRequested() const { return m_ResetRequested; }
    void SetResetRequested(BOOL iRequested) { m_ResetRequested = iRequested; }

    BOOL IsInitialized() const { return m_Initialized; }
    BOOL IsDestroying() const { return m_Destroying; }

protected:
    // Set once creation has given every manager its OnZMInit.
    BOOL m_Initialized = FALSE;

private:
    friend class ZMBaseManager;
    friend class ZMObjectManager;

    // A destruction collects the objects and their dependencies first; a
    // request that arrives during a collection joins it.
    void CollectObjectsToDestroy(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags,
                                 ZMDependencies *iDependencies);
    // Hands what was collected to the object manager as one batch.
    void DestroyCollectedObjects();
    // Their bodies, inline in DestroyObjects, which every destruction passes.
    inline void Collect(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags, ZMDependencies *iDependencies);
    inline void DestroyCollected();
    // The class id of an object whose collection for destruction now would
    // give the object alone (no collection is under way and its type keeps
    // ZMObject's own collection), so that the collection can be skipped; 0
    // for any other object or none.
    inline ZM_CLASSID SelfCollectingClass(const ZMObject *iObject) const;
    // Destroys the object of the id at once when its destruction needs no
    // collection and is not deferred; FALSE, with nothing done, otherwise.
    inline BOOL DestroysAlone(ZM_ID iID, ZMDWORD iFlags);
    void DeferDestruction(const ZM_ID *iIDs, int iCount, ZMDWORD iFlags, ZMDependencies *iDependencies);
    ZMObject *FindClash(ZM_CLASSID iClass, const char *iName) const;
    ZMERROR LoadMemoryImage(int iSize, void *iBuffer, ZMObjectArray *oObjects, ZMDWORD iFlags,
                            ZMObject *iCharacter);

    // A destroyed manager leaves the inactive managers or the table.
    void ForgetManager(ZMBaseManager *iManager);
    // The behavior step's counts and times into the current profile record.
    void RecordBehaviorStats();
    // Getters of core managers answer null once their manager is gone.
    void ForgetCoreManager(ZMBaseManager *iManager);
    void InsertIntoList(int iBit, ZMBaseManager *iManager);
    int OutputToConsoleV(BOOL iBeep, const char *iFormat, va_list iArgs);
    void BindSettings();
    void UnbindSettings();
    ZMBaseManager *FindRenderManager();
    template <class Call> void DispatchManagers(int iBit, const char *iLabel, BOOL iTimed, Call iCall);
    void DispatchSequenceToBeDeleted(ZM_ID *iObjectIds, int iCount);
    void DispatchSequenceDeleted(ZM_ID *iObjectIds, int iCount);
    // A manager's callback; what it throws is reported, never passed on.
    template <class Call> void CallManager(ZMBaseManager &iManager, const char *iLabel, Call iCall);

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

    ZMVariableManager *m_VariableManager = nullptr;
    ZMParameterManager *m_ParameterManager = nullptr;
    ZMAttributeManager *m_AttributeManager = nullptr;
    ZMTimeManager *m_TimeManager = nullptr;
    ZMMessageManager *m_MessageManager = nullptr;
    ZMBehaviorManager *m_BehaviorManager = nullptr;
    ZMPathManager *m_PathManager = nullptr;
    int m_RenderEngineIndex = 0;

    YxWindowHandle m_MainWindow;
    int m_ProfilingEnabled = 0;
    int m_GlobalImagesSaveOptions = 0;
    int m_GlobalSoundsSaveOptions = 0;
    ZMBitmapProperties *m_GlobalImagesSaveFormat;
    int m_FileWriteMode = 8;
    int m_CompressionLevel = 5;
    int m_KeepStartingActivity = 0;
    int m_StartingFlags = 0;
    int m_FocusLostBehavior = 0;
    int m_SaveThumbnail = 1;
    int m_AutomaticLoadModes[4] = {-1, -1, -1, -1};
    BOOL m_InLoad = FALSE;
    BOOL m_InSave = FALSE;
    XString m_LastFileLoaded;
    XString m_LastZcoLoaded;
    XString m_LastFileSaved;
    ZMFileWriter *m_FileWriter = nullptr;
    ZMFileWriter *m_DefaultFileWriter;

    ZMBehaviorContext m_BehaviorContext;
    BOOL m_InClearAll = FALSE;
    BOOL m_Playing = FALSE;
    BOOL m_Reseted = TRUE;
    BOOL m_RunTimeBehaviorsLoaded = FALSE;
    ZM_ID m_CurrentLevel = 0;
    ZMBehaviorIterator *m_DebugStepState;
    char *m_PathBuffers[2];
    YxTimeProfiler m_FrameTimer;
    BOOL m_ResetRequested = FALSE;
    BOOL m_DeferredDestruction = FALSE;
    BOOL m_InsideProcessing = FALSE;
    BOOL m_ExecutingBehaviors = FALSE;
    ZMBehaviorStats m_BehaviorStats;
    BOOL m_CreatingDynamic = FALSE;
    // The collection of a destruction in progress.
    ZMDependencyContext m_DestroyDependencies;
    BOOL m_DestroyCollecting = FALSE;
    ZMDWORD m_DestroyFlags = 0;
    XArray<ZM_ID> m_DestroyIDs;
    XArray<ZM_ID> m_ScratchIDs;
    XObjectPointerArray m_ScratchObjects;
    YxMutex m_CreationLock;
    DWORD m_FileVersions[2] = {0, 0x03000000};
    DWORD m_CompositionVersion = 0;

    ZMProfileStats m_ProfileStats = {};
    int m_RenderCounter = 0;
    ZMProfileStats m_PreviousProfileStats = {};
    YxCycleProfiler m_UserProfilers[ZM_USERPROFILE_COUNT];
    float m_UserProfileTotals[ZM_USERPROFILE_COUNT] = {};
    float m_ParameterOperationTime = 0;
};

// Every parameter whose type holds objects of the class (exactly, or derived
// from it with iDerived) and whose value is iOld takes iNew; nothing without
// the behavior library.
void ZMReplaceObjectReferences(ZMContext *iContext, ZM_ID iOld, ZM_ID iNew, ZM_CLASSID iClass, BOOL iDerived);
