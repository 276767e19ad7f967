// A material made current on a render context's rasterizer context: its
// colours, culling, textures with their stage states, the built-in effects
// that generate texture coordinates or combine textures, and the depth,
// alpha and blending states.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMShader.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderEffects.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"

#include <cmath>
#include <cstring>

namespace {

// What an effect set up itself.
constexpr DWORD kSetCoordinates = 1;
// With this bit SetTextureStages does nothing more. With kSetCoordinates alone it still binds the
// texture and sets blend mode and filters, but leaves the coordinate index and matrix as the
// effect set them.
constexpr DWORD kSetStages = 2;
constexpr DWORD kFamilyOpenGL = 1;
constexpr DWORD kCapsTextureCombining = 0x8000;
constexpr DWORD kTexturedAlphaTest = 2;
constexpr float kDefaultProjectionFov = 0.2f;

// These numbers reach ApplyTexGen as plain integers out of the effect parameter, so renumbering
// them would change what existing parameters mean.
enum TexGen : int {
    kTexGenNone = 0,
    kTexGenTransform = 1,
    kTexGenReflect = 2,
    kTexGenChrome = 3,
    kTexGenPlanar = 4,
    kTexGenProject = 5,
    kTexGenUV0 = 6,
    kTexGenUV7 = 13,
    kTexGenCubeReflect = 31,
    kTexGenCubeSkyMap = 32,
    kTexGenCubeNormals = 33,
    kTexGenCubePositions = 34,
};

// In a world matrix rows 0 to 2 are the axes and row 3 the position, which is how the callers here
// use it.
YxVector Row(const YxMatrix &iMatrix, int iRow) {
    return YxVector(iMatrix[iRow].x, iMatrix[iRow].y, iMatrix[iRow].z);
}

void SetRow(YxMatrix &ioMatrix, int iRow, float a, float b, float c, float d) {
    ioMatrix[iRow] = YxVector4(a, b, c, d);
}

// a · b in the notation of row vectors: a applies first.
YxMatrix Product(const YxMatrix &a, const YxMatrix &b) {
    YxMatrix result;
    // The arguments go in swapped, because the function applies its last matrix first.
    Yx3DMultiplyMatrix4(result, b, a);
    return result;
}

YxMatrix Diagonal(float a, float b, float c, float d) {
    YxMatrix m = YxMatrix::Identity();
    m[0].x = a;
    m[1].y = b;
    m[2].z = c;
    m[3].w = d;
    return m;
}

ZMRasterizerDriver *DriverOf(ZMRasterizerContext *iContext) {
    return iContext ? iContext->GetDriver() : nullptr;
}

BOOL IsOpenGL(ZMRasterizerContext *iContext) {
    ZMRasterizerDriver *driver = DriverOf(iContext);
    return driver && driver->m_2DCaps.Family == kFamilyOpenGL;
}

// The entity the view comes from: the attached camera, else the viewpoint.
ZM3dEntity *CurrentCamera(ZM2_3D::ZMRenderContext *iContext) {
    ZMObject *camera = iContext->GetAttachedCamera();
    if (camera && ZMIsChildClassOf(camera, ZMCID_3DENTITY))
        return static_cast<ZM3dEntity *>(camera);
    return iContext->GetViewpoint();
}

// No entity counts as one at the origin without rotation, so callers can pass the result of
// CurrentCamera or a failed lookup unchecked.
YxMatrix WorldOf(ZM3dEntity *iEntity) {
    return iEntity ? iEntity->GetWorldMatrix() : YxMatrix::Identity();
}

YxMatrix InverseWorldOf(ZM3dEntity *iEntity) {
    return iEntity ? iEntity->GetInverseWorldMatrix() : YxMatrix::Identity();
}

// The matrix of a referential with its fourth row reset.
YxMatrix WithoutTranslation(YxMatrix iMatrix) {
    // iMatrix is a copy, so the entity's own matrix stays as it is. What remains is the turn and
    // scale, which is what a direction needs.
    SetRow(iMatrix, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return iMatrix;
}

// Reflect and Chrome turn the camera's view toward the object drawn, seen
// from the referential.
YxMatrix ReflectOrientation(ZM3dEntity *iReferential, ZM3dEntity *iCamera, const YxMatrix &iCurrentWorld) {
    // With the camera as its own referential no turn is needed.
    if (iReferential == iCamera)
        return YxMatrix::Identity();
    YxVector w = Row(iCurrentWorld, 3) - Row(WorldOf(iReferential), 3);
    if (w.SquareMagnitude() > 0.0f)
        w.Normalize();
    const YxVector up(0.0f, 1.0f, 0.0f);
    // Taking away the part of up that lies along w leaves an axis at right angles to it. For w =
    // (0, 0, 1) g is (0, 1, 0) and x is (1, 0, 0), so the frame is the identity and the result is
    // the camera's world matrix.
    YxVector g = up - w * DotProduct(w, up);
    if (g.SquareMagnitude() > 0.0f)
        g.Normalize();
    const YxVector x = CrossProduct(g, w);
    YxMatrix frame = YxMatrix::Identity();
    SetRow(frame, 0, x.x, x.y, x.z, 0.0f);
    SetRow(frame, 1, g.x, g.y, g.z, 0.0f);
    SetRow(frame, 2, w.x, w.y, w.z, 0.0f);
    YxMatrix inverse;
    Yx3DInverseMatrix(inverse, frame);
    return Product(inverse, WorldOf(iCamera));
}

// A stage's coordinates come from its own set and are not transformed.
void PlainCoordinates(ZMRasterizerContext *iRaster, int iStage, int iIndex) {
    iRaster->SetTextureStageState(iStage, YXTSS_TEXTURETRANSFORMFLAGS, 0);
    // The index need not equal the stage: the second stage of the bump and dot product effects
    // reads the coordinate set of the first.
    iRaster->SetTextureStageState(iStage, YXTSS_TEXCOORDINDEX, iIndex);
    // Replaces a matrix that an earlier texture generation may have left on the stage.
    iRaster->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + iStage, YxMatrix::Identity());
}

// The value of member iIndex of a structure parameter read as a number and
// as the object it names.
int MemberValue(const ZMStructHelper &iStruct, int iIndex) {
    // A missing member reads as 0, which as a texture generation is kTexGenNone.
    int value = 0;
    if (ZMParameterOut *member = iStruct.GetMember(iIndex))
        member->GetValue(&value);
    return value;
}

ZMObject *MemberObject(const ZMStructHelper &iStruct, int iIndex) {
    ZMParameterOut *member = iStruct.GetMember(iIndex);
    return member ? member->GetValueObject() : nullptr;
}

// Null stands for both no object and an object of another class, so a caller needs a single test
// before falling back to the camera.
ZM3dEntity *AsEntity(ZMObject *iObject) {
    return iObject && ZMIsChildClassOf(iObject, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(iObject)
                                                                : nullptr;
}

} // namespace

// ApplyCombineEffect passes FALSE for iBorder on its extra stages, whose border colour is then
// left as it was.
void ZMMaterial::SetTextureSamplerStates(ZMRasterizerContext *iRaster, int iStage, BOOL iBorder) const {
    if (iBorder)
        iRaster->SetTextureStageState(iStage, YXTSS_BORDERCOLOR, m_TextureBorderColor);
    iRaster->SetTextureStageState(iStage, YXTSS_MAGFILTER, m_TextureMagMode);
    iRaster->SetTextureStageState(iStage, YXTSS_MINFILTER, m_TextureMinMode);
    iRaster->SetTextureStageState(iStage, YXTSS_ADDRESS, m_TextureAddressMode);
    iRaster->SetTextureStageState(iStage, YXTSS_ADDRESSU, m_TextureAddressMode);
    iRaster->SetTextureStageState(iStage, YXTSS_ADDRESSV, m_TextureAddressMode);
}

// Returns 0 for an empty slot, otherwise what the texture reports, which SetTextureStages compares
// with kTexturedAlphaTest. Clamping is asked for when the caller allows it and the address mode is
// CLAMP as well.
int ZMMaterial::SetTextureCurrent(ZM2_3D::ZMRenderContext *iContext, int iTexture, int iStage, BOOL iClamp) {
    ZMTexture *texture = GetTexture(iTexture);
    if (!texture)
        return 0;
    return texture->SetAsCurrent(iContext, iClamp && m_TextureAddressMode == YXTEXTURE_ADDRESSCLAMP, iStage);
}

// Sets the colours if lit, then culling, textures, shading, depth, alpha test and blending. The
// textures come before the alpha test because binding one may set that test itself. The result is
// TRUE even when nothing was set.
BOOL ZMMaterial::SetAsCurrent(ZM2_3D::ZMRenderContext *iContext, BOOL iLit, int iStage) {
    ZMRasterizerContext *raster = iContext ? iContext->GetRasterizerContext() : nullptr;
    // The state word is read directly: a draw makes every material current.
    // A selected technique: the shader draws the material.
    if (!raster || (m_ShaderRecord && m_ShaderRecord->m_TechniqueIndex >= 0))
        return TRUE;
    if (iLit) {
        raster->SetMaterial(&m_Material);
        // Highlights are switched on for a power above the minimum; at the minimum they stay off.
        raster->SetRenderState(YXRENDERSTATE_SPECULARENABLE,
                               m_Material.SpecularPower > ZM_MATERIAL_SPECULARPOWERMIN);
    }
    raster->SetRenderState(YXRENDERSTATE_CULLMODE, StateBit(kTwoSided) ? YXCULL_NONE : YXCULL_CCW);
    BOOL alphaTestSet = FALSE;
    if (m_Textures[0] && iContext->IsTexturingOn())
        alphaTestSet = SetTextureStages(iContext, raster, iStage);
    else
        ClearTextureStage(raster, iStage);
    raster->SetRenderState(YXRENDERSTATE_SHADEMODE, m_ShadeMode);
    raster->SetRenderState(YXRENDERSTATE_FILLMODE, m_FillMode);
    raster->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, StateBit(kZWrite));
    raster->SetRenderState(YXRENDERSTATE_ZFUNC, StateField(kZFuncShift));
    // When binding the texture has set the alpha test, the material's own test must not overwrite
    // it. With the test off, the function and reference have no effect and are not sent.
    if (!alphaTestSet) {
        raster->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, StateBit(kAlphaTest));
        if (StateBit(kAlphaTest)) {
            raster->SetRenderState(YXRENDERSTATE_ALPHAFUNC, StateField(kAlphaFuncShift));
            raster->SetRenderState(YXRENDERSTATE_ALPHAREF, m_AlphaRef);
        }
    }
    raster->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, StateBit(kAlphaBlend));
    // On a higher stage blending is still switched on or off, but the factors already set are
    // kept.
    if (StateBit(kAlphaBlend) && iStage == 0) {
        raster->SetRenderState(YXRENDERSTATE_SRCBLEND, m_SourceBlend);
        raster->SetRenderState(YXRENDERSTATE_DESTBLEND, m_DestBlend);
    }
    return TRUE;
}

// Used when the first texture is missing or texturing is off. Setting texture 0 unbinds the stage,
// and the first stage returns to modulation with untransformed coordinates of set 0.
void ZMMaterial::ClearTextureStage(ZMRasterizerContext *iRaster, int iStage) {
    iRaster->SetTextureStageState(0, YXTSS_TEXTURETRANSFORMFLAGS, 0);
    iRaster->SetTextureStageState(0, YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATE);
    iRaster->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, 0);
    iRaster->SetTexture(0, iStage);
}

// TRUE when the texture set the alpha test itself.
BOOL ZMMaterial::SetTextureStages(ZM2_3D::ZMRenderContext *iContext, ZMRasterizerContext *iRaster,
                                  int iStage) {
    // The effect goes first, as its answer decides how much of the plain setup is still to be
    // done.
    const DWORD done = ApplyEffect(iContext, iStage);
    // FALSE makes SetAsCurrent apply the material's own alpha test after an effect that set up the
    // stages.
    if (done & kSetStages)
        return FALSE;
    const int bound = SetTextureCurrent(iContext, 0, iStage, TRUE);
    if (iStage == 0)
        iRaster->SetTextureStageState(0, YXTSS_BLENDMODE, m_TextureBlendMode);
    // Skipped after a texture generation, whose index and matrix it would overwrite.
    if (!(done & kSetCoordinates))
        PlainCoordinates(iRaster, iStage, iStage);
    SetTextureSamplerStates(iRaster, iStage, TRUE);
    iRaster->SetRenderState(YXRENDERSTATE_TEXTUREPERSPECTIVE, PerspectiveCorrectionEnabled());
    return bound == int(kTexturedAlphaTest);
}

// Returns the kSetCoordinates and kSetStages bits for what was set up. A result of 0 leaves the
// whole setup to SetTextureStages, as for a material without an effect.
DWORD ZMMaterial::ApplyEffect(ZM2_3D::ZMRenderContext *iContext, int iStage) {
    const YX_EFFECT effect = GetEffect();
    switch (effect) {
    case YXEFFECT_NONE:
        return 0;
    case YXEFFECT_TEXGEN:
        return ApplyTexGen(iContext, TexGenParameterValue(), CurrentCamera(iContext), iStage);
    case YXEFFECT_TEXGENREF: {
        int texGen = kTexGenNone;
        ZM3dEntity *referential = nullptr;
        if (m_EffectParameter) {
            // Member 0 is the texture generation and member 1 the referential. If no entity is
            // named, the camera takes its place, and the effect then works as TEXGEN does.
            ZMStructHelper members(m_EffectParameter, TRUE);
            texGen = MemberValue(members, 0);
            referential = AsEntity(MemberObject(members, 1));
        }
        return ApplyTexGen(iContext, texGen, referential ? referential : CurrentCamera(iContext), iStage);
    }
    case YXEFFECT_BUMPENV:
        return ApplyBumpEffect(iContext);
    case YXEFFECT_DP3:
        return ApplyDP3Effect(iContext, iStage);
    case YXEFFECT_2TEXTURES:
    case YXEFFECT_3TEXTURES:
        return ApplyCombineEffect(iContext, iStage);
    default:
        return ApplyCustomEffect(iContext, effect, iStage);
    }
}

// Effects beyond the built-in ones set themselves up through their
// description's callback; an effect no description knows draws as none.
DWORD ZMMaterial::ApplyCustomEffect(ZM2_3D::ZMRenderContext *iContext, int iEffect, int iStage) {
    ZMRenderManager *manager = iContext->GetRenderManager();
    // The effect number serves directly as index into the manager's list, so it is checked against
    // the count first.
    if (!manager || iEffect >= manager->GetEffectCount())
        return 0;
    const ZMEffectDescription &description = manager->GetEffectDescription(iEffect);
    if (!description.SetupCallback)
        return 0;
    // The callback's result is used as the same bits, so it has to report exactly what it set up.
    return description.SetupCallback(iContext, this, iStage, description.CallbackArgument);
}

// Without a parameter the value is 0, that is kTexGenNone, and the coordinates pass through
// unchanged.
int ZMMaterial::TexGenParameterValue() const {
    int value = 0;
    if (m_EffectParameter)
        m_EffectParameter->GetValue(&value);
    return value;
}

// Each case picks the transform flags, the coordinate index and the matrix, and the three are set
// together at the end. A referential equal to the camera means that none was chosen. An unknown
// number returns 0 before the stage is touched, so SetTextureStages falls back to plain
// coordinates.
DWORD ZMMaterial::ApplyTexGen(ZM2_3D::ZMRenderContext *iContext, int iTexGen, ZM3dEntity *iReferential,
                              int iStage) {
    ZMRasterizerContext *raster = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!raster)
        return 0;
    ZM3dEntity *camera = CurrentCamera(iContext);
    // This is the world matrix of the object being drawn, so it must be on the rasterizer context
    // before an effect that depends on it is applied.
    const YxMatrix &currentWorld = raster->GetWorldMatrix();
    DWORD flags = 0;
    DWORD index = iStage;
    YxMatrix matrix = YxMatrix::Identity();
    switch (iTexGen) {
    case kTexGenNone:
        break;
    case kTexGenTransform:
        flags = 2;
        if (iReferential != camera)
            matrix = WorldOf(iReferential);
        // Two coordinates enter the matrix as (u, v, 1), so it is the third row that shifts them
        // and the translation has to move there. A referential at x = 0.25 shifts u by 0.25.
        SetRow(matrix, 2, matrix[3].x, matrix[3].y, 1.0f, matrix[3].w);
        break;
    case kTexGenReflect:
    case kTexGenChrome: {
        flags = 2;
        const BOOL reflect = iTexGen == kTexGenReflect;
        // The low part keeps the stage and the high part selects what is generated: on stage 1
        // Reflect gives 0x30001 and Chrome 0x10001.
        index = iStage + (reflect ? 0x30000 : 0x10000);
        // Seen from a referential the matrix follows the object drawn: a
        // batch applies it again for each of its objects.
        if (iContext->IsInBatchHeader() && iReferential != camera) {
            // Flags and index are the same for the whole batch and can be set now; the matrix
            // waits for each object. Returning kSetCoordinates keeps SetTextureStages from
            // resetting them with PlainCoordinates.
            raster->SetTextureStageState(iStage, YXTSS_TEXTURETRANSFORMFLAGS, flags);
            raster->SetTextureStageState(iStage, YXTSS_TEXCOORDINDEX, index);
            iContext->AddDeferredTexGen(this, iTexGen, iReferential, iStage);
            return kSetCoordinates;
        }
        const YxMatrix scale =
            reflect ? Diagonal(1.0f, -1.0f, 1.0f, 1.0f) : Diagonal(0.4f, -0.4f, 0.4f, 0.4f);
        matrix = Product(ReflectOrientation(iReferential, camera, currentWorld), scale);
        // Overwriting the fourth row drops the camera's position and centres the result on 0.5.
        // For Chrome without any turn, an x of 1 lands on 0.9 and -1 on 0.1, while y runs the
        // other way.
        SetRow(matrix, 3, 0.5f, 0.5f, 0.0f, 1.0f);
        break;
    }
    case kTexGenPlanar:
        flags = 3;
        index = iStage + 0x20000;
        matrix = Diagonal(0.5f, -0.5f, 0.5f, 1.0f);
        // Takes a position from the camera's space to the world, then into the referential's
        // space, and scales it last.
        if (iReferential != camera)
            matrix = Product(Product(WorldOf(camera), InverseWorldOf(iReferential)), matrix);
        // Added after the scaling so that the half itself is not halved. An x from -1 to 1 then
        // covers 0 to 1, and a y of 1 lands on 0, as y is flipped.
        matrix[3].x += 0.5f;
        matrix[3].y += 0.5f;
        break;
    case kTexGenProject:
        flags = 259;
        index = iStage + 0x20000;
        matrix = ProjectTexGenMatrix(raster, camera, iReferential);
        break;
    case kTexGenCubeReflect:
    case kTexGenCubeSkyMap:
    case kTexGenCubeNormals:
        flags = 3;
        index = iStage + (iTexGen == kTexGenCubeReflect  ? 0x30000
                          : iTexGen == kTexGenCubeSkyMap ? 0x20000
                                                         : 0x10000);
        // A cube map is looked up by direction, so the referential's position must not shift the
        // vector.
        matrix = WithoutTranslation(WorldOf(iReferential));
        break;
    case kTexGenCubePositions: {
        flags = 3;
        index = iStage + 0x20000;
        YxMatrix inverse;
        Yx3DInverseMatrix(inverse, currentWorld);
        // The referential's matrix leads to the world and the inverse leads on into the space of
        // the object drawn, so the lookup turns with the object.
        matrix = WithoutTranslation(Product(WorldOf(iReferential), inverse));
        break;
    }
    default:
        if (iTexGen < kTexGenUV0 || iTexGen > kTexGenUV7)
            return 0;
        // Generation 8 reads coordinate set 2 whatever the stage is. Flags stay 0 and the matrix
        // stays the identity, so the set is used as it is.
        index = iTexGen - kTexGenUV0;
        break;
    }
    raster->SetTextureStageState(iStage, YXTSS_TEXTURETRANSFORMFLAGS, flags);
    raster->SetTextureStageState(iStage, YXTSS_TEXCOORDINDEX, index);
    raster->SetTransformMatrix(YXTRANSFORM_TEXTURE0 + iStage, matrix);
    return kSetCoordinates;
}

// Builds the matrix that casts the texture from the referential like a slide projector: camera
// space to world, to the referential's space, then through a projection of its field of view.
YxMatrix ZMMaterial::ProjectTexGenMatrix(ZMRasterizerContext *iRaster, ZM3dEntity *iCamera,
                                         ZM3dEntity *iReferential) const {
    // A camera brings its own field of view; another entity, or none, gets the default. The angle
    // is in radians, as std::tan expects.
    const float fov = iReferential && ZMIsChildClassOf(iReferential, ZMCID_CAMERA)
                          ? static_cast<ZMCamera *>(iReferential)->GetFov()
                          : kDefaultProjectionFov;
    // At the edge of the view x / z equals tan(fov / 2), so c * x / z is 0.5 there. With the 0.5 *
    // z from the third row, the coordinate after division by z runs from 0 through 0.5 in the
    // middle to 1. The default of 0.2 gives c of about 4.98.
    const float c = 0.5f / std::tan(0.5f * fov);
    YxMatrix projection = YxMatrix::Identity();
    projection[0].x = c;
    projection[1].y = -c;
    projection[2].x = 0.5f;
    projection[2].y = 0.5f;
    YxMatrix matrix = Product(Product(WorldOf(iCamera), InverseWorldOf(iReferential)), projection);
    // OpenGL divides texture coordinates by the fourth component, so the depth moves from the
    // third column to the fourth.
    if (IsOpenGL(iRaster))
        for (int row = 0; row < 4; ++row) {
            matrix[row].w = matrix[row].z;
            matrix[row].z = 0.0f;
        }
    return matrix;
}

DWORD ZMMaterial::ApplyCombineEffect(ZM2_3D::ZMRenderContext *iContext, int iStage) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    ZMRasterizerDriver *driver = DriverOf(raster);
    // Returns before a state is changed, so the material draws with its first texture alone.
    if (IsOpenGL(raster) && !(driver->m_3DCaps.RasterizerCaps & kCapsTextureCombining))
        return 0;
    SetTextureCurrent(iContext, 0, iStage, TRUE);
    if (iStage == 0)
        raster->SetTextureStageState(0, YXTSS_BLENDMODE, m_TextureBlendMode);
    PlainCoordinates(raster, iStage, iStage);
    SetTextureSamplerStates(raster, iStage, TRUE);
    ZMStructHelper members(m_EffectParameter, TRUE);
    for (int extra = 1; extra <= 2; ++extra) {
        const int stage = iStage + extra;
        // The parameter holds three members for each extra texture: the combining operation, the
        // texture generation and the referential. Texture 1 uses members 0 to 2 and texture 2
        // members 3 to 5.
        const int first = 3 * (extra - 1);
        // The members must reach at least the texture generation: two for the first extra texture
        // and five for the second. The referential is not counted, since the camera can replace
        // it.
        if (!GetTexture(extra) || members.GetMemberCount() <= 3 * extra - 2) {
            // Switches off a combination that an earlier material may have left on this stage.
            raster->SetTextureStageState(stage, YXTSS_COLOROP, YXTOP_DISABLE);
            continue;
        }
        SetTextureCurrent(iContext, extra, stage, TRUE);
        ZM3dEntity *referential = AsEntity(MemberObject(members, first + 2));
        ApplyTexGen(iContext, MemberValue(members, first + 1),
                    referential ? referential : CurrentCamera(iContext), stage);
        SetTextureSamplerStates(raster, stage, FALSE);
        // One operation serves both colour and alpha. It combines the stage's texture with the
        // result of the stage before it.
        const DWORD combine = MemberValue(members, first);
        raster->SetTextureStageState(stage, YXTSS_COLOROP, combine);
        raster->SetTextureStageState(stage, YXTSS_ALPHAOP, combine);
        for (DWORD argument : {DWORD(YXTSS_COLORARG1), DWORD(YXTSS_ALPHAARG1)})
            raster->SetTextureStageState(stage, argument, YXTA_TEXTURE);
        for (DWORD argument : {DWORD(YXTSS_COLORARG2), DWORD(YXTSS_ALPHAARG2)})
            raster->SetTextureStageState(stage, argument, YXTA_CURRENT);
    }
    return kSetStages;
}

DWORD ZMMaterial::ApplyBumpEffect(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    if (IsOpenGL(raster))
        return 0;
    // These defaults hold for a material without a parameter. With one, member 0 is added to the
    // amplitude, so 0.5 gives 2.5, whereas members 1 and 2 replace the combination and the
    // generation.
    float amplitude = 2.0f;
    DWORD combine = 8;
    int texGen = kTexGenReflect;
    ZM3dEntity *referential = nullptr;
    if (m_EffectParameter) {
        ZMStructHelper members(m_EffectParameter, TRUE);
        float extra = 0.0f;
        if (ZMParameterOut *member = members.GetMember(0))
            member->GetValue(&extra);
        amplitude += extra;
        combine = MemberValue(members, 1);
        texGen = MemberValue(members, 2);
        referential = AsEntity(MemberObject(members, 3));
    }
    if (!referential)
        referential = CurrentCamera(iContext);
    SetTextureCurrent(iContext, 0, 0, TRUE);
    PlainCoordinates(raster, 0, 0);
    raster->SetTextureStageState(0, YXTSS_BLENDMODE, m_TextureBlendMode);
    SetTextureSamplerStates(raster, 0, TRUE);
    // The environment texture takes the stage right after the last one in use: stage 2 behind a
    // bump texture, stage 1 without it.
    int environment = 1;
    if (GetTexture(1)) {
        SetTextureCurrent(iContext, 1, 1, TRUE);
        // Stage 1 reads coordinate set 0, so the bumps line up with the first texture.
        PlainCoordinates(raster, 1, 0);
        raster->SetTextureStageState(1, YXTSS_MAGFILTER, YXTEXTUREFILTER_LINEAR);
        raster->SetTextureStageState(1, YXTSS_MINFILTER, YXTEXTUREFILTER_LINEAR);
        raster->SetTextureStageState(1, YXTSS_COLOROP, YXTOP_BUMPENVMAP);
        raster->SetTextureStageState(1, YXTSS_COLORARG1, YXTA_TEXTURE);
        raster->SetTextureStageState(1, YXTSS_COLORARG2, YXTA_CURRENT);
        // Equal values on the diagonal and zeros beside it scale both offsets by the amplitude
        // without mixing them.
        SetFloatStageState(raster, 1, YXTSS_BUMPENVMAT00, amplitude);
        SetFloatStageState(raster, 1, YXTSS_BUMPENVMAT11, amplitude);
        SetFloatStageState(raster, 1, YXTSS_BUMPENVMAT01, 0.0f);
        SetFloatStageState(raster, 1, YXTSS_BUMPENVMAT10, 0.0f);
        SetFloatStageState(raster, 1, YXTSS_BUMPENVLSCALE, 1.0f);
        SetFloatStageState(raster, 1, YXTSS_BUMPENVLOFFSET, 1.0f);
        SetAddressStates(raster, 1);
        environment = 2;
    }
    if (!GetTexture(2)) {
        // Without an environment texture there is nothing for the bumps to displace, and the chain
        // of stages ends here.
        raster->SetTextureStageState(environment, YXTSS_COLOROP, YXTOP_DISABLE);
        return kSetStages;
    }
    SetTextureCurrent(iContext, 2, environment, FALSE);
    raster->SetTextureStageState(environment, YXTSS_BORDERCOLOR, m_TextureBorderColor);
    raster->SetTextureStageState(environment, YXTSS_MAGFILTER, m_TextureMagMode);
    raster->SetTextureStageState(environment, YXTSS_MINFILTER, m_TextureMinMode);
    SetAddressStates(raster, environment);
    ApplyTexGen(iContext, texGen, referential, environment);
    raster->SetTextureStageState(environment, YXTSS_COLOROP, combine);
    raster->SetTextureStageState(environment, YXTSS_COLORARG1, YXTA_TEXTURE);
    raster->SetTextureStageState(environment, YXTSS_COLORARG2, YXTA_CURRENT);
    return kSetStages;
}

// Sets the W direction too, which SetTextureSamplerStates leaves alone.
void ZMMaterial::SetAddressStates(ZMRasterizerContext *iRaster, int iStage) const {
    iRaster->SetTextureStageState(iStage, YXTSS_ADDRESS, m_TextureAddressMode);
    iRaster->SetTextureStageState(iStage, YXTSS_ADDRESSU, m_TextureAddressMode);
    iRaster->SetTextureStageState(iStage, YXTSS_ADDRESSV, m_TextureAddressMode);
    iRaster->SetTextureStageState(iStage, YXTSS_ADDRESSW, m_TextureAddressMode);
}

// The stage state takes a DWORD, so the float's bits are copied unchanged: 1.0f arrives as
// 0x3F800000, where a conversion would give 1.
void ZMMaterial::SetFloatStageState(ZMRasterizerContext *iRaster, int iStage, DWORD iState, float iValue) {
    DWORD bits;
    memcpy(&bits, &iValue, sizeof(bits));
    iRaster->SetTextureStageState(iStage, iState, bits);
}

DWORD ZMMaterial::ApplyDP3Effect(ZM2_3D::ZMRenderContext *iContext, int iStage) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    if (IsOpenGL(raster))
        return 0;
    // The light's direction is taken in the space of the object drawn.
    if (iContext->IsInBatchHeader()) {
        iContext->AddDeferredDotProduct(this, iStage);
        // kSetStages is reported although the stages are not set yet, so that SetTextureStages
        // does not put the plain texture there in the meantime.
        return kSetStages;
    }
    // Texture 1 goes on the first stage, where it meets the light direction in a dot product.
    // Texture 0 follows on the next stage and is multiplied by that result. Both read the
    // coordinate set of iStage.
    SetTextureCurrent(iContext, 1, iStage, FALSE);
    SetTextureCurrent(iContext, 0, iStage + 1, FALSE);
    PlainCoordinates(raster, iStage, iStage);
    PlainCoordinates(raster, iStage + 1, iStage);
    ZMObject *named = m_EffectParameter ? m_EffectParameter->GetValueObject() : nullptr;
    ZM3dEntity *source = AsEntity(named);
    if (!source)
        source = CurrentCamera(iContext);
    const YxMatrix &currentWorld = raster->GetWorldMatrix();
    YxVector direction;
    // A directional light shines along its third axis wherever it stands. For another source the
    // direction runs from its position to that of the object drawn.
    if (source && ZMIsChildClassOf(source, ZMCID_LIGHT) &&
        static_cast<ZMLight *>(source)->GetType() == YX_LIGHTDIREC)
        direction = Row(source->GetWorldMatrix(), 2);
    else
        direction = Row(currentWorld, 3) - Row(WorldOf(source), 3);
    YxMatrix inverse;
    Yx3DInverseMatrix(inverse, currentWorld);
    // The dot products with the columns of the inverse turn the direction into the object's space;
    // its fourth row is left out because a direction has no position.
    YxVector local(DotProduct(direction, YxVector(inverse[0].x, inverse[1].x, inverse[2].x)),
                   DotProduct(direction, YxVector(inverse[0].y, inverse[1].y, inverse[2].y)),
                   DotProduct(direction, YxVector(inverse[0].z, inverse[1].z, inverse[2].z)));
    // Swaps y and z and negates both. A light shining straight down, local (0, -1, 0), becomes (0,
    // 0, 1).
    YxVector packed(local.x, -local.z, -local.y);
    if (packed.SquareMagnitude() > 0.0f)
        packed.Normalize();
    // Maps -1 to 1, 0 to 128 and 1 to 255. The normalized (0, 0, 1) therefore gives the texture
    // factor 0xFF8080FF.
    auto channel = [](float v) { return DWORD(int(v * 127.0f + 128.0f)) & 0xFF; };
    raster->SetRenderState(YXRENDERSTATE_TEXTUREFACTOR,
                           0xFF000000 | channel(packed.x) << 16 | channel(packed.y) << 8 | channel(packed.z));
    raster->SetTextureStageState(iStage, YXTSS_COLOROP, YXTOP_DOTPRODUCT3);
    raster->SetTextureStageState(iStage, YXTSS_COLORARG1, YXTA_TEXTURE);
    raster->SetTextureStageState(iStage, YXTSS_COLORARG2, YXTA_TFACTOR);
    raster->SetTextureStageState(iStage + 1, YXTSS_COLOROP, YXTOP_MODULATE);
    raster->SetTextureStageState(iStage + 1, YXTSS_COLORARG1, YXTA_TEXTURE);
    raster->SetTextureStageState(iStage + 1, YXTSS_COLORARG2, YXTA_CURRENT);
    for (int stage : {iStage + 1, iStage}) {
        raster->SetTextureStageState(stage, YXTSS_MAGFILTER, m_TextureMagMode);
        raster->SetTextureStageState(stage, YXTSS_MINFILTER, m_TextureMinMode);
        raster->SetTextureStageState(stage, YXTSS_ADDRESS, m_TextureAddressMode);
        raster->SetTextureStageState(stage, YXTSS_ADDRESSU, m_TextureAddressMode);
        raster->SetTextureStageState(stage, YXTSS_ADDRESSV, m_TextureAddressMode);
    }
    return kSetStages;
}
