/*
 * Keeps two tables, attribute types and categories, whose indices serve as handles for the rest of
 * the engine. A freed type leaves an empty slot, so other type indices hold, while removing a
 * category closes the gap and renumbers the types that point past it. Each type has a list of
 * holders and a scene list, which add, remove and scene changes update in step. SaveData writes
 * both tables by index; LoadData merges them by name and hands the file a conversion table.
 * PreClearAll notifies, empties and frees, and PostLoad prunes categories.
 */
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMPluginManager.h"

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>

namespace {

constexpr ZM_CLASSID kChunkClass = 82;
// SaveData writes this identifier and LoadData seeks it. With a different value, LoadData would
// not find the section in files saved before, and would return ZMERR_OK with nothing loaded.
constexpr DWORD kChunkTypes = 82;
constexpr int kListCapacity = 20;
// What types and categories that a loaded file creates receive.
constexpr ZMDWORD kLoadedFlags = 0x13;
// The bits match four overrides of this class: PreClearAll, PostLoad, SequenceAddedToScene and
// SequenceRemovedFromScene. SaveData and LoadData have no bit here.
constexpr ZMDWORD kFunctions = ZM_MANAGER_PRECLEARALL | ZM_MANAGER_POSTLOAD |
                               ZM_MANAGER_SEQUENCEADDEDTOSCENE | ZM_MANAGER_SEQUENCEREMOVEDFROMSCENE;

// The copy belongs to the memory manager, so it must be released with FreeText and not with
// delete. Category names and default values are held this way, while type names are XString and
// free themselves.
char *Duplicate(const char *iText) {
    return YxMemoryManager::Instance()->DuplicateString(iText);
}

void FreeText(char *iText) {
    // A type that was never given a default value holds null here.
    if (iText)
        YxMemoryManager::Instance()->Free(iText);
}

// Emptied with room for a usual number of holders.
void ResetList(XObjectPointerArray &oList) {
    oList.Clear();
    oList.Reserve(kListCapacity);
}

// Only the first occurrence goes, as it was added once.
BOOL RemoveFirst(XObjectPointerArray &ioList, ZMObject *iObject) {
    return ioList.Erase(iObject);
}

// What a file creates is marked as the file's.
ZMDWORD LoadedFlags(ZMDWORD iFlags) {
    // Bit 0x20 is taken off so that a clear-all destroys a type that came from a file. For example
    // 0x28 becomes 0x08, then 0x1B. For a category the added 0x10 reads as
    // ZM_ATTRIBUTECATEGORY_KEPT, so PostLoad leaves it in place even when it is unused.
    return (iFlags & ~ZMDWORD(ZM_ATTRIBUTE_PERMANENT)) | kLoadedFlags;
}

} // namespace

ZMAttributeManager::ZMAttributeManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_ATTRIBUTEMANAGER_GUID, "Attribute Manager") {
    // A manager can be built without a context; it is then not registered, and the methods that
    // use m_Context check it for null.
    if (iContext)
        iContext->RegisterNewManager(this);
}

// Frees the tables without calling any callback or touching the holders. The structs have no
// destructor that releases their char pointers, so these are freed before each delete.
ZMAttributeManager::~ZMAttributeManager() {
    for (int i = 0; i < m_Types.Size(); ++i)
        FreeType(i);
    for (int i = 0; i < m_Categories.Size(); ++i) {
        FreeText(m_Categories[i]->m_Name);
        delete m_Categories[i];
    }
}

// The common gate for type indices from outside: it gives null for a negative index, one past the
// end, and a slot emptied by FreeType. Callers need only test the result.
ZMAttributeType *ZMAttributeManager::Type(int iType) const {
    return iType >= 0 && iType < m_Types.Size() ? m_Types[iType] : nullptr;
}

ZMAttributeCategory *ZMAttributeManager::Category(int iCategory) const {
    return iCategory >= 0 && iCategory < m_Categories.Size() ? m_Categories[iCategory] : nullptr;
}

ZMScene *ZMAttributeManager::CurrentScene() const {
    // Read afresh on each call, so a change of scene shows at once here, but the scene lists match
    // the new scene only after RebuildSceneLists.
    return m_Context ? m_Context->GetBehaviorContext().CurrentScene : nullptr;
}

// Looks for the name and for a free slot in one pass. When the name is known, the other arguments
// are ignored and the existing type stays as it was.
int ZMAttributeManager::RegisterAttributeType(const char *iName, ZMGUID iParameterType,
                                              ZM_CLASSID iCompatibleClass, ZMDWORD iFlags) {
    if (!iName)
        return -1;
    int freeSlot = -1;
    for (int i = 0; i < m_Types.Size(); ++i) {
        if (!m_Types[i])
            freeSlot = i;
        else if (m_Types[i]->m_Name == iName)
            return i;
    }
    if (freeSlot < 0) {
        freeSlot = m_Types.Size();
        m_Types.PushBack(nullptr);
    }
    ZMAttributeType *type = new ZMAttributeType;
    type->m_Name = iName;
    type->m_ParameterType = iParameterType;
    ResetList(type->m_Objects);
    ResetList(type->m_SceneObjects);
    type->m_CompatibleClass = iCompatibleClass;
    type->m_Flags = iFlags;
    // A file that saves the type then needs the plug-in that registered it.
    type->m_CreatorPlugin = ZMGetCurrentPlugin();
    // A type that is neither a composition's nor permanent counts as a composition's, so flags
    // 0x40 are stored as 0x50. The type is then saved without holders and destroyed by
    // PreClearAll.
    if (!(iFlags & (ZM_ATTRIBUTE_COMPOSITION | ZM_ATTRIBUTE_PERMANENT)))
        type->m_Flags |= ZM_ATTRIBUTE_COMPOSITION;
    m_Types[freeSlot] = type;
    return freeSlot;
}

void ZMAttributeManager::UnregisterAttributeType(int iType) {
    ZMAttributeType *type = Type(iType);
    if (!type)
        return;
    // Each round shrinks the list, even for a holder listed without carrying
    // the attribute, so that the loop ends.
    while (type->m_Objects.Size() > 0) {
        // The first holder is read again each round because the removal changes the list being
        // walked.
        ZMBeObject *holder = static_cast<ZMBeObject *>(type->m_Objects[0]);
        if (!holder->RemoveAttribute(iType))
            RemoveObjectFromAttributeList(iType, holder);
    }
    // Comes last, since RemoveObjectFromAttributeList needs the type in its slot to find its lists
    // and its callback.
    FreeType(iType);
}

void ZMAttributeManager::UnregisterAttributeTypeByName(const char *iName) {
    UnregisterAttributeType(GetAttributeTypeByName(iName));
}

// The index must lie within m_Types, as it is not checked here; an empty slot is accepted and
// ignored. No holder is told, so callers that want callbacks must make them first.
void ZMAttributeManager::FreeType(int iType) {
    ZMAttributeType *type = m_Types[iType];
    if (!type)
        return;
    FreeText(type->m_DefaultValue);
    delete type;
    // The slot is emptied and not erased: erasing it would shift later types and break the indices
    // that objects and callers hold.
    m_Types[iType] = nullptr;
}

int ZMAttributeManager::AddCategory(const char *iName, ZMDWORD iFlags) {
    if (!iName)
        return -1;
    // Names are kept unique on adding, so asking again for a known category gives the same index
    // and leaves its flags alone.
    int known = GetCategoryByName(iName);
    if (known >= 0)
        return known;
    ZMAttributeCategory *category = new ZMAttributeCategory;
    category->m_Name = Duplicate(iName);
    category->m_Flags = iFlags;
    m_Categories.PushBack(category);
    return m_Categories.Size() - 1;
}

int ZMAttributeManager::RemoveCategory(const char *iName) {
    int index = GetCategoryByName(iName);
    if (index < 0)
        return -1;
    // The types are corrected before the entry goes, so that their indices match the shortened
    // table. Removing category 1 of 0 to 2 turns a type's 1 into -1 and its 2 into 1. Category
    // indices held elsewhere are not corrected.
    for (int i = 0; i < m_Types.Size(); ++i) {
        ZMAttributeType *type = m_Types[i];
        if (!type)
            continue;
        if (type->m_Category == index)
            type->m_Category = -1;
        else if (type->m_Category > index)
            --type->m_Category;
    }
    // The name passed in may be this very string, as it is from RemoveUnusedCategories, so iName
    // must not be read after this point.
    FreeText(m_Categories[index]->m_Name);
    delete m_Categories[index];
    m_Categories.EraseAt(index);
    return 0;
}

void ZMAttributeManager::SetAttributeCategory(int iType, const char *iCategory) {
    ZMAttributeType *type = Type(iType);
    if (type)
        type->m_Category = iCategory ? AddCategory(iCategory, 0) : -1;
}

int ZMAttributeManager::GetAttributeTypeByName(const char *iName) const {
    if (!iName)
        return -1;
    for (int i = 0; i < m_Types.Size(); ++i)
        if (m_Types[i] && m_Types[i]->m_Name == iName)
            return i;
    return -1;
}

BOOL ZMAttributeManager::IsAttributeIndexValid(int iType) const {
    return Type(iType) != nullptr;
}

const char *ZMAttributeManager::GetAttributeNameByType(int iType) const {
    ZMAttributeType *type = Type(iType);
    // The pointer leads into the type's own string, so it should not be kept across a rename or
    // the removal of the type.
    return type ? type->m_Name.CStr() : nullptr;
}

void ZMAttributeManager::SetAttributeNameByType(int iType, const char *iName) {
    if (ZMAttributeType *type = Type(iType))
        type->m_Name = iName ? iName : "";
}

void ZMAttributeManager::GetAttributeParameterGUID(ZMGUID &oGuid, int iType) const {
    oGuid = GetAttributeParameterGUID(iType);
}

ZMGUID ZMAttributeManager::GetAttributeParameterGUID(int iType) const {
    ZMAttributeType *type = Type(iType);
    return type ? type->m_ParameterType : ZMGUID();
}

// The type index is worked out from the GUID on each call through the behavior library link. Until
// that link and its GuidToType function are there, the answer is -1 even for a valid attribute.
int ZMAttributeManager::GetAttributeParameterType(int iType) const {
    ZMAttributeType *type = Type(iType);
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    if (!type || !link || !link->GuidToType)
        return -1;
    return link->GuidToType(m_Context, type->m_ParameterType);
}

ZM_CLASSID ZMAttributeManager::GetAttributeCompatibleClassId(int iType) const {
    ZMAttributeType *type = Type(iType);
    return type ? type->m_CompatibleClass : -1;
}

int ZMAttributeManager::GetAttributeCategory(int iType) const {
    ZMAttributeType *type = Type(iType);
    // The 0 for an invalid index is also the index of the first category, and a valid type without
    // category gives -1. IsAttributeIndexValid tells these cases apart.
    return type ? type->m_Category : 0;
}

const char *ZMAttributeManager::GetAttributeCategoryName(int iType) const {
    ZMAttributeType *type = Type(iType);
    ZMAttributeCategory *category = type ? Category(type->m_Category) : nullptr;
    return category ? category->m_Name : nullptr;
}

ZMDWORD ZMAttributeManager::GetAttributeFlags(int iType) const {
    ZMAttributeType *type = Type(iType);
    return type ? type->m_Flags : 0;
}

ZMDWORD ZMAttributeManager::ModifyAttributeFlags(int iType, ZMDWORD iAdd, ZMDWORD iRemove) {
    ZMAttributeType *type = Type(iType);
    if (!type)
        return 0;
    // Removal comes first, so a bit in both masks ends up set: flags 0x50 with add 0x20 and remove
    // 0x30 give 0x60. Unlike registration, this does not put 0x10 back when both 0x10 and 0x20 are
    // gone.
    type->m_Flags = iAdd | (type->m_Flags & ~iRemove);
    return type->m_Flags;
}

const char *ZMAttributeManager::GetAttributeDefaultValue(int iType) const {
    ZMAttributeType *type = Type(iType);
    return type ? type->m_DefaultValue : nullptr;
}

void ZMAttributeManager::SetAttributeDefaultValue(int iType, const char *iText) {
    ZMAttributeType *type = Type(iType);
    if (!type)
        return;
    char *previous = type->m_DefaultValue;
    // The copy is made before the old text is freed, so a caller may pass the pointer that
    // GetAttributeDefaultValue returned.
    type->m_DefaultValue = Duplicate(iText);
    FreeText(previous);
}

void ZMAttributeManager::SetAttributeCallbackFunction(int iType, ZMATTRIBUTECALLBACK iCallback,
                                                      void *iArgument) {
    if (ZMAttributeType *type = Type(iType)) {
        type->m_Callback = iCallback;
        type->m_CallbackArgument = iArgument;
    }
}

ZMPluginEntry *ZMAttributeManager::GetAttributeCreatorPlugin(int iType) const {
    ZMAttributeType *type = Type(iType);
    return type ? type->m_CreatorPlugin : nullptr;
}

int ZMAttributeManager::GetCategoryByName(const char *iName) const {
    if (!iName)
        return -1;
    for (int i = 0; i < m_Categories.Size(); ++i)
        if (strcmp(m_Categories[i]->m_Name, iName) == 0)
            return i;
    return -1;
}

const char *ZMAttributeManager::GetCategoryName(int iCategory) const {
    ZMAttributeCategory *category = Category(iCategory);
    return category ? category->m_Name : nullptr;
}

ZMDWORD ZMAttributeManager::GetCategoryFlags(int iCategory) const {
    ZMAttributeCategory *category = Category(iCategory);
    return category ? category->m_Flags : 0;
}

ZMDWORD ZMAttributeManager::GetCategoryFlagsByName(const char *iName) const {
    return GetCategoryFlags(GetCategoryByName(iName));
}

void ZMAttributeManager::SetCategoryName(int iCategory, const char *iName) {
    ZMAttributeCategory *category = Category(iCategory);
    if (!category || !iName)
        return;
    // The old name is kept until the copy exists, as iName may point into it. The category keeps
    // its index, so no type needs correcting.
    char *previous = category->m_Name;
    category->m_Name = Duplicate(iName);
    FreeText(previous);
}

const XObjectPointerArray &ZMAttributeManager::GetAttributeListPtr(int iType) const {
    ZMAttributeType *type = Type(iType);
    if (!type)
        return m_Empty;
    // This is the live list and not a copy. Code that adds or removes the attribute while walking
    // it changes the list underneath itself; PreClearAll copies its list for that reason.
    return CurrentScene() ? type->m_SceneObjects : type->m_Objects;
}

const XObjectPointerArray &ZMAttributeManager::GetGlobalAttributeListPtr(int iType) const {
    ZMAttributeType *type = Type(iType);
    return type ? type->m_Objects : m_Empty;
}

const XObjectPointerArray &ZMAttributeManager::ListOfTypes(const int *iTypes, int iCount, BOOL iGlobal) {
    // Both list-of-types methods fill this one member, so a second call replaces the result that
    // an earlier caller still refers to. Invalid indices are skipped, and a null iTypes gives an
    // empty list.
    m_Result.Resize(0);
    for (int i = 0; iTypes && i < iCount; ++i)
        if (Type(iTypes[i]))
            m_Result += iGlobal ? GetGlobalAttributeListPtr(iTypes[i]) : GetAttributeListPtr(iTypes[i]);
    return m_Result;
}

const XObjectPointerArray &ZMAttributeManager::GetAttributeListOfTypes(const int *iTypes, int iCount) {
    return ListOfTypes(iTypes, iCount, FALSE);
}

const XObjectPointerArray &ZMAttributeManager::GetGlobalAttributeListOfTypes(const int *iTypes, int iCount) {
    return ListOfTypes(iTypes, iCount, TRUE);
}

void ZMAttributeManager::CallCallback(int iType, BOOL iSet, ZMBeObject *iObject) {
    ZMAttributeType *type = Type(iType);
    if (!type || !type->m_Callback)
        return;
    // The callback is code from outside, and an exception from it must not cut short the caller's
    // work, such as the loop in PreClearAll. It is reported on the console when there is a
    // context, and otherwise dropped.
    try {
        type->m_Callback(iType, iSet, iObject, type->m_CallbackArgument);
    } catch (...) {
        const char *name = iObject && iObject->GetName() ? iObject->GetName() : "Unnamed";
        if (m_Context)
            m_Context->OutputToConsoleEx(
                iSet ? "Error Add Attribute Cbk on %s" : "Error Remove Attribute Cbk on %s", name);
    }
}

void ZMAttributeManager::AddObjectToAttributeList(int iType, ZMBeObject *iObject) {
    ZMAttributeType *type = Type(iType);
    if (!type || !iObject)
        return;
    // Private objects are listed whatever scene is current, as in RebuildSceneLists; the two
    // conditions must stay alike or a rebuild would change the list.
    if (iObject->IsInScene(CurrentScene()) || iObject->IsPrivate())
        type->m_SceneObjects.AddIfNotHere(iObject);
    // The callback runs only when the object is new to the full list, so adding it twice notifies
    // once. It comes last, when both lists already show the object, and nothing uses the type
    // afterwards, as the callback may change it.
    if (type->m_Objects.AddIfNotHere(iObject))
        CallCallback(iType, TRUE, iObject);
}

void ZMAttributeManager::RemoveObjectFromAttributeList(int iType, ZMBeObject *iObject) {
    ZMAttributeType *type = Type(iType);
    if (!type)
        return;
    // The object leaves both lists before the callback, which therefore sees the state after the
    // loss. An object that was not listed causes no callback.
    RemoveFirst(type->m_SceneObjects, iObject);
    if (RemoveFirst(type->m_Objects, iObject))
        CallCallback(iType, FALSE, iObject);
}

void ZMAttributeManager::ObjectAddedToScene(ZMObject *iObject, ZMScene *iScene) {
    // Scene lists describe the current scene only, so other scenes are ignored. The class test
    // must precede the cast, because only behavioral objects have attributes.
    if (!iScene || iScene != CurrentScene() || !ZMIsChildClassOf(iObject, ZMCID_BEOBJECT))
        return;
    ZMBeObject *object = static_cast<ZMBeObject *>(iObject);
    for (int i = 0; i < object->GetAttributeCount(); ++i)
        if (ZMAttributeType *type = Type(object->GetAttributeType(i)))
            type->m_SceneObjects.AddIfNotHere(object);
}

// Refills each scene list from the full list. With a null scene the lists stay empty, which fits
// GetAttributeListPtr, as that gives the full list while there is no current scene.
void ZMAttributeManager::RebuildSceneLists(ZMScene *iScene) {
    for (int i = 0; i < m_Types.Size(); ++i) {
        ZMAttributeType *type = m_Types[i];
        if (!type)
            continue;
        ResetList(type->m_SceneObjects);
        for (int o = 0; iScene && o < type->m_Objects.Size(); ++o) {
            ZMBeObject *object = static_cast<ZMBeObject *>(type->m_Objects[o]);
            if (object->IsInScene(iScene) || object->IsPrivate())
                type->m_SceneObjects.PushBack(object);
        }
    }
}

// Adds or removes a batch of objects, given by ID, in the scene lists of the types they carry. No
// callback is made and the full lists stay as they are, because the objects keep their attributes.
void ZMAttributeManager::UpdateSceneLists(ZMScene *iScene, const ZM_ID *iObjectIds, int iCount, BOOL iAdd) {
    if (!iScene || iScene != CurrentScene() || !m_Context)
        return;
    for (int i = 0; iObjectIds && i < iCount; ++i) {
        ZMObject *object = m_Context->GetObject(iObjectIds[i]);
        if (!ZMIsChildClassOf(object, ZMCID_BEOBJECT))
            continue;
        ZMBeObject *holder = static_cast<ZMBeObject *>(object);
        for (int a = 0; a < holder->GetAttributeCount(); ++a) {
            ZMAttributeType *type = Type(holder->GetAttributeType(a));
            if (!type)
                continue;
            if (iAdd)
                type->m_SceneObjects.AddIfNotHere(holder);
            else
                RemoveFirst(type->m_SceneObjects, holder);
        }
    }
}

ZMERROR ZMAttributeManager::SequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    UpdateSceneLists(iScene, iObjectIds, iCount, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMAttributeManager::SequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    UpdateSceneLists(iScene, iObjectIds, iCount, FALSE);
    return ZMERR_OK;
}

ZMDWORD ZMAttributeManager::GetValidFunctionsMask() {
    return kFunctions;
}

BOOL ZMAttributeManager::IsCategoryUsed(int iCategory) const {
    for (int i = 0; i < m_Types.Size(); ++i)
        if (m_Types[i] && m_Types[i]->m_Category == iCategory)
            return TRUE;
    return FALSE;
}

void ZMAttributeManager::RemoveUnusedCategories(ZMDWORD iKeptFlags) {
    // From the back: a removal moves the later categories down.
    for (int i = m_Categories.Size() - 1; i >= 0; --i)
        if (!(m_Categories[i]->m_Flags & iKeptFlags) && !IsCategoryUsed(i))
            RemoveCategory(m_Categories[i]->m_Name);
}

BOOL ZMAttributeManager::IsTypeSaved(int iType) const {
    ZMAttributeType *type = Type(iType);
    // ZM_ATTRIBUTE_NOTSAVED is tested first and overrides the rest, even 0x80 or existing holders.
    // A permanent type without 0x10 or 0x80 is saved only while some object carries it.
    if (!type || (type->m_Flags & ZM_ATTRIBUTE_NOTSAVED))
        return FALSE;
    return (type->m_Flags & (ZM_ATTRIBUTE_SAVEDANYWAY | ZM_ATTRIBUTE_COMPOSITION)) ||
           type->m_Objects.Size() > 0;
}

// Writes both counts, then one presence word per category and per type, followed by the data of
// those that are saved. LoadData reads the same fields in the same order, so a change here needs
// the same change there.
ZMStateChunk *ZMAttributeManager::SaveData(ZMFile *iFile) {
    ZMStateChunk *chunk = ZMCreateStateChunk(kChunkClass, iFile);
    if (!chunk)
        return nullptr;
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkTypes);
    int categoryCount = m_Categories.Size(), typeCount = m_Types.Size();
    chunk->WriteInt(categoryCount);
    chunk->WriteInt(typeCount);
    XBitArray savedTypes, savedCategories;
    // Types are chosen before anything about categories is written, since a category is saved only
    // when a saved type uses it.
    for (int i = 0; i < typeCount; ++i) {
        if (!IsTypeSaved(i))
            continue;
        savedTypes.Set(i);
        ZMAttributeCategory *category = Category(m_Types[i]->m_Category);
        if (category && !(category->m_Flags & ZM_ATTRIBUTECATEGORY_NOTSAVED))
            savedCategories.Set(m_Types[i]->m_Category);
    }
    for (int i = 0; i < categoryCount; ++i) {
        BOOL saved = savedCategories.IsSet(i) != 0;
        // Skipped entries still take a word, so an entry's position in the file equals its index
        // at saving time. With types 0 and 2 saved, the words are 1, 0, 1, and type 2 is still
        // number 2 for the loader.
        chunk->WriteDword(saved);
        if (!saved)
            continue;
        chunk->WriteString(m_Categories[i]->m_Name);
        chunk->WriteDword(m_Categories[i]->m_Flags);
    }
    for (int i = 0; i < typeCount; ++i) {
        BOOL saved = savedTypes.IsSet(i) != 0;
        chunk->WriteDword(saved);
        if (!saved)
            continue;
        const ZMAttributeType *type = m_Types[i];
        chunk->WriteString(type->m_Name.CStr());
        chunk->WriteGuid(type->m_ParameterType);
        // The index is written even when the category itself was left out; LoadData maps such an
        // index to -1.
        chunk->WriteInt(type->m_Category);
        chunk->WriteInt(type->m_CompatibleClass);
        chunk->WriteDword(type->m_Flags);
    }
    m_SavedTypes = savedTypes;
    chunk->CloseChunk();
    return chunk;
}

int ZMAttributeManager::AddLoadedCategory(const char *iName, ZMDWORD iFlags) {
    // Whether the name is new must be found out before AddCategory, after which it would always be
    // known. For a known name the flags passed make no difference, as AddCategory ignores them.
    return AddCategory(iName, GetCategoryByName(iName) < 0 ? LoadedFlags(iFlags) : iFlags);
}

int ZMAttributeManager::RegisterLoadedType(const char *iName, ZMGUID iParameterType,
                                           ZM_CLASSID iCompatibleClass, ZMDWORD iFlags) {
    ZMDWORD flags = GetAttributeTypeByName(iName) < 0 ? LoadedFlags(iFlags) : iFlags;
    return RegisterAttributeType(iName, iParameterType, iCompatibleClass, flags);
}

int ZMAttributeManager::RegisterLoadedAttribute(const char *iName, const char *iCategory,
                                                ZMGUID iParameterType, ZM_CLASSID iCompatibleClass) {
    const int known = GetAttributeTypeByName(iName);
    // With a null name the lookup has already given -1, so this one return serves both cases.
    if (!iName || known >= 0)
        return known;
    int type = RegisterAttributeType(iName, iParameterType, iCompatibleClass, LoadedFlags(0));
    if (iCategory && *iCategory)
        m_Types[type]->m_Category = AddLoadedCategory(iCategory, 0);
    return type;
}

ZMERROR ZMAttributeManager::LoadData(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    // A chunk without this section is not an error; the conversion table then stays as it was.
    if (!iChunk->SeekIdentifier(kChunkTypes))
        return ZMERR_OK;
    int categoryCount = iChunk->ReadInt();
    int typeCount = iChunk->ReadInt();
    // Counts from a file: a damaged one must not size tables beyond its data.
    int words = iChunk->GetDataSize() / 4;
    if (categoryCount < 0 || typeCount < 0 || categoryCount > words || typeCount > words)
        return ZMERR_INVALIDFILE;
    XArrayInt categories;
    categories.Resize(categoryCount);
    for (int i = 0; i < categoryCount && !iChunk->HasReadError(); ++i) {
        // Stays -1 for a category the file left out, so types that name it end up without
        // category.
        categories[i] = -1;
        if (!iChunk->ReadDword())
            continue;
        XString name = iChunk->ReadString();
        ZMDWORD flags = iChunk->ReadDword();
        categories[i] = AddLoadedCategory(name.CStr(), flags);
    }
    m_ConversionTable.Resize(typeCount);
    m_ConversionCount = typeCount;
    // The loop does not stop on a read error, so that every entry of the table is set, with -1 for
    // the types that could not be read.
    for (int i = 0; i < typeCount; ++i) {
        m_ConversionTable[i] = -1;
        if (iChunk->HasReadError() || !iChunk->ReadDword())
            continue;
        XString name = iChunk->ReadString();
        ZMGUID parameterType = iChunk->ReadGuid();
        int category = iChunk->ReadInt();
        ZM_CLASSID compatibleClass = iChunk->ReadInt();
        ZMDWORD flags = iChunk->ReadDword();
        // Translates the file's category index to the current one: if the file's category 2 was
        // merged into category 0 here, a type saved with 2 gets 0. An index outside the file's
        // table gives -1.
        int mapped = category >= 0 && category < categoryCount ? categories[category] : -1;
        int index = RegisterLoadedType(name.CStr(), parameterType, compatibleClass, flags);
        m_ConversionTable[i] = index;
        // For a type already registered, the category is all that is taken from the file; its
        // parameter type, class and flags stay. A permanent type keeps its category too.
        if (!(GetAttributeFlags(index) & ZM_ATTRIBUTE_PERMANENT))
            m_Types[index]->m_Category = mapped;
    }
    // Attribute indices in the objects' chunks refer to the current types
    // before any object reads them.
    ZMFileRemapParameterValues(iFile, ZM_ATTRIBUTEMANAGER_GUID, m_ConversionTable.Begin(), m_ConversionCount);
    return ZMERR_OK;
}

ZMERROR ZMAttributeManager::PostLoad() {
    RemoveUnusedCategories(ZM_ATTRIBUTECATEGORY_KEPT);
    return ZMERR_OK;
}

ZMERROR ZMAttributeManager::PreClearAll() {
    // The table describes the last loaded file, and the types freed below would leave its indices
    // pointing at empty or reused slots.
    m_ConversionTable.Clear();
    m_ConversionCount = 0;
    for (int i = 0; i < m_Types.Size(); ++i) {
        ZMAttributeType *type = m_Types[i];
        if (!type)
            continue;
        // A callback may change the lists it is told about.
        XObjectPointerArray holders = type->m_Objects;
        for (int o = 0; o < holders.Size(); ++o)
            CallCallback(i, FALSE, static_cast<ZMBeObject *>(holders[o]));
        // Read again because a callback may have unregistered the type, which would leave the
        // earlier pointer dangling.
        if (!(type = m_Types[i]))
            continue;
        ResetList(type->m_Objects);
        ResetList(type->m_SceneObjects);
        if (!(type->m_Flags & ZM_ATTRIBUTE_PERMANENT))
            FreeType(i);
    }
    // Must follow the loop: categories used only by the types just freed count as unused from here
    // on, and go even with the kept flag. Those of permanent types stay.
    RemoveUnusedCategories(0);
    return ZMERR_OK;
}
