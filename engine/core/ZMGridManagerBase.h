#pragma once
// The grid and path-finding manager as the engine sees it. The grid library
// implements it; everything outside that library reaches the grids through
// this interface, found among the context's managers.

#include "engine/core/ZMBaseManager.h"
#include "foundation/containers/XArray.h"

class ZM3dEntity;
class ZMGrid;
struct YxColor;
struct YxVector;

// Which grids the grid lists hold.
enum GRID_FLAG {
    // The grids of the current scene (every grid without one).
    GRID_FLAG_SCENE = 0,
    // Every grid.
    GRID_FLAG_LEVEL = 1,
};

class ZMGridManagerBase : public ZMBaseManager {
public:
    ZMGridManagerBase(ZMContext *iContext, ZMGUID iGuid, const char *iName)
        : ZMBaseManager(iContext, iGuid, iName) {}

    // The callbacks every grid manager handles.
    ZMStateChunk *SaveData(ZMFile *iFile) override = 0;
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override = 0;
    ZMERROR PostClearAll() override = 0;
    ZMERROR PreProcess() override = 0;
    ZMERROR OnZMInit() override = 0;
    ZMERROR OnReset() override = 0;
    ZMERROR PostLoad() override = 0;
    ZMERROR PreSave() override = 0;
    // PreProcess, PostClearAll, OnZMInit, PreSave, OnReset and PostLoad.
    ZMDWORD GetValidFunctionsMask() override {
        return ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTCLEARALL | ZM_MANAGER_ONZMINIT | ZM_MANAGER_PRESAVE |
               ZM_MANAGER_ONRESET | ZM_MANAGER_POSTLOAD;
    }

    // Layer types, numbered from 0 (the invalid type, never found by name).
    virtual int GetLayerTypeFromName(const char *iName) = 0;
    virtual const char *GetLayerTypeName(int iType) = 0;
    virtual ZMERROR SetLayerTypeName(int iType, const char *iName) = 0;
    virtual int RegisterLayerType(const char *iName) = 0;
    virtual ZMERROR UnregisterLayerType(const char *iName) = 0;
    virtual int SetLayerTypeGuid(int iType, ZMGUID iGuid) = 0;
    virtual ZMGUID GetLayerTypeGuid(int iType) = 0;
    virtual int SetLayerTypeColor(int iType, const YxColor *iColor) = 0;
    virtual int GetLayerTypeColor(int iType, YxColor *oColor) = 0;
    virtual int GetLayerTypeCount() = 0;

    // Grid classifications: attribute types of their own category.
    virtual int GetClassificationFromName(const char *iName) = 0;
    virtual const char *GetClassificationName(int iClassification) = 0;
    virtual int RegisterClassification(const char *iName) = 0;
    virtual int GetClassificationCategory() = 0;

    // The grids and the lookups by position; a null reference entity means
    // world coordinates.
    virtual const XObjectPointerArray &GetGridArray(int iFlag = GRID_FLAG_SCENE) = 0;
    virtual ZMGrid *GetNearestGrid(YxVector *iPosition, ZM3dEntity *iReference = nullptr) = 0;
    virtual ZMGrid *GetPreferredGrid(YxVector *iPosition, ZM3dEntity *iReference = nullptr) = 0;
    virtual BOOL IsInGrid(ZMGrid *iGrid, YxVector *iPosition, ZM3dEntity *iReference = nullptr) = 0;
    virtual int GetGridObjectCount(int iFlag = GRID_FLAG_SCENE) = 0;
    virtual ZMGrid *GetGridObject(int iPosition, int iFlag = GRID_FLAG_SCENE) = 0;

    // Fills the grids' layers under the entity with the value.
    virtual void FillGridWithObjectShape(ZM3dEntity *iEntity, int iSolidLayerType, int iShapeLayerType,
                                         void *iFillValue) = 0;
    virtual void FillGridWithObjectShape(ZM3dEntity *iEntity, int iLayerType, void *iFillValue) = 0;
    virtual void Reserved() = 0;
    virtual void ClearLayerTypes() = 0;
    virtual void InitLayerTypes() = 0;
};
