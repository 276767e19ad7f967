#pragma once
// The set of objects a copy, deletion or save covers, collected by asking
// every object to add itself and what it depends on. Which dependencies a
// class follows comes from the options of the current mode. For a copy it
// keeps the map from each collected object's id to its copy's.

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"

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

// The ids a dependency context collected, each with the id of its copy (0
// until copied), in collection order. Most collections hold a few objects:
// those are searched one by one, and an index by id is kept only once the
// set grows past them.
class ZMCollectedSet {
public:
    struct Entry {
        ZM_ID key;
        ZM_ID value;
    };

    ZMCollectedSet() : m_Index(256) {}

    int Size() const { return m_Entries.Size(); }
    Entry *Begin() const { return m_Entries.Begin(); }
    Entry *End() const { return m_Entries.End(); }
    // Null when the id was not collected.
    ZM_ID *FindPtr(ZM_ID iID) const {
        if (m_Indexed)
            return FindIndexed(iID);
        for (Entry *entry = m_Entries.Begin(); entry != m_Entries.End(); ++entry)
            if (entry->key == iID)
                return &entry->value;
        return nullptr;
    }
    // Collects the id with copy id 0; TRUE when it was not collected yet.
    BOOL Insert(ZM_ID iID) {
        if (FindPtr(iID))
            return FALSE;
        m_Entries.PushBack({iID, 0});
        if (m_Indexed || m_Entries.Size() > kSearchedOneByOne)
            Index();
        return TRUE;
    }
    void Clear() {
        m_Entries.Resize(0);
        if (m_Indexed)
            ClearIndex();
    }

private:
    static constexpr int kSearchedOneByOne = 8;

    ZM_ID *FindIndexed(ZM_ID iID) const;
    // Files the last entry in the index, or every entry when there is none yet.
    void Index();
    void ClearIndex();

    XArray<Entry> m_Entries;
    // The position of each id among the entries, once the set is too large
    // to be searched one by one.
    XHashTable<ZM_ID, int> m_Index;
    BOOL m_Indexed = FALSE;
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

    // Appends to the objects asked for each id that names an existing object.
    void AddObjects(const ZM_ID *iIDs, int iCount);
    // Collects the id (its copy id 0); TRUE when it was not collected yet.
    BOOL AddObject(ZM_ID iID) { return m_ObjectsToCopy.Insert(iID); }
    BOOL IsCollected(ZM_ID iID) const { return m_ObjectsToCopy.FindPtr(iID) != nullptr; }
    int GetCollectedCount() const { return m_ObjectsToCopy.Size(); }
    // The collected ids, in collection order.
    void GetCollectedIDs(XArray<ZM_ID> &oIDs) const;
    // Unchecked position in collection order.
    ZM_ID GetCollectedID(int iIndex) const { return m_ObjectsToCopy.Begin()[iIndex].key; }
    // The id of the copy of a collected object, 0 when it has none.
    ZM_ID GetCopyID(ZM_ID iID) const;
    // Whether an object of the class was collected (set by a copy).
    BOOL ContainsClass(ZM_CLASSID iClass) const { return m_ClassMask.IsSet(iClass) != 0; }
    // The option bits of iClass in the current mode.
    ZMDWORD GetClassDependencies(ZM_CLASSID iClass) const;

    // Counts a dynamic object in for the scope's life when the caller flag is set.
    ZMDynamicObjectScope EnterDynamicObject(ZMObject *iObject, BOOL iCaller);
    BOOL IsInDynamicObject() const { return m_DynamicNesting > 0; }

    // A collected id that has a copy becomes its copy's id, in place;
    // returns the resulting id. Other ids, and 0, stay.
    ZM_ID RemapID(ZM_ID &ioID) const;
    // The copy of the object when it has one, else the object itself.
    ZMObject *Remap(ZMObject *iObject) const;

    // Copies the objects asked for and everything their classes' options
    // select: one copy per collected object, of the same class and with the
    // creation options, which then takes its source's content; then every
    // reference between copies is redirected. Afterwards the objects asked
    // for are replaced by their copies. An object whose class cannot create
    // objects gets no copy, and references to it stay.
    void Copy(const char *iNameSuffix);

    // Empties the collected set, the objects asked for, the scripts and the
    // class mask.
    void Clear() {
        m_ObjectsToCopy.Clear();
        m_Objects.Resize(0);
        m_Scripts.Resize(0);
        if (m_ClassMaskUsed) {
            m_ClassMask.Clear();
            m_ClassMaskUsed = FALSE;
        }
    }
    int GetObjectsCount() const { return m_Objects.Size(); }
    // Unchecked position.
    ZMObject *GetObject(int iIndex) const;
    const XObjectArray &GetObjects() const { return m_Objects; }
    // The collected scripts, as ids of their copies once copied.
    const XObjectArray &GetScripts() const { return m_Scripts; }

    // Set by the caller directly.
    int m_Mode = ZM_DEPENDENCIES_COLLECT;
    ZMDWORD m_CreationOptions = 0;
    XString m_NameSuffix;

private:
    friend class ZMDynamicObjectScope;

    // The copies join the scenes their sources belong to: every scene with
    // the scene object's option "Scenes Belonging", else the level scene.
    void JoinScenes();
    void JoinScene(ZMScene *iScene, ZM_ID iSource, ZM_ID iCopy);

    ZMContext *m_Context;
    ZMDependencies *m_Dependencies = nullptr;
    ZMCollectedSet m_ObjectsToCopy;
    XObjectArray m_Objects;
    XArray<ZMDependencies *> m_DependenciesStack;
    XObjectArray m_Scripts;
    int m_DynamicNesting = 0;
    XBitArray m_ClassMask;
    // Only a copy fills the class mask: the deletion context, cleared on
    // every destruction, then has nothing to clear.
    BOOL m_ClassMaskUsed = FALSE;
};
