// The manager's parameter types and attribute types.

#include "physics/PhysicsManager_internal.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kSurfaceNameSize = 64;
// Four bytes, the size of the ZMDWORD that CopyHandle and HandleString read and write.
constexpr int kHandleSize = 4;
constexpr const char *kCategory = "Physics Manager";
// Not saved, not copied, and flag 4 of the engine's own attribute types.
constexpr ZMDWORD kPhysicsObjectFlags = 0x4C;
constexpr ZMDWORD kCarMaterialFlags = ZM_ATTRIBUTE_PERMANENT;

// A null parameter, a parameter without a context and a context without the manager all end in
// null, so the callers test the result before they use it.
PhysicsManager *ManagerOf(ZMParameter *iParameter) {
    ZMContext *context = iParameter ? iParameter->GetContext() : nullptr;
    return context ? static_cast<PhysicsManager *>(context->GetManagerByGuid(PHYSICS_MANAGER_GUID)) : nullptr;
}

// Enters each new spring, constraint or motor parameter with the manager. Without a manager the
// creation still succeeds and the parameter is simply not entered.
ZMERROR CreateHandle(ZMParameter *iParameter) {
    if (PhysicsManager *manager = ManagerOf(iParameter))
        manager->AddPhysicsParameter(iParameter);
    return ZMERR_OK;
}

// The other half of CreateHandle: what was entered at creation is taken out when the parameter is
// deleted.
void DeleteHandle(ZMParameter *iParameter) {
    if (PhysicsManager *manager = ManagerOf(iParameter))
        manager->RemovePhysicsParameter(iParameter);
}

// Handles name kit objects of the running world: none reaches a file.
void SaveLoadHandle(ZMParameter *, ZMStateChunk **ioChunk, BOOL iLoad) {
    // A save hands back a null chunk, so there is nothing to write. A load leaves both the chunk
    // and the parameter as they are.
    if (!iLoad)
        *ioChunk = nullptr;
}

void CopyHandle(ZMParameter *iDestination, ZMParameter *iSource) {
    ZMDWORD value = 0;
    // A source with no data or with fewer than four bytes copies as 0 instead of being read past
    // its end. Of a longer one only the first four bytes count.
    if (const void *source = iSource->GetReadDataPtr(FALSE); source && iSource->GetDataSize() >= kHandleSize)
        std::memcpy(&value, source, sizeof(value));
    iDestination->SetValue(&value, sizeof(value));
}

// Works both ways: with iWrite it parses the text into the parameter and returns 0, otherwise it
// formats the value and returns the length with the closing zero. A value of 255 becomes
// "0x000000FF", ten characters, so 11 is returned.
int HandleString(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    ZMDWORD value = 0;
    if (iWrite) {
        // Null text, or text that does not begin with 0x and hex digits, stores 0 rather than
        // failing.
        if (!ioText || std::sscanf(ioText, "0x%08X", &value) != 1)
            value = 0;
        iParameter->SetValue(&value, sizeof(value));
        return 0;
    }
    iParameter->GetValue(&value, FALSE);
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "0x%08X", value);
    // A null buffer only asks for the length. No buffer size is passed in, so the caller's buffer
    // must have room for all 11 bytes.
    if (ioText)
        std::memcpy(ioText, text, length + 1);
    return length + 1;
}

// The three handle types differ only in GUID and name. They derive from the string type but hold a
// number, hence their own string function.
void RegisterHandle(ZMParameterManager *iTypes, ZMGUID iGuid, const char *iName) {
    ZMParameterTypeDesc desc;
    desc.m_Guid = iGuid;
    desc.m_DerivedFrom = GUID_STRING;
    desc.m_TypeName = iName;
    desc.m_DefaultSize = kHandleSize;
    desc.m_TypeFlags = ZM_PARAMETERTYPE_VARIABLESIZE;
    desc.m_CreateDefaultFunction = CreateHandle;
    desc.m_DeleteFunction = DeleteHandle;
    desc.m_SaveLoadFunction = SaveLoadHandle;
    desc.m_CopyFunction = CopyHandle;
    desc.m_StringFunction = HandleString;
    iTypes->RegisterParameterType(desc);
}

} // namespace

// Unlike the handles, the surface type is given no create, delete, save or copy function here, and
// the manager is not told of its parameters.
void PhysicsManager::RegisterParameterTypes() {
    ZMParameterManager *types = m_Context->GetParameterManager();
    if (!types)
        return;
    ZMParameterTypeDesc surface;
    surface.m_Guid = PHYSICS_SURFACE_GUID;
    surface.m_DerivedFrom = GUID_STRING;
    surface.m_TypeName = "Physics Surface";
    surface.m_DefaultSize = kSurfaceNameSize;
    surface.m_TypeFlags = ZM_PARAMETERTYPE_VARIABLESIZE;
    // The surface name reads and writes as any string.
    if (const ZMParameterTypeDesc *text = types->GetParameterTypeDescriptionByGuid(GUID_STRING))
        surface.m_StringFunction = text->m_StringFunction;
    types->RegisterParameterType(surface);
    RegisterHandle(types, PHYSICS_SPRING_GUID, "Physics Spring");
    RegisterHandle(types, PHYSICS_CONSTRAINT_GUID, "Physics Constraint");
    RegisterHandle(types, PHYSICS_MOTOR_GUID, "Physics Motor");
}

void PhysicsManager::RegisterAttributeTypes() {
    ZMAttributeManager *attributes = m_Context->GetAttributeManager();
    attributes->AddCategory(kCategory, 0);
    m_PhysicsObjectAttribute = attributes->RegisterAttributeType("Physics Object", GUID_POINTER,
                                                                 ZMCID_3DENTITY, kPhysicsObjectFlags);
    attributes->SetAttributeCategory(m_PhysicsObjectAttribute, kCategory);
    // The manager itself is the callback's argument and comes back as iArgument, so it must be
    // alive whenever the attribute is set or removed.
    attributes->SetAttributeCallbackFunction(m_PhysicsObjectAttribute, OnPhysicsObjectAttribute, this);
    m_RaycastCarMaterialAttribute = attributes->RegisterAttributeType(
        "Physics Raycast Car Material", GUID_FLOAT, ZMCID_MATERIAL, kCarMaterialFlags);
    attributes->SetAttributeCategory(m_RaycastCarMaterialAttribute, kCategory);
}

void PhysicsManager::OnPhysicsObjectAttribute(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument) {
    auto *manager = static_cast<PhysicsManager *>(iArgument);
    // The casts that follow are unchecked, so an object of any other class is turned away first.
    if (!ZMIsChildClassOf(iObject, ZMCID_3DENTITY))
        return;
    auto *entity = static_cast<ZM3dEntity *>(iObject);
    // A parent's motion no longer moves a simulated child.
    if (iSet) {
        entity->ModifyMoveableFlags(YX_MOVEABLE_DONTUPDATEFROMPARENT, 0);
        return;
    }
    // Undoes what setting the attribute did, whether or not a record exists; without one there is
    // no body to release.
    entity->ModifyMoveableFlags(0, YX_MOVEABLE_DONTUPDATEFROMPARENT);
    PhysicsObject *record = PhysicsRecordOf(entity, iType);
    if (!record)
        return;
    // Taken off by anyone else than the manager, the body would keep a
    // client entity that may go: it goes first.
    record->ReleaseBody(manager, TRUE);
    // Comes last, since ReleaseBody still works on the record.
    manager->ForgetRecord(record);
}
