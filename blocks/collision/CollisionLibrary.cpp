// The module's records and the initialisation and exit of its parts.

#include "blocks/collision/CollisionLibrary.h"

#include "blocks/collision/CollisionBlocks.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "blocks/collision/FloorBlocks.h"
#include "blocks/collision/FloorManagerImpl.h"
#include "blocks/collision/NodalPathBlocks.h"
#include "blocks/collision/ObjectSlider.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"

namespace Collision {

namespace {

// Describes the module's three plug-in records to the engine and sets up and tears down what each
// one stands for. A record carries a pair of functions, and the Init of a pair must have run
// before its Exit. The two manager records each create a manager that their Exit finds again
// through the context by GUID, while the blocks record only registers parameter types and an
// attribute type. The block declarations go through a separate call that fills the caller's array.
constexpr int kRecords = 3;
constexpr int kCollisionManagerRecord = 0;
constexpr int kFloorManagerRecord = 1;
constexpr int kBlocksRecord = 2;
constexpr ZMDWORD kTypeFlagHidden = 4;
// Permanent (0x20), with the bit 0x04 carried as it stands.
constexpr ZMDWORD kNodalPathFlags = 0x24;

// The one record that ZMGetPluginInfo fills and returns. The next call with a valid index
// overwrites it, so a caller has to use or copy the contents before asking again.
ZMPluginInfo g_Info;

// Works only on a type already registered, so it must follow the registration; an unknown GUID is
// passed over silently. The OR leaves the type's other flags as they were.
void Hide(ZMParameterManager *iTypes, ZMGUID iGuid) {
    if (ZMParameterTypeDesc *desc = iTypes->GetParameterTypeDescriptionByGuid(iGuid))
        desc->m_TypeFlags |= kTypeFlagHidden;
}

} // namespace

// Has to agree with the indices ZMGetPluginInfo handles, 0 to 2. A new record needs both changed.
int ZMGetPluginInfoCount() {
    return kRecords;
}

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    // The values are matched to the record's fields by position, so their order matters. The GUID
    // given for a manager is also the one its Exit function looks it up by.
    if (iIndex == kCollisionManagerRecord)
        g_Info = {ZM_COLLISIONMANAGER_GUID, ZMFileExtension(""),
                  "Collision Manager",      "Zormanel",
                  "Collision Manager",      1,
                  InitCollisionManager,     ZM_PLUGIN_MANAGER_DLL,
                  ExitCollisionManager};
    else if (iIndex == kFloorManagerRecord)
        g_Info = {ZM_FLOORMANAGER_GUID, ZMFileExtension(""),   "Floor Manager",
                  "Zormanel",           "Floor Manager",       1,
                  InitFloorManager,     ZM_PLUGIN_MANAGER_DLL, ExitFloorManager};
    else if (iIndex == kBlocksRecord)
        g_Info = {ZM_COLLISIONBLOCKS_GUID,
                  ZMFileExtension(""),
                  "Collision Building Blocks",
                  "Zormanel",
                  "Collision Building Blocks",
                  1,
                  InitModule,
                  ZM_PLUGIN_BEHAVIOR_DLL,
                  ExitModule};
    return &g_Info;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    // Blocks are registered in the order of this table, and a block missing from it is not
    // registered by this function. The entries are functions, so no declaration is made until the
    // loop calls them.
    ZMObjectDeclaration *(*const declare[])() = {AddObstacleDeclaration,
                                                 DeclareObstaclesDeclaration,
                                                 CharacterPreventFromCollisionDeclaration,
                                                 CollisionDetectionDeclaration,
                                                 MultiCollisionDetectionDeclaration,
                                                 ObjectSliderDeclaration,
                                                 PreventCollisionDeclaration,
                                                 TestBoundingBoxYOverlappingDeclaration,
                                                 AvoidObstaclesDeclaration,
                                                 HomeOnEntityDeclaration,
                                                 SphereSphereIntersectionDeclaration,
                                                 BoxBoxIntersectionDeclaration,
                                                 BoxFaceIntersectionDeclaration,
                                                 FaceFaceIntersectionDeclaration,
                                                 FrustumObjectIntersectionDeclaration,
                                                 CharacterKeepOnFloorDeclaration,
                                                 EnhancedCharacterKeepOnFloorDeclaration,
                                                 CharacterKeepOnFloorLimitsDeclaration,
                                                 ObjectKeepOnFloorDeclaration,
                                                 ObjectKeepOnFloorV2Declaration,
                                                 DeclareFloorsDeclaration,
                                                 FloorManagerSetupDeclaration,
                                                 GetNearestFloorsDeclaration,
                                                 FloorSliderDeclaration,
                                                 ActivateLinkDeclaration,
                                                 ActivateNodeDeclaration,
                                                 CreateNodalPathDeclaration,
                                                 EntityFindNodalPathDeclaration,
                                                 FindCurvedNodalPathDeclaration,
                                                 FindPathDeclaration,
                                                 CharacterGoToNodeDeclaration,
                                                 UpdateNodalPathDeclaration};
    for (auto make : declare)
        ZMRegisterBehavior(*oDeclarations, make());
}

ZMERROR InitCollisionManager(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    // The numbers in the text must match ZM_GEOMETRICPRECISION, since the chosen value is used as
    // a precision. The second enum adds Automatic=0, which is ZMCOLLISION_NONE.
    types->RegisterEnumType(ZM_GEOMETRYPRECISION_GUID, "Geometry Precision", "BoundingBox=1,Faces=2");
    types->RegisterEnumType(ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID, "Geometry Precision (Behavioral)",
                            "Automatic=0,BoundingBox=1,Faces=2");
    // Comes after the first enum because the structure's first member is of that type, named by
    // its GUID.
    types->RegisterStructureType(ZM_OBSTACLE_GUID, "Obstacle", "Obstacle Type,Use Hierarchy?",
                                 ZM_GEOMETRYPRECISION_GUID, GUID_BOOL);
    Hide(types, ZM_GEOMETRYPRECISION_GUID);
    // The pointer is not kept here; ExitCollisionManager gets the manager back from the context.
    new CollisionManagerImpl(iContext);
    return ZMERR_OK;
}

ZMERROR ExitCollisionManager(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    // The types go before the manager does, so its destructor has to manage without them.
    for (ZMGUID type : {ZM_GEOMETRYPRECISION_GUID, ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID, ZM_OBSTACLE_GUID})
        types->UnregisterParameterType(type);
    delete iContext->GetManagerByGuid(ZM_COLLISIONMANAGER_GUID);
    return ZMERR_OK;
}

ZMERROR InitFloorManager(ZMContext *iContext) {
    // The floor manager brings no parameter types of its own here, so its Exit has only the object
    // to delete.
    new FloorManagerImpl(iContext);
    return ZMERR_OK;
}

ZMERROR ExitFloorManager(ZMContext *iContext) {
    delete iContext->GetManagerByGuid(ZM_FLOORMANAGER_GUID);
    return ZMERR_OK;
}

ZMERROR InitModule(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    // The bits must equal those of ZM_IMPACTINFO, as a block's setting tells a query which fields
    // to fill. Asking for Impact Point and Impact Normal gives 128 + 256 = 384.
    types->RegisterFlagsType(ZM_IMPACTDATA_GUID, "Impact Data",
                             "Touched Obstacle=1,Touched Sub Obstacle=2,Touched Face=4,Touching Face=8,"
                             "Touched Vertex=16,Touching Vertex=32,Impact World Matrix=64,Impact Point=128,"
                             "Impact Normal=256,Object Part=512");
    types->RegisterEnumType(ZM_OBJECTEXTENTS_GUID, "Object Extents", "Point=1,BoundingBox=2");
    // Both calls need the types registered just above.
    Hide(types, ZM_IMPACTDATA_GUID);
    Hide(types, ZM_OBJECTEXTENTS_GUID);
    // ExitModule removes this type by its name, so the text must be the same in both places.
    iContext->GetAttributeManager()->RegisterAttributeType("Nodal Path", GUID_VOIDBUF, ZMCID_GROUP,
                                                           kNodalPathFlags);
    return ZMERR_OK;
}

// Undoes InitModule item by item; a type added there needs its counterpart here.
ZMERROR ExitModule(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    types->UnregisterParameterType(ZM_IMPACTDATA_GUID);
    types->UnregisterParameterType(ZM_OBJECTEXTENTS_GUID);
    iContext->GetAttributeManager()->UnregisterAttributeTypeByName("Nodal Path");
    return ZMERR_OK;
}

} // namespace Collision
