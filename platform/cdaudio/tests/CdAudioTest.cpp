/*
 * Scripts a disc, opens the headless drive on it and checks the answers to plays along with the
 * command log. The script is shared by the whole process, so the test resets it first.
 */
#include "platform/cdaudio/cdaudio_headless.h"

#include <gtest/gtest.h>

namespace {

TEST(CdAudioTest, TheScriptedDrivePlaysOnlyPlacesOnItsDisc) {
    cda::SelectBackend(cda::Backend::Headless);
    cda::headless::Reset();
    cda::headless::TheScript().trackFrames = {750, 1500, 3000};
    std::unique_ptr<cda::Drive> drive = cda::OpenDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetTrackCount(), 3);
    const struct {
        cda::Place from, to;
        bool played;
    } cases[] = {
        {{3, 0}, {4, 0}, true},     {{1, 750}, {2, 10}, true}, {{0, 0}, {1, 0}, false},
        {{2, 1501}, {3, 0}, false}, {{3, 0}, {5, 0}, false},   {{3, 0}, {4, 1}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(drive->Play(c.from, c.to), c.played) << c.from.track << ":" << c.from.frames;
    // Entry 0 is the "open" noted when the drive was made.
    EXPECT_EQ(cda::headless::TheScript().commands[1], "play 3:0-4:0");
    // The drive must be destroyed before "close" is noted; the script outlives it.
    drive.reset();
    EXPECT_EQ(cda::headless::TheScript().commands.back(), "close");
    cda::headless::TheScript().drivePresent = false;
    EXPECT_EQ(cda::OpenDrive(), nullptr);
}

} // namespace
