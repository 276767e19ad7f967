/*
 * Replaces the process's parameter manager link with one that records calls. The link holds plain
 * functions without an object argument, so they reach the recording object through g_Current.
 * Types are kept in registration order, and hiding or looking up a type searches that list by
 * GUID.
 */
#include "engine/testing/ZMTestParameterManagerLink.h"

#include "engine/core/ZMContext.h"

namespace {

// The one installed, for the link's plain functions.
ZMTestParameterManagerLink *g_Current = nullptr;

} // namespace

ZMTestParameterManagerLink::ZMTestParameterManagerLink(ZMManagerCallLog *iLog)
    : m_Previous(ZMGetParameterManagerLink()), m_Log(iLog) {
    // Without a log there is no creation function, so no recording manager is made.
    m_Link.Create = iLog ? Create : nullptr;
    m_Link.RegisterEnumType = RegisterEnum;
    m_Link.RegisterFlagsType = RegisterFlags;
    m_Link.HideType = Hide;
    m_Link.UsesGuid = Uses;
    // Set before the link is installed, because its functions dereference g_Current.
    g_Current = this;
    ZMSetParameterManagerLink(&m_Link);
}

ZMTestParameterManagerLink::~ZMTestParameterManagerLink() {
    // The link goes back first, so that no call arrives through it once g_Current is null.
    ZMSetParameterManagerLink(m_Previous);
    g_Current = nullptr;
}

ZMParameterManager *ZMTestParameterManagerLink::Create(ZMContext *iContext) {
    iContext->RegisterNewManager(new ZMRecordingManager(iContext, ZM_TEST_PARAMETERMANAGER_GUID,
                                                        "Parameter Manager", 0, g_Current->m_Log));
    // The core only keeps the pointer; tests have no real parameter manager.
    return nullptr;
}

ZMERROR ZMTestParameterManagerLink::RegisterEnum(ZMContext *, ZMGUID iGuid, const char *iName,
                                                 const char *iValues) {
    return g_Current->Register(iGuid, iName, iValues, FALSE);
}

ZMERROR ZMTestParameterManagerLink::RegisterFlags(ZMContext *, ZMGUID iGuid, const char *iName,
                                                  const char *iValues) {
    return g_Current->Register(iGuid, iName, iValues, TRUE);
}

ZMERROR ZMTestParameterManagerLink::Register(ZMGUID iGuid, const char *iName, const char *iValues,
                                             BOOL iFlags) {
    // A registration made to fail by SetRegistrationResult leaves no record. Repeated GUIDs are
    // not merged.
    if (m_Result == ZMERR_OK)
        m_Types.push_back({iGuid, iName ? iName : "", iValues ? iValues : "", iFlags, FALSE});
    return m_Result;
}

void ZMTestParameterManagerLink::Hide(ZMContext *, ZMGUID iGuid) {
    // Marks every record with this GUID; an unknown GUID changes nothing.
    for (ZMTestParameterType &type : g_Current->m_Types)
        if (type.guid == iGuid)
            type.hidden = TRUE;
}

BOOL ZMTestParameterManagerLink::Uses(ZMContext *, ZMGUID iGuid) {
    // Hidden types still count as used.
    for (const ZMTestParameterType &type : g_Current->m_Types)
        if (type.guid == iGuid)
            return TRUE;
    for (ZMGUID used : g_Current->m_Used)
        if (used == iGuid)
            return TRUE;
    return FALSE;
}
