#pragma once
// Stands in for the behavior library while a test runs: it installs a
// behavior library link that records the parameter types the core makes
// (and forgets those it unregisters) and
// the behaviors a clearing of all objects releases, tells which behaviors
// are scripts, and, when given a call log, creates a recording manager under
// the parameter manager's name and GUID for each context. Behavioral
// objects find their scripts' services in it for ZMTestBehavior scripts, and
// it keeps what they asked of the behavior manager. The link is process
// wide; the previous one comes back when the object goes.

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/ZMScopedLink.h"

#include <set>
#include <string>
#include <vector>

constexpr ZMGUID ZM_TEST_PARAMETERMANAGER_GUID(0x9CE57AB6, 0);

struct ZMTestParameterType {
    ZMGUID guid;
    std::string name;
    std::string values;
    // FALSE for an enumeration, TRUE for a flags type.
    BOOL flags;
    BOOL hidden;
};

class ZMTestBehaviorLibrary {
public:
    // With a log, contexts created meanwhile get a recording "Parameter Manager".
    explicit ZMTestBehaviorLibrary(ZMManagerCallLog *iLog = nullptr);
    ~ZMTestBehaviorLibrary();
    ZMTestBehaviorLibrary(const ZMTestBehaviorLibrary &) = delete;
    ZMTestBehaviorLibrary &operator=(const ZMTestBehaviorLibrary &) = delete;

    const std::vector<ZMTestParameterType> &GetTypes() const { return m_Types; }
    // GUIDs that UsesGuid answers TRUE for, besides the registered types.
    void AddUsedGuid(ZMGUID iGuid) { m_Used.push_back(iGuid); }
    // Registrations answer this from now on (0 at the start).
    void SetRegistrationResult(ZMERROR iResult) { m_Result = iResult; }

    // The behaviors IsScript answers TRUE for.
    void MarkScript(ZMObject *iBehavior) { m_Scripts.insert(iBehavior); }
    // The ids of the behaviors ReleasingBehavior was called for, in order.
    const std::vector<ZM_ID> &GetReleasedBehaviors() const { return m_Released; }

    struct ErrorReport {
        ZM_ID behavior;
        std::string text, detail;
        BOOL withOwner, withScript;
    };
    const std::vector<ErrorReport> &GetErrorReports() const { return m_Errors; }
    // Objects the behavior manager was asked to drop at the next frame, in order.
    const std::vector<ZMObject *> &GetRemovedNextFrame() const { return m_RemovedNextFrame; }
    int GetSortRequests() const { return m_SortRequests; }
    // Objects the behavior manager was asked to execute at once, and from the next frame.
    const std::vector<ZMObject *> &GetExecuted() const { return m_Executed; }
    const std::vector<ZMObject *> &GetAddedNextFrame() const { return m_AddedNextFrame; }
    struct Replacement {
        ZM_ID oldID, newID;
        ZM_CLASSID classID;
        BOOL derived;
    };
    // The object reference replacements asked of the parameters, in order.
    const std::vector<Replacement> &GetReplacements() const { return m_Replacements; }

private:
    static ZMParameterManager *CreateParameterManager(ZMContext *iContext);
    static ZMERROR RegisterEnum(ZMContext *, ZMGUID iGuid, const char *iName, const char *iValues);
    static ZMERROR RegisterFlags(ZMContext *, ZMGUID iGuid, const char *iName, const char *iValues);
    static void Hide(ZMContext *, ZMGUID iGuid);
    static BOOL Uses(ZMContext *, ZMGUID iGuid);
    static BOOL IsScript(ZMObject *iBehavior);
    static void Releasing(ZMObject *iBehavior);
    static ZMERROR Unregister(ZMContext *, ZMGUID iGuid);
    void InstallBehaviorServices();
    void InstallGraphServices();
    ZMERROR Register(ZMGUID iGuid, const char *iName, const char *iValues, BOOL iFlags);

    ZMBehaviorLibraryLink m_Link{};
    ZMScopedBehaviorLibraryLink m_Installed;
    ZMManagerCallLog *m_Log;
    std::vector<ZMTestParameterType> m_Types;
    std::vector<ZMGUID> m_Used;
    ZMERROR m_Result = ZMERR_OK;
    std::set<ZMObject *> m_Scripts;
    std::vector<ZM_ID> m_Released;
    std::vector<ErrorReport> m_Errors;
    std::vector<ZMObject *> m_RemovedNextFrame;
    std::vector<ZMObject *> m_Executed;
    std::vector<ZMObject *> m_AddedNextFrame;
    std::vector<Replacement> m_Replacements;
    int m_SortRequests = 0;
    ZMObject *m_Current = nullptr;
};
