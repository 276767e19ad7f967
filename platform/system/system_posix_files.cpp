// Folders, files, file searches, memory-mapped files and temporary folders.

#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace sys {

namespace {

bool Valid(const char *path) {
    return path && *path;
}

bool StatPath(const char *path, struct stat &info) {
    // Valid runs first because HostPath turns null into an empty string. stat follows links, so a
    // link without a target counts as missing.
    return Valid(path) && stat(HostPath(path).c_str(), &info) == 0;
}

uint32_t AttributesOf(const std::string &name, const struct stat &info) {
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= kAttributeFolder;
    else
        attributes |= kAttributeArchive;
    // Looks at the owner's write bit alone, not at whether this process may write.
    if (!(info.st_mode & S_IWUSR))
        attributes |= kAttributeReadOnly;
    size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // ".cfg" is hidden, while the folder names "." and ".." are not.
    if (base.size() > 1 && base[0] == '.' && base != "..")
        attributes |= kAttributeHidden;
    return attributes;
}

} // namespace

bool GetCurrentFolder(std::string &folder) {
    char buffer[PATH_MAX];
    // `folder` keeps its old value when this fails.
    if (!getcwd(buffer, sizeof buffer))
        return false;
    folder = buffer;
    return true;
}

bool SetCurrentFolder(const char *folder) {
    // The current folder belongs to the whole process, so this changes relative paths for all
    // threads.
    return Valid(folder) && chdir(HostPath(folder).c_str()) == 0;
}

bool FileExists(const char *path) {
    struct stat info;
    return StatPath(path, info);
}

uint32_t GetFileMode(const char *path) {
    struct stat info;
    // 0 can stand for failure because the mode of an existing file contains its type bits.
    return StatPath(path, info) ? uint32_t(info.st_mode) : 0;
}

uint32_t GetFileAttributes(const char *path) {
    struct stat info;
    if (!StatPath(path, info))
        return kInvalidAttributes;
    return AttributesOf(HostPath(path), info);
}

bool MakeFolder(const char *path) {
    // Makes one level only. An existing folder that differs only in case also makes it fail, since
    // HostPath turns the name into the existing one.
    return Valid(path) && mkdir(HostPath(path).c_str(), 0777) == 0;
}

bool RemoveFolder(const char *path) {
    return Valid(path) && rmdir(HostPath(path).c_str()) == 0;
}

bool DeleteFile(const char *path) {
    if (!Valid(path))
        return false;
    std::string host = HostPath(path);
    struct stat info;
    // lstat sees the link and not its target, so a link to a folder can be deleted here while a
    // real folder is refused.
    if (lstat(host.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return unlink(host.c_str()) == 0;
}

bool RenameFile(const char *from, const char *to) {
    if (!Valid(from) || !Valid(to))
        return false;
    std::string target = HostPath(to);
    struct stat info;
    // rename would silently replace an existing target, so one is refused here; ReplaceFile is the
    // call that overwrites.
    if (lstat(target.c_str(), &info) == 0)
        return false;
    return rename(HostPath(from).c_str(), target.c_str()) == 0;
}

bool ReplaceFile(const char *from, const char *to) {
    // rename swaps the target in one step, so others see the old file or the new one. Both paths
    // must be on the same file system.
    return Valid(from) && Valid(to) && rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
}

bool GetFreeDiskSpace(const char *path, uint64_t &bytesAvailable) {
    struct statvfs info;
    if (!Valid(path) || statvfs(HostPath(path).c_str(), &info) != 0)
        return false;
    // f_bavail counts blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Widening first keeps the product from overflowing 32 bits.
    bytesAvailable = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
    return true;
}

// ---------------------------------------------------------------------------

struct FileSearch {
    // A snapshot taken by FindFirst; later changes to the folder do not show up in FindNext.
    std::vector<FoundFile> entries;
    size_t next = 0;
};

namespace {

using internal::Lower;

bool Match(const char *name, const char *pattern) {
    // Iterative wildcard match with one back-track point per '*'.
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Lets the last '*' swallow one more character and tries again. For "a.tar.gz" and
            // "*.gz", the first "." matches, "t" fails against "g", and the search moves on until
            // ".gz" fits.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "abc" fits "abc**".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool MatchesPattern(const char *name, const char *pattern) {
    if (Match(name, pattern))
        return true;
    // "name.*" also names "name": the extension may be empty.
    std::string text = pattern;
    // "*.*" thus finds "README": the pattern is cut to "*". Names with a dot do not get this
    // second try.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".*") == 0 && !strchr(name, '.'))
        return Match(name, text.substr(0, text.size() - 2).c_str());
    return false;
}

} // namespace

// Reads the whole folder, sorts the matches and hands out the first. A non-null result has filled
// `found` and must be given to FindClose; null covers both errors and no match.
FileSearch *FindFirst(const char *folderAndPattern, FoundFile &found) {
    if (!Valid(folderAndPattern))
        return nullptr;
    std::string text = folderAndPattern;
    // "Data\*.sav" splits into "Data\" and "*.sav". Only the folder goes through HostPath, which
    // would take the pattern for a file name.
    size_t split = text.find_last_of("/\\");
    std::string pattern = split == std::string::npos ? text : text.substr(split + 1);
    std::string folder =
        split == std::string::npos ? std::string(".") : HostPath(text.substr(0, split + 1).c_str());
    if (folder.empty())
        folder = "/";
    if (pattern.empty())
        return nullptr;

    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return nullptr;
    auto *search = new FileSearch;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchesPattern(name.c_str(), pattern.c_str()))
            continue;
        struct stat info;
        std::string full = folder + (folder.back() == '/' ? "" : "/") + name;
        // Entries that vanished since readdir, and links without a target, are skipped.
        if (stat(full.c_str(), &info) != 0)
            continue;
        FoundFile file;
        file.name = name;
        file.attributes = AttributesOf(name, info);
        file.size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
        file.creationTime = info.st_ctime;
        file.accessTime = info.st_atime;
        file.writeTime = info.st_mtime;
        search->entries.push_back(std::move(file));
    }
    closedir(dir);
    std::sort(search->entries.begin(), search->entries.end(), [](const FoundFile &a, const FoundFile &b) {
        // readdir gives no fixed order. Names equal but for case are then ordered by bytes, so
        // "B.txt" comes before "b.txt" and the result is repeatable.
        int order = internal::CompareNoCase(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    // Fetching the first match through FindNext also moves the index, so the caller's next call
    // returns the second one.
    if (!FindNext(search, found)) {
        delete search;
        return nullptr;
    }
    return search;
}

bool FindNext(FileSearch *search, FoundFile &found) {
    if (!search || search->next >= search->entries.size())
        return false;
    found = search->entries[search->next++];
    return true;
}

void FindClose(FileSearch *search) {
    delete search;
}

namespace {

int OpenFlags(const char *mode) {
    const bool update = strchr(mode, '+') != nullptr;
    // O_CLOEXEC keeps the descriptor out of programs started later; O_NONBLOCK is only for the
    // opening and OpenDiskFile clears it again.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode[0]) {
    case 'w':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        flags |= update ? O_RDWR : O_RDONLY;
    }
    if (strchr(mode, 'x'))
        flags |= O_EXCL;
    return flags;
}

} // namespace

FILE *OpenDiskFile(const char *path, const char *mode) {
    if (!Valid(path) || !mode || !strchr("rwa", mode[0]))
        return nullptr;
    // Without O_NONBLOCK opening a FIFO waits for its other end.
    const int fd = open(HostPath(path).c_str(), OpenFlags(mode), 0666);
    if (fd < 0)
        return nullptr;
    struct stat info;
    FILE *file = nullptr;
    // Only regular files and folders pass, which turns away FIFOs and devices. Blocking mode is
    // restored before the stream is made.
    if (fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) &&
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        file = fdopen(fd, mode);
    // A successful fdopen owns the descriptor, so it is closed here only when no stream took it
    // over.
    if (!file)
        close(fd);
    return file;
}

// ---------------------------------------------------------------------------

MapError MapFile(const char *path, MappedFile &file) {
    // Cleared first, so a failure leaves an empty result. A view still held in `file` must be
    // unmapped before the call, or its address is lost.
    file = MappedFile();
    if (!Valid(path))
        return MapError::Open;
    // Without waiting: opening a FIFO would wait for a writer.
    int fd = open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return MapError::Open;
    struct stat info;
    // mmap refuses a length of 0, so an empty file reports MapError::Mapping. The last test
    // matters where size_t has 32 bits and the file is larger.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        uint64_t(info.st_size) > uint64_t(SIZE_MAX)) {
        close(fd);
        return MapError::Mapping;
    }
    void *view = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (view == MAP_FAILED)
        return MapError::View;
    file.view = view;
    file.size = uint64_t(info.st_size);
    return MapError::None;
}

void UnmapFile(MappedFile &file) {
    if (file.view)
        munmap(const_cast<void *>(file.view), size_t(file.size));
    // Resetting the record makes a second UnmapFile do nothing.
    file = MappedFile();
}

// ---------------------------------------------------------------------------

namespace {

std::mutex g_tempMutex;
// Folders made by MakeTempFolder and not yet removed, guarded by g_tempMutex. RemoveTempFolder
// deletes nothing that is not listed here.
std::set<std::string> g_tempFolders;

int RemoveEntry(const char *path, const struct stat *, int kind, FTW *) {
    // FTW_DP marks a folder whose contents were already visited, so rmdir can succeed. The -1
    // stops the walk at the first failure.
    return (kind == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : -1;
}

} // namespace

std::string GetTempFolder() {
    const char *folder = getenv("TMPDIR");
    struct stat info;
    // A TMPDIR that is relative or not an existing folder is ignored in favour of "/tmp". The
    // result ends in a slash, so callers can append a name.
    std::string result = (folder && folder[0] == '/' && stat(folder, &info) == 0 && S_ISDIR(info.st_mode))
                             ? std::string(folder)
                             : std::string("/tmp");
    if (result.back() != '/')
        result += '/';
    return result;
}

bool MakeTempFolder(std::string &path, const char *prefix) {
    // The prefix names one folder of the temporary folder, nothing else.
    if (!prefix || strchr(prefix, '/') || strstr(prefix, ".."))
        return false;
    std::string pattern = GetTempFolder() + prefix + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return false;
    path = buffer.data();
    std::lock_guard<std::mutex> lock(g_tempMutex);
    g_tempFolders.insert(path);
    return true;
}

bool RemoveTempFolder(const char *path) {
    if (!Valid(path))
        return false;
    std::string folder = path;
    // "/tmp/abc/" must become "/tmp/abc" to equal the recorded name; the comparison is exact,
    // without HostPath.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::lock_guard<std::mutex> lock(g_tempMutex);
    if (!g_tempFolders.count(folder))
        return false;
    // Depth first, never following links: a link inside the folder is removed,
    // not what it points to.
    if (nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) != 0)
        return false;
    // Reached only after complete removal; after a failed walk the folder stays listed and the
    // call can be repeated.
    g_tempFolders.erase(folder);
    return true;
}

} // namespace sys
