/*
 * Serves the composition loader with three independent helpers: it decodes the 64-byte header into
 * a record, translates a name-clash mode into the recorded action, and reports loading progress.
 * None of them keeps state; the progress counter lives in the caller's structure.
 */
#include "engine/core/ZMFileHeaderInfo.h"

#include "engine/core/ZMContext.h"

#include <cstring>

namespace {

constexpr int kPartWords = 8;
constexpr DWORD kFirstVersionWithSecondPart = 5;
constexpr ZMDWORD kProgressReason = 1;

} // namespace

ZMERROR ZMReadFileInfoFromMemory(int iSize, const void *iData, ZMFileHeaderInfo *oInfo) {
    if (!iData || !oInfo)
        return ZMERR_INVALIDPARAMETER;
    // Guards the two 32-byte copies below, which together read exactly 64 bytes.
    if (iSize < ZM_FILEHEADER_SIZE)
        return ZMERR_INVALIDFILE;
    DWORD first[kPartWords], second[kPartWords];
    // Copying into local words avoids any alignment demand on the caller's buffer.
    memcpy(first, iData, sizeof(first));
    memcpy(second, static_cast<const BYTE *>(iData) + sizeof(first), sizeof(second));
    // This test must precede the version test. Clearing the first part also sets its version word
    // to 0, which is below 5, so the second part is cleared too and only the file size remains
    // nonzero.
    if (first[5] != 0)
        memset(first, 0, sizeof(first));
    if (first[4] < kFirstVersionWithSecondPart)
        memset(second, 0, sizeof(second));
    *oInfo = {second[5], second[6], first[6],  first[4], first[3], static_cast<DWORD>(iSize),
              second[3], second[2], second[4], first[2], first[7], second[7],
              second[0], second[1]};
    return ZMERR_OK;
}

int ZMConvertLoadMode(int iLoadMode) {
    switch (iLoadMode) {
    case ZM_CREATION_REUSEMARKED:
        return 2;
    case ZM_CREATION_RENAME:
        return 1;
    case ZM_CREATION_REUSE:
        return 3;
    default:
        return 0;
    }
}

void ZMFileLoadProgress(ZMLoadProgress &ioProgress) {
    // Counted before the report, so three objects are announced as 1, 2 and 3 of 3. The count
    // advances even without a context.
    ++ioProgress.StepsDone;
    if (ioProgress.Context)
        ioProgress.Context->CallUICallback(kProgressReason, ioProgress.StepsDone, ioProgress.TotalSteps, 0);
}
