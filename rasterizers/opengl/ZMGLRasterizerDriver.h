#pragma once
// One OpenGL driver (hardware, hardware stereo or software): its
// capabilities, read from a live OpenGL context, and the contexts it made.

#include "foundation/containers/XString.h"
#include "rasterizers/common/ZMRasterizerDriver.h"

// The extensions the rasterizer looks for, found in the driver's extension
// text (GL_EXTENSIONS followed by the system's own).
struct ZMGLExtensions {
    BOOL SwapControl = FALSE;
    BOOL SecondaryColor = FALSE;
    BOOL SeparateSpecularColor = FALSE;
    BOOL Multitexture = FALSE;
    BOOL TextureEnvCombine = FALSE;
    BOOL TextureEnvCombine4 = FALSE;
    BOOL TextureEnvCombine3 = FALSE;
    BOOL TextureEdgeClamp = FALSE;
    BOOL TextureCubeMap = FALSE;
    BOOL TextureCompression = FALSE;
    BOOL TextureFilterAnisotropic = FALSE;
    BOOL VertexArrayRange = FALSE;
    BOOL RescaleNormal = FALSE;
    BOOL CompiledVertexArray = FALSE;
    BOOL StencilWrap = FALSE;
    BOOL TextureMirroredRepeat = FALSE;
    BOOL ClipVolumeHint = FALSE;
    BOOL Bgra = FALSE;
    BOOL VertexBufferObject = FALSE;
    BOOL PointSprite = FALSE;
    BOOL PointParameters = FALSE;
    BOOL Multisample = FALSE;
    BOOL TextureNonPowerOfTwo = FALSE;
    BOOL Programs = FALSE;
};

// Whether the driver's contexts read vertex colours as BGRA bytes.
BOOL ZMGLReadsBgraVertexColors(const char *iExtensions);

// Bits of ZM3dCapabilities::TextureCaps the OpenGL drivers set.
enum ZM_GLTEXTURE_CAPS : DWORD {
    ZMRST_TEXTURECAPS_POW2 = 0x2,
};

// Texture formats whose red and blue the video-card database says this
// driver swaps, by YX_PIXELFORMAT.
constexpr int ZMGL_SWAPTABLE_SIZE = 38;

class ZMGLRasterizerDriver : public ZMRasterizerDriver {
public:
    explicit ZMGLRasterizerDriver(ZMRasterizer *iOwner);
    // Deletes the contexts while they can still read the OpenGL description.
    ~ZMGLRasterizerDriver() override;

    // A new ZMGLRasterizerContext, kept in the list.
    ZMRasterizerContext *CreateContext() override;
    // Deletes the context, then flushes every object of the driver's other
    // contexts; TRUE.
    BOOL DestroyContext(ZMRasterizerContext *iContext) override;

    // Describes the driver, reading a live context: the driver's current one
    // when it has contexts, else a temporary surface's (none on the systems
    // that cannot make one early: then the description keeps defaults and
    // stays incomplete). FALSE when the temporary surface cannot be made.
    BOOL DetectCaps(YxWindowHandle iWindow, BOOL iHardware, BOOL iStereo);

    // The owner window given to the detection.
    YxWindowHandle GetWindow() const { return m_Window; }

    XString m_Extensions;
    XString m_Vendor;
    XString m_Renderer;
    XString m_Version;
    ZMGLExtensions m_Found;
    BOOL m_CopyTexture = FALSE;
    BOOL m_SwapRedBlue[ZMGL_SWAPTABLE_SIZE] = {};

private:
    // Reads the texts and limits of the current context.
    void ReadLiveContext(int oLimits[4]);
    void FindExtensions();
    void AddTextureFormats();
    void FillCaps(const int iLimits[4], DWORD iBitDepths[3]);
    void ApplyVideoCardRecord();

    YxWindowHandle m_Window = nullptr;
};
