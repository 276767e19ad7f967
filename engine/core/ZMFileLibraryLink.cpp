/*
 * Passes the core's questions about a composition file to functions installed by the file's
 * library. All wrappers read one shared link pointer and fall back to a default when the link or
 * the member is missing.
 */
#include "engine/core/ZMFileLibraryLink.h"

namespace {

// The record stays the property of whoever installed it; replacing the link frees nothing.
const ZMFileLibraryLink *g_Link = nullptr;

} // namespace

void ZMSetFileLibraryLink(const ZMFileLibraryLink *iLink) {
    g_Link = iLink;
}

const ZMFileLibraryLink *ZMGetFileLibraryLink() {
    return g_Link;
}

int ZMFileGetClassObjectCount(ZMFile *iFile, ZM_CLASSID iClass) {
    return iFile && g_Link && g_Link->GetClassObjectCount ? g_Link->GetClassObjectCount(iFile, iClass) : 0;
}

void ZMFileRemapParameterValues(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) {
    if (iFile && g_Link && g_Link->RemapParameterValues)
        g_Link->RemapParameterValues(iFile, iManager, iTable, iCount);
}

BOOL ZMFileSavesSceneRecords(ZMFile *iFile) {
    return iFile && g_Link && g_Link->SavesSceneRecords ? g_Link->SavesSceneRecords(iFile) : FALSE;
}

// A missing link is reported as an error, so a caller can tell that the object was not stored.
ZMERROR ZMFileSaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags) {
    if (!g_Link || !g_Link->SaveObject)
        return ZMERR_NOTINITIALIZED;
    return g_Link->SaveObject(iFile, iObject, iFlags);
}
