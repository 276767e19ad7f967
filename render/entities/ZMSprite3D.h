#pragma once
// The 3D sprite (class ZMCID_SPRITE3D): a textured rectangle in 3D space
// without mesh. Its size and pivot are its local box; it shows a rectangle
// of its material's texture and may turn towards the viewpoint before each
// frustum test (billboard, or about the world X or Y axis only). It draws as
// one four-vertex fan, or goes into the render context's sprite batches.

#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

class ZMMaterial;

enum YXSPRITE3D_TYPE : int {
    YXSPRITE3D_BILLBOARD = 0,
    YXSPRITE3D_XROTATE = 1,
    YXSPRITE3D_YROTATE = 2,
    YXSPRITE3D_ORIENTABLE = 3,
};

class ZMSprite3D : public ZM3dEntity {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMSprite3D *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_SPRITE3D) ? static_cast<ZMSprite3D *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMSprite3D)
    // Option 1 "Material" in the copy, delete and save modes.
    static const char *GetDependencies(int iOption, int iMode);
    static int GetDependenciesCount(int iMode);

    // A 2 x 2 square centred on the position, with the whole texture.
    explicit ZMSprite3D(ZMContext *iContext = nullptr, const char *iName = nullptr);

    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;
    // Visible and with a material.
    BOOL NeedsRendering() override;
    BOOL RendersLast() override;
    // The orientation of the mode is applied first.
    BOOL IsInViewFrustrum(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags = 0) override;
    BOOL Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) override;
    // Hits on the rectangle's plane, inside the rectangle, on an opaque texel.
    int RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                        ZM3dEntity *iReference = nullptr,
                        ZM_RAYINTERSECTION iOptions = ZMRAYINTERSECTION_DEFAULT) override;
    void UpdateBox(BOOL iWorld = TRUE) override;
    // The box is the rectangle: nothing changes.
    BOOL SetBoundingBox(const YxBbox *iBox, BOOL iLocal = FALSE) override;

    virtual void SetMaterial(ZMMaterial *iMaterial) { m_Material = iMaterial; }
    virtual ZMMaterial *GetMaterial() { return m_Material; }
    virtual void SetSize(const Yx2DVector &iSize);
    virtual void GetSize(Yx2DVector &oSize);
    // In half sizes: (0, 0) centres the rectangle, (1, 1) puts the position at its bottom-left corner.
    virtual void SetOffset(const Yx2DVector &iOffset);
    virtual void GetOffset(Yx2DVector &oOffset) { oOffset = m_Offset; }
    virtual void SetUVMapping(const YxRect &iRect) { m_UVMapping = iRect; }
    virtual void GetUVMapping(YxRect &oRect) { oRect = m_UVMapping; }
    virtual void SetMode(YXSPRITE3D_TYPE iMode) { m_Mode = iMode; }
    virtual YXSPRITE3D_TYPE GetMode() { return m_Mode; }

private:
    void BuildBox(const Yx2DVector &iSize);
    void Orient(ZM2_3D::ZMRenderContext *iContext);
    void DrawQuad(ZM2_3D::ZMRenderContext *iContext);
    void RecordDrawn(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags);

    ZMMaterial *m_Material = nullptr;
    YXSPRITE3D_TYPE m_Mode = YXSPRITE3D_BILLBOARD;
    Yx2DVector m_Offset;
    YxRect m_UVMapping{0.0f, 0.0f, 1.0f, 1.0f};
};
