// "Move To" and the animation blocks run in graphs frame by frame.

#include "Transfo3DFixture.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/core/ZMUtilities.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/entities/ZMCharacter.h"

#include <string>

namespace {

class Transfo3DMovement : public Transfo3DFixture {
protected:
    // The time manager limits the time a frame may report. With the limit at 1000, the steps of
    // 250 and 300 used below reach the blocks whole.
    Transfo3DMovement() { m_Kit.Context().GetTimeManager()->SetMaximumDeltaTime(1000); }

    // The frames' first fired output ("" for none) and the block's first
    // output parameter after each, until "Out" fires or the frames run out.
    struct Course {
        // Holds one entry per frame run, the ending frame included, so its size is the number of
        // frames the block took.
        std::vector<std::string> fired;
        std::vector<float> progression;
    };
    // Only the first frame goes through Run, which activates the graph; the later ones just
    // advance the loop, so the block goes on only if it asks to or is linked back. The function
    // iBetween is called after a frame that did not fire iEnd, hence never between the ending
    // frame and the checks. Being a plain function pointer, it takes only lambdas without
    // captures.
    Course RunFrames(ZMBehavior *iBlock, int iFrames, const char *iEnd = "Out",
                     void (*iBetween)(Transfo3DMovement &) = nullptr) {
        Course course;
        for (int i = 0; i < iFrames; ++i) {
            const ZMFrameRecord &record = i == 0 ? Run(iBlock) : m_Loop.Frame();
            course.fired.push_back(record.fired.empty() ? "" : record.fired.front());
            course.progression.push_back(GraphOf(iBlock).Output<float>(iBlock, 0));
            if (Fired(record, iEnd))
                break;
            if (iBetween)
                iBetween(*this);
        }
        return course;
    }
    // Sets the destination (input 0) and the progression curve (input 3) and links the loop. Input
    // 2 is left to the test, because setting 4 decides whether it is a duration or a number of
    // frames.
    ZMBehavior *MoveTo(ZM3dEntity *iEntity, const YxVector &iDestination) {
        ZMBehavior *block = NewBlock("Move To", iEntity);
        SetInput(block, 0, iDestination);
        SetShape(block, 3);
        LoopBack(block);
        return block;
    }

public:
    // Public because the lambda given to RunFrames cannot capture and reaches it through a
    // Transfo3DMovement reference; from the derived test classes, a protected member would not be
    // accessible that way.
    ZM3dEntity *m_Referential = nullptr;

protected:
    // "Walk" is the one animation given, so GetAnimation(0) on the result finds it.
    ZMCharacter *Hero() {
        return m_Kit.MakeCharacter("Hero", "Root", {}, {{"Walk", 100, YxVector(10, 0, 0)}});
    }
};

TEST_F(Transfo3DMovement, MoveToOverTimeWritesEachQuarterAndEndsWithoutWriting) {
    // A step of 250 in a duration of 1000 gives 0.25, 0.5, 0.75 and 1 after the four frames: the
    // starting frame already counts as a quarter.
    m_Loop.SetStep(250);
    ZM3dEntity *entity = m_Kit.MakeEntity("Mover", YxVector(0, 0, 4));
    ZMBehavior *block = MoveTo(entity, YxVector(8, 0, 4));
    SetInput(block, 2, 1000.0f);
    const Course course = RunFrames(block, 4);
    ASSERT_EQ(course.fired.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(course.fired[i], "Loop Out") << i;
        EXPECT_FLOAT_EQ(course.progression[i], 0.25f * (i + 1)) << i;
    }
    // Progression runs from 0 to 1, so -1 cannot come from the block. If both outputs still hold
    // it after the fifth frame, that frame fired "Out" without writing them.
    const float mark = -1;
    block->SetOutputParameterValue(0, &mark, sizeof(mark));
    block->SetOutputParameterValue(1, &mark, sizeof(mark));
    const ZMFrameRecord &last = m_Loop.Frame();
    EXPECT_TRUE(Fired(last, "Out"));
    EXPECT_FALSE(Fired(last, "Loop Out"));
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(block, 0), -1.0f);
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(block, 1), -1.0f);
    ExpectNear(Position(entity), YxVector(8, 0, 4));
}

TEST_F(Transfo3DMovement, MoveToFollowsAMovingReferentialToItsFinalPosition) {
    m_Loop.SetStep(250);
    ZM3dEntity *entity = m_Kit.MakeEntity("Mover");
    m_Referential = m_Kit.MakeEntity("Referential", YxVector(0, 0, 10));
    // The zero point and a non-zero one are both tried. The entity goes back to the origin for
    // each round, but the referential stays where the previous round left it, so the expected
    // position is read from it at the end.
    for (const YxVector &point : {YxVector(0, 0, 0), YxVector(0, 2, 0)}) {
        entity->SetPosition(0.0f, 0.0f, 0.0f);
        ZMBehavior *block = MoveTo(entity, point);
        SetObject(block, 1, m_Referential);
        SetInput(block, 2, 1000.0f);
        // The referential moves by 1 along x after each frame that does not end the course, the
        // last time just before "Out" fires. The entity can only match if the ending frame places
        // it once more. Eight frames leave room beyond the five that four quarters and an end
        // need.
        const Course course = RunFrames(
            block, 8, "Out", [](Transfo3DMovement &iTest) { iTest.m_Referential->Translate(1, 0, 0); });
        SCOPED_TRACE(point.y ? "the point carried by the referential" : "the referential's position");
        EXPECT_EQ(course.fired.back(), "Out");
        ExpectNear(Position(entity), Position(m_Referential) + point, 1e-4f);
    }
}

TEST_F(Transfo3DMovement, MoveToByFramesLoopsFourTimesAndRefusesNoFrames) {
    // One valid count and two refused ones, zero and a negative. A refused count must give a
    // parameter error and leave the entity at its start, (1, 0, 0).
    for (int frames : {4, 0, -2}) {
        ZM3dEntity *entity = m_Kit.MakeEntity("Mover", YxVector(1, 0, 0));
        ZMBehavior *block = MoveTo(entity, YxVector(5, 0, 0));
        // The setting has to change before the input is written: it turns input 2 from a float
        // duration into an integer count, as the name and type checks confirm.
        GraphOf(block).SetSetting<BOOL>(block, 4, FALSE);
        SCOPED_TRACE(std::to_string(frames) + " frames");
        EXPECT_STREQ(block->GetInputParameter(2)->GetName(), "Number of Frame");
        EXPECT_EQ(block->GetInputParameter(2)->GetGUID(), GUID_INT);
        SetInput(block, 2, frames);
        const Course course = RunFrames(block, 6);
        if (frames > 0) {
            const std::vector<std::string> fired = {"Loop Out", "Loop Out", "Loop Out", "Loop Out", "Out"};
            EXPECT_EQ(course.fired, fired);
            EXPECT_FLOAT_EQ(course.progression.back(), 1.0f);
            ExpectNear(Position(entity), YxVector(5, 0, 0), 1e-5f);
        } else {
            EXPECT_EQ(m_Loop.LastResult(block), ZMBR_PARAMETERERROR);
            ExpectNear(Position(entity), YxVector(1, 0, 0));
        }
    }
}

TEST_F(Transfo3DMovement, MoveToOfTheOlderLayoutReadsItsDurationNextToTheDestination) {
    ZM3dEntity *entity = m_Kit.MakeEntity("Mover");
    ZMBehavior *block = NewBlock("Move To", entity);
    // Removing the referential (input 1) moves the later inputs down by one, so the duration is
    // now input 1. The removed parameter is handed back to the caller, who destroys it.
    ZMDestroyObject(block->RemoveInputParameter(1));
    SetInput(block, 0, YxVector(2, 0, 0));
    // No step is set here, so the expected half way, 1 out of 2, rests on the loop's default step
    // being half of 40.
    SetInput(block, 1, 40.0f);
    Run(block);
    SCOPED_TRACE("half the way, no progression curve");
    ExpectNear(Position(entity), YxVector(1, 0, 0), 1e-5f);
}

TEST_F(Transfo3DMovement, PlayGlobalAnimationLoopsByTheFrameTime) {
    m_Loop.SetStep(300);
    ZMCharacter *hero = Hero();
    hero->SetPosition(5.0f, 0.0f, 0.0f);
    ZMAnimation *walk = hero->GetAnimation(0);
    ZMBehavior *block = NewOwnBlock("Play Global Animation", m_Owner);
    SetObject(block, 0, walk);
    SetInput(block, 1, 1000.0f);
    const Course course = RunFrames(block, 5, "One Loop Played");
    const std::vector<std::string> fired = {"", "", "", "", "One Loop Played"};
    EXPECT_EQ(course.fired, fired);
    // The start shows 0 without advancing. Each later frame adds 300 / 1000 = 0.3, and the fifth
    // reaches 1.2, which wraps to 0.2 and fires "One Loop Played". The remainder is kept, so the
    // loop does not lose time.
    const float expected[] = {0, 0.3f, 0.6f, 0.9f, 0.2f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(course.progression[i], expected[i], 1e-5f) << i;
    EXPECT_NEAR(walk->GetStep(), 0.2f, 1e-5f);
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_ACTIVATENEXTFRAME);
    SCOPED_TRACE("placed at the origin by the start");
    ExpectNear(Position(hero), YxVector(0, 0, 0));
}

TEST_F(Transfo3DMovement, OffAndOnTogetherStopAndLeaveOnActive) {
    ZMBehavior *block = NewOwnBlock("Play Global Animation", m_Owner);
    SetObject(block, 0, Hero()->GetAnimation(0));
    SetInput(block, 1, 1000.0f);
    // Activates the second input before Run activates the first, so the block sees both in one
    // frame. Afterwards the second is consumed, the first is still active and no next frame is
    // asked for.
    GraphOf(block).Activate(1);
    Run(block);
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    EXPECT_TRUE(block->IsInputActive(0));
    EXPECT_FALSE(block->IsInputActive(1));
}

TEST_F(Transfo3DMovement, PlayAnimation3DEntityWithoutLoopEndsAtTheEndOfOnePlay) {
    m_Loop.SetStep(300);
    ZMKeyedAnimation *walk = static_cast<ZMKeyedAnimation *>(Hero()->GetAnimation(0));
    ZMObjectAnimation *root = walk->GetAnimation(0);
    ZMBehavior *block = NewOwnBlock("Play Animation 3D Entity", m_Kit.MakeEntity("Owner"));
    SetObject(block, 0, root);
    SetInput(block, 1, 1000.0f);
    // Input 3 turns looping off. The steps are again 0, 0.3, 0.6 and 0.9, but the fifth frame
    // stops at 1 instead of wrapping to 0.2.
    SetInput<BOOL>(block, 3, FALSE);
    const Course course = RunFrames(block, 8, "One Loop Played");
    EXPECT_EQ(course.fired.size(), 5u);
    EXPECT_FLOAT_EQ(course.progression.back(), 1.0f);
    EXPECT_FLOAT_EQ(root->GetCurrentStep(), 1.0f);
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);

    // Without an animation this block reports a parameter error.
    ZMBehavior *none = NewOwnBlock("Play Animation 3D Entity", m_Kit.MakeEntity("Owner"));
    Run(none);
    EXPECT_EQ(m_Loop.LastResult(none), ZMBR_PARAMETERERROR);
}

TEST_F(Transfo3DMovement, APlayTooShortReturnsAtOnceTouchingNothing) {
    ZMBehavior *block = NewOwnBlock("Play Global Animation", m_Owner);
    // No animation is set either, yet the result is ZMBR_OK: the duration is tested first, and the
    // block leaves before it consumes its input, which is why input 0 is still active.
    SetInput(block, 1, 0.0005f);
    Run(block);
    EXPECT_EQ(m_Loop.LastResult(block), ZMBR_OK);
    EXPECT_TRUE(block->IsInputActive(0));
}

TEST_F(Transfo3DMovement, SetAnimationStepsPlaceTheAnimationAndResetTheCharacter) {
    ZMCharacter *hero = Hero();
    hero->SetPosition(5.0f, 0.0f, 0.0f);
    auto *walk = static_cast<ZMKeyedAnimation *>(hero->GetAnimation(0));
    // Setting the step also puts the character back at the origin, which is why the hero is first
    // moved to x = 5.
    ZMBehavior *global = NewOwnBlock("Set Global Animation Step", m_Owner);
    SetObject(global, 0, walk);
    SetInput(global, 1, 0.5f);
    const ZMFrameRecord &record = Run(global);
    EXPECT_TRUE(Fired(record, "Out"));
    EXPECT_FLOAT_EQ(walk->GetStep(), 0.5f);
    ExpectNear(Position(hero), YxVector(0, 0, 0));

    // This block acts on the object animation inside the walk, so the step is read from that part
    // and not from the keyed animation.
    ZMBehavior *entity = NewOwnBlock("Set Animation Step Entity", m_Kit.MakeEntity("Owner"));
    SetObject(entity, 0, walk->GetAnimation(0));
    SetInput(entity, 1, 0.25f);
    Run(entity);
    EXPECT_FLOAT_EQ(walk->GetAnimation(0)->GetCurrentStep(), 0.25f);
}

} // namespace
