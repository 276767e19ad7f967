/*
 * Implements what every object shares: an ID from the object manager, a name, visibility,
 * application data, and the base steps of saving, loading and copying. m_ObjectFlags ties these
 * together, recording visibility, whether the name is shared and whether application data exists.
 * The manager is reached through the context, and either may be null, in which case the object
 * works unregistered. Name changes go through SetName or AdoptName, which settle who frees the
 * string and then tell the manager.
 */
#include "engine/core/ZMObject.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XString.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>

namespace {

// Identifiers of the object's part of a chunk.
constexpr DWORD kChunkHidden = 4;
constexpr DWORD kChunkHierarchicallyHidden = 0x18;
constexpr BYTE kDataVersion = 10;
// Bytes of the object's own fields.
constexpr int kObjectSize = 20;

// Copy option bits of the base class.
constexpr ZMDWORD kCopyName = 1;
constexpr ZMDWORD kCopyUniqueName = 2;

// Two bits hold three states: visible, hierarchically hidden, and plainly hidden when both are
// clear. Writers clear both bits before setting one.
constexpr ZMDWORD kVisibility = ZM_OBJECT_VISIBLE | ZM_OBJECT_HIERACHICALHIDE;

} // namespace

ZM_DEFINE_CLASS(ZMObject, ZMCID_OBJECT, "Basic Object");

ZMObject::ZMObject(ZMContext *iContext, const char *iName) : m_Context(iContext) {
    ZMObjectManager *objects = iContext ? iContext->GetObjectManager() : nullptr;
    // Without an object manager the ID is 0.
    m_ID = objects ? objects->RegisterObject(this) : 0;
    // A new object without a name has nothing to file.
    if (iName)
        SetName(iName);
}

ZMObject::~ZMObject() {
    ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr;
    // Unregistered before the name is freed, so the name is still valid during the call. Derived
    // destructors have already run by now.
    if (objects)
        objects->UnregisterObject(m_ID);
    if (OwnsName())
        YxMemoryManager::Instance()->Free(m_Name);
}

// ZMSHOW is tested first and wins over ZMHIERARCHICALHIDE; with neither, both bits stay clear and
// the object is plainly hidden.
void ZMObject::Show(ZM_OBJECT_SHOWOPTION iShow) {
    m_ObjectFlags &= ~kVisibility;
    if (iShow & ZMSHOW)
        m_ObjectFlags |= ZM_OBJECT_VISIBLE;
    else if (iShow & ZMHIERARCHICALHIDE)
        m_ObjectFlags |= ZM_OBJECT_HIERACHICALHIDE;
}

ZMStateChunk *ZMObject::Save(ZMFile *iFile, ZMDWORD) {
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_OBJECT, iFile);
    if (!chunk)
        return nullptr;
    chunk->AllowDynamicObjects(IsDynamic());
    chunk->StartWrite();
    chunk->SetDataVersion(kDataVersion);
    // The call is virtual, so a derived class's own, larger figure is used here.
    chunk->CheckSize(GetMemoryOccupation());
    // A visible object writes no identifier, and Load reads the absence of both as visible. The
    // chunk is returned still open, so a derived Save can extend it.
    if (m_ObjectFlags & ZM_OBJECT_HIERACHICALHIDE)
        chunk->WriteIdentifier(kChunkHierarchicallyHidden);
    else if (!(m_ObjectFlags & ZM_OBJECT_VISIBLE))
        chunk->WriteIdentifier(kChunkHidden);
    return chunk;
}

ZMERROR ZMObject::Load(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    m_ObjectFlags &= ~kVisibility;
    // Returns with both visibility bits clear, which is the plainly hidden state.
    if (iChunk->SeekIdentifier(kChunkHidden))
        return ZMERR_OK;
    if (iChunk->SeekIdentifier(kChunkHierarchicallyHidden))
        m_ObjectFlags |= ZM_OBJECT_HIERACHICALHIDE;
    else
        m_ObjectFlags |= ZM_OBJECT_VISIBLE;
    return ZMERR_OK;
}

int ZMObject::GetMemoryOccupation() {
    // A shared name costs the object nothing: an owned "Box" gives 20 + 3 + 1 = 24, a shared one
    // 20.
    return kObjectSize + (OwnsName() ? static_cast<int>(strlen(m_Name)) + 1 : 0);
}

ZMERROR ZMObject::PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL) {
    // Both refusals come before AddObject, so a refused object never enters the context. A
    // non-dynamic object inside a dynamic one is accepted only when copying.
    if (iContext.m_Mode == ZM_DEPENDENCIES_SAVE && IsNotToBeSaved())
        return ZMERR_INCOMPATIBLEPARAMETERS;
    if (iContext.IsInDynamicObject() && !IsDynamic() && iContext.m_Mode != ZM_DEPENDENCIES_COPY)
        return ZMERR_INCOMPATIBLEPARAMETERS;
    return iContext.AddObject(m_ID) ? ZMERR_OK : ZMERR_ALREADYPRESENT;
}

ZMERROR ZMObject::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    if (!iSource)
        return ZMERR_INVALIDPARAMETER;
    ZMDWORD options = iContext.GetClassDependencies(ZMCID_OBJECT);
    m_ObjectFlags = (m_ObjectFlags & ~kVisibility) | (iSource->m_ObjectFlags & kVisibility);

    const char *sourceName = iSource->GetName();
    BOOL sourceShared = (iSource->m_ObjectFlags & ZM_OBJECT_NAMESHARED) != 0;
    BOOL suffixed = iContext.m_NameSuffix.Length() > 0 && ZMClassIsChildOf(GetClassID(), ZMCID_BEOBJECT);
    // With source name "Box" and suffix "_2" this is "Box_2".
    XString joined = XString(sourceName) + iContext.m_NameSuffix;
    ZM_CLASSID classId = GetClassID();
    // Options 3 ask the context for a copy name based on the joined one, unless the class opts out
    // of name checks or is always reused. Option 1 alone takes the joined name for a behavioral
    // object with a suffix, else the source's name as it is.
    if (options & kCopyName) {
        // A class ID beyond the registered classes counts as having no options, so its names are
        // checked.
        ZMDWORD classOptions = classId < ZMGetClassCount() ? ZMGetClassDesc(classId)->m_DefaultOptions : 0;
        if ((options & kCopyUniqueName) && !(classOptions & (ZM_CLASS_NONAMECHECK | ZM_CLASS_ALWAYSREUSE))) {
            if (sourceName)
                SetName(m_Context ? m_Context->GetCopyName(joined.CStr(), iSource->GetClassID()).CStr()
                                  : joined.CStr());
        } else if (suffixed) {
            SetName(joined.CStr());
        } else {
            // A shared source name is shared again by pointer; an owned one is duplicated, so each
            // object frees its own string.
            SetName(sourceName, sourceShared);
        }
    } else if (suffixed) {
        // The suffix applies even when copying names is off: options 0 still turn "Box" into
        // "Box_2" on a behavioral object.
        SetName(joined.CStr());
    } else {
        // With neither name option nor suffix the target keeps its own name, except in these
        // cases, where the source's name is taken anyway.
        const ZMDependencies *current = iContext.GetCurrentDependencies();
        if ((current && (current->m_Flags & ZM_DEPENDENCIES_NONE)) ||
            (m_ObjectFlags & ZM_OBJECT_NAMESHARED) || classId == ZMCID_PARAMETEROUT ||
            classId == ZMCID_PARAMETERIN)
            SetName(sourceName, sourceShared);
    }

    // Hands over the same pointer, not a copy of the data behind it. A source without data leaves
    // the target's data alone.
    if (void *data = iSource->GetAppData())
        SetAppData(data);
    return ZMERR_OK;
}

void ZMObject::SetName(const char *iName, BOOL iShared) {
    // Ownership is asked before the pointer and the flag change, since afterwards the answer would
    // concern the new name. A shared string isn't copied, so it must outlive its use by this
    // object.
    char *previous = OwnsName() ? m_Name : nullptr;
    if (iShared) {
        m_Name = const_cast<char *>(iName);
        m_ObjectFlags |= ZM_OBJECT_NAMESHARED;
    } else {
        m_Name = YxMemoryManager::Instance()->DuplicateString(iName);
        m_ObjectFlags &= ~ZM_OBJECT_NAMESHARED;
    }
    if (ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr)
        objects->ObjectRenamed(this);
    // Released last: the new name may be the old one.
    if (previous)
        YxMemoryManager::Instance()->Free(previous);
}

void ZMObject::AdoptName(char *iName) {
    // Takes the block over without copying, so it must come from YxMemoryManager, which later
    // frees it. Adopting the name already held is allowed: the comparison keeps it from being
    // freed while in use.
    char *previous = OwnsName() && m_Name != iName ? m_Name : nullptr;
    m_Name = iName;
    m_ObjectFlags &= ~ZM_OBJECT_NAMESHARED;
    if (ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr)
        objects->ObjectRenamed(this);
    if (previous)
        YxMemoryManager::Instance()->Free(previous);
}

ZMDWORD ZMObject::ModifyObjectFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    // Taken before the flags change, so the manager hears of a deletion only when that bit was
    // clear: flags 1 with iAdd 3 give added 2. iRemove is applied last and wins over iAdd for a
    // bit in both.
    ZMDWORD added = iAdd & ~m_ObjectFlags;
    m_ObjectFlags = (m_ObjectFlags | iAdd) & ~iRemove;
    if (added & ZM_OBJECT_TOBEDELETED)
        if (ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr)
            objects->ObjectFlaggedForDeletion(this);
    return m_ObjectFlags;
}

void *ZMObject::GetAppData() const {
    ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr;
    if (!objects || !(m_ObjectFlags & ZM_OBJECT_APPDATA))
        return nullptr;
    return objects->GetAppData(m_ID);
}

// The flag and the manager's entry must change together, because GetAppData answers null without
// asking the manager when the flag is clear. Null data clears both; without a manager nothing
// changes.
void ZMObject::SetAppData(void *iData) {
    ZMObjectManager *objects = m_Context ? m_Context->GetObjectManager() : nullptr;
    if (!objects)
        return;
    if (iData)
        m_ObjectFlags |= ZM_OBJECT_APPDATA;
    else
        m_ObjectFlags &= ~ZM_OBJECT_APPDATA;
    objects->SetAppData(m_ID, iData);
}

ZMObject *ZMObject::ZMGetObject(ZM_ID iID) const {
    return m_Context ? m_Context->GetObject(iID) : nullptr;
}

void ZMObject::Register() {
    ZMClassRegisterAssociatedParameter(m_ClassID, ZM_GUID_OBJECT);
    // By default a copy takes the name without making it unique, as kCopyUniqueName isn't
    // included.
    ZMClassRegisterDefaultDependencies(m_ClassID, kCopyName, ZM_DEPENDENCIES_COPY);
}

// The index is the bit position of the copy option: 0 stands for kCopyName (1), 1 for
// kCopyUniqueName (2). Keep it in step with GetDependenciesCount, which bounds the indices for
// each mode.
const char *ZMObject::GetDependencies(int iOption, int iMode) {
    if (iOption == 0)
        return "Name";
    if (iOption == 1 && iMode == ZM_DEPENDENCIES_COPY)
        return "Unique Name";
    return nullptr;
}

int ZMObject::GetDependenciesCount(int iMode) {
    switch (iMode) {
    case ZM_DEPENDENCIES_COPY:
        return 2;
    case ZM_DEPENDENCIES_SAVE:
        return 1;
    default:
        return 0;
    }
}

// iContext must not be null. Where max_align_t has alignment 8, a request for 8 uses Malloc and
// one for 16 uses MallocAligned.
void *ZMAllocateObjectBlock(ZMContext *iContext, int iSize, int iAlignment) {
    YxMemoryManager *memory = iContext->GetMemoryManager();
    // Most classes ask no more than the heap gives every block.
    if (iAlignment <= static_cast<int>(alignof(std::max_align_t)))
        return memory->Malloc(iSize);
    return memory->MallocAligned(iSize, iAlignment);
}

void ZMReleaseObjectInstance(YxMemoryManager *iMemory, ZMObject *iObject) {
    ZMDestroyObjectInstance(iMemory, iObject);
}

void ZMReleaseAlignedObjectInstance(YxMemoryManager *iMemory, ZMObject *iObject, int iAlignment) {
    ZMDestroyObjectInstance(iMemory, iObject, iAlignment);
}
