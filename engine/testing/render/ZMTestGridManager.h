#pragma once
// The least grid manager for the tests of grids and layers, which cannot
// use the grid library: layer types by name (index 0 stands for none) with
// a colour and a parameter type each, the classification category, and the
// numbering of the types a saved file uses. It registers itself with the
// context, which deletes it; it also registers the attribute type "Grid"
// and the category "Grid Classification". It has no grid lists, lookups or
// fills: they answer empty.

#include "render/entities/ZMGridManager.h"

#include "foundation/math/YxColor.h"

#include <string>
#include <vector>

class ZMTestGridManager : public ZMGridManagerBase, public ZMLayerTypeSaveNumbering {
public:
    explicit ZMTestGridManager(ZMContext *iContext);

    ZMStateChunk *SaveData(ZMFile *) override { return nullptr; }
    ZMERROR LoadData(ZMStateChunk *, ZMFile *) override { return ZMERR_OK; }
    ZMERROR PostClearAll() override { return ZMERR_OK; }
    ZMERROR PreProcess() override { return ZMERR_OK; }
    ZMERROR OnZMInit() override { return ZMERR_OK; }
    ZMERROR OnReset() override { return ZMERR_OK; }
    ZMERROR PostLoad() override { return ZMERR_OK; }
    ZMERROR PreSave() override { return ZMERR_OK; }

    int GetLayerTypeFromName(const char *iName) override;
    const char *GetLayerTypeName(int iType) override;
    ZMERROR SetLayerTypeName(int iType, const char *iName) override;
    int RegisterLayerType(const char *iName) override;
    ZMERROR UnregisterLayerType(const char *) override { return ZMERR_OK; }
    int SetLayerTypeGuid(int iType, ZMGUID iGuid) override;
    ZMGUID GetLayerTypeGuid(int iType) override;
    int SetLayerTypeColor(int iType, const YxColor *iColor) override;
    int GetLayerTypeColor(int iType, YxColor *oColor) override;
    int GetLayerTypeCount() override { return static_cast<int>(m_Types.size()); }

    int GetClassificationFromName(const char *) override { return -1; }
    const char *GetClassificationName(int) override { return nullptr; }
    int RegisterClassification(const char *) override { return -1; }
    int GetClassificationCategory() override { return m_Category; }

    const XObjectPointerArray &GetGridArray(int) override { return m_NoGrids; }
    ZMGrid *GetNearestGrid(YxVector *, ZM3dEntity *) override { return nullptr; }
    ZMGrid *GetPreferredGrid(YxVector *, ZM3dEntity *) override { return nullptr; }
    BOOL IsInGrid(ZMGrid *, YxVector *, ZM3dEntity *) override { return FALSE; }
    int GetGridObjectCount(int) override { return 0; }
    ZMGrid *GetGridObject(int, int) override { return nullptr; }
    void FillGridWithObjectShape(ZM3dEntity *, int, int, void *) override {}
    void FillGridWithObjectShape(ZM3dEntity *, int, void *) override {}
    void Reserved() override {}
    void ClearLayerTypes() override {}
    void InitLayerTypes() override {}

    int UseTypeInSavedFile(int iType) override;

    // A type of that name and colour, with the given parameter type.
    int AddType(const char *iName, const YxColor &iColor, ZMGUID iGuid = ZMGUID());
    // The types in order of their first use by a saved file.
    const std::vector<int> &GetSavedTypes() const { return m_SavedTypes; }

private:
    struct Type {
        std::string name;
        YxColor color;
        ZMGUID guid;
    };
    bool IsType(int iType) const { return iType >= 1 && iType < static_cast<int>(m_Types.size()); }

    // Entry 0 is no type.
    std::vector<Type> m_Types;
    std::vector<int> m_SavedTypes;
    XObjectPointerArray m_NoGrids;
    int m_Category = -1;
};
