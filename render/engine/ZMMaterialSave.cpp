// The material's state chunk in the present and the older layouts, and what
// it saves, uses and follows of its textures and effect parameter.

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

namespace {

// Writes a material into a state chunk and reads it back, and tells the engine which textures and
// parameter go with it. Save writes a packed main section, then optional sections for the effect,
// the further textures and the shader. Load looks each section up by its identifier and picks the
// packed or the older reader by data version; both readers pass the modes through SetStoredModes.
// Values inside a section have no tags, so the order of reads must match the order of writes
// exactly.
constexpr DWORD kChunkMaterial = 0x1000;
constexpr DWORD kChunkTextures = 0x2000;
constexpr DWORD kChunkEffect = 0x4000;
constexpr DWORD kChunkEffectParameter = 0x10000;
// Data version 5 packs the modes and states into two dwords; version 4
// first kept the depth and write bits in the state byte.
constexpr BYTE kPackedVersion = 5;
constexpr BYTE kStateByteVersion = 4;
constexpr int kMemoryOccupation = 156;
// Four colours of four floats, the power, texture 0, the state byte and
// nine modes; a depth function may follow.
constexpr int kOlderSectionBytes = 4 * (16 + 1 + 1 + 1 + 9);
constexpr DWORD kNibble = 0xF;

// Each read moves the chunk on, so the four statements fix the order red, green, blue, alpha. As
// arguments of one constructor call their order of evaluation would be unspecified.
YxColor ReadColorRecord(ZMStateChunk *iChunk) {
    YxColor color;
    color.r = iChunk->ReadFloat();
    color.g = iChunk->ReadFloat();
    color.b = iChunk->ReadFloat();
    color.a = iChunk->ReadFloat();
    return color;
}

// Shade modes above Gouraud are stored by older tools; they draw as Gouraud.
YXSHADE_MODE ShadeModeOf(DWORD iStored) {
    return iStored > DWORD(YXSHADE_GOURAUD) ? YXSHADE_GOURAUD : YXSHADE_MODE(iStored);
}

// Nibble(0x12345678, 8) shifts to 0x123456 and keeps 6.
DWORD Nibble(DWORD iWord, int iShift) {
    return (iWord >> iShift) & kNibble;
}

} // namespace

// The texture blend, minification and magnification filters, source and
// destination blends, shade, fill and address modes, in their stored order.
// A mode the file names wrongly takes the default.
void ZMMaterial::SetStoredModes(const DWORD (&iStored)[kStoredModes]) {
    m_TextureBlendMode =
        YXTEXTURE_BLENDMODE(ZMStoredChoice(this, "texture blend mode", iStored[0], YXTEXTUREBLEND_DECAL,
                                           YXTEXTUREBLEND_MAX, YXTEXTUREBLEND_MODULATEALPHA));
    m_TextureMinMode =
        YXTEXTURE_FILTERMODE(ZMStoredChoice(this, "minification filter", iStored[1], YXTEXTUREFILTER_NEAREST,
                                            YXTEXTUREFILTER_ANISOTROPIC, YXTEXTUREFILTER_LINEARMIPLINEAR));
    m_TextureMagMode =
        YXTEXTURE_FILTERMODE(ZMStoredChoice(this, "magnification filter", iStored[2], YXTEXTUREFILTER_NEAREST,
                                            YXTEXTUREFILTER_ANISOTROPIC, YXTEXTUREFILTER_LINEAR));
    // The fallbacks ONE and ZERO together let the source replace what is already drawn, so a pair
    // of wrongly stored modes blends as opaque.
    m_SourceBlend = YXBLEND_MODE(
        ZMStoredChoice(this, "source blend", iStored[3], YXBLEND_ZERO, YXBLEND_BOTHINVSRCALPHA, YXBLEND_ONE));
    m_DestBlend = YXBLEND_MODE(ZMStoredChoice(this, "destination blend", iStored[4], YXBLEND_ZERO,
                                              YXBLEND_BOTHINVSRCALPHA, YXBLEND_ZERO));
    m_ShadeMode = ShadeModeOf(iStored[5]);
    m_FillMode =
        YXFILL_MODE(ZMStoredChoice(this, "fill mode", iStored[6], YXFILL_POINT, YXFILL_SOLID, YXFILL_SOLID));
    m_TextureAddressMode =
        YXTEXTURE_ADDRESSMODE(ZMStoredChoice(this, "texture address mode", iStored[7], YXTEXTURE_ADDRESSWRAP,
                                             YXTEXTURE_ADDRESSBORDER, YXTEXTURE_ADDRESSWRAP));
}

ZMStateChunk *ZMMaterial::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMWrapStateChunk(ZMBeObject::Save(iFile, iFlags), m_ClassID, iFile, FALSE);
    if (!chunk)
        return nullptr;
    chunk->SetDataVersion(kPackedVersion);
    chunk->WriteIdentifier(kChunkMaterial);
    // Four floats shrink to one dword per colour, so a loaded colour is a rounded form of the one
    // saved.
    for (const float *color : {m_Material.Diffuse, m_Material.Ambient})
        chunk->WriteDword(ColorOf(color).GetRGBA());
    // The specular colour comes from m_Specular and not from m_Material, because both readers put
    // it back there and then call UpdateSpecularInUse.
    chunk->WriteDword(m_Specular.GetRGBA());
    chunk->WriteDword(ColorOf(m_Material.Emissive).GetRGBA());
    chunk->WriteFloat(m_Material.SpecularPower);
    chunk->WriteObject(m_Textures[0]);
    chunk->WriteDword(m_TextureBorderColor);
    // Eight modes of four bits each, lowest first, in the order SetStoredModes expects. Modes 4,
    // 2, 2, 2, 1, 2, 3, 1 give 0x13212224. A mode above 15 would spill into its neighbour's bits.
    chunk->WriteDword(DWORD(m_TextureBlendMode) | DWORD(m_TextureMinMode) << 4 |
                      DWORD(m_TextureMagMode) << 8 | DWORD(m_SourceBlend) << 12 | DWORD(m_DestBlend) << 16 |
                      DWORD(m_ShadeMode) << 20 | DWORD(m_FillMode) << 24 | DWORD(m_TextureAddressMode) << 28);
    // State bits in the low byte, the depth function from bit 8, the alpha function from bit 16
    // and the alpha reference in the top byte: 0x16, 4, 8 and 128 give 0x80080416.
    chunk->WriteDword((m_State & 0xFF) | StateField(kZFuncShift) << 8 | StateField(kAlphaFuncShift) << 16 |
                      DWORD(m_AlphaRef) << 24);
    // A material without an effect writes neither section, so a parameter it still holds is not
    // recorded here. With a parameter the object comes before the effect number, and Load reads
    // them in that order.
    if (GetEffect() != YXEFFECT_NONE) {
        if (m_EffectParameter) {
            chunk->WriteIdentifier(kChunkEffectParameter);
            chunk->WriteObject(m_EffectParameter);
        } else {
            chunk->WriteIdentifier(kChunkEffect);
        }
        chunk->WriteDword(GetEffect());
    }
    // Empty slots are written too once one of the three is filled, since the reader assigns
    // textures by position.
    if (m_Textures[1] || m_Textures[2] || m_Textures[3]) {
        chunk->WriteIdentifier(kChunkTextures);
        for (int i = 1; i < ZM_MATERIAL_TEXTURECOUNT; ++i)
            chunk->WriteObject(m_Textures[i]);
    }
    SaveShaderSection(chunk);
    return ZMFinishStateChunk(chunk, GetClassID() == m_ClassID);
}

// A material, texture or effect section that the chunk lacks leaves the members it would fill as
// they were. A null chunk is refused before the base class is loaded.
ZMERROR ZMMaterial::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    ZMBeObject::Load(iChunk, iFile);
    // A negative size means there is no such section. The size is kept because LoadOlderSection
    // can tell from it alone whether a depth function was stored.
    const int size = iChunk->SeekIdentifierAndReturnSize(kChunkMaterial);
    if (size >= 0) {
        // Meshes keep their transparency until a material says it changed.
        const BOOL wasTransparent = IsAlphaTransparent();
        if (iChunk->GetDataVersion() >= kPackedVersion)
            LoadPackedSection(iChunk);
        else
            LoadOlderSection(iChunk, size);
        // The negations reduce both BOOLs to 0 or 1, so two different nonzero values do not count
        // as a change.
        if (!wasTransparent != !IsAlphaTransparent())
            TellTransparencyChanged();
    }
    if (iChunk->SeekIdentifier(kChunkTextures))
        for (int i = 1; i < ZM_MATERIAL_TEXTURECOUNT; ++i)
            m_Textures[i] = ReadTexture(iChunk);
    if (iChunk->SeekIdentifier(kChunkEffect)) {
        SetEffect(YX_EFFECT(iChunk->ReadDword()));
    } else if (iChunk->SeekIdentifier(kChunkEffectParameter)) {
        // The object has to be read even if it turns out not to be a parameter, because the effect
        // number follows it in the section.
        ZMObject *parameter = iChunk->ReadObject(m_Context);
        if (parameter && ZMIsChildClassOf(parameter, ZMCID_PARAMETER))
            m_EffectParameter = static_cast<ZMParameter *>(parameter);
        SetEffect(YX_EFFECT(iChunk->ReadDword()));
    }
    LoadShaderSection(iChunk);
    GetShader(TRUE);
    Touch();
    return ZMERR_OK;
}

// The read takes the entry out of the sequence whatever it holds; an object of another class gives
// null, which empties the slot without shifting the later reads.
ZMTexture *ZMMaterial::ReadTexture(ZMStateChunk *iChunk) {
    ZMObject *object = iChunk->ReadObject(m_Context);
    return object && ZMIsChildClassOf(object, ZMCID_TEXTURE) ? static_cast<ZMTexture *>(object) : nullptr;
}

void ZMMaterial::LoadPackedSection(ZMStateChunk *iChunk) {
    StoreColor(m_Material.Diffuse, YxColor(iChunk->ReadDword()));
    StoreColor(m_Material.Ambient, YxColor(iChunk->ReadDword()));
    m_Specular = YxColor(iChunk->ReadDword());
    StoreColor(m_Material.Emissive, YxColor(iChunk->ReadDword()));
    m_Material.SpecularPower = iChunk->ReadFloat();
    // Called once both the specular colour and the power are in place.
    UpdateSpecularInUse();
    m_Textures[0] = ReadTexture(iChunk);
    m_TextureBorderColor = iChunk->ReadDword();
    const DWORD modes = iChunk->ReadDword();
    const DWORD stored[kStoredModes] = {Nibble(modes, 0),  Nibble(modes, 4),  Nibble(modes, 8),
                                        Nibble(modes, 12), Nibble(modes, 16), Nibble(modes, 20),
                                        Nibble(modes, 24), Nibble(modes, 28)};
    SetStoredModes(stored);
    const DWORD states = iChunk->ReadDword();
    const DWORD alphaFunction = Nibble(states, 16);
    // Replaces the low byte and keeps the bits above it; the two functions are then set through
    // their own fields.
    m_State = (m_State & ~0xFFu) | (states & 0xFF);
    SetStateField(kZFuncShift, Nibble(states, 8));
    // A stored 0 names no alpha function and becomes ALWAYS, which lets each pixel pass.
    SetStateField(kAlphaFuncShift, alphaFunction ? alphaFunction : DWORD(YXCMP_ALWAYS));
    m_AlphaRef = BYTE(states >> 24);
}

// Before the packed layout every field had a dword of its own and colours
// were four floats; before the state byte knew depth writes and perspective,
// a destination blend was all that said a material blended.
void ZMMaterial::LoadOlderSection(ZMStateChunk *iChunk, int iSize) {
    StoreColor(m_Material.Diffuse, ReadColorRecord(iChunk));
    StoreColor(m_Material.Ambient, ReadColorRecord(iChunk));
    m_Specular = ReadColorRecord(iChunk);
    StoreColor(m_Material.Emissive, ReadColorRecord(iChunk));
    m_Material.SpecularPower = iChunk->ReadFloat();
    UpdateSpecularInUse();
    m_Textures[0] = ReadTexture(iChunk);
    // Here the state byte comes ahead of the modes, and the border colour after them, unlike in
    // the packed layout.
    DWORD state = iChunk->ReadDword() & 0xFF;
    DWORD stored[kStoredModes] = {};
    for (int mode = 0; mode < kStoredModes; ++mode)
        stored[mode] = iChunk->ReadDword() & kNibble;
    SetStoredModes(stored);
    m_TextureBorderColor = iChunk->ReadDword();
    // The fixed part is 28 dwords, or 112 bytes; the ninth mode in that count is the border
    // colour. A section of 116 bytes has a depth function at its end, and a shorter one falls back
    // to LESSEQUAL.
    const BOOL depthStored = iSize > kOlderSectionBytes;
    const DWORD depthFunction = depthStored ? iChunk->ReadDword() : DWORD(YXCMP_LESSEQUAL);
    if (iChunk->GetDataVersion() < kStateByteVersion) {
        // In these versions a state of 1 meant two-sided. Depth writes and perspective were not
        // recorded, so both are switched on.
        state = state == 1 ? (kTwoSided | kZWrite | kPerspective) : (kZWrite | kPerspective);
        // Needs the colours and modes already loaded, and must come before the test of the
        // destination blend. With state 1, a diffuse alpha of 0.5 and ONE with ZERO, the pair
        // becomes SRCALPHA with INVSRCALPHA, and the next test then turns blending on and depth
        // writes off.
        if (m_Material.Diffuse[3] < 1.0f && m_SourceBlend == YXBLEND_ONE && m_DestBlend == YXBLEND_ZERO) {
            m_SourceBlend = YXBLEND_SRCALPHA;
            m_DestBlend = YXBLEND_INVSRCALPHA;
        }
        if (m_DestBlend != YXBLEND_ZERO)
            state = (state | kAlphaBlend) & ~kZWrite;
    }
    m_State = (m_State & ~0xFFu) | state;
    SetStateField(kZFuncShift, depthFunction);
    // This layout has no alpha function or reference, so the values chosen let each pixel pass if
    // the alpha test is on.
    SetStateField(kAlphaFuncShift, YXCMP_ALWAYS);
    m_AlphaRef = 0;
}

// Passes the objects that Save refers to on to the file with the same flags, skipping empty slots.
void ZMMaterial::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZMBeObject::PreSave(iFile, iFlags);
    if (m_EffectParameter)
        ZMFileSaveObject(iFile, m_EffectParameter, iFlags);
    for (ZMTexture *texture : m_Textures)
        if (texture)
            ZMFileSaveObject(iFile, texture, iFlags);
    SaveShaderDependencies(iFile, iFlags);
}

// A question about textures is answered from the slots alone and does not reach the base class.
// The test of iObject keeps a null object from matching an empty slot.
BOOL ZMMaterial::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iClass != ZMCID_TEXTURE)
        return ZMBeObject::IsObjectUsed(iObject, iClass);
    for (ZMTexture *texture : m_Textures)
        if (iObject && texture == iObject)
            return TRUE;
    return FALSE;
}

void ZMMaterial::CheckPreDeletion() {
    ZMBeObject::CheckPreDeletion();
    // The loop variable is a reference to the slot, so clearing it changes the material itself and
    // no pointer to a texture about to be deleted remains there.
    for (ZMTexture *&texture : m_Textures)
        if (texture && (texture->GetObjectFlags() & ZM_OBJECT_TOBEDELETED))
            texture = nullptr;
}

// Of the textures, the first one alone follows the material, and it brings its own dependencies
// along.
void ZMMaterial::AddToScene(ZMScene *iScene, BOOL iDependencies) {
    ZMBeObject::AddToScene(iScene, iDependencies);
    if (iDependencies && m_Textures[0])
        m_Textures[0]->AddToScene(iScene, TRUE);
}

ZMERROR ZMMaterial::RemoveFromScene(ZMScene *iScene, BOOL iDependencies) {
    ZMERROR result = ZMBeObject::RemoveFromScene(iScene, iDependencies);
    if (iDependencies && m_Textures[0])
        m_Textures[0]->RemoveFromScene(iScene, TRUE);
    // The result is the base class's; what the texture's removal returned is not passed on.
    return result;
}

int ZMMaterial::GetMemoryOccupation() {
    // A fixed amount is added, so the size does not vary with the textures held.
    return ZMBeObject::GetMemoryOccupation() + kMemoryOccupation;
}
