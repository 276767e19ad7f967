#pragma once
// The process-wide table of engine classes. Every class registers its parent
// and its object functions under its class id; after each batch of
// registrations ZMUpdateClassHierarchy recomputes the bit sets that answer
// derivation and deletion-notification questions in constant time. No
// operation takes a lock: registrations happen on the main thread.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"

#include <typeinfo>

// Ids of the classes the core registers; plug-ins register the other ids
// below ZMCID_MAXCLASSID, and ids from it upward are allocated.
enum ZM_CLASSIDS {
    ZMCID_OBJECT = 1,
    ZMCID_PARAMETERIN = 2,
    ZMCID_PARAMETEROUT = 3,
    ZMCID_PARAMETEROPERATION = 4,
    ZMCID_STATE = 5,
    ZMCID_BEHAVIORLINK = 6,
    ZMCID_BEHAVIOR = 8,
    ZMCID_BEHAVIORIO = 9,
    ZMCID_SCENE = 10,
    ZMCID_SCENEOBJECT = 11,
    ZMCID_RENDERCONTEXT = 12,
    ZMCID_ANIMATION = 16,
    ZMCID_BEOBJECT = 19,
    ZMCID_SYNCHRO = 20,
    ZMCID_LEVEL = 21,
    ZMCID_PLACE = 22,
    ZMCID_GROUP = 23,
    ZMCID_SOUND = 24,
    ZMCID_WAVESOUND = 25,
    ZMCID_MIDISOUND = 26,
    ZMCID_3DENTITY = 33,
    ZMCID_CAMERA = 34,
    ZMCID_CHARACTER = 40,
    ZMCID_BODYPART = 42,
    ZMCID_PARAMETERLOCAL = 45,
    ZMCID_PARAMETER = 46,
    ZMCID_RENDEROBJECT = 47,
    ZMCID_INTERFACEOBJECTMANAGER = 48,
    ZMCID_CRITICALSECTION = 49,
    ZMCID_DATAARRAY = 52,
    ZMCID_PARAMETERVARIABLE = 55,
    ZMCID_MAXCLASSID = 58,
};

// Dependency modes: which operation a dependency option mask serves.
enum ZM_DEPENDENCIES_MODE {
    ZM_DEPENDENCIES_COPY = 1,
    ZM_DEPENDENCIES_DELETE = 2,
    ZM_DEPENDENCIES_SAVE = 4,
    // Collects what objects use; reads the copy defaults.
    ZM_DEPENDENCIES_COLLECT = 5,
};

// Flags word of a dependency options record.
enum ZM_DEPENDENCIES_FLAGS {
    ZM_DEPENDENCIES_NONE = 1,
    ZM_DEPENDENCIES_ALL = 2,
};

// Default class options (ZMClassRegisterDefaultOptions).
enum ZM_CLASS_OPTIONS {
    // Objects of the class are never checked for name clashes.
    ZM_CLASS_NONAMECHECK = 1,
    // An existing object of the same name and class is always reused.
    ZM_CLASS_ALWAYSREUSE = 4,
};

// Dependency option masks, one per class id, and the record's flags word.
struct ZMDependencies {
    XArray<ZMDWORD> m_Options;
    ZMDWORD m_Flags = 0;
};

typedef void (*ZMClassRegisterFct)();
typedef ZMObject *(*ZMClassCreationFct)(ZMContext *iContext);
// With a memory manager the object's block goes back to it; without one the object is deleted.
typedef void (*ZMClassReleaseFct)(YxMemoryManager *iMemory, ZMObject *iObject);
typedef const char *(*ZMClassNameFct)(ZM_CLASSID iClass);
typedef const char *(*ZMDependenciesNameFct)(int iOption, int iMode);
typedef int (*ZMDependenciesCountFct)(int iMode);

struct ZMClassDesc {
    // Scratch mark of the hierarchy update.
    DWORD m_Done = 0;
    ZM_CLASSID m_Parent = 0;
    ZMClassRegisterFct m_RegisterFct = nullptr;
    ZMClassCreationFct m_CreationFct = nullptr;
    ZMClassReleaseFct m_ReleaseFct = nullptr;
    ZMClassNameFct m_NameFct = nullptr;
    ZMDependenciesNameFct m_DependenciesFct = nullptr;
    ZMDependenciesCountFct m_DependenciesCountFct = nullptr;
    ZMDWORD m_DefaultOptions = 0;
    // Masks of dependency modes 1 to 4.
    ZMDWORD m_DefaultDependencies[4] = {};
    ZMGUID m_Parameter;
    // Bit c for every class c this class derives from, itself included.
    XBitArray m_Parents;
    // Bit c for this class and every class deriving from it.
    XBitArray m_Children;
    // Classes whose deleted objects this class itself asked to hear about.
    XBitArray m_ToBeNotify;
    // Classes whose deleted objects this class asked to hear about only
    // while some object of exactly this class refers to one of them.
    XBitArray m_ToBeNotifyReferrers;
    // m_ToBeNotify and m_ToBeNotifyReferrers united with the parent's
    // notification sources.
    XBitArray m_CommonToBeNotify;
    // By source class: the referrer channels through which objects of
    // exactly this class hear of that source's deletions, 0 where they hear
    // of them always (or never).
    XArray<ZMDWORD> m_ReferrerChannels;
};

// What destroying an object needs of its class, one record per class id so
// that a destruction looks its class up once.
struct ZMClassDeletion {
    // As ZMGetClassListeners.
    const XArray<ZM_CLASSID> *listeners = nullptr;
    // The same classes as bits (bit c of word c / 32), in as many words as
    // the table had classes at the update; null while listeners is.
    const DWORD *listenerBits = nullptr;
    int listenerWords = 0;
    ZMClassReleaseFct release = nullptr;
    // The C++ type of the class's objects when it keeps ZMObject's own
    // dependency collection, which collects the object alone; null when
    // that is not known.
    const std::type_info *selfCollecting = nullptr;
    // With selfCollecting: whether an object of that type collects itself
    // alone as it is now; null when it always does.
    BOOL (*collectsAlone)(const ZMObject *iObject) = nullptr;
    // The C++ type of the class's objects when it keeps ZMObject's empty
    // CheckPostDeletion: calling an object of that type after a deletion
    // does nothing. Null when that is not known.
    const std::type_info *quietAfterDeletion = nullptr;
};

namespace ZMClassRegistryTables {
// By class id; kept by the registration and the hierarchy update. The
// descriptors are here so that class tests compile to a bit test.
inline XClassArray<ZMClassDesc> g_Classes;
inline XArray<ZMClassDeletion> g_Deletions;
} // namespace ZMClassRegistryTables

// Start-up: an empty table with room for the core's ids, the class-id bound
// at ZMCID_MAXCLASSID and empty default dependency records.
void ZMClassRegistryStartUp();
// Shutdown: releases the table and the default records.
void ZMClassRegistryShutdown();

// Replaces the descriptor of iClass (growing the table as needed); a class
// given as its own parent is stored as a root.
void ZMClassRegister(ZM_CLASSID iClass, ZM_CLASSID iParent, ZMClassRegisterFct iRegister,
                     ZMClassCreationFct iCreate, ZMClassReleaseFct iRelease, ZMClassNameFct iName,
                     ZMDependenciesNameFct iDependencies, ZMDependenciesCountFct iDependenciesCount);
// The next free id at or above ZMCID_MAXCLASSID; the id is only taken by registering it.
ZM_CLASSID ZMAllocateClassId();
// The bound that per-class tables are sized with: above every allocated id.
ZM_CLASSID ZMGetClassIdBound();
void ZMUpdateClassHierarchy();

// FALSE for a child id outside the table (class ids read from stored data
// may be negative) and for a parent id outside the child's ancestors.
inline BOOL ZMClassIsChildOf(ZM_CLASSID iChild, ZM_CLASSID iParent) {
    const XClassArray<ZMClassDesc> &classes = ZMClassRegistryTables::g_Classes;
    if (static_cast<unsigned>(iChild) >= static_cast<unsigned>(classes.Size()))
        return FALSE;
    return classes[iChild].m_Parents.IsSet(iParent) ? TRUE : FALSE;
}
// FALSE for no object; defined with ZMObject, whose class id it reads.
inline BOOL ZMIsChildClassOf(const ZMObject *iObject, ZM_CLASSID iParent);
// 0 for no object.
ZM_CLASSID ZMGetParentClassID(ZM_CLASSID iClass);
ZM_CLASSID ZMGetObjectParentClassID(const ZMObject *iObject);
inline int ZMGetClassCount() {
    return ZMClassRegistryTables::g_Classes.Size();
}
// Unchecked: iClass must be registered.
inline ZMClassDesc *ZMGetClassDesc(ZM_CLASSID iClass) {
    return &ZMClassRegistryTables::g_Classes[iClass];
}
// The deletion record of a registered class above 0, null for any other id.
inline const ZMClassDeletion *ZMGetClassDeletion(ZM_CLASSID iClass) {
    const XArray<ZMClassDeletion> &records = ZMClassRegistryTables::g_Deletions;
    return iClass > 0 && iClass < records.Size() ? &records[iClass] : nullptr;
}
// The release function of a registered class above 0, null for any other id.
inline ZMClassReleaseFct ZMGetClassReleaseFct(ZM_CLASSID iClass) {
    const ZMClassDeletion *record = ZMGetClassDeletion(iClass);
    return record ? record->release : nullptr;
}
const char *ZMClassIDToString(ZM_CLASSID iClass);
ZM_CLASSID ZMFindClassByName(const char *iName);
// The nearest class both derive from; 0 when they share none.
ZM_CLASSID ZMGetCommonParentClass(ZM_CLASSID iClassA, ZM_CLASSID iClassB);

// Setters for registration callbacks; iClass must be registered.
void ZMClassRegisterDefaultOptions(ZM_CLASSID iClass, ZMDWORD iOptions);
void ZMClassRegisterDefaultDependencies(ZM_CLASSID iClass, ZMDWORD iMask, int iMode);
void ZMClassRegisterAssociatedParameter(ZM_CLASSID iClass, ZMGUID iParameterType);
// iClass hears about deletions of iSource's objects and those of its derived classes.
void ZMClassNeedNotificationFrom(ZM_CLASSID iClass, ZM_CLASSID iSource);
// The classes (from 1, ascending) whose m_CommonToBeNotify holds iSource, as
// the last hierarchy update found them; null for a class id out of range and
// from any registration until the next update.
inline const XArray<ZM_CLASSID> *ZMGetClassListeners(ZM_CLASSID iSource) {
    const ZMClassDeletion *record = ZMGetClassDeletion(iSource);
    return record ? record->listeners : nullptr;
}
// The same, except that objects of exactly iClass hear about them only while
// some of them refer to objects of iSource (ZMObjectManager::CountReferrer):
// a class whose objects rarely hold such references does not make every
// deletion of iSource's objects visit all of them. Classes derived from
// iClass hear about them always, as after ZMClassNeedNotificationFrom.
void ZMClassNeedNotificationFromReferrers(ZM_CLASSID iClass, ZM_CLASSID iSource);
// The most referrer channels (pairs of a class and a source); further pairs
// are heard always.
constexpr int ZM_MAX_REFERRER_CHANNELS = 32;
// The channel of objects of exactly iClass referring to objects of iSource,
// -1 when that class hears about iSource's deletions always or never.
int ZMGetClassReferrerChannel(ZM_CLASSID iClass, ZM_CLASSID iSource);
// The channels (bit k for channel k) through which objects of exactly
// iListener hear about the deletion of an object of iSource; 0 when they
// hear about it always, or never, or since a registration before the next
// hierarchy update.
inline ZMDWORD ZMGetClassReferrerChannels(ZM_CLASSID iListener, ZM_CLASSID iSource) {
    if (!ZMGetClassListeners(iSource) || iListener < 1 || iListener >= ZMGetClassCount())
        return 0;
    const XArray<ZMDWORD> &channels = ZMGetClassDesc(iListener)->m_ReferrerChannels;
    return iSource < channels.Size() ? channels[iSource] : 0;
}
// Records that the objects of iClass are of type iType, which keeps
// ZMObject's own dependency collection (ZMClassRegisterOf does it), or whose
// collection gathers nothing but the object whenever iCollectsAlone says so;
// until the class is registered again.
void ZMClassRegisterSelfCollectingType(ZM_CLASSID iClass, const std::type_info &iType,
                                       BOOL (*iCollectsAlone)(const ZMObject *) = nullptr);
// Records that the objects of iClass are of type iType, which keeps
// ZMObject's empty CheckPostDeletion (ZMClassRegisterOf does it); until the
// class is registered again.
void ZMClassRegisterQuietAfterDeletion(ZM_CLASSID iClass, const std::type_info &iType);

// Copies the default record of iMode into ioDependencies and returns it.
ZMDependencies *ZMCopyDefaultClassDependencies(ZMDependencies *ioDependencies, int iMode);
// The default record of iMode, or null for an unknown mode.
ZMDependencies *ZMGetDefaultClassDependencies(int iMode);
