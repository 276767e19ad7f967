#pragma once
// The grid manager of the Grids module: the table of layer types that grid
// layers carry (names, display colours, the parameter type of their
// squares, an attribute type each), the grid classifications, the lookup of
// grids by position, the filling of layers from 3D entities, and the
// renumbering of layer types across save and load, so that a composition
// keeps its meaning in a run that registered the types in another order.

#include "render/entities/ZMGridManager.h"

#include "foundation/math/YxColor.h"

#include <memory>
#include <string>
#include <vector>

class GridPathEngine;
struct YxBbox;
class ZMLayer;

class GridManager : public ZMGridManagerBase, public ZMLayerTypeSaveNumbering {
public:
    // Registers itself with the context, which deletes it.
    explicit GridManager(ZMContext *iContext);

    ZMStateChunk *SaveData(ZMFile *iFile) override;
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PostClearAll() override;
    ~GridManager() override;

    // The path-finding engine's frame step, before behaviors run.
    ZMERROR PreProcess() override;
    ZMERROR OnZMInit() override;
    // A fresh path-finding engine: problems, paths and followers are gone.
    ZMERROR OnReset() override;
    // The engine forgets what belongs to objects about to be deleted.
    int SequenceToBeDeleted(ZM_ID *iIds, int iCount) override;
    ZMERROR PostLoad() override { return ZMERR_OK; }
    ZMERROR PreSave() override;
    ZMDWORD GetValidFunctionsMask() override {
        return ZMGridManagerBase::GetValidFunctionsMask() | ZM_MANAGER_SEQUENCETOBEDELETED;
    }

    int GetLayerTypeFromName(const char *iName) override;
    const char *GetLayerTypeName(int iType) override;
    ZMERROR SetLayerTypeName(int iType, const char *iName) override;
    int RegisterLayerType(const char *iName) override;
    ZMERROR UnregisterLayerType(const char *iName) override;
    int SetLayerTypeGuid(int iType, ZMGUID iGuid) override;
    ZMGUID GetLayerTypeGuid(int iType) override;
    int SetLayerTypeColor(int iType, const YxColor *iColor) override;
    int GetLayerTypeColor(int iType, YxColor *oColor) override;
    int GetLayerTypeCount() override { return static_cast<int>(m_Types.size()); }

    // Null before the first reset.
    GridPathEngine *GetPathFindingEngine() const { return m_Engine.get(); }

    int GetClassificationFromName(const char *iName) override;
    const char *GetClassificationName(int iClassification) override;
    int RegisterClassification(const char *iName) override;
    int GetClassificationCategory() override { return m_ClassificationCategory; }

    const XObjectPointerArray &GetGridArray(int iFlag = GRID_FLAG_SCENE) override;
    ZMGrid *GetNearestGrid(YxVector *iPosition, ZM3dEntity *iReference = nullptr) override;
    ZMGrid *GetPreferredGrid(YxVector *iPosition, ZM3dEntity *iReference = nullptr) override;
    BOOL IsInGrid(ZMGrid *iGrid, YxVector *iPosition, ZM3dEntity *iReference = nullptr) override;
    int GetGridObjectCount(int iFlag = GRID_FLAG_SCENE) override;
    ZMGrid *GetGridObject(int iPosition, int iFlag = GRID_FLAG_SCENE) override;

    void FillGridWithObjectShape(ZM3dEntity *iEntity, int iSolidLayerType, int iShapeLayerType,
                                 void *iFillValue) override;
    void FillGridWithObjectShape(ZM3dEntity *iEntity, int iLayerType, void *iFillValue) override;
    void Reserved() override {}
    void ClearLayerTypes() override;
    void InitLayerTypes() override;

    // The covered squares of every active grid the box overlaps into the
    // solid layer, the rectangle's border into the shape layer; -1: none.
    void FillBoundingBox(const YxBbox &iBox, int iSolidLayerType, int iShapeLayerType, void *iFillValue);
    // The enum, the class, its methods and the global function that give
    // scripts this manager; nothing without a script manager.
    void DeclareToScripts();

    // The save index of the type in the file being saved; 0 outside a save.
    int UseTypeInSavedFile(int iType) override;

private:
    struct LayerType {
        std::string name;
        YxColor color;
        ZMGUID guid;
        int attribute;
    };
    bool IsType(int iType) const { return iType >= 0 && iType < static_cast<int>(m_Types.size()); }
    void AddLayerType(const char *iName, const YxColor &iColor, ZMGUID iGuid);
    void RebuildLayerTypeEnum();
    void FillShape(ZM3dEntity *iEntity, ZMGrid *iGrid, int iX0, int iZ0, int iX1, int iZ1,
                   int iSolidLayerType, int iShapeLayerType, void *iFillValue);
    void FillRect(ZMGrid *iGrid, int iX0, int iZ0, int iX1, int iZ1, int iSolidLayerType, int iShapeLayerType,
                  void *iFillValue);
    // Every record of the file's object table that holds layer-type values,
    // renumbered through the table.
    void RemapLayerTypes(ZMFile *iFile, const int *iTable, int iCount, bool iLoading);

    int m_SaveCounter = 0;
    // One save index per layer type, between PreSave and SaveData only.
    std::vector<int> m_SaveTable;
    int m_GridAttribute = -1;
    int m_ClassificationCategory = -1;
    std::vector<LayerType> m_Types;
    XObjectPointerArray m_NoGrids;
    std::unique_ptr<GridPathEngine> m_Engine;
};

// The context's grid manager, null when none is registered.
GridManager *GridsGetManager(ZMContext *iContext);
