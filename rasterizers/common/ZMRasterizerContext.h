#pragma once
// A drawing surface of one driver: states, transforms, lights, device
// objects named by object indices, drawing and presenting.
//
// This base does, once for every rasterizer, what needs no device: it
// caches render and texture-stage states so that unchanged values never
// reach the device, keeps the matrices with their products, lights,
// material and viewport, holds the object tables (sized to the
// rasterizer's index table) with vertex and index buffers in system
// memory, cuts sprites into texture tiles, sub-allocates shared vertex and
// index buffers, recycles per-format dynamic vertex buffers every third
// frame, and transforms and blends vertices in software. It says FALSE to
// everything that needs a device; the DirectX 7 and OpenGL contexts
// override the device operations and call back into these parts. Callers
// reach the operations by name only: nothing may depend on where the
// compiler puts them in the virtual table.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/memory/YxMemoryManager.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class ZMRasterizerDriver;
class ZMSharedBufferPool;

// Flags of the render-state and texture-stage cache entries.
enum ZM_STATE_ENTRY_FLAGS : DWORD {
    ZMSTATE_VALID = 1,
    // Sets return TRUE and change nothing; cleared when the cache is invalidated.
    ZMSTATE_SKIPPED = 2,
    // Sets return TRUE and change nothing, until SetRenderStateIgnored clears it.
    ZMSTATE_IGNORED = 4,
    // The implementation applies the state itself rather than passing it to the device.
    ZMSTATE_HANDLED = 8,
};

// Which combined matrices are current (UpdateMatrices).
enum ZM_MATRIX_VALIDITY : DWORD {
    ZMMATRIX_WORLDVIEWPROJECTION = 1,
    ZMMATRIX_VIEWPROJECTION = 2,
};

// Frames a draw may still be read by the device: deletions and locks of a
// sub buffer drawn within them wait, and dynamic buffers rotate over them.
constexpr int ZMRASTERIZER_FRAMESLOTS = 3;

struct ZMStateEntry {
    DWORD Value = 0;
    DWORD Default = 0;
    DWORD Flags = 0; // ZM_STATE_ENTRY_FLAGS
};

// A transform mode (GetTransformMode): world matrices premultiplied by the view.
constexpr DWORD ZM_TRANSFORMMODE_VIEWPREMULTIPLIED = 5;

class ZMRasterizerContext {
public:
    explicit ZMRasterizerContext(ZMRasterizerDriver *iDriver);
    ZMRasterizerContext(const ZMRasterizerContext &) = delete;
    ZMRasterizerContext &operator=(const ZMRasterizerContext &) = delete;
    // Hands the dynamic and shared buffers' indices back to the rasterizer
    // and deletes every object still held.
    virtual ~ZMRasterizerContext();

    // Virtual operations, in slot order.

    virtual BOOL Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp,
                        BOOL iFullscreen, int iRefreshRate, int iZBpp, int iStencilBpp);
    // iFlags: 1 keep the position, 2 keep the size.
    virtual BOOL Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags);
    virtual BOOL Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int iRectCount,
                       const YxRect *iRects);
    virtual BOOL BackToFront();
    // Advances the frame counter (unless drawing into a texture) and frees
    // what waited for this frame slot: deferred sub buffers are deleted and
    // the slot's dynamic vertex buffers are emptied.
    virtual BOOL BeginScene();
    virtual BOOL EndScene();
    // Stores the record of slots 0 to 127.
    virtual BOOL SetLight(DWORD iLight, const YxLightParams *iData);
    virtual BOOL EnableLight(DWORD iLight, BOOL iEnable);
    // Keeps the current material and returns FALSE while YXRENDERSTATE_LOCKMATERIAL is non-zero.
    virtual BOOL SetMaterial(const YxMaterialParams *iMaterial);
    virtual BOOL SetViewport(const YxViewportParams *iViewport);
    // World, view, projection and the blending palette (256 + i, i below
    // 256, growing the palette to i + 1 entries); FALSE for the types the
    // base does not keep.
    virtual BOOL SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix);
    // TRUE when nothing has to reach the device (the value is the cached one,
    // or the state is ignored), FALSE when it changed and is now cached;
    // codes from 256 are FALSE and change nothing.
    virtual BOOL SetRenderState(DWORD iState, DWORD iValue);
    // TRUE with the cached value; FALSE with the default when never set.
    virtual BOOL GetRenderState(DWORD iState, DWORD *oValue);
    // Keeps the stage's binding; FALSE, there being no device. An unknown
    // texture or a stage outside 0..7 changes nothing.
    virtual BOOL SetTexture(DWORD iTexture, int iStage = 0);
    // As SetRenderState, per stage; stages from 8 are TRUE and change
    // nothing, state codes from 41 FALSE.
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
    // The indices count from iMinVertex and reach only the iVertexCount vertices from there.
    virtual BOOL DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iIndexBuffer,
                                   DWORD iMinVertex, DWORD iVertexCount, DWORD iStartIndex, int iIndexCount);
    // iDesc is the description of the kind (ZMTextureDesc for textures and
    // sprites, ZMVertexBufferDesc …). The base makes sprites (tiles of
    // textures the implementation creates), buffers in system memory and
    // sub buffers; textures are the device's.
    virtual BOOL CreateObject(DWORD iIndex, DWORD iKind, void *iDesc);
    // Under the engine lock. A texture is first released as drawing target
    // and unbound from its stages; a shared pool's buffer takes its pool
    // along; a sub buffer drawn in the last three frames keeps its range
    // until its frame slot comes round again.
    virtual BOOL DeleteObject(DWORD iIndex, DWORD iKind);
    // Under the engine lock, deletes every object of the kinds of the mask
    // (buffer kinds first take the dynamic buffers, the deferred sub
    // buffers and the shared pools with them); TRUE.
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
    // Loads each tile's texture with its rectangle of the image, which must
    // be at least as large as the sprite.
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
    // Through world, view and projection: homogeneous positions, clip flags
    // and viewport positions (x, y, z / w, 1 / w), each only when asked.
    virtual BOOL TransformVertices(int iVertexCount, YxTransformData *ioData);
    // 0 outside the view, 1 crossing an edge, 2 inside; iWorld: the box is in
    // world space, else in the space of the world matrix.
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
    // Sub buffers: ranges of shared pool buffers. Draws record the frame;
    // a lock of one drawn in the last three frames moves it to a fresh range.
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
    // Starts loading the records a draw of the two sub buffers reads, for a
    // caller that knows its next draws: no call of the device, no effect.
    // Always inlined: a call of a function that only prefetches is dropped.
    [[gnu::always_inline]] void PrefetchSubBuffers(DWORD iSubVertexBuffer, DWORD iSubIndexBuffer) const;
    virtual BOOL LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel, DWORD iLockFlags);
    virtual BOOL UnlockTexture(DWORD iTexture, int iMipLevel);
    // How the device takes world matrices: ZM_TRANSFORMMODE_VIEWPREMULTIPLIED
    // when they are to be sent multiplied by the view matrix; the contexts
    // of this system take them plain (0).
    virtual DWORD GetTransformMode() { return 0; }
    // The texture's top level into the image (converted to the image's
    // format, which gives the pixels), through a read lock; FALSE when the
    // texture cannot be read or the image has no pixels.
    virtual BOOL ReadTextureData(DWORD iTexture, const YxImageDesc &iImage);
    // Brings the device's copy of the texture up to date with what was
    // loaded into it; the texture is loaded whole here, so there is nothing
    // left to do: TRUE for a created texture.
    virtual BOOL UpdateTextureData(DWORD iTexture);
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
    // A range in the first pool of the format and group (flag 8) with room,
    // or in a new pool of at least 5000 vertices (10000 indices).
    virtual BOOL CreateSubVertexBuffer(DWORD iIndex, ZMSubVertexBufferDesc *iDesc);
    virtual BOOL CreateSubIndexBuffer(DWORD iIndex, ZMSubIndexBufferDesc *iDesc);
    // Bytes of the created textures (with their mipmaps) and sprites, as the
    // total; each output may be null.
    virtual float GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount,
                                                   float *oTextureBytes, float *oSpriteBytes);
    virtual BOOL Flush();

    // The base's algorithms, for implementations and the render engine.

    // The vertex buffer of the current frame slot for drawing vertices of
    // the format from memory, holding at least iVertexCount of them; 0 when
    // none can be made. The caller locks from its fill position with no
    // overwrite when the vertices fit, else from 0 with discard, and
    // advances the fill position.
    DWORD GetDynamicVertexBuffer(DWORD iFormat, DWORD iVertexCount, DWORD iVertexSize);
    // The data to draw: with blend weights, indexed blending on (state 167),
    // a blending mode (state 151: 1 to 3 weights, 256 one matrix) and a
    // palette, positions and normals blended into the context's scratch
    // (valid until the next call); otherwise iData itself.
    YxPrimitiveData *ApplyVertexBlending(YxPrimitiveData *iData);
    // Adds a draw to the statistics; iCount is the index count of an indexed
    // draw. Inline: every draw counts.
    void CountPrimitive(YXPRIMITIVETYPE iType, int iCount, int iVertexCount);
    // Recomputes the combined matrices of the bits (ZM_MATRIX_VALIDITY) not yet current.
    void UpdateMatrices(DWORD iBits);
    // The world matrix and the world-view product; the product with the
    // projection is due again. Inline: every entity sets its world.
    void SetWorldMatrix(const YxMatrix &iMatrix) {
        m_WorldMatrix = iMatrix;
        Yx3DMultiplyMatrix(m_WorldViewMatrix, m_ViewMatrix, m_WorldMatrix);
        m_MatrixValidity &= ~DWORD(ZMMATRIX_WORLDVIEWPROJECTION);
    }
    // Every state back to its default and not valid, no stage texture: every next set reaches the device.
    void InvalidateStateCache();
    void SetRenderStateIgnored(DWORD iState, BOOL iOn);
    void SetRenderStateHandled(DWORD iState, BOOL iOn);
    // ZM_STATE_ENTRY_FLAGS of a render state (0 beyond the table).
    DWORD GetRenderStateFlags(DWORD iState) const;
    // The same for the states of a texture stage.
    void SetTextureStageStateIgnored(int iStage, DWORD iState, BOOL iOn);
    DWORD GetTextureStageStateFlags(int iStage, DWORD iState) const;
    // Sets of either cache that were answered from it, and that were not.
    DWORD GetCacheHits() const { return m_CacheHits; }
    DWORD GetCacheMisses() const { return m_CacheMisses; }
    void ResetCacheCounters() { m_CacheHits = m_CacheMisses = 0; }

    // What the base keeps.
    ZMRasterizerDriver *GetDriver() const { return m_Driver; }
    ZMRasterizer *GetRasterizer() const { return m_Rasterizer; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetPosX() const { return m_PosX; }
    int GetPosY() const { return m_PosY; }
    int GetBpp() const { return m_Bpp; }
    int GetZBpp() const { return m_ZBpp; }
    int GetStencilBpp() const { return m_StencilBpp; }
    YX_PIXELFORMAT GetPixelFormat() const { return m_PixelFormat; }
    BOOL IsInScene() const { return m_InScene; }
    const YxMatrix &GetWorldMatrix() const { return m_WorldMatrix; }
    const YxMatrix &GetViewMatrix() const { return m_ViewMatrix; }
    const YxMatrix &GetProjectionMatrix() const { return m_ProjectionMatrix; }
    const YxMatrix &GetWorldViewMatrix() const { return m_WorldViewMatrix; }
    // Current once UpdateMatrices was called with their bit.
    const YxMatrix &GetViewProjectionMatrix() const { return m_ViewProjectionMatrix; }
    const YxMatrix &GetWorldViewProjectionMatrix() const { return m_WorldViewProjectionMatrix; }
    DWORD GetMatrixValidity() const { return m_MatrixValidity; }
    int GetBlendMatrixCount() const { return m_BlendMatrices.Size(); }
    // Palette entry i; the identity beyond the palette.
    const YxMatrix &GetBlendMatrix(int iIndex) const;
    const YxViewportParams &GetViewport() const { return m_Viewport; }
    const YxMaterialParams &GetMaterial() const { return m_Material; }
    // Null for a slot outside 0..127.
    const YxLightParams *GetLight(DWORD iLight) const;
    // Entries of the kind's table (0 for a kind that is not one bit), and its live objects.
    int GetObjectTableSize(DWORD iKind) const;
    int GetObjectCount(DWORD iKind) const;
    // The texture bound to a stage (null for none or a stage outside 0..7).
    ZMTextureDesc *GetStageTexture(int iStage) const;
    // The texture drawn into, 0 for the back buffer.
    DWORD GetTargetTexture() const { return m_TargetTexture; }
    int GetFrameCounter() const { return m_FrameCounter; }
    // Changes whenever an object table or a sub buffer's pool changes, and
    // never takes a value another context had: while it stays the same,
    // every GetSubVertexBufferData and GetSubIndexBufferData answers as before.
    DWORD GetBufferGeneration() const { return m_BufferGeneration; }
    // Vertex pools, index pools.
    int GetSharedPoolCount(BOOL iIndexPools) const { return m_PoolCounts[iIndexPools ? 1 : 0]; }
    BOOL IsRetainedMode() const { return m_RetainedMode; }
    BOOL IsWholeSurfaceDirty() const { return m_WholeSurfaceDirty; }
    const XArray<YxRect> &GetDirtyRects() const { return m_DirtyRects; }

    // Requested by the render engine before Create; read by implementations.
    DWORD m_Antialias = 0;
    // Written by the render engine; used by implementations when presenting.
    BOOL m_WaitVbl = TRUE;
    // Where draws are counted, never null: the context's own counters until
    // the render engine hands it the head of its frame statistics.
    ZMRasterizerStats *m_Stats;

protected:
    // What DisableTextureStages does for one stage: unbind, reset states 40, 24 and 11.
    virtual void ResetTextureStage(int iStage);
    // The cached value of a render state, or its default.
    DWORD RenderStateValue(DWORD iState) const;
    // A new buffer generation: the objects or what GetSub*BufferData reads of them changed.
    void BuffersChanged();
    // The objects of the tables, found without a virtual call (textures only once created).
    ZMTextureDesc *TextureObject(DWORD iTexture) const;
    ZMSpriteDesc *SpriteObject(DWORD iSprite) const;
    ZMVertexBufferDesc *VertexBufferObject(DWORD iVertexBuffer) const;
    ZMIndexBufferDesc *IndexBufferObject(DWORD iIndexBuffer) const;
    // Sub buffers whose shared buffer exists.
    ZMSubVertexBufferDesc *SubVertexBufferObject(DWORD iSubVertexBuffer) const;
    ZMSubIndexBufferDesc *SubIndexBufferObject(DWORD iSubIndexBuffer) const;
    // Keeps the texture (0 none) as the stage's binding: what SetTexture of
    // an implementation calls once the device took it. FALSE, changing
    // nothing, for an unknown texture or a stage outside 0..7.
    BOOL BindStageTexture(DWORD iTexture, int iStage);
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
    YxMatrix m_WorldViewMatrix;
    YxMatrix m_ViewProjectionMatrix;
    YxMatrix m_WorldViewProjectionMatrix;
    DWORD m_MatrixValidity = 0; // ZM_MATRIX_VALIDITY
    XArray<YxMatrix> m_BlendMatrices;
    YxViewportParams m_Viewport;
    XArray<ZMRasterizerObjectDesc *> m_Objects[ZMRASTERIZER_OBJECTKINDS];
    // Live objects, sub buffers waiting for their frame slot included.
    int m_ObjectCounts[ZMRASTERIZER_OBJECTKINDS] = {};
    DWORD m_TargetTexture = 0;
    // Vertex format -> pools, per group (flag 8 of the sub buffer).
    XHashTable<DWORD, XArray<ZMSharedBufferPool *>> m_VertexPools[2];
    XArray<ZMSharedBufferPool *> m_IndexPools[2];
    int m_PoolCounts[2] = {};
    YxMaterialParams m_Material;
    YxLightParams m_Lights[YX_LIGHTSLOTS];
    BOOL m_RetainedMode = FALSE;
    BOOL m_WholeSurfaceDirty = FALSE;
    XArray<YxRect> m_DirtyRects;
    ZMTextureDesc *m_StageTextures[YXTEXTURESTAGE_COUNT] = {};
    // Vertex format -> vertex buffer index, per frame slot.
    XHashTable<DWORD, DWORD> m_DynamicBuffers[ZMRASTERIZER_FRAMESLOTS];
    // Sub buffers deleted (or moved) while the device may still read them, per frame slot.
    XArray<ZMRasterizerObjectDesc *> m_DeferredSubVertexBuffers[ZMRASTERIZER_FRAMESLOTS];
    XArray<ZMRasterizerObjectDesc *> m_DeferredSubIndexBuffers[ZMRASTERIZER_FRAMESLOTS];
    int m_FrameCounter = 0;
    DWORD m_BufferGeneration = 0;
    ZMStateEntry m_RenderStates[YXRENDERSTATE_COUNT];
    ZMStateEntry m_StageStates[YXTEXTURESTAGE_COUNT][YXTEXTURESTAGESTATE_COUNT];
    DWORD m_CacheHits = 0;
    DWORD m_CacheMisses = 0;
    YxPrimitiveData m_BlendData;
    YxScratch m_BlendScratch;
    int m_HighestStageTouched = -1;
    ZMRasterizerStats m_OwnStats;

    // TRUE, the hit counted, when the entry holds the value and is neither
    // skipped nor ignored: a set's first test, which needs no more registers
    // than it takes. CacheState answers every other case.
    BOOL CountedHit(const ZMStateEntry &iEntry, DWORD iValue) {
        if ((iEntry.Flags & (ZMSTATE_VALID | ZMSTATE_SKIPPED | ZMSTATE_IGNORED)) != ZMSTATE_VALID ||
            iEntry.Value != iValue)
            return FALSE;
        ++m_CacheHits;
        return TRUE;
    }
    // TRUE on a hit (or a state skipped or ignored); on a miss the value is
    // cached and FALSE says it must reach the device. Every state of every
    // material goes through here: no call.
    BOOL CacheState(ZMStateEntry &ioEntry, DWORD iValue) {
        if (ioEntry.Flags & (ZMSTATE_SKIPPED | ZMSTATE_IGNORED))
            return TRUE;
        if ((ioEntry.Flags & ZMSTATE_VALID) && ioEntry.Value == iValue) {
            ++m_CacheHits;
            return TRUE;
        }
        ++m_CacheMisses;
        ioEntry.Value = iValue;
        ioEntry.Flags |= ZMSTATE_VALID;
        return FALSE;
    }
    // The same for a stage and state inside the table; a miss raises the highest stage touched.
    BOOL CacheStageState(int iStage, DWORD iState, DWORD iValue) {
        if (CacheState(m_StageStates[iStage][iState], iValue))
            return TRUE;
        if (iStage > m_HighestStageTouched)
            m_HighestStageTouched = iStage;
        return FALSE;
    }

private:
    BOOL CreateSystemVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc);
    BOOL CreateSystemIndexBuffer(DWORD iIndex, const ZMIndexBufferDesc &iDesc);
    BOOL CreateSprite(DWORD iIndex, const ZMTextureDesc &iDesc);
    // Takes the object out of its table and deletes it.
    void RemoveObject(DWORD iIndex, int iBit);
    void DeleteAllObjects(int iBit);
    // Before a texture goes: drawing target released, stage bindings dropped.
    void ReleaseTextureUses(DWORD iIndex, ZMTextureDesc *iTexture);
    // The frame slot of the current frame.
    int FrameSlot() const;
    // Whether the device may still read what was drawn in that frame.
    BOOL DrawnRecently(DWORD iFrame) const;
    // The frame a sub buffer that was never drawn counts as drawn in.
    DWORD NeverDrawnFrame() const;
    void DeleteDeferred(XArray<ZMRasterizerObjectDesc *> &ioDeferred, int iBit);
    void DeleteAllDeferred();
    void ReleaseDynamicBuffers();
    ZMSharedBufferPool *NewVertexPool(const ZMSubVertexBufferDesc &iDesc, DWORD iVertexSize);
    ZMSharedBufferPool *NewIndexPool(const ZMSubIndexBufferDesc &iDesc);
    // The pool of the kind whose buffer has that index, or null.
    ZMSharedBufferPool *FindPool(DWORD iBuffer, DWORD iKind) const;
    // Detaches the pool's sub buffers, drops the pool and deletes it (its buffer stays).
    void DeletePool(ZMSharedBufferPool *iPool);
    // Deletes the buffers of every pool, and so the pools, and hands their indices back.
    void ReleaseAllPools();
    // Moves the sub buffer in the slot to a fresh range, the old range
    // waiting for the current frame slot; the object in the slot after it.
    ZMRasterizerObjectDesc *RenewSubBuffer(DWORD iIndex, int iBit);
};

// The lookups of every draw, without calls.
inline ZMRasterizerObjectDesc *ZMRasterizerContext::GetObject(DWORD iIndex, DWORD iKind) const {
    const int bit = ZMObjectKindBit(iKind);
    if (bit < 0 || iIndex >= DWORD(m_Objects[bit].Size()))
        return nullptr;
    return m_Objects[bit][int(iIndex)];
}

inline void ZMRasterizerContext::CountPrimitive(YXPRIMITIVETYPE iType, int iCount, int iVertexCount) {
    switch (iType) {
    case YXPRIMITIVE_POINTLIST:
        m_Stats->Points += DWORD(iVertexCount);
        break;
    case YXPRIMITIVE_LINELIST:
        m_Stats->Lines += DWORD(iCount / 2);
        break;
    case YXPRIMITIVE_LINESTRIP:
        if (iCount > 1)
            m_Stats->Lines += DWORD(iCount - 1);
        break;
    case YXPRIMITIVE_TRIANGLELIST:
        m_Stats->Triangles += DWORD(iCount / 3);
        break;
    case YXPRIMITIVE_TRIANGLESTRIP:
    case YXPRIMITIVE_TRIANGLEFAN:
        if (iCount > 2)
            m_Stats->Triangles += DWORD(iCount - 2);
        break;
    }
    m_Stats->Vertices += DWORD(iVertexCount);
}

[[gnu::always_inline]] inline void ZMRasterizerContext::PrefetchSubBuffers(DWORD iSubVertexBuffer,
                                                                           DWORD iSubIndexBuffer) const {
    __builtin_prefetch(GetObject(iSubVertexBuffer, ZMRASTERIZER_SUBVERTEXBUFFER));
    __builtin_prefetch(GetObject(iSubIndexBuffer, ZMRASTERIZER_SUBINDEXBUFFER));
}

inline ZMTextureDesc *ZMRasterizerContext::TextureObject(DWORD iTexture) const {
    ZMTextureDesc *texture = static_cast<ZMTextureDesc *>(GetObject(iTexture, ZMRASTERIZER_TEXTURE));
    return texture && (texture->Flags & ZMTEXTURE_CREATED) ? texture : nullptr;
}

inline ZMSpriteDesc *ZMRasterizerContext::SpriteObject(DWORD iSprite) const {
    return static_cast<ZMSpriteDesc *>(GetObject(iSprite, ZMRASTERIZER_SPRITE));
}

inline ZMVertexBufferDesc *ZMRasterizerContext::VertexBufferObject(DWORD iVertexBuffer) const {
    return static_cast<ZMVertexBufferDesc *>(GetObject(iVertexBuffer, ZMRASTERIZER_VERTEXBUFFER));
}

inline ZMIndexBufferDesc *ZMRasterizerContext::IndexBufferObject(DWORD iIndexBuffer) const {
    return static_cast<ZMIndexBufferDesc *>(GetObject(iIndexBuffer, ZMRASTERIZER_INDEXBUFFER));
}
