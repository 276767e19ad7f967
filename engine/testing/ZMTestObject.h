#pragma once
// An object that reports the class id it is given, so that tests can build
// objects of classes whose own code does not exist yet.

#include "engine/core/ZMObject.h"

class ZMTestObject : public ZMObject {
public:
    ZMTestObject(ZMContext *iContext, ZM_CLASSID iClass, const char *iName = nullptr)
        : ZMObject(iContext, iName), m_TestClass(iClass) {}

    // In a block of the context's memory manager, as class creation functions
    // allocate: the context releases what is left through the registry.
    static ZMTestObject *Create(ZMContext *iContext, ZM_CLASSID iClass, const char *iName = nullptr);

    ZM_CLASSID GetClassID() const override { return m_TestClass; }

private:
    ZM_CLASSID m_TestClass;
};
