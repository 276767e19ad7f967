#pragma once
// The path manager turns the file names compositions, readers and building
// blocks carry into files that can be opened. It keeps named categories of
// search folders, the opened archives (whose entries are named
// "%index%name"), and a private temporary folder made on first use and
// removed with the manager.

#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XString.h"

#include <vector>

class YxBigFile;
class YxSubFile;

constexpr ZMGUID ZM_PATHMANAGER_GUID(0x15FD54B9, 0);

// The standard categories, made with the manager.
enum ZM_PATHMANAGER_CATEGORY {
    BITMAP_PATH_IDX = 0,
    DATA_PATH_IDX = 1,
    SOUND_PATH_IDX = 2,
};

struct ZMPathCategory {
    XString m_Name;
    // Search folders, in search order.
    XArrayString m_Paths;
};

class ZMPathManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit ZMPathManager(ZMContext *iContext);
    // Removes the temporary folder with everything in it when it was made.
    ~ZMPathManager() override;

    // Categories and paths. Callers pass valid indices unless told otherwise.
    // -1 when a category of that name (exact comparison) exists.
    int AddCategory(const XString &iName);
    ZMERROR RemoveCategory(int iCategory);
    int GetCategoryCount() const { return m_Categories.Size(); }
    ZMERROR GetCategoryName(int iCategory, XString &oName) const;
    ZMERROR RenameCategory(int iCategory, const XString &iName);
    int GetCategoryIndex(const XString &iName) const;
    // -1 when the category holds that path in any letter case.
    int AddPath(int iCategory, const XString &iPath);
    // Nothing for an invalid path index.
    ZMERROR RemovePath(int iCategory, int iIndex);
    int GetPathCount(int iCategory) const;
    ZMERROR GetPathName(int iCategory, int iIndex, XString &oPath) const;
    // The first path equal in any letter case, -1 when none.
    int GetPathIndex(int iCategory, const XString &iPath) const;
    ZMERROR RenamePath(int iCategory, int iIndex, const XString &iPath);
    ZMERROR SwapPaths(int iCategory, int iIndex1, int iIndex2);

    // Archives. An archive keeps its index for the life of the manager, so
    // that the archive names already handed out never name another archive:
    // a removed archive leaves an empty place, counted but never reused.
    // ZMERR_INVALIDFILE when the file cannot be opened as an archive.
    ZMERROR AddArchive(const char *iFileName);
    ZMERROR RemoveArchive(int iIndex);
    int GetArchiveCount() const { return m_Archives.Size(); }
    // "" for an index without archive.
    const char *GetArchiveName(int iIndex) const;
    BOOL IsArchivePath(const char *iName) const { return iName && iName[0] == '%'; }
    // Opens the entry named by "%index%name" into the sub-file; FALSE when
    // the name is malformed, names no archive or the entry is not there.
    BOOL OpenArchiveFile(const char *iArchivePath, YxSubFile *oStream);
    // The whole entry named by the archive path; FALSE when it cannot be
    // opened or read.
    BOOL ReadArchiveFile(const char *iArchivePath, std::vector<BYTE> &oData);

    // Name tests; prefixes compare case-sensitively.
    // A drive letter followed by ":\" or ":/", or a name beginning with '/'.
    BOOL IsAbsolutePath(const char *iName) const;
    BOOL IsNetworkPath(const char *iName) const;
    // "http:" or "ftp:". "javascript:" names are never resources.
    BOOL IsURL(const char *iName) const;
    BOOL IsFileURL(const char *iName) const;
    // A file (not a folder) that can be opened for reading.
    BOOL FileExists(const char *iName) const;
    BOOL FileURLExists(const char *iName) const;
    void EscapeURL(XString &ioName) const;
    // Decodes the %XY escapes of the terminated buffer in place.
    void UnescapeURL(char *ioBuffer) const;
    // Makes the folder on the first call; "" when it cannot be made.
    void GetTemporaryFolder(XString &oFolder);

    // Rewrites the name to the first place found: archives, the name itself
    // when absolute, URLs, file URLs and network names unchecked, then the
    // program's folder, the last composition's folder, the current folder,
    // the temporary folder and the category's paths. A start index of 0 or
    // more searches only the category's paths from there. ZMERR_INVALIDFILE
    // for an empty or "javascript:" name, ZMERR_NOTFOUND (name unchanged)
    // when nothing matched.
    ZMERROR ResolveFileName(XString &ioFile, int iCategory, int iStartIndex = -1);

private:
    BOOL ResolveInArchives(XString &ioFile);
    BOOL ResolveInFolder(XString &ioFile, const char *iFolder) const;
    BOOL ResolveInLastComposition(XString &ioFile) const;
    ZMERROR ResolveInCategory(XString &ioFile, int iCategory, int iStartIndex) const;
    BOOL TryCategoryPath(XString &ioFile, const XString &iPath, const char *iFileName) const;
    BOOL IsValidCategory(int iCategory) const { return iCategory >= 0 && iCategory < m_Categories.Size(); }

    XClassArray<ZMPathCategory> m_Categories;
    XString m_TemporaryFolder;
    BOOL m_TemporaryFolderCreated = FALSE;
    // Null where an archive was removed.
    XArray<YxBigFile *> m_Archives;
    int m_LastArchive = 0;
};
