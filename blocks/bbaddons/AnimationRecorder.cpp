// "Animation Recorder": every few frames, the local position, rotation and
// scale of an object (or of each member of a group) become keys of object
// animations, handed out when the recording stops.

#include "blocks/bbaddons/SystemBlocks_internal.h"
#include "blocks/common/BlockRecords.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMLevel.h"
#include "foundation/math/YxMatrixDecompose.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <string>
#include <vector>

namespace BBAddons {

namespace {

// These four enums are positions in the lists of CreateAnimationRecorderPrototype and must change
// with them. Inputs, outputs and input parameters count separately, while the local and the
// setting share one numbering, so kGrouped follows kRecord.
enum { kOn, kOff };
enum { kOutOn, kOutOff };
enum { kObjects, kAnimationName, kFrameStep };
enum { kRecord, kGrouped };

// What one block keeps between frames. The pointers do not own their animations: those are objects
// of the context, and clearing the list only forgets them.
struct AnimationRecord {
    // One per recorded object; empty when not recording.
    std::vector<ZMObjectAnimation *> animations;
    // Filled by Start and read by Stop in grouped mode only.
    ZMKeyedAnimation *grouped = nullptr;
    // Counts recorded samples, from -1 before the first.
    float keyTime = -1;
    // Frames since the last sample; it returns to 0 when the frame step is reached.
    int frameCounter = 0;
};

// Each block's own record; the local keeps only its address.
BlockRecords<AnimationRecord> g_Records;

AnimationRecord *RecordOf(ZMBehavior *iBlock) {
    return g_Records.Of(iBlock);
}

// Accepts null and a context without a current level, so callers can pass on the result of
// CreateObject unchecked.
void AddToLevel(ZMContext *iContext, ZMSceneObject *iObject) {
    if (iObject && iContext->GetCurrentLevel())
        iContext->GetCurrentLevel()->AddObject(iObject);
}

// The object animation of that name, emptied, driving the entity; made when missing.
ZMObjectAnimation *AnimationFor(ZMContext *iContext, const std::string &iName, ZM3dEntity *iEntity) {
    // Looking up by name first means that recording again under the same name refills the existing
    // object, and whatever refers to it gets the new keys.
    auto *animation = static_cast<ZMObjectAnimation *>(
        iContext->GetObjectByNameAndClass(iName.c_str(), ZMCID_OBJECTANIMATION));
    if (animation) {
        animation->ClearAll();
    } else {
        animation =
            static_cast<ZMObjectAnimation *>(iContext->CreateObject(ZMCID_OBJECTANIMATION, iName.c_str()));
        AddToLevel(iContext, animation);
    }
    // Done for a reused animation too, since it may have driven another entity before. Null comes
    // back if the creation failed.
    if (animation)
        animation->Set3dEntity(iEntity);
    return animation;
}

ZMKeyedAnimation *EmptyKeyedAnimation(ZMContext *iContext, const char *iName) {
    auto *keyed =
        static_cast<ZMKeyedAnimation *>(iContext->GetObjectByNameAndClass(iName, ZMCID_KEYEDANIMATION));
    if (!keyed) {
        keyed = static_cast<ZMKeyedAnimation *>(iContext->CreateObject(ZMCID_KEYEDANIMATION, iName));
        AddToLevel(iContext, keyed);
        return keyed;
    }
    // Always removes the first animation, as the rest move down. The result is tested because a
    // refused removal would leave the count unchanged and the loop without an end.
    while (keyed->GetAnimationCount() > 0 && keyed->RemoveAnimation(keyed->GetAnimation(0)) == ZMERR_OK) {
    }
    return keyed;
}

// The recorded object of a slot: the group's member, or the single object.
ZM3dEntity *Recorded(ZMObject *iObject, bool iGrouped, int iSlot) {
    // The slot counts only for a group. The group is read anew at each call and may have shrunk
    // since the start, so a slot past its end gives null, as does a member that is not a 3D
    // entity.
    if (!iGrouped)
        return dynamic_cast<ZM3dEntity *>(iObject);
    auto *group = dynamic_cast<ZMGroup *>(iObject);
    return group && iSlot < group->GetObjectCount() ? dynamic_cast<ZM3dEntity *>(group->GetObject(iSlot))
                                                    : nullptr;
}

// Prepares the slots and the counters; no key is written yet. In grouped mode an object that is
// not a group gives no slots, so there is nothing to sample.
void Start(ZMContext *iContext, ZMBehavior *iBlock, AnimationRecord &ioRecord, ZMObject *iObject,
           bool iGrouped) {
    auto *group = dynamic_cast<ZMGroup *>(iObject);
    const int count = iGrouped ? (group ? group->GetObjectCount() : 0) : 1;
    // Slots match the positions in the group. One left null, for a member that is not a 3D entity,
    // keeps the later members at their own index and is passed over by Sample.
    ioRecord.animations.assign(size_t(count), nullptr);
    ioRecord.keyTime = -1;
    ioRecord.frameCounter = 0;
    const auto *stored = static_cast<const char *>(iBlock->GetInputParameterReadDataPtr(kAnimationName));
    // A null string pointer becomes an empty name, since a std::string cannot be built from null.
    const std::string name = stored ? stored : "";
    if (!iGrouped) {
        ioRecord.animations[0] = AnimationFor(iContext, name, dynamic_cast<ZM3dEntity *>(iObject));
        return;
    }
    // Emptied before the members are added, so that animations of an earlier recording under this
    // name do not stay in it.
    ioRecord.grouped = EmptyKeyedAnimation(iContext, name.c_str());
    for (int i = 0; i < count; ++i) {
        ZM3dEntity *member = Recorded(iObject, true, i);
        if (!member)
            continue;
        const char *memberName = member->GetName() ? member->GetName() : "";
        // The member's name in front keeps the animations of a group apart: "Arm" and "Leg"
        // recorded as "Walk" give "Arm_Walk" and "Leg_Walk".
        ioRecord.animations[size_t(i)] = AnimationFor(iContext, std::string(memberName) + "_" + name, member);
        if (ioRecord.grouped && ioRecord.animations[size_t(i)])
            ioRecord.grouped->AddAnimation(ioRecord.animations[size_t(i)]);
    }
}

void Sample(AnimationRecord &ioRecord, ZMObject *iObject, bool iGrouped) {
    for (size_t i = 0; i < ioRecord.animations.size(); ++i) {
        ZM3dEntity *entity = Recorded(iObject, iGrouped, int(i));
        ZMObjectAnimation *animation = ioRecord.animations[i];
        if (!entity || !animation)
            continue;
        YxQuaternion rotation;
        YxVector position, scale;
        // The keys are relative to the parent, because the local matrix is the one split. All
        // three kinds get the same key time, so a sample can be read back as one pose.
        Yx3DDecomposeMatrix(entity->GetLocalMatrix(), rotation, position, scale);
        animation->AddPositionKey(ioRecord.keyTime, &position);
        animation->AddScaleKey(ioRecord.keyTime, &scale);
        animation->AddRotationKey(ioRecord.keyTime, &rotation);
    }
}

// Hands out the keyed animation or the single object animation. The length is the time of the last
// key: five samples have the times 0 to 4 and give a length of 4.
int Stop(ZMBehavior *iBlock, AnimationRecord &ioRecord, bool iGrouped) {
    ZMObject *result = nullptr;
    if (iGrouped && ioRecord.grouped) {
        ioRecord.grouped->SetLength(ioRecord.keyTime);
        result = ioRecord.grouped;
    } else if (!iGrouped && !ioRecord.animations.empty() && ioRecord.animations[0]) {
        ioRecord.animations[0]->SetLength(ioRecord.keyTime);
        result = ioRecord.animations[0];
    }
    // With nothing to hand out, as when a single object was never started, "Out Off" stays silent
    // and the output parameter keeps its value.
    if (!result)
        return ZMBR_OK;
    iBlock->SetOutputParameterObject(0, result);
    // An empty list is what marks the block as not recording; the animations themselves live on in
    // the context.
    ioRecord.animations.clear();
    iBlock->ActivateOutput(kOutOff);
    return ZMBR_OK;
}

// The object parameter and the result follow the grouping setting.
void Retype(ZMBehavior *iBlock) {
    const bool grouped = ReadLocal<BOOL>(iBlock, kGrouped, FALSE);
    const ZMGUID objects = grouped ? GUID_GROUP : GUID_3DENTITY;
    ZMParameterIn *input = iBlock->GetInputParameter(kObjects);
    // An input that already has the right type is left alone, so editing the settings without
    // changing the grouping touches neither parameter.
    if (!input || input->GetGUID() == objects)
        return;
    input->SetGUID(objects, TRUE);
    if (ZMParameterOut *output = iBlock->GetOutputParameter(0))
        output->SetGUID(grouped ? GUID_ANIMATION : GUID_OBJECTANIMATION);
}

ZMERROR CreateAnimationRecorderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Animation Recorder",
                          {"On", "Off"},
                          {"Out On", "Out Off"},
                          {{kInput, "Object(s)", GUID_3DENTITY},
                           {kInput, "Animation Name", GUID_STRING, "Record Anim"},
                           {kInput, "Frame Step", GUID_INT, "1"},
                           {kOutput, "Animation", GUID_OBJECTANIMATION},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kSetting, "Use Grouped Animation", GUID_BOOL, "FALSE"}},
                          0x4000000,
                          ZMAnimationRecorder,
                          ZMAnimationRecorderCallback},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace

ZMObjectDeclaration *AnimationRecorderDeclaration() {
    return DeclareBlock({"Animation Recorder", ZMGUID(0x00532d07, 0x1db631cc),
                         "Records the motion of an object or of a group into animations.",
                         "3D Transformations/Animation", ZMCID_BEOBJECT, CreateAnimationRecorderPrototype});
}

int ZMAnimationRecorder(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    AnimationRecord *record = RecordOf(block);
    ZMObject *object = block->GetInputParameterObject(kObjects);
    // Leaves before the inputs are looked at and without asking for another frame, so a recording
    // whose object is gone is not continued by itself.
    if (!record || !object)
        return ZMBR_OK;
    const bool grouped = ReadLocal<BOOL>(block, kGrouped, FALSE);
    // "On" is handled before "Off", so both in one frame start and stop at once. After a start the
    // code goes on to the counter below, so a frame step of 1 takes its first sample in the
    // starting frame.
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kOutOn);
        Start(iContext.Context, block, *record, object, grouped);
    }
    if (TakeInput(block, kOff))
        return Stop(block, *record, grouped);
    // With a frame step of 3, the frames 3, 6 and 9 are sampled and the others only ask to be run
    // again. A step of 0 or less behaves like 1, since the counter is already 1 at the test.
    if (++record->frameCounter < ReadInput<int>(block, kFrameStep, 1))
        return ZMBR_ACTIVATENEXTFRAME;
    record->frameCounter = 0;
    // Raised before sampling, so the first keys are at 0. Time counts samples, not frames: with a
    // step of 3, frame 9 is at key time 2.
    record->keyTime += 1;
    Sample(*record, object, grouped);
    return ZMBR_ACTIVATENEXTFRAME;
}

// The record goes with the behavior whether or not an owner still holds it.
int ZMAnimationRecorderCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    // Loading makes a new record as creating does, because an address stored in a saved local
    // would mean nothing in this run.
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        g_Records.New(block, kRecord);
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        g_Records.Free(block, kRecord);
        break;
    case ZMBEHAVIOR_CALLBACK_RESET:
        // Forgets the animations without destroying them, so later samples have no slots to write
        // to. The block may have no record, hence the test.
        if (AnimationRecord *record = RecordOf(block))
            record->animations.clear();
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        Retype(block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

} // namespace BBAddons
