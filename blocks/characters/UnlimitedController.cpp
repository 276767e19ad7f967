// "Unlimited Controller": main and secondary animations chosen by the
// messages the character received, turning on "Joy_Left" and "Joy_Right"
// and the character kept on the floors. The records come from the
// composition: counts, names and indexes are read within what it holds.

#include "blocks/characters/Character_internal.h"
#include "blocks/characters/UnlimitedRecords.h"
#include "blocks/collision/FloorManager.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMObjectArrays.h"
#include "foundation/geometry/YxGeometry.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMCharacter.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace Character {

namespace {

// Runs a character from two lists of records held in the block's local buffers. On each active
// frame the behavior function first brings the records in line with the animation array, then
// picks one main animation and starts or stops the matching secondary ones, and after that turns
// the character, sets it on a floor and writes the outputs. The callback prepares this state:
// default records, message types, the id cache and the owner's wish to receive messages. The cache
// lives outside the block, keyed by its address, and must be dropped whenever a block is created
// or deleted.
enum Local { kAnims, kData, kNbData, kFloor, kRotates, kMsgRot, kData2, kNbData2, kDetectionOffset };
// The values are positions among the kOutput entries of the prototype and must follow their order.
enum Output { kCurrentAnim, kCurrentMsg, kCurrentStep, kCurrentFrame };
// Blocks at or below this version have their override data reset by Refresh, which then raises
// them to kVersion.
constexpr ZMDWORD kFirstVersion = 0x10000;
constexpr ZMDWORD kVersion = 0x20000;
// The order matters: Turn takes entry 0 as left and entry 1 as right.
const JoystickTypes kTurnTypes = {{kJoyLeft, kJoyRight}};

// Main record flags.
constexpr uint16_t kCanBeInterrupted = 0x02;
constexpr uint16_t kAllowTurn = 0x20;
constexpr uint16_t kAlignOrientation = 0x40;
// Read from secondary records as well, where the bit has the same use.
constexpr uint16_t kLinkToFrameRate = 0x80;
// Three separate bits, 0x1000, 0x0800 and 0x0008, which Transition reads together as one choice.
constexpr uint16_t kTransitionBits = 0x1808;
// Secondary record flags.
constexpr uint16_t kLoop = 0x01;
// The same bit as the lowest one in kTransitionBits; which reading applies depends on the list the
// record is in.
constexpr uint16_t kWarp = 0x08;
constexpr uint16_t kOnce = 0x10;
constexpr uint16_t kLoopNTimes = 0x200;
constexpr uint16_t kLastFrame = 0x400;

// The two lists of a block.
struct RecordList {
    // Both fields are local parameter indexes, not the data itself, so one function can serve
    // either list of any block.
    int data;
    int count;
};
constexpr RecordList kMain = {kData, kNbData};
constexpr RecordList kSecondary = {kData2, kNbData2};

// The animations cached for a block's records, beside them: per list, the
// id of each record's animation (0 for none). Kept by block and forgotten
// when the block is deleted.
struct RecordCache {
    std::vector<ZM_ID> lists[2];
};
std::unordered_map<const ZMBehavior *, RecordCache> g_Caches;

// Creates the block's entry on first use and fits it to the present record count: added records
// start at 0 and surplus entries are dropped. The reference stays valid while other blocks enter
// the map, but not after this block's entry is erased.
std::vector<ZM_ID> &CacheOf(ZMBehavior *iBlock, const RecordList &iList) {
    std::vector<ZM_ID> &cache = g_Caches[iBlock].lists[iList.data == kData ? 0 : 1];
    cache.resize(RecordCount(iBlock, iList.data, iList.count), 0);
    return cache;
}

// A "Collection" holds a pointer to its array.
XObjectArray *Anims(ZMBehavior *iBlock) {
    return ReadLocal<XObjectArray *>(iBlock, kAnims, nullptr);
}

// "Anims"[index]: none for an index outside it or another kind of object.
ZMAnimation *AnimAt(ZMBehavior *iBlock, int iIndex) {
    XObjectArray *anims = Anims(iBlock);
    return anims ? dynamic_cast<ZMAnimation *>(anims->GetObject(iBlock->GetContext(), iIndex)) : nullptr;
}

// The first match wins if an animation is listed twice; -1 means absent, or no array at all.
int PositionInAnims(ZMBehavior *iBlock, ZM_ID iAnimation) {
    XObjectArray *anims = Anims(iBlock);
    for (int i = 0; anims && i < anims->Size(); ++i)
        if ((*anims)[i] == iAnimation)
            return i;
    return -1;
}

// 0 is also the cache's mark for no animation, so a missing object and an empty cache entry
// compare as equal.
ZM_ID IdOf(ZMObject *iObject) {
    return iObject ? iObject->GetID() : 0;
}

// An empty message gives type -1, which ChooseMain takes as the record to use when no message
// matches. As a main record, flags 0xAB set interruption (0x02), turning (0x20) and the frame rate
// link (0x80), leave alignment off, and give 0x0008 under kTransitionBits, so transition 34.
ControllerRecord DefaultRecord(const char *iAnimation, const char *iMessage, ZMMessageManager *iMessages) {
    ControllerRecord record;
    record.animationName = iAnimation;
    record.message = iMessage;
    record.messageType = *iMessage ? iMessages->AddMessageType(iMessage) : -1;
    record.flags = 0xAB;
    return record;
}

// Only used on attaching a block whose main list is empty. The stand record has no message and so
// becomes the fallback. Its place in the list does not matter for that, because fallbacks are
// looked for after all messages.
void WriteDefaults(const ZMBehaviorContext &iContext) {
    ZMMessageManager *messages = Messages(iContext);
    const ControllerRecord defaults[] = {DefaultRecord("Walk Animation", "Joy_Up", messages),
                                         DefaultRecord("Walkback Animation", "Joy_Down", messages),
                                         DefaultRecord("Stand Animation", "", messages)};
    WriteRecords(iContext.Behavior, kData, kNbData, defaults, 3);
    WriteLocal(iContext.Behavior, kNbData2, 0);
    StoreJoystickTypes(iContext, kMsgRot, kTurnTypes);
}

// Every record of the list, passed to the change and written back.
template <class Change> void ForEachRecord(ZMBehavior *iBlock, const RecordList &iList, Change iChange) {
    // The count is read once, so the change passed in must not add or remove records.
    const int count = RecordCount(iBlock, iList.data, iList.count);
    for (int i = 0; i < count; ++i) {
        ControllerRecord record = ReadRecord(iBlock, iList.data, i);
        iChange(record, i);
        // Written back whether or not the change touched the record; the pre-save step relies on
        // this by passing an empty change. A return inside the change leaves only that call, and
        // the record is still written.
        WriteRecord(iBlock, iList.data, i, record);
    }
}

// Used on attaching a block that already has records. With the ids at 0, the next CheckRecords
// trusts the stored indexes and takes the ids from them instead of searching the array for old
// ones.
void ClearCaches(ZMBehavior *iBlock) {
    for (const RecordList &list : {kMain, kSecondary}) {
        std::vector<ZM_ID> &cache = CacheOf(iBlock, list);
        ForEachRecord(iBlock, list, [&](ControllerRecord &ioRecord, int i) {
            if (!ioRecord.FromInput())
                cache[i] = 0;
        });
    }
}

// After a load, a state read or a reset: message types again from their
// names, override data of the first version cleared, animations cached.
void Refresh(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    StoreJoystickTypes(iContext, kMsgRot, kTurnTypes);
    // Read before the loop and raised after it, so that both lists are converted before the block
    // counts as current.
    const bool first = block->GetVersion() <= kFirstVersion;
    for (const RecordList &list : {kMain, kSecondary}) {
        std::vector<ZM_ID> &cache = CacheOf(block, list);
        ForEachRecord(block, list, [&](ControllerRecord &ioRecord, int i) {
            // Cleared first, so a record whose animation comes from an input parameter ends with 0
            // and takes no part in the cache.
            cache[i] = 0;
            ioRecord.messageType =
                ioRecord.message.empty() ? -1 : Messages(iContext)->AddMessageType(ioRecord.message.c_str());
            // -1 stands for no input parameter; the code that picks the animation tests for values
            // of 0 and above.
            if (first) {
                ioRecord.overrideFlags = 0;
                std::fill(std::begin(ioRecord.overrides), std::end(ioRecord.overrides), -1);
            }
            if (!ioRecord.FromInput())
                cache[i] = IdOf(AnimAt(block, ioRecord.animation));
        });
    }
    if (first)
        block->SetVersion(kVersion);
}

int UnlimitedControllerCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD message = iContext.CallbackMessage;
    // A new block forgets whatever a deleted one left at its address.
    if (message == ZMBEHAVIOR_CALLBACK_DELETE || message == ZMBEHAVIOR_CALLBACK_CREATE) {
        g_Caches.erase(block);
        return ZMBR_OK;
    }
    if (message == ZMBEHAVIOR_CALLBACK_PRESAVE) {
        // Rewriting the records leaves 0 where the cache stands for.
        for (const RecordList &list : {kMain, kSecondary})
            ForEachRecord(block, list, [](ControllerRecord &, int) {});
        return ZMBR_OK;
    }
    // Other messages need no work here. Creation, deletion and saving were answered above, before
    // the owner is asked for, as they do not need one.
    if (message != ZMBEHAVIOR_CALLBACK_ATTACH && message != ZMBEHAVIOR_CALLBACK_DETACH &&
        message != ZMBEHAVIOR_CALLBACK_RESET && message != ZMBEHAVIOR_CALLBACK_LOAD &&
        message != ZMBEHAVIOR_CALLBACK_READSTATE)
        return ZMBR_OK;
    auto *owner = dynamic_cast<ZMBeObject *>(block->GetOwner());
    if (!owner)
        return ZMBR_TARGETERROR;
    if (message == ZMBEHAVIOR_CALLBACK_DETACH) {
        // Undoes what attaching and running switched on. Waiting for messages needs just a
        // behavioral object, while automatic processing needs the owner to be a character, hence
        // the second cast.
        owner->SetAsWaitingForMessages(FALSE);
        if (ZMCharacter *character = OwnerCharacter(block))
            character->SetAutomaticProcess(FALSE);
        return ZMBR_OK;
    }
    // Detaching has returned already, so this branch serves reset, load and state reading, where
    // types and ids must be rebuilt. Attaching instead writes defaults into an empty main list or
    // drops the cached ids of an existing one.
    if (message != ZMBEHAVIOR_CALLBACK_ATTACH)
        Refresh(iContext);
    else if (ReadLocal(block, kNbData, 0) == 0)
        WriteDefaults(iContext);
    else
        ClearCaches(block);
    // The behavior function chooses animations from the messages the owner received, so the owner
    // has to be registered as waiting for them.
    owner->SetAsWaitingForMessages(TRUE);
    return ZMBR_OK;
}

// Only reports; CheckRecords clears the record afterwards. Null names become empty strings because
// they are passed to %s.
void Reject(const ZMBehaviorContext &iContext, ZMCharacter *iOwner, ZMAnimation *iAnimation) {
    ZMCharacter *other = iAnimation->GetCharacter();
    const char *owner = iOwner->GetName() ? iOwner->GetName() : "";
    const char *animation = iAnimation->GetName() ? iAnimation->GetName() : "";
    if (other)
        iContext.Context->OutputToConsoleEx("Character %s : invalid animation in Unlimited Controller (%s "
                                            "belongs to a different character %s)",
                                            owner, animation, other->GetName() ? other->GetName() : "");
    else
        iContext.Context->OutputToConsoleEx(
            "Character %s : invalid animation in Unlimited Controller (%s does not belong to this character)",
            owner, animation);
}

// When "Anims" changed, each cached animation is found again in it.
void Relocate(ZMBehavior *iBlock, const RecordList &iList, std::vector<ZM_ID> &ioCache) {
    ForEachRecord(iBlock, iList, [&](ControllerRecord &ioRecord, int i) {
        if (ioRecord.FromInput() || !ioCache[i])
            return;
        // If the array goes from A, B, C to B, C, a record at index 2 with C cached moves to index
        // 1. An animation no longer listed leaves index -1 and an empty cache entry, which later
        // checks accept as a record without animation.
        ioRecord.animation = PositionInAnims(iBlock, ioCache[i]);
        if (ioRecord.animation < 0)
            ioCache[i] = 0;
    });
}

// Compares what each index finds now with the id cached for it. A difference with an id cached
// means the array has shifted, and the whole list is relocated; with none cached, the animation
// found is adopted. When both agree, the animation must belong to the owner.
void CheckRecords(const ZMBehaviorContext &iContext, ZMCharacter *iOwner, const RecordList &iList) {
    ZMBehavior *block = iContext.Behavior;
    std::vector<ZM_ID> &cache = CacheOf(block, iList);
    const int count = int(cache.size());
    for (int i = 0; i < count; ++i) {
        ControllerRecord record = ReadRecord(block, iList.data, i);
        if (record.FromInput())
            continue;
        ZMAnimation *animation = AnimAt(block, record.animation);
        if (IdOf(animation) != cache[i]) {
            if (cache[i])
                Relocate(block, iList, cache);
            else
                cache[i] = IdOf(animation);
            // The local copy of the record may hold the old index after Relocate, so it must not
            // be written back. Later records are read afresh from the buffer and already carry
            // their new indexes.
            continue;
        }
        if (animation && animation->GetCharacter() != iOwner) {
            Reject(iContext, iOwner, animation);
            // Clearing index and id together makes them agree as none on the next frame, so the
            // rejection is printed once and not on every frame.
            record.animation = -1;
            cache[i] = 0;
            WriteRecord(block, iList.data, i, record);
        }
    }
}

// The input parameter named by the byte replaces the value when its bit is set.
template <class T>
void Override(ZMBehavior *iBlock, const ControllerRecord &iRecord, int iByte, uint16_t iBit, T &ioValue) {
    // In the calls below the bit is 1 shifted by the byte's position: byte 4 goes with 0x10, byte
    // 11 with 0x800. The old value is the fallback, so an unreadable parameter changes nothing.
    if (iRecord.overrideFlags & iBit)
        ioValue = ReadInput(iBlock, iRecord.overrides[iByte], ioValue);
}

ZMAnimation *RecordAnimation(ZMBehavior *iBlock, const ControllerRecord &iRecord) {
    // Once an input parameter is named, its result is final: an empty one gives null and does not
    // fall back to the stored index.
    if (iRecord.overrideFlags && iRecord.overrides[0] >= 0)
        return InputAnimation(iBlock, iRecord.overrides[0]);
    return AnimAt(iBlock, iRecord.animation);
}

// Only the exact combinations listed count. 0x0800 without 0x0008, or all three bits at once,
// falls to the default of 1.
ZMDWORD Transition(uint16_t iFlags) {
    switch (iFlags & kTransitionBits) {
    case 0x0008:
        return 34;
    case 0x0808:
        return 18;
    case 0x1008:
        return 258;
    default:
        return 1;
    }
}

// Reads the flags and writes them back with one bit changed, so the animation's other flags
// survive.
void SetFlag(ZMAnimation *ioAnimation, ZMDWORD iFlag, BOOL iOn) {
    const ZMDWORD flags = ioAnimation->GetFlags();
    ioAnimation->SetFlags(iOn ? (flags | iFlag) : (flags & ~iFlag));
}

void PlayMain(ZMBehavior *iBlock, ZMCharacter *iOwner, const ControllerRecord &iRecord) {
    ZMDWORD transition = Transition(iRecord.flags);
    float warpLength = iRecord.warpLength;
    float frameRate = iRecord.frameRate;
    BOOL link = (iRecord.flags & kLinkToFrameRate) != 0;
    BOOL interruptible = (iRecord.flags & kCanBeInterrupted) != 0;
    BOOL allowTurn = (iRecord.flags & kAllowTurn) != 0;
    BOOL align = (iRecord.flags & kAlignOrientation) != 0;
    ZMAnimation *animation = RecordAnimation(iBlock, iRecord);
    // A record with overrides but no animation asks for none, using its own warp length, before
    // any other override is read.
    if (iRecord.overrideFlags && !animation) {
        iOwner->SetNextActiveAnimation(nullptr, 0, warpLength);
        return;
    }
    // Bit 0x01 alone concerns the animation, already resolved above; higher bits mean there are
    // values to replace.
    if (iRecord.overrideFlags > 1) {
        Override(iBlock, iRecord, 1, 0x02, transition);
        Override(iBlock, iRecord, 2, 0x04, warpLength);
        Override(iBlock, iRecord, 3, 0x08, interruptible);
        Override(iBlock, iRecord, 4, 0x10, link);
        Override(iBlock, iRecord, 5, 0x20, frameRate);
        Override(iBlock, iRecord, 6, 0x40, allowTurn);
        Override(iBlock, iRecord, 7, 0x80, align);
    }
    if (animation) {
        animation->LinkToFrameRate(link, frameRate);
        animation->SetCanBeInterrupt(interruptible);
        SetFlag(animation, ZMANIMATION_ALLOWTURN, allowTurn);
        SetFlag(animation, ZMANIMATION_ALIGNORIENTATION, align);
        // Added after the overrides, so a transition read from a parameter gets these two flags as
        // well.
        transition |= ZM_TRANSITION_USEVELOCITY | ZM_TRANSITION_LOOPIFEQUAL;
    }
    iOwner->SetNextActiveAnimation(animation, transition, warpLength);
}

// Goes through the list twice: first for a record whose message was received, then for one without
// a message. Order decides among several matches. With the default records, Joy_Up and Joy_Down
// together play the walk, and neither plays the stand.
void ChooseMain(ZMBehavior *iBlock, ZMCharacter *iOwner, const std::vector<int> &iReceived) {
    const int count = RecordCount(iBlock, kData, kNbData);
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i)
        if (Holds(iReceived, ReadRecord(iBlock, kData, i).messageType))
            chosen = i;
    for (int i = 0; i < count && chosen < 0; ++i)
        if (ReadRecord(iBlock, kData, i).messageType < 0)
            chosen = i;
    // With no match and no fallback record, neither the requested animation nor the message output
    // is touched.
    if (chosen < 0)
        return;
    const ControllerRecord record = ReadRecord(iBlock, kData, chosen);
    PlayMain(iBlock, iOwner, record);
    WriteOutput(iBlock, kCurrentMsg, record.messageType);
}

// The first bit found in this order wins, so 0x201 loops a number of times and not endlessly. A
// result of 0 tells PlaySecondary to stop the animation.
ZMDWORD PlayMode(uint16_t iFlags) {
    if (iFlags & kLoopNTimes)
        return ZMSECONDARYANIMATION_LOOPNTIMES;
    if (iFlags & kLoop)
        return ZMSECONDARYANIMATION_LOOP;
    return (iFlags & kOnce) ? ZMDWORD(ZMSECONDARYANIMATION_ONESHOT) : 0;
}

void PlaySecondary(ZMBehavior *iBlock, ZMCharacter *iOwner, const ControllerRecord &iRecord) {
    ZMAnimation *animation = AnimAt(iBlock, iRecord.animation);
    ZMDWORD mode = PlayMode(iRecord.flags);
    float warpLength = iRecord.warpLength;
    BOOL warp = (iRecord.flags & kWarp) != 0;
    float startFrame = iRecord.startFrame;
    int loopCount = iRecord.loopCount;
    float frameRate = iRecord.frameRate;
    BOOL link = (iRecord.flags & kLinkToFrameRate) != 0;
    BOOL lastFrame = (iRecord.flags & kLastFrame) != 0;
    if (iRecord.overrideFlags && iRecord.overrides[0] >= 0) {
        animation = InputAnimation(iBlock, iRecord.overrides[0]);
        // An empty input parameter ends the call here, without stopping or starting anything.
        if (!animation)
            return;
    }
    if (iRecord.overrideFlags > 1) {
        Override(iBlock, iRecord, 1, 0x02, warp);
        Override(iBlock, iRecord, 2, 0x04, warpLength);
        Override(iBlock, iRecord, 4, 0x10, link);
        Override(iBlock, iRecord, 5, 0x20, frameRate);
        // Replaces the whole play mode, so a parameter holding 0 turns the record into a stop.
        Override(iBlock, iRecord, 8, 0x100, mode);
        Override(iBlock, iRecord, 9, 0x200, lastFrame);
        Override(iBlock, iRecord, 10, 0x400, startFrame);
        Override(iBlock, iRecord, 11, 0x800, loopCount);
    }
    if (!animation)
        return;
    // Must be tested before the last-frame and warp bits are added below: they would make a mode
    // of 0 nonzero, and a record meant to stop its animation would play it.
    if (!mode) {
        iOwner->StopSecondaryAnimation(animation, warp, warpLength);
        return;
    }
    animation->LinkToFrameRate(link, frameRate);
    if (lastFrame)
        mode |= ZMSECONDARYANIMATION_LASTFRAME;
    if (warp)
        mode |= ZMSECONDARYANIMATION_DOWARP;
    iOwner->PlaySecondaryAnimation(animation, startFrame, mode, warpLength, loopCount);
}

void Turn(const ZMBehaviorContext &iContext, ZMCharacter *iOwner, const std::vector<int> &iReceived,
          const std::vector<int> &iTurns) {
    // The turn permission is read from the animation that is active now, where PlayMain stored it
    // as a flag, and not from the record chosen this frame.
    ZMAnimation *active = iOwner->GetActiveAnimation();
    if (!active || !(active->GetFlags() & ZMANIMATION_ALLOWTURN))
        return;
    // The turn scales with the animation's rate and the elapsed time. A linked rate of 30, a
    // DeltaTime of 20 and the default 0.06 give 30 * 20 * 0.06 * 0.001 = 0.036.
    const float step = active->GetLinkedFrameRate() * iContext.DeltaTime *
                       ReadLocal(iContext.Behavior, kRotates, 0.06f) * 0.001f;
    // Two separate tests, so left and right received together cancel out.
    if (Holds(iReceived, iTurns[1]))
        TurnAboutUp(iOwner, -step);
    if (Holds(iReceived, iTurns[0]))
        TurnAboutUp(iOwner, step);
}

// The character's feet go to the floor above, or else to the floor below.
void KeepOnFloor(const ZMBehaviorContext &iContext, ZMCharacter *iOwner) {
    auto *floors = dynamic_cast<FloorManager *>(iContext.Context->GetManagerByGuid(ZM_FLOORMANAGER_GUID));
    if (!floors)
        return;
    const float offset = ReadLocal(iContext.Behavior, kDetectionOffset, 0.05f);
    // A character without geometry has an empty box: its own place stands
    // for its feet then.
    YxVector probe;
    const YxBbox &box = iOwner->GetBoundingBox(FALSE);
    // A reference object set on the character takes precedence; otherwise the probe is the middle
    // of the box's underside.
    if (ZM3dEntity *reference = iOwner->GetFloorReferenceObject())
        reference->GetPosition(&probe);
    else if (box.IsValid())
        probe = YxVector((box.Min.x + box.Max.x) * 0.5f, box.Min.y, (box.Min.z + box.Max.z) * 0.5f);
    else
        iOwner->GetPosition(&probe);
    // The probe is raised so that feet resting on a floor, or sunk into it by less than the
    // offset, still have that floor below the probe.
    probe.y += offset;
    FloorNearestInfo found;
    if (floors->GetNearestFloors(probe, &found) == ZMFLOOR_NOFLOOR)
        return;
    const FloorHit &hit = found.m_Up.m_Floor ? found.m_Up : found.m_Down;
    if (!hit.m_Floor)
        return;
    YxVector position;
    iOwner->GetPosition(&position);
    // The offset is added back because the distance starts at the raised probe. For a probe point
    // at 1.00 and a floor at 0.90, the probe sits at 1.05, the signed distance is -0.15 and the
    // move is -0.10. The move is applied to the character's own position, which need not be at its
    // feet.
    position.y += hit.m_Distance + offset;
    iOwner->SetPosition(&position, nullptr, FALSE);
}

// Without an active animation the outputs are reset to null and 0, so they do not keep values from
// an earlier frame.
void WriteActiveAnimation(ZMBehavior *iBlock, ZMCharacter *iOwner) {
    ZMAnimation *active = iOwner->GetActiveAnimation();
    iBlock->SetOutputParameterObject(kCurrentAnim, active);
    WriteOutput(iBlock, kCurrentStep, active ? active->GetStep() : 0.0f);
    WriteOutput(iBlock, kCurrentFrame, active ? active->GetFrame() : 0.0f);
}

} // namespace

ZMObjectDeclaration *UnlimitedControllerDeclaration() {
    return DeclareMovementBlock("Unlimited Controller", ZMGUID(0x59537E89, 0x79D02F25),
                                "Controls a character by using animations played in response to messages.",
                                CreateUnlimitedControllerPrototype, kVersion, ZM_FLOORMANAGER_GUID);
}

// The enums Local and Output depend on the order of these entries. The setting is counted after
// the locals, which makes it index 8. The defaults 0.06 and 0.05 are repeated as fallbacks where
// Turn and KeepOnFloor read them.
ZMERROR CreateUnlimitedControllerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Unlimited Controller",
                          {"On", "Off"},
                          {"Exit On", "exit Off"},
                          {{kOutput, "Current Anim", GUID_ANIMATION},
                           {kOutput, "Current Msg", GUID_MESSAGE},
                           {kOutput, "Current Step (0..1)", GUID_FLOAT},
                           {kOutput, "Current Frame", GUID_FLOAT},
                           {kLocal, "Anims", GUID_OBJECTARRAY},
                           {kLocal, "Data", GUID_VOIDBUF},
                           {kLocal, "NbData", GUID_INT, "0"},
                           {kLocal, "Floor", GUID_BOOL, "TRUE"},
                           {kLocal, "Rotates", GUID_FLOAT, "0.06"},
                           {kLocal, "MsgRot", GUID_VOIDBUF},
                           {kLocal, "Data2", GUID_VOIDBUF},
                           {kLocal, "NbData2", GUID_INT, "0"},
                           {kSetting, "Detection Offset", GUID_FLOAT, "0.05"}},
                          0x40A0000,
                          UnlimitedControllerBehavior,
                          UnlimitedControllerCallback},
                         oPrototype);
}

int UnlimitedControllerBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMCharacter *owner = OwnerCharacter(block);
    if (!owner)
        return ZMBR_TARGETERROR;
    // Off is handled first and wins when both inputs are active. It returns without asking for
    // another frame, which ends the per-frame run.
    if (TakeInput(block, 1)) {
        block->ActivateOutput(1);
        owner->SetAutomaticProcess(FALSE);
        return ZMBR_OK;
    }
    if (TakeInput(block, 0))
        block->ActivateOutput(0);
    const std::vector<int> turns = ReadJoystickTypes(iContext, kMsgRot, kTurnTypes);
    // Must precede the choice of animations, which looks them up by the indexes corrected here.
    CheckRecords(iContext, owner, kMain);
    CheckRecords(iContext, owner, kSecondary);
    owner->SetAutomaticProcess(TRUE);
    // Taken once, so that main, secondary and turning decisions of a frame rest on the same
    // messages.
    const std::vector<int> received = LastFrameTypes(owner);
    ChooseMain(block, owner, received);
    const int secondaries = RecordCount(block, kData2, kNbData2);
    // Unlike the main list, every record whose message was received is acted on, not just the
    // first.
    for (int i = 0; i < secondaries; ++i) {
        const ControllerRecord record = ReadRecord(block, kData2, i);
        if (Holds(received, record.messageType))
            PlaySecondary(block, owner, record);
    }
    Turn(iContext, owner, received, turns);
    // Done after the turn, so the floor is looked for where the character ends up in this frame.
    if (ReadLocal(block, kFloor, TRUE))
        KeepOnFloor(iContext, owner);
    WriteActiveAnimation(block, owner);
    // Keeps the block running on the following frames until its second input is taken.
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Character
