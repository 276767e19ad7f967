#pragma once
// The registry's tree, its text form and its file store; shared by the
// registry's back-end files, not part of the module's interface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sys::internal {

struct RegistryValue {
    std::string name;
    uint32_t type = 0;
    std::string text;    // text values
    uint32_t number = 0; // double-word values
};

struct RegistryNode {
    std::string name;
    std::vector<RegistryValue> values;
    std::vector<std::unique_ptr<RegistryNode>> keys;

    RegistryNode *FindKey(const std::string &key);
    RegistryValue *FindValue(const std::string &value);
};

// The configuration text format: keys as "<name>" ... "</name>" sections,
// values as "name = value" lines. Characters that the format would lose or
// misread are written as "%XX".
std::string WriteRegistryText(const RegistryNode &root);
// False when the text is malformed; what was read before the fault stays.
bool ReadRegistryText(const std::string &text, RegistryNode &root);

// What identifies one version of the file, to notice another process's writes.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t seconds = 0, nanoseconds = 0;
    bool exists = false;
    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOf(const std::string &path);
// Reads the whole file; false when it exists but cannot be read.
bool ReadWholeFile(const std::string &path, std::string &text);
// Writes a temporary file beside `path`, then renames it over `path`.
bool WriteFileAtomically(const std::string &path, const std::string &text);

// Serialises writers of every process around one file.
class FileWriteLock {
public:
    explicit FileWriteLock(const std::string &path);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock &) = delete;
    FileWriteLock &operator=(const FileWriteLock &) = delete;
    bool Held() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
};

} // namespace sys::internal
