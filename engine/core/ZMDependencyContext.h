#pragma once
// The set of objects a copy, deletion or save covers, collected by asking
// every object to add itself and what it depends on. Which dependencies a
// class follows comes from the options of the current mode.

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMTypes.h"
#include "foundation/XArray.h"
#include "foundation/XHashTable.h"
#include "foundation/XString.h"

class ZMDependencyContext;

// While it lives, the dependencies of a dynamic object are being collected.
class ZMDynamicObjectScope {
public:
    explicit ZMDynamicObjectScope(ZMDependencyContext *iContext = nullptr) : m_Context(iContext) {}
    ZMDynamicObjectScope(ZMDynamicObjectScope &&iOther) : m_Context(iOther.m_Context) {
        iOther.m_Context = nullptr;
    }
    ZMDynamicObjectScope(const ZMDynamicObjectScope &) = delete;
    ZMDynamicObjectScope &operator=(const ZMDynamicObjectScope &) = delete;
    ~ZMDynamicObjectScope();

private:
    ZMDependencyContext *m_Context;
};

class ZMDependencyContext {
public:
    explicit ZMDependencyContext(ZMContext *iContext);
    ZMDependencyContext(const ZMDependencyContext &) = delete;
    ZMDependencyContext &operator=(const ZMDependencyContext &) = delete;

    ZMContext *GetContext() const { return m_Context; }
    // Null: the registry's defaults of the mode.
    ZMDependencies *GetCurrentDependencies() const { return m_Dependencies; }
    void PushDependencies(ZMDependencies *iDependencies);
    void PopDependencies();

    // TRUE when the id was not collected yet.
    BOOL AddObject(ZM_ID iID);
    BOOL IsCollected(ZM_ID iID) const { return m_ObjectsToCopy.FindPtr(iID) != nullptr; }
    int GetCollectedCount() const { return m_ObjectsToCopy.Size(); }
    // The option bits of iClass in the current mode.
    ZMDWORD GetClassDependencies(ZM_CLASSID iClass) const;

    // Counts a dynamic object in for the scope's life when the caller flag is set.
    ZMDynamicObjectScope EnterDynamicObject(ZMObject *iObject, BOOL iCaller);
    BOOL IsInDynamicObject() const { return m_DynamicNesting > 0; }

    // Set by the caller directly.
    int m_Mode = ZM_DEPENDENCIES_COLLECT;
    ZMDWORD m_CreationOptions = 0;
    XString m_NameSuffix;

private:
    friend class ZMDynamicObjectScope;

    ZMContext *m_Context;
    ZMDependencies *m_Dependencies = nullptr;
    // Every collected id and the id of its copy, 0 until copied.
    XHashTable<ZM_ID, ZM_ID> m_ObjectsToCopy;
    XArray<ZMDependencies *> m_DependenciesStack;
    int m_DynamicNesting = 0;
};
