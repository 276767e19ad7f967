#pragma once
// The composition file builds on the core and the behavior library. It
// hands the core, once at start-up, what core managers and objects ask of
// the file being saved or loaded. Until it does, a file holds no object and
// renumbers nothing.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

// Any member may be null.
struct ZMFileLibraryLink {
    // The number of objects of exactly the class that the file saves (while
    // saving) or has read (while loading).
    int (*GetClassObjectCount)(ZMFile *iFile, ZM_CLASSID iClass) = nullptr;
    // In every object chunk read from the file, the values recorded for the
    // manager become iTable[value] when 0 <= value < iCount.
    void (*RemapParameterValues)(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount) = nullptr;
    // Whether the file saves the scenes' records of their objects.
    BOOL (*SavesSceneRecords)(ZMFile *iFile) = nullptr;
    // Adds an object to the composition being saved.
    ZMERROR (*SaveObject)(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags) = nullptr;
};

// Null forgets the link. The record must outlive its use.
void ZMSetFileLibraryLink(const ZMFileLibraryLink *iLink);
const ZMFileLibraryLink *ZMGetFileLibraryLink();

// The link's answers, with the defaults above without a link or a file.
int ZMFileGetClassObjectCount(ZMFile *iFile, ZM_CLASSID iClass);
void ZMFileRemapParameterValues(ZMFile *iFile, ZMGUID iManager, const int *iTable, int iCount);
BOOL ZMFileSavesSceneRecords(ZMFile *iFile);
// ZMERR_NOTINITIALIZED without a link.
ZMERROR ZMFileSaveObject(ZMFile *iFile, ZMObject *iObject, ZMDWORD iFlags);
