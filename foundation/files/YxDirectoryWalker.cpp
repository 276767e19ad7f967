/*
 * Walks a folder in two passes that share one search handle: first the entries matching the
 * pattern, then, if recursive, all entries again to find subfolders. Each subfolder gets a child
 * walker, which is drained before the search moves on. Next picks the stage from m_Flags, so a
 * walk can stop after any path and resume there.
 */
#include "foundation/files/YxDirectoryWalker.h"

#include "platform/system/system.h"

YxDirectoryWalker::YxDirectoryWalker(const char *iFolder, const char *iPattern, BOOL iRecursive,
                                     BOOL iIncludeFolders) {
    Init(iFolder, iPattern, iRecursive, iIncludeFolders);
}

YxDirectoryWalker::~YxDirectoryWalker() {
    Close();
}

void YxDirectoryWalker::Init(const char *iFolder, const char *iPattern, BOOL iRecursive,
                             BOOL iIncludeFolders) {
    Close();
    m_Result = "";
    if (iFolder)
        m_Folder = iFolder;
    if (iPattern)
        m_Pattern = iPattern;
    // Assigning all flags anew also clears the progress bits, which is what restarts the walk.
    m_Flags = (iRecursive ? RECURSIVE : 0) | (iIncludeFolders ? INCLUDEFOLDERS : 0);
    // Result adds the separator back: "C:\" is kept as "C:" and gives "C:\name".
    XWORD length = m_Folder.Length();
    if (length > 0 && (m_Folder[length - 1] == '\\' || m_Folder[length - 1] == '/'))
        m_Folder.Resize(length - 1);
}

void YxDirectoryWalker::Close() {
    delete m_Child;
    m_Child = nullptr;
    CloseSearch();
}

void YxDirectoryWalker::CloseSearch() {
    if (m_Search)
        sys::FindClose(m_Search);
    m_Search = nullptr;
}

const char *YxDirectoryWalker::Result(const char *iName) {
    m_Result = m_Folder;
    m_Result += '\\';
    m_Result += iName;
    return m_Result.CStr();
}

BOOL YxDirectoryWalker::NextFound(const char *iPattern, XString &oName, DWORD &oAttributes) {
    sys::FoundFile found;
    if (m_Search) {
        if (!sys::FindNext(m_Search, found)) {
            // With the handle closed, another call would start the search from the beginning, so
            // Next must record the end of each pass in m_Flags.
            CloseSearch();
            return FALSE;
        }
    } else {
        // Result overwrites m_Result with the search path, so callers build the path to return
        // only after this call.
        m_Search = sys::FindFirst(Result(iPattern), found);
        if (!m_Search)
            return FALSE;
    }
    oName = found.name.c_str();
    oAttributes = found.attributes;
    return TRUE;
}

const char *YxDirectoryWalker::Next() {
    if (m_Flags & FINISHED)
        return nullptr;
    if (m_Flags & RETURNFOLDER) {
        m_Flags &= ~RETURNFOLDER;
        m_Result = m_Folder;
        return m_Result.CStr();
    }
    if (!(m_Flags & PATTERNPASSDONE)) {
        if (const char *path = NextMatch())
            return path;
        // Set even when nothing matched, as subfolders may still hold matches.
        m_Flags |= PATTERNPASSDONE;
    }
    const char *path = (m_Flags & RECURSIVE) ? NextInSubFolders() : nullptr;
    if (!path)
        m_Flags |= FINISHED;
    return path;
}

const char *YxDirectoryWalker::NextMatch() {
    // A recursive walker returns each subfolder before its content instead.
    BOOL foldersMatch = (m_Flags & INCLUDEFOLDERS) && !(m_Flags & RECURSIVE);
    XString name;
    DWORD attributes = 0;
    while (NextFound(m_Pattern.CStr(), name, attributes))
        if (foldersMatch || !(attributes & sys::kAttributeFolder))
            return Result(name.CStr());
    return nullptr;
}

const char *YxDirectoryWalker::NextInSubFolders() {
    XString name;
    DWORD attributes = 0;
    for (;;) {
        if (m_Child) {
            if (const char *path = m_Child->Next())
                return path;
            delete m_Child;
            m_Child = nullptr;
        }
        if (!NextFound("*.*", name, attributes))
            return nullptr;
        // Following "." or ".." would walk the same folder or its parent without end.
        if (!(attributes & sys::kAttributeFolder) || name == "." || name == "..")
            continue;
        m_Child =
            new YxDirectoryWalker(Result(name.CStr()), m_Pattern.CStr(), TRUE, m_Flags & INCLUDEFOLDERS);
        // Set after construction, because Init overwrites the flags. The child then returns its
        // own folder once, before its content.
        if (m_Flags & INCLUDEFOLDERS)
            m_Child->m_Flags |= RETURNFOLDER;
    }
}
