// The user's registry: keys and values over one tree, kept in memory for the
// headless back end and in the user's configuration file otherwise. Every
// call sees the file as the last process left it; every change is written
// whole before the call returns.

#include "platform/system/system_registry.h"
#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace sys {

using internal::RegistryNode;
using internal::RegistryValue;

// Serves key handles over one tree guarded by a mutex. A handle keeps the chain of key names and
// the rights asked for, not a node pointer, because Refresh may replace the whole tree; reads and
// writes walk the chain again and report the key as deleted when it is gone. Reads go through
// GetValue, which refreshes the tree before the look-up. Writes go through Modify, which changes
// the newest tree and, with the Posix back end, rewrites the file under a lock between processes.
struct RegistryKey {
    std::vector<std::string> chain;
    uint32_t access = 0;
};

namespace {

struct Registry {
    std::mutex mutex;
    RegistryNode root;
    bool loaded = false;
    // The file held a fault: the tree has what was read before it, and Modify sets the file aside
    // before writing a new one.
    bool malformed = false;
    std::string path;
    internal::FileStamp stamp;
};

Registry &State() {
    static Registry registry;
    return registry;
}

bool Persistent() {
    return CurrentBackend() == Backend::Posix;
}

std::string FilePath() {
    std::string folder = GetUserFolder(UserFolder::Config);
    return folder.empty() ? std::string() : folder + "/HKEY_CURRENT_USER.cfg";
}

// Called with the mutex held. Without a file behind it the tree is the only copy, so its contents
// are then gone for good.
void Forget(Registry &registry) {
    registry.root = RegistryNode();
    registry.loaded = false;
    registry.malformed = false;
    registry.path.clear();
    registry.stamp = internal::FileStamp();
}

// Brings the tree up to date with the file. Called with the mutex held.
long Refresh(Registry &registry) {
    if (!Persistent()) {
        registry.loaded = true;
        return kRegistryOk;
    }
    if (!registry.loaded) {
        registry.path = FilePath();
        if (registry.path.empty())
            return kRegistryPathNotFound;
    }
    // Taken before the read: if another process replaces the file in between, the stamp is older
    // than the text and the next call reads again. Taken afterwards, it would hide that change.
    internal::FileStamp now = internal::StampOf(registry.path);
    if (registry.loaded && now == registry.stamp)
        return kRegistryOk;
    std::string text;
    // A missing file reads as empty text and gives an empty tree. On failure the old tree and
    // stamp stay.
    if (!internal::ReadWholeFile(registry.path, text))
        return kRegistryIoFailed;
    RegistryNode fresh;
    registry.malformed = !internal::ReadRegistryText(text, fresh);
    registry.root = std::move(fresh);
    registry.stamp = now;
    registry.loaded = true;
    return kRegistryOk;
}

// Applies a change to the newest tree and stores it. For the file, writers of
// all processes take turns, each starting from the file the last one wrote.
template <class Change> long Modify(Registry &registry, Change change) {
    // This first pass fills in the path needed for the folder and the lock; without a file the
    // change goes straight to the tree.
    long status = Refresh(registry);
    if (status != kRegistryOk || !Persistent())
        return status == kRegistryOk ? change(registry.root) : status;

    std::string folder = registry.path.substr(0, registry.path.rfind('/'));
    if (!internal::MakeFolders(folder, 0700))
        return kRegistryIoFailed;
    internal::FileWriteLock lock(registry.path);
    if (!lock.Held())
        return kRegistryIoFailed;
    // Another process may have written while this one waited for the lock, and its change would be
    // lost without the second Refresh. A change that fails must do so before it touches the tree,
    // since the tree still counts as matching the file.
    if ((status = Refresh(registry)) != kRegistryOk || (status = change(registry.root)) != kRegistryOk)
        return status;
    // A file that did not read whole is kept aside rather than lost.
    if (registry.malformed)
        rename(registry.path.c_str(), (registry.path + ".bad").c_str());
    if (!internal::WriteFileAtomically(registry.path, internal::WriteRegistryText(registry.root))) {
        registry.loaded = false; // the tree holds a change the file does not
        return kRegistryIoFailed;
    }
    registry.malformed = false;
    // Stamped while the write lock is still held, so that this write does not cause a needless
    // read on the next call.
    registry.stamp = internal::StampOf(registry.path);
    return kRegistryOk;
}

// Splits at backslashes and appends to parts, so the parent's names already there stay in front.
// Null or empty text adds nothing and so names the parent itself. A leading, doubled or trailing
// backslash gives an empty part and is refused.
long SplitChain(const char *chain, std::vector<std::string> &parts) {
    if (!chain || !*chain)
        return kRegistryOk;
    const char *at = chain;
    for (;;) {
        const char *end = strchr(at, '\\');
        std::string part = end ? std::string(at, size_t(end - at)) : std::string(at);
        if (part.empty() || part == "..")
            return kRegistryBadPathName;
        parts.push_back(part);
        if (!end)
            return kRegistryOk;
        at = end + 1;
    }
}

RegistryNode *Locate(RegistryNode &root, const std::vector<std::string> &chain, size_t count) {
    RegistryNode *node = &root;
    for (size_t i = 0; i < count && node; ++i)
        node = node->FindKey(chain[i]);
    return node;
}

RegistryNode *Locate(RegistryNode &root, const std::vector<std::string> &chain) {
    return Locate(root, chain, chain.size());
}

// The first names, as many as existing says, belong to the parent handle; if they have gone they
// are not made again.
long CreateMissing(RegistryNode &root, const std::vector<std::string> &chain, size_t existing) {
    RegistryNode *node = Locate(root, chain, existing);
    if (!node)
        return kRegistryKeyDeleted;
    for (size_t i = existing; i < chain.size(); ++i) {
        // Looked up again, since another process may have made part of the chain before Modify
        // read the file anew.
        RegistryNode *child = node->FindKey(chain[i]);
        if (!child) {
            node->keys.push_back(std::make_unique<RegistryNode>());
            child = node->keys.back().get();
            child->name = chain[i];
        }
        node = child;
    }
    return kRegistryOk;
}

// For a parent at Software and the chain Tools\View, parts is Software, Tools, View and inherited
// is 1, so at most the last two are made. The access asked for is stored in the handle and checked
// when the handle is used.
long OpenOrCreate(RegistryKey *parent, const char *chain, uint32_t access, RegistryKey **key, bool create) {
    if (!key)
        return kRegistryInvalidParameter;
    *key = nullptr;
    std::vector<std::string> parts = parent ? parent->chain : std::vector<std::string>();
    size_t inherited = parts.size();
    long status = SplitChain(chain, parts);
    if (status != kRegistryOk)
        return status;

    Registry &registry = State();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if ((status = Refresh(registry)) != kRegistryOk)
        return status;
    if (!Locate(registry.root, parts, inherited))
        return kRegistryKeyDeleted;
    if (!Locate(registry.root, parts)) {
        if (!create)
            return kRegistryNotFound;
        // Only making a key needs the parent's right; opening an existing one does not, and at the
        // root there is no parent to ask.
        if (parent && !(parent->access & kKeyCreateSubKey))
            return kRegistryAccessDenied;
        status = Modify(registry, [&](RegistryNode &root) { return CreateMissing(root, parts, inherited); });
        if (status != kRegistryOk)
            return status;
    }
    *key = new RegistryKey{std::move(parts), access};
    return kRegistryOk;
}

long SetValue(RegistryKey *key, const char *name, const RegistryValue &value) {
    if (!key)
        return kRegistryInvalidHandle;
    if (!(key->access & kKeySetValue))
        return kRegistryAccessDenied;
    Registry &registry = State();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return Modify(registry, [&](RegistryNode &root) {
        RegistryNode *node = Locate(root, key->chain);
        if (!node)
            return kRegistryKeyDeleted;
        // A null name and an empty one mean the same value. A value already there keeps its stored
        // name.
        RegistryValue *stored = node->FindValue(name ? name : "");
        if (!stored) {
            node->values.push_back(RegistryValue());
            stored = &node->values.back();
            stored->name = name ? name : "";
        }
        // All three fields are replaced, so a text turned into a number leaves no old text behind.
        stored->type = value.type;
        stored->text = value.text;
        stored->number = value.number;
        return kRegistryOk;
    });
}

// Runs `read` on the value under the lock, the tree up to date.
template <class Read> long GetValue(RegistryKey *key, const char *name, Read read) {
    if (!key)
        return kRegistryInvalidHandle;
    if (!(key->access & kKeyQueryValue))
        return kRegistryAccessDenied;
    Registry &registry = State();
    std::lock_guard<std::mutex> lock(registry.mutex);
    long status = Refresh(registry);
    if (status != kRegistryOk)
        return status;
    RegistryNode *node = Locate(registry.root, key->chain);
    if (!node)
        return kRegistryKeyDeleted;
    const RegistryValue *value = node->FindValue(name ? name : "");
    // The callback runs with the mutex held and must not call back into the registry, which would
    // lock it a second time.
    return value ? read(*value) : kRegistryNotFound;
}

} // namespace

namespace internal {
void ResetRegistry() {
    RegistryReload();
}
} // namespace internal

long RegistryCreateKey(RegistryKey *parent, const char *chain, uint32_t access, RegistryKey **key) {
    return OpenOrCreate(parent, chain, access, key, true);
}

long RegistryOpenKey(RegistryKey *parent, const char *chain, uint32_t access, RegistryKey **key) {
    return OpenOrCreate(parent, chain, access, key, false);
}

long RegistryCloseKey(RegistryKey *key) {
    if (!key)
        return kRegistryInvalidHandle;
    delete key;
    return kRegistryOk;
}

long RegistrySetText(RegistryKey *key, const char *name, const char *value) {
    if (!value)
        return kRegistryInvalidParameter;
    RegistryValue text;
    text.type = kRegistryText;
    text.text = value;
    return SetValue(key, name, text);
}

long RegistrySetDword(RegistryKey *key, const char *name, uint32_t value) {
    RegistryValue number;
    number.type = kRegistryDword;
    number.number = value;
    return SetValue(key, name, number);
}

// The length includes the closing null and is given even when the buffer is null or too small. For
// the text abc it is 4: a buffer of 3 gives kRegistryMoreData and stays empty, and the caller can
// try again with 4.
long RegistryGetText(RegistryKey *key, const char *name, char *buffer, uint32_t size, uint32_t *length) {
    if (buffer && size > 0)
        buffer[0] = '\0';
    return GetValue(key, name, [&](const RegistryValue &value) {
        if (value.type != kRegistryText)
            return kRegistryUnsupportedType;
        uint32_t needed = uint32_t(value.text.size() + 1);
        if (length)
            *length = needed;
        if (!buffer)
            return kRegistryOk;
        if (size < needed)
            return kRegistryMoreData;
        memcpy(buffer, value.text.data(), value.text.size());
        buffer[value.text.size()] = '\0';
        return kRegistryOk;
    });
}

long RegistryGetText(RegistryKey *key, const char *name, std::string &text) {
    return GetValue(key, name, [&](const RegistryValue &value) {
        if (value.type != kRegistryText)
            return kRegistryUnsupportedType;
        text = value.text;
        return kRegistryOk;
    });
}

long RegistryGetDword(RegistryKey *key, const char *name, uint32_t &number) {
    return GetValue(key, name, [&](const RegistryValue &value) {
        if (value.type != kRegistryDword)
            return kRegistryUnsupportedType;
        number = value.number;
        return kRegistryOk;
    });
}

// With a file, the next access works out the path afresh and reads the whole file again. Open
// handles stay usable, as they hold only names.
void RegistryReload() {
    Registry &registry = State();
    std::lock_guard<std::mutex> lock(registry.mutex);
    Forget(registry);
}

std::string RegistryFilePath() {
    return Persistent() ? FilePath() : std::string();
}

} // namespace sys
