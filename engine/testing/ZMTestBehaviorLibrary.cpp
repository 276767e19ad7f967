#include "engine/testing/ZMTestBehaviorLibrary.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

namespace {

// The one installed, for the link's plain functions.
ZMTestBehaviorLibrary *g_Current = nullptr;

} // namespace

ZMTestBehaviorLibrary::ZMTestBehaviorLibrary(ZMManagerCallLog *iLog) : m_Installed(&m_Link), m_Log(iLog) {
    m_Link.CreateParameterManager = iLog ? CreateParameterManager : nullptr;
    m_Link.RegisterEnumType = RegisterEnum;
    m_Link.RegisterFlagsType = RegisterFlags;
    m_Link.HideParameterType = Hide;
    m_Link.UsesGuid = Uses;
    m_Link.IsScript = IsScript;
    m_Link.ReleasingBehavior = Releasing;
    m_Link.UnregisterParameterType = Unregister;
    g_Current = this;
}

ZMTestBehaviorLibrary::~ZMTestBehaviorLibrary() {
    g_Current = nullptr;
}

ZMParameterManager *ZMTestBehaviorLibrary::CreateParameterManager(ZMContext *iContext) {
    iContext->RegisterNewManager(new ZMRecordingManager(iContext, ZM_TEST_PARAMETERMANAGER_GUID,
                                                        "Parameter Manager", 0, g_Current->m_Log));
    // The core only keeps the pointer; tests have no real parameter manager.
    return nullptr;
}

ZMERROR ZMTestBehaviorLibrary::RegisterEnum(ZMContext *, ZMGUID iGuid, const char *iName,
                                            const char *iValues) {
    return g_Current->Register(iGuid, iName, iValues, FALSE);
}

ZMERROR ZMTestBehaviorLibrary::RegisterFlags(ZMContext *, ZMGUID iGuid, const char *iName,
                                             const char *iValues) {
    return g_Current->Register(iGuid, iName, iValues, TRUE);
}

ZMERROR ZMTestBehaviorLibrary::Register(ZMGUID iGuid, const char *iName, const char *iValues, BOOL iFlags) {
    if (m_Result == ZMERR_OK)
        m_Types.push_back({iGuid, iName ? iName : "", iValues ? iValues : "", iFlags, FALSE});
    return m_Result;
}

void ZMTestBehaviorLibrary::Hide(ZMContext *, ZMGUID iGuid) {
    for (ZMTestParameterType &type : g_Current->m_Types)
        if (type.guid == iGuid)
            type.hidden = TRUE;
}

BOOL ZMTestBehaviorLibrary::Uses(ZMContext *, ZMGUID iGuid) {
    for (const ZMTestParameterType &type : g_Current->m_Types)
        if (type.guid == iGuid)
            return TRUE;
    for (ZMGUID used : g_Current->m_Used)
        if (used == iGuid)
            return TRUE;
    return FALSE;
}

BOOL ZMTestBehaviorLibrary::IsScript(ZMObject *iBehavior) {
    return g_Current->m_Scripts.count(iBehavior) ? TRUE : FALSE;
}

void ZMTestBehaviorLibrary::Releasing(ZMObject *iBehavior) {
    g_Current->m_Released.push_back(iBehavior->GetID());
}

ZMERROR ZMTestBehaviorLibrary::Unregister(ZMContext *, ZMGUID iGuid) {
    std::vector<ZMTestParameterType> &types = g_Current->m_Types;
    for (auto it = types.begin(); it != types.end(); ++it)
        if (it->guid == iGuid) {
            types.erase(it);
            return ZMERR_OK;
        }
    return ZMERR_INVALIDPARAMETER;
}
