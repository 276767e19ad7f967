#include "engine/behavior/ZMBehaviorLibrary.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"

namespace {

ZMParameterManager *CreateParameterManager(ZMContext *iContext) {
    ZMParameterManager *manager = new ZMParameterManager(iContext);
    iContext->RegisterNewManager(manager);
    return manager;
}

ZMERROR RegisterEnumType(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->RegisterEnumType(iGuid, iName, iValues) : ZMERR_NOTINITIALIZED;
}

ZMERROR RegisterFlagsType(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iValues) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->RegisterFlagsType(iGuid, iName, iValues) : ZMERR_NOTINITIALIZED;
}

void HideParameterType(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    if (ZMParameterTypeDesc *type = manager ? manager->GetParameterTypeDescriptionByGuid(iGuid) : nullptr)
        type->m_TypeFlags |= ZM_PARAMETERTYPE_HIDDEN;
}

BOOL UsesGuid(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager && manager->GuidToType(iGuid) >= 0;
}

ZMERROR UnregisterParameterType(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->UnregisterParameterType(iGuid) : ZMERR_NOTINITIALIZED;
}

ZMGUID ParameterNameToGuid(ZMContext *iContext, const char *iName) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager && iName ? manager->ParameterNameToGuid(iName) : ZMGUID();
}

ZMERROR RegisterStructureType(ZMContext *iContext, ZMGUID iGuid, const char *iName, const char *iMemberNames,
                              const XArray<ZMGUID> &iMembers) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->RegisterStructureType(iGuid, iName, iMemberNames, iMembers)
                   : ZMERR_NOTINITIALIZED;
}

BOOL GetStructureMembers(ZMContext *iContext, ZMGUID iGuid, XArray<ZMGUID> &oMembers) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    ZMStructDesc *members = manager ? manager->GetStructDescByType(manager->GuidToType(iGuid)) : nullptr;
    if (!members)
        return FALSE;
    oMembers = members->m_Guids;
    return TRUE;
}

BOOL HasNamedValues(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    ZMParameterTypeDesc *type = manager ? manager->GetParameterTypeDescriptionByGuid(iGuid) : nullptr;
    return type && (type->m_TypeFlags & (ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_FLAGS));
}

const ZMBehaviorLibraryLink kLink = {CreateParameterManager,
                                     RegisterEnumType,
                                     RegisterFlagsType,
                                     HideParameterType,
                                     UsesGuid,
                                     nullptr,
                                     nullptr,
                                     UnregisterParameterType,
                                     ParameterNameToGuid,
                                     RegisterStructureType,
                                     GetStructureMembers,
                                     HasNamedValues};

} // namespace

void ZMBehaviorLibraryStartUp() {
    ZMRegisterParameterClasses();
    ZMSetBehaviorLibraryLink(&kLink);
}

void ZMBehaviorLibraryShutdown() {
    if (ZMGetBehaviorLibraryLink() == &kLink)
        ZMSetBehaviorLibraryLink(nullptr);
}
