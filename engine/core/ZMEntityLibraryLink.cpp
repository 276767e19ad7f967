#include "engine/core/ZMEntityLibraryLink.h"

namespace {

const ZMEntityLibraryLink *g_Link = nullptr;

} // namespace

void ZMSetEntityLibraryLink(const ZMEntityLibraryLink *iLink) {
    g_Link = iLink;
}

const ZMEntityLibraryLink *ZMGetEntityLibraryLink() {
    return g_Link;
}
