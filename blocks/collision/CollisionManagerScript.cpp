// The collision manager's declarations to scripts: the impact record as a
// value type, the precision and impact enums, and methods that are thunks
// making the virtual call, so a script reaches the same code as a block.

#include "blocks/collision/CollisionManagerImpl.h"

#include "engine/core/ZMContext.h"
#include "script/manager/ZSLDeclarationRows.h"

namespace {

using Self = CollisionManager;

// Declares the collision manager to the script engine, so that scripts can fetch it by guid, cast
// it and call its methods. Constant tables hold the script-side text of the impact record's
// members, the enums and the methods, each paired with the C++ offset, value or member function it
// stands for. DeclareToScripts walks these tables once a script manager is found, declaring types
// before the methods whose signatures name them. The declaration texts are plain strings, so a
// change to the C++ interface has to be repeated in them by hand.
ZMGUID GetCollisionManagerGuid() {
    return ZM_COLLISIONMANAGER_GUID;
}

// Another manager cast to this class would take its dispatch table for ours.
Self *Cast(ZMBaseManager *iManager) {
    // The guid is compared because static_cast checks nothing at run time. A null manager, or one
    // with another guid, comes back as null, which the script can test for.
    return iManager && iManager->GetGuid() == ZM_COLLISIONMANAGER_GUID ? static_cast<Self *>(iManager)
                                                                       : nullptr;
}

// One field of a value type as scripts see it: its type and name as declaration text, and its byte
// position in the C++ struct.
struct Member {
    const char *declaration;
    int offset;
};

// The offsets come from the struct itself, so moving a field in ImpactDesc needs no change here.
// The type in the text is not checked against the field: if a field changes its type, its row must
// change too, or scripts would read the bytes wrongly.
const Member kImpactMembers[] = {
    {"ZM_ID m_OwnerEntity", offsetof(ImpactDesc, m_OwnerEntity)},
    {"ZM_ID m_ObstacleTouched", offsetof(ImpactDesc, m_ObstacleTouched)},
    {"ZM_ID m_SubObstacleTouched", offsetof(ImpactDesc, m_SubObstacleTouched)},
    {"int m_TouchedVertex", offsetof(ImpactDesc, m_TouchedVertex)},
    {"int m_TouchingVertex", offsetof(ImpactDesc, m_TouchingVertex)},
    {"int m_TouchedFace", offsetof(ImpactDesc, m_TouchedFace)},
    {"int m_TouchingFace", offsetof(ImpactDesc, m_TouchingFace)},
    {"YxMatrix m_ImpactWorldMatrix", offsetof(ImpactDesc, m_ImpactWorldMatrix)},
    {"YxVector m_ImpactPoint", offsetof(ImpactDesc, m_ImpactPoint)},
    {"YxVector m_ImpactNormal", offsetof(ImpactDesc, m_ImpactNormal)},
    {"ZM_ID m_Entity", offsetof(ImpactDesc, m_Entity)},
};

// The numbers are taken from the C++ enumerators, so scripts follow if these are renumbered; only
// the names are repeated.
const ZSLEnumRow kPrecisions[] = {{"ZMCOLLISION_NONE", ZMCOLLISION_NONE},
                                  {"ZMCOLLISION_BOX", ZMCOLLISION_BOX},
                                  {"ZMCOLLISION_FACE", ZMCOLLISION_FACE}};
// These are bits to be combined with OR; the detection blocks test them one by one with AND to
// decide which details to write.
const ZSLEnumRow kImpactInfo[] = {
    {"OBSTACLETOUCHED", OBSTACLETOUCHED},
    {"SUBOBSTACLETOUCHED", SUBOBSTACLETOUCHED},
    {"TOUCHEDFACE", TOUCHEDFACE},
    {"TOUCHINGFACE", TOUCHINGFACE},
    {"TOUCHEDVERTEX", TOUCHEDVERTEX},
    {"TOUCHINGVERTEX", TOUCHINGVERTEX},
    {"IMPACTWORLDMATRIX", IMPACTWORLDMATRIX},
    {"IMPACTPOINT", IMPACTPOINT},
    {"IMPACTNORMAL", IMPACTNORMAL},
    {"OWNERENTITY", OWNERENTITY},
};

using Corridor = ZSLMethodOf<BOOL(const YxVector &, const YxVector &, float, float), Self>;
using Ray =
    ZSLMethodOf<ZM3dEntity *(const YxVector &, const YxVector &, BOOL, BOOL, BOOL, YxIntersectionDesc *),
                Self>;

// Each row binds a member function to its script name, return type and argument texts, in the
// order of the C++ parameters. Default values have to be spelled out again, because a member
// function pointer does not carry them. ObstacleBetween appears twice: its address alone would be
// ambiguous, so the Corridor and Ray signatures pick the overload that returns a BOOL for a width
// and height, and the one that returns the entity hit.
const ZSLBinding kMethods[] = {
    ZSLMethod<&Self::AddObstacle>(
        "AddObstacle", "void", "ZM3dEntity *ent = NODEFAULT", "ZMBOOL moving = FALSE",
        "ZM_GEOMETRICPRECISION precision = ZMCOLLISION_BOX", "ZMBOOL hiera = FALSE"),
    ZSLMethod<&Self::AddObstaclesByName>(
        "AddObstaclesByName", "int", "ZMLevel* level = NODEFAULT", "char* substring = NODEFAULT",
        "ZMBOOL moving = FALSE", "ZM_GEOMETRICPRECISION precision = ZMCOLLISION_BOX", "ZMBOOL hiera = FALSE"),
    ZSLMethod<&Self::RemoveObstacle>("RemoveObstacle", "void", "ZM3dEntity *ent"),
    ZSLMethod<&Self::RemoveAllObstacles>("RemoveAllObstacles", "void", "ZMBOOL level = TRUE"),
    ZSLMethod<&Self::IsObstacle>("IsObstacle", "ZMBOOL", "ZM3dEntity *ent = NODEFAULT",
                                 "ZMBOOL moving = FALSE"),
    ZSLMethod<&Self::GetFixedObstacleCount>("GetFixedObstacleCount", "int", "ZMBOOL level = FALSE"),
    ZSLMethod<&Self::GetFixedObstacle>("GetFixedObstacle", "ZM3dEntity*", "int pos = NODEFAULT",
                                       "ZMBOOL level = FALSE"),
    ZSLMethod<&Self::GetMovingObstacleCount>("GetMovingObstacleCount", "int", "ZMBOOL level = FALSE"),
    ZSLMethod<&Self::GetMovingObstacle>("GetMovingObstacle", "ZM3dEntity*", "int pos = NODEFAULT",
                                        "ZMBOOL level = FALSE"),
    ZSLMethod<&Self::GetObstacleCount>("GetObstacleCount", "int", "ZMBOOL level = FALSE"),
    ZSLMethod<&Self::GetObstacle>("GetObstacle", "ZM3dEntity*", "int pos = NODEFAULT",
                                  "ZMBOOL level = FALSE"),
    ZSLMethod<&Self::DetectCollision>("DetectCollision", "ZMBOOL", "ZM3dEntity* ent",
                                      "ZM_GEOMETRICPRECISION precis_level", "int replacementPrecision",
                                      "int detectionPrecision", "ZM_IMPACTINFO inmpactFlags",
                                      "ImpactDesc* imp"),
    ZSLMethod<Corridor(&Self::ObstacleBetween)>("ObstacleBetween", "ZMBOOL", "const YxVector& pos",
                                                "const YxVector& endpos", "float width", "float height"),
    ZSLMethod<&Self::BoxBoxIntersection>("BoxBoxIntersection", "ZMBOOL", "ZM3dEntity* ent1", "ZMBOOL hiera1",
                                         "ZMBOOL local1", "ZM3dEntity* ent2", "ZMBOOL hiera2",
                                         "ZMBOOL local2"),
    ZSLMethod<&Self::BoxFaceIntersection>("BoxFaceIntersection", "ZMBOOL", "ZM3dEntity* ent1",
                                          "ZMBOOL hiera1", "ZMBOOL local1", "ZM3dEntity* ent2"),
    ZSLMethod<&Self::FaceFaceIntersection>("FaceFaceIntersection", "ZMBOOL", "ZM3dEntity* ent1",
                                           "ZM3dEntity* ent2"),
    ZSLMethod<&Self::IsInCollision>("IsInCollision", "ZMBOOL", "ZM3dEntity* ent",
                                    "ZM_GEOMETRICPRECISION precis_level1", "ZM3dEntity* ent2",
                                    "ZM_GEOMETRICPRECISION precis_level2"),
    ZSLMethod<&Self::IsInCollisionWithHierarchy>("IsInCollisionWithHierarchy", "ZM3dEntity*",
                                                 "ZM3dEntity* ent", "ZM_GEOMETRICPRECISION precis_level1",
                                                 "ZM3dEntity* ent2", "ZM_GEOMETRICPRECISION precis_level2"),
    ZSLMethod<&Self::IsHierarchyInCollisionWithHierarchy>(
        "IsHierarchyInCollisionWithHierarchy", "ZMBOOL", "ZM3dEntity* ent",
        "ZM_GEOMETRICPRECISION precis_level1", "ZM3dEntity* ent2", "ZM_GEOMETRICPRECISION precis_level2",
        "ZM3dEntity** sub", "ZM3dEntity** subob"),
    ZSLMethod<Ray(&Self::ObstacleBetween)>(
        "ObstacleBetween", "ZM3dEntity*", "const YxVector& pos = NODEFAULT",
        "const YxVector& endpos = NODEFAULT", "ZMBOOL iFace = TRUE", "ZMBOOL iFirstContact = FALSE",
        "ZMBOOL iIgnoreAlpha = FALSE", "YxIntersectionDesc* oDesc = NULL"),
};

} // namespace

void CollisionManagerImpl::DeclareToScripts() {
    ZSLManager *scripts = ZSLFindManager(m_Context);
    if (!scripts)
        return;
    // The record is a value type, so scripts hold it themselves; its full C++ size is given
    // because native code such as DetectCollision fills it through a pointer.
    scripts->DeclareClass("ImpactDesc", int(sizeof(ImpactDesc)), nullptr, ZSL_CLASS_VALUE);
    // The members are attached by class name, so the class has to be declared before this loop.
    for (const Member &member : kImpactMembers)
        scripts->DeclareMember("ImpactDesc", member.declaration, member.offset);
    // Both enums are named in the argument texts of kMethods and therefore come before the
    // methods.
    ZSLDeclareEnumRows(*scripts, "ZM_GEOMETRICPRECISION", kPrecisions);
    ZSLDeclareEnumRows(*scripts, "ZM_IMPACTINFO", kImpactInfo);
    // The size and the methods are those of the CollisionManager interface, not of this
    // implementing class, so the members that only CollisionManagerImpl adds stay out of reach of
    // scripts.
    scripts->DeclareClass("CollisionManager", int(sizeof(Self)), "ZMBaseManager", ZSL_CLASS_POINTER);
    scripts->DeclareGlobalFunction("GetCollisionManagerGuid", ZSLGlobalThunk<&GetCollisionManagerGuid>(),
                                   "ZMGUID", 0, nullptr);
    const char *const castArguments[] = {"ZMBaseManager* iM"};
    // Cast is a free function, so it takes a global thunk rather than a method binding. A script
    // passes it the manager it fetched by guid and gets a CollisionManager pointer, or null.
    scripts->DeclareMethod("CollisionManager", "Cast", TRUE, ZSLGlobalThunk<&Cast>(), FALSE, 1,
                           "CollisionManager*", castArguments);
    ZSLDeclareMethods(*scripts, "CollisionManager", kMethods);
}
