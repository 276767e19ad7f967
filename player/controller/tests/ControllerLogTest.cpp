#include "ControllerTestSupport.h"

#include "player/controller/DataReader.h"

#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ControllerLogTest = ControllerTest;

// The library opened and closed with this registry value, one line written
// at every level on the way.
TEST_F(ControllerLogTest, TheDebugValueChoosesTheLevels) {
    const struct {
        std::optional<uint32_t> debug;
        bool error, debugLines, trace, external;
    } cases[] = {
        {std::nullopt, false, false, false, false},
        {0, true, false, false, true},
        {1, true, true, false, true},
        {2, true, true, true, true},
        {7, false, false, false, true},
    };
    for (const auto &c : cases) {
        const std::string name = c.debug ? std::to_string(*c.debug) : "absent";
        sys::RegistryReload();
        if (c.debug)
            SetDebugValue(*c.debug);
        m_Script->presence = ctl::kControllerPresent;
        ASSERT_EQ(ControllerOpen(), 1) << name;
        ctl::LogMessage(ctl::kLogError, "an error");
        EXPECT_EQ(ControllerLog("external %d", 8), 1);
        ASSERT_EQ(ControllerClose(), 1);
        ctl::CloseLog();
        if (!c.debug) {
            EXPECT_FALSE(sys::FileExists(LogPath().c_str())) << "no log without the value";
            continue;
        }
        const std::vector<std::string> lines = LogLines();
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_NE(lines[0].find(" - INFO  ("), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(") ControllerInterface version 1.5\n"), std::string::npos) << lines[0];
        EXPECT_EQ(CountInLog(" - ERROR (") > 0, c.error) << name;
        EXPECT_EQ(CountInLog(" - DEBUG (") > 0, c.debugLines) << name;
        EXPECT_EQ(CountInLog(" - EXTNL (") > 0, c.external) << name;
        EXPECT_EQ(CountInLog(" - TRACE (") > 0, c.trace) << name;
        EXPECT_EQ(CountInLog(") ---> CheckDevice()\n") > 0, c.trace) << name;
        EXPECT_EQ(CountInLog(") <--- CheckDevice() (") > 0, c.trace) << name;
        EXPECT_EQ(CountInLog(") external 8\n"), c.external ? 1 : 0) << name;
        EXPECT_EQ(CountInLog("Background Thread Terminating"), c.debugLines ? 1 : 0) << name;
        ASSERT_EQ(std::remove(LogPath().c_str()), 0);
    }
}

TEST_F(ControllerLogTest, ALineHoldsTimeLevelThreadAndMessage) {
    ctl::OpenLog(1);
    m_Clock.Set(12345678);
    ctl::DataReader reader(NewDevice());
    reader.CheckDevice();
    m_Clock.Set(3000007);
    ctl::LogMessage(ctl::kLogError, "Win32 API ERROR(%d): %s\n", 5,
                    "PostMessage(WM_CONTROLLER_INSERTED) failed");

    const unsigned thread = sys::CurrentThreadId();
    std::ostringstream id;
    id << std::setw(5) << thread;
    char expected[256];
    snprintf(expected, sizeof expected, "%d.%06d - %s (%5u) %s\n", 12, 345678, "DEBUG", thread,
             "Device Status Not Changed");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], expected);
    EXPECT_EQ(lines[1], "12.345678 - DEBUG (" + id.str() + ") Device Status Not Changed\n");
    EXPECT_EQ(lines[2], "3.000007 - ERROR (" + id.str() +
                            ") Win32 API ERROR(5): PostMessage(WM_CONTROLLER_INSERTED) failed\n");
    EXPECT_EQ(lines[3], "\n") << "the error text ends its own line";
}

TEST_F(ControllerLogTest, TextsAreWrittenAsTheyAre) {
    ctl::OpenLog(0);
    ctl::LogMessage(ctl::kLogExternal, "%s", "100% %d %n %s sure");
    ctl::LogMessage(ctl::kLogExternal, "%d%% done", 50);
    ctl::LogMessage(ctl::kLogExternal, "%s", std::string(3000, 'x').c_str());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find(") 100% %d %n %s sure\n"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(") 50% done\n"), std::string::npos) << lines[2];
    const size_t start = lines[3].find(") x") + 2;
    EXPECT_EQ(lines[3].substr(start), std::string(2047, 'x') + "\n")
        << "a message keeps its first 2047 characters";
}

TEST_F(ControllerLogTest, TracesMarkEntryAndExitOnce) {
    ctl::OpenLog(2);
    const struct {
        uint32_t start, takes;
        const char *exit;
    } cases[] = {
        {0, 0, "<--- step (0 ns)\n"},
        {0, 1999, "<--- step (1999 ns)\n"},
        {0, 2000, "<--- step (2 ms)\n"},
        {0, 100000, "<--- step (100 ms)\n"},
        {0xFFFFFF00, 0x200, "<--- step (512 ns)\n"},
    };
    for (const auto &c : cases) {
        m_Clock.Set(c.start);
        {
            ctl::ControllerTrace trace("%s", "step");
            m_Clock.Advance(c.takes);
        }
        const std::vector<std::string> lines = LogLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines[lines.size() - 2].find(" - TRACE ("), std::string::npos);
        EXPECT_NE(lines[lines.size() - 2].find(") ---> step\n"), std::string::npos);
        EXPECT_NE(lines.back().find(c.exit), std::string::npos) << lines.back();
    }
    {
        ctl::ControllerTrace trace("USBKEY::CheckDevice()");
        trace.Close("USBKEY::CheckDevice() %s", "TRUE");
    }
    EXPECT_EQ(CountInLog(") <--- USBKEY::CheckDevice() TRUE (0 ns)\n"), 1);
    EXPECT_EQ(CountInLog("<--- USBKEY::CheckDevice() ("), 0) << "closed once, by its result";

    ctl::CloseLog();
    ctl::OpenLog(1);
    { ctl::ControllerTrace trace("%s", "quiet"); }
    EXPECT_EQ(CountInLog("quiet"), 0) << "no traces below level 2";
}

// Both are made by the test in a child process, which runs as an ordinary
// user when the tests run as root (root could write anywhere).
TEST_F(ControllerLogTest, GoesToTheStateFolderWhenTheCurrentOneIsNotWritable) {
    ScratchFolder state, program;
    const std::string readOnly = program / "program";
    ASSERT_EQ(chmod(program.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
    ASSERT_EQ(chmod(state.Path().c_str(), 0777), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        if (chdir(readOnly.c_str()) != 0)
            _exit(3);
        ctl::OpenLog(1);
        ctl::LogMessage(ctl::kLogError, "moved");
        ctl::CloseLog();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(sys::FileExists((readOnly + "/Dalwyk.log").c_str()));
    const std::string text = ScratchFolder::Read(state / "tundrel/Dalwyk.log");
    EXPECT_NE(text.find(") moved\n"), std::string::npos) << text;
}

TEST_F(ControllerLogTest, NeverWritesThroughASymbolicLink) {
    const std::string target = m_Folder.Write("elsewhere.txt", "keep me");
    ASSERT_EQ(symlink(target.c_str(), LogPath().c_str()), 0);
    ctl::OpenLog(1);
    ctl::LogMessage(ctl::kLogError, "lost");
    EXPECT_EQ(ScratchFolder::Read(target), "keep me");
}

} // namespace
