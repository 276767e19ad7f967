/*
 * Keeps one shared pointer to the caller's record; setting replaces it, getting returns it.
 */
#include "engine/core/ZMParameterManagerLink.h"

namespace {

const ZMParameterManagerLink *g_Link = nullptr;

} // namespace

void ZMSetParameterManagerLink(const ZMParameterManagerLink *iLink) {
    g_Link = iLink;
}

const ZMParameterManagerLink *ZMGetParameterManagerLink() {
    return g_Link;
}
