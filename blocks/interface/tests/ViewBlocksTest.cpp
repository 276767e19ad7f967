// "Additional View" and "Resize View" on the recording render context: the
// extra render of each frame and what it restores, and the main view
// shrunk and given back on the inputs and the messages.

#include "ScreenFixture.h"

#include "engine/core/ZMLevel.h"
#include "render/entities/ZMCamera.h"

#include <string>
#include <vector>

namespace {

// Input positions of "Additional View". "Resize View" also has its region at position 0, so its
// fixture reuses the first one.
enum { kViewRegion, kRenderOptions, kOverwrite2D };

// Exact comparison is enough, as the rectangles hold whole numbers that are set and read back
// without arithmetic.
bool SameRect(const YxRect &iA, const YxRect &iB) {
    return iA.left == iB.left && iA.top == iB.top && iA.right == iB.right && iA.bottom == iB.bottom;
}

// A scene with two cameras: "Main" is attached to the render context, and "Side" is the block's
// target, whose view is drawn as the extra one.
class AdditionalView : public ::testing::Test {
protected:
    AdditionalView() : m_Graph(m_World.Context()) {
        m_Main = m_World.Kit().MakeCamera("Main", YxVector(0, 0, -5), true);
        m_Side = m_World.Kit().MakeCamera("Side", YxVector(7, 0, 0));
        m_Block = m_Graph.AddBlock("Additional View", m_Side);
        m_Graph.Mirror(m_Block);
        m_Graph.SetInput(m_Block, kViewRegion, m_Region);
        m_World.Run(m_Graph);
    }
    int Count(const char *iName) const { return m_World.Log().Count(iName); }
    // The records of the renders that kept theirs for picking.
    std::vector<const ZM2_3D::ZMRenderRecord *> ViewRecords() const {
        // The pointers refer to records held by the render context, so tests collect them anew
        // after the frame they look at.
        std::vector<const ZM2_3D::ZMRenderRecord *> records;
        for (int i = 0; i < m_World.Render()->GetRenderRecordCount(); ++i)
            records.push_back(&m_World.Render()->GetRenderRecord(i));
        return records;
    }

    // Declared before the graph because the graph is built on this world's context. Members are
    // destroyed in reverse order, so the graph goes first.
    ScreenWorld m_World;
    ZMBlockGraph m_Graph;
    ZMCamera *m_Main = nullptr;
    ZMCamera *m_Side = nullptr;
    ZMBehavior *m_Block = nullptr;
    const YxRect m_Region = YxRect(10, 20, 90, 70);
};

TEST_F(AdditionalView, EachFrameRendersTheCamerasViewOnceIntoItsRegionWithoutPresentingIt) {
    // A plain render first, so that the view rectangle and projection saved here are the ones the
    // block has to restore. The projection is copied by value and does not follow later changes.
    m_World.Render()->Render();
    YxRect view;
    m_World.Render()->GetViewRect(view);
    const YxMatrix projection = m_World.Render()->GetProjectionTransformationMatrix();
    m_Graph.Activate(0);
    // "Exit On" fires in the first frame only, yet the view must be drawn in all three, which
    // shows that the block keeps running without new input.
    for (int frame = 0; frame < 3; ++frame) {
        m_World.Log().Clear();
        const std::vector<std::string> fired = m_World.Loop().Frame().fired;
        EXPECT_EQ(fired, frame == 0 ? std::vector<std::string>{"Exit On"} : std::vector<std::string>{});
        // Two clears against one buffer swap: the extra view is rendered into the frame but never
        // presented by itself.
        EXPECT_EQ(Count("Clear"), 2) << "the frame and the view, never more: frame " << frame;
        EXPECT_EQ(Count("BackToFront"), 1) << frame;
        const std::vector<const ZM2_3D::ZMRenderRecord *> records = ViewRecords();
        // The block's render comes after the frame's own, so its record is the last one.
        ASSERT_FALSE(records.empty());
        const ZM2_3D::ZMRenderRecord &last = *records.back();
        EXPECT_EQ(last.Camera, m_Side);
        EXPECT_TRUE(SameRect(last.ViewRect, m_Region));
        // Background sprites, clear z and back buffer, as the default says.
        EXPECT_EQ(last.Options, 0x31u | 0x100u | 0x800u);
    }
    // Checked after the last frame: the main camera, the view rectangle and the projection must be
    // back as they were before the block ran.
    EXPECT_EQ(m_World.Render()->GetAttachedCamera(), m_Main);
    YxRect after;
    m_World.Render()->GetViewRect(after);
    EXPECT_TRUE(SameRect(after, view));
    const YxMatrix &now = m_World.Render()->GetProjectionTransformationMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(now[r][c], projection[r][c]) << r << "," << c;
    EXPECT_EQ(m_Block->GetAppData(), nullptr);

    // The frame that handles the off input is left out of the count. The log is cleared after it,
    // and only the next frame is checked.
    m_Graph.Activate(1);
    m_World.Loop().Frame();
    m_World.Log().Clear();
    m_World.Loop().Frame();
    EXPECT_EQ(Count("Clear"), 1) << "off: the frame alone";
}

TEST_F(AdditionalView, TheBufferSwapIsTakenOutOfTheOptionsAndTheRestPassedOn) {
    // The swap flag is passed in on purpose. One swap must still be counted, the frame's own, and
    // the flag must be missing from the recorded options, while 0x900 is added just as with the
    // default options.
    m_Graph.SetInput(m_Block, kRenderOptions,
                     ZMDWORD(ZM_RENDER_FOREGROUNDSPRITES | ZM_RENDER_DOBACKTOFRONT | ZM_RENDER_CLEARZ));
    m_Graph.Activate(0);
    m_World.Log().Clear();
    m_World.Loop().Frame();
    EXPECT_EQ(Count("BackToFront"), 1);
    ASSERT_FALSE(ViewRecords().empty());
    EXPECT_EQ(ViewRecords().back()->Options, DWORD(ZM_RENDER_FOREGROUNDSPRITES | ZM_RENDER_CLEARZ | 0x900));
}

TEST_F(AdditionalView, OverSpritesOrBeforeThemAsOverwrite2DSays) {
    ZM2_3D::ZMRenderContext *render = m_World.Render();
    m_Graph.Activate(0);
    m_World.Loop().Frame();
    // With the default input the view is drawn from a callback after the sprites.
    EXPECT_EQ(render->GetSpriteCallBacks().GetPostCallBackCount(), 1);
    // The render callbacks may already hold others, so the test compares with the count taken
    // before the switch instead of with a fixed number.
    const int before = render->GetRenderCallBacks().GetPostCallBackCount();
    m_Graph.SetInput(m_Block, kOverwrite2D, FALSE);
    // The input is changed while the block runs, and one frame is enough for its callback to move
    // from one list to the other.
    m_World.Loop().Frame();
    EXPECT_EQ(render->GetSpriteCallBacks().GetPostCallBackCount(), 0);
    EXPECT_EQ(render->GetRenderCallBacks().GetPostCallBackCount(), before + 1);
}

TEST_F(AdditionalView, WithoutACameraAttachedBeforeNoneIsLeftAttachedAfter) {
    ZM2_3D::ZMRenderContext *render = m_World.Render();
    render->DetachViewpointFromCamera();
    ZM3dEntity *viewpoint = render->GetViewpoint();
    ASSERT_NE(viewpoint, nullptr);
    // With no camera attached the viewpoint has a place of its own. The block attaches "Side",
    // which stands at x 7, so the old place must be put back afterwards.
    const YxVector place(1, 2, 3);
    viewpoint->SetPosition(&place);
    m_Graph.Activate(0);
    m_World.Loop().Frame();
    ASSERT_FALSE(ViewRecords().empty());
    EXPECT_EQ(ViewRecords().back()->Camera, m_Side);
    EXPECT_EQ(render->GetAttachedCamera(), nullptr);
    YxVector now;
    viewpoint->GetPosition(&now);
    EXPECT_FLOAT_EQ(now.x, 1);
    EXPECT_FLOAT_EQ(now.z, 3);
}

TEST_F(AdditionalView, ATargetThatIsNoCameraDrawsNoView) {
    // A second graph in the same world. The fixture's own block is never activated here, so any
    // extra clear would come from this one.
    ZMBlockGraph other(m_World.Context());
    ZMBehavior *block = other.AddBlock("Additional View", m_World.Kit().MakeEntity("Plain"));
    other.Mirror(block);
    m_World.Run(other);
    other.Activate(0);
    m_World.Log().Clear();
    m_World.Loop().Frame();
    EXPECT_EQ(Count("Clear"), 1);
    EXPECT_EQ(m_World.Render()->GetAttachedCamera(), m_Main);
}

TEST_F(AdditionalView, ADrawnBehaviorThatIsGoneDrawsNothing) {
    m_Graph.Activate(0);
    m_World.Loop().Frame();
    // The graph drops its pointer before the block is destroyed, so it cannot touch the block
    // afterwards.
    m_Graph.Forget(m_Block);
    m_World.Context().DestroyObject(m_Block);
    m_World.Log().Clear();
    // Render is called directly rather than through a frame of the loop: the callback registered
    // in the frame before is still in place and now meets a block that no longer exists.
    m_World.Render()->Render();
    EXPECT_EQ(Count("Clear"), 1);
}

// One main camera and a "Resize View" block without a target, driven either by its inputs through
// frames or by messages sent straight to its callback.
class ResizeView : public ::testing::Test {
protected:
    ResizeView() : m_Graph(m_World.Context()) {
        m_World.Kit().MakeCamera("Main", YxVector(0, 0, -5), true);
        m_Block = m_Graph.AddBlock("Resize View");
        m_Graph.Mirror(m_Block);
        m_Graph.SetInput(m_Block, kViewRegion, m_Region);
        m_World.Run(m_Graph);
    }
    // Tells whether the main view has the block's region, and on each call also checks that the
    // camera ratio option is its exact opposite. A view at the region with the option still on
    // fails here, as does one elsewhere with the option off.
    bool Resized() const {
        YxRect view;
        m_World.Render()->GetViewRect(view);
        const bool ratio = (m_World.Render()->GetRenderOptions() & ZM_RENDER_USECAMERARATIO) != 0;
        EXPECT_NE(SameRect(view, m_Region), ratio) << "the region without the camera's ratio, or neither";
        return SameRect(view, m_Region);
    }
    // Calls the block's callback at once, with no frame in between, so any change seen afterwards
    // comes from the message.
    void Send(ZMDWORD iMessage) { m_Graph.SendCallback(m_Block, iMessage); }

    ScreenWorld m_World;
    ZMBlockGraph m_Graph;
    ZMBehavior *m_Block = nullptr;
    const YxRect m_Region = YxRect(20, 10, 120, 90);
};

TEST_F(ResizeView, OnAppliesTheRegionAndOffGivesTheWholeWindowBack) {
    EXPECT_FALSE(Resized());
    m_Graph.Activate(0);
    EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"Exit On"});
    EXPECT_TRUE(Resized());
    // A frame without new input must not undo the resize.
    m_World.Loop().Frame();
    EXPECT_TRUE(Resized());
    m_Graph.Activate(1);
    EXPECT_EQ(m_World.Loop().Frame().fired, std::vector<std::string>{"Exit Off"});
    EXPECT_FALSE(Resized());
    YxRect view;
    m_World.Render()->GetViewRect(view);
    // Resized only says that the region is gone. This checks that the view is the full 200 by 150
    // window.
    EXPECT_TRUE(SameRect(view, YxRect(0, 0, 200, 150)));
}

TEST_F(ResizeView, PauseResetAndDeactivationRestoreAnActiveBlockAndResumeAppliesItAgain) {
    m_Graph.Activate(0);
    m_World.Loop().Frame();
    // The messages below act only on an active block, so this precondition is checked before the
    // loop.
    ASSERT_TRUE(m_Block->IsActive());
    for (ZMDWORD message :
         {ZMBEHAVIOR_CALLBACK_PAUSE, ZMBEHAVIOR_CALLBACK_RESET, ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT}) {
        ASSERT_TRUE(Resized()) << message;
        Send(message);
        EXPECT_FALSE(Resized()) << message;
        // Each message is paired with its opposite: pause with resume, reset and deactivation with
        // activation. This also leaves the view resized for the next round, which starts by
        // asserting it.
        Send(message == ZMBEHAVIOR_CALLBACK_PAUSE ? ZMBEHAVIOR_CALLBACK_RESUME
                                                  : ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT);
        EXPECT_TRUE(Resized()) << message;
    }
    Send(ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_FALSE(Resized());
}

TEST_F(ResizeView, AnInactiveBlockNeitherRestoresNorApplies) {
    // This rectangle is neither the block's region nor the whole window, so both a wrong restore
    // and a wrong apply would show.
    m_World.Render()->SetViewRect(YxRect(5, 5, 50, 50));
    Send(ZMBEHAVIOR_CALLBACK_PAUSE);
    Send(ZMBEHAVIOR_CALLBACK_RESUME);
    YxRect view;
    m_World.Render()->GetViewRect(view);
    EXPECT_TRUE(SameRect(view, YxRect(5, 5, 50, 50)));
    Send(ZMBEHAVIOR_CALLBACK_DETACH);
    EXPECT_FALSE(Resized()) << "a detached block always restores";
}

TEST_F(ResizeView, ANewSceneAppliesWhilePlayingAndRestoresOtherwise) {
    m_Graph.Activate(0);
    m_World.Loop().Frame();
    // The pause gives the view back first. Otherwise it would still be resized, and the new scene
    // message would prove nothing by applying it.
    Send(ZMBEHAVIOR_CALLBACK_PAUSE);
    ASSERT_TRUE(m_World.Context().IsPlaying());
    Send(ZMBEHAVIOR_CALLBACK_NEWSCENE);
    EXPECT_TRUE(Resized());
    // Now the context itself stops playing, so the same message must take the other branch and
    // restore the view.
    m_World.Context().Pause();
    Send(ZMBEHAVIOR_CALLBACK_NEWSCENE);
    EXPECT_FALSE(Resized());
}

} // namespace
