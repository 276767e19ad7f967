/*
 * Keeps the search folders by category, the opened archives and the temporary folder, and offers
 * the tests that tell what kind of name a file name is. Categories and paths are addressed by
 * position, so removing one shifts those behind it, while archives keep their positions for good.
 * The editing methods check their indices and return ZMERR_OK even when they change nothing; the
 * adding ones answer -1 for a refusal. Reading an archive entry goes from the name's index to the
 * opened archive, and from there to a sub-file.
 */
#include "engine/core/ZMPathManager.h"

#include "engine/core/ZMContext.h"
#include "foundation/files/YxBigFile.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxURL.h"
#include "foundation/system/YxOperatingSystem.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kFileURLPrefix[] = "file://";
// The terminator is not counted, which leaves 7.
constexpr int kFileURLPrefixLength = sizeof(kFileURLPrefix) - 1;

// A null name matches no prefix, which lets the tests built on this one take null.
BOOL StartsWith(const char *iName, const char *iPrefix) {
    return iName && strncmp(iName, iPrefix, strlen(iPrefix)) == 0;
}

} // namespace

// The order of these calls matters: on an empty list they receive the indices 0, 1 and 2 that
// ZM_PATHMANAGER_CATEGORY fixes.
ZMPathManager::ZMPathManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_PATHMANAGER_GUID, "Path Manager") {
    AddCategory("Bitmap Paths");
    AddCategory("Data Paths");
    AddCategory("Sound Paths");
    iContext->RegisterNewManager(this);
}

// The manager owns its archives. Places emptied by RemoveArchive hold null, which delete accepts.
ZMPathManager::~ZMPathManager() {
    if (m_TemporaryFolderCreated)
        YxDeleteFolderTree(m_TemporaryFolder.CStr());
    for (YxBigFile **archive = m_Archives.Begin(); archive != m_Archives.End(); ++archive)
        delete *archive;
}

int ZMPathManager::AddCategory(const XString &iName) {
    if (GetCategoryIndex(iName) >= 0)
        return -1;
    ZMPathCategory category;
    category.m_Name = iName;
    m_Categories.PushBack(category);
    return m_Categories.Size() - 1;
}

// Later categories move down by one: after removing index 0, the former index 1 answers to 0, so
// indices held by callers go stale, the standard constants included.
ZMERROR ZMPathManager::RemoveCategory(int iCategory) {
    if (IsValidCategory(iCategory))
        m_Categories.RemoveAt(m_Categories.Begin() + iCategory);
    return ZMERR_OK;
}

// For an invalid index oName keeps its old value, and the result does not tell the difference.
ZMERROR ZMPathManager::GetCategoryName(int iCategory, XString &oName) const {
    if (IsValidCategory(iCategory))
        oName = m_Categories[iCategory].m_Name;
    return ZMERR_OK;
}

// Unlike AddCategory this does not look for an equal name; if two categories share one,
// GetCategoryIndex finds the first.
ZMERROR ZMPathManager::RenameCategory(int iCategory, const XString &iName) {
    if (IsValidCategory(iCategory))
        m_Categories[iCategory].m_Name = iName;
    return ZMERR_OK;
}

int ZMPathManager::GetCategoryIndex(const XString &iName) const {
    for (int i = 0; i < m_Categories.Size(); ++i)
        if (m_Categories[i].m_Name == iName)
            return i;
    return -1;
}

// Returns the new path's index, which is also its place in the search order. An unknown category
// gives -1, just as a duplicate does.
int ZMPathManager::AddPath(int iCategory, const XString &iPath) {
    if (!IsValidCategory(iCategory) || GetPathIndex(iCategory, iPath) >= 0)
        return -1;
    XArrayString &paths = m_Categories[iCategory].m_Paths;
    paths.PushBack(iPath);
    return paths.Size() - 1;
}

ZMERROR ZMPathManager::RemovePath(int iCategory, int iIndex) {
    // GetPathCount is 0 for an invalid category, so this one range test covers both indices; the
    // other path methods rely on it too.
    if (iIndex >= 0 && iIndex < GetPathCount(iCategory)) {
        XArrayString &paths = m_Categories[iCategory].m_Paths;
        paths.RemoveAt(paths.Begin() + iIndex);
    }
    return ZMERR_OK;
}

int ZMPathManager::GetPathCount(int iCategory) const {
    return IsValidCategory(iCategory) ? m_Categories[iCategory].m_Paths.Size() : 0;
}

ZMERROR ZMPathManager::GetPathName(int iCategory, int iIndex, XString &oPath) const {
    if (iIndex >= 0 && iIndex < GetPathCount(iCategory))
        oPath = m_Categories[iCategory].m_Paths[iIndex];
    return ZMERR_OK;
}

int ZMPathManager::GetPathIndex(int iCategory, const XString &iPath) const {
    for (int i = 0; i < GetPathCount(iCategory); ++i)
        if (m_Categories[iCategory].m_Paths[i].ICompare(iPath) == 0)
            return i;
    return -1;
}

ZMERROR ZMPathManager::RenamePath(int iCategory, int iIndex, const XString &iPath) {
    if (iIndex >= 0 && iIndex < GetPathCount(iCategory))
        m_Categories[iCategory].m_Paths[iIndex] = iPath;
    return ZMERR_OK;
}

// Exchanges two places in the search order. Equal indices leave the list as it was.
ZMERROR ZMPathManager::SwapPaths(int iCategory, int iIndex1, int iIndex2) {
    int count = GetPathCount(iCategory);
    if (iIndex1 >= 0 && iIndex1 < count && iIndex2 >= 0 && iIndex2 < count) {
        XArrayString &paths = m_Categories[iCategory].m_Paths;
        XString first = paths[iIndex1];
        paths[iIndex1] = paths[iIndex2];
        paths[iIndex2] = first;
    }
    return ZMERR_OK;
}

ZMERROR ZMPathManager::AddArchive(const char *iFileName) {
    YxBigFile *archive = new YxBigFile;
    // The null test comes first so that Open never sees a null name. Until it is stored in
    // m_Archives the archive belongs to this method, hence the delete on failure.
    if (!iFileName || !archive->Open(iFileName, FALSE)) {
        delete archive;
        return ZMERR_INVALIDFILE;
    }
    m_Archives.PushBack(archive);
    m_LastArchive = m_Archives.Size() - 1;
    return ZMERR_OK;
}

ZMERROR ZMPathManager::RemoveArchive(int iIndex) {
    if (iIndex >= 0 && iIndex < m_Archives.Size()) {
        delete m_Archives[iIndex];
        // The place is set to null rather than taken out, so an archive at index 2 is still
        // reached by "%2%name" after index 1 is removed.
        m_Archives[iIndex] = nullptr;
    }
    return ZMERR_OK;
}

const char *ZMPathManager::GetArchiveName(int iIndex) const {
    if (iIndex < 0 || iIndex >= m_Archives.Size() || !m_Archives[iIndex])
        return "";
    return m_Archives[iIndex]->GetFileName();
}

// For "%0%maps/a.bmp" the second percent sign is at position 2, the digits between give index 0,
// and "maps/a.bmp" is the entry asked for. "%%a.bmp" is refused because it has no index.
BOOL ZMPathManager::OpenArchiveFile(const char *iArchivePath, YxSubFile *oStream) {
    if (!IsArchivePath(iArchivePath))
        return FALSE;
    const char *second = strchr(iArchivePath + 1, '%');
    if (!second || second == iArchivePath + 1)
        return FALSE;
    char *end = nullptr;
    long index = strtol(iArchivePath + 1, &end, 10);
    // Parsing must stop exactly at the second percent sign, which refuses "%1x%name". The null
    // test catches removed archives.
    if (end != second || index < 0 || index >= m_Archives.Size() || !m_Archives[index])
        return FALSE;
    return m_Archives[index]->GetEntry(second + 1, oStream);
}

// oData is left alone when the entry cannot be opened, but is already resized when a read falls
// short, so its contents count only after TRUE.
BOOL ZMPathManager::ReadArchiveFile(const char *iArchivePath, std::vector<BYTE> &oData) {
    YxSubFile entry;
    if (!OpenArchiveFile(iArchivePath, &entry))
        return FALSE;
    oData.resize(entry.Size());
    return entry.Read(oData.data(), static_cast<int>(oData.size())) == static_cast<int>(oData.size());
}

BOOL ZMPathManager::IsAbsolutePath(const char *iName) const {
    if (!iName)
        return FALSE;
    if (iName[0] == '/')
        return TRUE;
    // The first character is tested before looking past it, so an empty name is never read beyond
    // its terminator. Any character before the colon is accepted, not just a letter.
    return iName[0] && (strncmp(iName + 1, ":\\", 2) == 0 || strncmp(iName + 1, ":/", 2) == 0);
}

// A name starting with "//" also passes IsAbsolutePath, so code that must tell the two apart has
// to ask here first.
BOOL ZMPathManager::IsNetworkPath(const char *iName) const {
    return StartsWith(iName, "\\\\") || StartsWith(iName, "//");
}

BOOL ZMPathManager::IsURL(const char *iName) const {
    return StartsWith(iName, "http:") || StartsWith(iName, "ftp:");
}

BOOL ZMPathManager::IsFileURL(const char *iName) const {
    return StartsWith(iName, "file:");
}

BOOL ZMPathManager::FileExists(const char *iName) const {
    // A folder opens for reading on this system, but holds no file.
    if (!iName || (YxGetFileMode(iName) & 0x4000))
        return FALSE;
    YxFile file;
    if (!file.Open(iName, YXFILE_READ))
        return FALSE;
    file.Close();
    return TRUE;
}

BOOL ZMPathManager::FileURLExists(const char *iName) const {
    return iName && strlen(iName) >= kFileURLPrefixLength && FileExists(iName + kFileURLPrefixLength);
}

void ZMPathManager::EscapeURL(XString &ioName) const {
    // The result goes into a second string because the source text still belongs to ioName during
    // the conversion.
    XString url;
    YxPathToURL(ioName.CStr(), url);
    ioName = url;
}

void ZMPathManager::UnescapeURL(char *ioBuffer) const {
    if (!ioBuffer)
        return;
    // Decoding works on a copy, and the result is copied back with its terminator; "a%20b" shrinks
    // from five characters to three.
    XString text(ioBuffer);
    YxURLToPath(text);
    // Decoding only shortens the text.
    memcpy(ioBuffer, text.CStr(), text.Length() + 1);
}

void ZMPathManager::GetTemporaryFolder(XString &oFolder) {
    // The flag is set only on success, so a failed attempt is repeated on the next call. The
    // destructor reads the same flag to decide whether there is a folder to delete.
    if (!m_TemporaryFolderCreated)
        m_TemporaryFolderCreated = YxMakeTemporaryFolder("QTmp", m_TemporaryFolder);
    oFolder = m_TemporaryFolder;
}
