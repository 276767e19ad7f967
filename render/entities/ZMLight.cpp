/*
 * Keeps a light's settings in the record the rasterizers take, and hands that record over with
 * position, direction and power worked in. The colour is held twice, in m_Color and in the
 * record's diffuse entry, and the two agree between calls; the power is kept apart and multiplied
 * in by ApplyToRasterizer. Save packs type and flags into one word, and Load reads either that
 * layout or the older one, chosen by the data version. The target light takes its behaviour from
 * the template it derives from.
 */
#include "render/entities/ZMLight.h"

#include "engine/persistence/ZMStateChunk.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"

#include <cstring>

namespace {

// Section identifiers.
constexpr DWORD kChunkSettings = 0x400000;
// This section is present only for a power other than 1; Load takes its absence as 1.
constexpr DWORD kChunkPower = 0x800000;
// The class's save flags; without a file and without any of them the
// parent's chunk is all there is.
constexpr ZMDWORD kLightSaveFlags = 0xfc00000;
// Data versions from this one pack the type with the flags.
constexpr int kPackedVersion = 5;
// The flags start at 0x100, above this mask, so type and flags can share a word without
// overlapping.
constexpr ZMDWORD kTypeMask = 0xFF;
// Below this sum of attenuations a light that is not directional lights nothing.
constexpr float kSmallestAttenuation = 0.00001f;

// Bytes of the light record, the flags and the power.
constexpr int kLightFieldsSize = int(sizeof(YxLightParams)) + 8;

// The scale applies to alpha too: colour (1, 0.5, 0, 1) with scale 2 gives (2, 1, 0, 2).
void CopyColor(float *oComponents, const YxColor &iColor, float iScale) {
    oComponents[0] = iColor.r * iScale;
    oComponents[1] = iColor.g * iScale;
    oComponents[2] = iColor.b * iScale;
    oComponents[3] = iColor.a * iScale;
}

} // namespace

ZM_DEFINE_CLASS(ZMLight, ZMCID_LIGHT, "Light");

void ZMLight::Register() {}

ZMLight::ZMLight(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {
    m_Light.Type = YX_LIGHTPOINT;
    CopyColor(m_Light.Diffuse, m_Color, 1.0f);
    m_Light.Ambient[3] = 1.0f;
    m_Light.Range = 5000.0f;
    m_Light.Falloff = 1.0f;
    // The setting picks only the starting attenuations here; ApplyToRasterizer asks for it again
    // each time, so a later change does not alter these stored values.
    const BOOL dx5 = LightingModel() != 0;
    m_Light.Attenuation0 = dx5 ? 1.0f : 0.5f;
    m_Light.Attenuation1 = dx5 ? 0.0f : 0.02f;
    m_Light.Attenuation2 = 0.0f;
    // The angles are in radians: 40 degrees for the inner cone, 45 for the outer.
    m_Light.InnerSpotAngle = 0.6981317f;
    m_Light.OuterSpotAngle = 0.7853982f;
}

ZMLight::~ZMLight() = default;

// Without a render manager the setting's default, on.
int ZMLight::LightingModel() const {
    ZMRenderManager *manager = ZMGetRenderManager(m_Context);
    return manager ? manager->GetSettings().DX5LightingModel : 1;
}

void ZMLight::SetColor(const YxColor &iColor) {
    m_Color = iColor;
    // Keeps the diffuse entry equal to m_Color, without the power.
    CopyColor(m_Light.Diffuse, m_Color, 1.0f);
}

void ZMLight::Active(BOOL iActive) {
    m_Flags = iActive ? m_Flags | ZM_LIGHT_ACTIVE : m_Flags & ~ZM_LIGHT_ACTIVE;
}

void ZMLight::SetSpecularFlag(BOOL iSpecular) {
    m_Flags = iSpecular ? m_Flags | ZM_LIGHT_SPECULAR : m_Flags & ~ZM_LIGHT_SPECULAR;
}

int ZMLight::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + kLightFieldsSize;
}

ZMERROR ZMLight::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (!ZMIsChildClassOf(iSource, ZMCID_LIGHT))
        return ZMERR_INVALIDPARAMETER;
    const ZMLight *source = static_cast<const ZMLight *>(iSource);
    // Colour and record are taken together, so they still agree in the copy. The record brings the
    // source's last position and direction, which ApplyToRasterizer replaces from this light's own
    // matrix.
    m_Color = source->m_Color;
    m_Light = source->m_Light;
    m_Flags = source->m_Flags;
    m_Power = source->m_Power;
    return ZMERR_OK;
}

BOOL ZMLight::ApplyToRasterizer(ZMRasterizerContext *iRasterizer, int iIndex) {
    if (!iRasterizer || !IsVisible())
        return FALSE;
    // The sum stands for the divisor of the fading with distance. The starting values 0.5 + 0.02 +
    // 0 = 0.52 pass, three zeros do not; a directional light skips the test because it does not
    // fade.
    const float attenuation = m_Light.Attenuation0 + m_Light.Attenuation1 + m_Light.Attenuation2;
    if (m_Light.Type != YX_LIGHTDIREC && attenuation < kSmallestAttenuation)
        return FALSE;
    if (!GetActivity())
        return FALSE;
    // Row 3 of the world matrix is the position, row 2 the entity's z axis, along which the light
    // shines.
    const YxMatrix &world = GetWorldMatrix();
    m_Light.Position = YxVector(world[3].x, world[3].y, world[3].z);
    m_Light.Direction = YxVector(world[2].x, world[2].y, world[2].z);
    // With the flag off, specular is set to black explicitly, since the record may still hold the
    // colour of an earlier call.
    if (GetSpecularFlag())
        CopyColor(m_Light.Specular, m_Color, m_Power);
    else
        CopyColor(m_Light.Specular, YxColor(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
    m_Light.RangeRelativeAttenuation = DWORD(LightingModel());
    // The stored colour stays as it is; only the rasterizer sees the power.
    CopyColor(m_Light.Diffuse, m_Color, m_Power);
    iRasterizer->SetLight(DWORD(iIndex), &m_Light);
    iRasterizer->EnableLight(DWORD(iIndex), TRUE);
    // Must follow SetLight: it takes the power out again, so that diffuse equals m_Color once
    // more.
    CopyColor(m_Light.Diffuse, m_Color, 1.0f);
    return TRUE;
}

// Persistence.

ZMStateChunk *ZMLight::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *base = ZM3dEntity::Save(iFile, iFlags);
    if (!iFile && !(iFlags & kLightSaveFlags))
        return base;
    ZMStateChunk *chunk = ZMWrapStateChunk(base, m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->WriteIdentifier(kChunkSettings);
    // An active, specular light of type 1 is stored as 0x301, which Load splits into type 1 and
    // flags 0x300.
    chunk->WriteDword(m_Flags | (m_Light.Type & kTypeMask));
    // The top byte is forced to 0xFF, so the colour's own alpha is not stored.
    chunk->WriteDword(m_Color.GetRGBA() | 0xFF000000);
    chunk->WriteFloat(m_Light.Attenuation0);
    chunk->WriteFloat(m_Light.Attenuation1);
    chunk->WriteFloat(m_Light.Attenuation2);
    chunk->WriteFloat(m_Light.Range);
    // The cone values exist only for a spot light. Load decides by the type it has just read, so
    // the type must come first in the section.
    if (m_Light.Type == YX_LIGHTSPOT) {
        chunk->WriteFloat(m_Light.OuterSpotAngle);
        chunk->WriteFloat(m_Light.InnerSpotAngle);
        chunk->WriteFloat(m_Light.Falloff);
    }
    if (m_Power != 1.0f) {
        chunk->WriteIdentifier(kChunkPower);
        chunk->WriteFloat(m_Power);
    }
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

ZMERROR ZMLight::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZM3dEntity::Load(iChunk, iFile);
    if (iChunk->GetDataVersion() < kPackedVersion)
        LoadOlderSettings(iChunk);
    else {
        if (iChunk->SeekIdentifier(kChunkSettings)) {
            const DWORD packed = iChunk->ReadDword();
            m_Light.Type = packed & kTypeMask;
            m_Flags = packed & ~kTypeMask;
            SetColor(YxColor(iChunk->ReadDword()));
            m_Light.Attenuation0 = iChunk->ReadFloat();
            m_Light.Attenuation1 = iChunk->ReadFloat();
            m_Light.Attenuation2 = iChunk->ReadFloat();
            m_Light.Range = iChunk->ReadFloat();
            if (m_Light.Type == YX_LIGHTSPOT) {
                m_Light.OuterSpotAngle = iChunk->ReadFloat();
                m_Light.InnerSpotAngle = iChunk->ReadFloat();
                m_Light.Falloff = iChunk->ReadFloat();
            }
        }
        m_Power = iChunk->SeekIdentifier(kChunkPower) ? iChunk->ReadFloat() : 1.0f;
    }
    // The type is unsigned, so a negative number from the older layout becomes very large and also
    // ends up as a point light.
    if (m_Light.Type < YX_LIGHTPOINT || m_Light.Type > YX_LIGHTDIREC)
        m_Light.Type = YX_LIGHTPOINT;
    return ZMERR_OK;
}

// Reads the layout with one word per field, where the cone values are present for every type. It
// has no power, hence the 1. Without the section the other settings stay as they are.
void ZMLight::LoadOlderSettings(ZMStateChunk *iChunk) {
    m_Power = 1.0f;
    if (!iChunk->SeekIdentifier(kChunkSettings))
        return;
    m_Light.Type = DWORD(iChunk->ReadInt());
    // Starts from the current colour so that its alpha survives; the stored alpha is still read,
    // to bring the next read to the active word.
    YxColor color = m_Color;
    color.r = iChunk->ReadFloat();
    color.g = iChunk->ReadFloat();
    color.b = iChunk->ReadFloat();
    // The stored alpha is not taken.
    iChunk->ReadFloat();
    SetColor(color);
    Active(iChunk->ReadInt());
    SetSpecularFlag(iChunk->ReadInt());
    m_Light.Attenuation0 = iChunk->ReadFloat();
    m_Light.Attenuation1 = iChunk->ReadFloat();
    m_Light.Attenuation2 = iChunk->ReadFloat();
    m_Light.Range = iChunk->ReadFloat();
    m_Light.OuterSpotAngle = iChunk->ReadFloat();
    m_Light.InnerSpotAngle = iChunk->ReadFloat();
    m_Light.Falloff = iChunk->ReadFloat();
}

// Target light.

ZM_DEFINE_CLASS(ZMTargetLight, ZMCID_TARGETLIGHT, "Target Light");

void ZMTargetLight::Register() {
    // The registration is shared by targeted classes; ZMTargetLightTraits supplies what differs
    // for lights.
    RegisterTargetedClass();
}

ZMTargetLight::ZMTargetLight(ZMContext *iContext, const char *iName) : ZMTargetedEntity(iContext, iName) {}
