#include "engine/core/ZMFileLink.h"

#include "engine/core/ZMClassRegistry.h"

namespace {

const ZMFileLink *g_Link = nullptr;

} // namespace

void ZMSetFileLink(const ZMFileLink *iLink) {
    g_Link = iLink;
}

const ZMFileLink *ZMGetFileLink() {
    return g_Link;
}

BOOL ZMFileHoldsLevel(ZMFile *iFile) {
    return iFile && g_Link && g_Link->CountObjectsOfClass &&
           g_Link->CountObjectsOfClass(iFile, ZMCID_LEVEL) > 0;
}
