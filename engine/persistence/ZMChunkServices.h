#pragma once
// What state chunks ask of the engine core: the ids and flags of objects,
// objects by id, the object table of the composition file a chunk is bound
// to, and the id remapping of a load or a copy in progress. The engine core
// installs its implementation once at start-up; until then every object
// reads as absent, no id is in a file and remapping keeps ids as they are.

#include "engine/persistence/ZMIdentifiers.h"

// Object flags a chunk looks at: an object holding both bits is dynamic.
constexpr DWORD ZM_OBJECT_DYNAMIC_BITS = 0x108;

class ZMChunkServices {
public:
    virtual ZM_ID GetObjectID(ZMObject *iObject) = 0;
    virtual DWORD GetObjectFlags(ZMObject *iObject) = 0;
    // Null for an id that names no living object.
    virtual ZMObject *GetObject(ZMContext *iContext, ZM_ID iID) = 0;
    // The file index of an object being saved, -1 when the file does not hold it.
    virtual int GetObjectFileIndex(ZMFile *iFile, ZM_ID iID) = 0;
    // The id of the object loaded for a file index, 0 for an index outside the file.
    virtual ZM_ID GetObjectIDFromIndex(ZMFile *iFile, int iIndex) = 0;
    // A saved id through the object manager's load remap table: 0 for an id
    // the table does not hold, the id itself when no load is in progress.
    virtual ZM_ID RemapLoadedID(ZMContext *iContext, ZM_ID iID) = 0;
    // A source id to the id of its copy; unmapped ids stay.
    virtual ZM_ID RemapCopiedID(ZMDependencyContext *iMap, ZM_ID iID) = 0;

protected:
    ~ZMChunkServices() = default;
};

// Null restores the stand-in that knows no objects.
void ZMSetChunkServices(ZMChunkServices *iServices);
ZMChunkServices *ZMGetChunkServices();
