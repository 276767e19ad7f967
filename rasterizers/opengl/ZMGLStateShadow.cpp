/*
 * Puts a filter between the draw code and GL: each request is compared with the value last sent,
 * and a GL call goes out only when the two differ or the old value is unknown. Requests that
 * belong to a texture unit select that unit first, and only when something is to be sent. Sent
 * changes raise m_Changes, except for the material and the matrix mode. Forget returns the whole
 * record to unknown, so the next request for each item reaches GL again.
 */
#include "rasterizers/opengl/ZMGLStateShadow.h"

#include <cstring>

namespace {

// A name GL never hands out: the binding is not known.
constexpr GLuint kUnknownBuffer = ~GLuint(0);

void SetCapability(GLenum iCapability, BOOL iOn) {
    if (iOn)
        glEnable(iCapability);
    else
        glDisable(iCapability);
}

void SetClientState(GLenum iArray, BOOL iOn) {
    if (iOn)
        glEnableClientState(iArray);
    else
        glDisableClientState(iArray);
}

GLenum ClientArrayName(int iArray) {
    switch (iArray) {
    case ZMGLStateShadow::kVertexArray:
        return GL_VERTEX_ARRAY;
    case ZMGLStateShadow::kNormalArray:
        return GL_NORMAL_ARRAY;
    case ZMGLStateShadow::kColorArray:
        return GL_COLOR_ARRAY;
    case ZMGLStateShadow::kSecondaryColorArray:
        return GL_SECONDARY_COLOR_ARRAY_EXT;
    default:
        return GL_TEXTURE_COORD_ARRAY;
    }
}

} // namespace

ZMGLStateShadow::ZMGLStateShadow(const ZMGLEntryPoints &iGL) : m_GL(iGL) {
    Forget();
}

void ZMGLStateShadow::Forget() {
    m_ActiveUnit = m_ClientUnit = -1;
    // Filling signed char flags with bytes of -1 makes every entry -1, which equals neither 0 nor
    // 1, so the first request either way is sent.
    memset(m_Texture2D, -1, sizeof(m_Texture2D));
    memset(m_CubeMap, -1, sizeof(m_CubeMap));
    m_ColorSum = -1;
    memset(m_Enabled, -1, sizeof(m_Enabled));
    // Marking the buffer is enough to spoil the whole entry: ArrayPointer never matches an unknown
    // buffer, so the stale address, size and stride are not trusted.
    for (Pointer &pointer : m_Pointers)
        pointer.Buffer = kUnknownBuffer;
    // Without buffer objects nothing is ever bound.
    m_ArrayBuffer = m_ElementBuffer = m_GL.BindBuffer ? kUnknownBuffer : 0;
    m_White = FALSE;
    m_MaterialKnown = FALSE;
    m_MatrixMode = 0;
    ++m_Changes;
}

// Records the wanted value before the caller sends it, so a caller that gets TRUE must make the GL
// call. Any nonzero iOn counts as 1.
BOOL ZMGLStateShadow::Differs(Known &ioKnown, BOOL iOn) {
    const Known wanted = iOn ? 1 : 0;
    if (ioKnown == wanted)
        return FALSE;
    ioKnown = wanted;
    ++m_Changes;
    return TRUE;
}

void ZMGLStateShadow::ActiveUnit(int iUnit) {
    if (!m_GL.ActiveTexture || iUnit == m_ActiveUnit)
        return;
    m_GL.ActiveTexture(GLenum(GL_TEXTURE0_ARB + iUnit));
    m_ActiveUnit = iUnit;
    ++m_Changes;
}

void ZMGLStateShadow::ClientUnit(int iUnit) {
    if (!m_GL.ClientActiveTexture || iUnit == m_ClientUnit)
        return;
    m_GL.ClientActiveTexture(GLenum(GL_TEXTURE0_ARB + iUnit));
    m_ClientUnit = iUnit;
    ++m_Changes;
}

// An unchanged flag returns before the unit is selected, so callers cannot rely on iUnit being the
// active one afterwards.
void ZMGLStateShadow::Target(int iUnit, GLenum iTarget, BOOL iOn) {
    Known &known = iTarget == GL_TEXTURE_CUBE_MAP_ARB ? m_CubeMap[iUnit] : m_Texture2D[iUnit];
    if (!Differs(known, iOn))
        return;
    ActiveUnit(iUnit);
    SetCapability(iTarget, iOn);
}

void ZMGLStateShadow::ColorSum(BOOL iOn) {
    if (Differs(m_ColorSum, iOn))
        SetCapability(GL_COLOR_SUM_EXT, iOn);
}

void ZMGLStateShadow::EnableArray(int iArray, BOOL iOn) {
    if (!Differs(m_Enabled[iArray], iOn))
        return;
    if (iArray >= kTexCoordArray0)
        ClientUnit(iArray - kTexCoordArray0);
    SetClientState(ClientArrayName(iArray), iOn);
}

void ZMGLStateShadow::ArrayPointer(int iArray, GLint iSize, GLenum iType, GLsizei iStride,
                                   const void *iPointer) {
    Pointer &last = m_Pointers[iArray];
    // The bound buffer is part of the comparison because GL captures it with the pointer: offset
    // 12 in buffer 3 and offset 12 in buffer 5 are different pointers.
    if (m_ArrayBuffer != kUnknownBuffer && last.Buffer == m_ArrayBuffer && last.Address == iPointer &&
        last.Size == iSize && last.Type == iType && last.Stride == iStride)
        return;
    last = {iPointer, iSize, iType, iStride, m_ArrayBuffer};
    ++m_Changes;
    switch (iArray) {
    case kVertexArray:
        glVertexPointer(iSize, iType, iStride, iPointer);
        break;
    case kNormalArray:
        glNormalPointer(iType, iStride, iPointer);
        break;
    case kColorArray:
        glColorPointer(iSize, iType, iStride, iPointer);
        break;
    case kSecondaryColorArray:
        m_GL.SecondaryColorPointer(iSize, iType, iStride, iPointer);
        break;
    default:
        ClientUnit(iArray - kTexCoordArray0);
        glTexCoordPointer(iSize, iType, iStride, iPointer);
        break;
    }
}

void ZMGLStateShadow::SendBindBuffer(GLenum iTarget, GLuint iName) {
    if (!m_GL.BindBuffer)
        return;
    m_GL.BindBuffer(iTarget, iName);
    BufferOf(iTarget) = iName;
    ++m_Changes;
}

void ZMGLStateShadow::BufferDeleted(GLuint iName) {
    for (GLuint *bound : {&m_ArrayBuffer, &m_ElementBuffer})
        if (*bound == iName)
            *bound = 0;
    // GL may hand the deleted name out again, and an equal offset into the new buffer would then
    // look already sent.
    for (Pointer &pointer : m_Pointers)
        if (pointer.Buffer == iName)
            pointer.Buffer = kUnknownBuffer;
    ++m_Changes;
}

void ZMGLStateShadow::White() {
    if (m_White)
        return;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_White = TRUE;
    ++m_Changes;
}

// Compares raw bytes, so differing padding costs at most one extra send. After FALSE the caller
// has to send the material, since it is already recorded as sent.
BOOL ZMGLStateShadow::SameMaterial(const YxMaterialParams &iMaterial) {
    if (m_MaterialKnown && memcmp(&m_Material, &iMaterial, sizeof(m_Material)) == 0)
        return TRUE;
    m_Material = iMaterial;
    m_MaterialKnown = TRUE;
    return FALSE;
}

void ZMGLStateShadow::SendMatrixMode(GLenum iMode) {
    glMatrixMode(iMode);
    m_MatrixMode = iMode;
}
