// The path manager's search for a file name, in its fixed order.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/files/YxBigFile.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/system/YxOperatingSystem.h"

#include <cstring>

namespace {

// Text a browser runs as a script: never a file, never fetched.
BOOL IsScriptURL(const char *iName) {
    return strncmp(iName, "javascript:", 11) == 0;
}

} // namespace

// A hit rewrites ioFile in place and a miss leaves it as it was, so each step hands the next the
// original name.
ZMERROR ZMPathManager::ResolveFileName(XString &ioFile, int iCategory, int iStartIndex) {
    if (ioFile.Length() == 0 || IsScriptURL(ioFile.CStr()))
        return ZMERR_INVALIDFILE;
    // A start index of zero or more skips every other place: 3 tries only the category's paths 3,
    // 4 and so on, which lets a caller carry on past an earlier hit.
    if (iStartIndex >= 0)
        return ResolveInCategory(ioFile, iCategory, iStartIndex);
    const char *name = ioFile.CStr();
    if (ResolveInArchives(ioFile))
        return ZMERR_OK;
    // An absolute name whose file is absent falls through, and may still be found by its bare file
    // name in the category.
    if (IsAbsolutePath(name) && FileExists(name))
        return ZMERR_OK;
    // URLs, and the file URLs and network paths below, are accepted without looking for the file,
    // so no later place is tried for them.
    if (IsURL(name)) {
        EscapeURL(ioFile);
        return ZMERR_OK;
    }
    if (IsFileURL(name) || IsNetworkPath(name))
        return ZMERR_OK;
    XString startPath(ZMGetStartPath());
    startPath += ioFile;
    if (FileExists(startPath.CStr())) {
        ioFile = startPath;
        return ZMERR_OK;
    }
    if (ResolveInLastComposition(ioFile))
        return ZMERR_OK;
    char current[YX_MAX_PATH];
    if (YxGetCurrentDirectory(current) && ResolveInFolder(ioFile, current))
        return ZMERR_OK;
    XString temporary;
    GetTemporaryFolder(temporary);
    if (temporary.Length() > 0 && ResolveInFolder(ioFile, temporary.CStr()))
        return ZMERR_OK;
    return ResolveInCategory(ioFile, iCategory, 0);
}

BOOL ZMPathManager::ResolveInArchives(XString &ioFile) {
    int count = m_Archives.Size();
    auto found = [&](int iIndex) {
        YxBigFile *archive = iIndex >= 0 && iIndex < count ? m_Archives[iIndex] : nullptr;
        if (!archive || !archive->GetEntry(ioFile.CStr()))
            return FALSE;
        XString archivePath;
        // Entry "wood.bmp" of archive 2 becomes "%2%wood.bmp". The text is built apart because the
        // format still reads ioFile.
        archivePath.Format("%%%d%%%s", iIndex, ioFile.CStr());
        ioFile = archivePath;
        m_LastArchive = iIndex;
        return TRUE;
    };
    if (count == 0)
        return FALSE;
    // The range test in the lambda lets steps run off either end. With five archives and the last
    // hit in 1, the order is 1, 0, 2, 3, 4.
    if (found(m_LastArchive))
        return TRUE;
    // Outward from the last archive, below before above.
    for (int step = 1; m_LastArchive - step >= 0 || m_LastArchive + step < count; ++step)
        if (found(m_LastArchive - step) || found(m_LastArchive + step))
            return TRUE;
    return FALSE;
}

BOOL ZMPathManager::ResolveInFolder(XString &ioFile, const char *iFolder) const {
    YxPathMaker path(nullptr, iFolder, ioFile.CStr(), nullptr);
    if (!FileExists(path.GetFileName()))
        return FALSE;
    ioFile = path.GetFileName();
    return TRUE;
}

BOOL ZMPathManager::ResolveInLastComposition(XString &ioFile) const {
    const char *composition = m_Context->GetLastZcoLoaded();
    if (!composition[0])
        return FALSE;
    YxPathSplitter parts(composition);
    YxPathMaker path(parts.GetDrive(), parts.GetDir(), ioFile.CStr(), nullptr);
    if (!FileExists(path.GetFileName()))
        return FALSE;
    ioFile = path.GetFileName();
    return TRUE;
}

// The start index is used unchecked; ResolveFileName passes zero or more.
ZMERROR ZMPathManager::ResolveInCategory(XString &ioFile, int iCategory, int iStartIndex) const {
    if (!IsValidCategory(iCategory))
        return ZMERR_NOTFOUND;
    // Only the file name is looked for: the folders of the name are dropped.
    YxPathSplitter parts(ioFile.CStr());
    XString fileName(parts.GetName());
    fileName += parts.GetExtension();
    const XArrayString &paths = m_Categories[iCategory].m_Paths;
    for (int i = iStartIndex; i < paths.Size(); ++i)
        if (TryCategoryPath(ioFile, paths[i], fileName.CStr()))
            return ZMERR_OK;
    return ZMERR_NOTFOUND;
}

BOOL ZMPathManager::TryCategoryPath(XString &ioFile, const XString &iPath, const char *iFileName) const {
    const char *folder = iPath.CStr();
    char joined[YX_MAX_PATH];
    // A path that cannot be joined counts as a miss, and the search goes on to the category's next
    // path.
    if (!YxConcatPath(joined, folder, iFileName))
        return FALSE;
    if (IsAbsolutePath(folder) || IsNetworkPath(folder)) {
        UnescapeURL(joined);
        if (!FileExists(joined))
            return FALSE;
        ioFile = joined;
        return TRUE;
    }
    if (IsFileURL(folder)) {
        UnescapeURL(joined);
        if (!FileURLExists(joined))
            return FALSE;
        ioFile = joined + 7;
        return TRUE;
    }
    // A URL folder matches without a test, so category paths listed after it are reached only with
    // a higher start index.
    if (IsURL(folder)) {
        ioFile = joined;
        EscapeURL(ioFile);
        return TRUE;
    }
    return FALSE;
}
