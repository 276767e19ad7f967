// Environment, folders and files, modules, downloads, the system's identity
// and the x87 control word.

#include "foundation/system/YxOperatingSystem.h"

#include "platform/system/system.h"
#include "platform/url/url.h"

#include <cstring>
#include <string>

namespace {

// Copies the whole text and its terminator when they fit in iSize characters;
// otherwise leaves an empty buffer.
BOOL CopyWhole(const std::string &iText, char *oBuffer, size_t iSize) {
    // With no room even for a terminator, nothing is written.
    if (!oBuffer || iSize == 0)
        return FALSE;
    // The terminator needs a place too: 259 characters fit in a buffer of 260, but 260 do not.
    if (iText.size() >= iSize) {
        oBuffer[0] = '\0';
        return FALSE;
    }
    memcpy(oBuffer, iText.c_str(), iText.size() + 1);
    return TRUE;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Where the folders of a path begin: after a drive ("C:\") and after the
// separators of an absolute path.
size_t FirstFolder(const std::string &iPath) {
    // "C:\a\b" gives 3, "\a" gives 1 and the relative "a\b" gives 0.
    size_t at = 0;
    if (iPath.size() >= 2 && iPath[1] == ':')
        at = 2;
    while (at < iPath.size() && IsSeparator(iPath[at]))
        ++at;
    return at;
}

// Masks of the x87 control word.
constexpr WORD kExceptionMasks = 0x003F;
constexpr WORD kPrecisionField = 0x0300;
// Both bits clear select round-to-nearest, so YxInitFPU clears this field and sets nothing back in
// it.
constexpr WORD kRoundingField = 0x0C00;
// The i386 system default: 64-bit mantissas.
constexpr WORD kExtendedPrecision = 0x0300;

} // namespace

// ---------------------------------------------------------------------------
// Environment

BOOL YxSetEnvironmentVariable(const char *iName, const char *iValue) {
    return sys::SetEnvironmentVariable(iName, iValue) ? TRUE : FALSE;
}

int YxGetEnvironmentVariable(const char *iName, XString &oValue) {
    std::string value;
    // On this path oValue keeps what it held before.
    if (!sys::GetEnvironmentVariable(iName, value) || value.empty())
        return 0;
    if (value.size() > size_t(YX_MAX_ENVIRONMENT_VALUE))
        value.resize(YX_MAX_ENVIRONMENT_VALUE);
    oValue = value.c_str();
    return 1;
}

void YxAddToPath(const char *) {}

// ---------------------------------------------------------------------------
// Folders and files

char *YxGetCurrentDirectory(char *oBuffer) {
    std::string folder;
    if (!oBuffer)
        return nullptr;
    if (!sys::GetCurrentFolder(folder)) {
        oBuffer[0] = '\0';
        return nullptr;
    }
    return CopyWhole(folder, oBuffer, YX_MAX_PATH) ? oBuffer : nullptr;
}

BOOL YxSetCurrentDirectory(const char *iPath) {
    return sys::SetCurrentFolder(iPath) ? TRUE : FALSE;
}

BOOL YxFileExists(const char *iPath) {
    return sys::FileExists(iPath) ? TRUE : FALSE;
}

DWORD YxGetFileMode(const char *iPath) {
    return sys::GetFileMode(iPath);
}

BOOL YxRenameFile(const char *iFrom, const char *iTo) {
    return sys::RenameFile(iFrom, iTo) ? TRUE : FALSE;
}

BOOL YxMakeDirectory(const char *iPath) {
    return sys::MakeFolder(iPath) ? TRUE : FALSE;
}

BOOL YxDeleteDirectory(const char *iPath) {
    return sys::RemoveFolder(iPath) ? TRUE : FALSE;
}

BOOL YxDeleteFile(const char *iPath) {
    return sys::DeleteFile(iPath) ? TRUE : FALSE;
}

BOOL YxCreateDirectories(const char *iPath) {
    if (!iPath)
        return FALSE;
    // Starting past the root keeps the drive and leading separators from being made as folders.
    // For "C:\a\b\c" the loop stops at index 4 for "C:\a" and at index 6 for "C:\a\b"; no
    // separator follows c, so it is not made.
    const std::string path = iPath;
    for (size_t at = FirstFolder(path); at < path.size(); ++at) {
        if (!IsSeparator(path[at]))
            continue;
        const std::string folder = path.substr(0, at);
        // MakeFolder is only tried when the attribute query finds nothing, so existing folders do
        // not count as failures. Folders made before a failure stay in place.
        if (sys::GetFileAttributes(folder.c_str()) == sys::kInvalidAttributes &&
            !sys::MakeFolder(folder.c_str()))
            return FALSE;
    }
    return TRUE;
}

BOOL YxDeleteFolderTree(const char *iPath) {
    return sys::RemoveTempFolder(iPath) ? TRUE : FALSE;
}

BOOL YxConcatPath(char *oOutput, const char *iFolder, const char *iFile, int iOutputSize) {
    if (!oOutput || iOutputSize <= 0)
        return FALSE;
    // The result is assembled in a separate string, so oOutput may be the same buffer as iFolder
    // or iFile. Null parts count as empty: "a" and "b" give "a\b", which needs a size of at least
    // 4.
    std::string path = iFolder ? iFolder : "";
    if (!path.empty() && !IsSeparator(path.back()))
        path += '\\';
    path += iFile ? iFile : "";
    return CopyWhole(path, oOutput, size_t(iOutputSize));
}

XString YxGetTempPath() {
    return XString(sys::GetTempFolder().c_str());
}

BOOL YxMakeTemporaryFolder(const char *iPrefix, XString &oPath) {
    std::string path;
    if (!sys::MakeTempFolder(path, iPrefix)) {
        // A caller that passes a reused string never sees an old path after a failure.
        oPath = "";
        return FALSE;
    }
    oPath = path.c_str();
    return TRUE;
}

BOOL YxCheckFreeDiskSpace(const char *iRoot, DWORD iBytes) {
    uint64_t available = 0;
    // The amount is compared only once the query has succeeded. The request is 32-bit but the
    // available space is 64-bit, so large volumes do not wrap.
    return sys::GetFreeDiskSpace(iRoot, available) && available >= iBytes ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Modules

void *YxGetModuleHandle(const char *iName) {
    return sys::GetModuleHandle(iName);
}

DWORD YxGetModuleFileName(void *iModule, char *oBuffer, DWORD iSize) {
    if (!oBuffer || iSize == 0)
        return 0;
    const std::string file = sys::GetModuleFileName(iModule);
    // One place is kept for the terminator. A name of 7 characters is copied whole into a buffer
    // of 8 and returns 7; with a size of 7 only 6 are copied and 7 is returned. A result equal to
    // iSize therefore means the name was cut.
    const size_t copied = file.size() < iSize ? file.size() : iSize - 1;
    memcpy(oBuffer, file.data(), copied);
    oBuffer[copied] = '\0';
    return copied < file.size() ? iSize : DWORD(copied);
}

// ---------------------------------------------------------------------------
// Download

int32_t YxURLDownloadToCacheFile(const char *iURL, char *oBuffer, DWORD iBufferSize) {
    if (!oBuffer || iBufferSize == 0)
        return YX_E_FAIL;
    // Emptied before the URL is looked at, so a null URL or a failed fetch also leaves an empty
    // string.
    oBuffer[0] = '\0';
    std::string local;
    if (!iURL || !url::DownloadToCacheFile(iURL, local))
        return YX_E_FAIL;
    return CopyWhole(local, oBuffer, iBufferSize) ? 0 : YX_E_FAIL;
}

// ---------------------------------------------------------------------------
// System identity

YX_OSINFO YxGetOs() {
    // A fixed answer, whatever the host; YxGetPlatform therefore yields YXPLATFORM_WINDOWS.
    return YXOS_WINXP;
}

// ---------------------------------------------------------------------------
// x87 control word

WORD YxGetFPUControlWord() {
    WORD word = 0;
    // The form without a wait: it stores the word without first checking for pending x87
    // exceptions.
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void YxSetFPUControlWord(WORD iControlWord) {
    // Affects the calling thread only, as the control word is part of each thread's register
    // state.
    __asm__ __volatile__("fldcw %0" : : "m"(iControlWord));
}

void YxInitFPU() {
    const WORD word = YxGetFPUControlWord();
    // Clears precision and rounding, then sets extended precision and the six exception masks; the
    // remaining bits are kept. For example 0x027F becomes 0x007F after clearing and 0x037F in the
    // end.
    const WORD wanted =
        WORD((word & ~(kPrecisionField | kRoundingField)) | kExtendedPrecision | kExceptionMasks);
    if (word != wanted)
        YxSetFPUControlWord(wanted);
}
