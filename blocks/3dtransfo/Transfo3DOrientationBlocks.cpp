// The basic blocks that turn a 3D entity or read its orientation. All of
// them read their target before passing the activation on.

#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxQuaternion.h"
#include "render/entities/ZM3dEntity.h"

namespace Transfo3D {

namespace {

// Turns a 3D entity by direction vectors, by Euler angles or by an axis and an angle, and reads
// its orientation back as Euler angles. For each block a declaration names a prototype creator,
// the prototype lists the parameters, and a behavior function does the work. The behavior
// functions read their parameters by position, so a prototype's table and the indices in its
// function must change together. They keep no state of their own between calls. Without a target
// they return an error and the activation stops there; otherwise they pass it on and then act.
constexpr ZMDWORD kFlags = 1;
constexpr ZMDWORD kFlags4 = 4;
// Below this squared length a direction has none.
constexpr float kNoLength = 1e-12f;
// These stand in for direction inputs that give no value, and they match the "0,1,0" and "0,0,1"
// defaults in the prototypes below.
const YxVector kYAxis(0, 1, 0);
const YxVector kZAxis(0, 0, 1);

// The direction and the part of the up vector orthogonal to it, both of
// unit length, and their right vector; FALSE when either has no length.
BOOL OrthonormalFrame(const YxVector &iDir, const YxVector &iUp, YxVector &oDir, YxVector &oUp,
                      YxVector &oRight) {
    // The limit applies to the squared length, so a direction of length 0.000001 or less is
    // refused. Written as a negated "greater than", the test also refuses a NaN, which would pass
    // a plain "less than".
    if (!(SquareMagnitude(iDir) > kNoLength))
        return FALSE;
    const YxVector dir = Normalize(iDir);
    // Takes away the share of the up vector that lies along the direction. With dir (0,0,1) and up
    // (0,1,1) the dot product is 1, which leaves (0,1,0).
    const YxVector up = iUp - dir * DotProduct(dir, iUp);
    // An up vector parallel to the direction leaves nothing here, and normalizing that remainder
    // would give a meaningless axis.
    if (!(SquareMagnitude(up) > kNoLength))
        return FALSE;
    // The outputs are written only from here on, so a refused pair leaves the caller's vectors as
    // they were.
    oDir = dir;
    oUp = Normalize(up);
    // Needs no normalizing, since both factors are unit length and orthogonal. The order of the
    // factors sets the handedness: up (0,1,0) and dir (0,0,1) give right (1,0,0), while swapping
    // them would mirror the frame.
    oRight = CrossProduct(oUp, oDir);
    return TRUE;
}

// "Set Euler Orientation" in either layout: the angles, then where
// "Hierarchy" and "Referential" are.
struct EulerLayout {
    YxVector angles;
    // This and the next field are input positions, not values: 1 and 2 when the angles share one
    // input, 3 and 4 when they have one each.
    int hierarchy;
    int referential;
};

// Finds out how the inputs are laid out at the moment and reads the angles accordingly, so that
// the behavior function needs no cases of its own.
EulerLayout ReadEulerLayout(ZMBehavior *iBlock) {
    BOOL merged = FALSE;
    // A failed read counts as "not merged", whatever it left in the variable; the input count
    // below can still decide otherwise.
    if (iBlock->GetLocalParameterValue(0, &merged) != ZMERR_OK)
        merged = FALSE;
    // Three inputs can only be the merged layout, because the split one has five. The count
    // therefore wins over a setting that says "split" while the inputs are still in their initial
    // form.
    if (merged || iBlock->GetInputParameterCount() == 3)
        return {ReadInput(iBlock, 0, YxVector(0, 0, 0)), 1, 2};
    return {YxVector(ReadInput(iBlock, 0, 0.0f), ReadInput(iBlock, 1, 0.0f), ReadInput(iBlock, 2, 0.0f)), 3,
            4};
}

// Copies the x, y and z of one matrix row. In the rotation matrices used here, rows 0, 1 and 2 are
// the right, up and direction axes.
YxVector Axis(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

} // namespace

// Finds the entity axes that bring its local direction onto iDir and its local up as near to iUp
// as the right angle between them allows. Both pairs become orthonormal frames first. Each output
// is then the image of one local axis: its components along the local frame, applied to the wanted
// frame. With the local pair at (0,0,1) and (0,1,0), the result is simply the wanted frame.
BOOL MapOrientationFrame(const YxVector &iDir, const YxVector &iUp, const YxVector &iLocalDir,
                         const YxVector &iLocalUp, YxVector &oDir, YxVector &oUp, YxVector &oRight) {
    YxVector d, u, r, ld, lu, lr;
    // Either pair failing returns FALSE with the outputs untouched, so callers must test the
    // result before they use the vectors.
    if (!OrthonormalFrame(iDir, iUp, d, u, r) || !OrthonormalFrame(iLocalDir, iLocalUp, ld, lu, lr))
        return FALSE;
    // Example: local dir (1,0,0) and local up (0,1,0) give lr (0,0,-1). With dir (0,0,1) and up
    // (0,1,0) wanted, oRight becomes (0,0,1), so the entity's x axis points along dir, and oDir
    // becomes (-1,0,0).
    oRight = lr.x * r + lu.x * u + ld.x * d;
    oUp = lr.y * r + lu.y * u + ld.y * d;
    oDir = lr.z * r + lu.z * u + ld.z * d;
    return TRUE;
}

// "Set Orientation".

ZMObjectDeclaration *SetOrientationDeclaration() {
    return DeclareBasicBlock("Set Orientation", ZMGUID(0x625874AA, 0xAA694132),
                             "Sets the orientation of a 3D Entity.", CreateSetOrientationPrototype);
}

ZMERROR CreateSetOrientationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Orientation",
                          {{kInput, "Dir", GUID_VECTOR, "0,0,1"},
                           {kInput, "Up", GUID_VECTOR, "0,1,0"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Local Dir", GUID_VECTOR, "0,0,1"},
                           {kInput, "Local Up", GUID_VECTOR, "0,1,0"}},
                          kFlags,
                          kTargetable,
                          SetOrientationBehavior},
                         oPrototype);
}

int SetOrientationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    YxVector dir, up, right;
    // When either pair of vectors yields no frame, the entity keeps its orientation. The block
    // still returns ZMBR_OK, and the activation has already gone on.
    if (MapOrientationFrame(ReadInput(block, 0, kZAxis), ReadInput(block, 1, kYAxis),
                            ReadInput(block, 4, kZAxis), ReadInput(block, 5, kYAxis), dir, up, right))
        entity->SetOrientation(&dir, &up, &right, InputEntity(block, 3), KeepChildren(block, 2));
    return ZMBR_OK;
}

// "Set Euler Orientation": its setting chooses one input of three angles or
// three inputs of one angle each.

ZMObjectDeclaration *SetEulerOrientationDeclaration() {
    return DeclareBasicBlock("Set Euler Orientation", ZMGUID(0x0C4966D8, 0x6C0C6D14),
                             "Sets the orientation of a 3D Entity with Euler angles.",
                             CreateSetEulerOrientationPrototype);
}

// Describes the merged layout only. The callback turns it into the split one when the setting is
// edited, and that setting is local parameter 0 for both the callback and ReadEulerLayout.
ZMERROR CreateSetEulerOrientationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Euler Orientation",
                          {{kInput, "Orientation", GUID_EULERANGLES},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kSetting, "Merge Angles Params", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable | kChangesItsParameters,
                          SetEulerOrientationBehavior,
                          SetEulerOrientationCallback},
                         oPrototype);
}

int SetEulerOrientationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    // The positions of "Referential" and "Hierarchy" shift with the layout, so they are taken from
    // here and not written as constants.
    const EulerLayout layout = ReadEulerLayout(block);
    YxMatrix rotation;
    Yx3DMatrixFromEulerAngles(rotation, layout.angles.x, layout.angles.y, layout.angles.z);
    const YxVector right = Axis(rotation, 0), up = Axis(rotation, 1), dir = Axis(rotation, 2);
    entity->SetOrientation(&dir, &up, &right, InputEntity(block, layout.referential),
                           KeepChildren(block, layout.hierarchy));
    return ZMBR_OK;
}

// Brings the inputs in line with the edited "Merge Angles Params" setting. Other callback messages
// change nothing.
int SetEulerOrientationCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED || !block)
        return ZMBR_OK;
    BOOL merged = FALSE;
    block->GetLocalParameterValue(0, &merged);
    ZMParameterIn *first = block->GetInputParameter(0);
    if (!first)
        return ZMBR_OK;
    // The type of the first input tells which layout is in place. Comparing it with the setting
    // makes a repeated edit harmless: when both agree, neither branch runs and no input is added
    // or removed twice.
    const BOOL isMerged = first->GetGUID() == GUID_EULERANGLES;
    if (!merged && isMerged) {
        first->SetGUID(GUID_ANGLE, FALSE);
        first->SetName("X");
        const int angle = iContext.ParameterManager->GuidToType(GUID_ANGLE);
        // Both inserts go to position 1, so "Z" must come first: "Y" then pushes it to 2.
        // "Hierarchy" and "Referential" end up at 3 and 4, where ReadEulerLayout expects them.
        block->InsertInputParameter(1, "Z", angle);
        block->InsertInputParameter(1, "Y", angle);
    } else if (merged && !isMerged) {
        first->SetGUID(GUID_EULERANGLES, FALSE);
        first->SetName("Orientation");
        // Removing position 1 moves the later inputs down, so the second pass takes the former
        // position 2. The removed parameters are destroyed here, and "Hierarchy" and "Referential"
        // return to 1 and 2.
        for (int i = 0; i < 2; ++i)
            ZMDestroyObject(block->RemoveInputParameter(1));
    }
    return ZMBR_OK;
}

// "Rotate Around": the entity orbits the referential's origin.

ZMObjectDeclaration *RotateAroundDeclaration() {
    return DeclareBasicBlock("Rotate Around", ZMGUID(0xFDFD999E, 0xDEFEDED8),
                             "Rotates a 3D Entity around another object.", CreateRotateAroundPrototype);
}

ZMERROR CreateRotateAroundPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Rotate Around",
                          {{kInput, "Axis Of Rotation", GUID_VECTOR, "0,1,0"},
                           {kInput, "Angle Of Rotation", GUID_ANGLE, "0:2"},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Keep Orientation", GUID_BOOL, "TRUE"},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          RotateAroundBehavior},
                         oPrototype);
}

int RotateAroundBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    const YxVector axis = ReadInput(block, 0, kYAxis);
    const float angle = ReadInput(block, 1, 0.0f);
    ZM3dEntity *referential = InputEntity(block, 2);
    const BOOL keepChildren = KeepChildren(block, 4);
    // With "Keep Orientation" off, the entity also turns by the same axis and angle, so it keeps
    // the same side towards the centre as it orbits.
    if (!ReadInput<BOOL>(block, 3, TRUE))
        entity->Rotate(&axis, angle, referential, keepChildren);
    YxVector position, turned;
    // Measured from the referential, the position is a vector from its origin, so turning that
    // vector is the orbit. The distance is kept: an entity at (3,0,0) turned about the y axis
    // stays 3 away, and one at the origin does not move.
    entity->GetPosition(&position, referential);
    YxMatrix rotation;
    Yx3DMatrixFromRotation(rotation, axis, angle);
    Yx3DRotateVector(&turned, rotation, &position);
    entity->SetPosition(&turned, referential, keepChildren);
    return ZMBR_OK;
}

// "Rotate": the entity turns about its own position.

ZMObjectDeclaration *RotateDeclaration() {
    return DeclareBasicBlock("Rotate", ZMGUID(0xFFFFFFEE, 0xEEFFFFFF), "Rotates the 3D Entity.",
                             CreateRotatePrototype);
}

ZMERROR CreateRotatePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Rotate",
                          {{kInput, "Axis Of Rotation", GUID_VECTOR, "0,1,0"},
                           {kInput, "Angle Of Rotation", GUID_ANGLE, "0:2"},
                           {kInput, "Referential", GUID_3DENTITY},
                           {kInput, "Hierarchy", GUID_BOOL, "TRUE"}},
                          kFlags,
                          kTargetable,
                          RotateBehavior},
                         oPrototype);
}

int RotateBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    const YxVector axis = ReadInput(block, 0, kYAxis);
    // The fallback angle is 0.01 here, where "Rotate Around" uses 0, so an angle input without a
    // value still turns the entity a little.
    entity->Rotate(&axis, ReadInput(block, 1, 0.01f), InputEntity(block, 2), KeepChildren(block, 3));
    return ZMBR_OK;
}

// "Get Euler Orientation": from the world matrix, so a parent's turn shows.

ZMObjectDeclaration *GetEulerOrientationDeclaration() {
    return DeclareBasicBlock("Get Euler Orientation", ZMGUID(0x0C4977A8, 0x6C645D14),
                             "Gets the orientation of a 3D Entity with Euler angles.",
                             CreateGetEulerOrientationPrototype);
}

ZMERROR CreateGetEulerOrientationPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Euler Orientation",
                          {{kOutput, "X", GUID_ANGLE, "0:0"},
                           {kOutput, "Y", GUID_ANGLE, "0:0"},
                           {kOutput, "Z", GUID_ANGLE, "0:0"}},
                          kFlags4,
                          kTargetable,
                          GetEulerOrientationBehavior},
                         oPrototype);
}

int GetEulerOrientationBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *entity = TargetEntity(block);
    if (!entity)
        return ZMBR_TARGETERROR;
    PassOn(block);
    float angles[3];
    Yx3DMatrixToEulerAngles(entity->GetWorldMatrix(), &angles[0], &angles[1], &angles[2]);
    // The index is both the angle and the output position, which relies on the prototype listing
    // X, Y and Z in that order.
    for (int i = 0; i < 3; ++i)
        block->SetOutputParameterValue(i, &angles[i], sizeof(float));
    return ZMBR_OK;
}

} // namespace Transfo3D
