#pragma once
// A drawing surface of one driver: states, transforms, lights, device
// objects named by object indices, drawing and presenting.
//
// This base answers what a context without a device can: it keeps the
// states, matrices, lights, material and viewport it is given, the object
// tables (sized to the rasterizer's index table) with vertex and index
// buffers held in system memory, and says FALSE to everything that needs a
// device. The DirectX 7 and OpenGL contexts override the device operations.
// Callers reach the operations by name only: nothing may depend on where
// the compiler puts them in the virtual table.

#include "foundation/containers/XArray.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class ZMRasterizerDriver;

// Flags of the render-state and texture-stage cache entries.
enum ZM_STATE_ENTRY_FLAGS : DWORD {
    ZMSTATE_VALID = 1,
};

struct ZMStateEntry {
    DWORD Value = 0;
    DWORD Default = 0;
    DWORD Flags = 0; // ZM_STATE_ENTRY_FLAGS
};

// Per-draw counters a context adds to.
struct ZMRasterizerStats {
    DWORD Triangles = 0;
    DWORD Points = 0;
    DWORD Lines = 0;
    DWORD Vertices = 0;
};

class ZMRasterizerContext {
public:
    explicit ZMRasterizerContext(ZMRasterizerDriver *iDriver);
    ZMRasterizerContext(const ZMRasterizerContext &) = delete;
    ZMRasterizerContext &operator=(const ZMRasterizerContext &) = delete;
    // Deletes every object still in the tables.
    virtual ~ZMRasterizerContext();

    // Virtual operations, in slot order.

    virtual BOOL Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp,
                        BOOL iFullscreen, int iRefreshRate, int iZBpp, int iStencilBpp);
    // iFlags: 1 keep the position, 2 keep the size.
    virtual BOOL Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags);
    virtual BOOL Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int iRectCount,
                       const YxRect *iRects);
    virtual BOOL BackToFront();
    virtual BOOL BeginScene();
    virtual BOOL EndScene();
    // Stores the record of slots 0 to 127.
    virtual BOOL SetLight(DWORD iLight, const YxLightParams *iData);
    virtual BOOL EnableLight(DWORD iLight, BOOL iEnable);
    // Keeps the current material and returns FALSE while YXRENDERSTATE_LOCKMATERIAL is non-zero.
    virtual BOOL SetMaterial(const YxMaterialParams *iMaterial);
    virtual BOOL SetViewport(const YxViewportParams *iViewport);
    virtual BOOL SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix);
    // TRUE when nothing has to reach the device (the value is the cached one),
    // FALSE when it changed and is now cached; codes from 256 are FALSE.
    virtual BOOL SetRenderState(DWORD iState, DWORD iValue);
    // TRUE with the cached value; FALSE with the default when never set.
    virtual BOOL GetRenderState(DWORD iState, DWORD *oValue);
    virtual BOOL SetTexture(DWORD iTexture, int iStage = 0);
    // As SetRenderState, per stage; stages from 8 are TRUE and change nothing.
    virtual BOOL SetTextureStageState(int iStage, DWORD iState, DWORD iValue);
    // Unbinds the textures of the stages up to the highest one touched since
    // the last call and resets their states 40, 24 and 11; returns that
    // stage (-1 for none) and forgets it.
    virtual int DisableTextureStages();
    // Reserved: FALSE.
    virtual BOOL Reserved0(DWORD);
    virtual BOOL Reserved1(DWORD);
    virtual BOOL Reserved2(DWORD, DWORD, DWORD);
    virtual BOOL Reserved3(DWORD, DWORD, DWORD);
    virtual BOOL DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                               YxPrimitiveData *iData);
    // Draws the buffer's vertices through DrawPrimitive.
    virtual BOOL DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iStartVertex,
                                 DWORD iVertexCount, WORD *iIndices = nullptr, int iIndexCount = 0);
    virtual BOOL DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iIndexBuffer,
                                   DWORD iMinVertex, DWORD iVertexCount, DWORD iStartIndex, int iIndexCount);
    // iDesc is the description of the kind (ZMTextureDesc, ZMVertexBufferDesc …).
    virtual BOOL CreateObject(DWORD iIndex, DWORD iKind, void *iDesc);
    virtual BOOL DeleteObject(DWORD iIndex, DWORD iKind);
    // Deletes every object of the kinds of the mask; TRUE.
    virtual BOOL FlushObjects(DWORD iKindMask);
    // Grows every object table to the rasterizer's index table.
    virtual void UpdateObjectArrays(ZMRasterizer *iRasterizer, DWORD iKindMask);
    // Level -1: level 0, the others built from it.
    virtual BOOL LoadTexture(DWORD iTexture, const YxImageDesc &iImage, int iMipLevel = -1);
    // Null when absent or not created.
    virtual ZMTextureDesc *GetTextureData(DWORD iTexture);
    virtual BOOL CopyToTexture(DWORD iTexture, const YxRect *iSource, const YxRect *iDestination,
                               int iCubeFace = 0);
    virtual BOOL SetTargetTexture(DWORD iTexture, int iWidth = 0, int iHeight = 0, int iCubeFace = 0,
                                  DWORD iReserved = 0);
    virtual BOOL LoadSprite(DWORD iSprite, const YxImageDesc &iImage);
    virtual ZMSpriteDesc *GetSpriteData(DWORD iSprite);
    virtual BOOL DrawSprite(DWORD iSprite, const YxRect *iSource, const YxRect *iDestination);
    // The first vertex of the range, or null.
    virtual void *LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                                   DWORD iLockFlags);
    virtual BOOL UnlockVertexBuffer(DWORD iVertexBuffer);
    virtual ZMVertexBufferDesc *GetVertexBufferData(DWORD iVertexBuffer);
    virtual BOOL OptimizeVertexBuffer(DWORD iVertexBuffer);
    // Bytes needed or copied.
    virtual int CopyToMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, YxImageDesc &oImage);
    virtual int CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, const YxImageDesc &iImage);
    virtual void *GetImplementationData();
    virtual BOOL TransformVertices(int iVertexCount, YxTransformData *ioData);
    // 0 outside the view, 1 crossing an edge, 2 inside.
    virtual int ComputeBoxVisibility(const YxBbox &iBox, BOOL iWorld, YxRect *oExtents);
    virtual BOOL MakeCurrent(BOOL iOn);
    virtual void SetRetainedMode(BOOL iOn);
    // Null: the whole surface.
    virtual void AddDirtyRect(const YxRect *iRect);
    virtual BOOL RestoreRetainedImage();
    virtual BOOL SetUserClipPlane(DWORD iPlane, const YxVector4 &iEquation);
    virtual BOOL GetUserClipPlane(DWORD iPlane, YxVector4 &oEquation);
    virtual void SetRenderStateDefaults();
    virtual BOOL LoadCubeMapTexture(DWORD iTexture, const YxImageDesc &iImage, int iFace, int iMipLevel = -1);
    // 0 back, 1 left back, 2 right back.
    virtual BOOL SetDrawBuffer(int iBuffer);
    virtual WORD *LockIndexBuffer(DWORD iIndexBuffer, DWORD iStartIndex, DWORD iIndexCount, DWORD iLockFlags);
    virtual BOOL UnlockIndexBuffer(DWORD iIndexBuffer);
    virtual ZMIndexBufferDesc *GetIndexBufferData(DWORD iIndexBuffer);
    // Locks ioData->VertexCount vertices from iStartVertex and describes them in ioData.
    virtual BOOL LockVertexBufferData(DWORD iVertexBuffer, DWORD iStartVertex, YxPrimitiveData *ioData,
                                      DWORD iLockFlags);
    virtual BOOL DrawPrimitiveSubVB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer, DWORD iStartVertex,
                                    DWORD iVertexCount, WORD *iIndices = nullptr, int iIndexCount = 0);
    virtual BOOL DrawPrimitiveSubVBIB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer, DWORD iSubIndexBuffer,
                                      DWORD iMinVertex, DWORD iVertexCount, DWORD iStartIndex,
                                      int iIndexCount);
    virtual BOOL LockSubVertexBuffer(DWORD iSubVertexBuffer, DWORD iStartVertex, YxPrimitiveData *ioData,
                                     DWORD iLockFlags);
    virtual BOOL UnlockSubVertexBuffer(DWORD iSubVertexBuffer);
    virtual ZMSubVertexBufferDesc *GetSubVertexBufferData(DWORD iSubVertexBuffer);
    virtual WORD *LockSubIndexBuffer(DWORD iSubIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                                     DWORD iLockFlags);
    virtual BOOL UnlockSubIndexBuffer(DWORD iSubIndexBuffer);
    virtual ZMSubIndexBufferDesc *GetSubIndexBufferData(DWORD iSubIndexBuffer);
    virtual BOOL LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel, DWORD iLockFlags);
    virtual BOOL UnlockTexture(DWORD iTexture, int iMipLevel);
    // Reserved: FALSE.
    virtual BOOL Reserved4(DWORD, DWORD, DWORD);
    virtual BOOL Reserved5(DWORD, DWORD, DWORD, DWORD);
    virtual BOOL Reserved6(DWORD, DWORD, DWORD);
    virtual BOOL Reserved7(DWORD, DWORD, DWORD, DWORD);
    virtual BOOL Reserved8(DWORD, DWORD, DWORD);
    virtual BOOL Reserved9(DWORD, DWORD, DWORD, DWORD);
    virtual BOOL Reserved10(DWORD, DWORD, DWORD, DWORD);
    virtual void SyncVertexBuffer(ZMVertexBufferDesc *iBuffer);
    virtual void SyncIndexBuffer(ZMIndexBufferDesc *iBuffer);
    virtual BOOL CreateSubVertexBuffer(DWORD iIndex, ZMSubVertexBufferDesc *iDesc);
    virtual BOOL CreateSubIndexBuffer(DWORD iIndex, ZMSubIndexBufferDesc *iDesc);
    // Total bytes; each output may be null.
    virtual float GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                   float *oTextureBytes, float *oSpriteBytes);
    virtual BOOL Flush();

    // What the base keeps.
    ZMRasterizerDriver *GetDriver() const { return m_Driver; }
    ZMRasterizer *GetRasterizer() const { return m_Rasterizer; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    BOOL IsInScene() const { return m_InScene; }
    const YxMatrix &GetWorldMatrix() const { return m_WorldMatrix; }
    const YxMatrix &GetViewMatrix() const { return m_ViewMatrix; }
    const YxMatrix &GetProjectionMatrix() const { return m_ProjectionMatrix; }
    const YxViewportParams &GetViewport() const { return m_Viewport; }
    const YxMaterialParams &GetMaterial() const { return m_Material; }
    // Null for a slot outside 0..127.
    const YxLightParams *GetLight(DWORD iLight) const;
    // Entries of the kind's table (0 for a kind that is not one bit), and its live objects.
    int GetObjectTableSize(DWORD iKind) const;
    int GetObjectCount(DWORD iKind) const;
    BOOL IsRetainedMode() const { return m_RetainedMode; }
    BOOL IsWholeSurfaceDirty() const { return m_WholeSurfaceDirty; }
    const XArray<YxRect> &GetDirtyRects() const { return m_DirtyRects; }

    // Requested by the render engine before Create; read by implementations.
    DWORD m_Antialias = 0;
    // Written by the render engine; used by implementations when presenting.
    BOOL m_WaitVbl = TRUE;
    ZMRasterizerStats *m_Stats;

protected:
    // The cached value of a render state, or its default.
    DWORD RenderStateValue(DWORD iState) const;
    // The objects of the tables, found without a virtual call (textures only once created).
    ZMTextureDesc *TextureObject(DWORD iTexture) const;
    ZMSpriteDesc *SpriteObject(DWORD iSprite) const;
    ZMVertexBufferDesc *VertexBufferObject(DWORD iVertexBuffer) const;
    ZMIndexBufferDesc *IndexBufferObject(DWORD iIndexBuffer) const;
    // The object at the index of the kind's table, or null.
    ZMRasterizerObjectDesc *GetObject(DWORD iIndex, DWORD iKind) const;
    // Stores a new object (owned) at the index, deleting the one there; FALSE
    // (the object deleted) when the index is outside the table.
    BOOL SetObject(DWORD iIndex, DWORD iKind, ZMRasterizerObjectDesc *iObject);

    ZMRasterizerDriver *m_Driver;
    ZMRasterizer *m_Rasterizer;
    int m_PosX = 0;
    int m_PosY = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_Bpp = 0;
    int m_ZBpp = 0;
    int m_StencilBpp = 0;
    YX_PIXELFORMAT m_PixelFormat = UNKNOWN_PF;
    BOOL m_Fullscreen = FALSE;
    int m_RefreshRate = 0;
    YxWindowHandle m_Window = nullptr;
    BOOL m_InScene = FALSE;
    YxMatrix m_WorldMatrix;
    YxMatrix m_ViewMatrix;
    YxMatrix m_ProjectionMatrix;
    YxViewportParams m_Viewport;
    XArray<ZMRasterizerObjectDesc *> m_Objects[ZMRASTERIZER_OBJECTKINDS];
    int m_ObjectCounts[ZMRASTERIZER_OBJECTKINDS] = {};
    YxMaterialParams m_Material;
    YxLightParams m_Lights[YX_LIGHTSLOTS];
    BOOL m_RetainedMode = FALSE;
    BOOL m_WholeSurfaceDirty = FALSE;
    XArray<YxRect> m_DirtyRects;
    ZMStateEntry m_RenderStates[YXRENDERSTATE_COUNT];
    ZMStateEntry m_StageStates[YXTEXTURESTAGE_COUNT][YXTEXTURESTAGESTATE_COUNT];
    int m_HighestStageTouched = -1;
    ZMRasterizerStats m_OwnStats;

private:
    BOOL CreateSystemVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc);
    BOOL CreateSystemIndexBuffer(DWORD iIndex, const ZMIndexBufferDesc &iDesc);
    void DeleteAllObjects(int iBit);
};
