#pragma once
// A rasterizer for tests: its drivers are scripted (names, hardware word,
// capabilities, display modes, texture formats), and the rasterizer, its
// drivers and its contexts write every operation they receive, in order and
// with its arguments, to a log shared by a test, then do what the base
// classes do. What only a device could do (clearing, presenting, drawing,
// textures) succeeds unless the test makes that operation fail; the log
// keeps copies of the matrices, lights, material, viewport and of the
// vertices and indices every draw describes.
//
// Declare the log before the rasterizer so that it outlives it.

#include "rasterizers/common/ZMRasterizer.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

#include <set>
#include <string>
#include <type_traits>
#include <vector>

// The vertices of one draw, interleaved in the format their flags name.
struct ZMRecordedVertices {
    DWORD flags = 0;  // the draw's vertex data flags
    DWORD format = 0; // ZMGetVertexFormat of the flags
    int stride = 0;
    int count = 0;
    std::vector<BYTE> bytes;
    std::vector<WORD> indices;

    // The copy described as strided arrays (valid while the record lives).
    YxPrimitiveData Data() const;
};

struct ZMRasterizerCall {
    const void *receiver = nullptr; // the rasterizer, driver or context
    std::string name;
    std::vector<DWORD> args; // floats as their bits, pointers as addresses
    BOOL result = FALSE;
    // State sets: whether the value had to reach the device.
    BOOL reachedDevice = FALSE;
    YxMatrix matrix;
    YxLightParams light;
    YxMaterialParams material;
    YxViewportParams viewport;
    ZMRecordedVertices vertices;
    // Texture loads: the image as given, and a copy of its pixels.
    YxImageDesc image;
    std::vector<BYTE> pixels;
};

class ZMRasterizerCallLog {
public:
    // Returns the position of the call, which later calls do not move.
    size_t Add(ZMRasterizerCall iCall) {
        m_Calls.push_back(std::move(iCall));
        return m_Calls.size() - 1;
    }
    ZMRasterizerCall &At(size_t iPosition) { return m_Calls[iPosition]; }
    const std::vector<ZMRasterizerCall> &GetCalls() const { return m_Calls; }
    // The names of the operations received, in order.
    std::vector<std::string> Names() const;
    int Count(const std::string &iName) const;
    // The last call of that name, or null.
    const ZMRasterizerCall *Last(const std::string &iName) const;
    void Clear() { m_Calls.clear(); }

    // The operations of that name return FALSE (null, 0) from now on.
    void FailOn(const std::string &iName) { m_Failing.insert(iName); }
    void SucceedOn(const std::string &iName) { m_Failing.erase(iName); }
    BOOL Fails(const std::string &iName) const { return m_Failing.count(iName) != 0; }

private:
    std::vector<ZMRasterizerCall> m_Calls;
    std::set<std::string> m_Failing;
};

// What one scripted driver says of itself.
struct ZMRecordingDriverScript {
    std::string name = "Recording Driver";
    BOOL hardware = TRUE;
    DWORD driverIndex = 0;
    ZM3dCapabilities caps3D;
    ZM2dCapabilities caps2D;
    std::vector<ZMDisplayMode> modes;
    // Each becomes a usable texture format with the pixel format's layout.
    std::vector<YX_PIXELFORMAT> textureFormats;
};

class ZMRecordingRasterizer : public ZMRasterizer {
public:
    explicit ZMRecordingRasterizer(ZMRasterizerCallLog *iLog,
                                   std::vector<ZMRecordingDriverScript> iDrivers = {});
    ~ZMRecordingRasterizer() override;

    // Builds one driver per script.
    BOOL Start(YxWindowHandle iWindow) override;
    void Close() override;
    DWORD CreateObjectIndex(DWORD iKind, BOOL iNotify = TRUE) override;
    BOOL ReleaseObjectIndex(DWORD iIndex, DWORD iKind, BOOL iNotify = TRUE) override;

    ZMRasterizerCallLog *GetLog() const { return m_Log; }

    // A rasterizer information record whose create function makes a
    // recording rasterizer with the log and scripts given here, stores the
    // engine lock and starts it (null when Start fails).
    static void Prepare(ZMRasterizerCallLog *iLog, std::vector<ZMRecordingDriverScript> iDrivers);
    static void FillInfo(ZMRasterizerInfo *oInfo);

private:
    ZMRasterizerCallLog *m_Log;
    std::vector<ZMRecordingDriverScript> m_Scripts;
};

class ZMRecordingRasterizerDriver : public ZMRasterizerDriver {
public:
    ZMRecordingRasterizerDriver(ZMRecordingRasterizer *iOwner, const ZMRecordingDriverScript &iScript);

    ZMRasterizerContext *CreateContext() override;
    BOOL DestroyContext(ZMRasterizerContext *iContext) override;

private:
    ZMRasterizerCallLog *m_Log;
};

class ZMRecordingRasterizerContext : public ZMRasterizerContext {
public:
    ZMRecordingRasterizerContext(ZMRasterizerDriver *iDriver, ZMRasterizerCallLog *iLog);
    ~ZMRecordingRasterizerContext() override;

    BOOL Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp, BOOL iFullscreen,
                int iRefreshRate, int iZBpp, int iStencilBpp) override;
    BOOL Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) override;
    BOOL Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int iRectCount,
               const YxRect *iRects) override;
    BOOL BackToFront() override;
    BOOL BeginScene() override;
    BOOL EndScene() override;
    BOOL SetLight(DWORD iLight, const YxLightParams *iData) override;
    BOOL EnableLight(DWORD iLight, BOOL iEnable) override;
    BOOL SetMaterial(const YxMaterialParams *iMaterial) override;
    BOOL SetViewport(const YxViewportParams *iViewport) override;
    BOOL SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) override;
    DWORD GetTransformMode() override { return m_TransformMode; }
    BOOL SetRenderState(DWORD iState, DWORD iValue) override;
    BOOL GetRenderState(DWORD iState, DWORD *oValue) override;
    BOOL SetTexture(DWORD iTexture, int iStage = 0) override;
    BOOL SetTextureStageState(int iStage, DWORD iState, DWORD iValue) override;
    int DisableTextureStages() override;
    BOOL DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                       YxPrimitiveData *iData) override;
    BOOL DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                         WORD *iIndices = nullptr, int iIndexCount = 0) override;
    BOOL DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iIndexBuffer, DWORD iMinVertex,
                           DWORD iVertexCount, DWORD iStartIndex, int iIndexCount) override;
    // Textures are the device's: made here as a copy of the description.
    BOOL CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) override;
    BOOL DeleteObject(DWORD iIndex, DWORD iKind) override;
    BOOL FlushObjects(DWORD iKindMask) override;
    void UpdateObjectArrays(ZMRasterizer *iRasterizer, DWORD iKindMask) override;
    BOOL LoadTexture(DWORD iTexture, const YxImageDesc &iImage, int iMipLevel = -1) override;
    BOOL CopyToTexture(DWORD iTexture, const YxRect *iSource, const YxRect *iDestination,
                       int iCubeFace = 0) override;
    // On success the texture (0: the back buffer) is the one drawn into.
    BOOL SetTargetTexture(DWORD iTexture, int iWidth = 0, int iHeight = 0, int iCubeFace = 0,
                          DWORD iReserved = 0) override;
    BOOL LoadSprite(DWORD iSprite, const YxImageDesc &iImage) override;
    BOOL DrawSprite(DWORD iSprite, const YxRect *iSource, const YxRect *iDestination) override;
    void *LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                           DWORD iLockFlags) override;
    BOOL UnlockVertexBuffer(DWORD iVertexBuffer) override;
    WORD *LockIndexBuffer(DWORD iIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                          DWORD iLockFlags) override;
    BOOL UnlockIndexBuffer(DWORD iIndexBuffer) override;
    BOOL LockVertexBufferData(DWORD iVertexBuffer, DWORD iStartVertex, YxPrimitiveData *ioData,
                              DWORD iLockFlags) override;
    BOOL SetUserClipPlane(DWORD iPlane, const YxVector4 &iEquation) override;
    BOOL LoadCubeMapTexture(DWORD iTexture, const YxImageDesc &iImage, int iFace,
                            int iMipLevel = -1) override;
    BOOL Flush() override;

    // The rest log and answer as the base.
    BOOL Reserved0(DWORD i1) override;
    BOOL Reserved1(DWORD i1) override;
    BOOL Reserved2(DWORD i1, DWORD i2, DWORD i3) override;
    BOOL Reserved3(DWORD i1, DWORD i2, DWORD i3) override;
    ZMTextureDesc *GetTextureData(DWORD iTexture) override;
    ZMSpriteDesc *GetSpriteData(DWORD iSprite) override;
    ZMVertexBufferDesc *GetVertexBufferData(DWORD iVertexBuffer) override;
    BOOL OptimizeVertexBuffer(DWORD iVertexBuffer) override;
    int CopyToMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, YxImageDesc &oImage) override;
    int CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, const YxImageDesc &iImage) override;
    void *GetImplementationData() override;
    BOOL TransformVertices(int iVertexCount, YxTransformData *ioData) override;
    int ComputeBoxVisibility(const YxBbox &iBox, BOOL iWorld, YxRect *oExtents) override;
    BOOL MakeCurrent(BOOL iOn) override;
    void SetRetainedMode(BOOL iOn) override;
    void AddDirtyRect(const YxRect *iRect) override;
    BOOL RestoreRetainedImage() override;
    BOOL GetUserClipPlane(DWORD iPlane, YxVector4 &oEquation) override;
    void SetRenderStateDefaults() override;
    BOOL SetDrawBuffer(int iBuffer) override;
    ZMIndexBufferDesc *GetIndexBufferData(DWORD iIndexBuffer) override;
    BOOL DrawPrimitiveSubVB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer, DWORD iStartVertex,
                            DWORD iVertexCount, WORD *iIndices = nullptr, int iIndexCount = 0) override;
    BOOL DrawPrimitiveSubVBIB(YXPRIMITIVETYPE iType, DWORD iSubVertexBuffer, DWORD iSubIndexBuffer,
                              DWORD iMinVertex, DWORD iVertexCount, DWORD iStartIndex,
                              int iIndexCount) override;
    BOOL LockSubVertexBuffer(DWORD iSubVertexBuffer, DWORD iStartVertex, YxPrimitiveData *ioData,
                             DWORD iLockFlags) override;
    BOOL UnlockSubVertexBuffer(DWORD iSubVertexBuffer) override;
    ZMSubVertexBufferDesc *GetSubVertexBufferData(DWORD iSubVertexBuffer) override;
    WORD *LockSubIndexBuffer(DWORD iSubIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                             DWORD iLockFlags) override;
    BOOL UnlockSubIndexBuffer(DWORD iSubIndexBuffer) override;
    ZMSubIndexBufferDesc *GetSubIndexBufferData(DWORD iSubIndexBuffer) override;
    BOOL LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel, DWORD iLockFlags) override;
    BOOL UnlockTexture(DWORD iTexture, int iMipLevel) override;
    BOOL Reserved4(DWORD i1, DWORD i2, DWORD i3) override;
    BOOL Reserved5(DWORD i1, DWORD i2, DWORD i3, DWORD i4) override;
    BOOL Reserved6(DWORD i1, DWORD i2, DWORD i3) override;
    BOOL Reserved7(DWORD i1, DWORD i2, DWORD i3, DWORD i4) override;
    BOOL Reserved8(DWORD i1, DWORD i2, DWORD i3) override;
    BOOL Reserved9(DWORD i1, DWORD i2, DWORD i3, DWORD i4) override;
    BOOL Reserved10(DWORD i1, DWORD i2, DWORD i3, DWORD i4) override;
    void SyncVertexBuffer(ZMVertexBufferDesc *iBuffer) override;
    void SyncIndexBuffer(ZMIndexBufferDesc *iBuffer) override;
    BOOL CreateSubVertexBuffer(DWORD iIndex, ZMSubVertexBufferDesc *iDesc) override;
    BOOL CreateSubIndexBuffer(DWORD iIndex, ZMSubIndexBufferDesc *iDesc) override;
    float GetSurfacesVideoMemoryOccupation(int *oTextureCount, int *oSpriteCount, float *oTextureBytes,
                                           float *oSpriteBytes) override;

private:
    // Logs the call; returns its position so that the operation can complete the entry.
    size_t Record(const char *iName, std::vector<DWORD> iArgs = {});
    ZMRasterizerCall &At(size_t iCall) { return m_Log->At(iCall); }
    BOOL Finish(size_t iCall, BOOL iResult);
    // What a device does: iResult unless the test makes the operation fail.
    BOOL FinishDevice(size_t iCall, BOOL iResult = TRUE);
    // A texture load's image and a copy of its pixels.
    void RecordImage(size_t iCall, const YxImageDesc &iImage);
    BOOL CreateTexture(DWORD iIndex, const ZMTextureDesc &iDesc);
    // Logs the call, then answers what the base answers, or nothing (FALSE,
    // null, 0) when the test makes the operation fail.
    template <class F> auto Pass(const char *iName, std::vector<DWORD> iArgs, F iBase) -> decltype(iBase()) {
        const size_t call = Record(iName, std::move(iArgs));
        if constexpr (std::is_void_v<decltype(iBase())>) {
            iBase();
        } else {
            auto result = iBase();
            if (m_Log->Fails(iName))
                result = {};
            At(call).result = result != decltype(result){};
            return result;
        }
    }

    ZMRasterizerCallLog *m_Log;

public:
    // What GetTransformMode answers: a test plays a device that takes world
    // matrices premultiplied by the view (ZM_TRANSFORMMODE_VIEWPREMULTIPLIED).
    DWORD m_TransformMode = 0;
};
