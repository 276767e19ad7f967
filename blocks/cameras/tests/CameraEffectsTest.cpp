// "Vertigo" step by step, and "Camera Color Filter" on the recording
// rasterizer and, for its pixels, on OpenGL.

#include "CamerasFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Indices of the "Vertigo" input parameters, in the order CamerasDeclarationsTest.cpp lists them:
// the focal point is 0 and the progression curve 4. Feed reaches a parameter by index, so a change
// of that order has to be made here too.
enum { kFocalPoint, kFrameCount, kForward, kAmount, kCurve };
// Output indices, as ZMTakeOutputs reports them. The start input is written as a plain 0 in the
// tests, next to kLoopIn.
enum { kOut, kLoopOut };
constexpr int kLoopIn = 1;

// SetUp makes a block that is ready to start except for its frame count, amount and direction,
// which Run feeds. Run then plays the part of the graph around the block: it fires the start input
// once and "Loop In" once per frame, and after each step it compares HalfHeight with the value
// taken before the start. That product is what the effect has to keep while the camera travels.
class Vertigo : public CamerasFixture {
protected:
    // A camera at the origin looking down +z at a focal object 10 away.
    void SetUp() override {
        m_Camera = m_Kit.MakeCamera("Camera");
        m_Focal = m_Kit.MakeEntity("Focal", YxVector(0, 0, 10));
        m_Block = NewBlock("Vertigo", m_Camera);
        FeedObject(m_Block, kFocalPoint, m_Focal);
        // The curve reaches the block through a local parameter set as direct source. No points
        // are added to it, so the equal steps expected in the forward test rest on a fresh curve
        // being linear.
        ZMParameterLocal *curve = Context().CreateParameterLocal("Linear", GUID_2DCURVE);
        m_Block->GetInputParameter(kCurve)->SetDirectSource(curve);
    }
    // Half the extent of the view at the depth of the focal object: its distance along the
    // camera's z axis times the tangent of half the field of view. At half the distance the
    // tangent has to be twice as large for the result to stay the same. It reads the live camera
    // and the live focal object, so both must still exist.
    float HalfHeight() const {
        YxVector focal;
        m_Focal->GetPosition(&focal, m_Camera);
        return std::fabs(focal.z) * std::tan(m_Camera->GetFov() / 2);
    }
    // Starts, then loops until "Out"; the camera's z after each step.
    std::vector<float> Run(int iFrames, float iAmount, BOOL iForward) {
        Feed(m_Block, kFrameCount, iFrames);
        Feed(m_Block, kAmount, iAmount);
        Feed(m_Block, kForward, iForward);
        // Both values are taken before the start input fires, so that they describe the untouched
        // camera.
        const float fov = m_Camera->GetFov();
        const float k = HalfHeight();
        EXPECT_EQ(ZMRunBlock(m_Block, 0), ZMBR_OK);
        // The start fires "Loop Out" and not "Out", even though no step has been made yet: the
        // first movement belongs to the first "Loop In".
        EXPECT_EQ(ZMTakeOutputs(m_Block), std::vector<int>{kLoopOut});
        EXPECT_EQ(m_Camera->GetFov(), fov) << "the start changes nothing";
        ExpectNear(Position(m_Camera), YxVector(0, 0, 0));
        std::vector<float> steps;
        for (int frame = 0; frame < iFrames; ++frame) {
            EXPECT_EQ(ZMRunBlock(m_Block, kLoopIn), ZMBR_OK);
            steps.push_back(Position(m_Camera).z);
            EXPECT_NEAR(HalfHeight(), k, 1e-4f) << frame;
            const std::vector<int> fired = ZMTakeOutputs(m_Block);
            // The last step fires "Out" instead of "Loop Out". With 4 frames, steps 0 to 2 ask for
            // another loop and step 3 ends the run.
            EXPECT_EQ(fired, std::vector<int>{frame + 1 < iFrames ? kLoopOut : kOut}) << frame;
        }
        return steps;
    }

    ZMCamera *m_Camera = nullptr;
    ZM3dEntity *m_Focal = nullptr;
    ZMBehavior *m_Block = nullptr;
};

TEST_F(Vertigo, ForwardHalvesTheDistanceInEqualStepsAndKeepsTheFocalSize) {
    // An amount of 0.5 takes the camera over half of the 10 units, so 5 units in 4 frames: z is
    // 1.25, 2.5, 3.75 and 5.
    const std::vector<float> steps = Run(4, 0.5f, TRUE);
    ASSERT_EQ(steps.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(steps[i], 1.25f * float(i + 1), 1e-4f);
    // Coming closer has to widen the view, or the focal object would grow on screen.
    EXPECT_GT(m_Camera->GetFov(), 0.5f);
}

TEST_F(Vertigo, BackwardDoublesTheDistance) {
    const std::vector<float> steps = Run(5, 0.5f, FALSE);
    ASSERT_EQ(steps.size(), 5u);
    // Backward divides the distance by what the amount leaves over: 10 / (1 - 0.5) = 20, which
    // puts the camera at z = -10.
    EXPECT_NEAR(steps.back(), -10.0f, 1e-3f);
}

TEST_F(Vertigo, BackwardWithAFullAmountStaysFinite) {
    // Dividing by 1 - 1.0 would send the camera to infinity. The expected z of -990 is a distance
    // of 1000, or 10 / 0.01, as if the amount were 0.99. The wide tolerance allows for the
    // rounding of such a small divisor.
    const std::vector<float> steps = Run(2, 1.0f, FALSE);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(std::isfinite(steps.back()));
    EXPECT_NEAR(steps.back(), -990.0f, 1.0f);
    EXPECT_TRUE(std::isfinite(m_Camera->GetFov()));
}

TEST_F(Vertigo, NoFramesOrNoFocalObjectRefuseToStart) {
    // The focal object and the curve are in place from SetUp, so the frame count alone causes the
    // refusal. No output may fire, otherwise a graph would enter its loop.
    for (int frames : {0, -3}) {
        Feed(m_Block, kFrameCount, frames);
        EXPECT_EQ(ZMRunBlock(m_Block, 0), ZMBR_PARAMETERERROR) << frames;
        EXPECT_EQ(ZMTakeOutputs(m_Block), std::vector<int>{}) << frames;
    }
    // Nothing is fed to this block, so it lacks a focal object while its frame count keeps the
    // declared default of 100.
    ZMBehavior *blind = NewBlock("Vertigo", m_Camera);
    EXPECT_EQ(ZMRunBlock(blind, 0), ZMBR_PARAMETERERROR);
    // The owner here is an entity that is no camera. The block has no focal object either, so the
    // result also shows that the target is checked before the parameters.
    EXPECT_EQ(ZMRunBlock(NewBlock("Vertigo", m_Focal), 0), ZMBR_TARGETERROR);
}

TEST_F(Vertigo, AFocalObjectGoneWhileLoopingEndsTheRun) {
    Feed(m_Block, kFrameCount, 3);
    ZMRunBlock(m_Block, 0);
    // Removes the start's "Loop Out", so that the check after the failing step sees that step's
    // outputs alone.
    ZMTakeOutputs(m_Block);
    // From here on m_Focal must not be used, which rules out HalfHeight as well.
    Context().DestroyObject(m_Focal);
    EXPECT_EQ(ZMRunBlock(m_Block, kLoopIn), ZMBR_PARAMETERERROR);
    EXPECT_EQ(ZMTakeOutputs(m_Block), std::vector<int>{});
    ExpectNear(Position(m_Camera), YxVector(0, 0, 0));
}

// Input indices of "Camera Color Filter". The tests feed the hard light switch and leave colour
// and density at their declared defaults, from which the packed colours below follow.
enum { kFilterColor, kDensity, kHardLight };

// "Filter Color" (255, 0, 0, 0) at density 20: additive or a blend.
struct FilterCase {
    // Selects the mode; the other three members are what the recording has to show for it: the
    // values of render states 19 and 20, and the colour found in each of the four vertices.
    BOOL hardLight;
    DWORD source;
    DWORD destination;
    DWORD packed;
};
// Additive: density is multiplied into the colour, 255 * 0.2 = 51 = 0x33 in red, and alpha is
// full.
constexpr FilterCase kAdditive = {FALSE, 2, 2, 0xFF330000};
// Blend: red stays at 0xFF and the density goes into alpha, again 0x33.
constexpr FilterCase kHardLightBlend = {TRUE, 5, 6, 0x33FF0000};

// One frame as the player runs it: the render manager drops the temporary
// callbacks, the block runs, the render context draws. The block's result.
int Frame(ZMBlockTestContext &ioKit, ZMBehavior *iBlock, int iInput) {
    // The order matters. Dropping the callbacks after the block has run would remove the one it
    // has just registered, and leaving the drop out would let last frame's callback draw again.
    ioKit.RenderManager()->PreProcess();
    const int result = ZMRunBlock(iBlock, iInput);
    ioKit.RenderContext()->Render();
    return result;
}

// Run clears the recording and plays one frame; FilterCalls and Draw then read what that frame
// left in the log. FilterCalls gives the sequence of calls as text, Draw the vertices of the fan.
class CameraColorFilter : public CamerasFixture {
protected:
    CameraColorFilter() : CamerasFixture(ZMBlockTestRender::Recording) {}

    ZMRasterizerCallLog &Log() { return *m_Kit.RasterizerLog(); }
    // The states the filter sets, its textures and its draws, from its
    // first state to the last it restores. The render context sets states
    // of its own around a draw, which are left out.
    std::vector<std::string> FilterCalls() {
        // A render state missing from this list is skipped silently, so a state newly set by the
        // filter has to be added here before a test can notice it.
        const std::vector<DWORD> filterStates = {7, 8, 14, 19, 20, 22, 27};
        std::vector<std::string> calls;
        bool started = false;
        for (const ZMRasterizerCall &call : Log().GetCalls()) {
            const bool state = call.name == "SetRenderState";
            // Setting state 19, to whatever value, opens the filter's part. The name is tested
            // first because args[0] is a state number in SetRenderState calls only.
            started = started || (state && call.args[0] == 19);
            if (!started || call.name == "SetTransformMatrix" ||
                (state &&
                 std::find(filterStates.begin(), filterStates.end(), call.args[0]) == filterStates.end()))
                continue;
            std::string text = call.name;
            // A draw is noted by name alone, since the test checks its arguments and vertices
            // through Draw.
            if (call.name != "DrawPrimitive")
                for (DWORD arg : call.args)
                    text += " " + std::to_string(arg);
            calls.push_back(text);
            // Putting state 7 back to 1 closes the part, so it has to stay the filter's last
            // restore; whatever follows belongs to the render context.
            if (call.name == "SetRenderState" && call.args == std::vector<DWORD>{7, 1})
                break;
        }
        return calls;
    }
    // Null when nothing was drawn since the last Run. The call lives in the log, so read it before
    // Run clears that again.
    const ZMRasterizerCall *Draw() const { return m_Kit.RasterizerLog()->Last("DrawPrimitive"); }
    // The default of -1 fires no input: the block is simply run for another frame, as happens
    // while it stays on.
    int Run(ZMBehavior *iBlock, int iInput = -1) {
        Log().Clear();
        return Frame(m_Kit, iBlock, iInput);
    }
};

TEST_F(CameraColorFilter, DrawsOneBlendedFanOverTheViewOfItsCamera) {
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -5), true);
    for (const FilterCase &c : {kAdditive, kHardLightBlend}) {
        ZMBehavior *filter = NewBlock("Camera Color Filter", camera);
        Feed(filter, kHardLight, c.hardLight);
        EXPECT_EQ(Run(filter, 0), ZMBR_ACTIVATENEXTFRAME);
        EXPECT_EQ(ZMTakeOutputs(filter), std::vector<int>{0});
        // The exact order is compared: blend factors, texture off, the other states, the draw, and
        // then states 14 and 7 back to 1.
        const std::vector<std::string> expected = {"SetRenderState 19 " + std::to_string(c.source),
                                                   "SetRenderState 20 " + std::to_string(c.destination),
                                                   "SetTexture 0 0",
                                                   "SetRenderState 22 1",
                                                   "SetRenderState 27 1",
                                                   "SetRenderState 7 0",
                                                   "SetRenderState 14 0",
                                                   "SetRenderState 8 3",
                                                   "DrawPrimitive",
                                                   "SetRenderState 14 1",
                                                   "SetRenderState 7 1"};
        EXPECT_EQ(FilterCalls(), expected);
        const ZMRasterizerCall *draw = Draw();
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->args[0], 6u) << "a triangle fan";
        ASSERT_EQ(draw->vertices.count, 4);
        EXPECT_EQ(draw->vertices.indices, (std::vector<WORD>{0, 1, 2, 3}));
        YxRect view;
        m_Kit.RenderContext()->GetViewRect(view);
        const YxPrimitiveData data = draw->vertices.Data();
        // The fan runs round the view from its top left corner. The positions are compared without
        // tolerance because they are the rectangle's own values.
        const std::pair<float, float> corners[] = {{view.left, view.top},
                                                   {view.right, view.top},
                                                   {view.right, view.bottom},
                                                   {view.left, view.bottom}};
        for (int i = 0; i < 4; ++i) {
            const auto position = YxStridedRead<YxVector4>(data.Positions.Ptr, data.Positions.Stride, i);
            EXPECT_EQ(position.x, corners[i].first) << i;
            EXPECT_EQ(position.y, corners[i].second) << i;
            EXPECT_EQ(YxStridedRead<DWORD>(data.Colors.Ptr, data.Colors.Stride, i), c.packed) << i;
        }
        // Switching off returns ZMBR_OK, so the block asks for no further frame, and the next case
        // starts on a camera without a filter.
        EXPECT_EQ(Run(filter, 1), ZMBR_OK);
        EXPECT_EQ(ZMTakeOutputs(filter), std::vector<int>{1});
        EXPECT_EQ(Draw(), nullptr) << "off draws nothing";
    }
}

TEST_F(CameraColorFilter, AnotherCameraDrawsNothingAndAStoppedFilterIsGone) {
    ZMCamera *viewing = m_Kit.MakeCamera("Viewing", YxVector(0, 0, -5), true);
    ZMCamera *other = m_Kit.MakeCamera("Other");
    ZMBehavior *filter = NewBlock("Camera Color Filter", other);
    // The block reports success and stays on although its camera is not the one being viewed; just
    // the drawing is left out.
    EXPECT_EQ(Run(filter, 0), ZMBR_ACTIVATENEXTFRAME);
    EXPECT_EQ(Draw(), nullptr);
    EXPECT_EQ(Run(filter), ZMBR_ACTIVATENEXTFRAME) << "it stays on";
    EXPECT_EQ(Draw(), nullptr);

    ZMBehavior *shown = NewBlock("Camera Color Filter", viewing);
    Run(shown, 0);
    EXPECT_NE(Draw(), nullptr);
    // This frame runs the other filter but not the shown one. The shown filter's callback was
    // dropped at the start of the frame and nothing renewed it.
    Run(filter);
    EXPECT_EQ(Draw(), nullptr) << "registered for one frame only";
}

// The same frames on a real OpenGL context, where the result of the blending can be read back.
class CameraColorFilterPixels : public CamerasFixture {
protected:
    CameraColorFilterPixels() : CamerasFixture(ZMBlockTestRender::OpenGL) {}
};

TEST_F(CameraColorFilterPixels, AddsOrBlendsTheColourOverAGreyFrame) {
    ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
    // Has to come before the background material is touched, because a machine without OpenGL
    // gives no render context.
    if (!render)
        GTEST_SKIP() << "no OpenGL context here";
    const float grey = 0.5f;
    render->GetBackgroundMaterial()->SetDiffuse(YxColor(grey, grey, grey, 1));
    ZMCamera *camera = m_Kit.MakeCamera("Camera", YxVector(0, 0, -5), true);
    const float density = 0.2f;
    // For the default red at 0.2 over grey 0.5, adding gives red 0.7 and leaves green at 0.5;
    // blending gives red 0.2 + 0.8 * 0.5 = 0.6 and green 0.8 * 0.5 = 0.4. Blue follows green,
    // since the filter colour has neither.
    const struct {
        BOOL hardLight;
        float red, green;
    } cases[] = {
        {FALSE, grey + density, grey},
        {TRUE, density + (1 - density) * grey, (1 - density) * grey},
    };
    for (const auto &c : cases) {
        ZMBehavior *filter = NewBlock("Camera Color Filter", camera);
        Feed(filter, kHardLight, c.hardLight);
        Frame(m_Kit, filter, 0);
        const std::vector<DWORD> pixels = m_Kit.OpenGL()->ReadBack();
        ASSERT_FALSE(pixels.empty());
        // One pixel is enough, as the fan covers the whole view.
        const YxColor pixel(pixels[pixels.size() / 2 + 8]);
        // One and a half steps of an 8-bit channel: grey 0.5 is 127.5 of 255 and cannot be stored
        // exactly.
        EXPECT_NEAR(pixel.r, c.red, 1.5f / 255) << c.hardLight;
        EXPECT_NEAR(pixel.g, c.green, 1.5f / 255) << c.hardLight;
        EXPECT_NEAR(pixel.b, c.green, 1.5f / 255) << c.hardLight;
        Frame(m_Kit, filter, 1);
    }
}

} // namespace
