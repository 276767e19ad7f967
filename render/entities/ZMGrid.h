#pragma once
// The grid (class ZMCID_GRID): a 3D entity laying width x length square
// cells over the ground. The cells are the grid's local unit squares on X
// and Z (so the cell size is the X and Z scale), and its local Y axis,
// scaled by the height validity, bounds the heights the grid applies to.
// A grid holds layers of typed cell values; the types belong to the grid
// manager of path finding. For authoring, a shown grid builds a mesh, two
// materials and a texture of its own showing its outline and its layers'
// values in colour; they are never saved.

#include "engine/core/ZMObjectArrays.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLayer.h"

class ZMMesh;
class ZMTexture;

enum ZM_GRIDORIENTATION {
    ZMGRID_FREE = 0,
    ZMGRID_XZ = 1,
    ZMGRID_XY = 2,
    ZMGRID_YZ = 3,
};

// The largest width and length of a grid.
constexpr int ZMGRID_MAXSIZE = 128;

class ZMGrid : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMGrid *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_GRID) ? static_cast<ZMGrid *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMGrid)
    // Option 1 "Layers", copy mode only.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    explicit ZMGrid(ZMContext *iContext = nullptr, const char *iName = nullptr);

    // Showing a hidden grid builds its display, hiding it destroys it.
    void Show(ZM_OBJECT_SHOWOPTION iShow = ZMSHOW) override;
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void PostLoad() override;
    // Forgets a display mesh being deleted.
    void CheckPreDeletion() override;
    // Drops the ids of layers that no longer exist.
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // Rebuilds the display when a layer changed since it was built.
    BOOL Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) override;
    // The local box is the cells with the height validity: (0, 0, 0) to (width, 1, length).
    void UpdateBox(BOOL iWorld = TRUE) override;

    // The display's mesh, materials and texture; only the mesh becomes
    // current again when they exist.
    virtual void ConstructMeshTexture(float iOpacity = 0.5f);
    // Destroys the display; returns at once while the context destroys all
    // its objects.
    virtual ZMERROR DestroyMeshTexture();
    // Active in the context's current scene.
    virtual BOOL IsActive();
    virtual void SetHeightValidity(float iHeight);
    virtual float GetHeightValidity();
    virtual int GetWidth() const { return m_Width; }
    virtual int GetLength() const { return m_Length; }
    // Width and length are brought into 1 ... 128 (a console line for a
    // value above 128), the scale makes the grid sizeX by sizeY, and every
    // layer is reset to zeros at the new size.
    virtual void SetDimensions(int iWidth, int iLength, float iSizeX, float iSizeY);
    // The cell (local X and Z truncated) of a world position; returns its local Y.
    virtual float Get2dCoordsFrom3dPos(const YxVector *iPosition, int *oX, int *oY);
    // The world position of the cell's centre on the ground.
    virtual void Get3dPosFrom2dCoords(YxVector *oPosition, int iX, int iY);
    // Classifications are attributes: 0, or ZMERR_NOTFOUND when refused.
    virtual ZMERROR AddClassification(const char *iName);
    virtual ZMERROR AddClassification(int iClassification);
    virtual ZMERROR RemoveClassification(const char *iName);
    virtual ZMERROR RemoveClassification(int iClassification);
    // TRUE when the entity's last attribute of the grid manager's
    // classification category that the grid also carries exists.
    virtual BOOL HasCompatibleClass(ZM3dEntity *iEntity);
    virtual void SetGridPriority(int iPriority) { m_GridPriority = iPriority; }
    virtual int GetGridPriority() const { return m_GridPriority; }
    virtual void SetOrientationMode(ZM_GRIDORIENTATION iMode) { m_Orientation = iMode; }
    virtual ZM_GRIDORIENTATION GetOrientationMode() const { return m_Orientation; }
    // Null without grid manager, for an unnamed or present type, or a
    // format other than ZMGRID_LAYER_FORMAT_NORMAL.
    virtual ZMLayer *AddLayer(const char *iTypeName = nullptr, int iFormat = ZMGRID_LAYER_FORMAT_NORMAL);
    virtual ZMLayer *AddLayer(int iType, int iFormat = ZMGRID_LAYER_FORMAT_NORMAL);
    virtual ZMLayer *GetLayer(const char *iTypeName);
    virtual ZMLayer *GetLayer(int iType);
    virtual int GetLayerCount() const { return m_Layers.Size(); }
    virtual ZMLayer *GetLayerByIndex(int iIndex);
    // ZMERR_NOTFOUND without grid manager or such a layer.
    virtual ZMERROR RemoveLayer(const char *iTypeName);
    virtual ZMERROR RemoveLayer(int iType);
    virtual ZMERROR RemoveAllLayers();

    ZMMesh *GetDisplayMesh() const { return m_DisplayMesh; }

private:
    void BuildDisplayObjects(float iOpacity);
    void PaintCells(ZMTexture *iTexture);

    XObjectArray m_Layers;
    int m_Width = 0;
    int m_Length = 0;
    int m_GridPriority = 0;
    ZM_GRIDORIENTATION m_Orientation = ZMGRID_FREE;
    ZMMesh *m_DisplayMesh = nullptr;
};
