// "Text Display" and "Unicode Text Display" with their own sprite text, run
// frame by frame in small graphs and called back as the engine does, and
// "Load Unicode String" reading files made here.

#include "SystemFontFixture.h"

#include "blocks/interface/LayoutTextBlocks_internal.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMSpriteText.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Indices of the input parameters. The text is index 4 and the last named one, so inputs a test
// adds to "Text Display" follow it: kText + 1 is the first added, kText + 3 the third.
enum { kOffset, kColor, kAlignment, kSize, kText };
// Indices of the local parameters. The two kNone slots, 2 and 3, keep their place so that the
// sprite size stays at index 4; in a block of the first version slot 3 holds the font name, and
// after loading both are expected to be GUID_NONE.
enum { kSprite, kFontDesc, kNone1, kNone2, kSpriteSize };

// Display builds a running graph around one block, and SpriteOf reaches the sprite which that
// block made for itself. The tests then feed inputs, run frames or send callbacks, and read the
// result from the sprite.
class SpriteTextBlocks : public SystemFontFixture {
protected:
    // The class is checked before the cast, so a local holding an object of another class gives
    // nullptr. Fetch the sprite again after a load, since loading replaces it.
    ZMSpriteText *SpriteOf(ZMBehavior *iBlock) {
        ZMObject *sprite = iBlock->GetLocalParameterObject(kSprite);
        return ZMIsChildClassOf(sprite, ZMCID_SPRITETEXT) ? static_cast<ZMSpriteText *>(sprite) : nullptr;
    }
    // A graph running the block as a script of an object of the level scene.
    ZMBehavior *Display(ZMBlockGraph &ioGraph, const char *iName) {
        // The owner joins the level with its script, both active, as a loaded one does.
        auto *owner = static_cast<ZMBeObject *>(Context().CreateObject(ZMCID_BEOBJECT, "owner"));
        // The graph is attached before the owner joins the level, so that the script comes along
        // with it.
        ioGraph.AttachTo(owner);
        m_Kit.Level()->AddObject(owner);
        m_Kit.LevelScene()->Activate(owner, FALSE);
        m_Kit.LevelScene()->Activate(ioGraph.Graph(), FALSE);
        ZMBehavior *block = ioGraph.AddBlock(iName);
        // The tests reach the block through the graph from here on: Frame({0}) triggers On and
        // Frame({1}) triggers Off, and the block's outputs come back as the names that fired.
        ioGraph.Mirror(block);
        return block;
    }
    static Yx2DVector PositionOf(ZMSpriteText *iSprite) {
        Yx2DVector position;
        iSprite->GetPosition(position);
        return position;
    }
};

// No frame is run here: the sprite has to exist as soon as AddBlock has created the block, and has
// to go when the block is destroyed.
TEST_F(SpriteTextBlocks, EachDisplayMakesItsUnsavedSpriteWhenCreatedAndDestroysItWithItself) {
    const struct {
        const char *block;
        const char *sprite;
    } cases[] = {{"Text Display", "TextDisplay Sprite"},
                 {"Unicode Text Display", "UnicodeTextDisplay Sprite"}};
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock(c.block);
        ZMSpriteText *sprite = SpriteOf(block);
        ASSERT_NE(sprite, nullptr) << c.block;
        EXPECT_STREQ(sprite->GetName(), c.sprite);
        // Comparing with the whole mask asks for each of its bits, where a test for nonzero would
        // pass with one of several.
        EXPECT_EQ(sprite->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED,
                  ZM_OBJECT_NOTTOBELISTEDANDSAVED);
        EXPECT_FALSE(sprite->IsClippedToCamera());
        EXPECT_EQ(sprite->GetWidth(), 320) << c.block;
        EXPECT_EQ(sprite->GetHeight(), 25) << c.block;
        EXPECT_TRUE(m_Kit.LevelScene()->IsObjectHere(sprite)) << c.block;
        const Interface::SpriteTextFontDesc desc =
            graph.Local<Interface::SpriteTextFontDesc>(block, kFontDesc);
        // The 64 bytes are a face name field of 56 and 8 more for weight and style. The loading
        // tests below rely on this layout.
        EXPECT_EQ(block->GetLocalParameter(kFontDesc)->GetDataSize(), 64);
        EXPECT_STREQ(desc.faceName, "Arial");
        EXPECT_EQ(desc.weight, 400);
        EXPECT_EQ(desc.style, 0);

        // Writing the setting must resize the sprite at once, since no frame runs before the
        // checks.
        ZMSetSetting(block, kSpriteSize, Yx2DVector(100, 40));
        EXPECT_EQ(sprite->GetWidth(), 100);
        EXPECT_EQ(sprite->GetHeight(), 40);

        // The ID is taken while the sprite lives; afterwards the pointer may dangle, so the lookup
        // goes by ID. The graph forgets the block first because the block is destroyed outside it.
        const ZM_ID id = sprite->GetID();
        graph.Forget(block);
        Context().DestroyObject(block);
        EXPECT_EQ(Context().GetObject(id), nullptr) << c.block;
    }
}

TEST_F(SpriteTextBlocks, TheTextIsEveryParametersTextFollowedByASpace) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Display(graph, "Text Display");
    graph.SetText(block, kText, "Hello");
    EXPECT_EQ(graph.Frame({0}), Fired{"Exit On"});
    ZMSpriteText *sprite = SpriteOf(block);
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->GetText(), "Hello ");
    EXPECT_TRUE(sprite->IsVisible());

    // The three new inputs get indices 5, 6 and 7. The second stays without a value and adds
    // neither text nor a space, so "Hello", "a" and the integer 3 give "Hello a 3 ".
    block->CreateInputParameter("letter", GUID_STRING);
    block->CreateInputParameter("unfed", GUID_STRING);
    block->CreateInputParameter("number", GUID_INT);
    graph.SetText(block, kText + 1, "a");
    graph.SetInput(block, kText + 3, 3);
    // No input is triggered, yet the text changes: once On has run, the block keeps updating in
    // later frames, and such a frame fires no output.
    EXPECT_EQ(graph.Frame(), Fired{});
    EXPECT_STREQ(sprite->GetText(), "Hello a 3 ");
}

TEST_F(SpriteTextBlocks, TheOffsetFollowsEveryFrameButTheColourWaitsForTheTextOrOn) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Display(graph, "Text Display");
    graph.SetText(block, kText, "Hi");
    graph.SetInput(block, kOffset, Yx2DVector(5, 6));
    graph.SetInput(block, kColor, YxColor(1, 1, 1, 1));
    graph.Frame({0});
    ZMSpriteText *sprite = SpriteOf(block);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTextColor(), 0xFFFFFFFFu);

    // Offset and colour change together while the text stays "Hi", so this frame separates what is
    // applied per frame from what waits for a redraw.
    graph.SetInput(block, kOffset, Yx2DVector(7, 8));
    graph.SetInput(block, kColor, YxColor(1, 0, 0, 1));
    graph.Frame();
    EXPECT_FLOAT_EQ(PositionOf(sprite).x, 7);
    EXPECT_FLOAT_EQ(PositionOf(sprite).y, 8);
    EXPECT_EQ(sprite->GetTextColor(), 0xFFFFFFFFu) << "the same text: nothing redrawn";

    // On redraws even with an unchanged text and picks up the waiting red. The colour value has
    // alpha in the top byte, then red, green and blue, so opaque red is 0xFFFF0000.
    graph.Frame({0});
    EXPECT_EQ(sprite->GetTextColor(), 0xFFFF0000u);
    // Here On is not triggered: the changed text causes the redraw, and the new colour comes with
    // it.
    graph.SetInput(block, kColor, YxColor(0, 0, 1, 1));
    graph.SetText(block, kText, "Ho");
    graph.Frame();
    EXPECT_EQ(sprite->GetTextColor(), 0xFF0000FFu);
    EXPECT_STREQ(sprite->GetText(), "Ho ");
}

TEST_F(SpriteTextBlocks, OffPauseAndResetHideTheSpriteAndResumeShowsItAgain) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Display(graph, "Text Display");
    graph.SetText(block, kText, "Hi");
    graph.Activate(0);
    // The loop lets the context run the script, as opposed to graph.Frame, so the block also has
    // to be active in the level scene for this to work.
    ZMFrameLoop loop(Context(), m_Kit.Clock());
    loop.Watch(graph);
    const ZMFrameRecord &frame = loop.Frame();
    EXPECT_EQ(frame.runs.size(), 1u) << "the context runs the block of the level scene";
    EXPECT_EQ(frame.fired, Fired{"Exit On"});
    ZMSpriteText *sprite = SpriteOf(block);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->IsVisible());
    // Each round ends with RESUME and a visible sprite, so a message that hides nothing cannot
    // pass on the state left by the one before. The block itself stays on throughout.
    for (ZMDWORD message :
         {ZMBEHAVIOR_CALLBACK_PAUSE, ZMBEHAVIOR_CALLBACK_RESET, ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT}) {
        EXPECT_EQ(graph.SendCallback(block, message), 0);
        EXPECT_FALSE(sprite->IsVisible()) << message;
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_RESUME);
        EXPECT_TRUE(sprite->IsVisible()) << message;
    }
    EXPECT_EQ(graph.Frame({1}), Fired{"Exit Off"});
    EXPECT_FALSE(sprite->IsVisible());
    // Off has already ended the block, so starting its script again must leave the text hidden
    // until the next On.
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT);
    EXPECT_FALSE(sprite->IsVisible()) << "an inactive block stays hidden";
}

TEST_F(SpriteTextBlocks, ANewSceneTakesTheSpriteAlongWhereTheBlockIsAndHidesItElsewhere) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Display(graph, "Text Display");
    graph.SetText(block, kText, "Hi");
    graph.Frame({0});
    ZMSpriteText *sprite = SpriteOf(block);
    ASSERT_NE(sprite, nullptr);
    auto *owner = static_cast<ZMSceneObject *>(block->GetOwner());
    // The sprite follows the owner into the scene, but it is shown just when the script is active
    // there too. The second case separates the two: the sprite moves and stays hidden.
    const struct {
        const char *name;
        bool ownerThere;
        bool scriptActive;
        bool spriteThere;
        bool shown;
    } cases[] = {
        {"the block active there", true, true, true, true},
        {"its owner there, the block not", true, false, true, false},
        {"neither there", false, false, false, false},
    };
    ZMBehaviorContext &behaviors = Context().GetBehaviorContext();
    ZMScene *before = behaviors.CurrentScene;
    for (const auto &c : cases) {
        auto *room = static_cast<ZMScene *>(Context().CreateObject(ZMCID_SCENE, c.name));
        m_Kit.Level()->AddScene(room);
        if (c.ownerThere) {
            room->AddObjectToScene(owner);
            // The first argument adds flags and the second removes them, so the active flag goes
            // into one or the other depending on the case.
            room->ModifyObjectFlags(graph.Graph(), c.scriptActive ? ZM_SCENEENTRY_ACTIVE : 0,
                                    c.scriptActive ? 0 : ZM_SCENEENTRY_ACTIVE);
        }
        // The sprite starts in the opposite state of the expected one, so the callback has to
        // change it for the check to pass.
        sprite->Show(c.shown ? ZMHIDE : ZMSHOW);
        // The new scene is current just while the callback runs, and the former one is put back
        // before the checks so that the next case starts alike.
        behaviors.CurrentScene = room;
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_NEWSCENE);
        behaviors.CurrentScene = before;
        EXPECT_EQ(room->IsObjectHere(sprite) != FALSE, c.spriteThere) << c.name;
        EXPECT_EQ(sprite->IsVisible() != FALSE, c.shown) << c.name;
    }
}

TEST_F(SpriteTextBlocks, AFirstVersionBlockMovesItsFontNameIntoTheDescriptionOnLoad) {
    // A missing name falls back to Arial. A name that is too long keeps 55 characters, because the
    // field of 56 bytes needs its last one for the terminating zero.
    const struct {
        const char *name;
        const char *local;
        std::string face;
    } cases[] = {
        {"a name", "Verdana", "Verdana"},
        {"no name", nullptr, "Arial"},
        {"a name too long", "AFaceNameOfSixtyCharactersThatCannotFitInTheFiftySixBytes!!",
         std::string("AFaceNameOfSixtyCharactersThatCannotFitInTheFiftySixBytes!!").substr(0, 55)},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = graph.AddBlock("Text Display");
        // The block is created in the current layout and already owns a sprite. Its ID is kept to
        // show that loading makes another one.
        const ZM_ID first = block->GetLocalParameterObject(kSprite)->GetID();
        // From here the block is turned back into its first layout by hand: the old version
        // number, the font name as a string in kNone2, and a string type where the description
        // belongs.
        block->SetVersion(0x00010000);
        ZMParameterLocal *old = block->GetLocalParameter(kNone2);
        old->SetGUID(GUID_STRING);
        // Without a name the local keeps no value at all, which differs from an empty string. The
        // size passed counts the terminating zero.
        if (c.local)
            old->SetValue(c.local, int(std::strlen(c.local)) + 1);
        block->GetLocalParameter(kFontDesc)->SetGUID(GUID_STRING);
        EXPECT_EQ(graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD), 0);
        EXPECT_EQ(block->GetLocalParameter(kFontDesc)->GetGUID(), GUID_VOIDBUF) << c.name;
        EXPECT_EQ(block->GetLocalParameter(kNone1)->GetGUID(), GUID_NONE) << c.name;
        EXPECT_EQ(block->GetLocalParameter(kNone2)->GetGUID(), GUID_NONE) << c.name;
        ASSERT_EQ(block->GetLocalParameter(kFontDesc)->GetDataSize(), 64) << c.name;
        const auto desc = graph.Local<Interface::SpriteTextFontDesc>(block, kFontDesc);
        EXPECT_EQ(std::string(desc.faceName), c.face) << c.name;
        EXPECT_EQ(desc.weight, 400);
        EXPECT_EQ(desc.style, 0);
        ZMSpriteText *sprite = SpriteOf(block);
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_NE(sprite->GetID(), first) << "a sprite made again for the loaded block";
        EXPECT_STREQ(sprite->GetName(), "TextDisplay Sprite");

        // Saved with its new layout and loaded again, or copied, it keeps its face.
        EXPECT_EQ(block->GetVersion(), 0x00020000u) << c.name;
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_CREATE);
        EXPECT_EQ(std::string(graph.Local<Interface::SpriteTextFontDesc>(block, kFontDesc).faceName), c.face)
            << c.name;
    }
}

TEST_F(SpriteTextBlocks, ALoadedDescriptionOfAnotherSizeOrWithoutEndIsReadSafely) {
    // The first value gives 4 of the expected 64 bytes. The second has the full size, but its name
    // field is filled to the last byte, so no zero ends the name within it.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"too short", std::string("Verd")},
        {"no terminator", std::string(56, 'A') + std::string("\x90\x01\0\0\x01\0\0\0", 8)},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context());
        ZMBehavior *block = Display(graph, "Text Display");
        block->SetLocalParameterValue(kFontDesc, c.bytes.data(), int(c.bytes.size()));
        graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
        graph.SetText(block, kText, "Hi");
        // The face chosen for such data is left open; the test asks that On still works and the
        // text arrives.
        EXPECT_EQ(graph.Frame({0}), Fired{"Exit On"}) << c.name;
        ZMSpriteText *sprite = SpriteOf(block);
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_STREQ(sprite->GetText(), "Hi ") << c.name;
    }
}

TEST_F(SpriteTextBlocks, TheUnicodeDisplayShowsItsSixteenBitTextUnchanged) {
    ZMBlockGraph graph(Context());
    ZMBehavior *block = Display(graph, "Unicode Text Display");
    const std::u16string text = u"H\u00e9\u4e2d\u000d\u000a!";
    // The size is in bytes and includes the terminator: 6 characters and a zero make 7 units, or
    // 14 bytes.
    graph.SetInput(block, kText, text.c_str(), int((text.size() + 1) * sizeof(char16_t)));
    graph.SetInput(block, kColor, YxColor(0, 1, 0, 1));
    EXPECT_EQ(graph.Frame({0}), Fired{"Exit On"});
    ZMSpriteText *sprite = SpriteOf(block);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->GetWideText(), nullptr);
    // Unlike the other display, this one appends no space, and the carriage return and line feed
    // come through as they are.
    EXPECT_EQ(std::u16string(sprite->GetWideText()), text);
    EXPECT_EQ(sprite->GetTextColor(), 0xFF00FF00u);

    graph.SetInput(block, kColor, YxColor(1, 0, 0, 1));
    graph.Frame();
    EXPECT_EQ(sprite->GetTextColor(), 0xFF00FF00u) << "the same text: nothing redrawn";
    EXPECT_EQ(graph.Frame({1}), Fired{"Exit Off"});
    EXPECT_FALSE(sprite->IsVisible());
}

class LoadUnicodeString : public SystemFontFixture {
protected:
    // The block's "UString" after reading the file, and the outputs fired.
    Fired Load(const std::string &iPath, std::string &oBytes) {
        // Each call builds a new graph, so no output of an earlier file can remain. Input 0 is the
        // path, and the bytes of output 0 are read whether or not the file could be opened.
        ZMBlockGraph graph(Context(), "Load Unicode String");
        graph.SetText(0, iPath.c_str());
        const Fired fired = graph.Frame({0});
        oBytes = graph.OutputBytes(0);
        return fired;
    }
    ScratchFolder m_Folder;
};

TEST_F(LoadUnicodeString, ReadsWholeSixteenBitCharactersAndEndsThemWithAZero) {
    using namespace std::string_literals;
    // Of five bytes, two whole characters remain and the odd last byte is dropped, so the result
    // is 4 bytes plus a 2-byte zero. The byte-order mark, line ends and 0x1A pass unchanged, which
    // a text-mode read might not do. The s suffix keeps the zeros inside the literals.
    const struct {
        const char *name;
        std::string file;
        std::string expected;
    } cases[] = {
        {"five bytes", "a\0b\0c"s, "a\0b\0\0\0"s},
        {"a byte-order mark", "\xFF\xFEh\0i\0"s, "\xFF\xFEh\0i\0\0\0"s},
        {"line ends as bytes", "\r\n\n\0\x1A\0"s, "\r\n\n\0\x1A\0\0\0"s},
        {"empty", ""s, "\0\0"s},
    };
    for (const auto &c : cases) {
        // The cases share one file name, so each write replaces the file of the case before.
        const std::string path = m_Folder.Write("text.txt", c.file);
        std::string bytes;
        EXPECT_EQ(Load(path, bytes), Fired{"Out"}) << c.name;
        EXPECT_EQ(bytes, c.expected) << c.name;
    }
}

TEST_F(LoadUnicodeString, AMissingFileFiresFileError) {
    std::string bytes;
    EXPECT_EQ(Load(m_Folder / "missing.txt", bytes), Fired{"File Error"});
}

} // namespace
