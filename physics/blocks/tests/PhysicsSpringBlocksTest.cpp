// The spring blocks: the handle output a retrieve setting keeps, springs
// made to the world and between bodies, changed, read and destroyed through
// their handles, and handles that name no spring alive.

#include "PhysicsBlocksFixture.h"

#include "physics/PhysicsSprings.h"

#include <cstring>

namespace {

// The tests feed these inputs by position, 0 for "Object2" up to 8 for "Global Dampening", so the
// order must not change. The handle output is missing on purpose: the retrieve setting adds it.
std::vector<PhysicsPin> SetSpringPins() {
    return {
        {PinKind::Input, "Object2", GUID_3DENTITY},       {PinKind::Input, "Position 1", GUID_VECTOR},
        {PinKind::Input, "Referential 1", GUID_3DENTITY}, {PinKind::Input, "Position 2", GUID_VECTOR},
        {PinKind::Input, "Referential 2", GUID_3DENTITY}, {PinKind::Input, "Length", GUID_FLOAT},
        {PinKind::Input, "Constant", GUID_FLOAT},         {PinKind::Input, "Linear Dampening", GUID_FLOAT},
        {PinKind::Input, "Global Dampening", GUID_FLOAT}};
}
// The handle is input 0 here and in the next two lists, which lets OnHandle serve all three
// blocks.
std::vector<PhysicsPin> ModifySpringPins() {
    return {{PinKind::Input, "Spring", PHYSICS_SPRING_GUID},
            {PinKind::Input, "Length", GUID_FLOAT},
            {PinKind::Input, "Constant", GUID_FLOAT},
            {PinKind::Input, "Linear Dampening", GUID_FLOAT},
            {PinKind::Input, "Global Dampening", GUID_FLOAT}};
}
// Out reads these outputs by position, counted from 0 without the input: "Current Length" is 0 and
// "Global Dampening" is 4.
std::vector<PhysicsPin> GetSpringPins() {
    return {
        {PinKind::Input, "Spring", PHYSICS_SPRING_GUID},   {PinKind::Output, "Current Length", GUID_FLOAT},
        {PinKind::Output, "Original Length", GUID_FLOAT},  {PinKind::Output, "Constant", GUID_FLOAT},
        {PinKind::Output, "Linear Dampening", GUID_FLOAT}, {PinKind::Output, "Global Dampening", GUID_FLOAT}};
}
std::vector<PhysicsPin> DestroySpringPins() {
    return {{PinKind::Input, "Spring", PHYSICS_SPRING_GUID}};
}

class PhysicsSpringBlocks : public PhysicsBlocksFixture {
protected:
    // A cube in spite of its name; the block runs at once, so a spring can be tied to the result
    // straight away.
    ZM3dEntity *Ball(const char *iName, const YxVector &iAt) {
        ZM3dEntity *ball = Cube(iName, iAt);
        EXPECT_EQ(PhysicalizeWithBlock(ball), 0);
        return ball;
    }
    // A "Set Physics Spring" that hands its spring out, with the settings given.
    ZMBehavior *SpringBlock(ZM3dEntity *iTarget, BOOL iStiff = TRUE) {
        ZMBehavior *block = NewBlock("Set Physics Spring", SetSpringPins(), iTarget);
        // The kind is set first and the retrieve setting last, through the call that makes the
        // block add its handle output. Handle and Made need that output.
        SetSettingQuietly(block, 1, iStiff);
        ZMSetSetting<BOOL>(block, 0, TRUE);
        return block;
    }
    // Looks the handle up in the manager again each time, so a spring that has gone gives null and
    // not a dangling pointer.
    kit::Spring *Made(ZMBehavior *iBlock) { return Manager()->FindSpring(Handle(iBlock)); }
    // Runs a block whose input 0 holds the handle; its result.
    int OnHandle(ZMBehavior *iBlock, ZMDWORD iHandle) {
        Feed(iBlock, 0, iHandle);
        return ZMRunBlock(iBlock);
    }
    static float Out(ZMBehavior *iBlock, int iPosition) {
        // An output that was not written shows as -1, which no check expects.
        float value = -1;
        iBlock->GetOutputParameterValue(iPosition, &value);
        return value;
    }
};

TEST_F(PhysicsSpringBlocks, TheRetrieveSettingAddsTheHandleOutputOnceAndRemovesIt) {
    ZMBehavior *block = NewBlock("Set Physics Spring", SetSpringPins());
    EXPECT_EQ(block->GetOutputParameterCount(), 0);
    ZMSetSetting<BOOL>(block, 0, TRUE);
    ASSERT_EQ(block->GetOutputParameterCount(), 1);
    EXPECT_STREQ(block->GetOutputParameter(0)->GetName(), "Spring");
    EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), PHYSICS_SPRING_GUID);
    // Neither setting the same value again nor the create callback may add a second output beside
    // the first.
    ZMSetSetting<BOOL>(block, 0, TRUE);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_CREATE);
    EXPECT_EQ(block->GetOutputParameterCount(), 1);
    ZMSetSetting<BOOL>(block, 0, FALSE);
    EXPECT_EQ(block->GetOutputParameterCount(), 0);
}

TEST_F(PhysicsSpringBlocks, ASpringToTheWorldOrBetweenBodiesWaitsForTheBodiesAndRefusesOneBodyTwice) {
    ZM3dEntity *first = Cube("First", YxVector(0, 0, 0));
    // The block is made before its target has a body, so that the first run meets the waiting
    // case.
    ZMBehavior *block = SpringBlock(first);
    Feed(block, 1, YxVector(0, 0.5f, 0));
    // "Object2" stays unset, so the second end belongs to the world, and without a referential
    // this position is in world coordinates.
    Feed(block, 3, YxVector(0, 3, 0));
    Feed(block, 5, 2.5f);
    Feed(block, 6, 4.0f);
    Context().ClearConsole();
    // A missing body is no error here: the block asks to be run again and writes no message, and
    // the same block succeeds once the body exists.
    EXPECT_EQ(ZMRunBlock(block), 1) << "not physicalized yet: again next frame";
    EXPECT_TRUE(Console().empty());
    ASSERT_EQ(PhysicalizeWithBlock(first), 0);
    EXPECT_EQ(ZMRunBlock(block), 0);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    kit::Spring *spring = Made(block);
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->GetType(), 460);
    EXPECT_DOUBLE_EQ(spring->GetLength(), 2.5);
    EXPECT_DOUBLE_EQ(spring->GetConstant(), 4.0);
    // "Linear Dampening" was not fed, so this is the block's fallback.
    EXPECT_NEAR(spring->GetDamping(), 0.1, 1e-7);
    // The world has a record with a body of its own, and the free end is anchored to that.
    EXPECT_EQ(spring->GetAnchorBody(1), Manager()->GetWorldRecord()->m_Body);
    kit::Vector end;
    ASSERT_EQ(spring->GetAnchorWorldPosition(1, end), kit::Result::Ok);
    EXPECT_NEAR(end.y, 3, 1e-6);
    EXPECT_EQ(Manager()->GetDebugSpringCount(), 1);

    // Between two bodies, the damped kind, "Position 2" in its referential.
    ZM3dEntity *second = Ball("Second", YxVector(4, 0, 0));
    ZMBehavior *damped = SpringBlock(first, FALSE);
    FeedObject(damped, 0, second);
    Feed(damped, 3, YxVector(0, 1, 0));
    FeedObject(damped, 4, second);
    Feed(damped, 8, 0.75f);
    EXPECT_EQ(ZMRunBlock(damped), 0);
    kit::Spring *other = Made(damped);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetType(), kit::Spring::kDampedType);
    // The cast holds for the damped kind only, so it depends on the FALSE given to SpringBlock
    // above.
    EXPECT_NEAR(static_cast<kit::DampedSpring *>(other)->GetGlobalDamping(), 0.75, 1e-7);
    ASSERT_EQ(other->GetAnchorWorldPosition(1, end), kit::Result::Ok);
    // (0, 1, 0) in the frame of "Second", which stands at (4, 0, 0), is (4, 1, 0) in the world.
    EXPECT_NEAR(end.x, 4, 1e-5);
    EXPECT_NEAR(end.y, 1, 1e-5);

    // Now both ends name the same body, which is refused with an error instead of waiting for
    // another frame.
    FeedObject(damped, 0, first);
    EXPECT_EQ(ZMRunBlock(damped), 0xA000);
    // The console was last cleared before the first run, so this also shows that none of the runs
    // in between wrote a message.
    EXPECT_EQ(Console(),
              std::vector<std::string>{"Creating a physics constraint is only permitted if the two "
                                       "physics objects are different"});
}

TEST_F(PhysicsSpringBlocks, ModifyAndGetGoThroughTheHandleAndAStiffSpringHasNoGlobalDamping) {
    ZM3dEntity *ball = Ball("Held", YxVector(0, 0, 0));
    // Both springs hold the same ball, one fixed 2 above and the other 2 below its centre, so a
    // single expected length serves both.
    ZMBehavior *stiffBlock = SpringBlock(ball);
    Feed(stiffBlock, 3, YxVector(0, 2, 0));
    ZMBehavior *dampedBlock = SpringBlock(ball, FALSE);
    Feed(dampedBlock, 3, YxVector(0, -2, 0));
    ASSERT_EQ(ZMRunBlock(stiffBlock), 0);
    ASSERT_EQ(ZMRunBlock(dampedBlock), 0);

    ZMBehavior *modify = NewBlock("Modify Physics Spring", ModifySpringPins());
    Feed(modify, 1, 3.0f);
    Feed(modify, 2, 7.0f);
    Feed(modify, 3, 0.5f);
    Feed(modify, 4, 0.25f);
    ZMBehavior *get = NewBlock("Get Physics Spring Properties", GetSpringPins());
    // The same two blocks serve both springs: only the handle in input 0 decides which one is
    // changed and read.
    for (ZMBehavior *made : {stiffBlock, dampedBlock}) {
        const bool stiff = made == stiffBlock;
        EXPECT_EQ(OnHandle(modify, Handle(made)), 0);
        EXPECT_EQ(ZMTakeOutputs(modify), std::vector<int>{0});
        EXPECT_EQ(OnHandle(get, Handle(made)), 0);
        EXPECT_EQ(ZMTakeOutputs(get), std::vector<int>{0});
        // The current length is measured between the ends and stays 2 while the original length
        // becomes 3: changing a spring does not move the ball.
        EXPECT_NEAR(Out(get, 0), 2.0f, 1e-5) << "from the ball's centre to the fixed end";
        EXPECT_FLOAT_EQ(Out(get, 1), 3.0f);
        EXPECT_FLOAT_EQ(Out(get, 2), 7.0f);
        EXPECT_FLOAT_EQ(Out(get, 3), 0.5f);
        // The 0.25 is fed for both kinds. The stiff one takes the other values, succeeds, and
        // reports 0 here.
        EXPECT_FLOAT_EQ(Out(get, 4), stiff ? 0.0f : 0.25f) << stiff;
    }
}

TEST_F(PhysicsSpringBlocks, DestroyClearsEveryHolderWithUpdateElseOnlyItsSource) {
    ZM3dEntity *ball = Ball("Tied", YxVector(0, 0, 0));
    // The ball stays for both rounds, while each round makes its own spring, holder and destroy
    // block.
    for (const BOOL everywhere : {TRUE, FALSE}) {
        ZMBehavior *make = SpringBlock(ball);
        ASSERT_EQ(ZMRunBlock(make), 0);
        const ZMDWORD handle = Handle(make);
        // A loose parameter of the spring type with the handle copied in. It is linked to neither
        // block, so it can only be cleared by an update that reaches every holder.
        auto *holder =
            static_cast<ZMParameterLocal *>(Context().CreateObject(ZMCID_PARAMETERLOCAL, "Holder"));
        holder->SetGUID(PHYSICS_SPRING_GUID);
        holder->SetValue(&handle, sizeof(handle));
        ZMBehavior *destroy = NewBlock("Destroy Physics Spring", DestroySpringPins());
        SetSettingQuietly(destroy, 0, everywhere);
        // Counted just before the run, so the check below is about this one spring, whatever the
        // earlier round left.
        const int springs = Manager()->GetDebugSpringCount();
        EXPECT_EQ(OnHandle(destroy, handle), 0);
        EXPECT_EQ(ZMTakeOutputs(destroy), std::vector<int>{0});
        EXPECT_EQ(Manager()->FindSpring(handle), nullptr);
        EXPECT_EQ(Manager()->GetDebugSpringCount(), springs - 1);
        // Starts at 1 so that the 0 has to be read from the input. The destroy block's own source
        // is cleared in both rounds.
        ZMDWORD source = 1;
        destroy->GetInputParameterValue(0, &source);
        EXPECT_EQ(source, 0u);
        // With the setting the output reads 0. Without it the old number stays there, but
        // FindSpring no longer finds a spring for it.
        EXPECT_EQ(Handle(make) == 0, everywhere == TRUE) << "the creation block's output";
        ZMDWORD held = 1;
        holder->GetValue(&held);
        EXPECT_EQ(held == 0, everywhere == TRUE);
    }
}

TEST_F(PhysicsSpringBlocks, HandlesOfNoSpringAliveAreRefusedWithTheirMessage) {
    ZM3dEntity *ball = Ball("Short-lived", YxVector(0, 0, 0));
    ZMBehavior *make = SpringBlock(ball);
    ASSERT_EQ(ZMRunBlock(make), 0);
    // Copied while the spring is alive, since the test needs the number after the spring has gone.
    const ZMDWORD gone = Handle(make);
    // The spring is not destroyed through its handle here: it ends because its body does, and the
    // handle must end with it.
    ZMBehavior *unphysicalize = NewBlock("UnPhysicalize", UnPhysicalizePins(), ball);
    ASSERT_EQ(ZMRunBlock(unphysicalize), 0);
    ASSERT_EQ(Manager()->FindSpring(gone), nullptr) << "the spring went with its body";

    const std::vector<std::pair<const char *, std::vector<PhysicsPin>>> blocks = {
        {"Modify Physics Spring", ModifySpringPins()},
        {"Get Physics Spring Properties", GetSpringPins()},
        {"Destroy Physics Spring", DestroySpringPins()}};
    for (const auto &[name, pins] : blocks) {
        ZMBehavior *block = NewBlock(name, pins);
        // Three ways to name no spring: a handle that was valid once, an empty one, and a number
        // that was not handed out here.
        for (const ZMDWORD handle : {gone, ZMDWORD(0), ZMDWORD(0x12345678)}) {
            // Cleared for each handle, because every refusal writes the message and the comparison
            // expects exactly one.
            Context().ClearConsole();
            EXPECT_EQ(OnHandle(block, handle), 0xA004) << name << " " << handle;
            EXPECT_TRUE(ZMTakeOutputs(block).empty()) << name;
            EXPECT_EQ(Console(), std::vector<std::string>{"Invalid Physics Spring Parameter"}) << name;
        }
        // No input at all.
        ZMBehavior *bare = NewBlock(name, {});
        // Without the handle input there is nothing to read, and the block must fail in the same
        // way as for a bad handle.
        EXPECT_EQ(ZMRunBlock(bare), 0xA004) << name;
    }
}

} // namespace
