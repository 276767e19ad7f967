// The texture blocks in small graphs: pixel reads and their address modes,
// the two parameter layouts of "Pixel Value", file information, movies,
// texture combination, the procedural blocks and the material effect.

#include "BBAddonsFixture.h"
#include "blocks/bbaddons/ZMTextureFilters.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/testing/ZMTestMovieReader.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "foundation/system/YxProcessor.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderEffects.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The layout with one vector for both coordinates: the address mode is input parameter 2. In the
// layout with separate U and V it moves to 3.
const Pins kPixelValuePins = {
    {"In"},
    {"In Range", "Out Range"},
    {{"Slot", GUID_INT}, {"(U,V)", GUID_2DVECTOR}, {"Address Mode", GUID_ADDRESSMODE}},
    {{"Pixel", GUID_COLOR}}};
const Pins kCombinePins = {
    {"In"},
    {"Out"},
    {{"Color Texture", GUID_TEXTURE}, {"Color Filter", GUID_COLOR}, {"Alpha Texture", GUID_TEXTURE}},
    {}};
const Pins kWaterPins = {{"In"}, {"Out"}, {{"Damping", GUID_INT}, {"Border Color", GUID_COLOR}}, {}};
const Pins kBlendPins = {
    {"In"},
    {"Out"},
    {{"Texture 1", GUID_TEXTURE}, {"Texture 2", GUID_TEXTURE}, {"Blend Factor", GUID_PERCENTAGE}},
    {}};
// Each vector is one row of a 3 x 3 kernel, given as floats although the filter works with whole
// numbers.
const Pins kFilterPins = {{"In"},
                          {"Out"},
                          {{"Matrix Row 1", GUID_VECTOR},
                           {"Matrix Row 2", GUID_VECTOR},
                           {"Matrix Row 3", GUID_VECTOR},
                           {"Scale", GUID_INT}},
                          {}};
// The four fixed parameters. The parameter of the chosen effect, if it has one, is added by the
// block behind them, at index 4.
const Pins kEffectPins = {{"In"},
                          {"Out"},
                          {{"Effect", GUID_MATERIALEFFECT},
                           {"Texture 1", GUID_TEXTURE},
                           {"Texture 2", GUID_TEXTURE},
                           {"Texture 3", GUID_TEXTURE}},
                          {}};

// Fixture for blocks that work on a texture. Most tests fill textures with computed pixels, run
// one frame and compare the pixels afterwards. The kit is declared before the graph because the
// graph takes its context.
class TextureBlocks : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Kit.Context(); }

    // A 32-bit texture whose pixel (x, y) is the function's value.
    template <class F> ZMTexture *MakeTexture(const char *iName, int iWidth, int iHeight, F iPixel) {
        auto *texture = static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, iName));
        // The bitmap must have its size before pixels can be set; a texture that skips this call
        // serves as the empty one in the texture info test.
        texture->Create(iWidth, iHeight, 32, 0);
        for (int y = 0; y < iHeight; ++y)
            for (int x = 0; x < iWidth; ++x)
                texture->GetBitmapData().SetPixel(x, y, iPixel(x, y));
        return texture;
    }
    // The default size gives 16 x 16 = 256 pixels, the count that the blend tests compare with.
    ZMTexture *Uniform(const char *iName, DWORD iColour, int iSize = 16) {
        return MakeTexture(iName, iSize, iSize, [&](int, int) { return iColour; });
    }
    ZMBehavior *Block(const char *iName, ZMObject *iTarget, const Pins &iPins) {
        ZMBehavior *block = m_Graph.AddBlock(iName, iTarget);
        AddPins(block, iPins);
        m_Graph.Mirror(block);
        return block;
    }
    // Not targetable: it ripples the texture that owns it.
    ZMBehavior *WaterBlock(ZMTexture *iTexture) {
        // Added without a target, unlike Block(). The texture is tied in through AttachTo, and the
        // tests send the attach callback after that, when the block already has its owner.
        ZMBehavior *block = m_Graph.AddBlock("Water Texture");
        AddPins(block, kWaterPins);
        m_Graph.Mirror(block);
        m_Graph.AttachTo(iTexture);
        return block;
    }
    // Gives the pixels row by row, so pixel (x, y) is at y * width + x. The filter and water tests
    // hand this array straight to the pixel routines. The default slot of -1 leaves the choice to
    // GetPixel.
    static std::vector<DWORD> PixelsOf(ZMTexture *iTexture, int iSlot = -1) {
        ZMBitmapData &bitmap = iTexture->GetBitmapData();
        std::vector<DWORD> pixels;
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            for (int x = 0; x < bitmap.GetWidth(); ++x)
                pixels.push_back(bitmap.GetPixel(x, y, iSlot));
        return pixels;
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
};

// Puts the column in the blue byte and the row in the green one, so a colour tells which pixel was
// read: (47, 31) gives 0xFF001F2F. This is unique for coordinates below 256.
DWORD Code(int iX, int iY) {
    return 0xFF000000u | DWORD(iY) << 8 | DWORD(iX);
}

TEST_F(TextureBlocks, PixelValueReadsThroughTheAddressModes) {
    ZMTexture *texture = MakeTexture("Picture", 64, 64, Code);
    ZMBehavior *block = Block("Pixel Value", texture, kPixelValuePins);
    struct Case {
        BOOL homogeneous;
        Yx2DVector uv;
        int mode;
        int x, y;
        Names fired;
    };
    const float nan = std::nanf("");
    // The fraction is multiplied by size - 1 and cut: 32 of 64 is 0.5, and 0.5 * 63 = 31.5 gives
    // column 31. Without the homogeneous setting, coordinates are in pixels, so 64 is already past
    // the end and wraps to 0 in mode 1. Mode 2 mirrors 1.25 to 0.75, thus 47, and mode 3 clamps -3
    // and 7 to 0 and 63. "Out Range" fires along with "In Range", not instead of it. A NaN reads
    // column 0 and counts as in range.
    const Case cases[] = {
        {FALSE, {0, 0}, 1, 0, 0, {"In Range"}},
        {FALSE, {64, 0}, 1, 0, 0, {"In Range", "Out Range"}},
        {FALSE, {32, 63}, 1, 31, 62, {"In Range"}},
        {TRUE, {1.25f, 0.5f}, 2, 47, 31, {"In Range", "Out Range"}},
        {TRUE, {-0.25f, 2.5f}, 2, 47, 31, {"In Range", "Out Range"}},
        {TRUE, {-3, 7}, 3, 0, 63, {"In Range", "Out Range"}},
        {TRUE, {0.5f, 1.5f}, 4, 31, 63, {"In Range", "Out Range"}},
        // Modes outside 1 ... 4 leave the coordinates; the read stays inside the texture.
        {TRUE, {5, -9}, 7, 63, 0, {"In Range", "Out Range"}},
        {TRUE, {nan, 0.5f}, 0, 0, 31, {"In Range"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.uv.x) + "," + std::to_string(c.uv.y) + " mode " +
                     std::to_string(c.mode));
        // Setting 1 tells whether the coordinates are fractions of the size or pixels; setting 0,
        // left alone here, selects the parameter layout.
        m_Graph.SetSetting(block, 1, c.homogeneous);
        m_Graph.SetInput(block, 1, c.uv);
        m_Graph.SetInput(block, 2, c.mode);
        EXPECT_EQ(m_Graph.Frame({0}), c.fired);
        const YxColor pixel = m_Graph.Output<YxColor>(block, 0);
        // The expected pixel goes through YxColor's own conversion, so the channels can be
        // compared exactly, without a tolerance.
        const YxColor expected(Code(c.x, c.y));
        EXPECT_EQ(pixel.r, expected.r);
        EXPECT_EQ(pixel.g, expected.g);
        EXPECT_EQ(pixel.b, expected.b);
        EXPECT_EQ(pixel.a, expected.a);
        EXPECT_EQ(ZMBlockGraph::Result(block), 0);
    }
}

TEST_F(TextureBlocks, PixelValueSwitchesItsParameterLayout) {
    ZMBehavior *block = Block("Pixel Value", Uniform("Picture", 0xFF102030), kPixelValuePins);
    // Reads the parameters from the block on each call, so it shows the layout after the latest
    // setting change.
    const auto layout = [&] {
        std::vector<std::pair<std::string, ZMGUID>> parameters;
        for (int i = 0; i < block->GetInputParameterCount(); ++i)
            parameters.emplace_back(block->GetInputParameter(i)->GetName(),
                                    block->GetInputParameter(i)->GetGUID());
        return parameters;
    };
    using Layout = std::vector<std::pair<std::string, ZMGUID>>;
    // Turning setting 0 off splits the vector into U and V. Names are compared letter for letter,
    // and the address mode's name is not the same in both layouts.
    m_Graph.SetSetting(block, 0, FALSE);
    EXPECT_EQ(
        layout(),
        (Layout{
            {"Slot", GUID_INT}, {"U", GUID_FLOAT}, {"V", GUID_FLOAT}, {"Adress Mode", GUID_ADDRESSMODE}}));
    // Does double duty: it edits the settings again without changing the layout, and it switches
    // to pixel coordinates for the frame below.
    m_Graph.SetSetting(block, 1, FALSE);
    EXPECT_EQ(layout().size(), 4u) << "a second edit in the same layout changes nothing";
    // On the 16 x 16 texture U = 8 lies inside and V = 20 outside, and one coordinate outside is
    // enough to fire "Out Range". The address mode is at index 3 in this layout.
    m_Graph.SetInput(block, 1, 8.0f);
    m_Graph.SetInput(block, 2, 20.0f);
    m_Graph.SetInput(block, 3, 1);
    EXPECT_EQ(m_Graph.Frame({0}), (Names{"In Range", "Out Range"}));
    m_Graph.SetSetting(block, 0, TRUE);
    EXPECT_EQ(layout(),
              (Layout{{"Slot", GUID_INT}, {"(U,V)", GUID_2DVECTOR}, {"Address Mode", GUID_ADDRESSMODE}}));
}

TEST_F(TextureBlocks, PixelValueAndTextureInfoWithoutTextureReturnMinusSix) {
    // The target exists but has the wrong class. No output fires, so the block's result is what
    // tells this apart from a read, which gives 0.
    ZMBehavior *pixel = Block("Pixel Value", m_Kit.MakeObject("Not a texture"), kPixelValuePins);
    EXPECT_EQ(m_Graph.Frame({0}), Names{});
    EXPECT_EQ(ZMBlockGraph::Result(pixel), -6);
}

TEST_F(TextureBlocks, GetTextureInfoGivesTheFileNameWithoutFolderAndThePriority) {
    ZMTexture *named = Uniform("Named", 0xFF000000);
    // Two folders deep, to check that everything up to the last slash is removed and not just the
    // first part.
    named->GetBitmapData().SetSlotFileName(0, "folder/sub/picture.bmp");
    named->SetPriority(7);
    // Created but never given a size or a file name, which is what the "Empty" output stands for.
    // Its name and priority are still written, as an empty text and 0.
    auto *empty = static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, "Empty"));
    struct Case {
        ZMTexture *texture;
        std::string name;
        int priority;
        Names fired;
    };
    for (const Case &c : {Case{named, "picture.bmp", 7, {"Exist"}}, Case{empty, "", 0, {"Empty"}}}) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("Get Texture Info", c.texture);
        AddPins(block, {{"In"}, {"Exist", "Empty"}, {}, {{"FileName", GUID_STRING}, {"Priority", GUID_INT}}});
        graph.Mirror(block);
        EXPECT_EQ(graph.Frame({0}), c.fired) << c.name;
        // Rebuilt from c_str() so that the comparison ends at the first terminator, whatever bytes
        // follow it in the parameter.
        EXPECT_EQ(std::string(graph.OutputBytes(block, 0).c_str()), c.name);
        EXPECT_EQ(graph.Output<int>(block, 1), c.priority);
    }
}

TEST_F(TextureBlocks, MovieLoadFiresLoadedForAMovieAndErrorForAMissingFile) {
    // A local object that stays alive to the end of the test, so the avi reader is there for all
    // three frames.
    ZMTestMovieReaders readers({"avi"});
    ScratchFolder folder;
    // Eight pixels at 2 x 2 make two frames, and each becomes a slot of the texture: hence the
    // slot count of 2 below.
    ASSERT_TRUE(ZMWriteTestMovie(folder / "clip.avi", 2, 2, std::vector<DWORD>(8, 0xFF00FF00)));
    ZMTexture *texture = Uniform("Screen", 0);
    ZMBehavior *block =
        Block("Movie Load", texture, {{"On"}, {"Loaded", "Error"}, {{"Movie File", GUID_STRING}}, {}});
    m_Graph.SetText(block, 0, (folder / "clip.avi").c_str());
    EXPECT_EQ(m_Graph.Frame({0}), Names{"Loaded"});
    EXPECT_EQ(texture->GetBitmapData().GetSlotCount(), 2);
    // Runs the same block again on a texture that already holds a movie, so a failed load must be
    // reported there too.
    m_Graph.SetText(block, 0, (folder / "none.avi").c_str());
    EXPECT_EQ(m_Graph.Frame({0}), Names{"Error"});

    ZMBlockGraph untargeted(Context());
    // The owner is not a texture. The output is the same "Error" as for a missing file; the result
    // code names the case.
    ZMBehavior *lost = untargeted.AddBlock("Movie Load", m_Kit.MakeObject("Owner"));
    AddPins(lost, {{"On"}, {"Loaded", "Error"}, {{"Movie File", GUID_STRING}}, {}});
    untargeted.Mirror(lost);
    EXPECT_EQ(untargeted.Frame({0}), Names{"Error"});
    EXPECT_EQ(ZMBlockGraph::Result(lost), 40968);
}

TEST_F(TextureBlocks, CombineTextureCopiesOrKeepsTheColoursAndTakesBlueAsAlpha) {
    // All three pictures vary with x and y, so a pixel taken from the wrong place would not match.
    // The alpha picture holds its value in the low byte alone, with 0 in the other channels.
    const auto target = [](int x, int y) { return DWORD(0x11223344u + DWORD(x * 3 + y)); };
    const auto colour = [](int x, int y) { return DWORD(0x80C0E0F0u - DWORD(x + y * 5)); };
    const auto alpha = [](int x, int y) { return DWORD(0x000000FFu & DWORD(x * 16 + y)); };
    // The filter says how much of each channel comes from the colour texture. The expected
    // function covers the colour channels only, as the alpha it gives is masked off later. The
    // lambdas capture nothing, which is what lets them be stored as plain function pointers.
    struct Case {
        YxColor filter;
        DWORD (*expected)(DWORD target, DWORD colour);
    };
    const Case cases[] = {
        {YxColor(1, 1, 1, 1), [](DWORD, DWORD c) { return c; }},
        {YxColor(0, 0, 0, 0), [](DWORD t, DWORD) { return t; }},
        // Red from the colour texture, the rest kept (alpha then replaced).
        {YxColor(1, 0, 0, 0), [](DWORD t, DWORD c) { return (t & 0xFF00FFFF) | (c & 0x00FF0000); }},
    };
    for (const Case &c : cases) {
        ZMTexture *texture = MakeTexture("Target", 8, 8, target);
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("Combine Texture", texture);
        AddPins(block, kCombinePins);
        graph.Mirror(block);
        graph.SetObject(block, 0, MakeTexture("Colour", 8, 8, colour));
        graph.SetInput(block, 1, c.filter);
        graph.SetObject(block, 2, MakeTexture("Alpha", 8, 8, alpha));
        EXPECT_EQ(graph.Frame({0}), Names{"Out"});
        const std::vector<DWORD> pixels = PixelsOf(texture);
        for (int i = 0; i < 64; ++i) {
            const int x = i % 8, y = i / 8;
            // Pixel (2, 3) with the red filter: target 0x1122334D and colour 0x80C0E0DF give
            // 0x11C0334D, and the blue value 0x23 of the alpha picture replaces the top byte, so
            // 0x23C0334D is expected.
            const DWORD expected =
                (c.expected(target(x, y), colour(x, y)) & 0x00FFFFFF) | (alpha(x, y) << 24);
            ASSERT_EQ(pixels[i], expected) << i;
        }
    }
}

TEST_F(TextureBlocks, CombineTextureSkipsTexturesOfAnotherSizeAndNeedsATexture) {
    ZMTexture *texture = Uniform("Target", 0x01020304, 8);
    ZMBehavior *block = Block("Combine Texture", texture, kCombinePins);
    // One source is smaller than the 8 x 8 target and the other larger, so both directions of a
    // size mismatch are skipped. The target must keep its colours and its alpha.
    m_Graph.SetObject(block, 0, Uniform("Colour", 0xFFFFFFFF, 4));
    m_Graph.SetInput(block, 1, YxColor(1, 1, 1, 1));
    m_Graph.SetObject(block, 2, Uniform("Alpha", 0xFFFFFFFF, 16));
    EXPECT_EQ(m_Graph.Frame({0}), Names{"Out"});
    EXPECT_EQ(PixelsOf(texture), std::vector<DWORD>(64, 0x01020304));

    ZMBlockGraph graph(Context());
    ZMBehavior *lost = graph.AddBlock("Combine Texture", m_Kit.MakeObject("Owner"));
    AddPins(lost, kCombinePins);
    graph.Mirror(lost);
    EXPECT_EQ(graph.Frame({0}), Names{"Out"});
    // "Out" fires here as it does on success, so the result code has to be checked to notice the
    // missing texture.
    EXPECT_EQ(ZMBlockGraph::Result(lost), 40964);
}

// Sets the feature bits for the test and gives the saved ones back.
class Features {
public:
    explicit Features(DWORD iBits) : m_Saved(YxGetProcessorFeatures()) {
        // The first mask is switched on and the rest off, so exactly iBits remain: Features(0)
        // clears them all. The old bits are already in m_Saved, since the initialiser runs before
        // this body.
        YxModifyProcessorFeatures(iBits, ~iBits);
    }
    // The bits outlive a test, so they must be put back even when an ASSERT leaves it early. For
    // that the object has to be a named local; a temporary would restore them at once.
    ~Features() { YxModifyProcessorFeatures(m_Saved, ~m_Saved); }

private:
    DWORD m_Saved;
};

TEST_F(TextureBlocks, WaterTextureAddsItsSecondSlotAndClearsBothBeforeASave) {
    ZMTexture *texture = Uniform("Water", 0x80808080, 12);
    ZMBehavior *block = WaterBlock(texture);
    EXPECT_EQ(m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH), 0);
    ZMBitmapData &bitmap = texture->GetBitmapData();
    ASSERT_EQ(bitmap.GetSlotCount(), 2);
    YxImageDesc desc;
    // The description is that of the current slot, so the new slot is selected to check that it
    // has the texture's size. Slot 0 is made current again before the save.
    bitmap.SetCurrentSlot(1);
    ASSERT_TRUE(texture->GetSystemTextureDesc(desc));
    EXPECT_EQ(desc.Width, 12);
    EXPECT_EQ(desc.Height, 12);
    bitmap.SetCurrentSlot(0);
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PRESAVE);
    // The mask leaves alpha out: the save must clear the colours of both slots, and nothing is
    // said here about their alpha.
    for (int slot = 0; slot < 2; ++slot)
        for (DWORD pixel : PixelsOf(texture, slot))
            ASSERT_EQ(pixel & 0x00FFFFFF, 0u) << slot;
}

TEST_F(TextureBlocks, WaterTextureStepsIntoTheOtherSlotAndMakesItCurrent) {
    const Features sse2(BBAddons::kFeatureMMX | BBAddons::kFeatureSSE2);
    // Not a multiple of 4 or 8, so code that works on groups of pixels has a remainder in each
    // row.
    const int size = 30;
    ZMTexture *texture =
        MakeTexture("Water", size, size, [](int x, int y) { return DWORD(x * 8 + y * 1000); });
    ZMBehavior *block = WaterBlock(texture);
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ATTACH);
    m_Graph.SetInput(block, 0, 3);
    m_Graph.SetInput(block, 1, YxColor(0, 0, 0, 1));
    // Both slots are copied before the frame, because the block overwrites slot 1. The step takes
    // slot 0 as the current state and what slot 1 held as its other input, which is also where the
    // result goes.
    const std::vector<DWORD> current = PixelsOf(texture, 0);
    std::vector<DWORD> expected = PixelsOf(texture, 1);
    // The scalar routine computes the reference with the block's own values: damping 3, and opaque
    // black for the border colour set above. The block must match it bit for bit.
    BBAddons::ZMWaterStepScalar(current.data(), expected.data(), size, size, 0xFF000000, 3);
    EXPECT_EQ(m_Graph.Frame({0}), Names{"Out"});
    EXPECT_EQ(texture->GetBitmapData().GetCurrentSlot(), 1);
    EXPECT_EQ(PixelsOf(texture, 1), expected);
}

TEST_F(TextureBlocks, BlendAndWaterDoNothingWithoutTheMMXFeature) {
    const Features none(0);
    ZMTexture *target = Uniform("Target", 0x10101010);
    ZMBehavior *blend = Block("Blend Textures", target, kBlendPins);
    // White sources over a dark target, so that even a slight blend would change the pixels.
    m_Graph.SetObject(blend, 0, Uniform("One", 0xFFFFFFFF));
    m_Graph.SetObject(blend, 1, Uniform("Two", 0xFFFFFFFF));
    EXPECT_EQ(m_Graph.Frame({0}), Names{});
    EXPECT_EQ(PixelsOf(target), std::vector<DWORD>(256, 0x10101010));

    // A second graph is needed because AttachTo applies to the whole graph, and the first one
    // already holds the blend block.
    ZMBlockGraph graph(Context());
    ZMTexture *water = Uniform("Water", 0x80808080);
    ZMBehavior *ripple = graph.AddBlock("Water Texture");
    AddPins(ripple, kWaterPins);
    graph.Mirror(ripple);
    graph.AttachTo(water);
    graph.SendCallback(ripple, ZMBEHAVIOR_CALLBACK_ATTACH);
    EXPECT_EQ(graph.Frame({0}), Names{});
    // The current slot has to stay 0: making the other slot current without a step would show an
    // unfinished picture.
    EXPECT_EQ(water->GetBitmapData().GetCurrentSlot(), 0);
    EXPECT_EQ(PixelsOf(water, 0), std::vector<DWORD>(256, 0x80808080));
}

TEST_F(TextureBlocks, BlendTexturesMixesTheTwoIntoTheTarget) {
    const Features mmx(BBAddons::kFeatureMMX | BBAddons::kFeatureSSE2);
    ZMTexture *target = Uniform("Target", 0);
    ZMBehavior *blend = Block("Blend Textures", target, kBlendPins);
    m_Graph.SetObject(blend, 0, Uniform("One", 0xFF804020));
    m_Graph.SetObject(blend, 1, Uniform("Two", 0x01000000));
    m_Graph.SetInput(blend, 2, 0.5f);
    EXPECT_EQ(m_Graph.Frame({0}), Names{"Out"});
    // Half of each: alpha (0xFF + 0x01) / 2 = 0x80, red 0x80 / 2 = 0x40, green 0x40 / 2 = 0x20 and
    // blue 0x20 / 2 = 0x10.
    EXPECT_EQ(PixelsOf(target), std::vector<DWORD>(256, 0x80402010));
}

TEST_F(TextureBlocks, FilterTextureTakesThePathOfTheMMXBit) {
    const auto ramp = [](int x, int y) { return DWORD(x * 17 + y * 0x1100); };
    // The kernel the block should arrive at from the three vectors below. Their fractions are cut,
    // not rounded: 1.9 becomes 1 and 8.5 becomes 8.
    const int kernel[9] = {1, 2, 1, 2, 8, 2, 1, 2, 1};
    for (DWORD features : {BBAddons::kFeatureMMX | BBAddons::kFeatureSSE2, 0u}) {
        const Features chosen(features);
        ZMTexture *texture = MakeTexture("Picture", 8, 8, ramp);
        // Starts as a copy of the unfiltered pixels and is then filtered in place by the routine
        // that belongs to the feature bits, with the same kernel and a scale of 0.
        std::vector<DWORD> expected = PixelsOf(texture);
        (features ? BBAddons::ZMFilterPixelsPacked : BBAddons::ZMFilterPixelsPlain)(expected.data(), 8, 8,
                                                                                    kernel, 0);
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("Filter Texture", texture);
        AddPins(block, kFilterPins);
        graph.Mirror(block);
        graph.SetInput(block, 0, YxVector(1.9f, 2, 1));
        graph.SetInput(block, 1, YxVector(2, 8.5f, 2));
        graph.SetInput(block, 2, YxVector(1, 2, 1));
        graph.SetInput(block, 3, 0);
        EXPECT_EQ(graph.Frame({0}), Names{"Out"});
        EXPECT_EQ(PixelsOf(texture), expected) << features;
    }
}

TEST_F(TextureBlocks, SetMaterialEffectMakesRetypesAndRemovesTheEffectParameter) {
    auto *manager = m_Kit.RenderManager();
    ZMEffectDescription floatEffect;
    floatEffect.Name = "Glow";
    floatEffect.ParameterType = GUID_FLOAT;
    floatEffect.ParameterDescription = "Strength";
    // A copy, so both effects share the name "Glow" and differ in the type and description of
    // their parameter. Going from one to the other must therefore change the parameter itself.
    ZMEffectDescription colourEffect = floatEffect;
    colourEffect.ParameterType = GUID_COLOR;
    colourEffect.ParameterDescription = "Tint";
    // No parameter type is set, which marks an effect that needs no extra parameter on the block.
    ZMEffectDescription plainEffect;
    plainEffect.Name = "Plain";
    const int glow = manager->AddEffect(floatEffect);
    const int tint = manager->AddEffect(colourEffect);
    const int plain = manager->AddEffect(plainEffect);
    auto *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Material"));
    ZMBehavior *block = Block("Set Material Effect", material, kEffectPins);
    struct Case {
        int effect;
        int count;
        const char *name;
        ZMGUID type;
    };
    // The order matters, as all cases act on one block: the fifth parameter is made as a float,
    // retyped to a colour, removed, still absent for effect 0, then made again. The last case
    // leaves a float behind for the frame below.
    for (const Case &c : {Case{glow, 5, "Strength", GUID_FLOAT}, Case{tint, 5, "Tint", GUID_COLOR},
                          Case{plain, 4, nullptr, ZMGUID()}, Case{0, 4, nullptr, ZMGUID()},
                          Case{glow, 5, "Strength", GUID_FLOAT}}) {
        SCOPED_TRACE(c.effect);
        m_Graph.SetInput(block, 0, c.effect);
        // Setting the input alone doesn't rebuild the parameters; the block does that when it is
        // told that they were edited.
        m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        // An ASSERT, since parameter 4 is read next and exists just when the count is 5.
        ASSERT_EQ(block->GetInputParameterCount(), c.count);
        if (c.name) {
            EXPECT_STREQ(block->GetInputParameter(4)->GetName(), c.name);
            EXPECT_EQ(block->GetInputParameter(4)->GetGUID(), c.type);
        }
    }
    ZMTexture *stage2 = Uniform("Stage 2", 0);
    // Parameter 2 is "Texture 2", so it must arrive at index 2 of the material; the texture
    // parameters follow the effect at 0 and keep their numbers.
    m_Graph.SetObject(block, 2, stage2);
    m_Graph.SetInput(block, 4, 0.75f);
    EXPECT_EQ(m_Graph.Frame({0}), Names{"Out"});
    EXPECT_EQ(material->GetTexture(2), stage2);
    // The effect parameter is read through this pointer, so the test has to stop here if the frame
    // didn't create it.
    ASSERT_NE(material->GetEffectParameter(), nullptr);
    float strength = 0;
    material->GetEffectParameter()->GetValue(&strength);
    EXPECT_EQ(strength, 0.75f);
}

} // namespace
