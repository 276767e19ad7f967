#pragma once
// What a context last sent of the GL state its draws set up at every draw:
// the selected texture units, the client arrays with their pointers, the
// bound buffers, the texture targets of each unit, colour sum, a white
// current colour, the material and the matrix stack selected. A change that GL already holds sends
// nothing, so consecutive draws of the same layout send only what differs.
//
// Everything starts unknown. Forget makes it unknown again; the context
// calls it for a new GL context and whenever it is made current, and
// whoever changes this state with GL calls of their own makes the context
// current again afterwards. Changes undone within a glPushAttrib /
// glPopAttrib pair need no shadow.

#include "rasterizers/common/ZMRasterizerTypes.h"
#include "rasterizers/opengl/ZMGLEntryPoints.h"

class ZMGLStateShadow {
public:
    // The client arrays; texture coordinates one a unit.
    enum Array {
        kVertexArray,
        kNormalArray,
        kColorArray,
        kSecondaryColorArray,
        kTexCoordArray0,
        kArrayCount = kTexCoordArray0 + YXTEXTURESTAGE_COUNT
    };

    // The entry points are read at each call: they are loaded after construction.
    explicit ZMGLStateShadow(const ZMGLEntryPoints &iGL);

    void Forget();

    // The server and the client unit; nothing without multitexture.
    void ActiveUnit(int iUnit);
    void ClientUnit(int iUnit);
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP_ARB of a unit, selected when sent.
    void Target(int iUnit, GLenum iTarget, BOOL iOn);
    void ColorSum(BOOL iOn);
    // The client state of an array; texture coordinates on their client unit.
    void EnableArray(int iArray, BOOL iOn);
    // The pointer of an array, taken with the array buffer bound now (an
    // offset into it, or an address without one). The size is ignored for
    // normals.
    void ArrayPointer(int iArray, GLint iSize, GLenum iType, GLsizei iStride, const void *iPointer);
    // GL_ARRAY_BUFFER_ARB or GL_ELEMENT_ARRAY_BUFFER_ARB; nothing without
    // buffer objects. Inline while the buffer is bound already.
    void BindBuffer(GLenum iTarget, GLuint iName) {
        if (BufferOf(iTarget) != iName)
            SendBindBuffer(iTarget, iName);
    }
    // GL drops a deleted buffer from the bindings and the pointers of the
    // context current when it is deleted.
    void BufferDeleted(GLuint iName);
    // The current colour becomes opaque white.
    void White();
    // The current colour was set to something else.
    void ColorChanged() {
        if (!m_White)
            return;
        m_White = FALSE;
        ++m_Changes;
    }
    // A draw from the arrays: an enabled colour array leaves the current
    // colour undefined.
    void ArraysDrawn() {
        if (m_Enabled[kColorArray] != 0)
            ColorChanged();
    }
    // TRUE when the material is the one last sent; otherwise it is kept as
    // the one about to be sent and FALSE returned.
    BOOL SameMaterial(const YxMaterialParams &iMaterial);
    // glMatrixMode: every model-view load selects its stack, inline while it is selected.
    void MatrixMode(GLenum iMode) {
        if (iMode != m_MatrixMode)
            SendMatrixMode(iMode);
    }
    // Counts what was sent or forgotten of everything but the material and
    // the matrix stack, which the arrays do not depend on: while
    // it stays the same, GL holds what the shadow held when it was read.
    DWORD Changes() const { return m_Changes; }

private:
    struct Pointer {
        const void *Address;
        GLint Size;
        GLenum Type;
        GLsizei Stride;
        GLuint Buffer;
    };
    // Tri-state flags: -1 unknown.
    typedef signed char Known;

    GLuint &BufferOf(GLenum iTarget) {
        return iTarget == GL_ELEMENT_ARRAY_BUFFER_ARB ? m_ElementBuffer : m_ArrayBuffer;
    }
    void SendBindBuffer(GLenum iTarget, GLuint iName);
    void SendMatrixMode(GLenum iMode);
    BOOL Differs(Known &ioKnown, BOOL iOn);

    const ZMGLEntryPoints &m_GL;
    int m_ActiveUnit;
    int m_ClientUnit;
    Known m_Texture2D[YXTEXTURESTAGE_COUNT];
    Known m_CubeMap[YXTEXTURESTAGE_COUNT];
    Known m_ColorSum;
    Known m_Enabled[kArrayCount];
    Pointer m_Pointers[kArrayCount];
    GLuint m_ArrayBuffer;
    GLuint m_ElementBuffer;
    BOOL m_White;
    BOOL m_MaterialKnown;
    // 0 while not known.
    GLenum m_MatrixMode;
    YxMaterialParams m_Material;
    DWORD m_Changes = 0;
};
