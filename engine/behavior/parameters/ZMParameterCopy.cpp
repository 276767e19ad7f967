#include "engine/behavior/parameters/ZMParameterCopy.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/persistence/ZMStateChunk.h"

#include <algorithm>
#include <cstring>

void ZMInPlaceCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    const void *source = iSource->GetReadDataPtr(FALSE);
    if (!source)
        return;
    DWORD value = 0;
    memcpy(&value, source, std::min<int>(sizeof(value), std::max(iSource->GetDataSize(), 0)));
    iDestination->SetValue(&value, sizeof(value));
}

void ZMBufferCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    iDestination->SetValue(iSource->GetReadDataPtr(FALSE), iSource->GetDataSize());
}

void ZMSaveLoadCopy(ZMParameter *iDestination, ZMParameter *iSource) {
    ZMParameterTypeDesc *sourceType = iSource->GetTypeDesc();
    ZMParameterTypeDesc *destinationType = iDestination->GetTypeDesc();
    if (!sourceType || !sourceType->m_SaveLoadFunction || !destinationType ||
        !destinationType->m_SaveLoadFunction)
        return;
    ZMStateChunk *chunk = nullptr;
    sourceType->m_SaveLoadFunction(iSource, &chunk, FALSE);
    if (chunk)
        destinationType->m_SaveLoadFunction(iDestination, &chunk, TRUE);
    ZMDeleteStateChunk(chunk);
}
