// The desktop's "edit" operation: a launcher started without a shell, the
// file's host path passed as its one argument.

#include "platform/system/system.h"

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// EditFile maps the engine's path to a host path and checks it, then either records it and gives
// the scripted answer or blocks until the launcher exits. The settings and the request list are
// plain globals without a lock, so callers must serialise their calls.
extern char **environ;

namespace sys {

namespace {

constexpr const char *kDefaultLauncher = "xdg-open";

std::string g_Launcher = kDefaultLauncher;
bool g_HeadlessResult = true;
std::vector<std::string> g_HeadlessRequests;

bool IsRegularFile(const std::string &hostPath) {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file passes.
    return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Launch(const std::string &hostPath) {
    std::string launcher = g_Launcher;
    std::string argument = hostPath;
    char *argv[] = {launcher.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, launcher.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    // A signal handler can interrupt the wait with EINTR; giving up then would leave the child
    // unreaped.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool EditFile(const char *path) {
    if (!path || !*path)
        return false;
    const std::string hostPath = HostPath(path);
    // Checked after mapping, because this is the text the launcher receives.
    if (hostPath.empty() || hostPath[0] == '-' || !IsRegularFile(hostPath))
        return false;
    if (CurrentBackend() == Backend::Headless) {
        g_HeadlessRequests.push_back(hostPath);
        return g_HeadlessResult;
    }
    return Launch(hostPath);
}

void SetEditLauncher(const char *launcher) {
    g_Launcher = launcher && *launcher ? launcher : kDefaultLauncher;
}

std::string EditLauncher() {
    return g_Launcher;
}

void SetHeadlessEditResult(bool result) {
    g_HeadlessResult = result;
}

// Refers to the live list: later requests and clearing change it, so copy it to keep a snapshot.
const std::vector<std::string> &HeadlessEditRequests() {
    return g_HeadlessRequests;
}

void ClearHeadlessEditRequests() {
    g_HeadlessRequests.clear();
}

} // namespace sys
