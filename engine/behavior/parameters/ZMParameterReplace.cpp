// Replacing one parameter type by another in every parameter of the context.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"

namespace {

template <class T> void Replace(ZMContext &iContext, ZMGUID iOldType, ZMGUID iNewType) {
    // A copy: the context's list is scratch space that other calls reuse.
    XObjectPointerArray parameters;
    parameters = iContext.GetObjectListByType(T::m_ClassID, TRUE);
    for (int i = 0; i < parameters.Size(); ++i) {
        T *parameter = static_cast<T *>(parameters[i]);
        if (parameter->GetGUID() == iOldType)
            parameter->SetGUID(iNewType);
    }
}

} // namespace

void ZMParameterManager::ReplaceParameterType(ZMGUID iOldType, ZMGUID iNewType) {
    if (!m_Context)
        return;
    Replace<ZMParameterIn>(*m_Context, iOldType, iNewType);
    Replace<ZMParameter>(*m_Context, iOldType, iNewType);
}
