/*
 * Turns the file name a block was given into a path in the player's files folder or, for reading,
 * beside the loaded composition. RilmIsContainedName judges the text of the name alone, without
 * looking at the disk, and a name has to pass it before a path is handed out. Writing knows one
 * folder; reading tries that one first and then the composition's.
 */
#include "player/blocks/RilmFileFolder_internal.h"

#include "engine/core/ZMContext.h"
#include "foundation/system/YxOperatingSystem.h"

#include <cctype>
#include <cstring>

namespace {

BOOL IsSeparator(char iChar) {
    return iChar == '/' || iChar == '\\';
}

// An absolute folder from the variable, ending with '/'; empty otherwise.
XString AbsoluteFolder(const char *iVariable, const char *iBelow) {
    XString folder;
    // A relative value counts as unset. The test also turns away an empty value, so the index
    // Length() - 1 below is never negative.
    if (!YxGetEnvironmentVariable(iVariable, folder) || folder.CStr()[0] != '/')
        return XString();
    if (!IsSeparator(folder.CStr()[folder.Length() - 1]))
        folder += '/';
    folder += iBelow;
    return folder;
}

// The folder part of the composition's name, up to its last separator.
XString CompositionFolder(ZMContext *iContext) {
    const char *composition = iContext ? iContext->GetLastZcoLoaded() : "";
    const char *last = nullptr;
    for (const char *c = composition; *c; ++c)
        if (IsSeparator(*c))
            last = c;
    XString folder;
    // The separator is kept: for "a/b/c" the last one is at 3, so 4 characters, "a/b/", are
    // copied. A name without a separator leaves the folder empty, which RilmFindReadablePath takes
    // as no second place to look.
    if (last)
        folder = XString(composition, int(last - composition + 1));
    return folder;
}

} // namespace

BOOL RilmIsContainedName(const char *iName) {
    if (!iName || !iName[0] || IsSeparator(iName[0]))
        return FALSE;
    // The cast matters because isalpha is undefined for negative char values, which bytes above
    // 127 can be.
    if (std::isalpha(static_cast<unsigned char>(iName[0])) && iName[1] == ':')
        return FALSE;
    for (const char *part = iName; *part;) {
        const char *end = part;
        while (*end && !IsSeparator(*end))
            ++end;
        // Only a whole part of two dots is refused: "a/../b" fails, while "..notes" and "a..b"
        // pass.
        if (end - part == 2 && part[0] == '.' && part[1] == '.')
            return FALSE;
        part = *end ? end + 1 : end;
    }
    return TRUE;
}

XString RilmGetFilesFolder() {
    XString folder = AbsoluteFolder("XDG_DATA_HOME", "tundrel/files/");
    if (folder.Length() == 0)
        folder = AbsoluteFolder("HOME", ".local/share/tundrel/files/");
    return folder;
}

BOOL RilmGetWritablePath(const char *iName, XString &oPath) {
    XString folder = RilmGetFilesFolder();
    if (!RilmIsContainedName(iName) || folder.Length() == 0)
        return FALSE;
    oPath = folder;
    oPath += iName;
    return TRUE;
}

BOOL RilmFindReadablePath(ZMContext *iContext, const char *iName, XString &oPath) {
    // oPath may already hold the path in the files folder when this test fails, so callers may use
    // it only after TRUE.
    if (RilmGetWritablePath(iName, oPath) && YxFileExists(oPath.CStr()))
        return TRUE;
    XString beside = CompositionFolder(iContext);
    if (!RilmIsContainedName(iName) || beside.Length() == 0)
        return FALSE;
    beside += iName;
    if (!YxFileExists(beside.CStr()))
        return FALSE;
    oPath = beside;
    return TRUE;
}
