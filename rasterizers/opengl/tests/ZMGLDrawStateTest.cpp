// Draws that follow one another: each must show what it asks for, whatever
// the draw before left behind, the context kept in between, another context
// did meanwhile or GL calls made past the context changed.
#include "GLContextFixture.h"

#include "rasterizers/common/ZMRasterizer.h"

#include <functional>
#include <vector>

namespace {

// A white vertex colour times a green texel gives green, so a draw that used the texture reads
// back as kGreen and one that did not as kWhite. Colours are laid out as alpha, red, green, blue
// from the top byte down.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kGreen = 0xFF00FF00;

// A pre-transformed vertex with three coordinate sets; only set 2 is filled.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float sets[3][2];
};

// Sets up one quad and one green texture, which the tests draw through m_Context while changing
// state in between. A test changes state, calls DrawQuad(), which clears, takes its arrays from
// Quad() and reads back one pixel, then compares that pixel with the colour the state asks for.
// State stays in the context from one draw to the next within a test; that carry-over is what the
// tests exercise.
class DrawStateTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it has to be
        // checked here before m_Context is used.
        if (HasFatalFailure())
            return;
        // A quad over the middle of the surface, corners in pixels.
        const float corners[4][2] = {{16, 12}, {48, 12}, {48, 36}, {16, 36}};
        // The corners run round the rectangle, as a triangle fan needs, and its middle is (32,
        // 24), the pixel the tests read. Every corner gets the same coordinates, so the whole quad
        // samples one point of the texture.
        for (const auto &corner : corners)
            m_Quad.push_back({corner[0], corner[1], 0.5f, 1.0f, kWhite, {{0, 0}, {0, 0}, {0.5f, 0.5f}}});
        m_Texture = NewTexture(kGreen);
        Prepare(m_Context);
    }

    // Takes the context as a parameter because these states belong to a context: a second one
    // needs them too. With lighting off the vertex colours show as given, with culling off the
    // winding does not matter, and stage 0 reads set 2, the one ScreenVertex fills.
    void Prepare(ZMGLRasterizerContext *ioContext) {
        ioContext->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        ioContext->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_NONE);
        ioContext->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, 2);
    }

    // A 2 x 2 texture of one colour.
    DWORD NewTexture(DWORD iColor) {
        ZMTextureDesc desc;
        desc.Format.Width = desc.Format.Height = 2;
        desc.Format.BitsPerPixel = 32;
        desc.Format.AlphaMask = 0xFF000000;
        desc.Format.RedMask = 0xFF0000;
        desc.Format.GreenMask = 0xFF00;
        desc.Format.BlueMask = 0xFF;
        // The index comes from the rasterizer, while the object behind it is created and loaded
        // through the context.
        const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_TEXTURE);
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_TEXTURE, &desc));
        std::vector<DWORD> texels(4, iColor);
        YxImageDesc image = desc.Format;
        // Two texels of four bytes each make a row of 8 bytes; the four texels fill both rows.
        image.BytesPerLine = 8;
        image.Image = reinterpret_cast<BYTE *>(texels.data());
        EXPECT_TRUE(m_Context->LoadTexture(index, image, 0));
        return index;
    }

    // The quad's arrays, with or without its coordinate set 2.
    YxPrimitiveData Quad(BOOL iCoordinates) {
        // The result points into m_Quad rather than holding vertices, so m_Quad must not grow or
        // go away before the draw. It also means that a colour changed in m_Quad shows in the next
        // draw.
        YxPrimitiveData data;
        data.VertexCount = 4;
        data.Flags = YXVD_TRANSFORMED | YXVD_COLORS;
        data.Positions = YxStridedData(&m_Quad[0].x, sizeof(ScreenVertex));
        data.Colors = YxStridedData(&m_Quad[0].color, sizeof(ScreenVertex));
        // The flags are the same either way; only this pointer tells whether the draw has
        // coordinates.
        if (iCoordinates)
            data.TexCoords[2] = YxStridedData(&m_Quad[0].sets[2][0], sizeof(ScreenVertex));
        return data;
    }

    // Clears, draws the quad and reads the colour in its middle.
    DWORD DrawQuad(ZMGLRasterizerContext *ioContext, BOOL iCoordinates) {
        // Clearing to opaque black makes a quad that never arrives differ from both kGreen and
        // kWhite. Depth goes back to 1.0 so that the previous quad, at the same 0.5, cannot affect
        // this one.
        ioContext->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        YxPrimitiveData data = Quad(iCoordinates);
        EXPECT_TRUE(ioContext->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, &data));
        // Only m_Context is read back. For another context the 0 is a filler and must not be
        // compared with a colour.
        return ioContext == m_Context ? At(Colors(), 32, 24) : 0;
    }

    std::vector<ScreenVertex> m_Quad;
    DWORD m_Texture = 0;
};

TEST_F(DrawStateTest, EachDrawShowsItsOwnTextureAndCoordinates) {
    // One draw: whether the texture is bound, whether the arrays carry set 2, and which set stage
    // 0 is told to read.
    struct Step {
        BOOL texture;
        BOOL coordinates;
        DWORD set;
    };
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"textured", {{TRUE, TRUE, 2}}},
        {"then without coordinates", {{TRUE, TRUE, 2}, {TRUE, FALSE, 2}}},
        {"then from a set the vertices lack", {{TRUE, TRUE, 2}, {TRUE, TRUE, 1}}},
        {"then without texture", {{TRUE, TRUE, 2}, {FALSE, TRUE, 2}}},
        {"untextured, then textured", {{FALSE, FALSE, 2}, {TRUE, TRUE, 2}}},
        {"textured, untextured, textured again", {{TRUE, TRUE, 2}, {FALSE, TRUE, 2}, {TRUE, TRUE, 2}}},
    };
    for (const auto &c : cases) {
        // Overwritten by each step, so only the last draw of a case is judged; the earlier ones
        // are there for the state they leave behind.
        DWORD shown = 0;
        for (const Step &step : c.steps) {
            ASSERT_TRUE(m_Context->SetTexture(step.texture ? m_Texture : 0, 0));
            m_Context->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, step.set);
            shown = DrawQuad(m_Context, step.coordinates);
        }
        const Step &last = c.steps.back();
        // Texturing needs all three at once. In "then from a set the vertices lack" the last step
        // has a texture and coordinates but reads set 1, which Quad() never fills, so white is
        // expected.
        const BOOL textured = last.texture && last.coordinates && last.set == 2;
        EXPECT_EQ(shown, textured ? kGreen : kWhite) << c.name;
        m_Context->SetTexture(0, 0);
    }
}

TEST_F(DrawStateTest, ABlendModeChangedBetweenDrawsTakesEffect) {
    const DWORD grey = NewTexture(0xFF808080);
    for (ScreenVertex &vertex : m_Quad)
        vertex.color = 0xFFFF0000;
    ASSERT_TRUE(m_Context->SetTexture(grey, 0));
    // Per channel, with red 0xFF and grey 0x80: modulate gives FF x 80 = 80 in red and 0
    // elsewhere; decal shows the opaque texel alone; add gives FF + 80, held at FF, in red and 0 +
    // 80 in the others. Modulate comes back at the end to show that the change works in both
    // directions.
    const struct {
        DWORD mode;
        DWORD color;
    } cases[] = {{YXTEXTUREBLEND_MODULATE, 0xFF800000},
                 {YXTEXTUREBLEND_DECAL, 0xFF808080},
                 {YXTEXTUREBLEND_ADD, 0xFFFF8080},
                 {YXTEXTUREBLEND_MODULATE, 0xFF800000}};
    // The texture is not bound again between draws, so the new mode has to take effect by itself.
    // Alpha is left out of the comparison, and a difference of 1 allows for rounding.
    for (const auto &c : cases) {
        m_Context->SetTextureStageState(0, YXTSS_BLENDMODE, c.mode);
        const DWORD shown = DrawQuad(m_Context, TRUE);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(shown >> shift & 0xFF), int(c.color >> shift & 0xFF), 1)
                << "mode " << c.mode << std::hex << ", shown " << shown;
    }
}

TEST_F(DrawStateTest, AnotherContextDrawingInBetweenChangesNothingHere) {
    ASSERT_TRUE(m_Context->SetTexture(m_Texture, 0));
    ASSERT_EQ(DrawQuad(m_Context, TRUE), kGreen);
    const std::vector<DWORD> reference = Colors();
    ZMGLRasterizerContext *other = NewContext(nullptr, kWidth, kHeight);
    ASSERT_NE(other, nullptr);
    Prepare(other);
    // Gives the other context a different coordinate set, and the draw below has neither texture
    // nor coordinates, so state leaking across would differ from what m_Context needs.
    other->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, 0);
    DrawQuad(other, FALSE);
    // GL calls go to the context current on the thread, so m_Context has to be current again
    // before it draws.
    m_Context->MakeCurrent(TRUE);
    EXPECT_EQ(DrawQuad(m_Context, TRUE), kGreen);
    // Compares the whole surface, which also catches a quad that has moved or changed size while
    // its middle stayed green.
    EXPECT_TRUE(Colors() == reference);
    Driver()->DestroyContext(other);
}

TEST_F(DrawStateTest, StateChangedPastTheContextHoldsOnceItIsMadeCurrent) {
    ASSERT_TRUE(m_Context->SetTexture(m_Texture, 0));
    ASSERT_EQ(DrawQuad(m_Context, TRUE), kGreen);
    const std::vector<DWORD> reference = Colors();
    // Client state: the draws set it up again, unlike the texture bindings and enables.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    // Blue is the colour GL would use for vertices drawn while the colour array is off, so a
    // colour array left disabled would show.
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    const ZMGLEntryPoints &gl = m_Context->GetEntryPoints();
    GLuint buffer = 0;
    // While a buffer is bound to the array target, GL takes array pointers as offsets into it.
    // Quad() passes addresses in memory, so this binding must not still be in force when its
    // arrays are set.
    if (gl.HasBufferObjects()) {
        gl.GenBuffers(1, &buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, buffer);
        gl.BufferData(GL_ARRAY_BUFFER_ARB, 64, nullptr, GL_STATIC_DRAW_ARB);
    }
    // Marks the point from which the context has to hold its own state again; the raw GL calls
    // above went past it.
    m_Context->MakeCurrent(TRUE);
    EXPECT_EQ(DrawQuad(m_Context, TRUE), kGreen);
    EXPECT_TRUE(Colors() == reference);
    ASSERT_TRUE(m_Context->SetTexture(0, 0));
    EXPECT_EQ(DrawQuad(m_Context, FALSE), kWhite) << "the current colour is white again";
    if (buffer)
        gl.DeleteBuffers(1, &buffer);
}

TEST_F(DrawStateTest, AChangedMaterialReachesTheNextDraw) {
    YxLightParams light;
    light.Type = YX_LIGHTDIREC;
    light.Diffuse[0] = light.Diffuse[1] = light.Diffuse[2] = light.Diffuse[3] = 1.0f;
    light.Direction = YxVector(0, 0, 1);
    m_Context->SetLight(0, &light);
    m_Context->EnableLight(0, TRUE);
    m_Context->SetRenderState(YXRENDERSTATE_LIGHTING, 1);
    // Facing the light, which shines along +z.
    std::vector<YxVector> normals(4, YxVector(0, 0, 1));
    // Only the first material colour varies between calls; the other colours stay black. Since it
    // is a grey, the lowest byte stands for all three channels.
    auto litQuad = [&](float iGrey) {
        const YxMaterialParams material = {
            {iGrey, iGrey, iGrey, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
        m_Context->SetMaterial(&material);
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        YxPrimitiveData data = Quad(FALSE);
        data.Normals = YxStridedData(normals.data(), sizeof(YxVector));
        EXPECT_TRUE(m_Context->DrawPrimitive(YXPRIMITIVE_TRIANGLEFAN, nullptr, 0, &data));
        return int(At(Colors(), 32, 24) & 0xFF);
    };
    // The initialisers run from left to right, so the bright draw lies between the two dark ones
    // and the last has to undo it.
    const int dark = litQuad(0.25f), bright = litQuad(0.75f), darkAgain = litQuad(0.25f);
    EXPECT_GT(dark, 0);
    // Under a full white diffuse light 0.25 comes to about 64 and 0.75 to about 191, a gap near
    // 127, so a margin of 64 leaves room to spare.
    EXPECT_GT(bright, dark + 64);
    EXPECT_EQ(darkAgain, dark);
}

// Black specular colours add nothing: a buffer holding only those is drawn
// with colour sum off, until a lock writes one of another colour.
TEST_F(DrawStateTest, ColourSumWaitsForASpecularColourOtherThanBlack) {
    if (!m_Context->GetEntryPoints().HasBufferObjects() || !m_Context->GetEntryPoints().SecondaryColorPointer)
        GTEST_SKIP() << "no buffer objects or secondary colours";
    struct BufferVertex {
        float x, y, z, rhw;
        DWORD color, specular;
    };
    // Opaque black is not zero as a DWORD, and kBlue has no alpha: whether a specular colour
    // counts as black has to depend on its red, green and blue bytes.
    constexpr DWORD kGrey = 0xFF808080, kBlue = 0x000000FF, kOpaqueBlack = 0xFF000000;
    std::vector<BufferVertex> quad;
    for (const ScreenVertex &corner : m_Quad)
        quad.push_back({corner.x, corner.y, corner.z, corner.rhw, kGrey, kOpaqueBlack});
    int vertexSize = 0;
    ZMVertexBufferDesc desc;
    desc.VertexFormat = ZMGetVertexFormat(YXVD_TRANSFORMED | YXVD_COLORS | YXVD_SPECULARCOLORS, &vertexSize);
    desc.MaxVertexCount = DWORD(quad.size());
    const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
    ASSERT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc));
    // Copies iCount vertices starting at iFirst to the same places in the buffer, leaving the rest
    // as they were. The lambda returns nothing because ASSERT_NE needs that, and a failed lock
    // ends only the lambda, not the test.
    auto fill = [&](DWORD iFirst, DWORD iCount) {
        YxPrimitiveData data;
        data.VertexCount = int(iCount);
        data.Flags = YXVD_TRANSFORMED | YXVD_COLORS | YXVD_SPECULARCOLORS;
        data.Positions = YxStridedData(&quad[iFirst].x, sizeof(BufferVertex));
        data.Colors = YxStridedData(&quad[iFirst].color, sizeof(BufferVertex));
        data.SpecularColors = YxStridedData(&quad[iFirst].specular, sizeof(BufferVertex));
        void *memory = m_Context->LockVertexBuffer(index, iFirst, iCount, 0);
        ASSERT_NE(memory, nullptr);
        YxWriteVertices(memory, desc.VertexFormat, vertexSize, data);
        EXPECT_TRUE(m_Context->UnlockVertexBuffer(index));
    };
    auto draw = [&] {
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        EXPECT_TRUE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLEFAN, index, 0, 4));
        return At(Colors(), 32, 24);
    };
    // Specular has to be on from the start; otherwise colour sum being off after the first draw
    // would say nothing about the black buffer.
    ASSERT_TRUE(m_Context->SetRenderState(YXRENDERSTATE_SPECULARENABLE, 1));
    fill(0, 4);
    EXPECT_EQ(draw(), kGrey);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_SUM_EXT));
    for (BufferVertex &vertex : quad)
        vertex.specular = kBlue;
    // Vertex 0 stays black, so the buffer mixes both colours and a partial lock has to be enough
    // to turn the sum on. The middle lies on the diagonal from vertex 0 to vertex 2 and gets about
    // half the blue: 80 + 80 reaches FF, while green stays at 80.
    fill(1, 3);
    const DWORD summed = draw();
    EXPECT_TRUE(glIsEnabled(GL_COLOR_SUM_EXT));
    EXPECT_NEAR(int(summed & 0xFF), 0xFF, 1) << std::hex << summed;
    EXPECT_NEAR(int(summed >> 8 & 0xFF), 0x80, 1) << std::hex << summed;
    for (BufferVertex &vertex : quad)
        vertex.specular = kOpaqueBlack;
    fill(0, 4);
    EXPECT_EQ(draw(), kGrey);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_SUM_EXT)) << "a buffer once coloured stays summed";
    m_Context->SetRenderState(YXRENDERSTATE_SPECULARENABLE, 0);
}

// The draws of one vertex buffer, and whatever comes between them: a draw
// that finds the buffer's arrays already in place must still show each change.
TEST_F(DrawStateTest, DrawsOfOneBufferShowWhatChangedBetweenThem) {
    if (!m_Context->GetEntryPoints().HasBufferObjects())
        GTEST_SKIP() << "no buffer objects";
    struct BufferVertex {
        float x, y, z, rhw;
        DWORD color, specular;
        float sets[3][2];
    };
    constexpr DWORD kGrey = 0xFF808080, kBlue = 0x000000FF;
    // Two quads over the same pixels, the second in white.
    std::vector<BufferVertex> quads;
    // Vertices 0 to 3 are grey and 4 to 7 white, so the first vertex of a draw picks its colour.
    // The coordinates are all zero, which is enough for a texture of one colour.
    for (DWORD color : {kGrey, kWhite})
        for (const ScreenVertex &corner : m_Quad)
            quads.push_back({corner.x, corner.y, corner.z, corner.rhw, color, kBlue, {}});
    const DWORD flags = YXVD_TRANSFORMED | YXVD_COLORS | YXVD_SPECULARCOLORS | (YXVD_TEXCOORDS1 << 2);
    // Creates a buffer with the layout iFlags asks for and fills it with both quads. It returns
    // the index, so a null lock is reported with EXPECT_NE: the ASSERT macros cannot be used in a
    // function that returns a value.
    auto newBuffer = [&](DWORD iFlags) {
        int vertexSize = 0;
        ZMVertexBufferDesc desc;
        desc.VertexFormat = ZMGetVertexFormat(iFlags, &vertexSize);
        desc.MaxVertexCount = DWORD(quads.size());
        const DWORD index = m_Rasterizer->CreateObjectIndex(ZMRASTERIZER_VERTEXBUFFER);
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_VERTEXBUFFER, &desc));
        YxPrimitiveData data;
        data.VertexCount = int(quads.size());
        data.Flags = iFlags;
        data.Positions = YxStridedData(&quads[0].x, sizeof(BufferVertex));
        data.Colors = YxStridedData(&quads[0].color, sizeof(BufferVertex));
        data.SpecularColors = YxStridedData(&quads[0].specular, sizeof(BufferVertex));
        for (int set = 0; set < 3; ++set)
            data.TexCoords[set] = YxStridedData(&quads[0].sets[set][0], sizeof(BufferVertex));
        void *memory = m_Context->LockVertexBuffer(index, 0, desc.MaxVertexCount, YXLOCK_DISCARD);
        EXPECT_NE(memory, nullptr);
        YxWriteVertices(memory, desc.VertexFormat, vertexSize, data);
        EXPECT_TRUE(m_Context->UnlockVertexBuffer(index));
        return index;
    };
    const DWORD buffer = newBuffer(flags);
    // Holds the same vertices without specular colours, so its arrays are laid out differently
    // from those of the first buffer.
    const DWORD unlit = newBuffer(YXVD_TRANSFORMED | YXVD_COLORS | (YXVD_TEXCOORDS1 << 2));
    auto draw = [&](DWORD iBuffer, DWORD iFirst) {
        m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF000000, 1.0f, 0, 0, nullptr);
        EXPECT_TRUE(m_Context->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLEFAN, iBuffer, iFirst, 4));
        return At(Colors(), 32, 24);
    };
    ASSERT_TRUE(m_Context->SetTexture(m_Texture, 0));
    // Grey vertices times the green texture: 80 x FF leaves 80 in green and 0 in red and blue.
    const DWORD greyOnGreen = 0xFF008000;
    // The steps run in order on one context and build on each other: what one sets stays until a
    // later one undoes it, so moving or removing a step changes what the following ones expect.
    // With specular on, blue is added to 0xFF008000 and gives 0xFF0080FF; the OR equals the sum
    // because the two share no channel.
    const struct {
        const char *name;
        std::function<void()> between;
        // First vertex of the draw from the buffer: 0 for the grey quad, 4 for the white one,
        // which shows the texture's full green.
        DWORD first;
        DWORD color;
    } steps[] = {
        {"first draw", [] {}, 0, greyOnGreen},
        {"the same again", [] {}, 0, greyOnGreen},
        {"texture unbound", [&] { m_Context->SetTexture(0, 0); }, 0, kGrey},
        {"texture bound again", [&] { m_Context->SetTexture(m_Texture, 0); }, 0, greyOnGreen},
        {"coordinates from a set the buffer lacks",
         [&] { m_Context->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, 5); }, 0, kGrey},
        // A draw without coordinates for a stage turns its texturing off
        // until the stage gets a texture anew.
        {"coordinates from set 2 again",
         [&] {
             m_Context->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, 2);
             m_Context->SetTexture(0, 0);
             m_Context->SetTexture(m_Texture, 0);
         },
         0, greyOnGreen},
        {"specular on", [&] { m_Context->SetRenderState(YXRENDERSTATE_SPECULARENABLE, 1); }, 0,
         greyOnGreen | kBlue},
        {"specular off", [&] { m_Context->SetRenderState(YXRENDERSTATE_SPECULARENABLE, 0); }, 0, greyOnGreen},
        {"from the second quad", [] {}, 4, kGreen},
        {"from the first again", [] {}, 0, greyOnGreen},
        {"a draw from memory in between", [&] { EXPECT_EQ(DrawQuad(m_Context, TRUE), kGreen); }, 0,
         greyOnGreen},
        {"a buffer of another layout drawn in between", [&] { EXPECT_EQ(draw(unlit, 4), kGreen); }, 0,
         greyOnGreen},
        {"client state changed past the context",
         [&] {
             glDisableClientState(GL_COLOR_ARRAY);
             glDisableClientState(GL_TEXTURE_COORD_ARRAY);
             glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
             // The three GL calls bypass the context, so it has to be made current before the next
             // draw, even though that draw uses the same buffer as before.
             m_Context->MakeCurrent(TRUE);
         },
         0, greyOnGreen},
    };
    for (const auto &step : steps) {
        step.between();
        const DWORD shown = draw(buffer, step.first);
        // Alpha is compared here as well, unlike in the blend mode test.
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(int(shown >> shift & 0xFF), int(step.color >> shift & 0xFF), 1)
                << step.name << std::hex << ", shown " << shown;
    }
    m_Context->SetTexture(0, 0);
}

} // namespace
