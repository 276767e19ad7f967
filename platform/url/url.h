#pragma once
// Files named by URL, fetched into the user's download cache. Back end:
// libcurl (url_curl.cpp). Only http, https, ftp and file URLs are fetched,
// and redirects lead only to http or https; file URLs need no network and
// take the engine's paths ("file://C:/My%20Files/a.txt").

#include <string>

namespace url {

// Fetches what the URL names into a file of the cache and gives that file's
// path. The same URL always lands in the same file, replaced whole by each
// fetch. False, with a reason when `error` is given, when the URL is refused
// or the fetch fails; nothing is left behind then.
bool DownloadToCacheFile(const char *address, std::string &localPath, std::string *error = nullptr);

// The folder of the cache ($XDG_CACHE_HOME/tundrel/url); empty when the
// user's cache folder cannot be named.
std::string CacheFolder();

} // namespace url
