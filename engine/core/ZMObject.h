#pragma once
// The root of the engine's class tree. Every object has an id handed out by
// its context's object manager, a name, a flags word and its context, and is
// driven by the context, the object manager, the dependency machinery and
// the composition loader and saver through the virtual operations below.
// Objects are created and released through their class's registry functions.

#include "engine/core/ZMClassMacros.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>

enum ZM_OBJECT_FLAGS : ZMDWORD {
    ZM_OBJECT_INTERFACEOBJ = 0x1,
    ZM_OBJECT_PRIVATE = 0x2,
    ZM_OBJECT_INTERFACEMARK = 0x4,
    // The id goes back to the object manager's free ids when the object is destroyed.
    ZM_OBJECT_FREEID = 0x8,
    ZM_OBJECT_TOBEDELETED = 0x10,
    ZM_OBJECT_NOTTOBESAVED = 0x20,
    ZM_OBJECT_VISIBLE = 0x40,
    // The name pointer belongs to someone else.
    ZM_OBJECT_NAMESHARED = 0x80,
    // Dynamic only when both bits are set.
    ZM_OBJECT_DYNAMIC = 0x108,
    ZM_OBJECT_HIERACHICALHIDE = 0x200,
    ZM_OBJECT_UPTODATE = 0x400,
    ZM_OBJECT_TEMPMARKER = 0x800,
    ZM_OBJECT_ONLYFORFILEREFERENCE = 0x1000,
    ZM_OBJECT_NOTTOBEDELETED = 0x2000,
    ZM_OBJECT_APPDATA = 0x4000,
    ZM_OBJECT_SINGLEACTIVITY = 0x8000,
    ZM_OBJECT_LOADSKIPBEOBJECT = 0x10000,
    ZM_OBJECT_NOTTOBELISTEDANDSAVED = 0x23,
    // Bits of parameters, behavior IOs and links, given no meaning here.
    ZM_PARAMETEROUT_SETTINGS = 0x400000,
    ZM_PARAMETEROUT_PARAMOP = 0x800000,
    ZM_PARAMETERIN_DISABLED = 0x1000000,
    ZM_PARAMETERIN_THIS = 0x2000000,
    ZM_PARAMETERIN_SHARED = 0x4000000,
    ZM_PARAMETEROUT_DELETEAFTERUSE = 0x8000000,
    ZM_OBJECT_PARAMMASK = 0xFC00000,
    ZM_BEHAVIORIO_IN = 0x10000000,
    ZM_BEHAVIORIO_OUT = 0x20000000,
    ZM_BEHAVIORIO_ACTIVE = 0x40000000,
    ZM_OBJECT_IOTYPEMASK = 0x30000000,
    ZM_OBJECT_IOMASK = 0xF0000000,
    ZMBEHAVIORLINK_RESERVED = 0x10000000,
    ZMBEHAVIORLINK_ACTIVATEDLASTFRAME = 0x20000000,
    ZM_OBJECT_BEHAVIORLINKMASK = 0x30000000,
};

enum ZM_OBJECT_SHOWOPTION {
    ZMHIDE = 0,
    ZMSHOW = 1,
    ZMHIERARCHICALHIDE = 2,
};

// The parameter type that holds a reference to an object.
constexpr ZMGUID ZM_GUID_OBJECT(0x30EC20AB, 0x6DF6517D);

class ZMObject {
public:
    // Every object is an object; null for null.
    static ZMObject *Cast(ZMObject *iO) { return ZMIsChildClassOf(iO, ZMCID_OBJECT) ? iO : nullptr; }
    // With a context the object gets its id from the context's object manager.
    explicit ZMObject(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ZMObject(const ZMObject &) = delete;
    ZMObject &operator=(const ZMObject &) = delete;

    virtual void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW);
    virtual BOOL IsHiddenByParent() { return FALSE; }
    virtual int CanBeHide() { return 0; }
    virtual BOOL IsVisible() const { return (m_ObjectFlags & ZM_OBJECT_VISIBLE) != 0; }
    virtual ~ZMObject();
    ZM_DECLARE_ROOT_CLASS(ZMObject)
    virtual void PreSave(ZMFile *, ZMDWORD) {}
    // A new chunk of the object's state. Derived classes put this chunk into
    // their own and close it only when the object's class is exactly theirs.
    virtual ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags);
    // ZMERR_INVALIDPARAMETER without a chunk.
    virtual ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile);
    virtual void PostLoad() {}
    // Called on every object of a deletion batch before any is released.
    virtual void PreDelete() {}
    // Called on the survivors of the classes that asked to hear about a
    // deletion, before and after the batch is released.
    virtual void CheckPreDeletion() {}
    virtual void CheckPostDeletion() {}
    // Bytes the object occupies, its owned name included.
    virtual int GetMemoryOccupation();
    // Whether this object refers to iObject (of class iClass).
    virtual BOOL IsObjectUsed(ZMObject *, ZM_CLASSID) { return FALSE; }
    // Adds the object to the collected set: 0 when added, ZMERR_ALREADYPRESENT
    // when it was there, ZMERR_INCOMPATIBLEPARAMETERS when it refuses. Derived
    // classes collect their own dependencies only after a 0 from here.
    virtual ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE);
    virtual ZMERROR RemapDependencies(ZMDependencyContext &) { return ZMERR_OK; }
    // Called on a fresh object of the source's class.
    virtual ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext);

    ZM_ID GetID() const { return m_ID; }
    const char *GetName() const { return m_Name; }
    // A shared name keeps the pointer itself; otherwise the object owns a copy.
    void SetName(const char *iName, BOOL iShared = FALSE);
    // The object owns the engine string (YxMemoryManager) from now on, as its name.
    void AdoptName(char *iName);
    ZMDWORD GetObjectFlags() const { return m_ObjectFlags; }
    ZMDWORD ModifyObjectFlags(ZMDWORD iAdd, ZMDWORD iRemove);
    BOOL IsDynamic() const { return (m_ObjectFlags & ZM_OBJECT_DYNAMIC) == ZM_OBJECT_DYNAMIC; }
    ZMDWORD IsPrivate() const { return m_ObjectFlags & ZM_OBJECT_PRIVATE; }
    ZMDWORD IsNotToBeSaved() const { return m_ObjectFlags & ZM_OBJECT_NOTTOBESAVED; }
    ZMDWORD IsUpToDate() const { return m_ObjectFlags & ZM_OBJECT_UPTODATE; }
    ZMDWORD IsInterfaceObj() const { return m_ObjectFlags & ZM_OBJECT_INTERFACEOBJ; }
    BOOL IsHierarchicallyHide() const { return (m_ObjectFlags & ZM_OBJECT_HIERACHICALHIDE) != 0; }
    // Application data is kept by the object manager, for objects of a context.
    void *GetAppData() const;
    void SetAppData(void *iData);
    ZMContext *GetContext() const { return m_Context; }
    // The context's object of that id, or null.
    ZMObject *ZMGetObject(ZM_ID iID) const;
    ZMObject *GetZMObject(ZM_ID iID) const { return ZMGetObject(iID); }

    // The dependency options of the class and of every class that does not name its own.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

protected:
    ZM_ID m_ID;
    char *m_Name = nullptr;
    ZMDWORD m_ObjectFlags = ZM_OBJECT_VISIBLE;
    ZMContext *m_Context;

private:
    // It flags the objects of its deletion batches without hearing about it.
    friend class ZMObjectManager;

    BOOL OwnsName() const { return m_Name && !(m_ObjectFlags & ZM_OBJECT_NAMESHARED); }
};

// Whether T keeps ZMObject's own dependency collection, which collects the
// object alone.
template <class T>
concept ZMCollectsItselfAlone = requires {
    requires std::is_same_v<decltype(&T::PrepareCopyDependencies),
                            decltype(&ZMObject::PrepareCopyDependencies)>;
};

// Whether T keeps ZMObject's own CheckPostDeletion, which does nothing.
template <class T>
concept ZMQuietAfterDeletion = requires {
    requires std::is_same_v<decltype(&T::CheckPostDeletion), decltype(&ZMObject::CheckPostDeletion)>;
};

// Registry release function of every class whose blocks ask no more than
// the heap's own alignment: with a memory manager the object is destroyed
// in place and its block given back; without one it is deleted.
void ZMReleaseObjectInstance(YxMemoryManager *iMemory, ZMObject *iObject);
// The same for an object in a block made on iAlignment.
void ZMReleaseAlignedObjectInstance(YxMemoryManager *iMemory, ZMObject *iObject, int iAlignment);
template <int Alignment> void ZMReleaseObjectInstanceAligned(YxMemoryManager *iMemory, ZMObject *iObject) {
    ZMReleaseAlignedObjectInstance(iMemory, iObject, Alignment);
}
// The block of an object of iSize bytes for a context, or null, on a
// multiple of iAlignment (a power of two). A block on more than the heap's
// own alignment goes back only through the release function of its
// alignment (ZMObjectReleaseFct), which its class must register.
void *ZMAllocateObjectBlock(ZMContext *iContext, int iSize, int iAlignment = alignof(std::max_align_t));

// The alignment of the blocks of class T: its own, or the larger one it asks
// for with a static member kBlockAlignment, so that the fields it keeps
// together fall on the cache lines it laid them out for.
template <class T> constexpr int ZMObjectBlockAlignment() {
    if constexpr (requires { T::kBlockAlignment; })
        return T::kBlockAlignment > int(alignof(T)) ? T::kBlockAlignment : int(alignof(T));
    else
        return int(alignof(T));
}

// The registry release function that gives back the blocks
// ZMCreateObjectInstance<T> makes.
template <class T> constexpr ZMClassReleaseFct ZMObjectReleaseFct() {
    constexpr int alignment = ZMObjectBlockAlignment<T>();
    if constexpr (alignment > int(alignof(std::max_align_t)))
        return ZMReleaseObjectInstanceAligned<alignment>;
    else
        return ZMReleaseObjectInstance;
}

inline BOOL ZMIsChildClassOf(const ZMObject *iObject, ZM_CLASSID iParent) {
    return iObject ? ZMClassIsChildOf(iObject->GetClassID(), iParent) : FALSE;
}

// Registry creation function of class T: from the context's memory manager
// when there is a context, from the heap otherwise.
template <class T> ZMObject *ZMCreateObjectInstance(ZMContext *iContext) {
    if (!iContext)
        return new (std::nothrow) T(nullptr);
    void *block = ZMAllocateObjectBlock(iContext, sizeof(T), ZMObjectBlockAlignment<T>());
    return block ? new (block) T(iContext) : nullptr;
}

// Registers class T under its class-id variable T::m_ClassID, taking an id
// into the variable first when it holds 0. The root passes its own id as parent.
template <class T> void ZMClassRegisterOf(ZM_CLASSID iParent) {
    static_assert(ZMDeclaresClass<T>, "the class lacks ZM_DECLARE_CLASS: it would register as its parent");
    if (T::m_ClassID == 0)
        T::m_ClassID = ZMAllocateClassId();
    ZMClassRegister(T::m_ClassID, iParent, T::Register, ZMCreateObjectInstance<T>, ZMObjectReleaseFct<T>(),
                    T::GetClassName, T::GetDependencies, T::GetDependenciesCount);
    if constexpr (ZMCollectsItselfAlone<T>)
        ZMClassRegisterSelfCollectingType(T::m_ClassID, typeid(T));
    if constexpr (ZMQuietAfterDeletion<T>)
        ZMClassRegisterQuietAfterDeletion(T::m_ClassID, typeid(T));
}
