#pragma once
// Stands in for the behavior library's parameter manager while a test runs:
// it installs a parameter manager link that records the types the core makes
// and, when asked, creates a recording manager under the parameter manager's
// name and GUID for each context. The link is process wide; the previous
// one comes back when the object goes.

#include "engine/core/ZMParameterManagerLink.h"
#include "engine/testing/ZMRecordingManager.h"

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

class ZMTestParameterManagerLink {
public:
    // With a log, contexts created meanwhile get a recording "Parameter Manager".
    explicit ZMTestParameterManagerLink(ZMManagerCallLog *iLog = nullptr);
    ~ZMTestParameterManagerLink();
    ZMTestParameterManagerLink(const ZMTestParameterManagerLink &) = delete;
    ZMTestParameterManagerLink &operator=(const ZMTestParameterManagerLink &) = delete;

    const std::vector<ZMTestParameterType> &GetTypes() const { return m_Types; }
    // GUIDs that UsesGuid answers TRUE for, besides the registered types.
    void AddUsedGuid(ZMGUID iGuid) { m_Used.push_back(iGuid); }
    // Registrations answer this from now on (0 at the start).
    void SetRegistrationResult(ZMERROR iResult) { m_Result = iResult; }

private:
    static ZMParameterManager *Create(ZMContext *iContext);
    static ZMERROR RegisterEnum(ZMContext *, ZMGUID iGuid, const char *iName, const char *iValues);
    static ZMERROR RegisterFlags(ZMContext *, ZMGUID iGuid, const char *iName, const char *iValues);
    static void Hide(ZMContext *, ZMGUID iGuid);
    static BOOL Uses(ZMContext *, ZMGUID iGuid);
    ZMERROR Register(ZMGUID iGuid, const char *iName, const char *iValues, BOOL iFlags);

    ZMParameterManagerLink m_Link;
    const ZMParameterManagerLink *m_Previous;
    ZMManagerCallLog *m_Log;
    std::vector<ZMTestParameterType> m_Types;
    std::vector<ZMGUID> m_Used;
    ZMERROR m_Result = ZMERR_OK;
};
