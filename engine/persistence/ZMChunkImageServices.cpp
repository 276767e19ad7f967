/*
 * Keeps the single pointer to the image services in use, which is never null because it starts at,
 * and falls back to, an object that loads and saves nothing.
 */
#include "engine/persistence/ZMChunkImageServices.h"

namespace {

class NoReaders final : public ZMChunkImageServices {
public:
    BYTE *LoadImage(const char *, const ZMGUID *, const void *, int, YxImageDesc *) override {
        return nullptr;
    }
    int SaveImage(ZMBitmapReader *, const ZMBitmapProperties *, const YxImageDesc &, BYTE **, char[4],
                  ZMGUID *, BOOL *) override {
        return 0;
    }
};

NoReaders g_NoReaders;
// Not owned: an installed object must outlive its use here.
ZMChunkImageServices *g_ImageServices = &g_NoReaders;

} // namespace

void ZMSetChunkImageServices(ZMChunkImageServices *iServices) {
    g_ImageServices = iServices ? iServices : &g_NoReaders;
}

ZMChunkImageServices *ZMGetChunkImageServices() {
    return g_ImageServices;
}
