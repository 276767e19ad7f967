#pragma once
// The registry of attribute types: named, typed tags that behavioral
// objects carry, each with a parameter type for its value, a class of
// compatible objects, flags, a category, a default value text and an
// optional callback told whenever an object gets or loses the attribute.
// For every type it lists the objects that carry it and those of them in
// the current scene. Types and categories a composition uses are saved with
// it and merged back on load. Main thread only.

#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XString.h"

constexpr ZMGUID ZM_ATTRIBUTEMANAGER_GUID(0x3D242466, 0);

class ZMBeObject;
struct ZMPluginEntry;

// Attribute type flags as the core uses them; 0x01 and 0x02 are carried
// and saved only.
enum ZM_ATTRIBUTE_FLAGS : ZMDWORD {
    // The type, and the value parameters of the objects that carry it, are never saved.
    ZM_ATTRIBUTE_NOTSAVED = 0x08,
    // A composition's own type: saved even when no object carries it, destroyed by a clear-all.
    ZM_ATTRIBUTE_COMPOSITION = 0x10,
    // Survives a clear-all (only its object lists are emptied).
    ZM_ATTRIBUTE_PERMANENT = 0x20,
    // Copies of objects do not copy the attribute.
    ZM_ATTRIBUTE_NOTCOPIED = 0x40,
    // Saved even when no object carries it (set by the file while it saves a parameter naming the type).
    ZM_ATTRIBUTE_SAVEDANYWAY = 0x80,
};

// Category flags.
enum ZM_ATTRIBUTECATEGORY_FLAGS : ZMDWORD {
    ZM_ATTRIBUTECATEGORY_NOTSAVED = 0x08,
    // Kept after a load even when no type uses it.
    ZM_ATTRIBUTECATEGORY_KEPT = 0x10,
};

// iSet is 1 when the object got the attribute, 0 when it lost it.
typedef void (*ZMATTRIBUTECALLBACK)(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);

struct ZMAttributeType {
    XString m_Name;
    ZMGUID m_ParameterType;
    // Every object that carries the attribute.
    XObjectPointerArray m_Objects;
    // Those of them in the current scene, and the private ones.
    XObjectPointerArray m_SceneObjects;
    int m_Category = -1;
    ZM_CLASSID m_CompatibleClass = 0;
    ZMATTRIBUTECALLBACK m_Callback = nullptr;
    void *m_CallbackArgument = nullptr;
    // A memory-manager string, or null.
    char *m_DefaultValue = nullptr;
    ZMDWORD m_Flags = 0;
    ZMPluginEntry *m_CreatorPlugin = nullptr;
};

struct ZMAttributeCategory {
    // A memory-manager string.
    char *m_Name = nullptr;
    ZMDWORD m_Flags = 0;
};

class ZMAttributeManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit ZMAttributeManager(ZMContext *iContext);
    ~ZMAttributeManager() override;

    // Types are known by their index, stable until the type is unregistered;
    // freed slots are reused. A name already registered gives its index
    // unchanged; -1 for no name. Flags without 0x10 or 0x20 get 0x10.
    int RegisterAttributeType(const char *iName, ZMGUID iParameterType, ZM_CLASSID iCompatibleClass,
                              ZMDWORD iFlags = 0);
    // Takes the attribute from every object that carries it first.
    void UnregisterAttributeType(int iType);
    void UnregisterAttributeTypeByName(const char *iName);
    // A known name gives its index, flags unchanged; -1 for no name.
    int AddCategory(const char *iName, ZMDWORD iFlags);
    // Types of the category lose it, later categories move down by one; -1
    // for an unknown name, else 0.
    int RemoveCategory(const char *iName);
    // A new name is added with flags 0; no name leaves the type without category.
    void SetAttributeCategory(int iType, const char *iCategory);

    // Type accessors; an invalid index gives the value in brackets.
    int GetAttributeTypeByName(const char *iName) const;
    // Slots, free ones included.
    int GetAttributeCount() const { return m_Types.Size(); }
    BOOL IsAttributeIndexValid(int iType) const;
    // "" for an empty name (null).
    const char *GetAttributeNameByType(int iType) const;
    void SetAttributeNameByType(int iType, const char *iName);
    // (zero GUID)
    void GetAttributeParameterGUID(ZMGUID &oGuid, int iType) const;
    ZMGUID GetAttributeParameterGUID(int iType) const;
    // The parameter manager's type index of the parameter type (-1).
    int GetAttributeParameterType(int iType) const;
    // (-1)
    ZM_CLASSID GetAttributeCompatibleClassId(int iType) const;
    // (0)
    int GetAttributeCategory(int iType) const;
    // (null; null too for a type without category)
    const char *GetAttributeCategoryName(int iType) const;
    // (0)
    ZMDWORD GetAttributeFlags(int iType) const;
    // flags := add | (flags & ~remove); the new flags (0).
    ZMDWORD ModifyAttributeFlags(int iType, ZMDWORD iAdd, ZMDWORD iRemove);
    // (null)
    const char *GetAttributeDefaultValue(int iType) const;
    void SetAttributeDefaultValue(int iType, const char *iText);
    void SetAttributeCallbackFunction(int iType, ZMATTRIBUTECALLBACK iCallback, void *iArgument);
    // (null)
    ZMPluginEntry *GetAttributeCreatorPlugin(int iType) const;

    // Categories; an invalid index gives null or 0.
    int GetCategoryCount() const { return m_Categories.Size(); }
    int GetCategoryByName(const char *iName) const;
    const char *GetCategoryName(int iCategory) const;
    ZMDWORD GetCategoryFlags(int iCategory) const;
    ZMDWORD GetCategoryFlagsByName(const char *iName) const;
    void SetCategoryName(int iCategory, const char *iName);

    // Object lists, owned by the manager and valid until the next change;
    // an invalid index gives an empty list. The plain form gives the holders
    // in the current scene while there is one, else every holder.
    const XObjectPointerArray &GetAttributeListPtr(int iType) const;
    const XObjectPointerArray &GetGlobalAttributeListPtr(int iType) const;
    // The lists of every valid index, one after the other: an object
    // carrying several of the types is listed once per type.
    const XObjectPointerArray &GetAttributeListOfTypes(const int *iTypes, int iCount);
    const XObjectPointerArray &GetGlobalAttributeListOfTypes(const int *iTypes, int iCount);

    // Bookkeeping of the behavioral objects and scene objects.
    void AddObjectToAttributeList(int iType, ZMBeObject *iObject);
    void RemoveObjectFromAttributeList(int iType, ZMBeObject *iObject);
    // The object's scene bit for iScene was newly set.
    void ObjectAddedToScene(ZMObject *iObject, ZMScene *iScene);
    // The scene became current: the scene lists hold its members and the
    // private holders.
    void RebuildSceneLists(ZMScene *iScene);

    // An attribute that a chunk of an older layout names with its category:
    // registered when unknown as the types a loaded file creates (flags
    // 0x13, its category added likewise), else left as it is. Its index; -1
    // for no name.
    int RegisterLoadedAttribute(const char *iName, const char *iCategory, ZMGUID iParameterType,
                                ZM_CLASSID iCompatibleClass);

    // The type indices written by the last save.
    const XBitArray &GetSavedTypes() const { return m_SavedTypes; }
    // The current index of each type index of the last loaded file (-1: not loaded).
    const XArrayInt &GetLoadConversionTable() const { return m_ConversionTable; }

    ZMStateChunk *SaveData(ZMFile *iFile) override;
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PreClearAll() override;
    ZMERROR PostLoad() override;
    ZMERROR SequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) override;
    ZMERROR SequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) override;
    ZMDWORD GetValidFunctionsMask() override;

private:
    ZMAttributeType *Type(int iType) const;
    ZMAttributeCategory *Category(int iCategory) const;
    BOOL IsCategoryUsed(int iCategory) const;
    ZMScene *CurrentScene() const;
    // The type's callback under a catch-all.
    void CallCallback(int iType, BOOL iSet, ZMBeObject *iObject);
    void FreeType(int iType);
    void RemoveUnusedCategories(ZMDWORD iKeptFlags);
    // The scene lists of the object's types, for a sequence of the current scene.
    void UpdateSceneLists(ZMScene *iScene, const ZM_ID *iObjectIds, int iCount, BOOL iAdd);
    BOOL IsTypeSaved(int iType) const;
    // What a loaded file names: created with the file's flags (0x20 taken
    // off, 0x13 added) when unknown, else the existing one.
    int AddLoadedCategory(const char *iName, ZMDWORD iFlags);
    int RegisterLoadedType(const char *iName, ZMGUID iParameterType, ZM_CLASSID iCompatibleClass,
                           ZMDWORD iFlags);
    const XObjectPointerArray &ListOfTypes(const int *iTypes, int iCount, BOOL iGlobal);

    XArray<ZMAttributeType *> m_Types;
    XArray<ZMAttributeCategory *> m_Categories;
    XArrayInt m_ConversionTable;
    int m_ConversionCount = 0;
    XBitArray m_SavedTypes;
    XObjectPointerArray m_Result;
    // What invalid indices answer: always empty.
    XObjectPointerArray m_Empty;
};
