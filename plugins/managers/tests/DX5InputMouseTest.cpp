/*
 * Checks the mouse side of the input manager: buttons and motion, the cursor's position, the
 * parameter operations built on it, and the visibility of the system cursor. Button records and
 * motion come from the scripted mouse device, while positions come from the scripted cursor, and
 * BeginFrame picks up both. A render context made on the same context supplies the window
 * rectangle for turning screen positions into window positions. The cursor tests work on a system
 * counter that outlives the manager, so they have to put it back.
 */
#include "InputFixture.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/system/YxOperatingSystem.h"

namespace {

using MouseTest = InputFixture;

// Three frames: press, hold, release. Clicked is true in the first alone, toggled in the last
// alone.
TEST_F(MouseTest, AClickLastsOneFrameAndAReleaseTogglesInItsFrame) {
    DX5InputManager *input = Start();
    inp::PushMouseButton(ZM_MOUSEBUTTON_RIGHT, true);
    const struct {
        bool release;
        bool down, clicked, toggled;
    } frames[] = {{false, true, true, false}, {false, true, false, false}, {true, false, false, true}};
    for (const auto &f : frames) {
        if (f.release)
            inp::PushMouseButton(ZM_MOUSEBUTTON_RIGHT, false);
        BeginFrame();
        // In the release frame the button still counts as down, hence the "or toggled"; it is up
        // once EndFrame has run.
        EXPECT_EQ(input->IsMouseButtonDown(ZM_MOUSEBUTTON_RIGHT), BOOL(f.down || f.toggled));
        EXPECT_EQ(input->IsMouseClicked(ZM_MOUSEBUTTON_RIGHT), BOOL(f.clicked));
        EXPECT_EQ(input->IsMouseToggled(ZM_MOUSEBUTTON_RIGHT), BOOL(f.toggled));
        EXPECT_FALSE(input->IsMouseButtonDown(ZM_MOUSEBUTTON_LEFT));
        EndFrame();
    }
    EXPECT_FALSE(input->IsMouseButtonDown(ZM_MOUSEBUTTON_RIGHT));
    // Button numbers outside the range, 4 and -1, are answered with FALSE.
    EXPECT_FALSE(input->IsMouseButtonDown(ZM_MOUSEBUTTON(4)));
    EXPECT_FALSE(input->IsMouseToggled(ZM_MOUSEBUTTON(-1)));
}

TEST_F(MouseTest, AReleaseLostInAnOverflowStillToggles) {
    DX5InputManager *input = Start();
    inp::PushMouseButton(ZM_MOUSEBUTTON_LEFT, true);
    BeginFrame();
    EndFrame();
    // A second frame turns the click into a plain held button before the overflow.
    BeginFrame();
    EndFrame();
    // These records fill the buffer, so the release pushed next overflows it. The toggle then
    // can't come from a release record and has to be found in another way.
    for (int i = 0; i < DX5InputManager::kBufferSize; ++i)
        inp::PushRecord(Devices().mouse, 0, true);
    inp::PushMouseButton(ZM_MOUSEBUTTON_LEFT, false);
    ASSERT_TRUE(Devices().mouse.overflowed);
    BeginFrame();
    EXPECT_TRUE(input->IsMouseToggled(ZM_MOUSEBUTTON_LEFT));
    EndFrame();
    EXPECT_FALSE(input->IsMouseButtonDown(ZM_MOUSEBUTTON_LEFT));
}

TEST_F(MouseTest, MotionAndPositions) {
    DX5InputManager *input = Start();
    Devices().cursorX = 300;
    Devices().cursorY = 200;
    Devices().mouse.mouse.x = 4;
    Devices().mouse.mouse.y = -3;
    Devices().mouse.mouse.z = 240;
    BeginFrame();
    YxVector motion;
    input->GetMouseRelativePosition(motion);
    EXPECT_EQ(motion, YxVector(4, -3, 240));
    Yx2DVector position;
    // The flag asks for screen coordinates when TRUE and for window coordinates when FALSE.
    // Without a render context there is no window to subtract, so both give the screen position.
    input->GetMousePosition(position, FALSE);
    EXPECT_EQ(position, Yx2DVector(300, 200)) << "without a render context the screen position";

    ZMRenderContext render(&Context());
    render.SetWindowRect(YxRect(100, 50, 740, 530));
    // No new frame is begun: the conversion happens when the position is asked for, with the
    // window of that moment. The window's corner (100, 50) turns (300, 200) into (200, 150).
    input->GetMousePosition(position, TRUE);
    EXPECT_EQ(position, Yx2DVector(300, 200));
    input->GetMousePosition(position, FALSE);
    EXPECT_EQ(position, Yx2DVector(200, 150));
}

TEST_F(MouseTest, TheGetMousePositionOperationKeepsInsideTheWindow) {
    Start();
    ZMRenderContext render(&Context());
    render.SetWindowRect(YxRect(100, 50, 740, 530));
    ZMParameterManager *types = m_Parameters.Manager();
    // This variant takes a BOOL operand: TRUE gives the position within the window, held inside
    // its edges, FALSE the screen position.
    ZMParameterOperationFunction inWindow =
        types->GetOperationFunction(ZMOP_GETMOUSEPOSITION_GUID, GUID_2DVECTOR, GUID_BOOL, GUID_NONE);
    ZMParameterOperationFunction mouseX =
        types->GetOperationFunction(ZMOP_GETMOUSEX_GUID, GUID_INT, GUID_NONE, GUID_NONE);
    ASSERT_NE(inWindow, nullptr);
    ASSERT_NE(mouseX, nullptr);
    ZMParameterOut *result = m_Parameters.Make<ZMParameterOut>(GUID_2DVECTOR);
    ZMParameterOut *x = m_Parameters.Make<ZMParameterOut>(GUID_INT);
    ZMParameterIn *operand = m_Parameters.Make<ZMParameterIn>(GUID_BOOL);
    ZMParameterLocal *flag = m_Parameters.Make<ZMParameterLocal>(GUID_BOOL);
    // The operand reads through to flag, so setting flag in each case is enough to change what the
    // operation receives.
    operand->SetDirectSource(flag);

    // The window is 640 × 480 at (100, 50). Cursor x 20 gives -80 and is raised to 0; x 2000 gives
    // 1900 and is lowered to 639, the last column; y 10 gives -40 and is raised to 0.
    const struct {
        BOOL inWindow;
        int cursorX, cursorY;
        Yx2DVector expected;
    } cases[] = {
        {TRUE, 20, 300, Yx2DVector(0, 250)},
        {TRUE, 2000, 10, Yx2DVector(639, 0)},
        {TRUE, 150, 60, Yx2DVector(50, 10)},
        {FALSE, 20, 300, Yx2DVector(20, 300)},
    };
    for (const auto &c : cases) {
        Devices().cursorX = c.cursorX;
        Devices().cursorY = c.cursorY;
        BeginFrame();
        flag->SetValue(&c.inWindow, sizeof(BOOL));
        inWindow(&Context(), result, operand, nullptr);
        Yx2DVector value;
        result->GetValue(&value);
        EXPECT_EQ(value, c.expected) << c.cursorX << "," << c.cursorY;
        // The X operation takes no operands and gives the screen value, unaffected by the window.
        mouseX(&Context(), x, nullptr, nullptr);
        int read = 0;
        x->GetValue(&read);
        EXPECT_EQ(read, c.cursorX);
    }
    for (ZMObject *object : {static_cast<ZMObject *>(result), static_cast<ZMObject *>(x),
                             static_cast<ZMObject *>(operand), static_cast<ZMObject *>(flag)})
        m_Parameters.Release(object);
}

// The display counter, read by moving it and back.
int CursorCounter() {
    // Showing the cursor returns the raised counter, so one less is the value before; hiding it
    // once restores that.
    int counter = YxShowMouseCursor(TRUE) - 1;
    YxShowMouseCursor(FALSE);
    return counter;
}

// The system shows the cursor while its counter is 0 or more. Two hides in a row stop at -1 and
// don't add up, a pause raises the counter to 0, and play returns it to -1.
TEST_F(MouseTest, ShowingAndHidingTheCursorExactly) {
    DX5InputManager *input = Start();
    const int before = CursorCounter();
    input->ShowCursor(FALSE);
    input->ShowCursor(FALSE);
    EXPECT_EQ(CursorCounter(), -1);
    EXPECT_FALSE(input->GetCursorVisibility());
    input->OnPause();
    EXPECT_EQ(CursorCounter(), 0) << "a paused composition gives the user a cursor";
    input->OnPlay();
    EXPECT_EQ(CursorCounter(), -1);
    input->ShowCursor(TRUE);
    EXPECT_EQ(CursorCounter(), 0);
    // Stands for a raise by other code, which brings the counter to 1 behind the manager's back.
    YxShowMouseCursor(TRUE);
    input->ShowCursor(TRUE);
    EXPECT_EQ(CursorCounter(), 1) << "showing undoes one raise of others";
    input->ShowCursor(FALSE);
    input->OnReset();
    // The manager's flag and the system counter part here: the reset sets the flag to visible, yet
    // the counter stays at -1.
    EXPECT_TRUE(input->GetCursorVisibility());
    EXPECT_EQ(CursorCounter(), -1) << "a reset leaves the system cursor alone";
    // The counter belongs to the system and not to the manager, so the test raises it back to
    // where it started.
    while (CursorCounter() < before)
        YxShowMouseCursor(TRUE);
}

TEST_F(MouseTest, TheSystemCursorKind) {
    DX5InputManager *input = Start();
    EXPECT_EQ(input->GetSystemCursor(), YXCURSOR_NORMALSELECT);
    input->SetSystemCursor(YXCURSOR_BUSY);
    EXPECT_EQ(input->GetSystemCursor(), YXCURSOR_BUSY);
}

TEST_F(MouseTest, TheMouseIsAcquiredByItsFirstReadAndWithoutItNothingMoves) {
    DX5InputManager *input = Start();
    // With the foreground level the mouse is left unacquired at the start, and the first
    // PreProcess acquires it.
    EXPECT_FALSE(Devices().mouse.acquired);
    EXPECT_EQ(Devices().mouse.cooperativeLevel, inp::kCoopNonExclusive | inp::kCoopForeground);
    EXPECT_TRUE(Devices().mouse.relativeAxes);
    EXPECT_EQ(Devices().mouse.bufferSize, 64u);
    BeginFrame();
    EXPECT_TRUE(Devices().mouse.acquired);
    EXPECT_TRUE(input->IsMouseAttached());

    inp::ResetHeadless();
    Devices().mousePresent = false;
    // A second manager made by hand, because the devices are looked for when it is made and the
    // fixture's manager already has its mouse.
    DX5InputManager without(&Context());
    without.PreProcess();
    EXPECT_FALSE(without.IsMouseAttached());
    EXPECT_FALSE(without.IsMouseButtonDown(ZM_MOUSEBUTTON_LEFT));
}

} // namespace
