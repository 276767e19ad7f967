#include "render/engine/ZMRenderChunks.h"

#include "engine/core/ZMContext.h"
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
