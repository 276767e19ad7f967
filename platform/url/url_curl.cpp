// URL fetches over libcurl.

#include "platform/url/url.h"

#include "platform/system/system.h"

#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace url {

namespace {

// Must list the same schemes as Allowed(), which tests the URL before libcurl sees it. Leaving
// file out of the redirect list keeps a server from sending the fetch to a local file.
const char kFetched[] = "http,https,ftp,file";
const char kRedirectedTo[] = "http,https";
const char kFileScheme[] = "file://";

// ASCII only, so the locale plays no part and other bytes pass unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string SchemeOf(const std::string &address) {
    size_t end = address.find("://");
    std::string scheme = end == std::string::npos ? std::string() : address.substr(0, end);
    for (char &c : scheme)
        c = Lower(c);
    return scheme;
}

bool Allowed(const std::string &scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file";
}

bool Plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// A file URL names an engine path: the host path of it, absolute.
std::string HostFilePath(const std::string &address) {
    std::string path = address.substr(sizeof kFileScheme - 1);
    // Erases nine of the ten characters matched, keeping the slash: "localhost/tmp/a" becomes
    // "/tmp/a".
    if (path.compare(0, 10, "localhost/") == 0)
        path.erase(0, 9);
    std::string host = sys::HostPath(sys::DecodePercentEscapes(path).c_str());
    // A relative path is taken from the current folder, since a file URL for libcurl needs an
    // absolute one.
    if (host.empty() || host[0] != '/') {
        std::string folder;
        sys::GetCurrentFolder(folder);
        host = folder + "/" + host;
    }
    return host;
}

// A host path written as a URL that libcurl reads the usual way.
std::string FileUrl(const std::string &host) {
    std::string out = kFileScheme;
    for (char c : host) {
        if (Plain(c) || c == '/') {
            out += c;
        } else {
            // Room for the percent sign, two digits and the closing zero. The cast through
            // unsigned char keeps a negative char to two digits: byte E9 gives "%E9". A percent
            // sign in a file name becomes "%25", so libcurl decodes it back to itself.
            char code[4];
            snprintf(code, sizeof code, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            out += code;
        }
    }
    return out;
}

// The cache file of a URL: a hash of the whole URL, then the URL's last name
// reduced to plain characters, so nothing in the URL can steer where the
// file goes.
std::string CacheName(const std::string &address) {
    // 64-bit FNV-1a, wrapping on overflow. Unlike std::hash it gives the same value in every run
    // and build, which a cache name that must be found again depends on.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : address)
        hash = (hash ^ c) * 1099511628211ull;
    std::string path = address.substr(0, address.find_first_of("?#"));
    // Split first, decoded after: an escaped slash stays inside the last name and becomes an
    // underscore below, so "a%2Fb" gives "a_b".
    std::string last = sys::DecodePercentEscapes(path.substr(path.find_last_of('/') + 1));
    std::string name;
    for (char c : last)
        if (name.size() < 64)
            name += Plain(c) ? c : '_';
    char prefix[24];
    // Sixteen digits and a hyphen, then at most 64 characters of name. A URL that ends in a slash
    // has no last name and gets "download".
    snprintf(prefix, sizeof prefix, "%016llx-", static_cast<unsigned long long>(hash));
    return prefix + (name.empty() ? std::string("download") : name);
}

void Fail(std::string *error, const std::string &reason) {
    if (error)
        *error = reason;
}

struct CurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

bool Fetch(const std::string &address, FILE *out, std::string *error) {
    // libcurl's global set-up must not run twice at once, and first fetches may come from several
    // threads.
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        Fail(error, "cannot start a transfer");
        return false;
    }
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, kFetched);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, kRedirectedTo);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Without this an HTTP error page, such as a 404, would be stored as if it were the file.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls for a minute is given up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // No write callback is set, so libcurl writes to this stream with fwrite. The caller still
    // owns the stream and closes it.
    curl_easy_setopt(c, CURLOPT_WRITEDATA, out);
    CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        Fail(error, curl_easy_strerror(result));
        return false;
    }
    return true;
}

} // namespace

std::string CacheFolder() {
    std::string folder = sys::GetUserFolder(sys::UserFolder::Cache);
    return folder.empty() ? folder : folder + "/url";
}

// Checks the URL, writes the transfer to a temporary file and moves that over the target only once
// it is complete. localPath is assigned at the very end, so a failure leaves the caller's value
// alone.
bool DownloadToCacheFile(const char *address, std::string &localPath, std::string *error) {
    if (!address || !*address) {
        Fail(error, "no URL");
        return false;
    }
    std::string text = address;
    std::string scheme = SchemeOf(text);
    if (!Allowed(scheme)) {
        Fail(error, "unsupported URL scheme");
        return false;
    }
    // Only the fetch uses the rewritten URL. The cache name comes from the text as given, so two
    // spellings of one file get two cache files.
    std::string source = text;
    if (scheme == "file") {
        std::string host = HostFilePath(text);
        // Only a regular file passes; a folder is refused here like an absent file.
        if ((sys::GetFileMode(host.c_str()) & 0xF000) != 0x8000) {
            Fail(error, "no such file");
            return false;
        }
        source = FileUrl(host);
    }

    std::string cache;
    if (!sys::MakeUserFolder(sys::UserFolder::Cache, cache)) {
        Fail(error, "no cache folder");
        return false;
    }
    cache += "/url";
    if (!sys::FileExists(cache.c_str()) && !sys::MakeFolder(cache.c_str())) {
        Fail(error, "no cache folder");
        return false;
    }

    std::string target = cache + "/" + CacheName(text);
    // mkstemp needs the six X's at the end and fills them in place. Each fetch gets a file of its
    // own, in the target's folder so that the move stays within one file system.
    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    FILE *out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        if (fd >= 0)
            close(fd);
        Fail(error, "cannot write into the cache");
        return false;
    }
    bool fetched = Fetch(source, out, error);
    // Closed even after a failed fetch, and before the move. Buffered data is written out here, so
    // a full disk may show only in this result.
    bool closed = fclose(out) == 0;
    if (!fetched || !closed || !sys::ReplaceFile(temporary.c_str(), target.c_str())) {
        // A failed fetch has already given its own reason, which must not be overwritten.
        if (fetched)
            Fail(error, "cannot write into the cache");
        unlink(temporary.c_str());
        return false;
    }
    localPath = target;
    return true;
}

} // namespace url
