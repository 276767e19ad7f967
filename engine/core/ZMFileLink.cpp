/*
 * Gives the core access to a composition file being saved or loaded without depending on the
 * file's own code. Every call goes through one shared link pointer, and each wrapper checks the
 * member it needs. Questions fall back to 0, null, FALSE or -1, while saving an object returns an
 * error. Renumbering also skips tables that would change nothing.
 */
#include "engine/core/ZMFileLink.h"

#include "engine/core/ZMClassRegistry.h"

namespace {

const ZMFileLink *g_Link = nullptr;

// Renumbering leaves values beyond the table as they are, so a table giving
// every value its own place changes no chunk: a file read where the manager
// already numbers things as it does is not walked.
BOOL MapsEachToItself(const int *iTable, int iCount) {
    // The table {0, 1, 2} gives TRUE, {1, 0} stops at its first entry with FALSE, and an empty
    // table counts as mapping each to itself.
    for (int i = 0; i < iCount; ++i)
        if (iTable[i] != i)
            return FALSE;
    return TRUE;
}

} // namespace

void ZMSetFileLink(const ZMFileLink *iLink) {
    g_Link = iLink;
}

const ZMFileLink *ZMGetFileLink() {
    return g_Link;
}

int ZMFileCountObjectsOfClass(ZMFile *iFile, ZM_CLASSID iClass) {
    return iFile && g_Link && g_Link->CountObjectsOfClass ? g_Link->CountObjectsOfClass(iFile, iClass) : 0;
}

ZMObject *ZMFileGetObjectOfClass(ZMFile *iFile, ZM_CLASSID iClass, int iPosition) {
    return iFile && g_Link && g_Link->GetObjectOfClass ? g_Link->GetObjectOfClass(iFile, iClass, iPosition)
                                                       : nullptr;
}

DWORD ZMFileGetLoadedVersion(ZMFile *iFile, int iIndex) {
    return iFile && g_Link && g_Link->GetLoadedVersion ? g_Link->GetLoadedVersion(iFile, iIndex) : 0;
}

// Counts objects of exactly the level class. Without a link or a file the count is 0, so the
// answer is FALSE.
BOOL ZMFileHoldsLevel(ZMFile *iFile) {
    return ZMFileCountObjectsOfClass(iFile, ZMCID_LEVEL) > 0;
}

void ZMFileRemapParameterValues(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) {
    // The null test on the table must stay ahead of MapsEachToItself, which reads the entries. An
    // empty table ends here as well, without reaching the link.
    if (iFile && iTable && !MapsEachToItself(iTable, iCount) && g_Link && g_Link->RemapParameterValues)
        g_Link->RemapParameterValues(iFile, iManager, iTable, iCount);
}

BOOL ZMFileSavesSceneRecords(ZMFile *iFile) {
    return iFile && g_Link && g_Link->SavesSceneRecords && g_Link->SavesSceneRecords(iFile);
}

ZMERROR ZMFileSaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags) {
    if (!g_Link || !g_Link->SaveObject)
        return ZMERR_NOTINITIALIZED;
    return g_Link->SaveObject(iFile, iObject, iFlags);
}

int ZMFileGetObjectFileIndex(ZMFile *iFile, ZM_ID iID) {
    // The fallback matches the link's own answer for an object the file does not hold, so callers
    // need only one test.
    if (!iFile || !g_Link || !g_Link->GetObjectFileIndex)
        return -1;
    return g_Link->GetObjectFileIndex(iFile, iID);
}

ZM_ID ZMFileGetObjectIDFromIndex(ZMFile *iFile, int iIndex) {
    if (!iFile || !g_Link || !g_Link->GetObjectIDFromIndex)
        return 0;
    return g_Link->GetObjectIDFromIndex(iFile, iIndex);
}

int ZMFileIncludeFile(ZMFile *iFile, const char *iFileName, int iCategory) {
    if (!iFile || !g_Link || !g_Link->IncludeFile)
        return 0;
    return g_Link->IncludeFile(iFile, iFileName, iCategory);
}
