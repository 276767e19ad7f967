/*
 * Builds test objects by placement new in blocks from the context's allocator.
 */
#include "engine/testing/ZMTestObject.h"

ZMTestObject *ZMTestObject::Create(ZMContext *iContext, ZM_CLASSID iClass, const char *iName) {
    void *block = ZMAllocateObjectBlock(iContext, sizeof(ZMTestObject));
    return new (block) ZMTestObject(iContext, iClass, iName);
}
