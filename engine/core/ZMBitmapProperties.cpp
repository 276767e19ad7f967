/*
 * Copies bitmap save records by the size they state, so a reader's longer record is kept whole,
 * and frees blocks of the C heap.
 */
#include "engine/core/ZMBitmapProperties.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

ZMBitmapProperties::ZMBitmapProperties(const char *iExtension)
    : m_Size(sizeof(ZMBitmapProperties)), m_Ext(iExtension), m_Data(nullptr) {}

ZMBitmapProperties *ZMCopyBitmapProperties(const ZMBitmapProperties *iProperties) {
    if (!iProperties || iProperties->m_Size < 1 || iProperties->m_Size > ZM_BITMAPPROPERTIES_MAXSIZE)
        return nullptr;
    const size_t size = size_t(iProperties->m_Size);
    void *copy = calloc(1, std::max(size, sizeof(ZMBitmapProperties)));
    if (!copy)
        return nullptr;
    // The copy is shallow: m_Data still points to the same block as in the source.
    memcpy(copy, static_cast<const void *>(iProperties), size);
    return static_cast<ZMBitmapProperties *>(copy);
}

void ZMDeletePointer(void *iBlock) {
    free(iBlock);
}
