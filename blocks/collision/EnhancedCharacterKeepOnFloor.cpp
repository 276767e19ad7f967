// "Enhanced Character Keep On Floor": every frame between "On" and "Off" a
// character falls under a simple gravity, the floors under the four corners
// of a rectangle around its root body part are measured, and the character
// is lifted onto a floor it sank into by no more than the step height. It
// can tilt to the floor, stay inside the floors' edges by going back to the
// previous frame, and show its rectangle as a wire frame.

#include "blocks/collision/CollisionBlocks_internal.h"
#include "blocks/collision/FloorBlocks.h"
#include "blocks/collision/FloorManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"
#include "engine/core/ZMUtilities.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/meshes/ZMMesh.h"

#include <cstddef>
#include <cstring>

namespace Collision {

namespace {

// Makes a character fall, measures the floors under four corners around its root body part and
// lifts it onto one it sank into. Each frame the behavior function moves the character first, then
// KeepOnFloor probes the corners, picks an exit and writes the outputs. The fall velocity lives in
// the last output parameter and the measured rectangle in a local buffer, so both carry over to
// the next frame. The callback creates, shows and destroys the wire frame that KeepOnFloor draws
// into. These enums are positions in the prototype's lists, so the two must change together.
enum { kOn, kOff };
enum { kExitOn, kExitOff, kTouchedFloorLimits };
enum {
    kFollowInclination,
    kAltitude,
    kKeepInBoundary,
    kDetectionOffset,
    kCharacterExtents,
    kAttenuation,
    kWeight,
    kCharacterDirection
};
enum { kFloorOutput, kFloorTypeOutput, kFloorNormalOutput, kOldDistanceOutput, kDownVelocityOutput };
enum { kExtentsDisplay, kShowExtents, kWorkRecord };
constexpr int kOutputsWithVelocity = 5;
constexpr int kZAxes = 5;
// Far below a usable floor offset, so the first corner that has a floor replaces it in
// MeasureRectangle.
constexpr float kNoBest = -1000000000.0f;
// A blended up this near the horizontal leaves the orientation as it is.
constexpr float kSteepestUp = 0.8f;

// The previous frame's rectangle, saved with the behavior as 256 bytes.
struct WorkRecord {
    YxVector corners[4];
    FloorNearestInfo records[4];
    int results[4];

    // Starts with no floor at any corner. PreviousRecord hands out this state when the saved
    // buffer is absent or too short.
    WorkRecord() {
        for (YxVector &corner : corners)
            corner = YxVector(0, 0, 0);
        for (int &result : results)
            result = ZMFLOOR_NOFLOOR;
    }
};
// The record is stored and read back as raw bytes, so its layout must hold: 4 corners of 12 bytes
// make 48, 4 floor records of 48 bytes add 192 and put the results at 240, and 4 ints of 4 bytes
// end it at 256.
static_assert(sizeof(FloorNearestInfo) == 48, "a corner's floor record is 48 bytes");
static_assert(sizeof(WorkRecord) == 256, "the work record is a 256-byte buffer");
static_assert(offsetof(WorkRecord, records) == 48 && offsetof(WorkRecord, results) == 240,
              "corners at 0, records at 48, results at 240");

// Every result other than ZMFLOOR_UP yields the lower hit, ZMFLOOR_NOFLOOR included, so callers
// must rule out a corner without a floor first. The reference points into the record and lives no
// longer than it does.
const FloorHit &Chosen(const FloorNearestInfo &iRecord, int iResult) {
    return iResult == ZMFLOOR_UP ? iRecord.m_Up : iRecord.m_Down;
}

// The helper is flagged as neither listed nor saved, which is why the callback has to build it
// again on load as well as on creation. Returns null when the object could not be created.
ZMObject *CreateHelper(ZMBehavior *iBlock, ZM_CLASSID iClass, const char *iName) {
    const ZMDWORD options = iBlock->IsDynamic() ? 0x10 : 0;
    ZMObject *object = iBlock->GetContext()->CreateObject(iClass, iName, options);
    if (object)
        object->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    return object;
}

// Null when the local parameter is empty or holds something other than a 3D entity; the callers
// below rely on that check.
ZM3dEntity *ExtentsDisplay(ZMBehavior *iBlock) {
    return dynamic_cast<ZM3dEntity *>(iBlock->GetLocalParameterObject(kExtentsDisplay));
}

void ShowExtents(ZMBehavior *iBlock) {
    if (ZM3dEntity *display = ExtentsDisplay(iBlock))
        display->Show(ReadLocal<BOOL>(iBlock, kShowExtents, FALSE) ? ZMSHOW : ZMHIDE);
}

void CreateExtentsDisplay(ZMBehavior *iBlock) {
    auto *mesh = static_cast<ZMMesh *>(CreateHelper(iBlock, ZMCID_MESH, "EKOF Mesh"));
    auto *display = static_cast<ZM3dEntity *>(CreateHelper(iBlock, ZMCID_3DENTITY, "EKOF Entity"));
    if (mesh) {
        mesh->SetVertexCount(4);
        mesh->SetLineCount(4);
        // Joins the corners into a closed loop, 0-1, 1-2, 2-3 and 3-0. This works because
        // RectangleCorners lists them in order around the rectangle.
        for (int i = 0; i < 4; ++i)
            mesh->SetLine(i, i, (i + 1) % 4);
    }
    if (display)
        display->SetCurrentMesh(mesh, TRUE);
    iBlock->SetLocalParameterObject(kExtentsDisplay, display);
    // Must come after the entity is stored, because ShowExtents reads it back from the local
    // parameter.
    ShowExtents(iBlock);
    // Overwrites whatever the buffer held, so a loaded block also begins with an empty record.
    const WorkRecord fresh;
    iBlock->SetLocalParameterValue(kWorkRecord, &fresh, sizeof(fresh));
}

void DestroyExtentsDisplay(ZMBehavior *iBlock) {
    ZM3dEntity *display = ExtentsDisplay(iBlock);
    if (!display)
        return;
    // The mesh is reachable only through the entity, so it has to go first.
    if (ZMMesh *mesh = display->GetCurrentMesh())
        ZMDestroyObject(mesh);
    ZMDestroyObject(display);
    // Clears the reference so that later calls find no display instead of a destroyed entity.
    iBlock->SetLocalParameterObject(kExtentsDisplay, nullptr);
}

void MoveExtentsDisplayToScene(const ZMBehaviorContext &iContext) {
    ZM3dEntity *display = ExtentsDisplay(iContext.Behavior);
    if (!display)
        return;
    // Each removal shortens the scene list, so index 0 is taken until the list is empty. The
    // display then joins at most the current scene, and only if the block is active there.
    while (display->GetSceneCount() > 0)
        display->GetScene(0)->RemoveObjectFromScene(display);
    ZMScene *scene = iContext.Context->GetCurrentScene();
    if (scene && iContext.Behavior->IsActiveInScene(scene))
        scene->AddObjectToScene(display);
}

// This frame's rectangle on its floors.
struct Rectangle {
    WorkRecord work;
    int mask = 0;
    float best = kNoBest;
    BOOL upperSeen = FALSE;
};

// The four corners of the rectangle around the root body part at the base
// height, forward along the character's direction.
void RectangleCorners(ZMCharacter *iCharacter, ZMBodyPart *iRoot, int iDirection, const Yx2DVector &iExtents,
                      YxVector *oCorners) {
    // The base height is that of the character's floor reference object if it has one, otherwise
    // the bottom of its hierarchical box. The corners get this height, not that of the root body
    // part.
    float base = 0;
    if (ZM3dEntity *reference = iCharacter->GetFloorReferenceObject()) {
        YxVector position;
        reference->GetPosition(&position);
        base = position.y;
    } else {
        base = iCharacter->GetHierarchicalBox(FALSE).Min.y;
    }
    YxVector center;
    iRoot->GetBaryCenter(&center);
    YxVector forward;
    GetAxesByDirection(iRoot, iDirection, &forward, nullptr, nullptr);
    forward.y = 0;
    // A direction along the up axis has no horizontal part: world z then.
    forward = UnitOr(forward, YxVector(0, 0, 1));
    // The extents are half sizes, x to the side and y forward. With forward on world z and extents
    // (1, 2), side is (1, 0, 0) and the corners lie at x, z offsets (-1, 2), (1, 2), (1, -2) and
    // (-1, -2) from the center.
    const YxVector side = Normalize(YxVector(forward.z, 0, -forward.x)) * iExtents.x;
    forward *= iExtents.y;
    oCorners[0] = center + forward - side;
    oCorners[1] = center + forward + side;
    oCorners[2] = center - forward + side;
    oCorners[3] = center - forward - side;
    for (int i = 0; i < 4; ++i)
        oCorners[i].y = base;
}

// Moves each corner that has a floor onto it and keeps the largest offset in best. Offsets of 0.1,
// 0.3, 0.2 and 0.2 give 0.3, so a lift by best brings the base up to the highest of the four
// floors.
void MeasureRectangle(FloorManager *iFloors, float iStep, Rectangle &ioRectangle) {
    WorkRecord &work = ioRectangle.work;
    ioRectangle.mask = ProbeRectangleCorners(iFloors, work.corners, work.records, work.results, iStep);
    for (int i = 0; i < 4; ++i) {
        if (work.results[i] == ZMFLOOR_NOFLOOR)
            continue;
        const float distance = Chosen(work.records[i], work.results[i]).m_Distance;
        work.corners[i].y += distance;
        if (distance > ioRectangle.best)
            ioRectangle.best = distance;
        if (work.results[i] == ZMFLOOR_UP)
            ioRectangle.upperSeen = TRUE;
    }
}

// The up blended from the current one towards the floor's normal; the
// orientation follows only while the blend stays near the vertical.
YxVector FollowFloor(ZMCharacter *iCharacter, const YxVector &iNormal, float iAttenuation) {
    YxVector direction, up;
    iCharacter->GetOrientation(&direction, &up);
    // An attenuation of 1 keeps the current up and 0 takes the normal at once. With 0.9, an up of
    // (0, 1, 0) and a normal of (0.6, 0.8, 0) blend to (0.06, 0.98, 0), which passes the limit, so
    // the character tilts a little each frame.
    const YxVector blended = up * iAttenuation + iNormal * (1 - iAttenuation);
    if (blended.y > kSteepestUp) {
        // Rebuilds the other two axes around the new up, so the character keeps its heading while
        // it tilts.
        const YxVector right = Normalize(CrossProduct(blended, direction));
        const YxVector forward = Normalize(CrossProduct(right, blended));
        iCharacter->SetOrientation(&forward, &blended, &right);
    }
    return blended;
}

// The defaults are what the outputs show on a frame where some corner has no floor.
struct FrameFloor {
    ZM3dEntity *floor = nullptr;
    YxVector normal = YxVector(0, 0, 0);
    float distance = 0;
};

void WriteFloorOutputs(ZMBehavior *iBlock, FloorManager *iFloors, const FrameFloor &iFloor) {
    int type = 0;
    if (iFloor.floor)
        iFloors->ReadFloorAttribute(iFloor.floor, nullptr, nullptr, &type, nullptr, nullptr);
    iBlock->SetOutputParameterObject(kFloorOutput, iFloor.floor);
    WriteOutput(iBlock, kFloorTypeOutput, type);
    WriteOutput(iBlock, kFloorNormalOutput, iFloor.normal);
    WriteOutput(iBlock, kOldDistanceOutput, iFloor.distance);
}

WorkRecord PreviousRecord(ZMBehavior *iBlock) {
    WorkRecord previous;
    // A saved buffer shorter than a whole record is ignored, because copying from it would read
    // past its end.
    if (const void *saved = iBlock->GetLocalParameterReadDataPtr(kWorkRecord))
        if (iBlock->GetLocalParameter(kWorkRecord)->GetDataSize() >= int(sizeof(WorkRecord)))
            std::memcpy(static_cast<void *>(&previous), saved, sizeof(WorkRecord));
    return previous;
}

// The frame's work after the gravity step; FALSE without a root body part.
BOOL KeepOnFloor(ZMBehavior *iBlock, ZMCharacter *iCharacter, FloorManager *iFloors, float iWeight,
                 float iAltitude, YxVector *ioVelocity) {
    const BOOL follow = ReadInput<BOOL>(iBlock, kFollowInclination, FALSE);
    const BOOL keepInBoundary = ReadInput<BOOL>(iBlock, kKeepInBoundary, FALSE);
    const float step = ReadInput(iBlock, kDetectionOffset, 0.0f);
    const Yx2DVector extents = ReadInput(iBlock, kCharacterExtents, Yx2DVector(1, 1));
    const float attenuation = ReadInput(iBlock, kAttenuation, 0.9f);
    ZMBodyPart *root = iCharacter->GetRootBodyPart();
    if (!root)
        return FALSE;
    Rectangle rectangle;
    RectangleCorners(iCharacter, root, ReadInput(iBlock, kCharacterDirection, 1), extents,
                     rectangle.work.corners);
    MeasureRectangle(iFloors, step, rectangle);
    // One corner on an upper floor is enough to stop the fall, even if another corner has no floor
    // at all.
    if (rectangle.upperSeen)
        *ioVelocity = YxVector(0, 0, 0);
    WorkRecord &work = rectangle.work;
    FrameFloor floor;
    // A zero mask means all four corners found a floor, so best holds a measured offset and corner
    // 0 has a valid hit to report below.
    if (rectangle.mask == 0) {
        const YxVector *c = work.corners;
        // The corners now sit at floor height, so sums of opposite edges give the average slope
        // both ways. On level ground with forward (0, 0, 1) and side (1, 0, 0) the cross product
        // is (0, 1, 0); swapping its operands would turn the normal downwards.
        const YxVector forward = Normalize((c[0] - c[3]) + (c[1] - c[2]));
        const YxVector side = Normalize((c[1] - c[0]) + (c[2] - c[3]));
        floor.normal = Normalize(CrossProduct(forward, side));
        // Tilts only when a floor was reached from below, not while the character is still falling
        // above it. The blended up then replaces the measured normal in the output.
        if (follow && rectangle.upperSeen)
            floor.normal = FollowFloor(iCharacter, floor.normal, attenuation);
        // With a weight, gravity brings the character down and only an upper floor moves it here.
        // Without one nothing else would, so it is put on the floor directly, whichever way the
        // offset points.
        if (iWeight <= 0 || rectangle.upperSeen)
            iCharacter->Translate(0, rectangle.best, 0, nullptr, FALSE);
        floor.floor = dynamic_cast<ZM3dEntity *>(
            iBlock->GetContext()->GetObject(Chosen(work.records[0], work.results[0]).m_Floor));
        floor.distance = rectangle.best + iAltitude;
        iBlock->ActivateOutput(kExitOn);
    } else if (!keepInBoundary) {
        iBlock->ActivateOutput(kExitOff);
    } else {
        iBlock->ActivateOutput(kTouchedFloorLimits);
        // Taking back the whole matrix undoes this frame's fall along with the sideways move. The
        // old record comes back too, so that the drawn and saved rectangle matches the restored
        // place.
        const YxMatrix last = iCharacter->GetLastFrameMatrix();
        iCharacter->SetWorldMatrix(last);
        work = PreviousRecord(iBlock);
    }
    if (ReadLocal<BOOL>(iBlock, kShowExtents, FALSE))
        if (ZM3dEntity *display = ExtentsDisplay(iBlock))
            if (ZMMesh *mesh = display->GetCurrentMesh())
                for (int i = 0; i < 4; ++i)
                    mesh->SetVertexPosition(i, &work.corners[i]);
    // Saved after the branches, so the next frame finds the rectangle that belongs to where the
    // character ended up.
    iBlock->SetLocalParameterValue(kWorkRecord, &work, sizeof(work));
    WriteFloorOutputs(iBlock, iFloors, floor);
    if (keepInBoundary)
        iCharacter->SetFlags(iCharacter->GetFlags() | ZM_3DENTITY_UPDATELASTFRAME);
    return TRUE;
}

} // namespace

// Gives the three axes for one of six directions, numbered from 1: 1 and 2 lead with up and its
// opposite, 3 and 4 with right, 5 and 6 with the entity's own direction. Callers pass null for
// axes they don't need, as RectangleCorners does for the last two.
void GetAxesByDirection(ZM3dEntity *iEntity, int iDirection, YxVector *oA, YxVector *oB, YxVector *oC) {
    YxVector d, u, r;
    iEntity->GetOrientation(&d, &u, &r);
    // A direction outside the six takes the "Z" axes rather than none.
    if (iDirection < 1 || iDirection > 6)
        iDirection = kZAxes;
    const YxVector axes[6][3] = {{u, r, d}, {-u, r, -d}, {r, d, u}, {-r, d, -u}, {d, u, r}, {-d, u, -r}};
    YxVector *const outputs[3] = {oA, oB, oC};
    for (int i = 0; i < 3; ++i)
        if (outputs[i])
            *outputs[i] = axes[iDirection - 1][i];
}

// Returns a mask with bit i set for each corner without a floor: if corners 1 and 3 have none, it
// is 2 + 8 = 10. Zero means the whole rectangle is supported.
int ProbeRectangleCorners(FloorManager *iFloors, const YxVector *iCorners, FloorNearestInfo *oRecords,
                          int *oResults, float iStepHeight) {
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        FloorNearestInfo &record = oRecords[i];
        record = FloorNearestInfo();
        int result = iFloors->GetNearestFloors(iCorners[i], &record);
        // The step height can overrule the manager's choice. With a step of 0.5, an upper floor
        // 0.3 away wins over a lower one, while one 0.8 away gives way to a lower floor if there
        // is one. At exactly 0.5 the manager's answer stands.
        if (result == ZMFLOOR_NOFLOOR)
            mask |= 1 << i;
        else if (result == ZMFLOOR_DOWN && record.m_Up.m_Floor && record.m_Up.m_Distance < iStepHeight)
            result = ZMFLOOR_UP;
        else if (result == ZMFLOOR_UP && record.m_Down.m_Floor && record.m_Up.m_Distance > iStepHeight)
            result = ZMFLOOR_DOWN;
        oResults[i] = result;
    }
    return mask;
}

ZMObjectDeclaration *EnhancedCharacterKeepOnFloorDeclaration() {
    ZMObjectDeclaration *declaration = ZMCreateBlockDeclaration(
        {ZMGUID(0, 0), "Zormanel", 0x10000}, "Enhanced Character Keep On Floor",
        "Keeps a falling character on the floors, climbing steps and tilting with them.",
        "Characters/Constraint", ZMGUID(0xdbde2424, 0x6addef12), ZMCID_CHARACTER,
        CreateEnhancedCharacterKeepOnFloorPrototype);
    declaration->NeedManager(ZM_FLOORMANAGER_GUID);
    return declaration;
}

// The entries are read by position: the order of inputs, outputs and parameters here has to match
// the enums at the top, with locals and settings sharing one numbering.
ZMERROR CreateEnhancedCharacterKeepOnFloorPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Enhanced Character Keep On Floor",
                          {"On", "Off"},
                          {"Exit On", "Exit Off", "Touched Floor Limits"},
                          {{kInput, "Follow Inclination", GUID_BOOL, "FALSE"},
                           {kInput, "Replacement Altitude", GUID_FLOAT, "0"},
                           {kInput, "Keep In Floor Boundary", GUID_BOOL, "FALSE"},
                           {kInput, "Detection Offset", GUID_FLOAT, "0"},
                           {kInput, "Character Extents", GUID_2DVECTOR, "0.1,0.1"},
                           {kInput, "Orientation Attenuation", GUID_PERCENTAGE, "90"},
                           {kInput, "Weight", GUID_FLOAT, "1"},
                           {kInput, "Character Direction", GUID_DIRECTION, "Z"},
                           {kOutput, "Floor", GUID_3DENTITY},
                           {kOutput, "Floor Type", GUID_INT, "0"},
                           {kOutput, "Floor Normal", GUID_VECTOR, "0,0,0"},
                           {kOutput, "Old Floor Distance", GUID_FLOAT, "0"},
                           {kOutput, "Down Velocity", GUID_VECTOR, "0,0,0"},
                           {kLocal, nullptr, GUID_3DENTITY},
                           {kSetting, "Show Extents", GUID_BOOL, "FALSE"},
                           {kLocal, nullptr, GUID_VOIDBUF}},
                          0,
                          EnhancedCharacterKeepOnFloorBehavior,
                          EnhancedCharacterKeepOnFloorCallback},
                         oPrototype);
}

int EnhancedCharacterKeepOnFloorCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        CreateExtentsDisplay(iContext.Behavior);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        ShowExtents(iContext.Behavior);
        break;
    case ZMBEHAVIOR_CALLBACK_NEWSCENE:
        MoveExtentsDisplayToScene(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        DestroyExtentsDisplay(iContext.Behavior);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

int EnhancedCharacterKeepOnFloorBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *character = dynamic_cast<ZMCharacter *>(block->GetOwner());
    FloorManager *floors = FloorsOf(iContext);
    const float altitude = ReadInput(block, kAltitude, 0.0f);
    // Checked before the velocity output is fetched, since a block with fewer than five outputs
    // has none at that index.
    if (block->GetOutputParameterCount() < kOutputsWithVelocity) {
        iContext.Context->OutputToConsole(
            "Character Keep On Floor V2 : Obsolete Version : please drag and drop the new one", TRUE);
        return ZMBR_PARAMETERERROR;
    }
    ZMParameterOut *velocityOutput = block->GetOutputParameter(kDownVelocityOutput);
    // The velocity is kept in the output parameter itself and changed in place, which is why
    // DataChanged has to be called once the frame is done.
    auto *velocity = static_cast<YxVector *>(velocityOutput->GetWriteDataPtr());
    // Handled before the character and the manager are checked, so the block can be stopped when
    // either is absent.
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        return ZMBR_OK;
    }
    // Tries again next frame. The On input has not been taken yet at this point.
    if (!character || !floors || !velocity)
        return ZMBR_ACTIVATENEXTFRAME;
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kExitOn);
        *velocity = YxVector(0, 0, 0);
    } else if (altitude > 0) {
        // The lift added at the end of the previous frame goes before measuring.
        character->Translate(0, -altitude, 0, nullptr, FALSE);
    }
    const float weight = ReadInput(block, kWeight, 0.0f);
    // Moves by last frame's velocity, then adds gravity. The velocity is a distance per frame:
    // with weight 1 and a DeltaTime of 20 it changes by 0.02, so the moves after On are 0, -0.02,
    // -0.04 and so on until an upper floor resets it.
    character->Translate(velocity, nullptr, FALSE);
    velocity->y -= weight * iContext.DeltaTime * 0.001f;
    if (!KeepOnFloor(block, character, floors, weight, altitude, velocity))
        return ZMBR_GENERICERROR;
    // Put on after measuring and taken off again before the next one, so the floors are always
    // probed from the unraised height.
    if (altitude > 0)
        character->Translate(0, altitude, 0, nullptr, FALSE);
    velocityOutput->DataChanged();
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Collision
