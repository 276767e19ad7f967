#pragma once
// What the composition loader asks of the core: the header information of a
// composition image, the action recorded for an object that clashes by
// name, and the progress reported while objects load.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

// Fourteen words taken from the two 32-byte parts of a composition header
// (eight words each), and the image's size.
struct ZMFileHeaderInfo {
    DWORD FirstVersionWord;
    DWORD SecondVersionWord;
    DWORD FileWriteMode;
    DWORD FileVersion;
    DWORD EngineVersion;
    DWORD FileSize;
    DWORD ObjectCount;
    DWORD ManagerChunkCount;
    DWORD LargestObjectID;
    DWORD Checksum;
    DWORD PackedHeaderSize;
    DWORD UnpackedHeaderSize;
    DWORD PackedDataSize;
    DWORD UnpackedDataSize;
};

// The part of a composition image that holds the header.
constexpr int ZM_FILEHEADER_SIZE = 64;

// -1 for no data or no record, ZMERR_INVALIDFILE for fewer than 64 bytes
// (the record is then left as it was). Nothing but the header's words is
// read: the magic, the versions and the checksum are not checked. A first
// part whose word 5 is set counts as zero, and so does the second part of
// files of a version below 5.
ZMERROR ZMReadFileInfoFromMemory(int iSize, const void *iData, ZMFileHeaderInfo *oInfo);

// The action the file records for a load mode (the name-clash modes of
// ZMContext::CreateObject, -1 for no automatic answer): -1 and 0 give 0,
// 1 gives 2, 2 gives 1, 3 gives 3.
int ZMConvertLoadMode(int iLoadMode);

// Kept by the composition loader while it loads a file's objects.
struct ZMLoadProgress {
    int StepsDone = 0;
    // The number of objects in the file.
    int TotalSteps = 0;
    ZMContext *Context = nullptr;
};

// One more step; the context's interface callback hears of it (reason 1,
// the steps done and the total).
void ZMFileLoadProgress(ZMLoadProgress &ioProgress);
