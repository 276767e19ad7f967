// The translation of the engine's paths (written for Windows) into host paths.

#include "platform/system/system.h"
#include "platform/system/system_internal.h"

#include <dirent.h>
#include <sys/stat.h>

namespace sys {

namespace internal {

// Only ASCII letters change and the locale plays no part, so the bytes of UTF-8 sequences pass
// through untouched.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string &a, const std::string &b) {
    return CompareNoCase(a, b) == 0;
}

// Orders by the first folded byte that differs, then by length: "Data" equals "DATA", and "ab"
// comes before "ABC".
int CompareNoCase(const std::string &a, const std::string &b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The unsigned type puts bytes from 128 up after ASCII, even where plain char is signed.
        unsigned char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace internal

namespace {

bool Exists(const std::string &path) {
    // lstat looks at a link itself, so a link whose target is gone still counts as an existing
    // name.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case;
// empty when there is none. Several candidates: the first in byte order, so
// the choice does not depend on the order of the folder.
std::string FindNoCase(const std::string &folder, const std::string &name) {
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string best;
    while (dirent *entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (internal::EqualNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(dir);
    return best;
}

// Rewrites separators and drops a drive letter; no file system access.
std::string Normalize(const char *path) {
    // "C:\Data\a.txt" becomes "/Data/a.txt", and "C:a.txt" the relative "a.txt". path[1] is read
    // only after a letter in path[0], so an empty string is not overrun.
    const bool drive =
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
    std::string text = drive ? path + 2 : path;
    for (char &c : text)
        if (c == '\\')
            c = '/';
    return text;
}

} // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = internal::Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string DecodePercentEscapes(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        int high = -1, low = -1;
        // "%41" gives 4 * 16 + 1 = 65, an "A". A cut-off "%4" or a malformed "%zz" is copied as it
        // stands, and output is not decoded again: "%2541" yields "%41".
        if (text[i] == '%' && i + 2 < text.size() && (high = HexDigitValue(text[i + 1])) >= 0 &&
            (low = HexDigitValue(text[i + 2])) >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Walks the path one name at a time, replacing names that differ from the disk only in case. With
// a folder "save" on disk, "Save\New\x.dat" becomes "save/New/x.dat".
std::string HostPath(const char *path) {
    if (!path)
        return std::string();
    std::string text = Normalize(path);
    if (text.empty() || Exists(text))
        return text;

    std::string result;
    size_t at = 0;
    if (text[0] == '/') {
        result.push_back('/');
        at = 1;
    }
    while (at < text.size()) {
        size_t end = text.find('/', at);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(at, end - at);
        if (!name.empty()) {
            std::string candidate = result + name;
            // An exact spelling wins; the folder is searched only when that is missing.
            if (!Exists(candidate)) {
                std::string match = FindNoCase(result, name);
                if (match.empty()) {
                    // Nothing below a missing name can be looked up, so the rest keeps the
                    // caller's spelling. This lets callers create new files and folders.
                    result += text.substr(at);
                    return result;
                }
                candidate = result + match;
            }
            result = candidate;
        }
        if (end < text.size() && (result.empty() || result.back() != '/'))
            result += '/';
        at = end + 1;
    }
    return result;
}

} // namespace sys
