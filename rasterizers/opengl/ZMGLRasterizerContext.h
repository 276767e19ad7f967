#pragma once
// The OpenGL rasterizer's drawing context. It owns the drawing surface:
// Create makes the surface and makes it current, describes the driver from
// it when that was not done with a live context yet, places it, loads the
// entry points of the driver's extensions and sets the initial GL state.
//
// The engine's conventions are converted here, at the boundary: row-vector
// matrices go to GL as they are stored (row vectors with row-major storage
// are column vectors with column-major storage), the left-handed view space
// becomes GL's right-handed one by negating view y and z in the model-view
// matrix (the projection compensates), depth [0, 1] becomes [-1, 1] in the
// converted projection, the top-left window origin is flipped to GL's
// bottom-left one in viewports, scissors and pixel copies, and ARGB colours
// are reordered for GL.

#include "platform/gl/gl.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/opengl/ZMGLEntryPoints.h"
#include "rasterizers/opengl/ZMGLStateShadow.h"

#include <bitset>
#include <vector>

class ZMGLRasterizerDriver;
class ZMGLSurface;
struct ZMGLVertexBuffer;
struct ZMGLIndexBuffer;
struct ZMGLSubVertexBuffer;
struct ZMGLSubIndexBuffer;
struct ZMGLTextureDesc;

class ZMGLRasterizerContext : public ZMRasterizerContext {
public:
    explicit ZMGLRasterizerContext(ZMGLRasterizerDriver *iDriver);
    // Makes the surface current, deletes every device object, clears the
    // rasterizer's full-screen context, releases and deletes the surface.
    ~ZMGLRasterizerContext() override;

    // Stores the request (negative or zero bits become 0), makes the surface
    // and makes it current, completes the driver's description, places the
    // surface, loads the entry points, sets the initial GL state and clears
    // everything; FALSE when no surface can be made.
    BOOL Create(YxWindowHandle iWindow, int iX, int iY, int iWidth, int iHeight, int iBpp, BOOL iFullscreen,
                int iRefreshRate, int iZBpp, int iStencilBpp) override;
    // Raises the pre- and post-resize events around it; a width or height of
    // 0 takes the owner window's client area from the position.
    BOOL Resize(int iX, int iY, int iWidth, int iHeight, DWORD iFlags) override;
    // Flags 0x20 colour, 0x10 depth, 0x40 stencil; with 0x100 only the
    // viewport is cleared. The rectangles are not used.
    BOOL Clear(DWORD iFlags, DWORD iColor, float iZ, DWORD iStencil, int iRectCount,
               const YxRect *iRects) override;
    // Ends an open scene, applies the swap interval the render engine asks
    // for (m_WaitVbl) when it changed, and presents the back buffer.
    BOOL BackToFront() override;
    // Resets the frame statistics and runs the base frame step.
    BOOL BeginScene() override;
    // Slots below the driver's active-light limit reach GL; positions and
    // directions are in world space (through the current view matrix).
    BOOL SetLight(DWORD iLight, const YxLightParams *iData) override;
    BOOL EnableLight(DWORD iLight, BOOL iEnable) override;
    BOOL SetMaterial(const YxMaterialParams *iMaterial) override;
    // Measured from the top of the surface; the depth range is not sent.
    BOOL SetViewport(const YxViewportParams *iViewport) override;
    // World, view and projection are converted and loaded; texture matrices
    // of the stages the driver has are loaded (an identity only when the
    // stage's was not one already); user matrices (from 256) are kept as
    // the base keeps them.
    BOOL SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) override;
    // Draws from the arrays in memory; pre-transformed vertices are given in
    // pixels from the top-left corner. Vertex colours are used only with
    // lighting off. More than 65535 indices are drawn element by element.
    BOOL DrawPrimitive(YXPRIMITIVETYPE iType, WORD *iIndices, int iIndexCount,
                       YxPrimitiveData *iData) override;
    // GL buffer objects are drawn from the buffer; other buffers as the base draws them.
    BOOL DrawPrimitiveVB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                         WORD *iIndices = nullptr, int iIndexCount = 0) override;
    BOOL DrawPrimitiveVBIB(YXPRIMITIVETYPE iType, DWORD iVertexBuffer, DWORD iIndexBuffer, DWORD iMinVertex,
                           DWORD iVertexCount, DWORD iStartIndex, int iIndexCount) override;
    // With buffer objects, vertex and index buffers are GL buffer objects.
    BOOL CreateObject(DWORD iIndex, DWORD iKind, void *iDesc) override;
    // A GL buffer is mapped write-only (a dynamic one orphaned first).
    void *LockVertexBuffer(DWORD iVertexBuffer, DWORD iStartVertex, DWORD iVertexCount,
                           DWORD iLockFlags) override;
    BOOL UnlockVertexBuffer(DWORD iVertexBuffer) override;
    BOOL OptimizeVertexBuffer(DWORD iVertexBuffer) override;
    // Colour as 32-bit ARGB, depth and stencil as 16-bit values, image row 0
    // at the top; the rectangle is clipped to the surface. Without pixel
    // memory only the description is filled. The byte size, or 0.
    int CopyToMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, YxImageDesc &oImage) override;
    // Colour (32-bit) or depth (16-bit) images of exactly the rectangle's
    // size, inside the surface; other states are left as they were.
    int CopyFromMemoryBuffer(const YxRect *iRect, YXBUFFER_TYPE iBuffer, const YxImageDesc &iImage) override;
    void *GetImplementationData() override;
    // Makes the surface current, or releases it. Made current, the context
    // sends its draw state afresh: GL calls made past it meanwhile hold.
    BOOL MakeCurrent(BOOL iOn) override;
    // States reach GL through the handler tables; a state without a handler
    // stays cached and answers FALSE, a value a handler refuses is FALSE and
    // leaves the cache entry invalid.
    BOOL SetRenderState(DWORD iState, DWORD iValue) override;
    // A handler answers while the cache holds no value.
    BOOL GetRenderState(DWORD iState, DWORD *oValue) override;
    BOOL SetTextureStageState(int iStage, DWORD iState, DWORD iValue) final;
    // Binds the texture to the stage's unit (0 unbinds) and takes the
    // texture's sampler values into the stage cache; the highest stage used
    // is kept. FALSE for a stage beyond the driver's units.
    BOOL SetTexture(DWORD iTexture, int iStage = 0) final;
    // Draws each tile of the sprite's source rectangle into the destination
    // rectangle (both inside); lighting, depth and culling are left off.
    BOOL DrawSprite(DWORD iSprite, const YxRect *iSource, const YxRect *iDestination) override;
    // ARGB images of 32 bits: level -1 uploads the top level and every
    // mipmap reduced from it; an image of another size is resized first.
    BOOL LoadTexture(DWORD iTexture, const YxImageDesc &iImage, int iMipLevel = -1) override;
    BOOL LoadCubeMapTexture(DWORD iTexture, const YxImageDesc &iImage, int iFace,
                            int iMipLevel = -1) override;
    // One level of a 2D texture at a time, as 32-bit ARGB; flag 2 reads it,
    // and unless the flags are 2 alone the unlock writes it back.
    BOOL LockTexture(DWORD iTexture, YxImageDesc &oImage, int iMipLevel, DWORD iLockFlags) override;
    BOOL UnlockTexture(DWORD iTexture, int iMipLevel) override;
    // Copies a rectangle of the back buffer (top-left origin) into the texture.
    BOOL CopyToTexture(DWORD iTexture, const YxRect *iSource, const YxRect *iDestination,
                       int iCubeFace = 0) override;
    // The plane is given in world space (through the current view matrix);
    // it reads back in GL's eye space.
    BOOL SetUserClipPlane(DWORD iPlane, const YxVector4 &iEquation) override;
    BOOL GetUserClipPlane(DWORD iPlane, YxVector4 &oEquation) override;
    BOOL SetDrawBuffer(int iBuffer) override;
    WORD *LockIndexBuffer(DWORD iIndexBuffer, DWORD iStartIndex, DWORD iIndexCount,
                          DWORD iLockFlags) override;
    BOOL UnlockIndexBuffer(DWORD iIndexBuffer) override;
    // Sub buffers asking for a buffer of their own (flag 8) are whole GL
    // buffers when buffer objects exist; the others are ranges as in the base.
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
    void SyncVertexBuffer(ZMVertexBufferDesc *iBuffer) override;
    void SyncIndexBuffer(ZMIndexBufferDesc *iBuffer) override;
    BOOL CreateSubVertexBuffer(DWORD iIndex, ZMSubVertexBufferDesc *iDesc) override;
    BOOL CreateSubIndexBuffer(DWORD iIndex, ZMSubIndexBufferDesc *iDesc) override;
    BOOL Flush() override;

    ZMGLSurface *GetSurface() const { return m_Surface; }
    ZMGLRasterizerDriver *GetGLDriver() const { return m_GLDriver; }
    const ZMGLEntryPoints &GetEntryPoints() const { return m_GL; }
    YxWindowHandle GetWindow() const { return m_Window; }
    BOOL IsFullscreen() const { return m_Fullscreen; }
    int GetColorBits() const { return m_Bpp; }
    int GetDepthBits() const { return m_ZBpp; }
    int GetStencilBits() const { return m_StencilBpp; }
    YX_PIXELFORMAT GetPixelFormat() const { return m_PixelFormat; }
    int GetCombinerSetup(int iStage) const { return m_CombinerSetup[iStage]; }
    int GetTexCoordSet(int iStage) const { return m_TexCoordSet[iStage]; }
    // -1 until the first present.
    int GetSwapIntervalApplied() const { return m_SwapIntervalApplied; }
    // GL_BACK, GL_BACK_LEFT or GL_BACK_RIGHT.
    GLenum GetDrawBuffer() const { return m_DrawBuffer; }
    // Bit (8 << stage) while the stage's texture matrix is the identity.
    DWORD GetTextureIdentityMask() const { return m_TextureIdentityMask; }

    // Deletes a GL buffer or texture of this context, this context current meanwhile.
    void DeleteGLName(GLuint iName, BOOL iTexture);

protected:
    // The surface reads the request and writes back what it got.
    friend class ZMGLSurface;
    // The state handlers work on the context's caches and GL state.
    friend struct ZMGLStateHandlers;

    // The GL state every context starts from.
    void SetInitialState();
    // A set that is no counted hit: the cache's answer, or what it sends to
    // GL (a handler's answer). Kept out of line, with BindTexture, so that
    // the hits before them need no registers saved nor the global table's address.
    [[gnu::noinline]] BOOL SendRenderState(DWORD iState, DWORD iValue);
    [[gnu::noinline]] BOOL SetStageStateMissed(int iStage, DWORD iState, DWORD iValue);
    // What a stage state the cache does not hold sends to GL.
    [[gnu::noinline]] BOOL SendStageState(int iStage, DWORD iState, DWORD iValue);
    // SetTextureStageState of a stage and state inside the tables, a counted hit inline.
    void SetStageStateOnce(int iStage, DWORD iState, DWORD iValue) {
        if (!CountedHit(m_StageStates[iStage][iState], iValue))
            SetStageStateMissed(iStage, iState, iValue);
    }
    // The sets of the base, in its order.
    void ResetTextureStage(int iStage) override;
    // Binds a texture other than the stage's to it.
    [[gnu::noinline]] BOOL BindTexture(ZMGLTextureDesc *iTexture, int iStage);
    // The model-view matrix of world and view, in GL's view space.
    void LoadModelView();
    BOOL SetTextureMatrix(int iStage, const YxMatrix &iMatrix);
    // Pushes the model-view matrix and loads the view alone, so that the
    // positions, directions and planes GL takes through it are in world
    // space whatever the world matrix; glPopMatrix restores it.
    void PushWorldSpace();
    // GL keeps light positions, spot directions and clip planes in its view
    // space, where the view of the moment puts them; the engine gives them
    // in world space. Each view change sends the ones set again.
    void PlaceLight(GLenum iLight, const YxLightParams &iData);
    void FollowView();
    // glViewport, scissor and pixel rows count from the bottom unless
    // drawing into a texture, whose rows are the engine's.
    GLint FlipY(int iY, int iHeight) const;
    // Selects the texture unit for both the server and the client state.
    void SelectUnit(int iUnit);
    // The stages the draws set up: the driver's, or one without multitexture.
    int TextureUnitCount() const;
    // Screen-space drawing: an orthographic projection of the viewport in
    // pixels and an identity model-view, pushed; PopScreenSpace restores them.
    void PushScreenSpace();
    void PopScreenSpace();
    // Texture coordinate arrays of the stages (pointers or buffer offsets).
    void SetTexCoordArrays(const YxStridedData *iSets, int iSetCount);
    // Whether GL lights the vertices (render state 137).
    BOOL LightingOn() const;
    // Colour arrays of a draw from memory, converted into the scratch where
    // GL cannot read them as they are; iArrayElements for a draw element by element.
    void SetMemoryColors(const YxPrimitiveData &iData, BOOL iArrayElements, YxScratch &ioScratch);
    // Draws the bound arrays: indexed from memory, or iVertexCount vertices.
    // Colours read as BGRA are drawn with no array elements, which read them as RGBA.
    void DrawArrays(YXPRIMITIVETYPE iType, const WORD *iIndices, int iIndexCount, int iVertexCount,
                    BOOL iBgraColors);
    // The vertex buffer, index buffer of the index when it is a GL buffer object.
    ZMGLVertexBuffer *GLVertexBuffer(DWORD iVertexBuffer) const;
    ZMGLIndexBuffer *GLIndexBuffer(DWORD iIndexBuffer) const;
    // The buffer when it is a GL buffer object (held outside system memory).
    template <class GLBuffer, class Desc> GLBuffer *AsGLBuffer(Desc *iBuffer) const {
        return iBuffer && m_GL.HasBufferObjects() && !iBuffer->Memory ? static_cast<GLBuffer *>(iBuffer)
                                                                      : nullptr;
    }
    // DrawPrimitiveVBIB of buffers already found (null when there is none at
    // the index). Inlined into its two callers: the arguments stay in registers.
    [[gnu::always_inline]] BOOL DrawBuffers(YXPRIMITIVETYPE iType, DWORD iVertexBuffer,
                                            ZMVertexBufferDesc *iVertices, DWORD iIndexBuffer,
                                            ZMIndexBufferDesc *iIndices, DWORD iMinVertex, DWORD iVertexCount,
                                            DWORD iStartIndex, int iIndexCount);
    // Binds the buffer's arrays from the first vertex; the vertex buffer stays bound.
    // TRUE for pre-transformed vertices. Inline while the arrays are in place.
    [[gnu::always_inline]] BOOL BindVertexBufferArrays(const ZMGLVertexBuffer &iBuffer, DWORD iStartVertex);
    // The set-up of the arrays when they are not in place.
    BOOL SetUpVertexBufferArrays(const ZMGLVertexBuffer &iBuffer, DWORD iStartVertex);
    // What a buffer's arrays are set up from: when it matches the last set-up
    // and the draw state changed in nothing since, the arrays are in place.
    struct BufferArrays {
        const ZMGLVertexBuffer *Buffer;
        GLuint Name;
        DWORD Format;
        DWORD VertexSize;
        DWORD StartVertex;
        BOOL Specular;
        const ZMTextureDesc *Textures[YXTEXTURESTAGE_COUNT];
        int Sets[YXTEXTURESTAGE_COUNT];
        int CombinerSetups[YXTEXTURESTAGE_COUNT];
        DWORD Changes;
    };
    void GetBufferArrays(const ZMGLVertexBuffer &iBuffer, DWORD iStartVertex, BufferArrays &oArrays) const;
    // Whether the buffer's specular colours are added: black ones add nothing.
    BOOL SpecularSum(const ZMGLVertexBuffer &iBuffer) const;
    // Whether GetBufferArrays would give the last set-up.
    [[gnu::always_inline]] BOOL BoundArraysMatch(const ZMGLVertexBuffer &iBuffer, DWORD iStartVertex) const;
    BOOL CreateGLVertexBuffer(DWORD iIndex, const ZMVertexBufferDesc &iDesc);
    BOOL CreateGLIndexBuffer(DWORD iIndex, const ZMIndexBufferDesc &iDesc);
    // A GL buffer of the size bound to the target for creation; 0 when GL
    // could not make it that large.
    GLuint NewBufferName(GLenum iTarget, GLsizeiptrARB iBytes, DWORD iFlags);
    // Maps bytes from iOffset of a GL buffer bound to iTarget.
    void *MapBuffer(GLenum iTarget, GLuint iName, DWORD iFlags, GLsizeiptrARB iSize, size_t iOffset,
                    GLenum iAccess);
    // Before the unlock of a watched lock: whether it wrote a specular colour other than black.
    void NoteSpecularColors(ZMGLVertexBuffer &ioBuffer);
    BOOL UnmapBuffer(GLenum iTarget, GLuint iName);
    // Whether sub buffers with flag 8 are whole GL buffers here.
    BOOL OwnsSubBuffers(DWORD iFlags) const { return m_GL.HasBufferObjects() && (iFlags & ZMBUFFER_GROUP1); }
    // The index of the buffer a sub buffer's range lies in, and that buffer
    // (null when there is none): the whole buffer of its own, or its pool's
    // while that buffer exists. 0 for no sub buffer or no such pool buffer.
    // Inlined into the draw, their one caller.
    // GLSub is the sub buffer's own GL kind, iObject the base's look-up of
    // its whole buffers.
    template <class GLSub, class Sub, class Desc>
    [[gnu::always_inline]] DWORD SubBufferSource(const Sub *iSub,
                                                 Desc *(ZMRasterizerContext::*iObject)(DWORD) const,
                                                 Desc *&oBuffer) const;
    // The sub buffers of the index that are whole GL buffers, or null.
    ZMGLSubVertexBuffer *GLSubVertexBuffer(DWORD iSubVertexBuffer) const;
    ZMGLSubIndexBuffer *GLSubIndexBuffer(DWORD iSubIndexBuffer) const;
    BOOL RendersToTexture() const { return m_RenderToTexture; }
    // The texture of the index as the context made it, or null.
    ZMGLTextureDesc *GLTexture(DWORD iTexture) const;
    BOOL CreateGLTexture(DWORD iIndex, const ZMTextureDesc &iDesc);
    // Uploads the image into the face target (GL_TEXTURE_2D for a 2D texture).
    BOOL UploadTexture(ZMGLTextureDesc &ioTexture, GLenum iFaceTarget, const YxImageDesc &iImage, int iLevel);
    // Binds again, on the active unit, the texture its stage holds: texture
    // work binds its own.
    void RestoreStageBinding(GLenum iTarget);
    // Whether GL holds an image for the level of the 2D texture.
    BOOL LevelSpecified(const ZMGLTextureDesc &iTexture, int iLevel);

    ZMGLRasterizerDriver *m_GLDriver;
    ZMGLSurface *m_Surface = nullptr;
    ZMGLEntryPoints m_GL;
    // The draw state last sent; the draws and whatever else changes it go through it.
    ZMGLStateShadow m_State{m_GL};
    int m_SwapIntervalApplied = -1;
    GLenum m_DrawBuffer = GL_BACK;
    BOOL m_InverseWinding = FALSE;
    BOOL m_RenderToTexture = FALSE;
    BOOL m_Specular = FALSE;
    BOOL m_PointSprite = FALSE;
    int m_TexCoordSet[YXTEXTURESTAGE_COUNT];
    // Per stage: 0 nothing pending, 1 the combiner is completed at the next draw, -1 it was.
    int m_CombinerSetup[YXTEXTURESTAGE_COUNT] = {};
    DWORD m_TextureIdentityMask = 0;
    // GL takes vertex colours in BGRA order as they are stored.
    BOOL m_BgraColors = FALSE;
    // The last set-up of a buffer's arrays (no buffer before the first), and
    // whether its vertices were pre-transformed.
    BufferArrays m_BoundArrays = {};
    BOOL m_BoundArraysScreen = FALSE;
    // The lights set with a place, the clip planes set, and the planes.
    std::bitset<YX_LIGHTSLOTS> m_PlacedLights;
    std::vector<BYTE> m_PlanesSet;
    std::vector<YxVector4> m_Planes;
};
