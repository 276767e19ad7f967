// "Sprite Multi Angle", "Sprite Movie Player" and "Set 3DSprite Mode":
// their declarations, the texture each viewing angle picks, the helper
// sprite's life with its owner and scenes, and movies over fixed frames.

#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite.h"
#include "render/entities/ZMSprite3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr ZMGUID kAuthor(0x5A4F524D, 0x414E454C);

// The module entry that the kits of these tests share. It names no collision module, as none of
// these blocks is tested against floors.
ZMBlockTestModule VisualsModule() {
    return {"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations};
}

// The lists are compared in order, and the other tests rely on that order, since they address
// parameters by number.
TEST(SpriteBlocksDeclaration, EveryBlockIsDeclaredAsItsTableSays) {
    ZMBlockTestContext kit({.modules = {VisualsModule()}});
    const ZMBehaviorPrototype *multi =
        ZMExpectDeclaredBlock({"Sprite Multi Angle", ZMGUID(0x1ef926bd, 0x01ad167f), nullptr,
                               "Visuals/Sprite", 0x10000, 33, kAuthor, ZMGUID(), 1, 0x200, 0xFFFFFFFF});
    // A block that was not found ends the test here, before its lists are compared.
    ASSERT_NE(multi, nullptr);
    // These positions are the indices used below: scales at 0 and 1, transparency at 2, colour key
    // at 3, mirroring at 4 and the first texture at 5. Of the locals, 0 is the sprite and 1 the
    // material.
    ZMExpectPrototypeLists(multi, {"In"}, {"Out"},
                           {{"Scale X", GUID_FLOAT, "1.0"},
                            {"Scale Y", GUID_FLOAT, "1.0"},
                            {"Transparent", GUID_BOOL, "TRUE"},
                            {"Color Key", GUID_COLOR, "0,0,0,0"},
                            {"Mirroring", GUID_BOOL, "FALSE"},
                            {"Sprite Texture", GUID_TEXTURE}},
                           {}, {{"Sprite Sprite3D", GUID_SPRITE3D}, {"Sprite Material", GUID_MATERIAL}},
                           "Sprite Multi Angle");
    const ZMBehaviorPrototype *movie =
        ZMExpectDeclaredBlock({"Sprite Movie Player", ZMGUID(0x4c1d16ac, 0x1877604a), nullptr,
                               "Visuals/Sprite", 0x10000, 28, kAuthor, ZMGUID(), 1, 0x40000, 0});
    ASSERT_NE(movie, nullptr);
    // Duration, loop, start and end are inputs 0 to 3 in Play(), and the current slot is output 0.
    // The float local has no name to compare.
    ZMExpectPrototypeLists(movie, {"On", "Off"}, {"Slot Complete", "Movie Complete"},
                           {{"Duration", GUID_TIME, "0m 5s 0ms"},
                            {"Loop", GUID_BOOL, "TRUE"},
                            {"Starting Slot", GUID_INT, "0"},
                            {"Ending Slot", GUID_INT, "0"}},
                           {{"Current Slot", GUID_INT}}, {{nullptr, GUID_FLOAT}}, "Sprite Movie Player");
    const ZMBehaviorPrototype *mode =
        ZMExpectDeclaredBlock({"Set 3DSprite Mode", ZMGUID(0x0c5d0457, 0xc64c7000), nullptr, "Visuals/Sprite",
                               0x10000, 37, kAuthor, ZMGUID(), 1, 0x40000, 0});
    ASSERT_NE(mode, nullptr);
    ZMExpectPrototypeLists(mode, {"In"}, {"Out"}, {{"Mode", GUID_3DSPRITEMODE, "XRotate"}}, {}, {},
                           "Set 3DSprite Mode");
}

class SpriteMultiAngle : public ::testing::Test {
protected:
    // The block is attached to a box entity away from the origin, so an angle measured from the
    // world's centre instead of the sprite would pick wrong textures. Nothing has run yet when a
    // test starts.
    SpriteMultiAngle() {
        const YxBbox unit(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        m_Owner = m_Kit.MakeEntity("Statue", kAt, nullptr, m_Kit.MakeBoxMesh("Statue", unit));
        m_Block = m_Graph.AddBlock("Sprite Multi Angle");
        m_Graph.Mirror(m_Block);
        m_Graph.AttachTo(m_Owner);
    }
    // n textures on the sector parameters: "Sprite Texture" and n - 1 more.
    void Textures(int iCount) {
        // The block brings one texture input, at index 5; the others are added behind it as 6, 7
        // and so on. Meant for one call per test: a second would replace the texture at 5 while
        // m_Textures kept growing, and the two would no longer match.
        for (int k = 0; k < iCount; ++k) {
            if (k > 0)
                m_Block->CreateInputParameter("Texture", GUID_TEXTURE);
            auto *texture = static_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Side"));
            m_Textures.push_back(texture);
            m_Graph.SetObject(m_Block, 5 + k, texture);
        }
    }
    // Found through the block's local parameter, so a destroyed sprite is not reached through a
    // stored pointer of the fixture.
    ZMSprite3D *Sprite() { return dynamic_cast<ZMSprite3D *>(m_Block->GetLocalParameterObject(0)); }
    ZMMaterial *Material() { return dynamic_cast<ZMMaterial *>(m_Block->GetLocalParameterObject(1)); }
    // The camera seen from the sprite at the angle a of the block's sector rule.
    void LookFrom(float iAngle) {
        // An angle of 0 puts the eye on the negative x side, at (-8, 1, 3), and 2 pi gives the
        // same place. Slightly larger angles have a negative z and slightly smaller ones a
        // positive z. An unrounded sine could thus move the eye at 2 pi into the first sector.
        const float theta = iAngle - kPi;
        // sin(pi) in floats is not 0: the half turn is put exactly where it belongs.
        const float x = std::cos(theta), z = std::abs(std::sin(theta)) < 1e-6f ? 0.0f : std::sin(theta);
        const YxVector eye = kAt + YxVector(x, 0, z) * 10.0f;
        m_Kit.RenderContext()->GetViewpoint()->SetPosition(&eye);
    }
    // The position in m_Textures of the texture on the material, or -1 for none. A texture that is
    // not in the list gives the list's size, which matches no expected index.
    int ShownTexture() {
        ZMTexture *texture = Material()->GetTexture(0);
        const auto found = std::find(m_Textures.begin(), m_Textures.end(), texture);
        return texture ? int(found - m_Textures.begin()) : -1;
    }
    // The part of the texture the sprite shows. A left edge greater than the right one means a
    // mirrored picture.
    YxRect Mapping() {
        YxRect mapping;
        Sprite()->GetUVMapping(mapping);
        return mapping;
    }

    const YxVector kAt = YxVector(2, 1, 3);
    // Declared before the graph, which takes its context, and so destroyed after it.
    ZMBlockTestContext m_Kit{{.modules = {VisualsModule()}, .render = ZMBlockTestRender::Recording}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZM3dEntity *m_Owner = nullptr;
    ZMBehavior *m_Block = nullptr;
    std::vector<ZMTexture *> m_Textures;
};

TEST_F(SpriteMultiAngle, HelpersAreHiddenObjectsAndTheOwnerHidesWhileAttached) {
    ZMSprite3D *sprite = Sprite();
    ZMMaterial *material = Material();
    ASSERT_TRUE(sprite && material);
    EXPECT_STREQ(sprite->GetName(), "MultiSprite");
    EXPECT_STREQ(material->GetName(), "MultiMaterial");
    // Both helpers carry the flag that keeps them out of lists and saved files; the block makes
    // them itself on the way to being attached.
    for (ZMObject *helper : {static_cast<ZMObject *>(sprite), static_cast<ZMObject *>(material)})
        EXPECT_NE(helper->GetObjectFlags() & ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0u) << helper->GetName();
    EXPECT_EQ(sprite->GetMode(), YXSPRITE3D_YROTATE);
    EXPECT_EQ(sprite->GetMaterial(), material);
    // White diffuse and black specular leave the texture's colours as they are, with no tint or
    // highlight added.
    EXPECT_EQ(material->GetDiffuse().GetRGBA(), 0xFFFFFFFFu);
    EXPECT_EQ(material->GetSpecular().GetRGBA(), 0xFF000000u);
    EXPECT_FALSE(m_Owner->IsVisible()) << "attaching hides the owner";
    // Removing the script detaches the block, which has to undo the hiding it did on attachment.
    m_Owner->RemoveScript(m_Graph.Graph()->GetID());
    EXPECT_TRUE(m_Owner->IsVisible()) << "detaching shows it again";
}

TEST_F(SpriteMultiAngle, FourTexturesShareTheTurnInQuarters) {
    Textures(4);
    m_Graph.SetInput(m_Block, 0, 2.0f);
    m_Graph.SetInput(m_Block, 1, 3.0f);
    struct Case {
        float angle;
        int texture;
    };
    // A quarter is pi / 2, about 1.571, so 3 pi / 2 + 0.05 = 4.762 divided by it gives 3.03 and
    // texture 3. The margins of 0.05 keep rounding away from the borders. At exactly 2 pi the
    // quotient is 4, one past the last texture, and the one shown before must be cleared.
    for (const Case c :
         {Case{0.05f, 0}, Case{kPi / 2 - 0.05f, 0}, Case{kPi / 2 + 0.05f, 1}, Case{kPi - 0.05f, 1},
          Case{kPi + 0.05f, 2}, Case{3 * kPi / 2 + 0.05f, 3}, Case{2 * kPi - 0.05f, 3}, Case{2 * kPi, -1}}) {
        LookFrom(c.angle);
        EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_EQ(ShownTexture(), c.texture) << c.angle;
        const YxRect mapping = Mapping();
        // Mirroring is off by default, so the picture keeps its orientation in the second half of
        // the turn too.
        EXPECT_EQ(mapping.left, 0.0f);
        EXPECT_EQ(mapping.right, 1.0f);
    }
    YxVector at;
    // Position and size are checked after a frame because the block passes them on while running:
    // the sizes are the two scale inputs set above.
    Sprite()->GetPosition(&at);
    EXPECT_EQ(at, kAt) << "the sprite stands at the owner";
    Yx2DVector size;
    Sprite()->GetSize(size);
    EXPECT_FLOAT_EQ(size.x, 2.0f);
    EXPECT_FLOAT_EQ(size.y, 3.0f);
}

TEST_F(SpriteMultiAngle, MirroringCoversHalfATurnAndMirrorsTheOtherHalf) {
    Textures(3);
    m_Graph.SetInput(m_Block, 4, BOOL(TRUE));
    m_Graph.SetInput(m_Block, 2, BOOL(TRUE));
    m_Graph.SetInput(m_Block, 3, YxColor(0, 1, 0, 1));
    struct Case {
        float angle;
        int texture;
        bool mirrored;
    };
    // The angles fall into one quarter each. The quarters show textures 0, 1, 2 and then 1 again
    // with left and right swapped, so three pictures serve four directions.
    for (const Case c : {Case{0.1f, 0, false}, Case{kPi / 2 + 0.1f, 1, false}, Case{kPi + 0.1f, 2, false},
                         Case{3 * kPi / 2 + 0.1f, 1, true}}) {
        LookFrom(c.angle);
        m_Graph.Frame({0});
        EXPECT_EQ(ShownTexture(), c.texture) << c.angle;
        const YxRect mapping = Mapping();
        // Just the horizontal edges trade places; top and bottom stay at 0 and 1, so the picture
        // is flipped but not turned upside down.
        EXPECT_EQ(mapping.left, c.mirrored ? 1.0f : 0.0f) << c.angle;
        EXPECT_EQ(mapping.top, 0.0f);
        EXPECT_EQ(mapping.right, c.mirrored ? 0.0f : 1.0f) << c.angle;
        EXPECT_EQ(mapping.bottom, 1.0f);
        // The index is used on the vector below, so -1 has to stop the test first.
        ASSERT_GE(c.texture, 0);
        EXPECT_TRUE(m_Textures[c.texture]->GetBitmapData().IsTransparent());
        // The colour key (0, 1, 0, 1) is full green with full alpha, packed with alpha in the top
        // byte: 0xFF00FF00.
        EXPECT_EQ(m_Textures[c.texture]->GetBitmapData().GetTransparentColor(), 0xFF00FF00u);
    }
}

TEST_F(SpriteMultiAngle, TheSpriteFollowsScenesAndActivation) {
    ZMSprite3D *sprite = Sprite();
    ZMScene *scene = m_Kit.LevelScene();
    // The callbacks are sent straight to the block, so the changes in visibility come from its own
    // handling and not from the scene.
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT), ZMBR_OK);
    EXPECT_FALSE(sprite->IsVisible());
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT);
    EXPECT_TRUE(sprite->IsVisible());
    // Active in the new scene: the sprite joins it, shown.
    scene->Activate(m_Graph.Graph(), FALSE);
    // Hidden by hand first, so that the sprite being visible afterwards must be the work of the
    // callback.
    sprite->Show(ZMHIDE);
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_NEWSCENE), ZMBR_OK);
    EXPECT_TRUE(scene->IsObjectHere(sprite));
    EXPECT_TRUE(sprite->IsVisible());
    // Inactive there while its owner belongs to it: the sprite joins it hidden.
    scene->DeActivate(m_Graph.Graph());
    // Taken out of its scenes by hand, so that finding it there again proves that the callback put
    // it in.
    sprite->RemoveFromAllScenes();
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_NEWSCENE), ZMBR_OK);
    EXPECT_TRUE(scene->IsObjectHere(sprite));
    EXPECT_FALSE(sprite->IsVisible());
    // Without the owner in the scene it stays out.
    scene->RemoveObjectFromScene(m_Owner);
    // The step before left the sprite in the scene, so passing means it is gone from there, not
    // merely that it was not added.
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_NEWSCENE), ZMBR_OK);
    EXPECT_FALSE(scene->IsObjectHere(sprite));
    // From here on the sprite pointer is dead and must not be used. The block has to notice by
    // itself that its helper is missing.
    m_Kit.Context().DestroyObject(sprite);
    EXPECT_EQ(m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_NEWSCENE), ZMBR_TARGETERROR);
    // The output still fires, so a graph behind this block goes on even without the sprite.
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"})
        << "without its sprite the block does nothing";
}

TEST_F(SpriteMultiAngle, DeletionDestroysTheSpriteAndKeepsTheMaterial) {
    const ZM_ID sprite = Sprite()->GetID();
    const ZM_ID material = Material()->GetID();
    // Both ids are read before the deletion and looked up after it, which avoids touching a
    // destroyed object. The material outlives the block, unlike the sprite.
    m_Graph.SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_DELETE);
    EXPECT_EQ(m_Kit.Context().GetObject(sprite), nullptr);
    EXPECT_NE(m_Kit.Context().GetObject(material), nullptr);
}

// One sprite with ten slots, 0 to 9, and one loop serve all the movies of a test. Play() builds a
// new graph for each movie, so no playing time carries over, but the sprite keeps the slot last
// set.
class SpriteMoviePlayer : public ::testing::Test {
protected:
    SpriteMoviePlayer() {
        m_Sprite = static_cast<ZMSprite *>(m_Kit.Context().CreateObject(ZMCID_SPRITE, "Film"));
        for (int slot = 0; slot < 10; ++slot)
            EXPECT_TRUE(m_Sprite->Create(4, 4, 32, slot));
        // At 32 ms a frame, a slot of 128 ms lasts exactly four frames, and whole numbers of this
        // size have no rounding in a float.
        m_Loop.SetStep(32);
    }
    struct Played {
        // "Current Slot" each time "Slot Complete" fired, and those the sprite refused.
        std::vector<int> slots;
        // A subset of slots: those the block announced while the sprite was showing another one.
        std::vector<int> refused;
        // Frame numbers counted from 0 at the start of the movie.
        std::vector<int> completions;
        int lastResult;
    };
    // A movie over frames of 32 ms; durations of 128 ms per slot keep the arithmetic exact.
    Played Play(int iStart, int iEnd, float iDuration, int iFrames, BOOL iLoop = TRUE,
                bool iInteger = false) {
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = graph.AddBlock("Sprite Movie Player", m_Sprite);
        graph.Mirror(block);
        if (iInteger) {
            // The type is changed before the value is written, so that the four bytes are stored
            // and read as an integer.
            block->GetInputParameter(0)->SetGUID(GUID_INT);
            graph.SetInput(block, 0, int(iDuration));
        } else {
            graph.SetInput(block, 0, iDuration);
        }
        graph.SetInput(block, 1, iLoop);
        graph.SetInput(block, 2, iStart);
        graph.SetInput(block, 3, iEnd);
        // The graph's owner is a plain object; the sprite reaches the block as its target, passed
        // to AddBlock above.
        graph.AttachTo(m_Kit.MakeObject("Projector"));
        m_Loop.Watch(graph);
        graph.Activate(0);
        Played played{{}, {}, {}, -1};
        for (int frame = 0; frame < iFrames; ++frame) {
            // The outputs are looked at after the frame has ended, so two slots completing in one
            // frame would both read the later number. Durations of at least one step per slot
            // avoid that.
            const ZMFrameRecord &record = m_Loop.Frame();
            for (const std::string &fired : record.fired) {
                if (fired == "Slot Complete") {
                    const int slot = graph.Output<int>(block, 0);
                    played.slots.push_back(slot);
                    if (m_Sprite->GetCurrentSlot() != slot)
                        played.refused.push_back(slot);
                } else if (fired == "Movie Complete") {
                    played.completions.push_back(frame);
                }
            }
        }
        // The result is read before the graph is destroyed, since the block goes with it.
        // Destroying it ends the movie, so that it does not run on in the frames of the next
        // Play().
        played.lastResult = m_Loop.LastResult(block);
        m_Kit.Context().DestroyObject(graph.Graph());
        return played;
    }
    static std::vector<int> Each(std::initializer_list<int> iSlots, int iTimes) {
        std::vector<int> slots;
        for (int slot : iSlots)
            for (int i = 0; i < iTimes; ++i)
                slots.push_back(slot);
        return slots;
    }

    ZMBlockTestContext m_Kit{{.modules = {VisualsModule()}}};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock()};
    ZMSprite *m_Sprite = nullptr;
};

TEST_F(SpriteMoviePlayer, PlaysTheSlotsEvenlyForwardAndBackward) {
    struct Case {
        int start, end;
        float duration;
        std::vector<int> slots;
    };
    // Forward, the start is played and the end is not: 3 to 6 gives 3, 4, 5. Backward it is the
    // other way round: 8 to 2 gives 7 down to 2. An end of 0 with a start of 0 means the whole
    // sprite, and 50 is cut to its ten slots. Each duration is 128 times the number of slots.
    const std::vector<Case> cases = {
        {0, 0, 1280, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {8, 2, 768, {7, 6, 5, 4, 3, 2}},
        {0, 50, 1280, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, 6, 384, {3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        // Four frames per slot: the slot fires on the first of them.
        const Played played = Play(c.start, c.end, c.duration, int(c.slots.size()) * 4);
        EXPECT_EQ(played.slots, c.slots);
        EXPECT_TRUE(played.refused.empty());
        // The last of 40 frames is at 39 x 32 = 1248 ms, still short of 1280, so the movie has not
        // completed and asks for another frame.
        EXPECT_TRUE(played.completions.empty());
        EXPECT_EQ(played.lastResult, ZMBR_ACTIVATENEXTFRAME);
    }
}

TEST_F(SpriteMoviePlayer, ALoopWrapsTheTimeAndCompletesEachTurn) {
    // Frame 40 is at 1280 ms and frame 80 at 2560 ms, the ends of the first two turns. Each also
    // starts the next turn, so the slots number 10 + 10 + 1 = 21.
    const Played looped = Play(0, 0, 1280, 81);
    EXPECT_EQ(looped.completions, (std::vector<int>{40, 80}));
    ASSERT_EQ(looped.slots.size(), 21u);
    EXPECT_EQ(looped.slots[10], 0) << "the second turn starts again";
    // Without the loop, frame 40 completes the movie and fires no slot. The four frames after it
    // show that neither output fires again.
    const Played once = Play(0, 0, 1280, 45, FALSE);
    EXPECT_EQ(once.completions, std::vector<int>{40});
    EXPECT_EQ(once.slots.size(), 10u);
    EXPECT_EQ(once.lastResult, ZMBR_OK);
}

TEST_F(SpriteMoviePlayer, AnOldIntegerDurationCountsMilliseconds) {
    // The result has to match the float duration of 1280. If the integer's bits were read as a
    // float, they would be a tiny fraction near 1.8e-42, and the movie would be over almost at
    // once.
    EXPECT_EQ(Play(0, 0, 1280, 40, TRUE, true).slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SpriteMoviePlayer, SlotsBeyondTheSpriteAreAskedOnceAndRefused) {
    // A known slot is set first, so that the refusal can be seen from the sprite still showing it
    // at the end.
    m_Sprite->SetCurrentSlot(3);
    // Both ends are cut to 10, one past the last slot. The sprite does not take it, so its current
    // slot keeps differing from the one wanted; the block must still not ask again on the five
    // frames that follow.
    const Played played = Play(12, 12, 1280, 6);
    EXPECT_EQ(played.slots, std::vector<int>{10}) << "slot 10 asked on the first frame only";
    EXPECT_EQ(played.refused, std::vector<int>{10});
    EXPECT_EQ(m_Sprite->GetCurrentSlot(), 3);
}

TEST_F(SpriteMoviePlayer, AnEmptyNegativeOrUndefinedDurationEndsAtOnceWithoutOutput) {
    // NaN makes any ordering comparison false, so a test for "less than or equal to 0" would let
    // it through; it needs a case of its own. Zero would otherwise divide the time by nothing.
    for (const float duration : {0.0f, -5.0f, std::nanf("")}) {
        const Played played = Play(0, 0, duration, 3);
        EXPECT_TRUE(played.slots.empty()) << duration;
        EXPECT_TRUE(played.completions.empty()) << duration;
        EXPECT_EQ(played.lastResult, ZMBR_OK) << duration;
    }
}

TEST(Set3DSpriteMode, SetsTheModeOfItsTargetOnly) {
    ZMBlockTestContext kit({.modules = {VisualsModule()}});
    ZMSprite3D *sprite = kit.MakeSprite3D("Leaf");
    // Neighbouring modes in the list differ, so from the second pass on the sprite has to change
    // to pass. The last one equals the input's default and is reached from another mode.
    for (const YXSPRITE3D_TYPE mode :
         {YXSPRITE3D_ORIENTABLE, YXSPRITE3D_BILLBOARD, YXSPRITE3D_YROTATE, YXSPRITE3D_XROTATE}) {
        ZMBlockGraph graph(kit.Context(), nullptr);
        graph.Mirror(graph.AddBlock("Set 3DSprite Mode", sprite));
        graph.SetInput(0, mode);
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
        EXPECT_EQ(sprite->GetMode(), mode);
    }
    ZMBlockGraph graph(kit.Context());
    // The target is an ordinary entity, not a 3D sprite. The block then reports a target error and
    // leaves its output silent, so whatever follows it in a graph does not run.
    graph.Mirror(graph.AddBlock("Set 3DSprite Mode", kit.MakeEntity("Plain")));
    EXPECT_TRUE(graph.Frame({0}).empty());
    EXPECT_EQ(ZMBlockGraph::Result(graph.Block()), ZMBR_TARGETERROR);
}

} // namespace
