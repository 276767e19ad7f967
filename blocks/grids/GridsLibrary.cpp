// The module's records, its start and end, "Get Layer By Name".

#include "blocks/grids/GridsLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/grids/GridManager.h"
#include "blocks/grids/GridsPathBlocks.h"
#include "blocks/grids/GridsSquareBlocks.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMContext.h"

namespace Grids {

namespace {

// Keeps the heuristic type out of the lists of types offered to users.
constexpr ZMDWORD kHiddenTypeFlag = 4;

// ZMGetPluginInfo hands out pointers into this array, so it has static storage; a record is filled
// anew each time it is asked for.
ZMPluginInfo g_Info[2];

// Runs when a string is converted to a layer type through the operation that InitInstance
// registers. Without a manager the result is 0, which the path solver takes as having no obstacle
// layer.
void GetLayerByName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iName, ZMParameterIn *) {
    GridManager *manager = GridsGetManager(iContext);
    ZMParameter *source = iName ? iName->GetRealSource() : nullptr;
    const char *name = source ? static_cast<const char *>(source->GetReadDataPtr()) : nullptr;
    int type = manager ? manager->GetLayerTypeFromName(name) : 0;
    iResult->SetValue(&type, sizeof(type));
}

} // namespace

// Must agree with the indices that ZMGetPluginInfo answers.
int ZMGetPluginInfoCount() {
    return 2;
}

// Only record 1 carries InitInstance and ExitInstance, so the manager and the shared enumerations
// are set up through it and not through the building blocks' record.
ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    if (iIndex == 0)
        return FillLibraryRecord(g_Info[0], ZM_GRIDSBLOCKS_GUID, "Grids Building Blocks",
                                 "Grids Building Blocks", ZM_PLUGIN_BEHAVIOR_DLL, nullptr, nullptr);
    if (iIndex == 1)
        return FillLibraryRecord(g_Info[1], GRIDMANAGER_GUID, "Grids/PathFinding Manager", "Grid Manager",
                                 ZM_PLUGIN_MANAGER_DLL, InitInstance, ExitInstance);
    return nullptr;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    RegisterSquareBlockDeclarations(oDeclarations);
    RegisterPathBlockDeclarations(oDeclarations);
}

ZMERROR InitInstance(ZMContext *iContext) {
    // The pointer is not kept here; blocks reach the manager through GridsGetManager and the
    // context.
    new GridManager(iContext);
    ZMParameterManager *types = iContext->GetParameterManager();
    // The operation type comes first, as the function below is attached to it by the same GUID.
    types->RegisterOperationType(ZMOP_GETLAYERBYNAME_GUID, "Get Layer By Name");
    types->RegisterOperationFunction(ZMOP_GETLAYERBYNAME_GUID, GUID_LAYERTYPE, GUID_STRING, GUID_NONE,
                                     GetLayerByName);
    types->RegisterEnumType(
        ZM_GRID_HEURISTIC_GUID, "Heuristic (distance calculation method)",
        "Euclidian Distance=1,Manhattan Distance=2,Squared Euclidian Distance=3,Optimized "
        "Euclidian Distance=4");
    // The numbers must equal the PathType values in GridsPathBlocks.cpp, because the solver
    // switches on the stored number.
    types->RegisterEnumType(ZM_GRID_PATHTYPE_GUID, "Path Type", "Path ID = 1 ,List of Point= 2 ,Curve = 3");
    types->RegisterEnumType(ZM_GRID_FOLLOWMODE_GUID, "Follow Mode",
                            "Step Follow=1,Simple Follow=2,Delayed Follow=3,Smooth Follow=4");
    // The descriptor can be fetched only once the type is registered above; the OR keeps the flags
    // it already has.
    if (ZMParameterTypeDesc *heuristic = types->GetParameterTypeDescriptionByGuid(ZM_GRID_HEURISTIC_GUID))
        heuristic->m_TypeFlags |= kHiddenTypeFlag;
    types->RegisterEnumType(ZM_GRID_SQUARETYPE_GUID, "Layer Square Type", "Integer=1,Linker=2");
    types->RegisterEnumType(GRIDMANAGER_LINKER_GUID, "Linker", "None=0,Start=1,End=2,Start/End=3,Door=4");
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    types->UnregisterParameterType(ZM_GRID_HEURISTIC_GUID);
    types->UnregisterParameterType(ZM_GRID_FOLLOWMODE_GUID);
    return ZMERR_OK;
}

} // namespace Grids
