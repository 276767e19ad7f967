#include "render/meshes/ZMSkin.h"

#include "foundation/memory/YxMemoryManager.h"

void *ZMSkin::operator new(size_t iSize) {
    return YxMemoryManager::Instance()->AllocFromPool(iSize);
}

void ZMSkin::operator delete(void *iBlock, size_t iSize) {
    YxMemoryManager::Instance()->FreeToPool(iSize, iBlock);
}
