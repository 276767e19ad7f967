#pragma once
// Chunk services over the engine's own objects for the length of a test:
// references are the objects' ids, objects are found through their context,
// and no file or remapping is in play. The stand-in comes back at the end.

#include "engine/persistence/ZMChunkServices.h"

class ZMTestChunkServices : public ZMChunkServices {
public:
    ZMTestChunkServices();
    ~ZMTestChunkServices();
    ZMTestChunkServices(const ZMTestChunkServices &) = delete;
    ZMTestChunkServices &operator=(const ZMTestChunkServices &) = delete;

    ZM_ID GetObjectID(ZMObject *iObject) override;
    DWORD GetObjectFlags(ZMObject *iObject) override;
    ZMObject *GetObject(ZMContext *iContext, ZM_ID iID) override;
    int GetObjectFileIndex(ZMFile *, ZM_ID) override { return -1; }
    ZM_ID GetObjectIDFromIndex(ZMFile *, int) override { return 0; }
    ZM_ID RemapLoadedID(ZMContext *, ZM_ID iID) override { return iID; }
    ZM_ID RemapCopiedID(ZMDependencyContext *, ZM_ID iID) override { return iID; }
};
