// The tundrel program run headless as a user runs it, each run with a
// runtime and a temporary folder of its own.

#include "platform/system/system.h"
#include "player/CBrevaneApp.h"
#include "player/tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder made for the test and removed after it.
struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tundrel-program-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    std::string path;
};

// What a run changes in the program's surroundings.
struct RunOptions {
    // Variables set, or removed when without a value, after the run's own.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // The folder the program starts in; the test's own when empty.
    std::string workingFolder;
    // A SIGTERM waits, blocked, when the program starts, as a launcher that
    // blocked it leaves it.
    bool terminatePending = false;
};

// One run of the program: its runtime folder (where its lock lives), its
// temporary folder and its standard error.
struct ProgramRun {
    ProgramRun(const std::string &iRuntime, const std::vector<std::string> &iArguments,
               const RunOptions &iOptions = {}) {
        errorPath = temporary.path + "-stderr";
        pid = fork();
        if (pid != 0)
            return;
        setenv("TUNDREL_HEADLESS", "1", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_RUNTIME_DIR", iRuntime.c_str(), 1);
        setenv("TMPDIR", temporary.path.c_str(), 1);
        setenv("XDG_DATA_HOME", (temporary.path + "/data").c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // Under the sanitizers: the GL driver the program unloads at exit
        // leaves allocations no suppression can name once it is gone.
        const char *asan = getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        for (const auto &[name, value] : iOptions.environment)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        if (!iOptions.workingFolder.empty() && chdir(iOptions.workingFolder.c_str()) != 0)
            _exit(126);
        const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(error, 2);
        const int none = open("/dev/null", O_WRONLY);
        dup2(none, 1);
        if (iOptions.terminatePending) {
            sigset_t terminate;
            sigemptyset(&terminate);
            sigaddset(&terminate, SIGTERM);
            sigprocmask(SIG_BLOCK, &terminate, nullptr);
            raise(SIGTERM);
        }
        std::vector<char *> argv{const_cast<char *>(TUNDREL_PROGRAM)};
        for (const std::string &argument : iArguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(TUNDREL_PROGRAM, argv.data());
        _exit(127);
    }
    ~ProgramRun() {
        if (pid > 0 && !waited) {
            kill(pid, SIGKILL);
            Wait();
        }
        unlink(errorPath.c_str());
    }
    // The exit status, -1 when killed by a signal.
    int Wait() { return Wait(std::chrono::hours(1)); }
    // The same, the program killed when it has not ended within the limit.
    int Wait(std::chrono::seconds iLimit) {
        const auto deadline = std::chrono::steady_clock::now() + iLimit;
        int status = 0;
        rusage usage = {};
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        waited = true;
        peakKilobytes = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Error() const {
        std::ifstream in(errorPath);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Folder temporary;
    std::string errorPath;
    pid_t pid = -1;
    bool waited = false;
    // The most memory the program held resident, once it has ended.
    long peakKilobytes = 0;
};

// Whether a process holds the player's lock in the runtime folder.
bool LockHeld(const std::string &iRuntime) {
    setenv("XDG_RUNTIME_DIR", iRuntime.c_str(), 1);
    const std::string path = sys::NamedLockPath(CBrevaneInstanceLockName());
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held)
        flock(fd, LOCK_UN);
    close(fd);
    return held;
}

// The sample composition is installed beside the program.
std::string SampleComposition() {
    return (fs::path(TUNDREL_PROGRAM).parent_path() / "LB.zmo").string();
}

TEST(TundrelProgram, AMissingCompositionIsReportedWithItsPathAndFails) {
    Folder runtime;
    const std::string missing = runtime.path + "/absent.zmo";
    ProgramRun run(runtime.path, {missing});
    EXPECT_NE(run.Wait(), 0);
    const std::string error = run.Error();
    EXPECT_NE(error.find("Unable to load composition from file."), std::string::npos) << error;
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

// Saves the composition in a process of its own: the engine it starts for
// the save stays out of this one.
bool SaveApart(const std::string &iPath, const CompositionPlan &iPlan) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(SaveComposition(iPath, iPlan).empty() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TundrelProgram, ALevelThatQuitsEndsTheProgramWithZero) {
    Folder runtime;
    const std::string composition = runtime.path + "/quits.zmo";
    CompositionPlan plan;
    plan.quitFrame = 3;
    ASSERT_TRUE(SaveApart(composition, plan));
    ProgramRun run(runtime.path, {composition});
    EXPECT_EQ(run.Wait(std::chrono::seconds(120)), 0) << run.Error();
    EXPECT_FALSE(LockHeld(runtime.path)) << "the lock goes with the program";
}

TEST(TundrelProgram, ASecondInstanceEndsSilentlyAndTheFirstEndsOnTerminate) {
    Folder runtime;
    ProgramRun first(runtime.path, {SampleComposition()});
    // The first holds the lock once it runs; it dies only on a fault.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!LockHeld(runtime.path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(LockHeld(runtime.path));

    ProgramRun second(runtime.path, {SampleComposition()});
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Error(), "");

    kill(first.pid, SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Error();
    EXPECT_FALSE(LockHeld(runtime.path));
}

std::string ReadFile(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A composition that quits in the frame given, with the sample's content
// when asked.
std::string QuittingComposition(const std::string &iFolder, int iFrame, bool iSample = false) {
    const std::string path = iFolder + "/quits-" + std::to_string(iFrame) + ".zmo";
    CompositionPlan plan;
    plan.quitFrame = iFrame;
    plan.sampleScene = iSample;
    return SaveApart(path, plan) ? path : std::string();
}

// Headless, nothing but the present paces the frames: the memory a run of
// the sample holds resident does not grow with the frames it plays.
TEST(TundrelProgram, HeadlessTheResidentMemoryDoesNotGrowWithTheFrames) {
    // Unpaced, each frame left in flight held some 70 kB.
    constexpr long kBoundKilobytes = 16 * 1024;
    Folder runtime;
    // Under the sanitizers freed memory waits in a quarantine that grows
    // with every frame's frees: without it the figure is the program's.
    const char *asan = getenv("ASAN_OPTIONS");
    RunOptions options;
    options.environment = {
        {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0:quarantine_size_mb=0"}};
    long peak[2] = {};
    const int frames[2] = {100, 1000};
    for (int i = 0; i < 2; ++i) {
        const std::string composition = QuittingComposition(runtime.path, frames[i], true);
        ASSERT_FALSE(composition.empty());
        ProgramRun run(runtime.path, {composition}, options);
        ASSERT_EQ(run.Wait(std::chrono::seconds(300)), 0) << run.Error();
        peak[i] = run.peakKilobytes;
    }
    EXPECT_LT(peak[1] - peak[0], kBoundKilobytes)
        << peak[0] << " kB after " << frames[0] << " frames, " << peak[1] << " kB after " << frames[1];
}

TEST(TundrelProgram, AFifoAsTheCompositionIsRefusedAtOnce) {
    Folder runtime;
    const std::string fifo = runtime.path + "/pipe.zmo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProgramRun run(runtime.path, {fifo});
    // No writer ever comes: a program that waits for one is killed at the limit.
    EXPECT_EQ(run.Wait(std::chrono::seconds(120)), 1);
    const std::string error = run.Error();
    EXPECT_NE(error.find("Unable to load composition from file."), std::string::npos) << error;
}

TEST(TundrelProgram, ATerminateDuringStartUpClosesItBeforeTheLoad) {
    Folder runtime;
    RunOptions options;
    options.terminatePending = true;
    ProgramRun run(runtime.path, {runtime.path + "/absent.zmo"}, options);
    EXPECT_EQ(run.Wait(std::chrono::seconds(120)), 0) << run.Error();
    EXPECT_EQ(run.Error(), "") << "start-up ends before it looks for the composition";
    EXPECT_FALSE(LockHeld(runtime.path));
}

// Without a runtime folder the lock lives in the temporary folder every
// user shares: a lock there that is not this user's neither stops the
// program nor is taken by it.
TEST(TundrelProgram, WithoutARuntimeFolderTheLockIsTheUsersOwn) {
    Folder shared;
    const std::string composition = QuittingComposition(shared.path, 3);
    ASSERT_FALSE(composition.empty());
    // The name without the user's id is the one a runtime folder holds.
    setenv("XDG_RUNTIME_DIR", shared.path.c_str(), 1);
    const std::string unmarked = sys::NamedLockPath(CBrevaneInstanceLockName());
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", shared.path.c_str(), 1);
    const std::string own = sys::NamedLockPath(CBrevaneInstanceLockName());
    unsetenv("TMPDIR");
    ASSERT_NE(own, unmarked);
    const struct {
        const char *what;
        const std::string &path;
        bool otherOwner;
    } cases[] = {
        {"another user's lock of the unmarked name", unmarked, false},
        {"another user's file in the place of this user's", own, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && geteuid() != 0)
            continue; // only root can give a file away
        const int held = open(c.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        if (c.otherOwner) {
            ASSERT_EQ(fchown(held, 1, 1), 0);
        }
        RunOptions options;
        options.environment = {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", shared.path}};
        ProgramRun run(shared.path, {composition}, options);
        EXPECT_EQ(run.Wait(std::chrono::seconds(120)), 0) << run.Error();
        close(held);
        unlink(c.path.c_str());
    }
}

TEST(TundrelProgram, TheFilesBesideACompositionInAnotherFolderAreFound) {
    Folder home;
    fs::create_directories(home.path + "/other");
    std::ofstream(home.path + "/other/note.txt") << "shipped beside";
    CompositionPlan plan;
    plan.copyFrom = "note.txt";
    plan.copyTo = "copied.txt";
    ASSERT_TRUE(SaveApart(home.path + "/other/comp.zmo", plan));
    Folder data;
    RunOptions options;
    options.workingFolder = home.path;
    options.environment = {{"XDG_DATA_HOME", data.path}};
    ProgramRun run(home.path, {"other/comp.zmo"}, options);
    EXPECT_EQ(run.Wait(std::chrono::seconds(120)), 0) << run.Error();
    EXPECT_EQ(ReadFile(data.path + "/tundrel/files/copied.txt"), "shipped beside");
}

} // namespace
