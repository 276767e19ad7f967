#pragma once
// Lists the files of a folder that match a pattern ("*.dll": '*' any run of
// characters, '?' any one, letter case ignored) and, when recursive, those of
// every subfolder, depth first. Paths come back as "folder\name".

#include "foundation/YxTypes.h"
#include "foundation/containers/XString.h"

namespace sys {
struct FileSearch;
}

class YxDirectoryWalker {
public:
    YxDirectoryWalker() = default;
    YxDirectoryWalker(const char *iFolder, const char *iPattern, BOOL iRecursive, BOOL iIncludeFolders);
    ~YxDirectoryWalker();
    YxDirectoryWalker(const YxDirectoryWalker &) = delete;
    YxDirectoryWalker &operator=(const YxDirectoryWalker &) = delete;

    // Starts again; a null folder or pattern keeps the previous one. One
    // trailing separator of the folder is dropped. With iIncludeFolders,
    // folders are returned too: matching ones without iRecursive; with it,
    // every subfolder just before what it holds.
    void Init(const char *iFolder, const char *iPattern, BOOL iRecursive, BOOL iIncludeFolders);
    // The next path, valid until the next call; null at the end (and after it).
    const char *Next();
    void Close();

private:
    enum {
        RECURSIVE = 1,
        PATTERNPASSDONE = 2,
        INCLUDEFOLDERS = 4,
        RETURNFOLDER = 8,
        FINISHED = 16,
    };

    const char *NextMatch();
    const char *NextInSubFolders();
    // The next entry of the search on iPattern in the folder, started when
    // none is open; FALSE when none is left (the search is then closed).
    BOOL NextFound(const char *iPattern, XString &oName, DWORD &oAttributes);
    const char *Result(const char *iName);
    void CloseSearch();

    sys::FileSearch *m_Search = nullptr;
    XString m_Result;
    XString m_Folder;
    XString m_Pattern;
    DWORD m_Flags = 0;
    YxDirectoryWalker *m_Child = nullptr;
};
