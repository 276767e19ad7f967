#pragma once
// Stand-ins for the engine core's objects, context, composition file and
// copy map, installed as the chunks' services for the length of a test.

#include "engine/persistence/ZMChunkServices.h"

#include <map>

class ZMObject {
public:
    ZMObject(ZM_ID iID, DWORD iFlags = 0) : id(iID), flags(iFlags) {}
    ZM_ID id;
    DWORD flags;
};

// Objects by id.
class ZMContext {
public:
    std::map<ZM_ID, ZMObject *> objects;
    // The load remap table: saved id -> new id; without one ids stay.
    bool loading = false;
    std::map<ZM_ID, ZM_ID> loadRemap;
};

// The file's object table: index <-> id.
class ZMFile {
public:
    std::map<ZM_ID, int> indexOf; // while saving
    std::map<int, ZM_ID> idAt;    // while loading
};

class ZMDependencyContext {
public:
    std::map<ZM_ID, ZM_ID> copies;
};

class TestObjects final : public ZMChunkServices {
public:
    TestObjects() { ZMSetChunkServices(this); }
    ~TestObjects() { ZMSetChunkServices(nullptr); }

    ZM_ID GetObjectID(ZMObject *iObject) override { return iObject ? iObject->id : 0; }
    DWORD GetObjectFlags(ZMObject *iObject) override { return iObject ? iObject->flags : 0; }
    ZMObject *GetObject(ZMContext *iContext, ZM_ID iID) override {
        auto it = iContext->objects.find(iID);
        return it == iContext->objects.end() ? nullptr : it->second;
    }
    int GetObjectFileIndex(ZMFile *iFile, ZM_ID iID) override {
        auto it = iFile->indexOf.find(iID);
        return it == iFile->indexOf.end() ? -1 : it->second;
    }
    ZM_ID GetObjectIDFromIndex(ZMFile *iFile, int iIndex) override {
        auto it = iFile->idAt.find(iIndex);
        return it == iFile->idAt.end() ? 0 : it->second;
    }
    ZM_ID RemapLoadedID(ZMContext *iContext, ZM_ID iID) override {
        if (!iContext || !iContext->loading)
            return iID;
        auto it = iContext->loadRemap.find(iID);
        return it == iContext->loadRemap.end() ? 0 : it->second;
    }
    ZM_ID RemapCopiedID(ZMDependencyContext *iMap, ZM_ID iID) override {
        auto it = iMap->copies.find(iID);
        return it == iMap->copies.end() ? iID : it->second;
    }
};
