#pragma once
// A grid layer (class ZMCID_LAYER, "Grid Layer"): one 32-bit value per cell
// of its owner grid for one layer type of the grid manager. The values are
// kept row by row (cell x, y at x + y * width) in an array the layer owns;
// they are reset to 0 whenever the owner's size is set again. A layer is
// named after its type, which loading relies on.

#include "engine/core/ZMObject.h"

class ZMGrid;

// One cell value.
typedef ZMDWORD ZMSquare;

enum ZMGRID_LAYER_FORMAT {
    ZMGRID_LAYER_FORMAT_NORMAL = 0,
};

class ZMLayer : public ZMObject {
public:
    ZM_DECLARE_CLASS(ZMLayer)
    // Option 1 "Layer Data", copy mode only.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    explicit ZMLayer(ZMContext *iContext = nullptr, const char *iName = nullptr);
    ~ZMLayer() override;

    // The layer's own visible bit.
    BOOL IsVisible() const override { return (m_Flags & kVisible) != 0; }
    // Null without the grid manager.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    // ZMERR_NOTFOUND without the grid manager.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Forgets an owner being deleted.
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    virtual void SetType(int iType) { m_Type = iType; }
    virtual int GetType() const { return m_Type; }
    virtual void SetFormat(int iFormat) { m_Format = iFormat; }
    virtual int GetFormat() const { return m_Format; }
    // The 32-bit value at iValue into the cell; nothing for a cell outside
    // the owner grid.
    virtual void SetValue(int iX, int iY, void *iValue);
    // The cell's value into iValue; 0 for a cell outside the owner grid.
    virtual void GetValue(int iX, int iY, void *oValue);
    // FALSE, writing nothing, for a cell outside the owner grid.
    virtual BOOL SetValue2(int iX, int iY, void *iValue);
    // FALSE, writing 0, for a cell outside the owner grid.
    virtual BOOL GetValue2(int iX, int iY, void *oValue);
    virtual ZMSquare *GetSquareArray() { return m_Values; }
    // Takes an array made with new[] of width x length values: the layer
    // owns it from now on and frees the one it held.
    virtual void SetSquareArray(ZMSquare *iValues);
    virtual void SetVisible(BOOL iVisible = TRUE);
    // The owner becomes that grid and the values width x length zeros (none
    // without owner).
    virtual void InitOwner(ZM_ID iOwner);
    // The owner only; the values stay.
    virtual void SetOwner(ZM_ID iOwner);
    virtual ZM_ID GetOwner() const;

    // Set by the grid when it shows the values, cleared by every change.
    BOOL IsDisplayUpToDate() const { return m_DisplayUpToDate != 0; }
    void SetDisplayUpToDate() { m_DisplayUpToDate = 1; }
    // The number of cells of the owner grid, 0 without owner.
    int OwnerCellCount() const;
    // The number of values of the square array.
    int GetValueCount() const { return m_ValueCount; }

private:
    static constexpr ZMDWORD kVisible = 1;
    // The index of the cell, -1 outside the owner grid or the values.
    int CellIndex(int iX, int iY) const;
    void ReplaceValues(ZMSquare *iValues, int iCount);

    ZMGrid *m_Owner = nullptr;
    int m_Type = 1;
    int m_Format = ZMGRID_LAYER_FORMAT_NORMAL;
    ZMDWORD m_Flags = kVisible;
    ZMSquare *m_Values = nullptr;
    ZMDWORD m_DisplayUpToDate = 0;
    // The number of values of the array held; an array given by
    // SetSquareArray counts as the owner's size.
    int m_ValueCount = 0;
};
