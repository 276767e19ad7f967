// "Character Controller" and "Enhanced Character Controller" frame by
// frame on a character of the kit: the animation each set of messages
// requests, the turn, and the callbacks.

#include "CharacterFixture.h"
#include "blocks/controllers/ControllersLibrary.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/testing/blocks/ZMBlockDriver.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The order is that of the enhanced controller's inputs, and the simple one takes the first four.
// The tests refer to animations by these indices as well as by name, so reordering the list
// changes what they check.
const std::initializer_list<ZMBlockTestAnimation> kSeven = {
    {"Stand", 20, YxVector(0, 0, 0)}, {"Walk", 20, YxVector(0, 0, 1)},     {"Back", 20, YxVector(0, 0, -1)},
    {"Run", 20, YxVector(0, 0, 3)},   {"Creep", 20, YxVector(0, 0, 0.5f)}, {"Jump", 20, YxVector(0, 1, 0)},
    {"Dance", 20, YxVector(0, 0, 0)}};
const char *const kSimple = "Character Controller";
const char *const kEnhanced = "Enhanced Character Controller";

// The controller with the kit's animations at its parameters, in order.
ZMBehavior *NewController(CharacterKit &ioKit, const char *iName) {
    // Setting more than the simple controller's four inputs would go past its last parameter.
    const int animations = std::strcmp(iName, kSimple) == 0 ? 4 : 7;
    return ioKit.NewBlock(iName, nullptr, [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
        for (int i = 0; i < animations; ++i)
            ioGraph.SetObject(iBlock, i, ioKit.Animation(i));
    });
}

// What the character is heading for: the animation it warps or switches
// to, else the one it plays.
std::string Heading(ZMCharacter *iCharacter) {
    ZMAnimation *next = iCharacter->GetNextActiveAnimation();
    ZMAnimation *shown = next ? next : iCharacter->GetActiveAnimation();
    return shown ? shown->GetName() : "none";
}

TEST(CharacterControllers, TheMessagesOfTheLastFramePickTheAnimationByTheFirstRuleThatHolds) {
    // The cases with two messages fix the priority. For the enhanced controller button 1 beats
    // button 2, button 2 beats button 3, button 3 beats up, and down beats button 4. Left alone,
    // and buttons without a rule, leave "Stand" in place.
    const struct {
        const char *block;
        std::vector<const char *> messages;
        const char *expected;
    } kCases[] = {
        {kSimple, {}, "Stand"},
        {kSimple, {"Joy_Up"}, "Walk"},
        {kSimple, {"Joy_Down"}, "Back"},
        {kSimple, {"Joy_Up", "Joy_Button1"}, "Run"},
        {kSimple, {"Joy_Button2"}, "Stand"},
        {kSimple, {"Joy_Left"}, "Stand"},
        {kEnhanced, {}, "Stand"},
        {kEnhanced, {"Joy_Button2", "Joy_Button3"}, "Creep"},
        {kEnhanced, {"Joy_Button3", "Joy_Up"}, "Jump"},
        {kEnhanced, {"Joy_Down", "Joy_Button4"}, "Back"},
        {kEnhanced, {"Joy_Button4"}, "Dance"},
        {kEnhanced, {"Joy_Button1", "Joy_Button2"}, "Run"},
        {kEnhanced, {"Joy_Button5", "Joy_Button6"}, "Stand"},
    };
    for (const auto &c : kCases) {
        // A new kit for each case, so that an animation still warping from the case before cannot
        // decide the result.
        CharacterKit kit(kSeven);
        ZMBehavior *block = NewController(kit, c.block);
        kit.Start(block);
        ASSERT_EQ(Heading(kit.Hero()), "Stand") << c.block;
        // Sent in frame 1, they are the messages of the last frame in frame 2.
        for (const char *message : c.messages)
            kit.m_Recorder->SendAt(1, message, kit.Hero());
        // The first of these frames sends the messages and the second lets the controller act on
        // them; with one alone the heading would still be "Stand".
        kit.Frame();
        kit.Frame();
        EXPECT_EQ(Heading(kit.Hero()), c.expected) << c.block << " " << c.messages.size();
        // The controller returns 1 for as long as it is on; the test of "Off" expects 0.
        EXPECT_EQ(kit.Result(block), 1) << c.block;
        EXPECT_TRUE(kit.Hero()->IsAutomaticProcess());
    }
}

TEST(CharacterControllers, SetAnimationsThatMustNotBeCutShort) {
    const struct {
        const char *block;
        // Indices into kSeven: "Run" for the simple controller, "Jump" and "Dance" for the
        // enhanced one.
        std::vector<int> uninterruptible;
    } kCases[] = {{kSimple, {3}}, {kEnhanced, {5, 6}}};
    for (const auto &c : kCases) {
        CharacterKit kit(kSeven);
        kit.Start(NewController(kit, c.block));
        // Goes through all seven for both controllers, so the three that the simple one is never
        // given must also remain interruptible.
        for (int i = 0; i < 7; ++i) {
            const bool kept =
                std::find(c.uninterruptible.begin(), c.uninterruptible.end(), i) != c.uninterruptible.end();
            EXPECT_EQ(kit.Animation(i)->CanBeInterrupt() != 0, !kept) << c.block << " " << i;
        }
    }
}

TEST(CharacterControllers, TurnAtTheActiveAnimationsFrameRateRightWinningOverLeft) {
    const struct {
        std::vector<const char *> messages;
        float turn;
    } kCases[] = {
        {{"Joy_Left"}, 0.036f},
        {{"Joy_Right"}, -0.036f},
        {{"Joy_Left", "Joy_Right"}, -0.036f},
        {{}, 0.0f},
    };
    for (const auto &c : kCases) {
        CharacterKit kit(kSeven);
        // Linked before the start, since the turn is measured by the frame rate of the active
        // animation, here "Stand".
        kit.Animation(0)->LinkToFrameRate(TRUE, 30);
        ZMBehavior *block = NewController(kit, kEnhanced);
        kit.Start(block);
        // One more frame lets "Stand" become the active animation instead of the next one. That is
        // why the messages go out in frame 2 and not in frame 1.
        kit.Frame();
        ASSERT_EQ(kit.Hero()->GetActiveAnimation(), kit.Animation(0));
        const float before = kit.Heading();
        for (const char *message : c.messages)
            kit.m_Recorder->SendAt(2, message, kit.Hero());
        kit.Frame();
        kit.Frame();
        EXPECT_NEAR(kit.Heading() - before, c.turn, 1e-5f) << c.messages.size();
    }
}

TEST(CharacterControllers, OffStopsTheAnimationProcessing) {
    CharacterKit kit(kSeven);
    ZMBehavior *block = NewController(kit, kSimple);
    kit.Start(block);
    ASSERT_TRUE(kit.Hero()->IsAutomaticProcess());
    // Input 1 is "Off". From then on the character's animations are no longer advanced
    // automatically.
    kit.Start(block, 1);
    EXPECT_FALSE(kit.Hero()->IsAutomaticProcess());
    EXPECT_EQ(kit.Result(block), 0);
}

std::vector<int32_t> Words(ZMBehavior *iBlock, int iLocal) {
    const int size = iBlock->GetLocalParameter(iLocal)->GetDataSize();
    // Rounds down to whole words, so a size that is no multiple of 4 loses its last bytes instead
    // of being read past its end.
    std::vector<int32_t> words(size / 4);
    std::memcpy(words.data(), iBlock->GetLocalParameterReadDataPtr(iLocal), words.size() * 4);
    return words;
}

// Builds the list the block should hold: the types of the first iCount joystick messages in order,
// then a 0 that ends it. The comparison works because asking for a registered name again gives the
// same type.
std::vector<int32_t> Types(ZMContext &ioContext, int iCount) {
    std::vector<int32_t> types;
    for (int i = 0; i < iCount; ++i)
        types.push_back(ioContext.GetMessageManager()->AddMessageType(Controllers::kJoystickMessageNames[i]));
    types.push_back(0);
    return types;
}

TEST(CharacterControllers, CallbacksKeepTheMessageTypesAndNeedAnOwner) {
    CharacterKit kit(kSeven);
    for (const auto &[name, count] : {std::pair{kSimple, 6}, std::pair{kEnhanced, 10}}) {
        // Made without a graph or character, so the block has no owner. Its types are nevertheless
        // in place right after creation: 7 words for the simple controller and 11 for the enhanced
        // one.
        ZMBehavior *block = ZMNewBlock(kit.Context(), FindDeclaration(name)->GetGuid(), name);
        EXPECT_EQ(Words(block, 0), Types(kit.Context(), count)) << name;
        for (ZMDWORD message : {ZMBEHAVIOR_CALLBACK_ATTACH, ZMBEHAVIOR_CALLBACK_DETACH})
            EXPECT_EQ(block->CallCallbackFunction(message), 0xA004) << name << " " << message;
        block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_DELETE);
        // A leading 0 makes the list read as empty after deletion, whatever follows it.
        EXPECT_EQ(Words(block, 0)[0], 0) << name;
        // A buffer too short for the types is filled again, never read past its end.
        const int32_t one = 7;
        block->SetLocalParameterValue(0, &one, sizeof(one));
        // The missing owner is still reported as 0xA004, but the types must have been filled in
        // before that return.
        EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD), 0xA004) << name;
        EXPECT_EQ(Words(block, 0), Types(kit.Context(), count)) << name;
    }
}

TEST(CharacterControllers, TheOwnerWaitsForMessagesWhileTheControllerIsAttached) {
    CharacterKit kit(kSeven);
    ZMBehavior *block = ZMNewBlock(kit.Context(), FindDeclaration(kSimple)->GetGuid(), kSimple);
    ZMCharacter *owner = kit.m_Kit.MakeCharacter("Other", "Root", {});
    ASSERT_FALSE(owner->IsWaitingForMessages());
    ZMBlockGraph graph(kit.Context());
    // The block goes into the graph first, so attaching the graph to the character is what gives
    // the block its owner.
    graph.Graph()->AddSubBehavior(block);
    graph.AttachTo(owner);
    EXPECT_TRUE(owner->IsWaitingForMessages());
    // Taking the script off the character has to undo what attaching did, or the character would
    // go on collecting messages with no controller to read them.
    owner->RemoveScript(graph.Graph()->GetID());
    EXPECT_FALSE(owner->IsWaitingForMessages());
}

} // namespace
