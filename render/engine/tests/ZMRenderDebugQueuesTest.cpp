/*
 * Checks how the debug shapes and texts registered with the render manager age and in what order
 * they are drawn. A test registers entries, runs a frame of a chosen duration and reads the
 * recorded rasterizer calls back as draws. Frame runs the pass for the 3D queues and SpriteFrame
 * the pass for the screen queues and the texts. Colours trace a draw back to the queue it came
 * from. DebugTexts adds a font image in a scratch folder and a font manager that records the texts
 * and font creations it is asked for.
 */
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/ZMTestImageReader.h"
#include "engine/testing/render/ZMTestFontManager.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/engine/tests/ZMRenderDebugFixture.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// CountColour and ColourRuns know a queue only by the first vertex colour of its draws, so these
// values must stay different from one another. Two neighbouring queues with one colour would fall
// into a single run and hide a wrong order.
constexpr DWORD kBox = 0xFF000001, kPoint = 0xFF000002, kRay = 0xFF000003, kPlane = 0xFF000004,
                kFrustum = 0xFF000005, kSphere = 0xFF000006, kTrajectory = 0xFF000007;
constexpr DWORD kFill = 0xFF000011, kRect = 0xFF000012, kScreenPoint = 0xFF000013;

class DebugQueues : public DebugDrawTest {
protected:
    // One frame's drawing of the 3D queues, the frame having lasted the
    // milliseconds given.
    std::vector<RecordedDraw> Frame(float iDuration) {
        // The duration has to be in place before the pass runs, because the entries age by it.
        // Clearing the log keeps the draws of earlier frames out of the result.
        m_Recording.Context().GetTimeManager()->m_LastDeltaTime = iDuration;
        Log().Clear();
        Manager()->OnPostRender(Context());
        return Draws();
    }
    std::vector<RecordedDraw> SpriteFrame(float iDuration) {
        m_Recording.Context().GetTimeManager()->m_LastDeltaTime = iDuration;
        Log().Clear();
        Manager()->OnPostSpriteRender(Context());
        return Draws();
    }
    const ZMDebugDrawState &State() { return Manager()->GetDebugDrawState(); }

    // The colour of each draw, one entry per run of draws of one colour.
    static std::vector<DWORD> ColourRuns(const std::vector<RecordedDraw> &iDraws) {
        // A shape may take several draws, such as the strip and the line list of a box, and these
        // fall together into one entry. Draws coloured box, box, point give {box, point}, while
        // box, point, box gives three entries, so a queue drawn in two places would show.
        std::vector<DWORD> runs;
        for (const RecordedDraw &draw : iDraws)
            if (!draw.colors.empty() && (runs.empty() || runs.back() != draw.colors[0]))
                runs.push_back(draw.colors[0]);
        return runs;
    }
    static int CountColour(const std::vector<RecordedDraw> &iDraws, DWORD iColor) {
        return int(std::count_if(iDraws.begin(), iDraws.end(), [&](const RecordedDraw &d) {
            return !d.colors.empty() && d.colors[0] == iColor;
        }));
    }
};

// An entry is drawn before its age is judged. Even a time that any frame reaches therefore gives
// one visible frame, and the queue is empty when the next one starts.
TEST_F(DebugQueues, AnEntryOfTimeZeroIsDrawnOnceAndGoneTheNextFrame) {
    Manager()->RegisterAABB(YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1)), kBox);
    EXPECT_EQ(CountColour(Frame(16), kBox), 2) << "the strip and the lines of the box";
    EXPECT_EQ(State().Boxes.Size(), 0);
    EXPECT_EQ(CountColour(Frame(16), kBox), 0);
}

TEST_F(DebugQueues, AnEntryGoesInTheFrameWhereTheDurationsReachItsTime) {
    // The durations add up to 300, 600, 900 and then exactly 1000. Reaching the time is enough for
    // removal, it need not be passed, and the point is still drawn in the frame that removes it.
    Manager()->RegisterPoint(YxVector(0, 0, 0), kPoint, 1000.0f);
    const float durations[] = {300, 300, 300, 100};
    for (float duration : durations) {
        ASSERT_EQ(State().Points.Size(), 1) << "still there before the frame";
        EXPECT_EQ(CountColour(Frame(duration), kPoint), 1);
    }
    EXPECT_EQ(State().Points.Size(), 0) << "1000 ms reached";
    EXPECT_EQ(CountColour(Frame(300), kPoint), 0);
}

TEST_F(DebugQueues, TheThreeDimensionalQueuesAreDrawnInTheirOrderWithTheRenderStatesOfTheOverlay) {
    const YxMatrix *none = nullptr;
    // The shapes are registered in the reverse of the expected order, so the order found comes
    // from the queues and not from the registration. The time of 0 is written out where a later
    // argument, such as the vertex count of the sphere, has to be given.
    Manager()->RegisterParabolic(YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 0, 0), 1.0f, 2,
                                 kTrajectory, 0, none);
    Manager()->RegisterSphere(YxSphere(YxVector(0, 0, 0), 1), kSphere, 0, none, 8);
    Manager()->RegisterFrustum(YxFrustum(), kFrustum);
    Manager()->RegisterPlane(YxPlane(YxVector(0, 1, 0), 0), YxVector(0, 0, 0), kPlane);
    Manager()->RegisterNormal(YxRay(YxVector(0, 0, 0), YxVector(0, 1, 0)), kRay);
    Manager()->RegisterPoint(YxVector(0, 0, 0), kPoint);
    Manager()->RegisterAABB(YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1)), kBox);
    const std::vector<RecordedDraw> draws = Frame(10);
    EXPECT_EQ(ColourRuns(draws),
              (std::vector<DWORD>{kBox, kPoint, kRay, kPlane, kFrustum, kSphere, kTrajectory}));
    // The states of the overlay come first; the shapes may set their own after.
    std::map<DWORD, DWORD> overlay;
    // Only calls before the first draw count, and only the first value of each state. Shapes set
    // some of the same states differently: a point, for example, sets state 14 to 1, where the
    // overlay sets it to 0.
    for (const ZMRasterizerCall &call : Log().GetCalls()) {
        if (call.name == "DrawPrimitive")
            break;
        if (call.name == "SetRenderState" && !overlay.count(call.args[0]))
            overlay[call.args[0]] = call.args[1];
    }
    const std::map<DWORD, DWORD> expected = {{8, 3},  {29, 0}, {27, 0}, {28, 0},
                                             {14, 0}, {22, 1}, {7, 1},  {9, 2}};
    for (const auto &[state, value] : expected)
        EXPECT_EQ(overlay[state], value) << "state " << state;
}

TEST_F(DebugQueues, QueuedShapesKeepTheirTransform) {
    // One entry has a transform and the other has none. The point must come out with the identity,
    // which shows that the matrix of the box does not leak into the queue drawn after it.
    const YxMatrix transform = Translation(1, 2, 3);
    Manager()->RegisterAABB(YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1)), kBox, 0, &transform);
    Manager()->RegisterPoint(YxVector(0, 0, 0), kPoint);
    for (const RecordedDraw &draw : Frame(10))
        EXPECT_TRUE(SameMatrix(draw.world, draw.colors[0] == kBox ? transform : YxMatrix::Identity()));
}

TEST_F(DebugQueues, TheScreenQueuesFollowTheSpritesFilledRectanglesFirst) {
    // The point has 50 ms and the frames last 30. After the first frame 30 is short of 50, after
    // the second 60 has passed it, so the point is drawn twice and the third frame is empty. The
    // two rectangles have no time and go after one frame.
    Manager()->RegisterPoint2D(Yx2DVector(1, 1), kScreenPoint, 50);
    Manager()->RegisterRectangle(YxRect(0, 0, 4, 4), kRect);
    Manager()->RegisterFillRectangle(YxRect(0, 0, 4, 4), kFill);
    EXPECT_EQ(ColourRuns(SpriteFrame(30)), (std::vector<DWORD>{kFill, kRect, kScreenPoint}));
    EXPECT_EQ(ColourRuns(SpriteFrame(30)), (std::vector<DWORD>{kScreenPoint}));
    EXPECT_TRUE(SpriteFrame(30).empty());
    EXPECT_TRUE(Log().GetCalls().empty()) << "empty screen queues set no state";
}

TEST_F(DebugQueues, ResetEmptiesTheElevenQueuesAndStartsTheProfilingAgain) {
    // The time of 100 has no effect on the result, since no frame runs before the reset. Whatever
    // leaves the queues here was removed by OnReset and not by age.
    Manager()->RegisterAABB(YxBbox(), kBox, 100);
    Manager()->RegisterNormal(YxRay(), kRay, 100);
    Manager()->RegisterPoint(YxVector(0, 0, 0), kPoint, 100);
    Manager()->RegisterPlane(YxPlane(), YxVector(0, 0, 0), kPlane, 100);
    Manager()->RegisterFrustum(YxFrustum(), kFrustum, 100);
    Manager()->RegisterSphere(YxSphere(), kSphere, 100);
    Manager()->RegisterParabolic(YxVector(0, 0, 0), YxVector(0, 0, 0), YxVector(0, 0, 0), 1, 1, kTrajectory,
                                 100);
    Manager()->RegisterPoint2D(Yx2DVector(0, 0), kScreenPoint, 100);
    Manager()->RegisterRectangle(YxRect(), kRect, 100);
    Manager()->RegisterFillRectangle(YxRect(), kFill, 100);
    Manager()->RegisterText("text", kFill, 100);
    // A reference, so each call of the lambda below reads the queues as they are at that moment,
    // before and after the reset.
    const ZMDebugDrawState &s = State();
    const auto sizes = [&] {
        return std::vector<int>{s.Boxes.Size(),        s.Rays.Size(),
                                s.Points.Size(),       s.Planes.Size(),
                                s.Frustums.Size(),     s.Spheres.Size(),
                                s.Trajectories.Size(), s.ScreenPoints.Size(),
                                s.Rectangles.Size(),   s.FilledRectangles.Size(),
                                s.Texts.Size()};
    };
    // The parentheses matter: they make eleven elements of value 1, whereas braces would make the
    // two elements 11 and 1.
    EXPECT_EQ(sizes(), std::vector<int>(11, 1));
    EXPECT_EQ(Manager()->OnReset(), ZMERR_OK);
    EXPECT_EQ(sizes(), std::vector<int>(11, 0));
    // The smallest rate starts high and the largest at zero, so a first measured rate between the
    // two can replace both.
    EXPECT_EQ(s.Profiling.SmallestRate, 100000.0f);
    EXPECT_EQ(s.Profiling.LargestRate, 0.0f);
}

TEST_F(DebugQueues, EachRenderDrawsTheQueuesAfterTheSceneAndTheScreenShapesAfterTheSprites) {
    // The screen shape is registered first and still has to be drawn last. Here Render itself runs
    // both passes, so this test covers their place in a real frame, which Frame and SpriteFrame
    // bypass.
    Manager()->RegisterFillRectangle(YxRect(0, 0, 4, 4), kFill);
    Manager()->RegisterAABB(YxBbox(YxVector(0, 0, 0), YxVector(1, 1, 1)), kBox);
    Log().Clear();
    ASSERT_EQ(Context()->Render(), ZMERR_OK);
    EXPECT_EQ(ColourRuns(Draws()), (std::vector<DWORD>{kBox, kFill}));
    // Sizes are not negative, so a sum of 0 means that both queues are empty.
    EXPECT_EQ(State().Boxes.Size() + State().FilledRectangles.Size(), 0);
}

// Texts need a font manager, and the font its image in the start folder.
class DebugTexts : public DebugQueues {
protected:
    // The start path is shared by the whole process. It is saved here and put back in TearDown, so
    // that later tests do not look in a folder that goes away with this fixture.
    void SetUp() override {
        m_SavedStartPath = ZMStartPathText();
        ZMStartPathText() = (m_Folder.Path() + "/").c_str();
    }
    void TearDown() override { ZMStartPathText() = m_SavedStartPath; }
    // Kept out of SetUp because one test needs the folder without the image and writes it only
    // halfway through.
    void WriteFont() {
        ASSERT_TRUE(
            ZMWriteTestImage(m_Folder / "font.tga", 32, 16, 32, std::vector<DWORD>(32 * 16, 0xFFFFFFFF)));
    }
    // Made on first use, not in SetUp, so a test that never calls this runs without a font
    // manager. Call it before the first text that should appear.
    ZMTestFontManager *Fonts() {
        if (!m_Fonts)
            m_Fonts = new ZMTestFontManager(&m_Recording.Context());
        return m_Fonts;
    }
    // Counts all textures of the context, not just that of the font, so it is useful only in tests
    // that make no others.
    int FontTextureCount() { return m_Recording.Context().GetObjectsCountByClassID(ZMCID_TEXTURE); }

    ScratchFolder m_Folder;
    ZMTestImageReaders m_Readers{".tga"};
    XString m_SavedStartPath;
    ZMTestFontManager *m_Fonts = nullptr;
};

TEST_F(DebugTexts, TextsStackEightUnitsApartFromTheViewCornerInRegistrationOrder) {
    WriteFont();
    Fonts();
    // The texts start 2 units inside the corner (10, 20), at (12, 22), and go down by 8 each: y is
    // 22, 30 and 38.
    Context()->SetViewRect(YxRect(10, 20, 50, 60));
    Manager()->RegisterText("one", 0xFF0000FF, 0);
    Manager()->RegisterText("two", 0xFF00FF00, 500);
    Manager()->RegisterText("three", 0xFFFF0000, 0);
    SpriteFrame(100);
    // The list grows over the frames and is not cleared by SpriteFrame, so the text of the second
    // frame is found at index 3. Only "two" has time left by then, and its line is counted afresh
    // among the texts still queued.
    const std::vector<ZMTestFontText> &texts = Fonts()->GetTexts();
    ASSERT_EQ(texts.size(), 3u);
    const char *names[] = {"one", "two", "three"};
    const DWORD colors[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i].text, names[i]);
        EXPECT_EQ(texts[i].position.x, 12.0f);
        EXPECT_EQ(texts[i].position.y, 22.0f + 8.0f * float(i));
        EXPECT_EQ(texts[i].scale.x, 1.0f);
        EXPECT_EQ(texts[i].scale.y, 1.0f);
        EXPECT_EQ(texts[i].startColor, colors[i]);
        EXPECT_EQ(texts[i].endColor, colors[i]);
        EXPECT_EQ(texts[i].font, 0);
        EXPECT_EQ(texts[i].context, Context());
    }
    SpriteFrame(100);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3].text, "two");
    EXPECT_EQ(texts[3].position.y, 22.0f) << "the one text left starts at the top";
}

TEST_F(DebugTexts, TheFirstTextMakesTheDebugFontOnceFromFontTga) {
    // The image is 32 by 16, and the area expected of the font below is that same size, so the
    // font covers the whole picture.
    WriteFont();
    Fonts();
    Manager()->DrawText(Context(), Yx2DVector(1, 2), "a", 0xFFFFFFFF);
    Manager()->DrawText(Context(), Yx2DVector(1, 2), "b", 0xFFFFFFFF);
    const std::vector<ZMTestFontCreation> &creations = Fonts()->GetCreations();
    ASSERT_EQ(creations.size(), 1u);
    const ZMTestFontCreation &font = creations[0];
    EXPECT_EQ(font.name, "QDebugFont");
    ASSERT_NE(font.texture, nullptr);
    EXPECT_STREQ(font.texture->GetName(), "DebugFontTexture");
    // The mask asks that all bits of 0x2023 be set and leaves the other flags free.
    EXPECT_EQ(font.texture->GetObjectFlags() & 0x2023u, 0x2023u);
    EXPECT_EQ(font.texture->GetBitmapData().GetWidth(), 32);
    EXPECT_EQ(font.area.left, 0.0f);
    EXPECT_EQ(font.area.top, 0.0f);
    EXPECT_EQ(font.area.right, 32.0f);
    EXPECT_EQ(font.area.bottom, 16.0f);
    EXPECT_EQ(font.grid.x, 16.0f);
    EXPECT_EQ(font.grid.y, 8.0f);
    EXPECT_EQ(font.fixedWidth, TRUE);
    EXPECT_EQ(font.firstCharacter, 0);
    EXPECT_FLOAT_EQ(font.spaceWidth, 0.3f);
    EXPECT_EQ(Fonts()->GetTexts().size(), 2u);
    EXPECT_EQ(FontTextureCount(), 1);
}

TEST_F(DebugTexts, AFailedFontCreationIsTriedAgainAtTheNextText) {
    WriteFont();
    // The refused attempt is still recorded as a creation, hence one creation and no text. The
    // text "a" is lost and not kept for later: after the second attempt only "b" has been drawn.
    // The texture outlives the refusal and serves the second attempt.
    Fonts()->RefuseCreations(1);
    Manager()->DrawText(Context(), Yx2DVector(1, 2), "a", 0xFFFFFFFF);
    EXPECT_EQ(Fonts()->GetCreations().size(), 1u);
    EXPECT_TRUE(Fonts()->GetTexts().empty()) << "no font, no text";
    Manager()->DrawText(Context(), Yx2DVector(1, 2), "b", 0xFFFFFFFF);
    EXPECT_EQ(Fonts()->GetCreations().size(), 2u);
    ASSERT_EQ(Fonts()->GetTexts().size(), 1u);
    EXPECT_EQ(Fonts()->GetTexts()[0].text, "b");
    EXPECT_EQ(FontTextureCount(), 1) << "the texture is made once";
}

TEST_F(DebugTexts, WithoutFontTgaTheTextStaysOffQuietlyUntilTheFileIsThere) {
    Fonts();
    // Cleared after the font manager is made, so that a line found afterwards can only come from
    // the text. The missing file is looked for again at the next text, which is why writing it is
    // enough to turn the texts on.
    m_Recording.Context().ClearConsole();
    Manager()->DrawText(Context(), Yx2DVector(1, 2), "a", 0xFFFFFFFF);
    EXPECT_TRUE(Fonts()->GetCreations().empty());
    EXPECT_TRUE(Fonts()->GetTexts().empty());
    EXPECT_TRUE(m_Recording.Context().GetConsoleLines().empty());
    WriteFont();
    Manager()->DrawText(Context(), Yx2DVector(1, 2), "b", 0xFFFFFFFF);
    EXPECT_EQ(Fonts()->GetTexts().size(), 1u);
}

TEST_F(DebugTexts, WithoutAFontManagerNoTextIsDrawnAndTheTextsStillAge) {
    WriteFont();
    // After one frame the age of 100 is short of 150, after two 200 has passed it. The font image
    // is there, so the missing texture is due to the missing font manager alone.
    Manager()->RegisterText("a", 0xFFFFFFFF, 150);
    SpriteFrame(100);
    EXPECT_EQ(State().Texts.Size(), 1);
    SpriteFrame(100);
    EXPECT_EQ(State().Texts.Size(), 0);
    EXPECT_EQ(FontTextureCount(), 0) << "nothing was made for a font";
}

} // namespace
