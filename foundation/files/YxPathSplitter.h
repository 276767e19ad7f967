#pragma once
// Splitting a path into drive, directory, file name and extension, and
// building one from those parts. Paths may use either slash; a drive is a
// letter and a colon at the start.

// Each part is cut to its array when the path is longer.
class YxPathSplitter {
public:
    explicit YxPathSplitter(const char *iPath);

    // "C:" or empty.
    const char *GetDrive() const { return m_Drive; }
    // Up to and including the last separator.
    const char *GetDir() const { return m_Dir; }
    // The file name without its extension.
    const char *GetName() const { return m_Name; }
    // From the last dot of the file name on, the dot included.
    const char *GetExtension() const { return m_Extension; }

private:
    char m_Drive[3];
    char m_Dir[256];
    char m_Name[256];
    char m_Extension[256];
};

// Any part may be null or empty. A colon is added after the drive letter, a
// separator after a directory that lacks one (the one the directory already
// uses, a backslash otherwise), a dot before an extension that lacks one. The
// result is cut to 259 characters.
class YxPathMaker {
public:
    YxPathMaker(const char *iDrive, const char *iDir, const char *iName, const char *iExtension);

    const char *GetFileName() const { return m_FileName; }

private:
    char m_FileName[260];
};
