// Modules, shared libraries and the single-instance lock.

#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// Library names without a separator are left to the loader's search.
std::string LibraryPath(const char *name) {
    std::string text = name;
    return text.find_first_of("/\\") == std::string::npos ? text : HostPath(name);
}

std::string ProgramFile() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, size_t(length));
}

} // namespace

std::string GetModuleFileName(void *module) {
    if (!module)
        return ProgramFile();
    link_map *map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return std::string();
    if (!map->l_name || !map->l_name[0])
        return ProgramFile();
    return map->l_name;
}

void *GetModuleHandle(const char *name) {
    void *handle =
        name ? dlopen(LibraryPath(name).c_str(), RTLD_LAZY | RTLD_NOLOAD) : dlopen(nullptr, RTLD_LAZY);
    // The module stays loaded by whoever loaded it; this look-up keeps no hold on it.
    if (handle)
        dlclose(handle);
    return handle;
}

void *LoadLibrary(const char *name) {
    if (!name || !*name)
        return nullptr;
    return dlopen(LibraryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *GetLibraryFunction(void *library, const char *name) {
    if (!library || !name)
        return nullptr;
    return dlsym(library, name);
}

bool FreeLibrary(void *library) {
    return library && dlclose(library) == 0;
}

// ---------------------------------------------------------------------------

struct InstanceLock {
    int fd = -1;
};

namespace internal {

std::string LockFolder() {
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (runtime && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        return std::string(runtime) + "/";
    return GetTempFolder();
}

// The lock's name becomes part of a file name: only plain characters pass.
std::string LockFileName(const char *name) {
    std::string file = "tundrel-";
    for (const char *c = name; *c && file.size() < 128; ++c) {
        bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                     *c == '-' || *c == '_' || *c == '.';
        file += plain ? *c : '_';
    }
    return file + ".lock";
}

// The temporary folder is shared by every user: there the file name holds
// the user's id, so that users never share (nor block) one another's lock.
std::string LockPath(const char *name) {
    const std::string folder = LockFolder();
    std::string file = LockFileName(name);
    std::string runtime;
    if (!GetEnvironmentVariable("XDG_RUNTIME_DIR", runtime) || folder != runtime + "/")
        file.insert(8, std::to_string(geteuid()) + "-");
    return folder + file;
}

int OpenLockFile(const std::string &path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    // A file another user made in a shared folder is not this user's lock.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace internal

InstanceLock *AcquireInstanceLock(const char *name, bool &heldElsewhere) {
    heldElsewhere = false;
    if (!name || !*name)
        return nullptr;
    const int fd = internal::OpenLockFile(internal::LockPath(name));
    if (fd < 0)
        return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere = errno == EWOULDBLOCK;
        close(fd);
        return nullptr;
    }
    // The file stays: removing it would let a newcomer lock a fresh file
    // while an older process still holds the one it opened.
    auto *lock = new InstanceLock;
    lock->fd = fd;
    return lock;
}

void ReleaseInstanceLock(InstanceLock *lock) {
    if (!lock)
        return;
    close(lock->fd);
    delete lock;
}

} // namespace sys
