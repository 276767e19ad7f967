// The floor manager's declarations to scripts: its methods are thunks that
// make the virtual call, so a script reaches the same code as a block.

#include "blocks/collision/FloorManagerImpl.h"

#include "engine/core/ZMContext.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using Self = FloorManager;

// Describes the floor manager to the script engine as data: enum rows, a table of method bindings
// and two free functions, which DeclareToScripts hands over in one pass. The signatures are
// written as strings beside the C++ function pointers, so the two have to be kept in step by hand.
// A script gets a base manager through the GUID and turns it into the floor manager with Cast.
ZMGUID GetFloorManagerGuid() {
    return ZM_FLOORMANAGER_GUID;
}

// Another manager cast to this class would take its dispatch table for ours.
Self *Cast(ZMBaseManager *iManager) {
    // The null test runs first, so GetGuid is not called on a null pointer; a null manager and one
    // with another GUID both give null.
    return iManager && iManager->GetGuid() == ZM_FLOORMANAGER_GUID ? static_cast<Self *>(iManager) : nullptr;
}

// Each row pairs a script name with the C++ enumerator itself, so a change of value in the enum
// reaches scripts without an edit here.
const ZSLEnumRow kNearest[] = {
    {"ZMFLOOR_NOFLOOR", ZMFLOOR_NOFLOOR}, {"ZMFLOOR_DOWN", ZMFLOOR_DOWN}, {"ZMFLOOR_UP", ZMFLOOR_UP}};
const ZSLEnumRow kGeometry[] = {{"ZMFLOOR_FACES", ZMFLOOR_FACES}, {"ZMFLOOR_BOX", ZMFLOOR_BOX}};

using ConstrainMove = ZSLMethodOf<BOOL(const YxVector &, const YxVector &, float, YxVector *, int), Self>;
using ConstrainAt = ZSLMethodOf<BOOL(const YxVector &, float, YxVector *, int), Self>;

// Return type and argument strings follow the order of the C++ parameters. ConstrainToFloor is
// bound twice under one name: the ConstrainAt and ConstrainMove casts pick the overload, and the
// longer one takes the old position first.
const ZSLBinding kMethods[] = {
    ZSLMethod<&Self::GetNearestFloor>(
        "GetNearestFloor", "ZM_FLOORNEAREST", "const YxVector &iPosition = NODEFAULT",
        "ZM3dEntity** oFloor = NODEFAULT", "int* oFaceIndex = NULL", "YxVector* oNormal = NULL",
        "float* oDistance = NULL", "ZM3dEntity* iExcludeFloor = NULL"),
    ZSLMethod<ConstrainAt(&Self::ConstrainToFloor)>(
        "ConstrainToFloor", "ZMBOOL", "const YxVector &iPosition = NODEFAULT", "float iRadius = NODEFAULT",
        "YxVector* oPosition = NODEFAULT", "ZMAttributeType iExcludeAttribute = -1"),
    ZSLMethod<&Self::SetLimitAngle>("SetLimitAngle", "void", "float angle"),
    ZSLMethod<&Self::GetLimitAngle>("GetLimitAngle", "float"),
    ZSLMethod<&Self::AddFloorObjectsByName>("AddFloorObjectsByName", "int", "ZMLevel* level",
                                            "char* floorname", "ZM_FLOORGEOMETRY geo", "ZMBOOL moving",
                                            "int type", "ZMBOOL hiera", "ZMBOOL first"),
    ZSLMethod<&Self::AddFloorObject>("AddFloorObject", "void", "ZM3dEntity* ent", "ZM_FLOORGEOMETRY geo",
                                     "ZMBOOL moving", "int type", "ZMBOOL hiera", "ZMBOOL first"),
    ZSLMethod<&Self::RemoveFloorObject>("RemoveFloorObject", "void", "ZM3dEntity* ent"),
    ZSLMethod<&Self::GetFloorObjectCount>("GetFloorObjectCount", "int"),
    ZSLMethod<&Self::GetFloorObject>("GetFloorObject", "ZM3dEntity*", "int pos"),
    ZSLMethod<ConstrainMove(&Self::ConstrainToFloor)>(
        "ConstrainToFloor", "ZMBOOL", "const YxVector &iOldPosition = NODEFAULT",
        "const YxVector &iPosition = NODEFAULT", "float iRadius = NODEFAULT",
        "YxVector* oPosition = NODEFAULT", "ZMAttributeType iExcludeAttribute = -1"),
};

} // namespace

void FloorManagerImpl::DeclareToScripts() {
    // Without a script manager in this context nothing is declared.
    ZSLManager *scripts = ZSLFindManager(m_Context);
    if (!scripts)
        return;
    ZSLDeclareEnumRows(*scripts, "ZM_FLOORNEAREST", kNearest);
    ZSLDeclareEnumRows(*scripts, "ZM_FLOORGEOMETRY", kGeometry);
    scripts->BindParameterType(ZM_FLOORGEOMETRY_GUID, "ZM_FLOORGEOMETRY");
    // The size given is that of the FloorManager interface, not of FloorManagerImpl.
    scripts->DeclareClass("FloorManager", int(sizeof(Self)), "ZMBaseManager", ZSL_CLASS_POINTER);
    scripts->DeclareGlobalFunction("GetFloorManagerGuid", ZSLGlobalThunk<&GetFloorManagerGuid>(), "ZMGUID", 0,
                                   nullptr);
    const char *const castArguments[] = {"ZMBaseManager* iM"};
    // Cast is a free function that takes the manager as its one argument, hence the global thunk
    // here instead of a method binding.
    scripts->DeclareMethod("FloorManager", "Cast", TRUE, ZSLGlobalThunk<&Cast>(), FALSE, 1, "FloorManager*",
                           castArguments);
    ZSLDeclareMethods(*scripts, "FloorManager", kMethods);
}
