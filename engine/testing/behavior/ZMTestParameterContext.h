#pragma once
// A test context that holds parameters: a fresh class registry with the
// core's class tree and the behavior library's classes, the library's link
// (so that the context makes its parameter manager with the engine's
// built-in types), and the core's chunk services. Parameters are made
// through their classes' creation functions, as the context makes them; the
// context releases what is left at the end.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"

#include <memory>

class ZMTestParameterContext {
public:
    ZMTestParameterContext();
    ~ZMTestParameterContext();
    ZMTestParameterContext(const ZMTestParameterContext &) = delete;
    ZMTestParameterContext &operator=(const ZMTestParameterContext &) = delete;

    ZMTestContext &Context() { return *m_Context; }
    ZMParameterManager *Manager() const { return m_Manager; }

    // A new parameter of class T (a parameter or an input) of the type, or
    // without type for the zero GUID.
    template <class T> T *Make(ZMGUID iType = ZMGUID(), const char *iName = nullptr) {
        T *parameter = static_cast<T *>(ZMGetClassDesc(T::m_ClassID)->m_CreationFct(m_Context.get()));
        if (iName)
            parameter->SetName(iName);
        if (!iType.IsNull())
            parameter->SetGUID(iType);
        return parameter;
    }
    // Destroys an object made here, through its class's release function.
    void Release(ZMObject *iObject);

private:
    // Declared first: the context releases its objects through the registry.
    ZMTestClassRegistry m_Registry;
    // Puts back the link that was there before the library's.
    ZMScopedBehaviorLibraryLink m_Link;
    std::unique_ptr<ZMTestContext> m_Context;
    ZMParameterManager *m_Manager = nullptr;
};
