#include "engine/behavior/ZMBehaviorLibrary.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterCreation.h"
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

int GuidToType(ZMContext *iContext, ZMGUID iGuid) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->GuidToType(iGuid) : -1;
}

ZMObject *CreateValueParameter(ZMContext *iContext, ZMGUID iType, BOOL iDynamic) {
    return ZMCreateParameterOut(iContext, nullptr, iType, iDynamic);
}

ZMParameter *AsParameter(ZMObject *iObject) {
    return ZMIsChildClassOf(iObject, ZMCID_PARAMETER) ? static_cast<ZMParameter *>(iObject) : nullptr;
}

ZMERROR SetParameterStringValue(ZMObject *iParameter, const char *iText) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->SetStringValue(iText) : ZMERR_INVALIDPARAMETER;
}

void SetParameterOwner(ZMObject *iParameter, ZMObject *iOwner) {
    if (ZMParameter *parameter = AsParameter(iParameter))
        parameter->SetOwner(iOwner);
}

ZMERROR CopyParameterValue(ZMObject *iTarget, ZMObject *iSource) {
    ZMParameter *target = AsParameter(iTarget), *source = AsParameter(iSource);
    return target && source ? target->CopyValue(source) : ZMERR_INVALIDPARAMETER;
}

ZMGUID GetParameterGuid(ZMObject *iParameter) {
    ZMParameter *parameter = AsParameter(iParameter);
    return parameter ? parameter->GetGUID() : ZMGUID();
}

void SetParameterGuid(ZMObject *iParameter, ZMGUID iType) {
    if (ZMParameter *parameter = AsParameter(iParameter))
        parameter->SetGUID(iType);
}

const ZMBehaviorLibraryLink kLink = {
    .CreateParameterManager = CreateParameterManager,
    .RegisterEnumType = RegisterEnumType,
    .RegisterFlagsType = RegisterFlagsType,
    .HideParameterType = HideParameterType,
    .UsesGuid = UsesGuid,
    .GuidToType = GuidToType,
    .CreateValueParameter = CreateValueParameter,
    .SetParameterStringValue = SetParameterStringValue,
    .SetParameterOwner = SetParameterOwner,
    .CopyParameterValue = CopyParameterValue,
    .GetParameterGuid = GetParameterGuid,
    .SetParameterGuid = SetParameterGuid,
};

} // namespace

void ZMBehaviorLibraryStartUp() {
    ZMRegisterParameterClasses();
    ZMSetBehaviorLibraryLink(&kLink);
}

void ZMBehaviorLibraryShutdown() {
    if (ZMGetBehaviorLibraryLink() == &kLink)
        ZMSetBehaviorLibraryLink(nullptr);
}
