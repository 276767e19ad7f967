#include "engine/persistence/ZMChunkServices.h"

namespace {

class NoObjects final : public ZMChunkServices {
public:
    ZM_ID GetObjectID(ZMObject *) override { return 0; }
    DWORD GetObjectFlags(ZMObject *) override { return 0; }
    ZMObject *GetObject(ZMContext *, ZM_ID) override { return nullptr; }
    int GetObjectFileIndex(ZMFile *, ZM_ID) override { return -1; }
    ZM_ID GetObjectIDFromIndex(ZMFile *, int) override { return 0; }
    ZM_ID RemapLoadedID(ZMContext *, ZM_ID iID) override { return iID; }
    ZM_ID RemapCopiedID(ZMDependencyContext *, ZM_ID iID) override { return iID; }
};

NoObjects g_NoObjects;
ZMChunkServices *g_Services = &g_NoObjects;

} // namespace

void ZMSetChunkServices(ZMChunkServices *iServices) {
    g_Services = iServices ? iServices : &g_NoObjects;
}

ZMChunkServices *ZMGetChunkServices() {
    return g_Services;
}
