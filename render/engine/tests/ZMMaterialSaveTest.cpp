/*
 * Checks what a material keeps when it is saved to a state chunk and loaded into another material
 * of the same context. Current chunks come from Save; older layouts are written by hand and
 * stamped with a data version, which selects the rules that Load applies. One test alters a saved
 * chunk in place to name modes that do not exist, and the last ones cover objects of the wrong
 * class in a texture slot and textures about to be deleted. Textures belong to the fixture, while
 * materials are created through the engine's context.
 */
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr ZMDWORD kAll = 0xFFFFFFFF;

class MaterialSave : public ::testing::Test {
protected:
    ZMMaterial *NewMaterial(const char *iName) {
        return static_cast<ZMMaterial *>(m_Engine.Context().CreateObject(ZMCID_MATERIAL, iName));
    }
    // The fixture owns the texture through a unique_ptr, so the returned pointer stays good when
    // the vector grows and must not be deleted by the test.
    ZMTexture *NewTexture() {
        m_Textures.push_back(std::make_unique<ZMTexture>(&m_Engine.Context(), "T"));
        return m_Textures.back().get();
    }
    std::unique_ptr<ZMStateChunk> Saved(ZMObject *iObject) {
        // Save hands over a raw chunk; wrapping it here frees it at the end of the test, even when
        // an ASSERT leaves early.
        return std::unique_ptr<ZMStateChunk>(iObject->Save(nullptr, kAll));
    }
    // The material section of an older layout: four colours of four floats,
    // the power, texture 0, the state byte and nine modes, then optionally
    // the depth function.
    static void WriteOlderSection(ZMStateChunk &oChunk, float iDiffuseAlpha, DWORD iState,
                                  YXBLEND_MODE iSource, YXBLEND_MODE iDest, DWORD iShade, const DWORD *iDepth,
                                  ZMObject *iTexture) {
        // Load reads the fields by position, so the write order below is the layout itself. An
        // older section spends four floats on a colour and a whole DWORD on each mode, where the
        // packed layout uses one DWORD per colour and four bits per mode.
        oChunk.StartWrite();
        oChunk.WriteIdentifier(0x1000);
        const float colors[4][4] = {
            {0.1f, 0.2f, 0.3f, iDiffuseAlpha}, {0.4f, 0.4f, 0.4f, 1}, {0.5f, 0.6f, 0.7f, 1}, {0, 0, 0, 1}};
        for (const auto &color : colors)
            for (float component : color)
                oChunk.WriteFloat(component);
        oChunk.WriteFloat(3.0f);
        oChunk.WriteObject(iTexture);
        oChunk.WriteDword(iState);
        // The order is texture blend, minification, magnification, source blend, destination
        // blend, shade, fill, address mode and border colour. The two filters differ on purpose,
        // so swapping them would change the data.
        for (DWORD mode : {DWORD(YXTEXTUREBLEND_MODULATE), DWORD(YXTEXTUREFILTER_NEAREST),
                           DWORD(YXTEXTUREFILTER_LINEAR), DWORD(iSource), DWORD(iDest), iShade,
                           DWORD(YXFILL_SOLID), DWORD(YXTEXTURE_ADDRESSCLAMP), 0xFF00FF00u})
            oChunk.WriteDword(mode);
        // With no depth function the section simply ends here; the cases below expect such a chunk
        // to load with less-or-equal.
        if (iDepth)
            oChunk.WriteDword(*iDepth);
        oChunk.CloseChunk();
    }

    // Members are destroyed in reverse order, so the textures go before the engine whose context
    // they were made with. Keep this member first.
    ZMTestRenderEngine m_Engine;
    std::vector<std::unique_ptr<ZMTexture>> m_Textures;
};

TEST_F(MaterialSave, EveryFieldRoundTrips) {
    ZMMaterial *material = NewMaterial("M");
    material->SetDiffuse(YxColor(0xFF204060));
    material->SetAmbient(YxColor(0x80112233));
    material->SetSpecular(YxColor(0xFFAABBCC));
    material->SetEmissive(YxColor(0xFF010203));
    material->SetPower(12.0f);
    ZMTexture *first = NewTexture(), *third = NewTexture();
    // Slot 1 stays empty between two filled slots, which shows that a texture returns to its own
    // slot and not to the next free one.
    material->SetTexture(0, first);
    material->SetTexture(2, third);
    material->SetTextureBorderColor(0x12345678);
    material->SetTextureBlendMode(YXTEXTUREBLEND_DECAL);
    material->SetTextureMinMode(YXTEXTUREFILTER_NEAREST);
    material->SetTextureMagMode(YXTEXTUREFILTER_NEAREST);
    material->SetSourceBlend(YXBLEND_SRCALPHA);
    material->SetDestBlend(YXBLEND_INVSRCALPHA);
    material->SetShadeMode(YXSHADE_FLAT);
    material->SetFillMode(YXFILL_WIREFRAME);
    material->SetTextureAddressMode(YXTEXTURE_ADDRESSBORDER);
    material->SetTwoSided(TRUE);
    material->EnableZWrite(FALSE);
    material->EnableAlphaBlend(TRUE);
    material->EnableAlphaTest(TRUE);
    material->SetZFunc(YXCMP_GREATER);
    material->SetAlphaFunc(YXCMP_NOTEQUAL);
    material->SetAlphaRef(77);
    // Setting the effect also creates its parameter, as the assertion right after it relies on.
    material->SetEffect(YXEFFECT_TEXGEN);
    ASSERT_NE(material->GetEffectParameter(), nullptr);

    // The material is saved only after the last setter; changes made later would not be in the
    // chunk.
    auto chunk = Saved(material);
    ZMMaterial *loaded = NewMaterial("L");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetDiffuse().GetRGBA(), 0xFF204060u);
    EXPECT_EQ(loaded->GetAmbient().GetRGBA(), 0x80112233u);
    EXPECT_EQ(loaded->GetSpecular().GetRGBA(), 0xFFAABBCCu);
    EXPECT_EQ(loaded->GetEmissive().GetRGBA(), 0xFF010203u);
    EXPECT_FLOAT_EQ(loaded->GetPower(), 12.0f);
    // The colour handed to the rasterizer is kept apart from the one set. It carries the specular
    // only when the power is high enough, so this shows that Load brings the two into step for the
    // power of 12.
    EXPECT_FLOAT_EQ(loaded->GetMaterialParams().Specular[0], loaded->GetSpecular().r) << "specular in use";
    // Pointers are compared, not contents: the loaded material must refer to the same texture
    // objects, without copies.
    EXPECT_EQ(loaded->GetTexture(0), first);
    EXPECT_EQ(loaded->GetTexture(1), nullptr);
    EXPECT_EQ(loaded->GetTexture(2), third);
    EXPECT_EQ(loaded->GetTextureBorderColor(), 0x12345678u);
    EXPECT_EQ(loaded->GetTextureBlendMode(), YXTEXTUREBLEND_DECAL);
    EXPECT_EQ(loaded->GetTextureMinMode(), YXTEXTUREFILTER_NEAREST);
    EXPECT_EQ(loaded->GetTextureMagMode(), YXTEXTUREFILTER_NEAREST);
    EXPECT_EQ(loaded->GetSourceBlend(), YXBLEND_SRCALPHA);
    EXPECT_EQ(loaded->GetDestBlend(), YXBLEND_INVSRCALPHA);
    EXPECT_EQ(loaded->GetShadeMode(), YXSHADE_FLAT);
    EXPECT_EQ(loaded->GetFillMode(), YXFILL_WIREFRAME);
    EXPECT_EQ(loaded->GetTextureAddressMode(), YXTEXTURE_ADDRESSBORDER);
    EXPECT_TRUE(loaded->IsTwoSided());
    EXPECT_FALSE(loaded->ZWriteEnabled());
    EXPECT_TRUE(loaded->AlphaBlendEnabled());
    EXPECT_TRUE(loaded->AlphaTestEnabled());
    EXPECT_EQ(loaded->GetZFunc(), YXCMP_GREATER);
    EXPECT_EQ(loaded->GetAlphaFunc(), YXCMP_NOTEQUAL);
    EXPECT_EQ(loaded->GetAlphaRef(), 77);
    EXPECT_EQ(loaded->GetEffect(), YXEFFECT_TEXGEN);
    EXPECT_EQ(loaded->GetEffectParameter(), material->GetEffectParameter()) << "the saved parameter is taken";
}

TEST_F(MaterialSave, AnEffectWithoutParameterAndAnAlphaFunctionOfZero) {
    ZMMaterial *material = NewMaterial("M");
    material->SetEffect(YXEFFECT_TEXGEN);
    // The cast stores a raw 0, which Load has to turn into a real comparison function.
    material->SetAlphaFunc(YXCMPFUNC(0));
    auto chunk = Saved(material);
    ZMMaterial *loaded = NewMaterial("L");
    loaded->Load(chunk.get(), nullptr);
    EXPECT_EQ(loaded->GetAlphaFunc(), YXCMP_ALWAYS) << "a stored 0 means always";
    EXPECT_EQ(loaded->GetEffect(), YXEFFECT_TEXGEN);
    EXPECT_NE(loaded->GetEffectParameter(), nullptr);
    // SeekIdentifier gives 0 when the chunk has no such section, so a plain material spends no
    // space on an effect.
    EXPECT_EQ(Saved(NewMaterial("Plain"))->SeekIdentifier(0x4000), 0) << "no effect, no effect section";
}

TEST_F(MaterialSave, OlderLayoutsLoadWithTheirRules) {
    const DWORD greater = YXCMP_GREATER;
    // The fields down to depth are what is written to the chunk; the rest is what the material
    // must report after loading. The last row repeats the translucent diffuse and default blends
    // of the second under version 4, where the blend factors stay one and zero because only
    // version 3 derives them.
    struct Case {
        BYTE version;
        float diffuseAlpha;
        DWORD state;
        YXBLEND_MODE source, dest;
        DWORD shade;
        const DWORD *depth;
        BOOL twoSided, zWrite, blend;
        YXBLEND_MODE loadedSource, loadedDest;
        YXCMPFUNC depthFunction;
    } cases[] = {
        // Version 3: a destination blend turns blending on and depth writes off.
        {3, 1.0f, 0, YXBLEND_SRCALPHA, YXBLEND_INVSRCALPHA, 2, nullptr, FALSE, FALSE, TRUE, YXBLEND_SRCALPHA,
         YXBLEND_INVSRCALPHA, YXCMP_LESSEQUAL},
        // Version 3: a translucent diffuse with the default blends blends by alpha.
        {3, 0.5f, 1, YXBLEND_ONE, YXBLEND_ZERO, 2, nullptr, TRUE, FALSE, TRUE, YXBLEND_SRCALPHA,
         YXBLEND_INVSRCALPHA, YXCMP_LESSEQUAL},
        // Version 3, opaque: the state byte 0 means depth writes and perspective.
        {3, 1.0f, 0, YXBLEND_ONE, YXBLEND_ZERO, 3, &greater, FALSE, TRUE, FALSE, YXBLEND_ONE, YXBLEND_ZERO,
         YXCMP_GREATER},
        // Version 4: the state byte is taken as it is; a shade above 2 is 2.
        {4, 0.5f, 0x0B, YXBLEND_ONE, YXBLEND_ZERO, 4, nullptr, TRUE, TRUE, TRUE, YXBLEND_ONE, YXBLEND_ZERO,
         YXCMP_LESSEQUAL},
    };
    for (const Case &c : cases) {
        ZMStateChunk chunk(ZMCID_MATERIAL, nullptr);
        WriteOlderSection(chunk, c.diffuseAlpha, c.state, c.source, c.dest, c.shade, c.depth, nullptr);
        // The version is set on the finished chunk, before Load. The bytes have the same layout
        // for versions 3 and 4, so this number alone decides how the state byte is read.
        chunk.SetDataVersion(c.version);
        ZMMaterial *loaded = NewMaterial("L");
        // The old section holds no alpha reference. Starting from 9 shows that Load resets the
        // value to 0 and does not leave what the material had.
        loaded->SetAlphaRef(9);
        ASSERT_EQ(loaded->Load(&chunk, nullptr), ZMERR_OK);
        // The distance from the start of the array is the row number printed with a failure.
        const int row = int(&c - cases);
        EXPECT_EQ(loaded->IsTwoSided(), c.twoSided) << row;
        EXPECT_EQ(loaded->ZWriteEnabled(), c.zWrite) << row;
        EXPECT_EQ(loaded->AlphaBlendEnabled(), c.blend) << row;
        EXPECT_EQ(loaded->GetSourceBlend(), c.loadedSource) << row;
        EXPECT_EQ(loaded->GetDestBlend(), c.loadedDest) << row;
        EXPECT_EQ(loaded->GetZFunc(), c.depthFunction) << row;
        // The table has shades 2, 3 and 4: the first is kept, and the other two are brought down
        // to Gouraud.
        EXPECT_EQ(loaded->GetShadeMode(), c.shade > 2 ? YXSHADE_GOURAUD : YXSHADE_MODE(c.shade)) << row;
        EXPECT_EQ(loaded->GetAlphaFunc(), YXCMP_ALWAYS) << row;
        EXPECT_EQ(loaded->GetAlphaRef(), 0) << row;
        // Blue is the third float of the first colour and the specular green the second float of
        // the third colour, so these two values catch a wrong component order or a wrong colour
        // order.
        EXPECT_FLOAT_EQ(loaded->GetDiffuse().b, 0.3f) << row;
        EXPECT_FLOAT_EQ(loaded->GetSpecular().g, 0.6f) << row;
        // These are the last two of the nine modes; a field read too many or too few earlier in
        // the section would show up here.
        EXPECT_EQ(loaded->GetTextureAddressMode(), YXTEXTURE_ADDRESSCLAMP) << row;
        EXPECT_EQ(loaded->GetTextureBorderColor(), 0xFF00FF00u) << row;
    }
}

// Modes are nibbles of a word in the packed layout: a damaged file can name
// one no enumeration holds. It takes the default and is reported.
TEST_F(MaterialSave, ModesAFileNamesWronglyTakeTheirDefaults) {
    // Each row damages one mode: shift is the position of its four bits in the modes word, stored
    // the bad value, loaded the getter to ask and expected the default. The text in what must also
    // appear in the console message.
    struct Case {
        const char *what;
        int shift;
        DWORD stored;
        std::function<DWORD(ZMMaterial &)> loaded;
        DWORD expected;
    };
    const Case cases[] = {
        {"texture blend mode", 0, 11, [](ZMMaterial &m) { return DWORD(m.GetTextureBlendMode()); },
         YXTEXTUREBLEND_MODULATEALPHA},
        {"minification filter", 4, 8, [](ZMMaterial &m) { return DWORD(m.GetTextureMinMode()); },
         YXTEXTUREFILTER_LINEARMIPLINEAR},
        {"magnification filter", 8, 15, [](ZMMaterial &m) { return DWORD(m.GetTextureMagMode()); },
         YXTEXTUREFILTER_LINEAR},
        {"magnification filter", 8, 0, [](ZMMaterial &m) { return DWORD(m.GetTextureMagMode()); },
         YXTEXTUREFILTER_LINEAR},
        {"source blend", 12, 14, [](ZMMaterial &m) { return DWORD(m.GetSourceBlend()); }, YXBLEND_ONE},
        {"destination blend", 16, 15, [](ZMMaterial &m) { return DWORD(m.GetDestBlend()); }, YXBLEND_ZERO},
        {"fill mode", 24, 4, [](ZMMaterial &m) { return DWORD(m.GetFillMode()); }, YXFILL_SOLID},
        {"fill mode", 24, 12, [](ZMMaterial &m) { return DWORD(m.GetFillMode()); }, YXFILL_SOLID},
        {"texture address mode", 28, 9, [](ZMMaterial &m) { return DWORD(m.GetTextureAddressMode()); },
         YXTEXTURE_ADDRESSWRAP},
    };
    // These modes give a known word to start from, and the loop relies on wireframe not being the
    // default fill mode.
    ZMMaterial *source = NewMaterial("Damaged");
    source->SetTextureBlendMode(YXTEXTUREBLEND_ADD);
    source->SetTextureMinMode(YXTEXTUREFILTER_NEAREST);
    source->SetTextureMagMode(YXTEXTUREFILTER_ANISOTROPIC);
    source->SetSourceBlend(YXBLEND_SRCALPHA);
    source->SetDestBlend(YXBLEND_INVSRCALPHA);
    source->SetFillMode(YXFILL_WIREFRAME);
    source->SetTextureAddressMode(YXTEXTURE_ADDRESSBORDER);
    auto saved = Saved(source);
    // The modes word follows the four colours, the power, texture 0 and the border colour.
    ASSERT_GT(saved->SeekIdentifier(0x1000), 0);
    // The read position has to land exactly on the modes word. Five DWORDs are skipped first: four
    // packed colours and the power, a float of the same width.
    for (int word = 0; word < 5; ++word)
        saved->ReadDword();
    saved->ReadObjectID();
    saved->ReadDword();
    // The pointer leads into the chunk's own buffer, so a write through it changes what the next
    // Load reads. The chunk must therefore outlive the loop and must not be rewritten meanwhile.
    DWORD *stored = const_cast<DWORD *>(saved->LockReadBuffer());
    ASSERT_NE(stored, nullptr);
    const DWORD modes = *stored;
    // From the lowest four bits up: 8 is the add texture blend, 1 nearest, 7 anisotropic, 5 source
    // alpha, 6 inverse source alpha, 2 Gouraud, 2 wireframe and 4 border addressing. If the
    // packing changes, this fails before the shifts of the table mislead anyone.
    ASSERT_EQ(modes, 0x42265718u) << "address, fill, shade, blends, filters, texture blend";
    // Every round starts from the intact word, so one mode at a time is wrong. For the fill mode
    // with 12, the four bits at 24 are cleared and refilled, and 0x42265718 becomes 0x4C265718.
    for (const Case &c : cases) {
        *stored = (modes & ~(DWORD(0xF) << c.shift)) | c.stored << c.shift;
        // Emptying the console first makes the count below speak for this load alone.
        m_Engine.Context().ClearConsole();
        ZMMaterial *loaded = NewMaterial("L");
        // A bad mode does not fail the load: it still reports success, and the message is the only
        // sign.
        ASSERT_EQ(loaded->Load(saved.get(), nullptr), ZMERR_OK) << c.what;
        EXPECT_EQ(c.loaded(*loaded), c.expected) << c.what << " " << c.stored;
        // Eight of the nine modes' neighbours could be checked; the fill mode stands for them,
        // being wireframe unless it is the damaged one.
        EXPECT_EQ(loaded->GetFillMode(), c.shift == 24 ? YXFILL_SOLID : YXFILL_WIREFRAME)
            << "the others stay";
        const std::vector<std::string> lines = m_Engine.Context().GetConsoleTexts();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(c.what), std::string::npos) << lines[0];
        // The message gives the refused value in decimal, 15 and not 0xF.
        EXPECT_NE(lines[0].find(std::to_string(c.stored)), std::string::npos) << lines[0];
    }
    *stored = modes;
    // With the word restored, the same chunk must load silently. That rules out messages about
    // valid modes, among them anisotropic, the highest filter value used here.
    m_Engine.Context().ClearConsole();
    ZMMaterial *intact = NewMaterial("Intact");
    ASSERT_EQ(intact->Load(saved.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(intact->GetTextureMagMode(), YXTEXTUREFILTER_ANISOTROPIC);
    EXPECT_EQ(intact->GetTextureAddressMode(), YXTEXTURE_ADDRESSBORDER);
    EXPECT_TRUE(m_Engine.Context().GetConsoleTexts().empty());
}

TEST_F(MaterialSave, OnlyTexturesAreTakenAsTextures) {
    ZMMaterial *other = NewMaterial("NotATexture");
    ZMStateChunk chunk(ZMCID_MATERIAL, nullptr);
    // A material is written where texture 0 belongs. Load has to look at the class of the object
    // it finds and leave the slot empty.
    WriteOlderSection(chunk, 1.0f, 0, YXBLEND_ONE, YXBLEND_ZERO, 2, nullptr, other);
    chunk.SetDataVersion(4);
    ZMMaterial *loaded = NewMaterial("L");
    loaded->Load(&chunk, nullptr);
    EXPECT_EQ(loaded->GetTexture(0), nullptr);
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(MaterialSave, TexturesAreUsedAndLeaveTheirSlotsWhenDeleted) {
    ZMMaterial *material = NewMaterial("M");
    ZMTexture *texture = NewTexture();
    material->SetTexture(3, texture);
    EXPECT_TRUE(material->IsObjectUsed(texture, ZMCID_TEXTURE));
    // A texture of the right class that sits in no slot is not in use, so the answer depends on
    // the object and not on the class alone.
    EXPECT_FALSE(material->IsObjectUsed(NewTexture(), ZMCID_TEXTURE));
    // The first argument adds flags and the second removes them. CheckPreDeletion then empties the
    // slots whose texture carries the mark, before the pointer can go stale.
    texture->ModifyObjectFlags(ZM_OBJECT_TOBEDELETED, 0);
    material->CheckPreDeletion();
    EXPECT_EQ(material->GetTexture(3), nullptr);
    // The mark is taken off because the texture is not deleted through the context; the fixture
    // destroys it.
    texture->ModifyObjectFlags(0, ZM_OBJECT_TOBEDELETED);
}

} // namespace
