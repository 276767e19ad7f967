// The blocks that report collisions: one entity against the obstacles, or
// every pair of obstacles in collision handed out one at a time. The
// setting "Impact Data" chooses which details are written and shows only
// the outputs that will be filled.

#include "blocks/collision/CollisionBlocks.h"
#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/CollisionLibrary.h"
#include "blocks/collision/CollisionManagerImpl.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <cstddef>
#include <span>

namespace Collision {

namespace {

// Two building blocks that put collision results into block outputs. The first tests its target
// entity and writes one impact record; the second has the manager collect all colliding pairs and
// hands them out one per loop, remembering its place in its own "Index" output. Tables tie each
// output to a flag of the "Impact Data" setting and to a field of ImpactDesc, and the same tables
// drive both writing values and showing outputs. The output numbers in the tables must therefore
// match the order of the outputs in the prototypes.
constexpr const char *kCategory = "Collisions/3D Entity";
constexpr ZMDWORD kFirstVersion = 0x10000;
constexpr int kImpactDataSetting = 0;

// An output parameter that carries a field of the impact record, written
// and shown only when its flag is set.
struct ImpactOutput {
    // Position among the block's output parameters, counted from 0 in prototype order, with inputs
    // and settings left out.
    int output;
    int flag;
    // Where the field starts in ImpactDesc and how many bytes it takes. WriteField copies exactly
    // this range, so the output's type must have the same layout.
    std::size_t offset;
    int size;
};

// Gives the offset and size of one field together, so that a row cannot pair the offset of one
// field with the size of another.
#define IMPACT_FIELD(Field) offsetof(ImpactDesc, Field), int(sizeof(ImpactDesc::Field))

// Numbers 0 to 9 run from "Object Part" to "Impact Orientation" as in the prototype. The order of
// names in the setting's default text is different and plays no part here.
const ImpactOutput kDetectionOutputs[] = {
    {0, OWNERENTITY, IMPACT_FIELD(m_OwnerEntity)},
    {1, OBSTACLETOUCHED, IMPACT_FIELD(m_ObstacleTouched)},
    {2, SUBOBSTACLETOUCHED, IMPACT_FIELD(m_SubObstacleTouched)},
    {3, TOUCHEDFACE, IMPACT_FIELD(m_TouchedFace)},
    {4, TOUCHINGFACE, IMPACT_FIELD(m_TouchingFace)},
    {5, TOUCHEDVERTEX, IMPACT_FIELD(m_TouchedVertex)},
    {6, TOUCHINGVERTEX, IMPACT_FIELD(m_TouchingVertex)},
    {7, IMPACTPOINT, IMPACT_FIELD(m_ImpactPoint)},
    {8, IMPACTNORMAL, IMPACT_FIELD(m_ImpactNormal)},
    {9, IMPACTWORLDMATRIX, IMPACT_FIELD(m_ImpactWorldMatrix)},
};

// The first object's part and face come from the touching side; the
// faces and vertices are gated by the flag of the other side's name, as
// compositions saved with the block expect.
const ImpactOutput kPairOutputs[] = {
    {3, OWNERENTITY, IMPACT_FIELD(m_OwnerEntity)},
    {4, SUBOBSTACLETOUCHED, IMPACT_FIELD(m_SubObstacleTouched)},
    {5, TOUCHEDFACE, IMPACT_FIELD(m_TouchingFace)},
    {6, TOUCHINGFACE, IMPACT_FIELD(m_TouchedFace)},
    {7, TOUCHEDVERTEX, IMPACT_FIELD(m_TouchingVertex)},
    {8, TOUCHINGVERTEX, IMPACT_FIELD(m_TouchedVertex)},
    {9, IMPACTPOINT, IMPACT_FIELD(m_ImpactPoint)},
    {10, IMPACTNORMAL, IMPACT_FIELD(m_ImpactNormal)},
};

#undef IMPACT_FIELD

// These three are written for every record, whatever the flags, which is why kPairOutputs starts
// at 3.
enum PairOutput { kIndex, kObject1, kObject2 };

// Without a readable setting the flags are 0, so no optional detail is written or shown.
int ImpactFlags(ZMBehavior *iBlock) {
    return ReadLocal(iBlock, kImpactDataSetting, 0);
}

void WriteField(ZMBehavior *iBlock, const ImpactOutput &iOutput, const ImpactDesc &iImpact) {
    iBlock->SetOutputParameterValue(iOutput.output, reinterpret_cast<const char *>(&iImpact) + iOutput.offset,
                                    iOutput.size);
}

// An output whose flag is off is not cleared; it keeps whatever value it had before.
void WriteFlagged(ZMBehavior *iBlock, std::span<const ImpactOutput> iOutputs, int iFlags,
                  const ImpactDesc &iImpact) {
    for (const ImpactOutput &output : iOutputs)
        if (iFlags & output.flag)
            WriteField(iBlock, output, iImpact);
}

// Every output in the table is set one way or the other, so switching a flag back on brings a
// hidden output back.
void ShowFlagged(ZMBehavior *iBlock, std::span<const ImpactOutput> iOutputs) {
    const int flags = ImpactFlags(iBlock);
    for (const ImpactOutput &output : iOutputs)
        iBlock->EnableOutputParameter(output.output, (flags & output.flag) != 0);
}

const XArray<ImpactDesc> *ImpactsOf(CollisionManagerImpl *iCollisions) {
    return iCollisions ? &iCollisions->GetImpacts() : nullptr;
}

// Record iIndex of the manager's last results into the outputs; -1, with
// nothing written, when there is no such record.
int WriteImpactOutputs(ZMBehavior *iBlock, int iFlags, CollisionManagerImpl *iCollisions, int iIndex) {
    const XArray<ImpactDesc> *impacts = ImpactsOf(iCollisions);
    // Stepping past the last record ends up here; callers take the -1 as the end of the loop.
    if (!impacts || impacts->Size() == 0 || iIndex < 0 || iIndex >= impacts->Size())
        return -1;
    const ImpactDesc &impact = (*impacts)[iIndex];
    WriteOutput(iBlock, kObject1, impact.m_Entity);
    WriteOutput(iBlock, kObject2, impact.m_ObstacleTouched);
    WriteFlagged(iBlock, kPairOutputs, iFlags, impact);
    // The index is also the block's memory: the next "Loop In" reads it back and adds 1. It stays
    // unchanged when no record was written.
    WriteOutput(iBlock, kIndex, iIndex);
    return 0;
}

// Runs a fresh detection and returns the number of pairs, 0 without a manager. The records stay in
// the manager, where WriteImpactOutputs picks them up by index; the next detection replaces them.
int DetectAll(ZMBehavior *iBlock, CollisionManagerImpl *iCollisions, int iFlags) {
    if (!iCollisions)
        return 0;
    return iCollisions->DetectAllCollisions(ReadInput(iBlock, 0, 0), iFlags).Size();
}

} // namespace

// ---------------------------------------------------------------------------
// "Collision Detection"

ZMObjectDeclaration *CollisionDetectionDeclaration() {
    return DeclareCollisionBlock("Collision Detection", ZMGUID(0x56204f19, 0x682801e8),
                                 "Tells whether the 3D entity ran into an obstacle, and what it touched.",
                                 kCategory, ZMCID_3DENTITY, CreateCollisionDetectionPrototype, 0x10000,
                                 kCollisionManager);
}

// The order of the rows sets the numbers used elsewhere: inputs 0 to 2 are read by
// CollisionDetectionBehavior, outputs 0 to 9 belong to kDetectionOutputs, and the setting is
// number 0. A row added in the middle shifts those after it.
ZMERROR CreateCollisionDetectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Collision Detection",
         {"In"},
         {"True", "False"},
         {{kInput, "Geometry Precision", ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID, "Automatic"},
          {kInput, "Detection Tests", GUID_INT, "0"},
          {kInput, "Safe Position Tests", GUID_INT, "0"},
          {kOutput, "Object Part", GUID_3DENTITY},
          {kOutput, "Touched Obstacle", GUID_3DENTITY},
          {kOutput, "Touched Sub Obstacle", GUID_3DENTITY},
          {kOutput, "Touched Face", GUID_INT},
          {kOutput, "Touching Face", GUID_INT},
          {kOutput, "Touched Vertex", GUID_INT},
          {kOutput, "Touching Vertex", GUID_INT},
          {kOutput, "Impact Point", GUID_VECTOR},
          {kOutput, "Impact Normal", GUID_VECTOR},
          {kOutput, "Impact Orientation", GUID_MATRIX},
          {kSetting, "Impact Data", ZM_IMPACTDATA_GUID,
           "Object Part,Touched Obstacle,Touched Sub Obstacle,Touched Face,Touching Face,Touched Vertex,"
           "Touching Vertex,Impact World Matrix,Impact Point,Impact Normal"}},
         kTargetable,
         CollisionDetectionBehavior,
         CollisionDetectionCallback},
        oPrototype);
}

// The visible outputs depend only on the setting, so they are worked out after a load and after an
// edit of the settings; other messages are ignored.
int CollisionDetectionCallback(const ZMBehaviorContext &iContext) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message == ZMBEHAVIOR_CALLBACK_LOAD || message == ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        ShowFlagged(iContext.Behavior, kDetectionOutputs);
    return ZMBR_OK;
}

int CollisionDetectionBehavior(const ZMBehaviorContext &iContext) {
    enum { kTrue, kFalse };
    ZMBehavior *block = iContext.Behavior;
    // The input is switched off by hand, or it would still be active on the next run.
    block->ActivateInput(0, FALSE);
    ZM3dEntity *target = TargetEntity(block);
    // Without a target the block still leaves through "False", so the flow goes on even though an
    // error is returned.
    if (!target) {
        block->ActivateOutput(kFalse);
        return ZMBR_TARGETERROR;
    }
    const int precision = ReadInput(block, 0, 0);
    // The block lists the detection tests before the safe position tests, while DetectCollision
    // takes the replacement count first. The named variables keep the two int arguments from being
    // swapped.
    const int detection = ReadInput(block, 1, 0);
    const int replacement = ReadInput(block, 2, 0);
    const int flags = ImpactFlags(block);
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    // Zeroed, so a field the manager does not fill is written as 0 rather than as leftover stack
    // bytes.
    ImpactDesc impact{};
    // A missing manager counts as no collision.
    if (!collisions ||
        !collisions->DetectCollision(target, precision, replacement, detection, flags, &impact)) {
        block->ActivateOutput(kFalse);
        return ZMBR_OK;
    }
    // Outputs are written only on a hit; after "False" they still show the previous impact.
    WriteFlagged(block, kDetectionOutputs, flags, impact);
    block->ActivateOutput(kTrue);
    return ZMBR_OK;
}

// ---------------------------------------------------------------------------
// "Multi Collision Detection"

ZMObjectDeclaration *MultiCollisionDetectionDeclaration() {
    // The version here is 0x20000. Blocks saved as 0x10000 are recognised by
    // MultiCollisionDetectionCallback and run by the older function.
    return DeclareCollisionBlock("Multi Collision Detection", ZMGUID(0x56204f09, 0x611101e8),
                                 "Hands out, one at a time, every pair of obstacles in collision.", kCategory,
                                 ZMCID_BEOBJECT, CreateMultiCollisionDetectionPrototype, 0x20000,
                                 kCollisionManager);
}

// Inputs 0 to 2 and outputs 0 to 3 of the flow match the enums in MultiCollisionDetectionBehavior.
// Output parameters 0 to 2 match PairOutput, and 3 to 10 match kPairOutputs.
ZMERROR CreateMultiCollisionDetectionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Multi Collision Detection",
                          {"On", "Off", "Loop In"},
                          {"Exit On", "Exit Off", "All Collisions parsed", "Loop Out"},
                          {{kInput, "Geometry Precision", ZM_GEOMETRYPRECISIONBEHAVIORAL_GUID, "Automatic"},
                           {kOutput, "Index", GUID_INT, "0"},
                           {kOutput, "Object 1", GUID_3DENTITY},
                           {kOutput, "Object 2", GUID_3DENTITY},
                           {kOutput, "Object 1 Part", GUID_3DENTITY},
                           {kOutput, "Object 2 Part", GUID_3DENTITY},
                           {kOutput, "Object 1 Face", GUID_INT},
                           {kOutput, "Object 2 Face", GUID_INT},
                           {kOutput, "Object 1 Vertex", GUID_INT},
                           {kOutput, "Object 2 Vertex", GUID_INT},
                           {kOutput, "Impact Point", GUID_VECTOR},
                           {kOutput, "Impact Normal", GUID_VECTOR},
                           {kSetting, "Impact Data", ZM_IMPACTDATA_GUID}},
                          0,
                          MultiCollisionDetectionBehavior,
                          MultiCollisionDetectionCallback},
                         oPrototype);
}

int MultiCollisionDetectionCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD message = iContext.CallbackMessage;
    if (message != ZMBEHAVIOR_CALLBACK_CREATE && message != ZMBEHAVIOR_CALLBACK_LOAD &&
        message != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    // A block saved in the first version is driven through inputs 0 and 1 with other meanings than
    // "On" and "Off", so it gets the behavior that reads them that way. Only a load can bring in
    // such a block, hence the test for that message.
    if (message == ZMBEHAVIOR_CALLBACK_LOAD && block->GetVersion() == kFirstVersion)
        block->SetFunction(MultiCollisionDetectionV1Behavior);
    ShowFlagged(block, kPairOutputs);
    return ZMBR_OK;
}

int MultiCollisionDetectionBehavior(const ZMBehaviorContext &iContext) {
    enum { kOn, kOff, kLoopIn };
    enum { kExitOn, kExitOff, kAllParsed, kLoopOut };
    ZMBehavior *block = iContext.Behavior;
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    // The position in the results is kept in the "Index" output between runs.
    int index = ReadOutput(block, kIndex, 0);
    const int flags = ImpactFlags(block);
    // There is no return here: after "Exit On" the same run goes on to detect collisions.
    if (TakeInput(block, kOn))
        block->ActivateOutput(kExitOn);
    // Returning without asking for the next frame is what ends the polling.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    if (TakeInput(block, kLoopIn)) {
        // With 3 pairs, detection hands out index 0 and the next two "Loop In" hand out 1 and 2.
        // The one after that tries 3, finds no record and leaves through "All Collisions parsed".
        ++index;
        if (WriteImpactOutputs(block, flags, collisions, index) != 0) {
            block->ActivateOutput(kAllParsed);
            // The loop is finished, so the block asks to run again next frame. It then arrives
            // without "Loop In" and starts a new detection.
            return ZMBR_ACTIVATENEXTFRAME;
        }
        block->ActivateOutput(kLoopOut);
        if (index != 0)
            return ZMBR_OK;
    }
    // Polls every frame until a collision exists.
    if (DetectAll(block, collisions, flags) == 0)
        return ZMBR_ACTIVATENEXTFRAME;
    // Writes the first pair and sets "Index" back to 0, so the following "Loop In" continues with
    // 1.
    WriteImpactOutputs(block, flags, collisions, 0);
    block->ActivateOutput(kLoopOut);
    // The block now rests until "Loop In" asks for the next pair; running again by itself would
    // replace the records being handed out.
    return ZMBR_OK;
}

// The first version does not poll: input 0 detects once and hands out pair 0, and input 1 moves on
// to the next pair. Flow output 0 means that no pair is left, output 1 that one was written.
int MultiCollisionDetectionV1Behavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    CollisionManagerImpl *collisions = CollisionsOf(iContext);
    int index = ReadOutput(block, kIndex, 0);
    const int flags = ImpactFlags(block);
    if (TakeInput(block, 0)) {
        index = 0;
        // The count is not needed, since with no pairs writing record 0 fails below and the block
        // leaves through output 0 at once.
        DetectAll(block, collisions, flags);
    } else {
        // Any run not started by input 0 is taken as a request for the next pair.
        block->ActivateInput(1, FALSE);
        ++index;
    }
    if (WriteImpactOutputs(block, flags, collisions, index) != 0) {
        block->ActivateOutput(0);
        return ZMBR_OK;
    }
    block->ActivateOutput(1);
    return ZMBR_OK;
}

} // namespace Collision
