// The registry's file: read whole, replaced whole, writers serialised.

#include "platform/system/system_registry.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys::internal {

// Stores the registry file so that a reader opens one whole version of it: new text goes to a
// temporary file that is renamed into place. StampOf tells versions apart and gives a default
// stamp when stat fails. The write does not take the FileWriteLock itself, so the caller must hold
// it.
FileStamp StampOf(const std::string &path) {
    FileStamp stamp;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = uint64_t(info.st_dev);
    stamp.inode = uint64_t(info.st_ino);
    stamp.size = uint64_t(info.st_size);
    stamp.seconds = int64_t(info.st_mtim.tv_sec);
    stamp.nanoseconds = int64_t(info.st_mtim.tv_nsec);
    return stamp;
}

bool ReadWholeFile(const std::string &path, std::string &text) {
    text.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    char buffer[8192];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(count));
    close(fd);
    return count == 0;
}

namespace {
bool WriteAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += size_t(count);
    }
    return true;
}
} // namespace

bool WriteFileAtomically(const std::string &path, const std::string &text) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Synced before the rename, or a crash could leave the final name on a file whose data never
    // reached the disk.
    bool written = WriteAll(fd, text) && fsync(fd) == 0;
    // The close stands first in the test so that it also runs after a failed write.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

FileWriteLock::FileWriteLock(const std::string &path) {
    // The lock sits on a separate file because each write replaces the registry file; a lock on
    // the old one would not hold back those who open the new one.
    m_Fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_Fd < 0)
        return;
    while (flock(m_Fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(m_Fd);
            m_Fd = -1;
            return;
        }
    }
}

FileWriteLock::~FileWriteLock() {
    if (m_Fd >= 0)
        close(m_Fd);
}

} // namespace sys::internal
