/*
 * Checks how a file header in memory is turned into a ZMFileHeaderInfo, and with it the load mode
 * conversion and the progress counter. Headers are built so that each word tells where it came
 * from, and records are filled with a pattern first, so that a field left unwritten shows.
 */
#include "engine/core/ZMFileHeaderInfo.h"
#include "engine/testing/ZMTestContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Two header parts whose every word differs: word w of part p holds p * 100 + w.
struct Header {
    DWORD words[16];
    Header(DWORD iVersion, DWORD iFirstWord5 = 0) {
        for (int i = 0; i < 16; ++i)
            words[i] = (i / 8 + 1) * 100 + i % 8;
        // These two words give up their numbers: word 4 is the version, and word 5 has to be 0 for
        // the header to be accepted.
        words[4] = iVersion;
        words[5] = iFirstWord5;
    }
};

ZMFileHeaderInfo Filled() {
    ZMFileHeaderInfo info;
    memset(&info, 0xAB, sizeof(info));
    return info;
}

TEST(ZMFileHeaderInfo, EachFieldTakesItsOwnWord) {
    Header header(8);
    ZMFileHeaderInfo info = Filled();
    ASSERT_EQ(ZMReadFileInfoFromMemory(sizeof(header) + 10, &header, &info), ZMERR_OK);
    // Listed in the order of the record's fields. The first, 205, is word 5 of the second part;
    // the sixth is the size passed in, 64 + 10 = 74, not one read from the header.
    const DWORD expected[14] = {205, 206, 106, 8,   103, sizeof(header) + 10, 203, 202, 204,
                                102, 107, 207, 200, 201};
    EXPECT_EQ(memcmp(&info, expected, sizeof(expected)), 0);
    EXPECT_NE(info.UnpackedDataSize, info.UnpackedHeaderSize);
}

TEST(ZMFileHeaderInfo, OldAndForeignHeadersReadAsZeros) {
    Header old(4);
    ZMFileHeaderInfo info = Filled();
    ASSERT_EQ(ZMReadFileInfoFromMemory(64, &old, &info), ZMERR_OK);
    EXPECT_EQ(info.FileVersion, 4u);
    EXPECT_EQ(info.EngineVersion, 103u);
    EXPECT_EQ(info.FirstVersionWord, 0u) << "no second part before version 5";
    EXPECT_EQ(info.UnpackedDataSize, 0u);
    EXPECT_EQ(info.FileSize, 64u);

    // The record still holds the values of the old header, so this also shows that they are
    // cleared.
    Header foreign(8, 1);
    ASSERT_EQ(ZMReadFileInfoFromMemory(64, &foreign, &info), ZMERR_OK);
    ZMFileHeaderInfo zeros = {};
    zeros.FileSize = 64;
    EXPECT_EQ(memcmp(&info, &zeros, sizeof(info)), 0) << "everything but the size is zero";
}

TEST(ZMFileHeaderInfo, ShortOrMissingDataLeavesTheRecord) {
    Header header(8);
    ZMFileHeaderInfo info = Filled();
    const ZMFileHeaderInfo before = info;
    // One byte less than the 64 of the two parts.
    EXPECT_EQ(ZMReadFileInfoFromMemory(63, &header, &info), ZMERR_INVALIDFILE);
    EXPECT_EQ(ZMReadFileInfoFromMemory(0, nullptr, &info), ZMERR_INVALIDPARAMETER) << "before the size";
    EXPECT_EQ(ZMReadFileInfoFromMemory(64, &header, nullptr), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(memcmp(&info, &before, sizeof(info)), 0);
}

TEST(ZMFileHeaderInfo, LoadModesBecomeActions) {
    // Modes 1 and 2 change places, and -1 gives the same action as 0.
    const int modes[] = {-1, 0, 1, 2, 3}, actions[] = {0, 0, 2, 1, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ZMConvertLoadMode(modes[i]), actions[i]) << modes[i];
}

TEST(ZMFileHeaderInfo, ProgressIsCountedAndReported) {
    // Without a context the steps are only counted.
    ZMLoadProgress alone;
    alone.TotalSteps = 7;
    ZMFileLoadProgress(alone);
    ZMFileLoadProgress(alone);
    EXPECT_EQ(alone.StepsDone, 2);

    ZMTestContext context;
    ZMLoadProgress progress;
    progress.TotalSteps = 7;
    progress.Context = &context;
    ZMFileLoadProgress(progress);
    ASSERT_EQ(context.GetUIRequests().size(), 1u);
    EXPECT_EQ(context.GetUIRequests()[0].Reason, 1u);
    EXPECT_EQ(context.GetUIRequests()[0].Param1, 1u);
    EXPECT_EQ(context.GetUIRequests()[0].Param2, 7u);
    EXPECT_EQ(context.GetUIRequests()[0].Param3, 0u);
}

} // namespace
