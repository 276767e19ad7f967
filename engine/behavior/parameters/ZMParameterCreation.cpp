#include "engine/behavior/parameters/ZMParameterCreation.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"

namespace {

BOOL IsKnownType(ZMContext *iContext, int iType) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager && manager->IsParameterTypeValid(iType);
}

template <class T> T *Create(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    if (!iContext)
        return nullptr;
    T *parameter = static_cast<T *>(iContext->CreateObject(T::m_ClassID, iName, iDynamic ? ZM_CREATION_DYNAMIC : 0));
    if (parameter)
        parameter->SetType(iType);
    return parameter;
}

int TypeOf(ZMContext *iContext, ZMGUID iType) {
    ZMParameterManager *manager = ZMGetParameterManager(iContext);
    return manager ? manager->GuidToType(iType) : -1;
}

} // namespace

ZMParameterIn *ZMCreateParameterIn(ZMContext *iContext, const char *iName, ZMGUID iType, BOOL iDynamic) {
    return ZMCreateParameterInByType(iContext, iName, TypeOf(iContext, iType), iDynamic);
}

ZMParameterIn *ZMCreateParameterInByType(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    return IsKnownType(iContext, iType) ? Create<ZMParameterIn>(iContext, iName, iType, iDynamic) : nullptr;
}

ZMParameterOut *ZMCreateParameterOut(ZMContext *iContext, const char *iName, ZMGUID iType, BOOL iDynamic) {
    return ZMCreateParameterOutByType(iContext, iName, TypeOf(iContext, iType), iDynamic);
}

ZMParameterOut *ZMCreateParameterOutByType(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    return Create<ZMParameterOut>(iContext, iName, iType, iDynamic);
}

ZMParameterLocal *ZMCreateParameterLocalByType(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic) {
    return IsKnownType(iContext, iType) ? Create<ZMParameterLocal>(iContext, iName, iType, iDynamic) : nullptr;
}
