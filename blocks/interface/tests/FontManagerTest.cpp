/*
 * Checks how the font manager numbers, draws, drops, saves and reloads texture fonts. Listed fonts
 * are indexed from 1 without gaps, so a deletion moves the later ones down; index 0 means no font
 * or, when drawing, the debug font. The chunk tests feed LoadData either from Saved, which wraps a
 * real SaveData, or from Chunk, which writes one entry by hand. A font that arrives without a
 * ready table needs PostLoad before GetFont returns it.
 */
#include "FontFixture.h"

#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestImageReader.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMRenderManager.h"

#include <memory>

namespace {

// B moves from 2 to 1 when font 1 goes, so an index kept across a deletion can name another font.
// Making B again keeps the index and the count but gives a new object, so a kept font pointer does
// not survive a replacement.
TEST(FontType, ListsTheFontsByIndexAndFollowsCreationsAndDeletions) {
    FontWorld world;
    EXPECT_EQ(world.FontTypeText(), "No Font=0");
    EXPECT_EQ(world.MakeFont("A"), 1);
    EXPECT_EQ(world.MakeFont("B"), 2);
    EXPECT_EQ(world.FontTypeText(), "A=1,B=2");
    world.Fonts().DeleteFont(1);
    EXPECT_EQ(world.FontTypeText(), "B=1");
    ZMTextureFont *old = world.Fonts().GetFont(1);
    EXPECT_EQ(world.MakeFont("B"), 1) << "a font of an existing name replaces it";
    EXPECT_NE(world.Fonts().GetFont(1), old);
    EXPECT_EQ(world.Fonts().GetFontCount(), 1);
    world.Fonts().DeleteFont(0);
    world.Fonts().DeleteFont(7);
    EXPECT_EQ(world.FontTypeText(), "B=1");
    world.Fonts().DeleteFont(1);
    EXPECT_EQ(world.FontTypeText(), "No Font=0");
}

// The enum text puts a comma between entries and an equals sign before the value, so either one
// inside a name would split the entry. They are dropped from the text alone; GetFontIndex still
// takes the full name.
TEST(FontType, SeparatorsOfANameLeaveTheEnumTextOnly) {
    FontWorld world;
    world.MakeFont("a,b=c");
    EXPECT_EQ(world.FontTypeText(), "abc=1");
    EXPECT_EQ(world.Fonts().GetFontIndex("a,b=c"), 1);
    const std::string longName(600, 'x');
    world.MakeFont(longName.c_str());
    EXPECT_EQ(world.FontTypeText(), "abc=1," + longName + "=2") << "the text grows as needed";
}

// A refused creation returns -1, which keeps it apart from 0, the result for the debug font. A
// lookup that finds nothing gives 0.
TEST(FontManager, RefusesFontsWithoutNameOrTexture) {
    FontWorld world;
    ZMTexture *texture = MakeTexture(world.Context(), "T", 8, 8);
    EXPECT_EQ(world.Fonts().CreateTextureFont(nullptr, texture, nullptr, nullptr, TRUE, 0, 0.3f), -1);
    EXPECT_EQ(world.Fonts().CreateTextureFont("A", nullptr, nullptr, nullptr, TRUE, 0, 0.3f), -1);
    EXPECT_EQ(world.Fonts().GetFontIndex(nullptr), 0);
    EXPECT_EQ(world.Fonts().GetFont(0), nullptr);
}

TEST(FontManager, TheDebugFontHasNoIndexAndDrawsFontZero) {
    FontWorld world(ZMBlockTestRender::Recording);
    auto *context = world.Kit().RenderContext();
    world.Fonts().DrawText(context, 0, "nothing", Yx2DVector(1, 2), Yx2DVector(1, 1), 0, 0);
    EXPECT_TRUE(world.Fonts().calls.empty()) << "no debug font, no text";
    world.MakeFont("A");
    EXPECT_EQ(world.MakeFont(kDebugFontName), 0);
    EXPECT_EQ(world.MakeFont(kDebugFontName), 0) << "a second debug font replaces the first";
    EXPECT_EQ(world.Fonts().GetFontCount(), 1);
    EXPECT_EQ(world.FontTypeText(), "A=1");
    world.Fonts().DrawText(context, 0, "debug", Yx2DVector(3, 4), Yx2DVector(2, 2), 0xFF00FF00, 0xFF00FF00);
    world.Fonts().DrawText(context, 1, "plain", Yx2DVector(0, 0), Yx2DVector(1, 1), 0, 0);
    ASSERT_EQ(world.Fonts().calls.size(), 2u);
    // The rectangle starts at the given position, (3,4), and runs to the context's width and
    // height instead of being sized from the text. The caller does not pass the spacing of -3.
    const FontCall &debug = world.Fonts().calls[0];
    EXPECT_TRUE(debug.screen);
    EXPECT_EQ(debug.font, kDebugFontName);
    EXPECT_EQ(debug.text, "debug");
    EXPECT_FLOAT_EQ(debug.spacing, -3.0f);
    EXPECT_EQ(debug.flags, 0u);
    EXPECT_FLOAT_EQ(debug.rect.left, 3);
    EXPECT_FLOAT_EQ(debug.rect.top, 4);
    EXPECT_FLOAT_EQ(debug.rect.right, float(context->GetWidth()));
    EXPECT_FLOAT_EQ(debug.rect.bottom, float(context->GetHeight()));
    EXPECT_TRUE(world.Fonts().GetDebugFont()->m_Properties & ZM_FONT_DISABLE_FILTER);
    EXPECT_EQ(world.Fonts().calls[1].font, "A");
}

TEST(FontManager, TheRenderManagersDebugTextGoesThroughTheFontManager) {
    ScratchFolder folder;
    ZMTestImageReaders readers{".tga"};
    ASSERT_TRUE(ZMWriteTestImage(folder / "font.tga", 32, 16, 32, std::vector<DWORD>(32 * 16, 0xFFFFFFFF)));
    // The start path outlives this test, so its value is copied here and put back at the end;
    // otherwise later tests would see the scratch folder.
    const XString savedStart = ZMStartPathText();
    ZMStartPathText() = (folder.Path() + "/").c_str();
    FontWorld world(ZMBlockTestRender::Recording);
    world.Kit().RenderManager()->DrawText(world.Kit().RenderContext(), Yx2DVector(5, 6), "hello", 0xFFFFFFFF);
    ASSERT_NE(world.Fonts().GetDebugFont(), nullptr);
    EXPECT_EQ(world.Fonts().GetFontCount(), 0);
    ASSERT_EQ(world.Fonts().calls.size(), 1u);
    EXPECT_EQ(world.Fonts().calls[0].text, "hello");
    EXPECT_FLOAT_EQ(world.Fonts().calls[0].spacing, -3.0f);
    EXPECT_FLOAT_EQ(world.Fonts().calls[0].rect.left, 5);
    EXPECT_FLOAT_EQ(world.Fonts().calls[0].scale.x, 1);
    ZMStartPathText() = savedStart;
}

// A=1, B=2, C=3 at first. DeleteFont(2) makes C font 2, and the new B becomes 3. Destroying A's
// texture removes A and leaves C=1, B=2. This time the parameters follow: those holding 1 drop to
// 0, as their font is gone, and those holding 3 become 2, still naming B.
TEST(FontManager, DeletingAFontsTextureRemovesTheFontAndRenumbersFontParameters) {
    FontWorld world;
    ZMContext &context = world.Context();
    ZMTexture *first = MakeTexture(context, "first", 64, 64);
    world.MakeFont("A", first);
    world.MakeFont("B");
    world.MakeFont("C");
    ZMParameterLocal *local1 = context.CreateParameterLocal("l1", ZM_FONTTYPE_GUID);
    ZMParameterLocal *local3 = context.CreateParameterLocal("l3", ZM_FONTTYPE_GUID);
    ZMParameterOut *out1 = context.CreateParameterOut("o1", ZM_FONTTYPE_GUID);
    ZMParameterOut *out3 = context.CreateParameterOut("o3", ZM_FONTTYPE_GUID);
    ZMParameterLocal *other = context.CreateParameterLocal("i", ZMGUID(0x5A5A, 0x1));
    int one = 1, three = 3;
    for (ZMParameter *p : {static_cast<ZMParameter *>(local1), static_cast<ZMParameter *>(out1)})
        p->SetValue(&one, sizeof one);
    for (ZMParameter *p : {static_cast<ZMParameter *>(local3), static_cast<ZMParameter *>(out3)})
        p->SetValue(&three, sizeof three);
    // Starting from -1 keeps a failed read from passing as 0, the value expected for a removed
    // font.
    auto value = [](ZMParameter *p) {
        int v = -1;
        p->GetValue(&v, FALSE);
        return v;
    };
    world.Fonts().DeleteFont(2);
    EXPECT_EQ(value(local3), 3) << "DeleteFont leaves parameters alone";
    world.MakeFont("B");
    context.DestroyObject(first);
    EXPECT_EQ(world.Fonts().GetFontCount(), 2);
    EXPECT_EQ(world.Fonts().GetFontIndex("A"), 0);
    EXPECT_EQ(world.FontTypeText(), "C=1,B=2");
    EXPECT_EQ(value(local1), 0);
    EXPECT_EQ(value(out1), 0);
    EXPECT_EQ(value(local3), 2);
    EXPECT_EQ(value(out3), 2);
    (void)other;
}

TEST(FontManager, DeletingAFontDestroysItsDynamicTextureOnceNoFontUsesIt) {
    FontWorld world;
    ZMContext &context = world.Context();
    ZMTexture *shared = MakeTexture(context, "shared", 64, 64, {}, 0x10);
    const ZM_ID id = shared->GetID();
    world.MakeFont("A", shared);
    world.MakeFont("B", shared);
    world.Fonts().DeleteFont(1);
    EXPECT_NE(context.GetObject(id), nullptr) << "font B still uses it";
    // B took index 1 when A was deleted, so the same call now removes the texture's last user.
    world.Fonts().DeleteFont(1);
    EXPECT_EQ(context.GetObject(id), nullptr);
}

TEST(FontManager, ResetDropsFontsOfDynamicTextures) {
    FontWorld world;
    world.MakeFont("A", MakeTexture(world.Context(), "dynamic", 64, 64, {}, 0x10));
    world.MakeFont("B");
    world.Fonts().OnReset();
    EXPECT_EQ(world.Fonts().GetFontCount(), 1);
    EXPECT_EQ(world.Fonts().GetFontIndex("B"), 1);
}

// Save and load.

std::unique_ptr<ZMStateChunk> Saved(FontWorld &iWorld) {
    // The returned pointer owns the chunk and is empty when SaveData finds nothing to save.
    return std::unique_ptr<ZMStateChunk>(iWorld.Fonts().SaveData(nullptr));
}

// The two fonts return differently. The measured one brings its table along and can be fetched
// right after LoadData; the fixed one is counted and listed, but GetFont gives null for it until
// PostLoad has run.
TEST(FontChunk, FontsComeBackWithTheirGridsRectanglesFlagsAndTables) {
    FontWorld world;
    ZMContext &context = world.Context();
    // In each run of 8 pixels the first 2 columns are 0 and the other 6 are set: x = 9 leaves 1
    // and stays 0, x = 10 leaves 2 and is set.
    ZMTexture *inked =
        MakeTexture(context, "inked", 32, 16, [](int x, int) { return x % 8 >= 2 ? 0xFF000000u : 0u; });
    world.MakeFont("Fixed");
    YxRect rect(0, 0, 32, 16);
    Yx2DVector grid(4, 2);
    world.Fonts().CreateTextureFont("Measured", inked, &rect, &grid, FALSE, 32, 0.5f);
    std::vector<ZMCharacterEntry> before(world.Fonts().GetFont(2)->m_Table,
                                         world.Fonts().GetFont(2)->m_Table + kFontCharacterCount);
    auto chunk = Saved(world);
    ASSERT_NE(chunk, nullptr);
    // Measured moves to 1 after the first call, so the second one empties the list. Fonts still
    // present would be kept by the load and prove nothing.
    world.Fonts().DeleteFont(1);
    world.Fonts().DeleteFont(1);
    ASSERT_EQ(world.Fonts().LoadData(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(world.Fonts().GetFontCount(), 2);
    EXPECT_EQ(world.FontTypeText(), "Fixed=1,Measured=2");
    ZMTextureFont *measured = world.Fonts().GetFont(2);
    ASSERT_NE(measured, nullptr) << "a loaded table is ready";
    EXPECT_EQ(measured->m_State, ZMDWORD(ZM_FONTSTATE_MEASURED | ZM_FONTSTATE_READY));
    EXPECT_EQ(measured->m_FirstCharacter, 32);
    EXPECT_FLOAT_EQ(measured->m_Grid.x, 4);
    EXPECT_FLOAT_EQ(measured->m_FontRect.right, 32);
    EXPECT_EQ(std::memcmp(measured->m_Table, before.data(), kFontTableBytes), 0);
    EXPECT_EQ(world.Fonts().GetFont(1), nullptr) << "a fixed font is rebuilt after the load";
    world.Fonts().PostLoad();
    ASSERT_NE(world.Fonts().GetFont(1), nullptr);
    EXPECT_EQ(world.Fonts().GetFont(1)->m_State, ZMDWORD(ZM_FONTSTATE_FIXED | ZM_FONTSTATE_READY));
}

TEST(FontChunk, FontsOfDynamicTexturesSaveNoChunk) {
    FontWorld world;
    EXPECT_EQ(Saved(world), nullptr);
    world.MakeFont("A", MakeTexture(world.Context(), "dynamic", 64, 64, {}, 0x10));
    EXPECT_EQ(Saved(world), nullptr);
}

// Loading differs from creating here: MakeFont replaces a font of the same name, while LoadData
// leaves the object in place, so pointers to it stay valid.
TEST(FontChunk, AnExistingFontOfTheNameIsKept) {
    FontWorld world;
    world.MakeFont("A");
    auto chunk = Saved(world);
    ZMTextureFont *existing = world.Fonts().GetFont(1);
    ASSERT_EQ(world.Fonts().LoadData(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(world.Fonts().GetFontCount(), 1);
    EXPECT_EQ(world.Fonts().GetFont(1), existing);
}

// A chunk of one font entry written by hand.
struct Entry {
    const char *name = "Old";
    int gridBytes = 8;
    int rectBytes = 16;
    // 1 loads without a table in both formats; 2 calls for one under 0x8002.
    int flags = 1;
    int tableWords = 0;
};

// The writes follow the order in which an entry is loaded, so that order must not change. iCount
// goes in as given although one entry follows, which lets a test announce more entries than there
// are.
std::unique_ptr<ZMStateChunk> Chunk(DWORD iIdentifier, int iCount, ZM_ID iTexture, const Entry &iEntry) {
    std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(1, nullptr));
    chunk->StartWrite();
    chunk->WriteIdentifier(iIdentifier);
    chunk->WriteInt(iCount);
    chunk->WriteString(iEntry.name);
    // The grid is taken from index 0 and the rectangle from index 2: (16,16), then (0,0,64,64).
    // The odd sizes used below, 12 bytes of grid or 8 of rectangle, stay inside the array.
    const float values[8] = {16, 16, 0, 0, 64, 64, 0, 0};
    chunk->WriteBuffer(iEntry.gridBytes, values);
    chunk->WriteBuffer(iEntry.rectBytes, values + 2);
    chunk->WriteObjectID(iTexture);
    chunk->WriteInt(iEntry.flags);
    chunk->WriteInt(0);
    std::vector<DWORD> table(iEntry.tableWords, 0);
    if (iEntry.tableWords)
        chunk->WriteBufferNoSizeDwords(iEntry.tableWords * 4, table.data());
    chunk->CloseChunk();
    return chunk;
}

// Under 0x8001 the whole value must be 1 for a fixed font: 3 also has the lowest bit set, yet it
// gives a measured one, as 2 does.
TEST(FontChunk, TheOlderFormatReadsFixedWidthFromFlagOne) {
    const struct {
        int flags;
        ZMDWORD state;
    } cases[] = {{1, ZM_FONTSTATE_FIXED}, {3, 0}, {2, 0}};
    for (const auto &c : cases) {
        FontWorld world;
        ZMTexture *texture = MakeTexture(world.Context(), "T", 64, 64);
        Entry entry;
        entry.flags = c.flags;
        auto chunk = Chunk(0x8001, 1, texture->GetID(), entry);
        ASSERT_EQ(world.Fonts().LoadData(chunk.get(), nullptr), ZMERR_OK);
        world.Fonts().PostLoad();
        ASSERT_NE(world.Fonts().GetFont(1), nullptr) << c.flags;
        // READY is masked out so that only the kind is compared. A state of 0 in the table stands
        // for measured.
        EXPECT_EQ(world.Fonts().GetFont(1)->m_State & ~ZM_FONTSTATE_READY,
                  c.state | (c.state ? 0 : ZM_FONTSTATE_MEASURED))
            << c.flags;
    }
}

// Every damaged chunk gets its own world, so a count of 0 shows that no partly loaded font was
// left behind. The short table has 1535 words, one less than the 1536 that load below.
TEST(FontChunk, DamagedChunksAreRefusedAndChangeNothing) {
    const struct {
        const char *what;
        int count;
        Entry entry;
    } cases[] = {
        {"count beyond the data", 1000, {}},
        {"negative count", -1, {}},
        {"grid of 12 bytes", 1, {.gridBytes = 12}},
        {"rectangle of 8 bytes", 1, {.rectBytes = 8}},
        {"table cut short", 1, {.flags = 2, .tableWords = 1535}},
    };
    for (const auto &c : cases) {
        FontWorld world;
        ZMTexture *texture = MakeTexture(world.Context(), "T", 64, 64);
        auto chunk = Chunk(0x8002, c.count, texture->GetID(), c.entry);
        EXPECT_NE(world.Fonts().LoadData(chunk.get(), nullptr), ZMERR_OK) << c.what;
        EXPECT_EQ(world.Fonts().GetFontCount(), 0) << c.what;
    }
    FontWorld world;
    ZMTexture *texture = MakeTexture(world.Context(), "T", 64, 64);
    auto whole = Chunk(0x8002, 1, texture->GetID(), {.flags = 2, .tableWords = 1536});
    EXPECT_EQ(world.Fonts().LoadData(whole.get(), nullptr), ZMERR_OK);
    EXPECT_NE(world.Fonts().GetFont(1), nullptr);
    // A null chunk is an error, but one with an identifier that is neither of the two formats is
    // not: it returns OK and the count stays 1.
    EXPECT_EQ(world.Fonts().LoadData(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    auto other = Chunk(0x7777, 1, texture->GetID(), {});
    EXPECT_EQ(world.Fonts().LoadData(other.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(world.Fonts().GetFontCount(), 1);
}

TEST(FontChunk, ALongNameIsCutAndAMissingTextureLoadsNothing) {
    FontWorld world;
    ZMTexture *texture = MakeTexture(world.Context(), "T", 64, 64);
    const std::string name(300, 'n');
    auto chunk = Chunk(0x8002, 1, texture->GetID(), {.name = name.c_str()});
    ASSERT_EQ(world.Fonts().LoadData(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_EQ(world.Fonts().GetFontCount(), 1);
    EXPECT_EQ(world.Fonts().GetFontIndex(std::string(127, 'n').c_str()), 1);
    // Texture id 0 finds no texture. The load skips the font and still returns OK, so the result
    // alone does not tell how many fonts arrived.
    auto missing = Chunk(0x8002, 1, 0, {.name = "Lost"});
    ASSERT_EQ(world.Fonts().LoadData(missing.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(world.Fonts().GetFontCount(), 1);
}

} // namespace
