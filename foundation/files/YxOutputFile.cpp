/*
 * Opens output files in a preferred folder and, when allowed, in the user's state folder. Both
 * attempts go through one helper that makes the folders first and reports the path only on
 * success.
 */
#include "foundation/files/YxOutputFile.h"

#include "foundation/system/YxOperatingSystem.h"
#include "platform/system/system.h"

#include <string>

XString YxGetProgramFolder() {
    std::string file = sys::GetModuleFileName();
    size_t slash = file.rfind('/');
    // The slash is kept so that a file name can be appended directly: "/opt/app/run" gives
    // "/opt/app/".
    return slash == std::string::npos ? XString() : XString(file.c_str(), static_cast<int>(slash + 1));
}

namespace {

FILE *OpenIn(const std::string &iFolder, const char *iName, const char *iMode, XString *oPath) {
    std::string path = iFolder + iName;
    if (!YxCreateDirectories(path.c_str()))
        return nullptr;
    // A FIFO or a device in the folder is refused at once rather than waited on.
    FILE *file = sys::OpenDiskFile(path.c_str(), iMode);
    if (file && oPath)
        *oPath = path.c_str();
    return file;
}

} // namespace

FILE *YxOpenOutputFile(const char *iFolder, const char *iName, const char *iMode, BOOL iFallBack,
                       XString *oPath) {
    if (!iName || !*iName || !iMode)
        return nullptr;
    if (FILE *file = OpenIn(iFolder ? iFolder : "", iName, iMode, oPath))
        return file;
    std::string state;
    if (!iFallBack || !sys::MakeUserFolder(sys::UserFolder::State, state))
        return nullptr;
    // The slash is added here because OpenIn joins folder and name without a separator.
    return OpenIn(state + "/", iName, iMode, oPath);
}
