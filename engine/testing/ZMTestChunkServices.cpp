/*
 * Answers the chunk code's questions about objects directly from the objects and their context. A
 * null object gives id 0 and no flags, and a null context finds nothing. The constructor installs
 * the services and the destructor withdraws them.
 */
#include "engine/testing/ZMTestChunkServices.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"

ZMTestChunkServices::ZMTestChunkServices() {
    ZMSetChunkServices(this);
}

ZMTestChunkServices::~ZMTestChunkServices() {
    ZMSetChunkServices(nullptr);
}

ZM_ID ZMTestChunkServices::GetObjectID(ZMObject *iObject) {
    return iObject ? iObject->GetID() : 0;
}

DWORD ZMTestChunkServices::GetObjectFlags(ZMObject *iObject) {
    return iObject ? iObject->GetObjectFlags() : 0;
}

ZMObject *ZMTestChunkServices::GetObject(ZMContext *iContext, ZM_ID iID) {
    return iContext ? iContext->GetObject(iID) : nullptr;
}
