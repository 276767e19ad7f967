/*
 * Answers the chunks' questions about objects, file indices and ID remapping by passing them on to
 * the object, the context, the file link or the copy's dependency map. A missing object or context
 * yields 0 or null.
 */
#include "engine/core/ZMCoreChunkServices.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/persistence/ZMChunkServices.h"

namespace {

class CoreChunkServices final : public ZMChunkServices {
public:
    ZM_ID GetObjectID(ZMObject *iObject) override { return iObject ? iObject->GetID() : 0; }
    DWORD GetObjectFlags(ZMObject *iObject) override { return iObject ? iObject->GetObjectFlags() : 0; }
    ZMObject *GetObject(ZMContext *iContext, ZM_ID iID) override {
        return iContext ? iContext->GetObject(iID) : nullptr;
    }
    int GetObjectFileIndex(ZMFile *iFile, ZM_ID iID) override { return ZMFileGetObjectFileIndex(iFile, iID); }
    ZM_ID GetObjectIDFromIndex(ZMFile *iFile, int iIndex) override {
        return ZMFileGetObjectIDFromIndex(iFile, iIndex);
    }
    // Without a context or object manager there is no load remap to consult, so the ID comes back
    // unchanged.
    ZM_ID RemapLoadedID(ZMContext *iContext, ZM_ID iID) override {
        ZMObjectManager *objects = iContext ? iContext->GetObjectManager() : nullptr;
        return objects ? objects->GetRealID(static_cast<int>(iID)) : iID;
    }
    // A null map means that no copy is under way, and the ID is kept.
    ZM_ID RemapCopiedID(ZMDependencyContext *iMap, ZM_ID iID) override {
        return iMap ? iMap->RemapID(iID) : iID;
    }
};

} // namespace

void ZMInstallCoreChunkServices() {
    static CoreChunkServices services;
    ZMSetChunkServices(&services);
}
