#include "engine/core/ZMBehaviorLibraryLink.h"

namespace {

const ZMBehaviorLibraryLink *g_Link = nullptr;

} // namespace

void ZMSetBehaviorLibraryLink(const ZMBehaviorLibraryLink *iLink) {
    g_Link = iLink;
}

const ZMBehaviorLibraryLink *ZMGetBehaviorLibraryLink() {
    return g_Link;
}
