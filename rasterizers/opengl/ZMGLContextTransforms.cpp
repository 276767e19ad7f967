// Matrices at the boundary: the engine's row-major arrays are loaded as they
// are (row vectors with row-major storage equal GL's column vectors with
// column-major storage; nothing is transposed). View y and z are negated in
// the model-view matrix, turning the left-handed view space into GL's
// right-handed one; the converted projection undoes the negations and maps
// depth to [-1, 1].

#include "rasterizers/opengl/ZMGLRasterizerContext.h"

#include "rasterizers/opengl/ZMGLRasterizerDriver.h"

#include <cstring>

namespace {

BOOL IsIdentity(const YxMatrix &iMatrix) {
    return &iMatrix == &YxMatrix::Identity() ||
           memcmp(&iMatrix, &YxMatrix::Identity(), sizeof(YxMatrix)) == 0;
}

// Negates elements 1 and 2 of every row (view y and z).
void NegateViewYZ(YxMatrix &ioMatrix) {
    for (int row = 0; row < 4; ++row) {
        ioMatrix[row][1] = -ioMatrix[row][1];
        ioMatrix[row][2] = -ioMatrix[row][2];
    }
}

// The engine's projection as GL takes it after the model-view negations.
// The identity too: loaded as it is, it would leave the negations in place
// and draw the picture upside down with its depths reversed.
YxMatrix ConvertProjection(const YxMatrix &iProjection, BOOL iToTexture) {
    YxMatrix p = iProjection;
    p[1][1] = -p[1][1];
    if (p[3][3] == 1.0f) {
        const float a = 1.0f / p[2][2];
        const float n = -a * p[3][2];
        const float f = n + (p[2][2] == 1.0f ? 1.0f : a);
        p[2][2] = -2.0f / (f - n);
        p[3][2] = -(f + n) / (f - n);
    } else {
        p[2][0] = -p[2][0];
        p[2][1] = -p[2][1];
        const float n = -p[3][2] / p[2][2];
        const float f = p[2][2] == 1.0f ? n + 1.0f : n * p[2][2] / (p[2][2] - 1.0f);
        p[2][2] = -(f + n) / (f - n);
        p[3][2] = -2.0f * f * n / (f - n);
        p[2][3] = -1.0f;
    }
    // A texture's rows run the engine's way: the picture is turned upside down.
    if (iToTexture) {
        p[1][1] = -p[1][1];
        p[2][1] = -p[2][1];
    }
    return p;
}

} // namespace

BOOL ZMGLRasterizerContext::SetTransformMatrix(DWORD iType, const YxMatrix &iMatrix) {
    switch (iType) {
    case YXTRANSFORM_WORLD:
        SetWorldMatrix(iMatrix);
        LoadModelView();
        return TRUE;
    case YXTRANSFORM_VIEW:
        ZMRasterizerContext::SetTransformMatrix(iType, iMatrix);
        LoadModelView();
        FollowView();
        return TRUE;
    case YXTRANSFORM_PROJECTION: {
        ZMRasterizerContext::SetTransformMatrix(iType, iMatrix);
        const YxMatrix converted = ConvertProjection(iMatrix, RendersToTexture());
        m_State.MatrixMode(GL_PROJECTION);
        glLoadMatrixf(converted);
        return TRUE;
    }
    default:
        break;
    }
    if (iType >= YXTRANSFORM_TEXTURE0 && iType < YXTRANSFORM_TEXTURE0 + YXTEXTURESTAGE_COUNT)
        return SetTextureMatrix(int(iType - YXTRANSFORM_TEXTURE0), iMatrix);
    return ZMRasterizerContext::SetTransformMatrix(iType, iMatrix);
}

void ZMGLRasterizerContext::LoadModelView() {
    YxMatrix modelView = m_WorldViewMatrix;
    NegateViewYZ(modelView);
    m_State.MatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView);
}

void ZMGLRasterizerContext::PushWorldSpace() {
    YxMatrix view = m_ViewMatrix;
    NegateViewYZ(view);
    m_State.MatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view);
}

BOOL ZMGLRasterizerContext::SetTextureMatrix(int iStage, const YxMatrix &iMatrix) {
    if (iStage >= TextureUnitCount())
        return FALSE;
    const DWORD bit = DWORD(8) << iStage;
    const BOOL identity = IsIdentity(iMatrix);
    if (identity && (m_TextureIdentityMask & bit))
        return TRUE;
    if (identity)
        m_TextureIdentityMask |= bit;
    else
        m_TextureIdentityMask &= ~bit;
    SelectUnit(iStage);
    m_State.MatrixMode(GL_TEXTURE);
    if (identity) {
        glLoadIdentity();
    } else if (glIsEnabled(GL_TEXTURE_GEN_S)) {
        // Generated coordinates come from GL's view space, whose y and z are the engine's negated.
        YxMatrix matrix = iMatrix;
        for (int column = 0; column < 4; ++column) {
            matrix[1][column] = -matrix[1][column];
            matrix[2][column] = -matrix[2][column];
        }
        glLoadMatrixf(matrix);
    } else {
        glLoadMatrixf(iMatrix);
    }
    return TRUE;
}
