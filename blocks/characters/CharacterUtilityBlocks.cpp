// Small character blocks: reaching with inverse kinematics, the floor
// reference body part, the nearest group member, and the animation level of
// detail that falls with the distance from the viewpoint.

#include "blocks/characters/Character_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMUtilities.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMKinematicChain.h"

namespace Character {

namespace {

// A declaration here names a prototype creator, and the prototype names the behavior function that
// does the work. Behavior functions address parameters by their position in the prototype's list,
// so the list and those indexes must change together. The inverse kinematics block keeps an object
// between runs, a chain in its local parameter, which its callback creates and destroys. The other
// blocks work from their current inputs and leave the result on the target character or in an
// output. The constant below is both the starting best distance of the nearest-object search and
// the distance given to members that have no position.
constexpr float kFarthest = 1e8f;

// Fills in what its callers share: no particular author and the character class. The level of
// detail block calls DeclareBlock itself instead.
ZMObjectDeclaration *DeclareUtilityBlock(const char *iName, ZMGUID iGuid, const char *iDescription,
                                         const char *iCategory, ZMPROTOTYPECREATIONFCT iCreate) {
    return DeclareAnonymousBlock({iName, iGuid, iDescription, iCategory, ZMCID_CHARACTER, iCreate});
}

YxVector WorldPosition(ZM3dEntity *iEntity) {
    YxVector position;
    iEntity->GetPosition(&position);
    return position;
}

// Owns the chain in local parameter 0, the single kLocal entry of the prototype. Creation and
// loading both put a chain there, since IKPositionBehavior does not make one itself and returns an
// error without it. On deletion a null or differently typed object fails the cast and nothing is
// destroyed.
int IKPositionCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (auto *chain = dynamic_cast<ZMKinematicChain *>(block->GetLocalParameterObject(0)))
            ZMDestroyObject(chain, 0);
        return ZMBR_OK;
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        block->SetLocalParameterObject(0,
                                       iContext.Context->CreateObject(ZMCID_KINEMATICCHAIN, "IKPosChain", 0));
        return ZMBR_OK;
    default:
        return ZMBR_OK;
    }
}

// The level of detail between the distances; with no span between them,
// full detail up to the nearer and the least beyond it.
float LevelOfDetail(float iDistance, float iMin, float iMax, float iMinimum) {
    // With distances 100 and 1000, an entity at 550 gets 1 - 450 / 900 = 0.5. At 50 the formula
    // gives about 1.06, which is cut to 1, and at 1000 it gives 0, which is raised to the minimum.
    // Equal distances are handled apart because the span is the divisor.
    float level =
        iMax != iMin ? 1 - (iDistance - iMin) / (iMax - iMin) : (iDistance <= iMin ? 1.0f : iMinimum);
    if (level < iMinimum)
        level = iMinimum;
    else if (level > 1)
        level = 1;
    return level;
}

} // namespace

// "IK Position"

ZMObjectDeclaration *IKPositionDeclaration() {
    return DeclareUtilityBlock("IK Position", ZMGUID(0xBEFC4A32, 0x893ECAD4),
                               "Sets a body part's position using Inverse Kinematics.", "Characters/IK",
                               CreateIKPositionPrototype);
}

ZMERROR CreateIKPositionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"IK Position",
                          {"In"},
                          {"Out"},
                          {{kInput, "Starting Body Part", GUID_BODYPART},
                           {kInput, "Ending Body Part", GUID_BODYPART},
                           {kInput, "Entity To Follow", GUID_3DENTITY},
                           {kInput, "Latency", GUID_INT, "5"},
                           {kLocal, nullptr, GUID_KINEMATICCHAIN}},
                          0,
                          IKPositionBehavior,
                          IKPositionCallback},
                         oPrototype);
}

// Makes one step towards the followed entity per run and does not ask for the next frame, so
// reaching it takes repeated runs.
int IKPositionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    auto *chain = dynamic_cast<ZMKinematicChain *>(block->GetLocalParameterObject(0));
    if (!chain)
        return ZMBR_PARAMETERERROR;
    auto *start = dynamic_cast<ZMBodyPart *>(block->GetInputParameterObject(0));
    auto *end = dynamic_cast<ZMBodyPart *>(block->GetInputParameterObject(1));
    ZM3dEntity *followed = InputEntity(block, 2);
    int latency = ReadInput(block, 3, 5);
    // The latency divides the step below, so 0 becomes 1, which covers the whole way in one run.
    if (latency == 0)
        latency = 1;
    chain->SetStartBodyPart(start);
    chain->SetEndBodyPart(end);
    // The ending body part and the followed entity are dereferenced for their positions next, so
    // both must exist by here.
    if (!followed || !end)
        return ZMBR_PARAMETERERROR;
    // The goal lies 1 / latency of the way from the ending body part to the entity. With latency 5
    // and 100 units between them the goal is 20 units away; if the chain reaches it, the next run
    // aims 16 units further, so the approach slows as the gap closes.
    const YxVector from = WorldPosition(end);
    const YxVector to = from + (WorldPosition(followed) - from) * (1.0f / float(latency));
    chain->SolveToPosition(&to, nullptr, nullptr);
    return ZMBR_OK;
}

// "Set Floor Reference Object"

ZMObjectDeclaration *SetFloorReferenceObjectDeclaration() {
    return DeclareUtilityBlock("Set Floor Reference Object", ZMGUID(0x0AD75CCB, 0x0CD1369A),
                               "Sets the bodypart used to represent floor reference for the Character",
                               "Characters/Basic", CreateSetFloorReferenceObjectPrototype);
}

ZMERROR CreateSetFloorReferenceObjectPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Floor Reference Object",
                          {"In"},
                          {"Out"},
                          {{kInput, "Floor Reference", GUID_3DENTITY}},
                          0x40000,
                          SetFloorReferenceObjectBehavior},
                         oPrototype);
}

int SetFloorReferenceObjectBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCharacter *character = TargetCharacter(block);
    if (!character)
        return ZMBR_TARGETERROR;
    // An empty input keeps the reference the character already has. The unlimited controller
    // measures the floor from this object in preference to the bounding box.
    if (ZM3dEntity *reference = InputEntity(block, 0))
        character->SetFloorReferenceObject(reference);
    // Comes last here, so a missing character returns before it; the other blocks of this file
    // call it before their checks.
    PassOn(block);
    return ZMBR_OK;
}

// "Get Nearest Object"

ZMObjectDeclaration *GetNearestObjectDeclaration() {
    return DeclareUtilityBlock("Get Nearest Object", ZMGUID(0x4321ABCD, 0x0EEAABDD),
                               "Finds out which object in a group is closest to a character.",
                               "Characters/Basic", CreateGetNearestObjectPrototype);
}

ZMERROR CreateGetNearestObjectPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Get Nearest Object",
         {"In"},
         {"Out"},
         {{kInput, "Group of Objects", GUID_GROUP}, {kOutput, "Nearest Object", GUID_3DENTITY}},
         0x40000,
         GetNearestObjectBehavior},
        oPrototype);
}

int GetNearestObjectBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMCharacter *character = TargetCharacter(block);
    if (!character)
        return ZMBR_TARGETERROR;
    const YxVector from = WorldPosition(character);
    // A missing group, or an object that is not a group, makes the loop end at once and the result
    // null.
    auto *group = dynamic_cast<ZMGroup *>(block->GetInputParameterObject(0));
    ZM3dEntity *nearest = nullptr;
    float best = kFarthest;
    for (int i = 0; group && i < group->GetObjectCount(); ++i) {
        auto *member = dynamic_cast<ZM3dEntity *>(group->GetObject(i));
        const float distance = member ? (WorldPosition(member) - from).Magnitude() : kFarthest;
        // The strict comparison keeps the first of several equally near members: distances 30, 12,
        // 12 give the second member. It also rejects members that are not 3D entities, whose
        // distance equals the starting best.
        if (distance < best) {
            best = distance;
            nearest = member;
        }
    }
    // Written even when nothing was found, so that the result of an earlier run does not stay in
    // the output.
    block->SetOutputParameterObject(0, nearest);
    return ZMBR_OK;
}

// "LOD Character Animation"

ZMObjectDeclaration *LODCharacterAnimationDeclaration() {
    return DeclareBlock({"LOD Character Animation", ZMGUID(0x200D6501, 0x4CF61E52),
                         "Sets the level of detail for character animations.",
                         "Optimizations/Level Of Detail", ZMCID_CHARACTER,
                         CreateLODCharacterAnimationPrototype});
}

ZMERROR CreateLODCharacterAnimationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"LOD Character Animation",
                          {"In"},
                          {"Out"},
                          {{kInput, "Distance Min", GUID_FLOAT, "100"},
                           {kInput, "Distance Max", GUID_FLOAT, "1000"},
                           {kInput, "Minimum", GUID_PERCENTAGE, "0"}},
                          0x40000,
                          LODCharacterAnimationBehavior},
                         oPrototype);
}

int LODCharacterAnimationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMCharacter *character = TargetCharacter(block);
    if (!character)
        return ZMBR_TARGETERROR;
    // The fallbacks for the two distances repeat the prototype's defaults. The one for the minimum
    // does not: 1 instead of 0, which LevelOfDetail turns into a level of 1 at any distance.
    const float nearer = ReadInput(block, 0, 100.0f);
    const float farther = ReadInput(block, 1, 1000.0f);
    // An unreadable "Minimum" keeps full detail everywhere.
    const float minimum = ReadInput(block, 2, 1.0f);
    ZMRenderContext *render = iContext.MainRenderContext;
    YxVector position;
    // Taken relative to the viewpoint, the position is the offset from it, so its length serves as
    // the distance.
    character->GetPosition(&position, render ? render->GetViewpoint() : nullptr);
    character->SetAnimationLevelOfDetail(LevelOfDetail(position.Magnitude(), nearer, farther, minimum));
    return ZMBR_OK;
}

} // namespace Character
