/*
 * Drives key polling from a script of steps, each a list of the keys held down. Queries look at
 * the current step, and only the waiting calls move to the next one, so a polling loop can be
 * tested without a keyboard. Past the last step no key is down.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr uint16_t kCtrl = inp::kVirtualKeyControl;
constexpr uint16_t kAlt = inp::kVirtualKeyAlt;

class HeadlessKeyPolling : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inp::SelectBackend(inp::Backend::Headless)); }
    // An empty script leaves no keys held for the next test.
    void TearDown() override { inp::ScriptKeyStates({}); }
};

TEST_F(HeadlessKeyPolling, EachWaitMovesTheScriptOneStepAndNoKeyIsDownAfterIt) {
    // The steps left go 3, 2, 1, 0 with the waits below, and a further wait stays at 0. The empty
    // middle step stands for a moment with no key held.
    inp::ScriptKeyStates({{kCtrl, 'R'}, {}, {kAlt}});
    EXPECT_TRUE(inp::IsKeyDown(kCtrl));
    EXPECT_TRUE(inp::IsKeyDown('R'));
    EXPECT_FALSE(inp::IsKeyDown(kAlt));
    EXPECT_TRUE(inp::AreKeysDown({kCtrl, 'R'}));
    EXPECT_FALSE(inp::AreKeysDown({kCtrl, kAlt}));
    EXPECT_TRUE(inp::IsKeyDown(kCtrl)) << "polling alone does not move the script";
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 3u);

    inp::WaitBetweenKeyPolls(10);
    EXPECT_FALSE(inp::IsKeyDown(kCtrl));
    inp::WaitBetweenKeyPolls(10);
    EXPECT_TRUE(inp::IsKeyDown(kAlt));
    inp::WaitBetweenKeyPolls(10);
    EXPECT_FALSE(inp::IsKeyDown(kAlt));
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 0u);
    inp::WaitBetweenKeyPolls(10);
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 0u);
}

TEST_F(HeadlessKeyPolling, WaitingForReleaseReturnsAtTheFirstStepWithoutTheKeys) {
    // Alt is still held in the second step, so the wait goes on until neither key is down. It
    // stops at the third step, leaving that one and the last, which makes two.
    inp::ScriptKeyStates({{kCtrl, kAlt}, {kAlt}, {'X'}, {kCtrl}});
    inp::WaitForKeysReleased({kCtrl, kAlt}, 10);
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 2u);
    EXPECT_TRUE(inp::IsKeyDown('X'));
    inp::WaitForKeysReleased({kAlt}, 10);
    EXPECT_EQ(inp::GetScriptedKeyStepsLeft(), 2u) << "nothing to wait for";
}

TEST_F(HeadlessKeyPolling, AScriptSetFromAnotherThreadIsSeen) {
    // The join comes before the query, so the script is certain to be set by then.
    std::thread([] { inp::ScriptKeyStates({{inp::kVirtualKeyF10}}); }).join();
    EXPECT_TRUE(inp::IsKeyDown(inp::kVirtualKeyF10));
}

} // namespace
