// The text file blocks. Each works on a file of the files folder (see
// RilmFileFolder_internal.h); a refused name is a file that does not open.

#include "engine/behavior/parameters/ZMParameterOut.h"
#include "foundation/files/YxFile.h"
#include "foundation/system/YxOperatingSystem.h"
#include "player/blocks/QuorpBlocks_internal.h"
#include "player/blocks/QuorpInputBlocks_internal.h"
#include "player/blocks/RilmFileFolder_internal.h"

#include <climits>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr DWORD kFileTypeBits = 0xF000;
constexpr DWORD kRegularFile = 0x8000;

XString InputText(ZMBehavior *iBlock, int iPosition) {
    XString text;
    ReadInputParameterText(iBlock, iPosition, text);
    return text;
}

int Finish(ZMBehavior *iBlock, int iOutput) {
    iBlock->ActivateInput(0, FALSE);
    iBlock->ActivateOutput(iOutput);
    return ZMBR_OK;
}

// The whole file, or FALSE when it is no file, does not open or is too big
// to be held with a terminating zero.
BOOL ReadWholeFile(const char *iPath, std::vector<char> &oData) {
    YxFile file;
    if ((YxGetFileMode(iPath) & kFileTypeBits) != kRegularFile || !file.Open(iPath, YXFILE_READ))
        return FALSE;
    FILE *handle = file.GetHandle();
    if (fseeko(handle, 0, SEEK_END) != 0)
        return FALSE;
    const off_t size = ftello(handle);
    if (size < 0 || size >= off_t(INT_MAX) || fseeko(handle, 0, SEEK_SET) != 0)
        return FALSE;
    try {
        oData.assign(size_t(size) + 1, '\0');
    } catch (const std::bad_alloc &) {
        return FALSE;
    }
    if (size > 0)
        file.Read(oData.data(), int(size));
    return TRUE;
}

BOOL WriteWholeFile(const char *iPath, const char *iData, int iLength) {
    YxCreateDirectories(RilmGetFilesFolder().CStr());
    YxFile file;
    if (!file.Open(iPath, YXFILE_WRITE))
        return FALSE;
    if (iLength > 0)
        file.Write(iData, iLength);
    return TRUE;
}

} // namespace

int RilmSaveTextFile(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const XString name = InputText(block, 0);
    const XString data = InputText(block, 1);
    XString path;
    if (!RilmGetWritablePath(name.CStr(), path) || !WriteWholeFile(path.CStr(), data.CStr(), data.Length()))
        return ZMBR_OK;
    return Finish(block, 0);
}

int RilmLoadTextFile(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    XString path;
    std::vector<char> data;
    if (!RilmFindReadablePath(iContext.Context, InputText(block, 0).CStr(), path) ||
        !ReadWholeFile(path.CStr(), data))
        return ZMBR_OK;
    if (ZMParameterOut *out = block->GetOutputParameter(0))
        out->SetValue(data.data(), int(data.size()));
    return Finish(block, 0);
}

int RilmDeleteTextFile(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    XString path;
    if (RilmGetWritablePath(InputText(block, 0).CStr(), path) && YxFileExists(path.CStr()))
        YxDeleteFile(path.CStr());
    return Finish(block, 0);
}

// The source is read whole before the copy is written, so that a copy onto
// the source itself keeps its text.
int RilmCopyTextFile(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    XString source, copy;
    std::vector<char> data;
    if (RilmFindReadablePath(iContext.Context, InputText(block, 0).CStr(), source) &&
        RilmGetWritablePath(InputText(block, 1).CStr(), copy) && ReadWholeFile(source.CStr(), data))
        WriteWholeFile(copy.CStr(), data.data(), int(data.size()) - 1);
    return Finish(block, 0);
}

int RilmFileExistTest(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    XString path;
    return Finish(block, RilmFindReadablePath(iContext.Context, InputText(block, 0).CStr(), path) ? 0 : 1);
}
