/*
 * Checks the message recorder over real frames, once with sends it scripts itself and once with a
 * message sent from outside between two frames. In both tests the recorder is created before the
 * loop runs its first frame, so its frame numbers agree with the number of frames run.
 */
#include "engine/testing/blocks/ZMMessageRecorder.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"

#include <gtest/gtest.h>

namespace {

TEST(ZMMessageRecorder, AScriptedSendIsRecordedInItsFrame) {
    ZMBlockTestContext kit;
    ZMBeObject *hero = kit.MakeObject("Hero");
    ZMBeObject *guide = kit.MakeObject("Guide");
    auto *recorder = new ZMMessageRecorder(&kit.Context());
    recorder->SendAt(3, "Joy_Up", hero, guide);
    recorder->SendAt(3, "Joy_Down", guide);
    ZMFrameLoop(kit.Context(), kit.Clock()).Run(5);
    // Five frames are numbered 0 to 4.
    EXPECT_EQ(recorder->GetFrame(), 4);
    for (int frame : {0, 1, 2, 4})
        EXPECT_TRUE(recorder->NamesAt(frame).empty()) << frame;
    EXPECT_EQ(recorder->NamesAt(3), (std::vector<std::string>{"Joy_Up", "Joy_Down"}));
    ASSERT_EQ(recorder->GetMessages().size(), 2u);
    const ZMRecordedMessage &up = recorder->GetMessages()[0];
    EXPECT_EQ(up.recipient, hero);
    EXPECT_EQ(up.sender, guide->GetID());
    // The second send named no sender, which is recorded as id 0.
    EXPECT_EQ(recorder->GetMessages()[1].sender, 0u);
}

TEST(ZMMessageRecorder, AMessageThatReachesAGroupIsNotedOnce) {
    ZMBlockTestContext kit;
    ZMBeObject *a = kit.MakeObject("A");
    ZMBeObject *b = kit.MakeObject("B");
    ZMGroup *team = kit.MakeGroup("Team", {a, b});
    auto *recorder = new ZMMessageRecorder(&kit.Context());
    ZMFrameLoop loop(kit.Context(), kit.Clock());
    // Uses up frame 0, so the message sent below is delivered and noted in frame 1.
    loop.Frame();
    ZMMessageManager *messages = kit.Context().GetMessageManager();
    messages->SendMessageToGroup(messages->AddMessageType("Gather"), team);
    loop.Frame();
    // Both members receive the message, but it is one message object, so a single name is expected
    // rather than two.
    EXPECT_EQ(recorder->NamesAt(1), std::vector<std::string>{"Gather"});
}

} // namespace
