// "Texture Displace" on a 4 × 4 texture whose every pixel tells its column
// and row apart: which pixel each vertex samples, along its normal or as its
// height, for the rectangle and the layouts of each version, and the
// textures and rectangles it must not trust.

#include "blocks/meshes/tests/DeformationFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "render/engine/ZMTexture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Fired = std::vector<std::string>;

// Displaces meshes whose vertices share one position and normal, so a vertex's movement tells
// which texture pixel it sampled. The fixture paints the texture, builds such meshes and wires up
// a "Texture Displace" block; each test then changes inputs, runs a frame and compares positions
// with the value computed for the expected pixel. The enumerators are input indices of the block's
// newest layout, so their order matters, and the four channels must stay consecutive because the
// scales are set in a loop from kRed.
enum Input { kTexture, kRed, kGreen, kBlue, kAlpha, kMinCorner, kMaxCorner, kReset, kNormals };
constexpr int kSide = 4;
const YxVector kStart(1, 2, 3);
const YxVector kNormal(0, 0, 1);

// Red 10 + column, green 20 + row, blue 40, alpha 80.
ZMDWORD PixelAt(int iColumn, int iRow) {
    // Packed from the top byte down as alpha, red, green, blue: column 1, row 2 gives 0x500B1628,
    // that is 80, 11, 22 and 40.
    return (80u << 24) | ZMDWORD(10 + iColumn) << 16 | ZMDWORD(20 + iRow) << 8 | 40u;
}

class TextureDisplaceTest : public DeformationFixture {
protected:
    TextureDisplaceTest() : m_Texture(NewTexture("Relief", 32)) {}

    // Creates a square texture of kSide pixels. The 32-bit one is painted with PixelAt; the 16-bit
    // one is left unpainted, since its tests expect that it is not sampled.
    ZMTexture *NewTexture(const char *iName, int iBits) {
        auto *texture = static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, iName));
        // Caching and stored format are chosen before Create. The 16-bit test then asserts that
        // the texture really describes itself as 16 bits.
        if (iBits == 16) {
            texture->GetBitmapData().SetSystemCaching(ZMBITMAP_VIDEOSHADOW);
            texture->GetBitmapData().SetStoredFormat(_16_RGB565);
        }
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(texture->Create(kSide, kSide, iBits, 0));
        if (iBits == 32) {
            auto *pixels = reinterpret_cast<ZMDWORD *>(texture->GetBitmapData().LockSurfacePtr());
            // Rows are written without padding, one 32-bit value a pixel: column 1, row 2 is
            // element 2 × 4 + 1 = 9.
            for (int row = 0; row < kSide; ++row)
                for (int column = 0; column < kSide; ++column)
                    pixels[row * kSide + column] = PixelAt(column, row);
            texture->GetBitmapData().ReleaseSurfacePtr();
        }
        return texture;
    }
    // A mesh whose vertices all start at kStart with normal kNormal, one a
    // texture coordinate pair.
    ZMMesh *MeshAt(const std::vector<Yx2DVector> &iUVs) {
        ZMMesh *mesh = PointsMesh("Displaced", std::vector<YxVector>(iUVs.size(), kStart));
        for (int i = 0; i < int(iUVs.size()); ++i) {
            mesh->SetVertexTextureCoordinates(i, iUVs[i].x, iUVs[i].y, -1);
            mesh->SetVertexNormal(i, &kNormal);
        }
        return mesh;
    }
    // The block on the mesh with those channel scales, keeping the normals.
    ZMBehavior *Displacer(ZMMesh *iMesh, float iRed, float iGreen, float iBlue, float iAlpha) {
        ZMBehavior *block = Deformer("Texture Displace", Target(iMesh));
        GraphOf().SetObject(block, kTexture, m_Texture);
        const float scales[] = {iRed, iGreen, iBlue, iAlpha};
        // Inputs kRed to kAlpha are 1 to 4, so c from 0 to 3 reaches each channel's scale in turn.
        for (int c = 0; c < 4; ++c)
            GraphOf().SetInput(block, kRed + c, scales[c]);
        GraphOf().SetInput<BOOL>(block, kNormals, FALSE);
        return block;
    }
    // Red + green / 2 + blue / 4 + alpha / 8 of that pixel: exact in floats.
    static float Displacement(int iColumn, int iRow) {
        // Pixel (1, 1) gives 11 + 10.5 + 10 + 10 = 41.5. The divisors repeat kScales and must
        // change together with it.
        return float(10 + iColumn) + float(20 + iRow) / 2 + 40.0f / 4 + 80.0f / 8;
    }
    // Powers of two, so that the scaled channels and their sum have no rounding and can be
    // compared exactly.
    static constexpr float kScales[4] = {1, 0.5f, 0.25f, 0.125f};

    ZMTexture *m_Texture;
};

// A texture coordinate and the pixel it is expected to sample.
struct Sample {
    Yx2DVector uv;
    int column;
    int row;
};

TEST_F(TextureDisplaceTest, TheDefaultRectangleSamplesAllButTheLastColumnAndRowAlongTheNormals) {
    // Coordinates keep their fractional part; the default rectangle spans
    // three pixels a side, so no coordinate reaches column or row 3.
    const std::vector<Sample> samples = {
        {{0.f, 0.f}, 0, 0},     {{0.99f, 0.99f}, 2, 2}, {{0.5f, 0.25f}, 1, 0},
        {{1.5f, -0.25f}, 1, 2}, {{0.34f, 0.67f}, 1, 2}, {{-0.01f, 2.0f}, 2, 0},
    };
    std::vector<Yx2DVector> uvs;
    for (const Sample &s : samples)
        uvs.push_back(s.uv);
    ZMMesh *mesh = MeshAt(uvs);
    Displacer(mesh, kScales[0], kScales[1], kScales[2], kScales[3]);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    const std::vector<YxVector> moved = Positions(mesh);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The pixel is the fractional part times 3, truncated. For (1.5, -0.25) the fractions are
        // 0.5 and 0.75, since a negative coordinate counts up from the whole number below it; 1.5
        // and 2.25 then give pixel (1, 2).
        const float d = Displacement(samples[i].column, samples[i].row);
        EXPECT_FLOAT_EQ(moved[i].z, kStart.z + d) << "vertex " << i;
        // The shared normal is (0, 0, 1), so x and y must come through untouched.
        EXPECT_EQ(moved[i].x, kStart.x) << "vertex " << i;
        EXPECT_EQ(moved[i].y, kStart.y) << "vertex " << i;
    }
}

TEST_F(TextureDisplaceTest, WithoutThreeDDisplacementTheValueBecomesTheHeight) {
    ZMMesh *mesh = MeshAt({{0.5f, 0.5f}});
    ZMBehavior *block = Displacer(mesh, kScales[0], kScales[1], kScales[2], kScales[3]);
    GraphOf().SetSetting<BOOL>(block, 0, FALSE);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    const YxVector moved = Positions(mesh)[0];
    // The value replaces y instead of being added to it: 41.5 for pixel (1, 1), not 43.5.
    EXPECT_EQ(moved.y, Displacement(1, 1));
    EXPECT_EQ(moved.x, kStart.x);
    EXPECT_EQ(moved.z, kStart.z);
}

TEST_F(TextureDisplaceTest, ResetMeshDisplacesFromTheInitialMeshEachFrame) {
    for (const BOOL reset : {TRUE, FALSE}) {
        ZMMesh *mesh = Box(reset ? "Reset" : "Kept");
        mesh->BuildNormals();
        ASSERT_EQ(m_Kit.Level()->AddObject(mesh), ZMERR_OK);
        // The undisplaced mesh is saved as its initial value before the block first runs; this is
        // the state that the reset input returns to.
        ASSERT_TRUE(m_Kit.LevelScene()->SetObjectInitialValue(mesh, mesh->Save(nullptr, 0)));
        ZMBehavior *block = Displacer(mesh, 0.01f, 0, 0, 0);
        GraphOf().SetInput<BOOL>(block, kReset, reset);
        GraphOf().Frame({0});
        const std::vector<YxVector> once = Positions(mesh);
        // Shows that the first frame moved something. Without it, a block that did nothing would
        // pass the reset case below.
        EXPECT_NE(once, Positions(Box("Undisplaced")));
        GraphOf().Frame({0});
        if (reset)
            EXPECT_EQ(Positions(mesh), once) << "displaced from the initial mesh again";
        else
            EXPECT_NE(Positions(mesh), once) << "displaced further";
    }
}

TEST_F(TextureDisplaceTest, SixteenBitTexturesAndMissingTexturesChangeNothingAndFireNothing) {
    ZMMesh *mesh = MeshAt({{0.5f, 0.5f}});
    ZMBehavior *block = Displacer(mesh, 1, 1, 1, 1);
    ZMTexture *sixteen = NewTexture("Sixteen", 16);
    YxImageDesc desc;
    ASSERT_TRUE(sixteen->GetSystemTextureDesc(desc));
    // Without this check the test could pass on a texture that was quietly made with 32 bits.
    ASSERT_EQ(desc.BitsPerPixel, 16);
    GraphOf().SetObject(block, kTexture, sixteen);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    EXPECT_EQ(Positions(mesh)[0], kStart);
    // A missing texture is treated like an unusable one: result OK, no output and no movement.
    // Only the missing target further down gives a target error.
    GraphOf().SetObject(block, kTexture, nullptr);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
    EXPECT_EQ(Positions(mesh)[0], kStart);

    ZMBehavior *empty = Deformer("Texture Displace", Target(nullptr));
    GraphOf().SetObject(empty, kTexture, m_Texture);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{});
    EXPECT_EQ(ZMBlockGraph::Result(empty), ZMBR_TARGETERROR);
}

// One pair of corners with the pixel expected at the middle of the texture coordinates; the text
// names the case when it fails.
struct Rectangle {
    const char *what;
    Yx2DVector minCorner;
    Yx2DVector maxCorner;
    int column;
    int row;
};

TEST_F(TextureDisplaceTest, TheCornersComeIntoTheTextureByWholeSizesAndTheirSpanChoosesThePixel) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Sampled at (0.5, 0.5): pixel trunc(0.5 × extent + origin).
    const Rectangle rectangles[] = {
        {"an inner square", {1.f, 1.f}, {3.f, 3.f}, 2, 2},
        {"corners a size away", {-3.f, 5.f}, {7.f, -1.f}, 2, 2},
        {"corners many sizes away", {-399.f, 401.f}, {403.f, -4001.f}, 2, 2},
        {"max below min: origin 0, extent their difference", {3.f, 3.f}, {1.f, 2.f}, 1, 0},
        {"the whole texture", {0.f, 0.f}, {4.f, 4.f}, 2, 2},
        {"non-finite corners count as 0", {kNaN, 2.f}, {kInfinity, -kInfinity}, 0, 1},
    };
    // With a side of 4, corners -3 and 5 both come to 1, and 7 and -1 both to 3, which gives the
    // inner square again: 0.5 × 2 + 1 = 2. A corner of 4 stays 4, so the whole texture gives 0.5 ×
    // 4 = 2. In the non-finite case y has min 2 and max 0, so origin 0 and extent 2 give row 1,
    // while x has no extent and gives column 0.
    for (const Rectangle &r : rectangles) {
        ZMMesh *mesh = MeshAt({{0.5f, 0.5f}});
        ZMBehavior *block = Displacer(mesh, kScales[0], kScales[1], kScales[2], kScales[3]);
        GraphOf().SetInput(block, kMinCorner, r.minCorner);
        GraphOf().SetInput(block, kMaxCorner, r.maxCorner);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"}) << r.what;
        EXPECT_FLOAT_EQ(Positions(mesh)[0].z, kStart.z + Displacement(r.column, r.row)) << r.what;
    }
    // Corners too far for whole steps still end inside the texture.
    for (const Yx2DVector &corner : {Yx2DVector(kHuge, -kHuge), Yx2DVector(-kHuge, kHuge)}) {
        // The two vertices sample near opposite ends of the rectangle on each axis, where a wrong
        // origin or extent would leave the texture first.
        ZMMesh *mesh = MeshAt({{0.0f, 0.99f}, {0.99f, 0.0f}});
        // Only green is scaled, by 1, so the displacement is 20 + row and the row can be read back
        // from z.
        ZMBehavior *block = Displacer(mesh, 0, 1, 0, 0);
        GraphOf().SetInput(block, kMinCorner, corner);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
        for (const YxVector &p : Positions(mesh)) {
            const float row = p.z - kStart.z - 20;
            EXPECT_TRUE(row == 0 || row == 1 || row == 2 || row == 3) << row;
        }
    }
}

TEST_F(TextureDisplaceTest, EachVersionReadsItsOwnInputs) {
    // Version 1: one scale, the channel it scales, then the corners.
    ZMMesh *first = MeshAt({{0.5f, 0.5f}});
    ZMBehavior *one = Displacer(first, 0, 0, 0, 0);
    // As a composition of that version holds it: its own parameter types.
    one->SetVersion(0x00010000);
    // The slots are retyped before they are set: in the newest layout inputs 2 to 4 are float
    // scales, while here they take an integer and two vectors.
    one->GetInputParameter(2)->SetGUID(GUID_INT);
    one->GetInputParameter(3)->SetGUID(GUID_2DVECTOR);
    one->GetInputParameter(4)->SetGUID(GUID_2DVECTOR);
    GraphOf().SetInput(one, 1, kScales[1]);
    // Channel 1 is green. The corners 1 and 3 select pixel (2, 2), whose green is 22, and the
    // scale of 0.5 makes the height 11.
    GraphOf().SetInput(one, 2, 1);
    const Yx2DVector lo(1, 1), hi(3, 3);
    GraphOf().SetInput(one, 3, lo);
    GraphOf().SetInput(one, 4, hi);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(Positions(first)[0].y, float(20 + 2) / 2) << "green of pixel (2, 2), as the height";
    EXPECT_EQ(Positions(first)[0].z, kStart.z);

    // Version 2: four scales and the corners; no reset, no normals, no 3D.
    ZMMesh *second = MeshAt({{0.5f, 0.5f}});
    ZMBehavior *two = Displacer(second, kScales[0], kScales[1], kScales[2], kScales[3]);
    // The corners keep their places in this layout, so the named indices still hold. The 3D
    // setting is left as it was, and the height must change all the same: 12 + 11 + 10 + 10 = 43.
    two->SetVersion(0x00020000);
    GraphOf().SetInput(two, kMinCorner, lo);
    GraphOf().SetInput(two, kMaxCorner, hi);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(Positions(second)[0].y, Displacement(2, 2));
    EXPECT_EQ(Positions(second)[0].z, kStart.z) << "the setting is version 3's";
}

} // namespace
