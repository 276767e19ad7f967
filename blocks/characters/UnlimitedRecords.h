#pragma once
// The records of "Unlimited Controller" as the composition stores them in
// its "Buffer" locals, 152 bytes each, read and written by offset. The
// word at offset 48 stands for an animation cached at run time: the saved
// bytes always hold 0 there and the cache lives beside the records.

#include "engine/behavior/ZMBehavior.h"

#include <cstdint>
#include <string>

namespace Character {

constexpr int kRecordSize = 152;
constexpr int kOverrideCount = 16;

struct ControllerRecord {
    int32_t animation = -1;
    float startFrame = 0;
    std::string animationName;
    uint16_t overrideFlags = 0;
    int8_t overrides[kOverrideCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::string message;
    int32_t messageType = -1;
    float frameRate = 30;
    float warpLength = 5;
    uint16_t flags = 0;
    uint16_t loopCount = 0;

    // The animation is read from the input parameter at byte 56.
    bool FromInput() const { return (overrideFlags & 1) && overrides[0] >= 0; }
};

// The records a local holds: at most its count, and no more than its bytes
// hold whole.
int RecordCount(ZMBehavior *iBlock, int iData, int iCount);
ControllerRecord ReadRecord(ZMBehavior *iBlock, int iData, int iIndex);
// The record at that index of a buffer holding at least that many.
void WriteRecord(ZMBehavior *iBlock, int iData, int iIndex, const ControllerRecord &iRecord);
// The local becomes those records and the count local their number.
void WriteRecords(ZMBehavior *iBlock, int iData, int iCount, const ControllerRecord *iRecords, int iNumber);

} // namespace Character
