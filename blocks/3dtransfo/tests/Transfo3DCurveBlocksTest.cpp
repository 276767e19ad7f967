// The curve blocks run in graphs frame by frame.

#include "Transfo3DFixture.h"
#include "blocks/3dtransfo/Transfo3D_internal.h"
#include "engine/behavior/ZM2dCurve.h"
#include "render/entities/ZMCurve.h"

#include <cstring>
#include <string>

namespace {

// Runs the curve blocks on a straight path and on one with a corner, and checks which outputs
// fire, what the blocks write and where the entity or control points end up. The looping tests
// build a "Curve Follow" block wired back to itself, start it with one run and let later frames
// continue it, recording each frame until "Out" fires. The other blocks need a single run each.
// The fixture's straight path is shared by the steps of a test, so control points added or removed
// early change what later steps see.
class Transfo3DCurves : public Transfo3DFixture {
protected:
    // The base class holds the kit, so it is ready when this body runs. The path is 10 units along
    // X, which makes positions easy to predict: progression 0.5 is x = 5.
    Transfo3DCurves() { m_Curve = m_Kit.MakeCurve("Path", {YxVector(0, 0, 0), YxVector(10, 0, 0)}); }

    // "Curve Follow" on the path, looping back, with the duration input fed.
    template <class T> ZMBehavior *Follow(ZM3dEntity *iEntity, const T &iDuration) {
        // The duration is a template argument because input 1 changes type: a float for time or
        // frames, an int in the older layout. The value written must match the type the input has
        // at that moment.
        ZMBehavior *block = NewBlock("Curve Follow", iEntity);
        SetObject(block, 0, m_Curve);
        SetInput(block, 1, iDuration);
        SetShape(block, 2);
        LoopBack(block);
        return block;
    }
    // The frames until the block fired "Out", each with the "Progression" it wrote.
    struct Course {
        // The two lists grow together, one entry per frame, so the same index means the same
        // frame. A frame in which nothing fired is stored as an empty string.
        std::vector<std::string> fired;
        std::vector<float> progression;
    };
    // iFrames caps the run, so a block that does not finish ends the loop instead of hanging the
    // test. The length of the lists then tells how many frames were needed.
    Course RunToTheEnd(ZMBehavior *iBlock, int iFrames) {
        Course run;
        for (int i = 0; i < iFrames; ++i) {
            // The first frame has to start the block through its input; later frames rely on the
            // loop-back link to activate it again.
            const ZMFrameRecord &record = i == 0 ? Run(iBlock) : m_Loop.Frame();
            run.fired.push_back(record.fired.empty() ? "" : record.fired.front());
            run.progression.push_back(GraphOf(iBlock).Output<float>(iBlock, 0));
            if (Fired(record, "Out"))
                break;
        }
        return run;
    }

    // "Position On Curve" on the curve at the progression, with "Follow"
    // (input 2) or "Bank" (input 3) on.
    ZMBehavior *PositionOn(ZMCurve *iCurve, ZM3dEntity *iEntity, float iProgression, int iSwitch) {
        // iSwitch is an input index, not a flag. The switch that is not chosen keeps its declared
        // default, FALSE.
        ZMBehavior *block = NewBlock("Position On Curve", iEntity);
        SetObject(block, 0, iCurve);
        SetInput(block, 1, iProgression);
        SetInput<BOOL>(block, iSwitch, TRUE);
        return block;
    }
    ZMCurve *Bend() {
        return m_Kit.MakeCurve("Bend", {YxVector(0, 0, 0), YxVector(10, 0, 0), YxVector(10, 0, 10)});
    }

    ZMCurve *m_Curve = nullptr;
};

TEST_F(Transfo3DCurves, CurveFollowOverTimeLoopsTenTimesThenEndsOnTheCurvesEnd) {
    // With 100 ms steps and a duration of 1000 ms, each frame adds 0.1. The tenth frame reaches
    // 1.0 but still loops, and the eleventh, past the duration, fires "Out".
    m_Loop.SetStep(100);
    ZM3dEntity *entity = m_Kit.MakeEntity("Runner");
    ZMBehavior *block = Follow(entity, 1000.0f);
    const Course run = RunToTheEnd(block, 20);
    // This has to stop the test on a mismatch, as the checks below index up to element 10.
    ASSERT_EQ(run.fired.size(), 11u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(run.fired[i], "Loop Out") << i;
        EXPECT_NEAR(run.progression[i], (i + 1) * 0.1f, 1e-5f) << i;
    }
    EXPECT_EQ(run.fired[10], "Out");
    EXPECT_FLOAT_EQ(run.progression[10], 1.0f);
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(block, 1), 1.0f);
    ExpectNear(Position(entity), YxVector(10, 0, 0), 1e-4f);
}

TEST_F(Transfo3DCurves, CurveFollowByFramesStepsAQuarterAtATime) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Runner");
    ZMBehavior *block = NewBlock("Curve Follow", entity);
    // Turning "Time Based" off renames input 1 to "Velocity" and makes it a float. This must come
    // before the input is fed, or the value would be written for the old type.
    GraphOf(block).SetSetting<BOOL>(block, 3, FALSE);
    EXPECT_EQ(DescribePins(block),
              "In,Loop In|Out,Loop Out|Curve to cover,Velocity,Progression Curve,Hierarchy|"
              "Progression,Value");
    EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), GUID_FLOAT);
    SetObject(block, 0, m_Curve);
    SetInput(block, 1, 5.0f);
    SetShape(block, 2);
    LoopBack(block);
    const Course run = RunToTheEnd(block, 10);
    const std::vector<std::string> fired = {"Loop Out", "Loop Out", "Loop Out", "Loop Out", "Out"};
    EXPECT_EQ(run.fired, fired);
    ASSERT_EQ(run.progression.size(), 5u);
    EXPECT_FLOAT_EQ(run.progression[0], 0.0f) << "not written on the start";
    // Five frames make four steps of 1 / (5 - 1) = 0.25, since the starting frame only prepares
    // the course. Frame 4 reaches 1.0 and ends it.
    for (int i = 1; i < 5; ++i)
        EXPECT_FLOAT_EQ(run.progression[i], 0.25f * i) << i;
    ExpectNear(Position(entity), YxVector(10, 0, 0), 1e-4f);
}

TEST_F(Transfo3DCurves, CurveFollowByFramesOfOneStepsOnceToTheEndAndRefusesNone) {
    // With the step 1 / (frames - 1), one frame would divide by zero and 1.5 frames would step by
    // 2; both must still take a single step to the exact end. Zero and negative counts are
    // refused, and as "Out" does not fire, all three frames are recorded as empty.
    const struct {
        float frames;
        int result;
        std::vector<std::string> fired;
    } cases[] = {
        {1.0f, ZMBR_OK, {"Loop Out", "Out"}},
        {1.5f, ZMBR_OK, {"Loop Out", "Out"}},
        {0.0f, ZMBR_PARAMETERERROR, {"", "", ""}},
        {-3.0f, ZMBR_PARAMETERERROR, {"", "", ""}},
    };
    for (const auto &c : cases) {
        ZM3dEntity *entity = m_Kit.MakeEntity("Runner", YxVector(0, 5, 0));
        ZMBehavior *block = Follow(entity, 0.0f);
        // Switching to frames changes input 1, so the duration given to Follow no longer counts
        // and the input is fed again below.
        GraphOf(block).SetSetting<BOOL>(block, 3, FALSE);
        SetInput(block, 1, c.frames);
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        const Course run = RunToTheEnd(block, 3);
        EXPECT_EQ(run.fired, c.fired);
        EXPECT_EQ(m_Loop.LastResult(block), c.result);
        if (c.result == ZMBR_OK)
            ExpectNear(Position(entity), YxVector(10, 0, 0), 1e-4f);
    }
}

TEST_F(Transfo3DCurves, ALoadedCurveFollowKeepsWholeMillisecondsOrBecomesTimed) {
    // The fraction separates the two modes. Counting whole milliseconds gives 100 a frame, 1000
    // after ten frames and an end on the eleventh; the exact time is 1007 after ten frames, which
    // ends on the tenth.
    m_Loop.SetStep(100.7f);
    ZM3dEntity *entity = m_Kit.MakeEntity("Runner");
    ZMBehavior *older = NewBlock("Curve Follow", entity);
    older->SetVersion(0x10000);
    // An integer duration together with the old version number is what a block saved in the older
    // form looks like. The load callback keeps both and only renames the input.
    older->GetInputParameter(1)->SetGUID(GUID_INT, TRUE);
    SetObject(older, 0, m_Curve);
    SetInput(older, 1, 1000);
    SetShape(older, 2);
    LoopBack(older);
    EXPECT_EQ(older->GetInputParameter(1)->GetGUID(), GUID_INT);
    EXPECT_EQ(older->GetVersion(), 0x10000u);
    EXPECT_EQ(GraphOf(older).SendCallback(older, ZMBEHAVIOR_CALLBACK_LOAD), 0);
    EXPECT_STREQ(older->GetInputParameter(1)->GetName(), "Duration (ms)");
    EXPECT_EQ(older->GetVersion(), 0x10000u);
    const Course whole = RunToTheEnd(older, 20);
    EXPECT_EQ(whole.fired.size(), 11u) << "100 ms a frame";
    EXPECT_FLOAT_EQ(whole.progression[0], 0.1f);

    // An old version number with a float duration is handled the other way: loading raises the
    // version to 0x10005 and the block counts exact time.
    ZMBehavior *timed = Follow(m_Kit.MakeEntity("Timed"), 1000.0f);
    timed->SetVersion(0x10000);
    EXPECT_EQ(GraphOf(timed).SendCallback(timed, ZMBEHAVIOR_CALLBACK_LOAD), 0);
    EXPECT_EQ(timed->GetVersion(), 0x10005u);
    EXPECT_STREQ(timed->GetInputParameter(1)->GetName(), "Duration");
    const Course exact = RunToTheEnd(timed, 20);
    EXPECT_EQ(exact.fired.size(), 10u) << "1007 ms after ten frames";
}

TEST_F(Transfo3DCurves, CurveFollowWithoutACurveOrTarget) {
    ZMBehavior *noCurve = NewBlock("Curve Follow", m_Kit.MakeEntity("Runner"));
    Run(noCurve);
    EXPECT_EQ(m_Loop.LastResult(noCurve), ZMBR_PARAMETERERROR);
    // The input is still active because the curve is tested before the block switches its input
    // off.
    EXPECT_TRUE(noCurve->IsInputActive(0)) << "checked first";
    ZMBehavior *noTarget = NewBlock("Curve Follow", nullptr);
    Run(noTarget);
    EXPECT_EQ(m_Loop.LastResult(noTarget), ZMBR_TARGETERROR);
}

TEST_F(Transfo3DCurves, PositionOnCurveFollowsThePathAroundTheProgression) {
    ZMCurve *bend = Bend();
    ZM3dEntity *entity = m_Kit.MakeEntity("Rider");
    ZMBehavior *block = PositionOn(bend, entity, 0.3f, 2);
    Run(block);
    YxVector at, after, before;
    bend->GetPos(0.3f, &at);
    // The path's direction is the chord between the progressions 0.01 ahead and 0.01 behind, not
    // the tangent at the point.
    bend->GetPos(0.31f, &after);
    bend->GetPos(0.29f, &before);
    ExpectNear(Position(entity), at);
    YxVector dir, up;
    entity->GetOrientation(&dir, &up);
    ExpectNear(dir, Normalize(after - before));
    // Local 0 receives the up axis of the new frame. The reset callback replaces it with (99, 0,
    // 0), which no unit axis can equal.
    ExpectNear(GraphOf(block).Local<YxVector>(block, 0), up);

    EXPECT_EQ(GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET), 0);
    ExpectNear(GraphOf(block).Local<YxVector>(block, 0), YxVector(99, 0, 0));
}

TEST_F(Transfo3DCurves, PositionOnCurveWithoutFollowOrBankOnlyPlaces) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Rider");
    ZMBehavior *block = NewBlock("Position On Curve", entity);
    SetObject(block, 0, m_Curve);
    SetInput(block, 1, 0.5f);
    // A recognisable value that could not be a computed axis: if it survives, the block did not
    // write its stored vector with both switches off.
    const YxVector kept(7, 8, 9);
    block->SetLocalParameterValue(0, &kept, sizeof(kept));
    Run(block);
    ExpectNear(Position(entity), YxVector(5, 0, 0), 1e-4f);
    ExpectNear(GraphOf(block).Local<YxVector>(block, 0), kept);

    ZMBehavior *noCurve = NewBlock("Position On Curve", entity);
    const ZMFrameRecord &record = Run(noCurve);
    EXPECT_EQ(m_Loop.LastResult(noCurve), ZMBR_PARAMETERERROR);
    // The missing curve is reported as an error, yet "Out" still fires, so the rest of the graph
    // goes on.
    EXPECT_TRUE(Fired(record, "Out"));
}

TEST_F(Transfo3DCurves, PositionOnCurveWithAnOlderVectorDirectionAimsAPositiveAxis) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Rider");
    ZMBehavior *block = PositionOn(m_Curve, entity, 0.5f, 2);
    block->GetInputParameter(5)->SetGUID(GUID_VECTOR, TRUE);
    // Only the axis counts, neither the sign nor the length: (0, -3, 0) aims +Y along the path, so
    // up becomes (1, 0, 0) and not (-1, 0, 0).
    SetInput(block, 5, YxVector(0, -3, 0));
    Run(block);
    YxVector dir, up;
    entity->GetOrientation(&dir, &up);
    ExpectNear(up, YxVector(1, 0, 0), 1e-4f);
}

TEST_F(Transfo3DCurves, PositionOnCurveBanksIntoTheBendOnly) {
    for (ZMCurve *curve : {m_Curve, Bend()}) {
        ZM3dEntity *entity = m_Kit.MakeEntity("Rider");
        Run(PositionOn(curve, entity, 0.5f, 3));
        YxVector dir, up;
        entity->GetOrientation(&dir, &up);
        SCOPED_TRACE(curve->GetName());
        // One comparison covers both curves: up must stay vertical on the straight path and lean
        // on the bend. The limit of 0.9999 allows a tilt of about 0.8 degrees.
        EXPECT_EQ(up.y > 0.9999f, curve == m_Curve);
        SCOPED_TRACE("turned about its own Z axis");
        ExpectNear(dir, YxVector(0, 0, 1));
    }
}

TEST_F(Transfo3DCurves, AddControlPointInsertsADynamicPointNamedX) {
    ZMBehavior *block = NewBlock("Add Control Point", m_Curve);
    SetInput(block, 0, YxVector(20, 0, 0));
    // No point has index -1, so the new one goes behind the two existing points and becomes index
    // 2. As the last point of the path, its percentage is 1.
    SetInput(block, 2, -1);
    const BOOL update = TRUE;
    block->SetLocalParameterValue(1, &update, sizeof(update));
    Run(block);
    ASSERT_EQ(m_Curve->GetControlPointCount(), 3);
    ZMCurvePoint *point = m_Curve->GetControlPoint(2);
    EXPECT_EQ(GraphOf(block).Output<ZM_ID>(block, 0), point->GetID()) << "a missing prior point: at the end";
    EXPECT_STREQ(point->GetName(), "X");
    EXPECT_TRUE(point->IsDynamic());
    ExpectNear(LocalScale(point), YxVector(0.4f, 0.4f, 0.4f));
    ExpectNear(Position(point), YxVector(20, 0, 0));
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(block, 1), 1.0f);

    ZM3dEntity *referential = m_Kit.MakeEntity("Referential", YxVector(0, 1, 0));
    ZMBehavior *first = NewBlock("Add Control Point", m_Curve);
    // Index 0 exists, so the new point is inserted before it and takes its place. The position
    // input is left alone, which puts the point at the referential's origin.
    SetInput(first, 2, 0);
    SetObject(first, 1, referential);
    const BOOL dynamic = FALSE;
    first->SetLocalParameterValue(0, &dynamic, sizeof(dynamic));
    Run(first);
    ZMCurvePoint *before = m_Curve->GetControlPoint(0);
    EXPECT_STREQ(before->GetName(), "X");
    EXPECT_FALSE(before->IsDynamic());
    ExpectNear(Position(before), YxVector(0, 1, 0));
    EXPECT_FLOAT_EQ(GraphOf(first).Output<float>(first, 1), 0.0f) << "not updated";

    ZMBehavior *beyond = NewBlock("Add Control Point", m_Curve);
    // The curve has four points by now. An index past the end is refused, unlike -1, and the count
    // stays at 4.
    SetInput(beyond, 2, 5);
    Run(beyond);
    EXPECT_EQ(m_Loop.LastResult(beyond), ZMBR_PARAMETERERROR);
    EXPECT_EQ(m_Curve->GetControlPointCount(), 4);
}

TEST_F(Transfo3DCurves, PropertiesGoToTheCurveAndItsPointsAndComeBack) {
    ZMBehavior *set = NewBlock("Set Curve Properties", m_Curve);
    SetInput<BOOL>(set, 0, FALSE);
    SetInput(set, 1, 42);
    SetInput(set, 2, 0.25f);
    Run(set);
    // A separate block reads the values back, so they must have travelled through the curve itself
    // and not through the first block's parameters.
    ZMBehavior *get = NewBlock("Get Curve Properties", m_Curve);
    Run(get);
    ZMBlockGraph &graph = GraphOf(get);
    EXPECT_FALSE(graph.Output<BOOL>(get, 0));
    EXPECT_EQ(graph.Output<int>(get, 1), 42);
    EXPECT_FLOAT_EQ(graph.Output<float>(get, 2), 0.25f);
    EXPECT_FLOAT_EQ(graph.Output<float>(get, 3), m_Curve->GetLength());

    ZMCurvePoint *point = m_Curve->GetControlPoint(1);
    ZMBehavior *setPoint = NewBlock("Set Control Point Properties", point);
    SetInput(setPoint, 0, 0.1f);
    SetInput(setPoint, 1, 0.2f);
    SetInput(setPoint, 2, 0.3f);
    SetInput<BOOL>(setPoint, 3, TRUE);
    Run(setPoint);
    ZMBehavior *getPoint = NewBlock("Get Control Point Properties", point);
    Run(getPoint);
    ZMBlockGraph &pointGraph = GraphOf(getPoint);
    EXPECT_FLOAT_EQ(pointGraph.Output<float>(getPoint, 0), 0.1f);
    EXPECT_FLOAT_EQ(pointGraph.Output<float>(getPoint, 1), 0.2f);
    EXPECT_FLOAT_EQ(pointGraph.Output<float>(getPoint, 2), 0.3f);
    EXPECT_TRUE(pointGraph.Output<BOOL>(getPoint, 3));

    ZMBehavior *getNothing = NewBlock("Get Curve Properties", point);
    const ZMFrameRecord &record = Run(getNothing);
    EXPECT_EQ(m_Loop.LastResult(getNothing), ZMBR_TARGETERROR) << "a point is not a curve";
    EXPECT_TRUE(Fired(record, "Out"));
}

TEST_F(Transfo3DCurves, RemoveControlPointTakesThePointOutOrRefusesNone) {
    ZMBehavior *remove = NewBlock("Remove Control Point", m_Curve);
    SetObject(remove, 0, m_Curve->GetControlPoint(0));
    Run(remove);
    EXPECT_EQ(m_Loop.LastResult(remove), ZMBR_OK);
    // The path started with two points, so one remains. The block without an object reports a
    // parameter error instead of choosing a point.
    EXPECT_EQ(m_Curve->GetControlPointCount(), 1);
    ZMBehavior *none = NewBlock("Remove Control Point", m_Curve);
    Run(none);
    EXPECT_EQ(m_Loop.LastResult(none), ZMBR_PARAMETERERROR);
}

} // namespace
