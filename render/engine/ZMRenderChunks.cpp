/*
 * Helps the render classes save and load their objects: two functions nest a parent's chunk in the
 * class's own and end it, the others remove replaced objects and check stored words.
 */
#include "render/engine/ZMRenderChunks.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "engine/persistence/ZMStateChunk.h"

ZMStateChunk *ZMWrapStateChunk(ZMStateChunk *iBase, ZM_CLASSID iClass, ZMFile *iFile, BOOL iClose) {
    ZMStateChunk *chunk = ZMCreateStateChunk(iClass, iFile);
    if (!chunk) {
        ZMDeleteStateChunk(iBase);
        return nullptr;
    }
    chunk->StartWrite();
    chunk->AddChunkAndDelete(iBase);
    if (iClose)
        chunk->CloseChunk();
    return chunk;
}

ZMStateChunk *ZMFinishStateChunk(ZMStateChunk *iChunk, BOOL iExactClass) {
    if (iExactClass)
        iChunk->CloseChunk();
    else
        iChunk->UpdateDataSize();
    return iChunk;
}

void ZMDestroyReplacedObjects(ZMContext *iContext, const XArray<ZM_ID> &iIDs) {
    if (!iContext || iIDs.Size() == 0)
        return;
    ZMDependencies alone;
    alone.m_Flags = ZM_DEPENDENCIES_NONE;
    iContext->DestroyObjects(iIDs.Begin(), iIDs.Size(), 0, &alone);
}

DWORD ZMStoredChoice(const ZMObject *iOwner, const char *iWhat, DWORD iStored, DWORD iFirst, DWORD iLast,
                     DWORD iDefault) {
    // Both ends count as valid: with a range of 1 to 3, a stored 3 is kept and a 4 gives iDefault,
    // which is not checked against the range itself.
    if (iStored >= iFirst && iStored <= iLast)
        return iStored;
    // Without an owner or its context the default is returned with no message.
    if (ZMContext *context = iOwner ? iOwner->GetContext() : nullptr) {
        const char *name = iOwner->GetName();
        context->OutputToConsoleEx("%s : the stored %s %lu is none, %lu taken instead", name ? name : "",
                                   iWhat, static_cast<unsigned long>(iStored),
                                   static_cast<unsigned long>(iDefault));
    }
    return iDefault;
}
