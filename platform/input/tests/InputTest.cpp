/*
 * Sends synthetic keys and mouse moves through the input module and checks where they end up. With
 * the headless back end they are recorded and fetched with TakeSentInput; with the SDL back end
 * they become events in SDL's queue and nothing is recorded. The back end is one setting shared by
 * the whole module, so the SDL fixture puts the headless one back after each test.
 */
#include "platform/input/input.h"
#include "platform/testing/DummyVideo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(HeadlessInput, RecordsWhatIsSentFromAnyThread) {
    ASSERT_TRUE(inp::SelectBackend(inp::Backend::Headless));
    EXPECT_TRUE(inp::SendKeyInput('A', 0, 0));
    // The thread is joined at once, which fixes this release as the second entry in the record.
    std::thread([] { EXPECT_TRUE(inp::SendKeyInput(0x0D, 0x1C, inp::kKeyEventKeyUp)); }).join();
    EXPECT_TRUE(inp::SendMouseInput(65535, 0, inp::kMouseEventMove | inp::kMouseEventAbsolute));
    EXPECT_FALSE(inp::SendMouseInput(5, -5, inp::kMouseEventMove)) << "relative moves are not offered";

    std::vector<inp::SentInput> sent = inp::TakeSentInput();
    // The refused relative move leaves no entry, so three of the four calls are recorded. Taking
    // them also empties the record, as the last check shows.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].kind, inp::SentInput::Kind::Key);
    EXPECT_EQ(sent[0].virtualKey, 'A');
    EXPECT_EQ(sent[0].flags, 0u);
    EXPECT_EQ(sent[1].virtualKey, 0x0D);
    EXPECT_EQ(sent[1].scanCode, 0x1C);
    EXPECT_EQ(sent[1].flags, inp::kKeyEventKeyUp);
    EXPECT_EQ(sent[2].kind, inp::SentInput::Kind::Mouse);
    EXPECT_EQ(sent[2].dx, 65535);
    EXPECT_EQ(sent[2].dy, 0);
    // Move is 0x0001 and absolute 0x8000, together 0x8001.
    EXPECT_EQ(sent[2].flags, 0x8001u);
    EXPECT_TRUE(inp::TakeSentInput().empty());
}

TEST(SdlInputWithoutSdl, IsRefused) {
    // The refusal can be seen only while SDL's event subsystem is not running, so that is asserted
    // first. The failed selection must leave the earlier back end in place.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    EXPECT_FALSE(inp::SelectBackend(inp::Backend::Sdl));
    EXPECT_EQ(inp::CurrentBackend(), inp::Backend::Headless);
}

class SdlInput : public DummyVideo {
protected:
    void SetUp() override {
        DummyVideo::SetUp();
        ASSERT_TRUE(inp::SelectBackend(inp::Backend::Sdl));
        // Events from starting the video are cleared out, so that Take finds only those sent by
        // the test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The input module leaves SDL before the base class shuts the video down.
        inp::SelectBackend(inp::Backend::Headless);
        DummyVideo::TearDown();
    }

    // Removes up to 16 events whose types lie between SDL_KEYDOWN and SDL_MOUSEMOTION; window
    // events fall outside that range and stay queued. SDL_PeepEvents gives -1 on an error, which
    // becomes an empty list.
    std::vector<SDL_Event> Take() {
        std::vector<SDL_Event> events(16);
        int count =
            SDL_PeepEvents(events.data(), int(events.size()), SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEMOTION);
        events.resize(count > 0 ? size_t(count) : 0);
        return events;
    }
};

TEST_F(SdlInput, KeysAndMovesJoinSdlsQueue) {
    EXPECT_TRUE(inp::SendKeyInput('A', 0, 0));
    std::thread([] { EXPECT_TRUE(inp::SendKeyInput(0x0D, 0, inp::kKeyEventKeyUp)); }).join();
    EXPECT_FALSE(inp::SendKeyInput(0x07, 0, 0)) << "a code no key gives";
    EXPECT_TRUE(inp::SendMouseInput(32768, 16384, inp::kMouseEventMove | inp::kMouseEventAbsolute));
    EXPECT_TRUE(inp::TakeSentInput().empty()) << "nothing is recorded";

    std::vector<SDL_Event> events = Take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, SDL_KEYDOWN);
    EXPECT_EQ(events[0].key.keysym.sym, SDLK_a);
    EXPECT_EQ(events[0].key.state, SDL_PRESSED);
    EXPECT_EQ(events[1].type, SDL_KEYUP);
    EXPECT_EQ(events[1].key.keysym.sym, SDLK_RETURN);
    EXPECT_EQ(events[1].key.state, SDL_RELEASED);
    ASSERT_EQ(events[2].type, SDL_MOUSEMOTION);
    // Absolute positions span the display in 65536 steps: 32768 is half its width and 16384 a
    // quarter of its height. The bounds are asked for, so the test holds for any display size.
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    EXPECT_EQ(events[2].motion.windowID, 0u) << "no window has the mouse";
    EXPECT_EQ(events[2].motion.x, display.x + display.w / 2);
    EXPECT_EQ(events[2].motion.y, display.y + display.h / 4);
}

} // namespace
