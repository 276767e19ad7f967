#include "render/engine/ZMRenderChunks.h"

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
