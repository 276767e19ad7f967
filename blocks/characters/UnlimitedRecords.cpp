/*
 * Converts controller records between ControllerRecord and the 152-byte form kept in a behavior's
 * local parameters. Encode is the one place that lays out a record, and both WriteRecord and
 * WriteRecords go through it, while ReadRecord takes the fields out at the same offsets.
 * RecordCount gives the bound for the index, which ReadRecord and WriteRecord do not check
 * themselves. WriteRecords replaces a whole buffer together with the count that RecordCount later
 * reads.
 */
#include "blocks/characters/UnlimitedRecords.h"

#include "blocks/common/BlockPrototypes.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Character {

namespace {

// Byte positions inside one record. The last field starts at 150 and takes 2 bytes, which gives
// the 152 of kRecordSize.
enum Offset {
    kAnimation = 0,
    kStartFrame = 4,
    kAnimationName = 8,
    kCache = 48,
    kReserved = 52,
    kOverrideFlags = 54,
    kOverrides = 56,
    kMessage = 72,
    kMessageType = 136,
    kFrameRate = 140,
    kWarpLength = 144,
    kFlags = 148,
    kLoopCount = 150,
};
// Each text runs up to the next offset: 48 - 8 leaves 40 bytes for the name, 136 - 72 leaves 64
// for the message.
constexpr int kAnimationNameSize = kCache - kAnimationName;
constexpr int kMessageSize = kMessageType - kMessage;

// Copies instead of casting the pointer, so the bytes need no alignment for T.
template <class T> T Get(const uint8_t *iBytes, int iOffset) {
    T value;
    std::memcpy(&value, iBytes + iOffset, sizeof(T));
    return value;
}

// T comes from the argument, so the type of the ControllerRecord member decides how many bytes are
// written: 2 for flags, 4 for messageType. Changing a member's type changes the stored layout.
template <class T> void Put(uint8_t *oBytes, int iOffset, T iValue) {
    std::memcpy(oBytes + iOffset, &iValue, sizeof(T));
}

// A text of at most iSize bytes, ended by its first zero when it has one.
std::string GetText(const uint8_t *iBytes, int iOffset, int iSize) {
    const char *text = reinterpret_cast<const char *>(iBytes + iOffset);
    return std::string(text, strnlen(text, iSize));
}

// Cut to leave room for the ending zero.
void PutText(uint8_t *oBytes, int iOffset, int iSize, const std::string &iText) {
    // A name of 50 characters keeps its first 39 in the 40-byte field; a shorter one is followed
    // by zeros.
    std::memset(oBytes + iOffset, 0, iSize);
    std::memcpy(oBytes + iOffset, iText.data(), std::min<size_t>(iText.size(), iSize - 1));
}

void Encode(uint8_t *oBytes, const ControllerRecord &iRecord) {
    // No Put below touches offsets 48 to 53, so this clearing is what stores zeros there.
    std::memset(oBytes, 0, kRecordSize);
    Put(oBytes, kAnimation, iRecord.animation);
    Put(oBytes, kStartFrame, iRecord.startFrame);
    PutText(oBytes, kAnimationName, kAnimationNameSize, iRecord.animationName);
    Put(oBytes, kOverrideFlags, iRecord.overrideFlags);
    std::memcpy(oBytes + kOverrides, iRecord.overrides, kOverrideCount);
    PutText(oBytes, kMessage, kMessageSize, iRecord.message);
    Put(oBytes, kMessageType, iRecord.messageType);
    Put(oBytes, kFrameRate, iRecord.frameRate);
    Put(oBytes, kWarpLength, iRecord.warpLength);
    Put(oBytes, kFlags, iRecord.flags);
    Put(oBytes, kLoopCount, iRecord.loopCount);
}

} // namespace

int RecordCount(ZMBehavior *iBlock, int iData, int iCount) {
    ZMParameterLocal *data = iBlock->GetLocalParameter(iData);
    if (!data || !iBlock->GetLocalParameterReadDataPtr(iData))
        return 0;
    // With 400 bytes of data only two whole records fit, so a stored count of 5 gives 2 and one of
    // -1 gives 0.
    return std::clamp(Blocks::ReadLocal(iBlock, iCount, 0), 0, data->GetDataSize() / kRecordSize);
}

// The index must be below RecordCount for the same locals, which also rules out a null buffer.
ControllerRecord ReadRecord(ZMBehavior *iBlock, int iData, int iIndex) {
    const auto *bytes =
        static_cast<const uint8_t *>(iBlock->GetLocalParameterReadDataPtr(iData)) + iIndex * kRecordSize;
    ControllerRecord record;
    record.animation = Get<int32_t>(bytes, kAnimation);
    record.startFrame = Get<float>(bytes, kStartFrame);
    record.animationName = GetText(bytes, kAnimationName, kAnimationNameSize);
    record.overrideFlags = Get<uint16_t>(bytes, kOverrideFlags);
    std::memcpy(record.overrides, bytes + kOverrides, kOverrideCount);
    record.message = GetText(bytes, kMessage, kMessageSize);
    record.messageType = Get<int32_t>(bytes, kMessageType);
    record.frameRate = Get<float>(bytes, kFrameRate);
    record.warpLength = Get<float>(bytes, kWarpLength);
    record.flags = Get<uint16_t>(bytes, kFlags);
    record.loopCount = Get<uint16_t>(bytes, kLoopCount);
    return record;
}

void WriteRecord(ZMBehavior *iBlock, int iData, int iIndex, const ControllerRecord &iRecord) {
    auto *bytes = static_cast<uint8_t *>(iBlock->GetLocalParameterWriteDataPtr(iData));
    // All 152 bytes of the record are replaced, so nothing of the old one survives, whatever the
    // new texts' lengths.
    Encode(bytes + iIndex * kRecordSize, iRecord);
}

void WriteRecords(ZMBehavior *iBlock, int iData, int iCount, const ControllerRecord *iRecords, int iNumber) {
    // The records are encoded aside and stored in one call, so the local takes exactly iNumber *
    // 152 bytes.
    std::vector<uint8_t> bytes(iNumber * kRecordSize);
    for (int i = 0; i < iNumber; ++i)
        Encode(bytes.data() + i * kRecordSize, iRecords[i]);
    iBlock->SetLocalParameterValue(iData, bytes.data(), int(bytes.size()));
    Blocks::WriteLocal(iBlock, iCount, iNumber);
}

} // namespace Character
