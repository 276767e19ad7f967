// "Animation Synchronizer": messages sent to the owner at chosen frames of
// the animations it is playing. The table of messages is filled in by the
// author and saved with the composition, so it is read defensively: a size
// or count that leaves its entry ends the walk there.

#include "blocks/characters/Character_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMObjectArrays.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMCharacter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace Character {

namespace {

constexpr int kAnimations = 0;
constexpr int kTable = 1;
// Table layout, in bytes: a word for the total size and one for the entry count, then the entries.
// An entry opens with three words (its size, animation index, record count); a record is a 64-byte
// name, a word for the message type, a word for the frame count, then one byte per frame. An entry
// with one record of 10 frames takes 12 + 72 + 10 = 94 bytes, its table 102.
constexpr int kNameSize = 64;
constexpr int kEntryHeader = 12;
constexpr int kRecordHeader = kNameSize + 8;

// Copied out because frame bytes are not padded: after a record of 10 frames the next words fall
// on unaligned addresses.
int32_t WordAt(const uint8_t *iBytes) {
    int32_t word;
    std::memcpy(&word, iBytes, sizeof(word));
    return word;
}

// One message of an entry, pointing into the table.
struct SyncRecord {
    std::string name;
    // Writable, so that RegisterMessages can store the registered number in the table itself. This
    // pointer and frames hold only while the parameter's buffer stays in place.
    uint8_t *type;
    int frameCount;
    const uint8_t *frames;
};

struct SyncEntry {
    int animation;
    std::vector<SyncRecord> records;
};

// The records of the entry at iEntry, of iSize bytes; false when one of
// them leaves the entry.
bool ReadRecords(uint8_t *iEntry, int iSize, int iCount, SyncEntry &oEntry) {
    int at = kEntryHeader;
    for (int r = 0; r < iCount; ++r) {
        if (iSize - at < kRecordHeader)
            return false;
        uint8_t *record = iEntry + at;
        const char *name = reinterpret_cast<const char *>(record);
        const int frames = WordAt(record + kNameSize + 4);
        // Compared by subtraction, so a huge count cannot overflow a sum; the check above keeps
        // the right side at zero or more.
        if (frames < 0 || frames > iSize - at - kRecordHeader)
            return false;
        oEntry.records.push_back({std::string(name, strnlen(name, kNameSize)), record + kNameSize, frames,
                                  record + kRecordHeader});
        at += kRecordHeader + frames;
    }
    return true;
}

// The entries of the table, up to the first that does not fit.
std::vector<SyncEntry> ReadTable(uint8_t *iTable, int iSize) {
    std::vector<SyncEntry> entries;
    if (!iTable || iSize < 8)
        return entries;
    // The smaller of the stored total and the real buffer size bounds the walk; a negative total
    // gives no entries.
    const int total = std::min(WordAt(iTable), int32_t(iSize));
    int remaining = WordAt(iTable + 4);
    for (int at = 8; at < total && remaining > 0; --remaining) {
        uint8_t *entry = iTable + at;
        if (total - at < kEntryHeader)
            break;
        const int size = WordAt(entry);
        const int records = WordAt(entry + 8);
        if (size < kEntryHeader || size > total - at || records < 0)
            break;
        SyncEntry read{WordAt(entry + 4), {}};
        // An entry with one bad record is dropped whole, not kept with the records read before it.
        if (!ReadRecords(entry, size, records, read))
            break;
        entries.push_back(std::move(read));
        at += size;
    }
    return entries;
}

std::vector<SyncEntry> Table(ZMBehavior *iBlock) {
    ZMParameterLocal *local = iBlock->GetLocalParameter(kTable);
    if (!local)
        return {};
    return ReadTable(static_cast<uint8_t *>(iBlock->GetLocalParameterWriteDataPtr(kTable)),
                     local->GetDataSize());
}

// Leaves a table alone when its first word is not zero, so data already present survives creation.
// Otherwise it writes a total of 4 with no entries: ReadTable starts at offset 8, past that total,
// and returns nothing.
void WriteNewTable(ZMBehavior *iBlock) {
    ZMParameterLocal *local = iBlock->GetLocalParameter(kTable);
    const void *bytes = iBlock->GetLocalParameterReadDataPtr(kTable);
    if (local && bytes && local->GetDataSize() >= int(sizeof(int32_t)) &&
        WordAt(static_cast<const uint8_t *>(bytes)))
        return;
    const int32_t empty[] = {4, 0};
    iBlock->SetLocalParameterValue(kTable, empty, sizeof(empty));
}

// The type number held in the table is overwritten by the one the message manager returns for the
// name. This must run before the behavior sends, as SendPassedFrames uses the stored number alone.
void RegisterMessages(const ZMBehaviorContext &iContext) {
    ZMMessageManager *messages = Messages(iContext);
    for (SyncEntry &entry : Table(iContext.Behavior))
        for (SyncRecord &record : entry.records) {
            const int32_t type = messages->AddMessageType(record.name.c_str());
            std::memcpy(record.type, &type, sizeof(type));
        }
}

int AnimationSynchronizerCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_DETACH:
        return block->GetOwner() ? ZMBR_OK : ZMBR_TARGETERROR;
    case ZMBEHAVIOR_CALLBACK_CREATE:
        WriteNewTable(block);
        return ZMBR_OK;
    case ZMBEHAVIOR_CALLBACK_LOAD:
    case ZMBEHAVIOR_CALLBACK_READSTATE:
        if (!block->GetOwner())
            return ZMBR_TARGETERROR;
        RegisterMessages(iContext);
        return ZMBR_OK;
    default:
        return ZMBR_OK;
    }
}

// The active and secondary animations carry the marker while set.
void MarkPlaying(ZMCharacter *iCharacter, bool iSet) {
    const ZMDWORD add = iSet ? ZMDWORD(ZM_OBJECT_TEMPMARKER) : 0;
    const ZMDWORD remove = ZM_OBJECT_TEMPMARKER & ~add;
    auto mark = [=](ZMAnimation *iAnimation) {
        if (iAnimation)
            iAnimation->ModifyObjectFlags(add, remove);
    };
    mark(iCharacter->GetActiveAnimation());
    for (int i = 0; i < iCharacter->GetSecondaryAnimationsCount(); ++i)
        mark(iCharacter->GetSecondaryAnimation(i));
}

void SendPassedFrames(const ZMBehaviorContext &iContext, ZMAnimation *iAnimation, const SyncEntry &iEntry,
                      ZMCharacter *iOwner) {
    // Sends for each marked frame from previous to frame, both ends included. With a frame of 10.4
    // and no link to the frame rate, previous is 9.4, frames 7 to 11 are tested and only 10
    // passes. Linked at 30 frames per second with a step of 20 ms, previous is 10.4 - 0.6 = 9.8.
    float frame = iAnimation->GetFrame();
    if (frame == iAnimation->GetLength())
        frame += 0.01f;
    const float previous = iAnimation->IsLinkedToFrameRate()
                               ? frame - iAnimation->GetLinkedFrameRate() * iContext.DeltaTime * 0.001f
                               : frame - 1;
    // A margin around the span, with the exact test left to the loop; the floor of 0 and the cap
    // at frameCount keep the index inside the record's bytes.
    const int low = std::max(int(previous) - 2, 0);
    const int high = int(frame) + 2;
    ZMMessageManager *messages = Messages(iContext);
    for (const SyncRecord &record : iEntry.records) {
        const int type = WordAt(record.type);
        for (int i = low; i < std::min(record.frameCount, high); ++i)
            if (record.frames[i] && previous <= float(i) && float(i) <= frame)
                messages->SendMessageSingle(type, iOwner, iOwner);
    }
}

} // namespace

ZMObjectDeclaration *AnimationSynchronizerDeclaration() {
    return DeclareAnonymousBlock(
        {"Animation Synchronizer", ZMGUID(0x2C1835EB, 0x68083D54),
         "Provides a way to send messages at a specific moment during a character animation.",
         "Characters/Animation", ZMCID_CHARACTER, CreateAnimationSynchronizerPrototype});
}

ZMERROR CreateAnimationSynchronizerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Animation Synchronizer",
                          {"On", "Off"},
                          {},
                          {{kLocal, nullptr, GUID_OBJECTARRAY}, {kLocal, nullptr, GUID_VOIDBUF}},
                          0x90000,
                          AnimationSynchronizerBehavior,
                          AnimationSynchronizerCallback},
                         oPrototype);
}

int AnimationSynchronizerBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Off is looked at first, so it wins over On; returning OK instead of asking for the next
    // frame ends the run.
    if (TakeInput(block, 1))
        return ZMBR_OK;
    block->ActivateInput(0, FALSE);
    ZMCharacter *owner = OwnerCharacter(block);
    if (!owner)
        return ZMBR_OK;
    // Marks what is playing, so that each table entry needs one flag test instead of a search
    // through the active and secondary animations.
    MarkPlaying(owner, true);
    XObjectArray *animations = ReadLocal<XObjectArray *>(block, kAnimations, nullptr);
    for (const SyncEntry &entry : Table(block)) {
        auto *animation =
            animations && entry.animation >= 0
                ? dynamic_cast<ZMAnimation *>(animations->GetObject(block->GetContext(), entry.animation))
                : nullptr;
        if (animation && (animation->GetObjectFlags() & ZM_OBJECT_TEMPMARKER))
            SendPassedFrames(iContext, animation, entry, owner);
    }
    // Must follow the loop: a marker left set would make an animation that has stopped look as if
    // it were playing on the next frame.
    MarkPlaying(owner, false);
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace Character
