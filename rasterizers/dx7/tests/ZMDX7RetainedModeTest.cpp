// Retained mode on the scripted machine: the screen under a child window at
// (40, 30) of the owner, 200 x 150, kept in a copy and drawn over.

#include "platform/window/window.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"
#include "rasterizers/dx7/tests/ZMDX7ContextFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace dx7test;

// What the screen shows at a point, before anything is drawn over it.
uint32_t Pattern(int x, int y) {
    // Puts y above bit 12 and x below it, so each pixel of a screen less than 4096 wide has its
    // own value, and a wrong offset shows in the colour. For (40, 30) this gives 0xFF01E028.
    return 0xFF000000u | uint32_t(y << 12) | uint32_t(x);
}

// Adds a child window and a context created on it to the context fixture, with a known pattern on
// the primary surface. Tests compare the logged blits with the expected rectangles and read pixels
// back to see which version of the screen they came from.
class DX7RetainedTest : public DX7ContextTest {
protected:
    void SetUp() override {
        DX7ContextTest::SetUp();
        Start();
        m_Child = wnd::CreateNode("Child", "", nullptr, m_Window, sys::Rect{40, 30, 240, 180}, 0);
        // As the player's render window has it: no vertical bar counts.
        wnd::SetExStyles(m_Child, wnd::WS_EX_TOPMOST);
        ASSERT_TRUE(m_Context->Create(m_Child, 0, 0, 0, 0, 0, FALSE, 0, 16, 0));
        m_Context->m_WaitVbl = FALSE;
        FillScreen(0);
        // Cleared last, so that the calls made by creating the context and filling the screen do
        // not show up in a test's log.
        m_Runtime.ClearLog();
    }
    void TearDown() override {
        // The base class goes first because the context was created on the child window, which
        // therefore has to outlive it.
        DX7ContextTest::TearDown();
        wnd::DestroyNode(m_Child);
    }

    // The pattern, plus the value, over the whole primary surface.
    void FillScreen(uint32_t iPlus) {
        ddraw7::SurfaceDesc desc;
        // ASSERT in a helper returns from the helper only, so after a failed lock the test itself
        // would go on.
        ASSERT_EQ(Data().Primary->Lock(nullptr, desc, ddraw7::kLockWait), ddraw7::kOk);
        for (int y = 0; y < desc.height; ++y)
            for (int x = 0; x < desc.width; ++x) {
                const uint32_t value = Pattern(x, y) + iPlus;
                // Rows are stepped by the pitch, which may be larger than width times 4.
                memcpy(static_cast<uint8_t *>(desc.bits) + y * desc.pitch + x * 4, &value, 4);
            }
        Data().Primary->Unlock();
    }
    BOOL Clear() {
        return m_Context->Clear(YXCLEAR_BACKBUFFER | YXCLEAR_DEPTH, 0xFF0000FF, 1.0f, 0, 0, nullptr);
    }

    wnd::Node *m_Child = nullptr;
};

TEST_F(DX7RetainedTest, AClearDrawsTheScreenUnderTheWindowThenOnlyWhatChangedOfIt) {
    m_Context->SetRetainedMode(TRUE);
    ASSERT_TRUE(Clear());
    // The caller asked for back buffer and depth, but only the depth flag reaches the device:
    // clearing the target would be wasted, as the screen copy is drawn over all of it.
    EXPECT_EQ(Calls("Device.Clear"), Lines{"Device.Clear(0, 0x2, 0xFF0000FF, 1, 0)"}) << "the target stays";
    // The order matters: the copy surface is made, the screen is read into it, and then the copy
    // fills the back buffer.
    EXPECT_TRUE(InOrder({"DirectDraw.CreateSurface(caps 0x40/0x0, 200x150)",
                         "Surface.Blt(0 0 200 150, surface 40 30 240 180, 0x1000000, 0x0)",
                         "Surface.Blt(all, surface all, 0x1000000, 0x0)"}));
    EXPECT_EQ(Pixel(Data().BackBuffer, 0, 0), Pattern(40, 30));
    // The opposite corner catches a wrong size: 40 + 199 = 239 and 30 + 149 = 179.
    EXPECT_EQ(Pixel(Data().BackBuffer, 199, 149), Pattern(239, 179));
    EXPECT_TRUE(LockIsFree());

    // Changes the whole screen by one while only a part is reported as dirty, so a refresh of too
    // large an area would be seen.
    FillScreen(1);
    const YxRect dirty(10, 20, 30, 40);
    m_Context->AddDirtyRect(&dirty);
    m_Runtime.ClearLog();
    ASSERT_TRUE(Clear());
    // Dirty rectangles are relative to the window. With the window at (40, 30), the rectangle 10
    // 20 30 40 is read from 50 50 70 70 of the screen.
    EXPECT_EQ(Calls("Surface.Blt"), (Lines{"Surface.Blt(10 20 30 40, surface 50 50 70 70, 0x1000000, 0x0)",
                                           "Surface.Blt(all, surface all, 0x1000000, 0x0)"}));
    EXPECT_EQ(Pixel(Data().BackBuffer, 10, 20), Pattern(50, 50) + 1);
    EXPECT_EQ(Pixel(Data().BackBuffer, 9, 20), Pattern(49, 50)) << "outside the dirty rectangle";
    EXPECT_TRUE(Calls("DirectDraw.CreateSurface").empty()) << "the copy is kept";

    m_Runtime.ClearLog();
    ASSERT_TRUE(Clear());
    EXPECT_EQ(Calls("Surface.Blt"), Lines{"Surface.Blt(all, surface all, 0x1000000, 0x0)"})
        << "nothing dirty";
    // A null rectangle marks the whole surface as dirty.
    m_Context->AddDirtyRect(nullptr);
    m_Runtime.ClearLog();
    ASSERT_TRUE(Clear());
    EXPECT_EQ(Calls("Surface.Blt")[0], "Surface.Blt(0 0 200 150, surface 40 30 240 180, 0x1000000, 0x0)")
        << "the whole surface dirty";
    // Clear() uses up the dirty state, both the flag and the list, or the next one would read the
    // screen again.
    EXPECT_FALSE(m_Context->IsWholeSurfaceDirty());
    EXPECT_EQ(m_Context->GetDirtyRects().Size(), 0);
}

TEST_F(DX7RetainedTest, TheAreaLeavesTheScrollBarsOutAndStaysOnTheScreen) {
    constexpr uint32_t kTopmost = wnd::WS_EX_TOPMOST, kLeft = wnd::WS_EX_LEFTSCROLLBAR;
    constexpr uint32_t kBoth = wnd::WS_HSCROLL | wnd::WS_VSCROLL;
    // A scroll bar takes 17 pixels here, so 200 becomes 183 and 150 becomes 133. The vertical one
    // is left out when WS_VSCROLL is set, and also without it when the window is not topmost. A
    // bar on the left moves the left edge from 40 to 57. In the last case the child starts at
    // (940, 730) and is cut at the 1024 x 768 screen, which leaves 84 x 38.
    const struct {
        uint32_t styles, extended;
        int ownerX, ownerY;
        const char *copied, *presented;
    } cases[] = {
        {0, kTopmost, 0, 0, "0 0 200 150, surface 40 30 240 180", "40 30 240 180, surface 0 0 200 150"},
        {0, 0, 0, 0, "0 0 183 150, surface 40 30 223 180", "40 30 223 180, surface 0 0 183 150"},
        {0, kLeft, 0, 0, "0 0 183 150, surface 57 30 240 180", "57 30 240 180, surface 0 0 183 150"},
        {wnd::WS_HSCROLL, kTopmost, 0, 0, "0 0 200 133, surface 40 30 240 163",
         "40 30 240 163, surface 0 0 200 133"},
        {wnd::WS_VSCROLL, kTopmost, 0, 0, "0 0 183 150, surface 40 30 223 180",
         "40 30 223 180, surface 0 0 183 150"},
        {kBoth, kLeft, 0, 0, "0 0 183 133, surface 57 30 240 163", "57 30 240 163, surface 0 0 183 133"},
        {0, kTopmost, 900, 700, "0 0 84 38, surface 940 730 1024 768", nullptr},
    };
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.styles) + "/" + std::to_string(c.extended);
        wnd::SetStyles(m_Child, c.styles);
        wnd::SetExStyles(m_Child, c.extended);
        ASSERT_TRUE(wnd::MoveWindow(m_Window, c.ownerX, c.ownerY, 320, 240));
        // Switching the mode off and on drops the copy, so that the next Clear() makes it again
        // for the new styles and position.
        m_Context->SetRetainedMode(FALSE);
        m_Context->SetRetainedMode(TRUE);
        m_Runtime.ClearLog();
        ASSERT_TRUE(Clear()) << what;
        EXPECT_EQ(Calls("Surface.Blt")[0], "Surface.Blt(" + std::string(c.copied) + ", 0x1000000, 0x0)")
            << what;
        if (!c.presented)
            continue;
        m_Runtime.ClearLog();
        ASSERT_TRUE(m_Context->BackToFront()) << what;
        // Presenting is a single blit with source and target exchanged, so the scroll bars are not
        // painted over.
        EXPECT_EQ(Calls("Surface.Blt"),
                  Lines{"Surface.Blt(" + std::string(c.presented) + ", 0x1000000, 0x0)"})
            << what;
    }
}

TEST_F(DX7RetainedTest, TheCopyGoesBackToTheScreenAndIsReleasedWithTheMode) {
    EXPECT_FALSE(m_Context->RestoreRetainedImage()) << "not in retained mode";
    m_Context->SetRetainedMode(TRUE);
    EXPECT_FALSE(m_Context->RestoreRetainedImage()) << "no copy yet";
    ASSERT_TRUE(Clear());
    const int live = m_Runtime.LiveObjects();
    // Gives the screen new values, so that pixels brought back from the copy can be told from
    // those left alone.
    FillScreen(7);
    m_Runtime.ClearLog();
    EXPECT_TRUE(m_Context->RestoreRetainedImage());
    EXPECT_EQ(Calls("Surface.Blt"), Lines{"Surface.Blt(40 30 240 180, surface 0 0 200 150, 0x8000000, 0x0)"});
    EXPECT_EQ(Pixel(Data().Primary, 40, 30), Pattern(40, 30));
    // One pixel left of the window keeps the new value: the restore must not reach outside the
    // window's area.
    EXPECT_EQ(Pixel(Data().Primary, 39, 30), Pattern(39, 30) + 7);
    EXPECT_TRUE(LockIsFree());

    m_Context->SetRetainedMode(FALSE);
    // Exactly one object fewer: the copy goes with the mode while the other device objects stay.
    EXPECT_EQ(m_Runtime.LiveObjects(), live - 1);
    EXPECT_FALSE(m_Context->RestoreRetainedImage());
    m_Context->SetRetainedMode(TRUE);
    m_Runtime.ClearLog();
    ASSERT_TRUE(Clear());
    EXPECT_EQ(Calls("DirectDraw.CreateSurface").size(), 1u) << "made again";

    m_Runtime.ClearLog();
    Driver(0)->DestroyContext(m_Context);
    // The context is already destroyed, so the fixture must not find it again in TearDown().
    m_Context = nullptr;
    EXPECT_EQ(Calls("Surface.Blt"), Lines{"Surface.Blt(40 30 240 180, surface 0 0 200 150, 0x8000000, 0x0)"})
        << "the screen is given back at destruction";
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
}

TEST_F(DX7RetainedTest, ALostScreenOrAResizeTakesTheCopyAway) {
    m_Context->SetRetainedMode(TRUE);
    ASSERT_TRUE(Clear());
    m_Runtime.LoseSurfaces();
    EXPECT_FALSE(m_Context->BackToFront());
    EXPECT_FALSE(m_Context->RestoreRetainedImage()) << "released with the device objects";
    // The three remaining surfaces are restored by hand. The copy is not among them, as it was
    // released, and the next Clear() has to create it.
    for (ddraw7::Surface *surface : {Data().Primary, Data().BackBuffer, Data().DepthBuffer})
        surface->Restore();
    m_Runtime.ClearLog();
    ASSERT_TRUE(Clear());
    EXPECT_EQ(Calls("DirectDraw.CreateSurface"), Lines{"DirectDraw.CreateSurface(caps 0x40/0x0, 200x150)"});

    ASSERT_TRUE(m_Context->Resize(0, 0, 100, 80, 0));
    EXPECT_FALSE(m_Context->RestoreRetainedImage()) << "a resize releases it";
    m_Runtime.ClearLog();
    ASSERT_TRUE(Clear());
    // The new copy takes the new size but still starts at the window's place on the screen: 40 +
    // 100 = 140 and 30 + 80 = 110.
    EXPECT_TRUE(InOrder({"DirectDraw.CreateSurface(caps 0x40/0x0, 100x80)",
                         "Surface.Blt(0 0 100 80, surface 40 30 140 110, 0x1000000, 0x0)"}));
    EXPECT_TRUE(LockIsFree());
}

} // namespace
