// What the blocks that make, change and destroy kit objects share: the
// handle output a retrieve setting adds and removes, and handles read,
// written and cleared in parameters.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "physics/blocks/Physics_internal.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cstring>

namespace Physics {

namespace {

// The handle a parameter of a handle type holds, 0 when it holds none.
ZMDWORD HandleIn(ZMParameter *iParameter) {
    ZMDWORD value = 0;
    const void *data = iParameter->GetReadDataPtr(FALSE);
    // A parameter whose data is smaller than a handle counts as empty, so the copy never reads
    // past the data.
    if (data && iParameter->GetDataSize() >= int(sizeof(value)))
        std::memcpy(&value, data, sizeof(value));
    return value;
}

} // namespace

// Gives null unless the pin passes the entity type check and its object really is a 3D entity. The
// class test has to precede the static_cast, which checks nothing at run time.
ZM3dEntity *ReadEntity(ZMBehavior *iBlock, int iPosition) {
    if (!HasInput(iBlock, iPosition, GUID_3DENTITY))
        return nullptr;
    ZMObject *entity = iBlock->GetInputParameterObject(iPosition);
    return ZMIsChildClassOf(entity, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(entity) : nullptr;
}

ZMDWORD ReadHandle(ZMBehavior *iBlock, int iPosition, ZMGUID iType) {
    if (!HasInput(iBlock, iPosition, iType))
        return 0;
    return HandleIn(iBlock->GetInputParameter(iPosition)->GetRealSource());
}

void WriteHandle(ZMBehavior *iBlock, int iPosition, ZMGUID iType, const void *iObject) {
    const ZMDWORD handle = ZMDWORD(reinterpret_cast<uintptr_t>(iObject));
    WritePin(iBlock, iPosition, iType, handle);
}

void WriteId(ZMBehavior *iBlock, int iPosition, ZMGUID iType, kit::Id iObject) {
    WritePin(iBlock, iPosition, iType, ZMDWORD(iObject));
}

// Turns the handle on input 0 into an id the world can act on. A missing manager or world, a zero
// handle or an object of another kind all end in kNoId, so a caller that gets any other id may use
// the manager without a null test.
kit::Id HandleObject(ZMBehavior *iBlock, PhysicsManager *iManager, ZMGUID iType) {
    const ZMDWORD handle = ReadHandle(iBlock, 0, iType);
    kit::World *world = iManager ? iManager->GetExistingWorld() : nullptr;
    if (!world || handle == 0)
        return kit::kNoId;
    // A spring's handle is not its id: the manager looks the spring up by handle and the id comes
    // from what it finds. Motor and constraint handles are the ids themselves, as WriteId stores
    // them.
    if (iType == PHYSICS_SPRING_GUID) {
        const kit::Spring *spring = iManager->FindSpring(handle);
        return spring ? spring->GetId() : kit::kNoId;
    }
    const kit::ObjectKind kind =
        iType == PHYSICS_MOTOR_GUID ? kit::ObjectKind::Motor : kit::ObjectKind::Constraint;
    return world->GetKind(kit::Id(handle)) == kind ? kit::Id(handle) : kit::kNoId;
}

kit::Id DestroyPhysicsHandle(ZMBehavior *iBlock, PhysicsManager *iManager, ZMGUID iType,
                             const char *iInvalidMessage) {
    iBlock->ActivateInput(0, FALSE);
    const kit::Id object = HandleObject(iBlock, iManager, iType);
    if (object == kit::kNoId)
        iBlock->GetContext()->OutputToConsoleExBeep("%s", iInvalidMessage);
    return object;
}

int DestroyHandleBlock(ZMBehavior *iBlock, ZMGUID iType, const char *iInvalidMessage) {
    PhysicsManager *manager = Manager(iBlock->GetContext());
    const kit::Id object = DestroyPhysicsHandle(iBlock, manager, iType, iInvalidMessage);
    if (object == kit::kNoId)
        return ZMBR_TARGETERROR;
    // The handle is read before ClearHandle runs, because clearing zeroes the source it comes from
    // and the sweep would then have nothing to match.
    ClearHandle(iBlock, manager, ReadHandle(iBlock, 0, iType), ReadSetting<BOOL>(iBlock, 0, GUID_BOOL, TRUE));
    manager->GetWorld()->Destroy(object);
    iBlock->ActivateOutput(0);
    return ZMBR_OK;
}

// Callers go on only with kCreationProceeds, which means that the manager and two different
// records are set. They return any other result unchanged as the block's own.
int StartCreation(ZMBehavior *iBlock, CreationRecords &oRecords) {
    iBlock->ActivateInput(0, FALSE);
    oRecords.manager = Manager(iBlock->GetContext());
    if (!oRecords.manager)
        return ZMBR_GENERICERROR;
    oRecords.first = oRecords.manager->GetPhysicsObject(TargetEntity(iBlock), FALSE, TRUE);
    oRecords.second = oRecords.manager->GetPhysicsObject(ReadEntity(iBlock, 0), FALSE, TRUE);
    if (!oRecords.first || !oRecords.second)
        return ZMBR_ACTIVATENEXTFRAME;
    // This must follow the missing-record test, since two null records would also compare equal.
    if (oRecords.first == oRecords.second) {
        iBlock->GetContext()->OutputToConsoleExBeep(
            "%s", "Creating a physics constraint is only permitted if the two physics objects are different");
        return ZMBR_GENERICERROR;
    }
    return kCreationProceeds;
}

// Without a referential the point is taken as world coordinates already. With an unrotated,
// unscaled one at (5,0,0), the point (1,0,0) becomes (6,0,0).
kit::Vector WorldPoint(const YxVector &iPosition, ZM3dEntity *iReferential) {
    YxVector world = iPosition;
    if (iReferential)
        iReferential->Transform(&world, &iPosition);
    return {world.x, world.y, world.z};
}

// Zeroes the source behind input 0, which must exist, and with iEverywhere also each of the
// manager's physics parameters that holds the same handle. The manager is not touched otherwise.
void ClearHandle(ZMBehavior *iBlock, PhysicsManager *iManager, ZMDWORD iHandle, BOOL iEverywhere) {
    const ZMDWORD none = 0;
    if (ZMParameter *source = iBlock->GetInputParameter(0)->GetRealSource())
        source->SetValue(&none, sizeof(none));
    if (!iEverywhere)
        return;
    const XArray<ZMParameter *> &parameters = iManager->GetPhysicsParameters();
    for (int i = 0; i < parameters.Size(); ++i)
        if (HandleIn(parameters[i]) == iHandle)
            parameters[i]->SetValue(&none, sizeof(none));
}

// Both branches test the output count as well as the setting, so repeated callbacks neither add a
// second output nor remove one twice. The type of the new output is picked by a word in the
// setting's name; a name with none of the three words adds nothing, so renaming a retrieve setting
// can change what it does.
void RetrieveOutputUpdate(ZMBehavior *iBlock, int iSetting, int iOutput) {
    ZMParameterLocal *setting = iBlock->GetLocalParameter(iSetting);
    if (!IsOfType(iBlock->GetContext(), setting, GUID_BOOL))
        return;
    const BOOL retrieve = ReadLocal<BOOL>(iBlock, iSetting, FALSE);
    const char *name = setting->GetName() ? setting->GetName() : "";
    if (iBlock->GetOutputParameterCount() == 0 && retrieve) {
        if (std::strstr(name, "Spring"))
            iBlock->CreateOutputParameter("Spring", PHYSICS_SPRING_GUID);
        else if (std::strstr(name, "Constraint"))
            iBlock->CreateOutputParameter("Constraint", PHYSICS_CONSTRAINT_GUID);
        else if (std::strstr(name, "Motor"))
            iBlock->CreateOutputParameter("Motor", PHYSICS_MOTOR_GUID);
    } else if (iBlock->GetOutputParameterCount() > 0 && !retrieve) {
        if (ZMParameterOut *output = iBlock->RemoveOutputParameter(iOutput))
            iBlock->GetContext()->DestroyObject(output);
    }
}

// Fits blocks whose retrieve setting is their first setting; a block that has it elsewhere needs
// its own callback, as the ball joint does.
int PhysicsRetrieveCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_CREATE ||
        iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        RetrieveOutputUpdate(iContext.Behavior, 0, 0);
    return ZMBR_OK;
}

} // namespace Physics
