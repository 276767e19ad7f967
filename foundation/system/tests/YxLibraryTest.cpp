/*
 * Tests library start-up and shutdown together with small helpers for platform codes, rectangles,
 * sorting and path strings. Start-up fills process-wide state: the main thread's object, the
 * logger's category and listeners, the sine table and the quantizer factor. The first test checks
 * that state after each start-up, and that the main thread is forgotten after each shutdown. The
 * sort test feeds several key patterns through one helper, which checks order and stability while
 * it gathers the keys.
 */
#include "foundation/system/YxLibrary.h"
#include "foundation/images/YxBlitter.h"
#include "foundation/images/YxImageHelpers.h"
#include "foundation/log/YxLogger.h"
#include "foundation/math/YxTrigTables.h"
#include "foundation/system/YxOperatingSystem.h"
#include "foundation/system/YxProcessor.h"
#include "foundation/system/YxThread.h"
#include "platform/system/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The padding moves the key away from offset 0, so a sort that ignored the offset it is given
// would read the wrong bytes. The order field holds the insertion position and shows whether equal
// keys stay in sequence.
struct Record {
    char padding[3];
    DWORD key;
    int order;
};

// Sorts pointers, not records: the records stay where they are and the result is read through
// destination. The callers pass 0 as largest for keys of several bytes and 255 for keys that fit
// in one.
std::vector<DWORD> SortedKeys(std::vector<Record> &records, DWORD largest) {
    std::vector<void *> source, destination(records.size(), nullptr);
    for (Record &r : records)
        source.push_back(&r);
    YxRadixSort(source.data(), destination.data(), offsetof(Record, key), int(records.size()), largest);
    std::vector<DWORD> keys;
    for (size_t i = 0; i < destination.size(); ++i) {
        const Record *r = static_cast<const Record *>(destination[i]);
        if (i > 0) {
            const Record *before = static_cast<const Record *>(destination[i - 1]);
            EXPECT_TRUE(before->key < r->key || (before->key == r->key && before->order < r->order))
                << "ascending and stable at " << i;
        }
        keys.push_back(r->key);
    }
    return keys;
}

} // namespace

TEST(YxLibraryTest, StartUpAndShutdownRunTwice) {
    for (int round = 0; round < 2; ++round) {
        // A value other than 15 goes in first, so that the check after start-up proves the factor
        // was set again.
        YxSetQuantizerSamplingFactor(3);
        YxLibraryStartUp();
        EXPECT_EQ(YxGetQuantizerSamplingFactor(), 15);
        EXPECT_NE(YxGetProcessorDescription()[0], 0);
        EXPECT_NE(YxBlitter::Instance().Tables().Copy, nullptr);
        // The peak at 4096 is a quarter turn, so a full turn takes 16384 entries, with 8192 at
        // half a turn and 12288 at three quarters.
        EXPECT_FLOAT_EQ(YxSinTable[4096], 1.0f);
        EXPECT_FLOAT_EQ(YxSinTable[12288], -1.0f);
        EXPECT_NEAR(YxSinTable[8192], 0.0f, 1e-6f);
        // Entries past the full turn repeat the first quarter, so an index up to a quarter ahead
        // needs no wrapping. Every 97th entry is sampled.
        for (int k = 0; k < YX_SINTABLE_QUARTER; k += 97)
            EXPECT_EQ(YxSinTable[YX_SINTABLE_STEPS + k], YxSinTable[k]);

        YxThread *main = YxGetMainThread();
        ASSERT_NE(main, nullptr);
        EXPECT_STREQ(main->GetName().CStr(), "QJTMAINTHREAD");
        EXPECT_EQ(YxThread::GetCurrentThread(), main);
        EXPECT_EQ(YxThread::Find(sys::CurrentThread()), main);
        EXPECT_EQ(main->GetId(), sys::CurrentThreadId());
        EXPECT_TRUE(main->IsCreated());

        YxLogger *logger = YxLogger::Instance();
        EXPECT_EQ(YxLibraryLogCategory, logger->FindCategory("YxMath") + 1);
        EXPECT_STREQ(logger->GetCategoryName(YxLibraryLogCategory), "YxMath");
        YxLogListener *file = logger->GetListener("YxMath");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetKind(), YXFILELISTENER_GUID);
        EXPECT_EQ(file->GetLevelMask(), 31u);
        EXPECT_EQ(file->GetFlags(), 0u);
        EXPECT_EQ(file->GetTimeStampKind(), DWORD(YXLOG_STAMP_SHORT_MS));
        EXPECT_TRUE(file->AcceptsCategory(YxLibraryLogCategory));
        YxLogListener *debug = logger->GetListener("OUTPUTDEBUG LISTENER");
        ASSERT_NE(debug, nullptr);
        EXPECT_EQ(debug->GetKind(), YXDEBUGOUTPUTLISTENER_GUID);
        EXPECT_TRUE(debug->AcceptsCategory(YxLibraryLogCategory));

        YxLibraryShutdown();
        EXPECT_EQ(YxGetMainThread(), nullptr);
        EXPECT_EQ(YxThread::Find(sys::CurrentThread()), nullptr) << "the registry forgets the main thread";
    }
    // One more shutdown, with nothing started, must return without harm.
    YxLibraryShutdown();
}

TEST(YxLibraryTest, PlatformFollowsTheOperatingSystemCode) {
    // The plain numbers 16 and -3 must end as unknown, like YXOS_UNKNOWN itself.
    struct Case {
        int os;
        YX_PLATFORMINFO platform;
    } cases[] = {
        {YXOS_WIN31, YXPLATFORM_WINDOWS},   {YXOS_WIN98, YXPLATFORM_WINDOWS},
        {YXOS_WINXP, YXPLATFORM_WINDOWS},   {YXOS_MACOS9, YXPLATFORM_MAC},
        {YXOS_MACOSX, YXPLATFORM_MAC},      {YXOS_XBOX, YXPLATFORM_XBOX},
        {YXOS_LINUXX86, YXPLATFORM_LINUX},  {YXOS_WINCE1, YXPLATFORM_WINCE},
        {YXOS_WINCE3, YXPLATFORM_WINCE},    {YXOS_PSX2, YXPLATFORM_PSX2},
        {YXOS_UNKNOWN, YXPLATFORM_UNKNOWN}, {16, YXPLATFORM_UNKNOWN},
        {-3, YXPLATFORM_UNKNOWN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YxGetPlatformOfOs(c.os), c.platform) << c.os;
    EXPECT_EQ(YxGetPlatform(), YXPLATFORM_WINDOWS) << "the content is told it runs on Windows XP";
}

TEST(YxLibraryTest, PointInRectIncludesEveryEdge) {
    const YxRect rect(-10, 5, 20, 15);
    // Right and bottom belong to the rectangle too: with right at 20, x 20 is inside and 21 is
    // outside.
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 10, true},  {20, 15, true},   {-10, 5, true}, {21, 10, false},
        {0, 16, false}, {-11, 10, false}, {0, 4, false},  {20, 5, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(YxIsPointInRect(rect, YxPoint{c.x, c.y}), c.inside) << c.x << "," << c.y;
    }
}

TEST(YxLibraryTest, RadixSortOrdersByTheKeyAtItsOffset) {
    // The set bits lie in different bytes, so sorting by the low byte alone would leave 5 last.
    std::vector<Record> three = {{{}, 0x01000000, 0}, {{}, 5, 1}, {{}, 0x00010000, 2}};
    EXPECT_EQ(SortedKeys(three, 0), (std::vector<DWORD>{5, 0x00010000, 0x01000000}));

    // Stable among equal keys, with an odd and an even number of passes.
    std::vector<Record> many;
    // Every third key stays within 0 to 96 and the others move up by 8 bits: i = 1 gives 62,
    // stored as 62 * 256 = 15872. At most 193 different keys serve 300 records, so some repeat and
    // stability is put to the test.
    for (int i = 0; i < 300; ++i)
        many.push_back({{}, DWORD((i * 7919) % 97) << (i % 3 == 0 ? 0 : 8), i});
    std::vector<DWORD> keys = SortedKeys(many, 0);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    std::vector<Record> bytes;
    for (int i = 0; i < 50; ++i)
        bytes.push_back({{}, DWORD((i * 37) % 11), i});
    keys = SortedKeys(bytes, 255);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Keys with the top bit set must sort as unsigned; a signed comparison would put 0x80000000
    // before 0.
    std::vector<Record> top = {{{}, 0xFFFFFFFF, 0}, {{}, 0, 1}, {{}, 0x80000000, 2}, {{}, 0xFFFFFFFF, 3}};
    EXPECT_EQ(SortedKeys(top, 0), (std::vector<DWORD>{0, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST(YxLibraryTest, PathHelpers) {
    // A colon becomes a backslash unless a backslash already follows it: "C:\a" keeps its colon,
    // while "C:/x" loses it and ends with two backslashes before the x.
    struct Case {
        const char *path;
        const char *windows;
    } cases[] = {
        {"C:\\a/b:c", "C:\\a\\b\\c"}, {"a:b", "a\\b"}, {"C:/x", "C\\\\x"},
        {"/usr/lib", "\\usr\\lib"},   {"", ""},        {"d:\\", "d:\\"},
    };
    for (const Case &c : cases) {
        XString path(c.path);
        YxMakeWindowsPath(path);
        EXPECT_STREQ(path.CStr(), c.windows) << c.path;
    }
    XString folder("data");
    // Called twice on purpose: the helper appends without looking at the last character, so two
    // backslashes result.
    YxAddBackslash(folder);
    YxAddBackslash(folder);
    EXPECT_STREQ(folder.CStr(), "data\\\\");
}
