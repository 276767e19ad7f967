/*
 * Drives the logger through its public calls and checks what reaches the listeners, standard
 * output, standard error and files. A recording listener, registered as a kind of its own, keeps
 * each message along with the line that BuildLine makes of it. The fixture gives each test a fresh
 * logger with two known categories, so ids and buffer size start from the same state; only the
 * YxLoggerInstance test uses the shared logger. File tests name a scratch folder, the program's
 * folder or a folder that cannot be made.
 */
#include "foundation/log/YxLogger.h"
#include "foundation/files/YxOutputFile.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr ZMGUID kRecordingKind{0x0BADF00D, 0x12345678};

struct Received {
    int category;
    int severity;
    // Kept for comparing addresses only. It points into the logger's buffer, which the next report
    // overwrites or replaces, so the characters are copied into text.
    const char *textPointer;
    std::string text;
    std::string line;
};

// Keeps every message it is handed, with the line a listener builds for it.
class RecordingListener : public YxLogListener {
public:
    using YxLogListener::YxLogListener;
    // Matches the creator signature the logger expects. The logger takes over the new object and
    // deletes it.
    static YxLogListener *Create(const char *iName) { return new RecordingListener(iName); }

    ZMGUID GetKind() const override { return kRecordingKind; }
    void Write(int iCategory, int iSeverity, int iLine, const char *iFile, const char *iText) override {
        XString line;
        BuildLine(line, iCategory, iSeverity, iLine, iFile, iText);
        // iText is passed twice on purpose: once as the address, once to be copied into the
        // string.
        received.push_back({iCategory, iSeverity, iText, iText, line.CStr()});
    }
    // Makes the protected GetTimeStamp reachable, so stamps can be checked without sending a
    // message.
    std::string Stamp() { return GetTimeStamp().CStr(); }

    std::vector<Received> received;
};

// A logger with the recording kind and the categories "YxMath" (1) and "ZM2" (2).
class YxLoggerTest : public testing::Test {
protected:
    YxLoggerTest() {
        m_Log.RegisterListenerKind(kRecordingKind, RecordingListener::Create);
        // The order fixes the ids the tests rely on: the first name gets 1, the second 2.
        m_Log.RegisterCategory("YxMath");
        m_Log.RegisterCategory("ZM2");
    }
    RecordingListener *Attach(const char *name, int category, DWORD mask = 31) {
        // The cast holds because AttachListener returns null when the name belongs to another
        // kind. The logger owns the result, so tests must not delete it. The default mask 31 is
        // the sum of the five severities, 1 + 2 + 4 + 8 + 16.
        auto *listener =
            static_cast<RecordingListener *>(m_Log.AttachListener(kRecordingKind, name, category));
        if (listener)
            listener->SetLevelMask(mask);
        return listener;
    }
    void Report(int category, int severity, const char *text) {
        // Passing the text through "%s" keeps percent signs in it literal. The fixed source is
        // what later shows up as c.cpp:12.
        m_Log.SetSource(category, severity, 12, "a\\b\\c.cpp")->Report("%s", text);
    }

    YxLogger m_Log;
};

// The text with every digit shown as '#'.
std::string Shape(std::string text) {
    for (char &c : text)
        if (c >= '0' && c <= '9')
            c = '#';
    return text;
}

} // namespace

TEST(YxLoggerSeverity, NamesOfTheFiveSeverities) {
    EXPECT_STREQ(YxGetSeverityName(YXLOG_DEBUG), "DEBUG");
    EXPECT_STREQ(YxGetSeverityName(YXLOG_TRACE), "TRACE");
    EXPECT_STREQ(YxGetSeverityName(YXLOG_ERROR), "ERROR");
    EXPECT_STREQ(YxGetSeverityName(YXLOG_WARNING), "WARNING");
    EXPECT_STREQ(YxGetSeverityName(YXLOG_INFO), "INFO");
    // 3 is DEBUG and TRACE together; a combination has no name of its own.
    EXPECT_STREQ(YxGetSeverityName(3), "");
    EXPECT_STREQ(YxGetSeverityName(0), "");
}

TEST_F(YxLoggerTest, CategoriesAreNumberedFromOne) {
    // The fixture has already added this name, so asking again returns the existing id instead of
    // a new one.
    EXPECT_EQ(m_Log.RegisterCategory("YxMath"), 1);
    EXPECT_EQ(m_Log.RegisterCategory("ZM2"), 2);
    EXPECT_EQ(m_Log.RegisterCategory("zm2"), 3) << "names are case-sensitive";
    EXPECT_EQ(m_Log.RegisterCategory(""), -1);
    EXPECT_EQ(m_Log.RegisterCategory(nullptr), -1);
    EXPECT_EQ(m_Log.FindCategory("YxMath"), 0);
    EXPECT_EQ(m_Log.FindCategory("ZM2"), 1);
    EXPECT_EQ(m_Log.FindCategory("Other"), -1);
    EXPECT_EQ(m_Log.FindCategory(nullptr), -1);
    EXPECT_STREQ(m_Log.GetCategoryName(1), "YxMath");
    EXPECT_EQ(m_Log.GetCategoryName(0), nullptr);
    // The empty and null names added nothing, so three categories exist and 4 is the first id past
    // the end.
    EXPECT_EQ(m_Log.GetCategoryName(4), nullptr);
}

TEST_F(YxLoggerTest, AKindIsRegisteredOnce) {
    EXPECT_EQ(m_Log.RegisterListenerKind(kRecordingKind, YxConsoleListener::Create), 0);
    EXPECT_EQ(m_Log.RegisterListenerKind(YXFILELISTENER_GUID, RecordingListener::Create), 0);
    // Shows that the refused call left the first creator in place: with the console's creator the
    // kind would differ.
    EXPECT_EQ(m_Log.AttachListener(kRecordingKind, "r", 1)->GetKind(), kRecordingKind);
    // Attaching opens no file, since the file listener waits for its first message.
    EXPECT_EQ(m_Log.AttachListener(YXFILELISTENER_GUID, "f", 1)->GetKind(), YXFILELISTENER_GUID);
    EXPECT_EQ(m_Log.RegisterListenerKind(ZMGUID(1, 2), RecordingListener::Create), 1);
}

TEST_F(YxLoggerTest, AttachingMakesOrExtendsAListenerOfOneKind) {
    EXPECT_EQ(m_Log.AttachListener(ZMGUID(7, 7), "unknown", 1), nullptr);
    // A failed attachment must not leave an entry under the name.
    EXPECT_EQ(m_Log.GetListener("unknown"), nullptr);

    YxLogListener *debug = m_Log.AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "OUTPUTDEBUG LISTENER", 1);
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetKind(), YXDEBUGOUTPUTLISTENER_GUID);
    EXPECT_STREQ(debug->GetName().CStr(), "OUTPUTDEBUG LISTENER");
    // The name is looked up before the kind, so a name in use by another kind is refused even
    // though the requested kind exists.
    EXPECT_EQ(m_Log.AttachListener(YXFILELISTENER_GUID, "OUTPUTDEBUG LISTENER", 2), nullptr);
    EXPECT_FALSE(debug->AcceptsCategory(2)) << "a refused attachment changes nothing";

    EXPECT_EQ(m_Log.AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "OUTPUTDEBUG LISTENER", 2), debug);
    EXPECT_TRUE(debug->AcceptsCategory(1));
    EXPECT_TRUE(debug->AcceptsCategory(2));
    EXPECT_EQ(m_Log.GetListener("OUTPUTDEBUG LISTENER"), debug);
    // These are the settings of a new listener: every severity accepted, no stamp and no flags.
    EXPECT_EQ(debug->GetLevelMask(), 31u);
    EXPECT_EQ(debug->GetTimeStampKind(), 0u);
    EXPECT_EQ(debug->GetFlags(), 0u);

    EXPECT_EQ(m_Log.RemoveListener("OUTPUTDEBUG LISTENER"), 1);
    EXPECT_EQ(m_Log.RemoveListener("OUTPUTDEBUG LISTENER"), 0);
    EXPECT_EQ(m_Log.GetListener("OUTPUTDEBUG LISTENER"), nullptr);
}

TEST_F(YxLoggerTest, AMessageReachesExactlyTheListenersThatTakeIt) {
    RecordingListener *all = Attach("all", 1);
    // The mask is 1 | 2 | 4 = 7, so a warning (8) is held back. DEBUG | INFO is 17 and passes
    // because 17 & 7 = 1.
    RecordingListener *severe = Attach("severe", 1, YXLOG_DEBUG | YXLOG_TRACE | YXLOG_ERROR);
    RecordingListener *engine = Attach("engine", 2);
    struct Case {
        int category, severity;
        std::vector<RecordingListener *> reached;
    };
    const Case cases[] = {
        {1, YXLOG_WARNING, {all}},
        {1, YXLOG_ERROR, {all, severe}},
        {1, YXLOG_DEBUG | YXLOG_INFO, {all, severe}},
        {2, YXLOG_ERROR, {engine}},
        {3, YXLOG_ERROR, {}},
        {1, 0, {}},
    };
    for (const Case &c : cases) {
        // Emptied before each case, so the sizes below count that case's message alone.
        for (RecordingListener *l : {all, severe, engine})
            l->received.clear();
        Report(c.category, c.severity, "message");
        for (RecordingListener *l : {all, severe, engine}) {
            bool expected = std::find(c.reached.begin(), c.reached.end(), l) != c.reached.end();
            ASSERT_EQ(l->received.size(), expected ? 1u : 0u)
                << l->GetName().CStr() << " category " << c.category << " severity " << c.severity;
            if (expected) {
                EXPECT_EQ(l->received[0].category, c.category);
                EXPECT_EQ(l->received[0].severity, c.severity);
                EXPECT_EQ(l->received[0].text, "message");
            }
        }
    }
}

TEST_F(YxLoggerTest, TheTextIsFormattedOnceForAllListeners) {
    RecordingListener *first = Attach("first", 1);
    RecordingListener *second = Attach("second", 1);
    // Arguments of two types show that the listeners get the finished text, not the format.
    m_Log.SetSource(1, YXLOG_INFO, 1, "x.cpp")->Report("%d apples and %s", 3, "pears");
    ASSERT_EQ(first->received.size(), 1u);
    ASSERT_EQ(second->received.size(), 1u);
    EXPECT_EQ(first->received[0].text, "3 apples and pears");
    // Equal addresses mean both listeners were handed the same buffer, with no second formatting
    // or copy between them.
    EXPECT_EQ(first->received[0].textPointer, second->received[0].textPointer);
}

TEST_F(YxLoggerTest, TheFormatBufferGrowsByDoublingAndStays) {
    std::string thousand(1000, 'x');
    Report(1, YXLOG_INFO, thousand.c_str());
    // Dispatch returns before formatting when the listener table is empty, so even a long text
    // leaves the buffer at its first size.
    EXPECT_EQ(m_Log.GetFormatBufferSize(), 256) << "nothing is formatted without listeners";

    RecordingListener *listener = Attach("all", 1);
    Report(1, YXLOG_INFO, thousand.c_str());
    // 256 and 512 are too small for 1000 characters plus the terminator; 1024 is the first size
    // that fits.
    EXPECT_EQ(m_Log.GetFormatBufferSize(), 1024);
    EXPECT_EQ(listener->received.back().text, thousand);
    Report(1, YXLOG_INFO, "short");
    EXPECT_EQ(m_Log.GetFormatBufferSize(), 1024);
    EXPECT_EQ(listener->received.back().text, "short");

    std::string huge(20000, 'y');
    Report(1, YXLOG_INFO, huge.c_str());
    // From 1024 the buffer doubles through 2048, 4096 and 8192 to 16384, where growth ends. One
    // byte goes to the terminator, leaving 16383 characters of the 20000.
    EXPECT_EQ(m_Log.GetFormatBufferSize(), 16384);
    EXPECT_EQ(listener->received.back().text, huge.substr(0, YxLogger::kMaxTextLength));
}

TEST_F(YxLoggerTest, LinesNameCategorySeverityAndSource) {
    struct Case {
        int category, severity;
        DWORD flags;
        const char *file;
        int line;
        const char *expected;
    };
    const Case cases[] = {
        {1, YXLOG_WARNING, 0, "a\\b\\c.cpp", 12, "[YxMath] [WARNING] : text\n"},
        {0, YXLOG_DEBUG, 0, "a\\b\\c.cpp", 12, "[DEBUG] : text\n"},
        {2, 3, 0, "a\\b\\c.cpp", 12, "[ZM2] [] : text\n"},
        {1, YXLOG_ERROR, YXLOG_FLAG_SOURCE, "a\\b\\c.cpp", 12, "[YxMath] [ERROR] [c.cpp:12] : text\n"},
        {1, YXLOG_TRACE, YXLOG_FLAG_SOURCE, "/src/foundation/YxMath.cpp", 7,
         "[YxMath] [TRACE] [YxMath.cpp:7] : text\n"},
        {1, YXLOG_INFO, YXLOG_FLAG_SOURCE, "plain.cpp", 0, "[YxMath] [INFO] [plain.cpp:0] : text\n"},
    };
    // Subscribing to 0, which names no category, lets the second case through and shows a line
    // without the category bracket.
    RecordingListener *listener = Attach("all", 0);
    // The same listener is extended twice, so one object receives the cases of all three ids.
    for (int category : {1, 2})
        m_Log.AttachListener(kRecordingKind, "all", category);
    for (const Case &c : cases) {
        // Flags are read while each line is built, so a change applies from the next message on.
        listener->SetFlags(c.flags);
        m_Log.SetSource(c.category, c.severity, c.line, c.file)->Report("text");
        ASSERT_FALSE(listener->received.empty());
        EXPECT_EQ(listener->received.back().line, c.expected);
        listener->received.clear();
    }
}

TEST_F(YxLoggerTest, TimeStampsHaveTheirShapes) {
    RecordingListener *listener = Attach("all", 1);
    struct Case {
        DWORD kind;
        const char *shape;
    };
    const Case cases[] = {
        {YXLOG_STAMP_NONE, ""},
        {YXLOG_STAMP_ELAPSED, "##h ##m ##s ###ms"},
        {2, ""},
        {YXLOG_STAMP_SHORT_MS, "##/##/## ##:##:##:###"},
        {YXLOG_STAMP_LONG, "##/##/#### ##:##:##"},
        {YXLOG_STAMP_LONG_MS, "##/##/#### ##:##:##:###"},
        {YXLOG_STAMP_SHORT_MS_UNIX, "##/##/## ##:##:##:### (##########)"},
        {7, ""},
    };
    // The kinds 2 and 7 match no case in the stamp switch and must give an empty stamp, like kind
    // 0.
    for (const Case &c : cases) {
        listener->SetTimeStampKind(c.kind);
        EXPECT_EQ(Shape(listener->Stamp()), c.shape) << c.kind;
    }
    listener->SetTimeStampKind(YXLOG_STAMP_ELAPSED);
    // The first nine characters stop after the tens digit of the seconds, so this holds while the
    // listener is less than ten seconds old.
    EXPECT_EQ(listener->Stamp().substr(0, 9), "00h 00m 0");

    listener->SetTimeStampKind(YXLOG_STAMP_SHORT_MS_UNIX);
    std::string stamp = listener->Stamp();
    // stoll stops at the closing bracket, leaving just the number of seconds.
    long long seconds = std::stoll(stamp.substr(stamp.find('(') + 1));
    // The clock is read twice, once for the stamp and once here, so a small difference is allowed.
    EXPECT_NEAR(double(seconds), double(time(nullptr)), 2.0);

    Report(1, YXLOG_WARNING, "text");
    EXPECT_EQ(Shape(listener->received.back().line),
              "[YxMath] [WARNING] [##/##/## ##:##:##:### (##########)] : text\n");
}

TEST_F(YxLoggerTest, TheLockedPairKeepsEachSourceWithItsText) {
    RecordingListener *listener = Attach("all", 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 300; ++i) {
                // Cycles through 1, 2, 4, 8 and 16, each accepted by the mask 31. At the same i
                // the four threads use different severities, so a mixed-up source would show.
                int severity = 1 << ((t + i) % 5);
                // The text repeats the severity, which lets each message be checked against its
                // own source. The recorder's vector has no lock of its own; it relies on the
                // logger's lock being held during Write.
                m_Log.SetSourceLocked(1, severity, i, "thread.cpp")->ReportUnlock("%d", severity);
            }
        });
    // The recorded messages may be read only after every thread has finished adding to them.
    for (std::thread &t : threads)
        t.join();
    // 4 threads times 300 messages: none lost, none delivered twice.
    ASSERT_EQ(listener->received.size(), 1200u);
    for (const Received &r : listener->received)
        ASSERT_EQ(std::to_string(r.severity), r.text);
}

TEST(YxLoggerInstance, IsOneLoggerWithTheThreeKinds) {
    YxLogger *log = YxLogger::Instance();
    EXPECT_EQ(log, YxLogger::Instance());
    // The null creators are never stored, because these kinds are already present and the first
    // registration stays.
    EXPECT_EQ(log->RegisterListenerKind(YXDEBUGOUTPUTLISTENER_GUID, nullptr), 0);
    EXPECT_EQ(log->RegisterListenerKind(YXFILELISTENER_GUID, nullptr), 0);
    EXPECT_EQ(log->RegisterListenerKind(YXCONSOLELISTENER_GUID, nullptr), 0);
}

TEST_F(YxLoggerTest, ConsoleLinesGoToStandardOutputAndDebugLinesToStandardError) {
    m_Log.AttachListener(YXCONSOLELISTENER_GUID, "console", 1);
    // Each listener takes a different category, so a line sent to the wrong stream would break one
    // of the exact comparisons below.
    m_Log.AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "debug", 2);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Report(1, YXLOG_INFO, "to the console");
    Report(2, YXLOG_ERROR, "to the debugger");
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[YxMath] [INFO] : to the console\n");
    EXPECT_EQ(err, "[ZM2] [ERROR] : to the debugger\n");
}

TEST_F(YxLoggerTest, TheFileListenerWritesItsLinesToNameDotLog) {
    ScratchFolder scratch;
    auto *file = static_cast<YxFileListener *>(m_Log.AttachListener(YXFILELISTENER_GUID, "Game", 1));
    ASSERT_NE(file, nullptr);
    file->SetDirectory((scratch / "logs").c_str()); // made, with a separator added
    Report(1, YXLOG_WARNING, "first");
    // Set after the file is open: the first line stays without a source and the second one carries
    // it, in the same file.
    file->SetFlags(YXLOG_FLAG_SOURCE);
    Report(1, YXLOG_ERROR, "second");
    Report(2, YXLOG_ERROR, "not subscribed");
    // The file is still open here. Reading it works because Write flushes after each line.
    EXPECT_EQ(ScratchFolder::Read(scratch / "logs/Game.log"),
              "[YxMath] [WARNING] : first\n[YxMath] [ERROR] [c.cpp:12] : second\n");
}

TEST_F(YxLoggerTest, AFileListenerTruncatesUnlessAskedToAppend) {
    ScratchFolder scratch;
    // The second run truncates the first one's line and the third appends, so one "fresh" and one
    // "appended" line remain.
    for (DWORD flags : {0u, 0u, unsigned(YXLOG_FLAG_APPEND)}) {
        auto *file = static_cast<YxFileListener *>(m_Log.AttachListener(YXFILELISTENER_GUID, "Run", 1));
        // Every pass starts with a new listener, so directory, extension and flags have to be set
        // again, before the first message opens the file.
        file->SetDirectory(scratch.Path().c_str());
        // Given without a dot, which Open puts in itself.
        file->SetExtension("txt");
        file->SetFlags(flags);
        Report(1, YXLOG_INFO, flags ? "appended" : "fresh");
        // Deleting the listener closes the file, so the next pass opens it anew with its own mode.
        m_Log.RemoveListener("Run");
    }
    EXPECT_EQ(ScratchFolder::Read(scratch / "Run.txt"),
              "[YxMath] [INFO] : fresh\n[YxMath] [INFO] : appended\n");
}

TEST_F(YxLoggerTest, ADatedFileCarriesTheDateInItsName) {
    ScratchFolder scratch;
    auto *file = static_cast<YxFileListener *>(m_Log.AttachListener(YXFILELISTENER_GUID, "Day", 1));
    file->SetDirectory(scratch.Path().c_str());
    file->SetFlags(YXLOG_FLAG_DATE);
    char date[32];
    time_t now = time(nullptr);
    // The same pattern as the listener uses, in local time as well; the date follows the name
    // directly and comes before the extension.
    strftime(date, sizeof date, "[%y %m %d]", localtime(&now));
    Report(1, YXLOG_INFO, "dated");
    EXPECT_EQ(ScratchFolder::Read(scratch / (std::string("Day") + date + ".log")),
              "[YxMath] [INFO] : dated\n");
}

TEST_F(YxLoggerTest, AFileListenerWritesBesideTheProgramByDefault) {
    // The program folder is joined without adding a separator, just as the listener joins it, so
    // it has to end in one.
    std::string path = std::string(YxGetProgramFolder().CStr()) + "YxLoggerTest_Beside.log";
    m_Log.AttachListener(YXFILELISTENER_GUID, "YxLoggerTest_Beside", 1);
    Report(1, YXLOG_INFO, "beside");
    // Closes the file before it is read and deleted.
    m_Log.RemoveListener("YxLoggerTest_Beside");
    EXPECT_EQ(ScratchFolder::Read(path), "[YxMath] [INFO] : beside\n");
    remove(path.c_str());
}

TEST_F(YxLoggerTest, AFileThatCannotBeOpenedLosesTheLine) {
    auto *file = static_cast<YxFileListener *>(m_Log.AttachListener(YXFILELISTENER_GUID, "Lost", 1));
    // /proc is a kernel file system in which no folder can be created, so the opening fails on
    // every attempt.
    file->SetDirectory("/proc/tundrel-no-such-folder");
    RecordingListener *other = Attach("other", 1);
    Report(1, YXLOG_INFO, "lost");
    // A second message goes through the failed state again: with no file open, Write retries the
    // opening and then gives up on the line.
    Report(1, YXLOG_INFO, "lost again");
    EXPECT_EQ(other->received.size(), 2u) << "other listeners still get the lines";
}
