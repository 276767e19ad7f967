#pragma once
// The composition file builds on the core and the behavior library. The few
// questions the core asks of a file being saved or loaded go through the
// link the file's library installs at start-up. Until it does, a file holds
// no object, renumbers nothing and takes no object to save.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

// Any member may be null.
struct ZMFileLink {
    // The number of objects of exactly the class that the file saves, or
    // that it loaded.
    int (*CountObjectsOfClass)(ZMFile *iFile, ZM_CLASSID iClass) = nullptr;
    // The n-th of those objects, null past the count.
    ZMObject *(*GetObjectOfClass)(ZMFile *iFile, ZM_CLASSID iClass, int iPosition) = nullptr;
    // Word 0 or 1 of the version words of the file's header, as loaded.
    DWORD (*GetLoadedVersion)(ZMFile *iFile, int iIndex) = nullptr;
    // In every object chunk read from the file, the values recorded for the
    // manager become iTable[value] when 0 <= value < iCount.
    void (*RemapParameterValues)(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) = nullptr;
    // Whether the file saves the scenes' records of their objects.
    BOOL (*SavesSceneRecords)(ZMFile *iFile) = nullptr;
    // Adds an object to the composition being saved.
    ZMERROR (*SaveObject)(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags) = nullptr;
    // Puts the original media file (found in the path manager's category)
    // into the composition being saved.
    ZMERROR (*IncludeFile)(ZMFile *iFile, const char *iFileName, int iCategory) = nullptr;
};

// Null forgets the link. The record must outlive its use.
void ZMSetFileLink(const ZMFileLink *iLink);
// Null when none was given.
const ZMFileLink *ZMGetFileLink();
// Whether the file holds a level, through the link.
BOOL ZMFileHoldsLevel(ZMFile *iFile);
// The link's other answers, with the defaults above without a link or a file.
void ZMFileRemapParameterValues(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount);
BOOL ZMFileSavesSceneRecords(ZMFile *iFile);
// Through the link: 0 and null without one.
int ZMFileCountObjectsOfClass(ZMFile *iFile, ZM_CLASSID iClass);
ZMObject *ZMFileGetObjectOfClass(ZMFile *iFile, ZM_CLASSID iClass, int iPosition);
DWORD ZMFileGetLoadedVersion(ZMFile *iFile, int iIndex);
// ZMERR_NOTINITIALIZED without a link.
ZMERROR ZMFileSaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags);
ZMERROR ZMFileIncludeFile(ZMFile *iFile, const char *iFileName, int iCategory);
