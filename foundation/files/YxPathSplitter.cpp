/*
 * Cuts a path into four bounded parts and joins four parts into one bounded path. The splitter
 * first finds the boundaries as pointers into the input and then copies the ranges between them;
 * the maker appends through a small writer that drops whatever does not fit.
 */
#include "foundation/files/YxPathSplitter.h"

#include <cstring>

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Copies [from, to) into dest, cut to fit with its terminator.
void CopyPart(char *dest, size_t size, const char *from, const char *to) {
    size_t n = static_cast<size_t>(to - from);
    if (n > size - 1)
        n = size - 1;
    memcpy(dest, from, n);
    dest[n] = '\0';
}

// Appends to a path under construction, never past its array.
class PathWriter {
public:
    PathWriter(char *buffer, size_t size) : m_Buffer(buffer), m_Size(size) { m_Buffer[0] = '\0'; }

    void Add(const char *text) {
        while (*text)
            Add(*text++);
    }
    void Add(char c) {
        // One place stays reserved for the NUL, so a 260-byte array takes 259 characters.
        if (m_Length + 1 < m_Size) {
            m_Buffer[m_Length++] = c;
            m_Buffer[m_Length] = '\0';
        }
    }

private:
    char *m_Buffer;
    size_t m_Size;
    size_t m_Length = 0;
};

} // namespace

YxPathSplitter::YxPathSplitter(const char *iPath) {
    const char *path = iPath ? iPath : "";
    const char *end = path + strlen(path);
    const char *dir = path[0] && path[1] == ':' ? path + 2 : path;
    const char *name = dir;
    for (const char *p = dir; p < end; ++p)
        if (IsSeparator(*p))
            name = p + 1;
    const char *extension = end;
    // The search starts at the name, so a dot in a folder does not count: "C:\a.b\f.tar.gz" gives
    // "C:", "\a.b\", "f.tar" and ".gz".
    for (const char *p = name; p < end; ++p)
        if (*p == '.')
            extension = p;
    CopyPart(m_Drive, sizeof(m_Drive), path, dir);
    CopyPart(m_Dir, sizeof(m_Dir), dir, name);
    CopyPart(m_Name, sizeof(m_Name), name, extension);
    CopyPart(m_Extension, sizeof(m_Extension), extension, end);
}

YxPathMaker::YxPathMaker(const char *iDrive, const char *iDir, const char *iName, const char *iExtension) {
    PathWriter path(m_FileName, sizeof(m_FileName));
    if (iDrive && *iDrive) {
        path.Add(*iDrive);
        path.Add(':');
    }
    if (iDir && *iDir) {
        path.Add(iDir);
        // A directory with both kinds of slash, or with none, gets a backslash: "a/b" becomes
        // "a/b/" but "a" becomes "a\".
        if (!IsSeparator(iDir[strlen(iDir) - 1]))
            path.Add(strchr(iDir, '/') && !strchr(iDir, '\\') ? '/' : '\\');
    }
    if (iName)
        path.Add(iName);
    if (iExtension && *iExtension) {
        if (*iExtension != '.')
            path.Add('.');
        path.Add(iExtension);
    }
}
