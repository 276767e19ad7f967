/*
 * Feeds scripted key events to the input manager and checks what it answers frame by frame.
 * BeginFrame runs PreProcess, which reads the events pushed so far, and EndFrame runs PostProcess,
 * after which a key released in that frame is up. Events are therefore pushed before BeginFrame,
 * and device settings are changed before the manager is made where a test depends on them. Time
 * moves through Advance on the fixture's fake clock, so stamps and repetition times are compared
 * exactly.
 */
#include "InputFixture.h"

#include <vector>

namespace {

constexpr ZMDWORD kA = 0x1E;
constexpr ZMDWORD kSpace = 0x39;

using KeyboardTest = InputFixture;

// One frame's events with the answers expected for kA: down and toggled are read between
// BeginFrame and EndFrame, upAfterFrame once EndFrame has run.
struct KeyFrame {
    std::vector<std::pair<ZMDWORD, bool>> events; // key, pressed
    bool down;
    bool toggled;
    bool upAfterFrame;
};

// Press and release are separate facts about a key. A release leaves the key down until EndFrame,
// so a press and release read together give down and toggled at once, while a release without a
// press gives toggled alone.
TEST_F(KeyboardTest, FramesOfPressesAndReleases) {
    const struct {
        const char *name;
        std::vector<KeyFrame> frames;
    } cases[] = {
        {"pressed and released in one frame", {{{{kA, true}, {kA, false}}, true, true, true}}},
        {"held over frames, then released",
         {{{{kA, true}}, true, false, false}, {{}, true, false, false}, {{{kA, false}}, true, true, true}}},
        {"a release whose press was never read", {{{{kA, false}}, false, true, true}}},
    };
    // One manager serves the whole table, so each case has to end with kA up for the next to start
    // clean.
    DX5InputManager *input = Start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int frame = 0;
        for (const KeyFrame &f : c.frames) {
            SCOPED_TRACE(frame++);
            for (auto [key, pressed] : f.events)
                inp::PushKey(key, pressed);
            BeginFrame();
            EXPECT_EQ(input->IsKeyDown(kA), BOOL(f.down));
            EXPECT_EQ(input->IsKeyToggled(kA), BOOL(f.toggled));
            EndFrame();
            EXPECT_EQ(input->IsKeyUp(kA), BOOL(f.upAfterFrame));
            Advance(16);
        }
    }
}

// The same optional argument has two meanings: IsKeyDown stores the time of the press,
// IsKeyToggled the time the key was held.
TEST_F(KeyboardTest, TheToggledStampIsTheHeldTime) {
    DX5InputManager *input = Start();
    inp::PushKey(kA, true);
    BeginFrame();
    ZMDWORD pressedAt = 0;
    ASSERT_TRUE(input->IsKeyDown(kA, &pressedAt));
    EXPECT_EQ(pressedAt, ZMInputClock());
    EndFrame();
    Advance(250);
    // Pushed after the clock has moved by 250, with no further advance before the read, so the
    // held time is exactly 250.
    inp::PushKey(kA, false);
    BeginFrame();
    ZMDWORD held = 0;
    ASSERT_TRUE(input->IsKeyToggled(kA, &held));
    EXPECT_EQ(held, 250u);
}

TEST_F(KeyboardTest, TheBufferTellsPressesReleasesAndNothingBeyondItsCount) {
    DX5InputManager *input = Start();
    EXPECT_EQ(input->GetNumberOfKeyInBuffer(), 0) << "no phantom records before the first frame";
    inp::PushKey(kA, true);
    inp::PushKey(kSpace, false);
    BeginFrame();
    ASSERT_EQ(input->GetNumberOfKeyInBuffer(), 2);
    // The stamp starts at 1 so that a clock still at 0 can't pass for a stamp that was not
    // written.
    ZMDWORD key = 0, stamp = 1;
    // The result tells the kind of record: 1 for a press, 2 for a release, 0 for an index outside
    // the buffer.
    EXPECT_EQ(input->GetKeyFromBuffer(0, key, &stamp), 1);
    EXPECT_EQ(key, kA);
    EXPECT_EQ(stamp, ZMInputClock());
    EXPECT_EQ(input->GetKeyFromBuffer(1, key), 2);
    EXPECT_EQ(key, kSpace);
    // A value that neither pushed key has, to show that a refused index writes nothing.
    key = 77;
    EXPECT_EQ(input->GetKeyFromBuffer(2, key), 0);
    EXPECT_EQ(input->GetKeyFromBuffer(-1, key), 0);
    EXPECT_EQ(key, 77u) << "the key is left untouched";
    // Codes run up to 255; 256 is answered FALSE by both questions, so not being down does not
    // imply being up here.
    EXPECT_FALSE(input->IsKeyDown(256));
    EXPECT_FALSE(input->IsKeyUp(256));
}

TEST_F(KeyboardTest, WithoutAKeyboardThereAreNoRecords) {
    Devices().keyboardPresent = false;
    DX5InputManager *input = Start();
    BeginFrame();
    EXPECT_FALSE(input->IsKeyboardAttached());
    EXPECT_EQ(input->GetNumberOfKeyInBuffer(), 0);
    ZMDWORD key = 5;
    EXPECT_EQ(input->GetKeyFromBuffer(0, key), 0);
    // Key 0 is a valid code, so without a device it is answered from the empty state as up.
    EXPECT_TRUE(input->IsKeyUp(0));
}

// A failed read is answered by one acquire and one more read. With a single scripted failure the
// press still arrives in the same frame; with two, the retry fails as well and the frame stays
// empty.
TEST_F(KeyboardTest, ALostKeyboardIsAcquiredAndReadAgain) {
    DX5InputManager *input = Start();
    inp::PushKey(kA, true);
    Devices().keyboard.failures = {inp::Result::InputLost};
    // Taken after Start, so acquisitions made while starting don't count.
    const int acquired = Devices().keyboard.acquireCount;
    BeginFrame();
    EXPECT_TRUE(input->IsKeyDown(kA));
    EXPECT_EQ(Devices().keyboard.acquireCount, acquired + 1);
    EndFrame();

    inp::PushKey(kA, false);
    Devices().keyboard.failures = {inp::Result::NotAcquired, inp::Result::NotAcquired};
    BeginFrame();
    EXPECT_EQ(input->GetNumberOfKeyInBuffer(), 0) << "a second failure leaves the frame without events";
    EXPECT_FALSE(input->IsKeyToggled(kA));
}

// The expected values fit a delay of (setting + 1) × 250 and an interval of 1000 / (speed + 2.5),
// cut to an integer: speed 10 gives 80, and speed 31 gives 29.85, so 29. An unknown setting gives
// the same 500 and 29 as the pair 1 and 31.
TEST_F(KeyboardTest, RepetitionTimingComesFromTheSystemOrItsDefaults) {
    const struct {
        bool known;
        uint32_t delay, speed;
        ZMDWORD expectedDelay, expectedInterval;
    } cases[] = {
        {false, 0, 0, 500, 29},
        {true, 1, 31, 500, 29},
        {true, 0, 0, 250, 400},
        {true, 3, 10, 1000, 80},
    };
    for (const auto &c : cases) {
        inp::ResetHeadless();
        Devices().repeatKnown = c.known;
        Devices().repeatDelay = c.delay;
        Devices().repeatSpeed = c.speed;
        // Made directly after the settings are scripted, and destroyed at the end of the pass, so
        // each case gets a manager of its own.
        DX5InputManager input(&Context());
        EXPECT_EQ(input.GetRepetitionDelay(), c.expectedDelay);
        EXPECT_EQ(input.GetRepetitionInterval(), c.expectedInterval);
    }
}

// The repeated presses a frame at time `now` gets, by the rule: the k-th
// repetition (stamped press + k × interval) is due once more than delay +
// k × interval have passed since the press.
std::vector<ZMDWORD> DueRepetitions(ZMDWORD iPress, ZMDWORD iNow, int &ioDone, int iRoom) {
    std::vector<ZMDWORD> due;
    // The difference is taken in 64 signed bits because it is negative until the delay has passed.
    // At 529 after the press, 29 > 29 fails; at 530 the first repetition is due, stamped press +
    // 29.
    while (int64_t(iNow) - iPress - 500 > int64_t(ioDone + 1) * 29) {
        ++ioDone;
        // A repetition without room is still counted as done, so it is dropped and not delivered
        // in a later frame.
        if (int(due.size()) < iRoom)
            due.push_back(iPress + ZMDWORD(ioDone) * 29);
    }
    return due;
}

TEST_F(KeyboardTest, HeldKeysRepeatInTheBufferOnly) {
    DX5InputManager *input = Start();
    input->EnableKeyboardRepetition();
    ASSERT_TRUE(input->IsKeyboardRepetitionEnabled());
    inp::PushKey(kA, true);
    const ZMDWORD press = ZMInputClock();
    int done = 0;
    // The sums reach 529 and 530, either side of the first repetition. The last step goes from 634
    // to 3634: four repetitions are done by then and 108 are due, so 104 compete for 64 places.
    const double frames[] = {0, 16, 300, 200, 13, 1, 16, 16, 16, 16, 40, 3000};
    for (double step : frames) {
        Advance(step);
        SCOPED_TRACE(ZMInputClock() - press);
        BeginFrame();
        // The real press is in the buffer in the first frame alone, where the step is 0. It takes
        // index 0 and leaves 63 places for repetitions.
        const int real = ZMInputClock() == press ? 1 : 0;
        std::vector<ZMDWORD> expected = DueRepetitions(press, ZMInputClock(), done, 64 - real);
        ASSERT_EQ(input->GetNumberOfKeyInBuffer(), int(expected.size()) + real);
        for (size_t i = 0; i < expected.size(); ++i) {
            ZMDWORD key = 0, stamp = 0;
            EXPECT_EQ(input->GetKeyFromBuffer(int(i) + real, key, &stamp), 1);
            EXPECT_EQ(key, kA);
            EXPECT_EQ(stamp, expected[i]);
        }
        // Repetitions show up as buffer records; the key's state stays plainly down.
        EXPECT_EQ(input->GetKeyboardStateArray()[kA], ZM_KEY_DOWN);
        EndFrame();
    }
    EXPECT_EQ(input->GetNumberOfKeyInBuffer(), 64) << "the stall fills the buffer and no more";
}

TEST_F(KeyboardTest, PauseEmptiesEverythingUntilResumed) {
    DX5InputManager *input = Start();
    inp::PushKey(kA, true);
    BeginFrame();
    EndFrame();
    input->Pause(TRUE);
    // A second pause changes nothing and logs nothing, which the two expected texts at the end
    // confirm.
    input->Pause(TRUE);
    for (int frame = 0; frame < 2; ++frame) {
        inp::PushKey(kSpace, true);
        BeginFrame();
        EXPECT_TRUE(input->IsKeyUp(kA));
        EXPECT_TRUE(input->IsKeyUp(kSpace));
        EXPECT_EQ(input->GetNumberOfKeyInBuffer(), 0);
        EndFrame();
    }
    input->Pause(FALSE);
    // Pushed again after resuming, so the test doesn't depend on what became of presses made
    // during the pause.
    inp::PushKey(kSpace, true);
    BeginFrame();
    EXPECT_TRUE(input->IsKeyDown(kSpace));
    EXPECT_EQ(m_Log.GetTexts(),
              (std::vector<std::string>{"InPutManager Paused\n", "InPutManager Un-Paused\n"}));
}

// Names are looked up without regard to case and given back in their own spelling; an unknown name
// gives key 0.
TEST_F(KeyboardTest, KeyNamesAndCharacters) {
    DX5InputManager *input = Start();
    XString name("sPaCe");
    EXPECT_EQ(input->GetKeyFromName(name), kSpace);
    name = "No Such Key";
    EXPECT_EQ(input->GetKeyFromName(name), 0u);
    input->GetKeyName(kSpace, name);
    EXPECT_STREQ(name.CStr(), "Space");
    EXPECT_EQ(input->GetKeyChar(kA), 'a');
    // The character depends on the keys read in the frame: with 0x2A down, kA gives 'A' instead of
    // 'a'.
    inp::PushKey(0x2A, true);
    BeginFrame();
    EXPECT_EQ(input->GetKeyChar(kA), 'A') << "the key flags stand for the keyboard state";
}

TEST_F(KeyboardTest, TheKeyboardKeyTypeConvertsNamesAndScanCodes) {
    Start();
    ZMParameter *key = m_Parameters.Make<ZMParameterLocal>(ZM_KEYBOARDKEY_GUID);
    // TRUE parses the text into the parameter and returns 0; FALSE writes the key's name and
    // returns its size with the terminator, 6 for "Space".
    ZMPARAMETERSTRINGFUNCTION convert = key->GetTypeDesc()->m_StringFunction;
    ASSERT_NE(convert, nullptr);
    char text[64] = "SPACE";
    EXPECT_EQ(convert(key, text, TRUE), 0);
    ZMDWORD value = 0;
    key->GetValue(&value);
    EXPECT_EQ(value, kSpace);

    // Filled with 'x' so that the string comparison also proves the terminator was written.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(convert(key, text, FALSE), 6);
    EXPECT_STREQ(text, "Space");
    // Without a buffer the size is still returned, which lets a caller measure first.
    EXPECT_EQ(convert(key, nullptr, FALSE), 6);

    std::strcpy(text, "Unknown");
    // The parameter held kSpace, so reading 0 shows that an unknown name overwrites the old value.
    convert(key, text, TRUE);
    key->GetValue(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(convert(nullptr, text, FALSE), 0);
    m_Parameters.Release(key);
}

} // namespace
