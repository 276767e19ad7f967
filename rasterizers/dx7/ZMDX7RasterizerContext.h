#pragma once
// A DirectX 7 drawing context: one DirectDraw object with its primary
// surface, a back buffer, a depth buffer and a Direct3D device, windowed
// (the back buffer is blitted into the window) or full screen (exclusive
// mode, flipping). Every operation that reaches DirectDraw or Direct3D holds
// the rasterizer's engine lock.

#include "platform/ddraw7/ddraw7.h"
#include "rasterizers/common/ZMRasterizerContext.h"

class ZMDX7RasterizerDriver;
struct ZMDX7Texture;

// What GetImplementationData gives: the context's runtime objects.
struct ZMDX7ImplementationData {
    ddraw7::Surface *BackBuffer = nullptr;
    ddraw7::Surface *Primary = nullptr;
    ddraw7::Surface *DepthBuffer = nullptr;
    ddraw7::DirectDraw *DirectDraw = nullptr;
    ddraw7::Direct3D *Direct3D = nullptr;
    ddraw7::Clipper *Clipper = nullptr;
    ddraw7::Device *Device = nullptr;
    DWORD Reserved = 0;
    DWORD Version = 0x700;
};

// A vertex buffer of the device (kind 4).
struct ZMDX7VertexBuffer : ZMVertexBufferDesc {
    ZMDX7VertexBuffer() = default;
    ZMDX7VertexBuffer(const ZMDX7VertexBuffer &) = delete;
    ZMDX7VertexBuffer &operator=(const ZMDX7VertexBuffer &) = delete;
    ~ZMDX7VertexBuffer() override;

    ddraw7::VertexBuffer *Buffer = nullptr;
};

// The device's copy of an engine matrix.
ddraw7::Matrix ZMDX7DeviceMatrix(const YxMatrix &iMatrix);

// Depth surfaces kept for drawing into textures, by log2(width) + 16 × log2(height).
constexpr int ZMDX7_TARGETDEPTHS = 256;

class ZMDX7RasterizerContext : public ZMRasterizerContext {
public:
    explicit ZMDX7RasterizerContext(ZMDX7RasterizerDriver *iDriver);
    // Destroys every runtime object and device object.
    ~ZMDX7RasterizerContext() override;

    // FALSE, with nothing left made, when a step fails.
    BOOL Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp, BOOL iFullscreen,
                int iRefreshRate, int iZBpp, int iStencilBpp) override;
    // Raises event 8, then 16 on every return; FALSE when neither the new
    // nor the old size could be made again.
    BOOL Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) override;
    BOOL Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int iRectCount,
               const YxRect *iRects) override;
    // A lost surface raises event 3 and releases the device objects.
    BOOL BackToFront() override;
    BOOL BeginScene() override;
    BOOL EndScene() override;
    // Point lights for parallel ones, cone angles the device takes, and
    // attenuations relative to the range turned into the device's.
    BOOL SetLight(DWORD iLight, const YxLightParams *iData) override;
    BOOL EnableLight(DWORD iLight, BOOL iEnable) override;
    BOOL SetMaterial(const YxMaterialParams *iMaterial) override;
    BOOL SetViewport(const YxViewportParams *iViewport) override;
    // The library's identity matrix set again for the same type reaches the device once.
    BOOL SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) override;
    BOOL SetRenderState(DWORD iState, DWORD iValue) override;
    // State 254 answers the inverse winding.
    BOOL GetRenderState(DWORD iState, DWORD *oValue) override;
    // Through the current frame's dynamic buffer of the vertices' format;
    // with software blending the device's world matrix is the identity for the draw.
    BOOL DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                       YxPrimitiveData *iData) override;
    BOOL DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                         WORD *iIndices = nullptr, int iIndexCount = 0) override;
    // Textures and vertex buffers are the device's; the other kinds are the
    // base's. A texture's description gets the number of levels made.
    BOOL CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) override;
    BOOL SetTexture(DWORD iTexture, int iStage = 0) override;
    // Drawing targets and cube maps take no image here.
    BOOL LoadTexture(DWORD iTexture, const YxImageDesc &iImage, int iMipLevel = -1) override;
    BOOL LoadCubeMapTexture(DWORD iTexture, const YxImageDesc &iImage, int iFace,
                            int iMipLevel = -1) override;
    // A managed texture, or one in another format than the back buffer, is
    // made again as a plain texture in the back buffer's format first.
    BOOL CopyToTexture(DWORD iTexture, const YxRect *iSource, const YxRect *iDestination,
                       int iCubeFace = 0) override;
    // Texture 0 draws into the back buffer again.
    BOOL SetTargetTexture(DWORD iTexture, int iWidth = 0, int iHeight = 0, int iCubeFace = 0,
                          DWORD iReserved = 0) override;
    // Each tile under the source rectangle as a screen quad, with the
    // states a flat picture needs; the depth test is on afterwards.
    BOOL DrawSprite(DWORD iSprite, const YxRect *iSource, const YxRect *iDestination) override;
    // Level 0 of a 2D texture only.
    BOOL LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel, DWORD iLockFlags) override;
    BOOL UnlockTexture(DWORD iTexture, int iMipLevel) override;
    // The depth surfaces of drawing targets count with the textures.
    float GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount, float *oTextureBytes,
                                           float *oSpriteBytes) override;
    // A lock of part of the buffer does not discard it.
    void *LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                           DWORD iLockFlags) override;
    BOOL UnlockVertexBuffer(DWORD iVertexBuffer) override;
    BOOL OptimizeVertexBuffer(DWORD iVertexBuffer) override;
    void SyncVertexBuffer(ZMVertexBufferDesc *iBuffer) override;
    // Blend modes, combine presets and filters become the device's stage states.
    BOOL SetTextureStageState(int iStage, DWORD iState, DWORD iValue) override;
    // The back buffer, or the depth or stencil values of the depth buffer
    // brought to 8 bits, over the rectangle clipped to the surface; the byte
    // count only for an image without pixels.
    int CopyToMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, YxImageDesc &oImage) override;
    // Into the back buffer or the depth buffer, from an image of the clipped rectangle's size and depth.
    int CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, const YxImageDesc &iImage) override;
    // Off releases the copy of the screen under the window.
    void SetRetainedMode(BOOL iOn) override;
    // The copy goes back to the screen under the window; FALSE without one.
    BOOL RestoreRetainedImage() override;
    void *GetImplementationData() override;
    BOOL MakeCurrent(BOOL iOn) override;
    BOOL SetUserClipPlane(DWORD iPlane, const YxVector4 &iEquation) override;
    BOOL GetUserClipPlane(DWORD iPlane, YxVector4 &oEquation) override;
    BOOL SetDrawBuffer(int iBuffer) override;
    BOOL Flush() override;

    BOOL IsBusy() const { return m_Busy; }
    BOOL IsFullscreen() const { return m_Fullscreen; }
    int GetColorBits() const { return m_Bpp; }
    int GetDepthBits() const { return m_ZBpp; }
    int GetStencilBits() const { return m_StencilBpp; }
    YX_PIXELFORMAT GetPixelFormat() const { return m_PixelFormat; }

private:
    BOOL CreateObjects();
    BOOL SetCooperation();
    BOOL CreatePrimary();
    BOOL CreateBackBuffer();
    BOOL CreateClipper();
    BOOL CreateDepthBuffer(int iBits, BOOL iMayRetry);
    BOOL AttachDepthBuffer(const ddraw7::PixelFormat &iFormat);
    void SetInitialStates();
    // Full, or partial (a resize: the DirectDraw object, Direct3D and the
    // primary surface stay).
    void Destroy(BOOL iFull);
    void ReleaseTargetDepths();
    void ReleaseDeviceObjects();
    BOOL ResizeSurfaces(int iX, int iY, int iWidth, int iHeight, DWORD iFlags);
    BOOL SendRenderState(DWORD iState, DWORD iValue);
    ZMDX7VertexBuffer *DeviceVertexBuffer(DWORD iVertexBuffer) const;
    BOOL CreateVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc);
    // The surface of a buffer type, and its rectangle clipped to it; null for none.
    ddraw7::Surface *CopiedSurface(YXBUFFER_TYPE iBuffer, const YxRect *iRect, ddraw7::SurfaceDesc &oDesc,
                                   sys::Rect &oRect) const;
    ZMDX7Texture *DeviceTexture(DWORD iTexture) const;
    BOOL CreateTexture(DWORD iIndex, ZMTextureDesc &ioDesc);
    BOOL MakeTextureSurface(ZMDX7Texture &ioTexture, ddraw7::SurfaceDesc &ioDesc, ddraw7::Surface **oSurface);
    BOOL MakeTargetSurfaces(ZMDX7Texture &ioTexture, int iWidth, int iHeight);
    BOOL MakeTextureTarget(ZMDX7Texture &ioTexture, int iFace);
    void EndTextureTarget();
    // The depth surface kept for targets of the size; null for none.
    ddraw7::Surface *TargetDepth(int iWidth, int iHeight);
    BOOL DrawSpriteTile(const ZMSpriteDesc &iSprite, const ZMSpriteTile &iTile, const YxRect &iSource,
                        const YxRect &iDestination);
    BOOL LoadSurface(const ZMDX7Texture &iTexture, ddraw7::Surface *iTop, const YxImageDesc &iImage,
                     int iMipLevel);
    BOOL SendStageState(int iStage, DWORD iState, DWORD iValue);
    BOOL SendStageStates(int iStage, const DWORD (&iStates)[6]);
    void ForgetStageState(int iStage, DWORD iState);
    BOOL SetMagnification(int iStage, DWORD iValue);
    BOOL SetMinification(int iStage, DWORD iValue);
    BOOL SetBlendMode(int iStage, DWORD iValue);
    BOOL SetCombinePreset(int iStage, DWORD iValue);
    // The screen area retained mode keeps, on the primary surface: the
    // window's rectangle less its scroll bars.
    sys::Rect RetainedArea() const;
    // Clips a rectangle of the copy to what lies over the area, inside the
    // copy and the screen, and gives where that is on the screen; FALSE
    // when nothing is left.
    BOOL RetainedPart(const sys::Rect &iArea, sys::Rect &ioCopy, sys::Rect &oScreen) const;
    // The screen under the window (the dirty parts once it has been copied
    // whole) into the copy, made on first use, then the copy into the back
    // buffer.
    BOOL UpdateRetainedCopy();
    BOOL MakeRetainedCopy();
    ddraw7::Result PresentWindowed();
    ddraw7::Result PresentFullscreen();
    // The driver's DirectDraw device is on a monitor of its own: where that monitor begins.
    void SecondaryMonitorOrigin(int &oX, int &oY) const;

    ZMDX7RasterizerDriver *m_DX7Driver;
    ddraw7::DirectDraw *m_DirectDraw = nullptr;
    ddraw7::Surface *m_Primary = nullptr;
    ddraw7::Surface *m_BackBuffer = nullptr;
    ddraw7::Surface *m_DepthBuffer = nullptr;
    ddraw7::Clipper *m_Clipper = nullptr;
    YxWindowHandle m_SavedParent = nullptr;
    int m_SavedRect[4] = {};
    ddraw7::Device *m_Device = nullptr;
    ddraw7::Direct3D *m_Direct3D = nullptr;
    ZMDX7ImplementationData m_Data;
    BOOL m_Busy = FALSE;
    ddraw7::Surface *m_SavedTarget = nullptr;
    ddraw7::Surface *m_RetainedCopy = nullptr;
    ddraw7::Surface *m_TargetDepths[ZMDX7_TARGETDEPTHS] = {};
    BOOL m_InverseWinding = FALSE;
    // Transform types whose device matrix is the library's identity object.
    DWORD m_IdentityBits = 0;
    // What Create was asked for, which a resize asks again.
    int m_RequestedBpp = 0;
    int m_RequestedZBpp = 0;
    int m_RequestedStencilBpp = 0;
};
