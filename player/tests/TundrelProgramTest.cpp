// The tundrel program run headless as a user runs it, each run with a
// runtime and a temporary folder of its own.

#include "platform/system/system.h"
#include "player/CBrevaneApp.h"
#include "player/tests/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// One run of the program: its runtime folder (where its lock lives), its
// temporary folder and its standard error.
struct ProgramRun {
    ProgramRun(const std::string &iRuntime, const std::vector<std::string> &iArguments) {
        errorPath = temporary.path + "-stderr";
        pid = fork();
        if (pid != 0)
            return;
        setenv("TUNDREL_HEADLESS", "1", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_RUNTIME_DIR", iRuntime.c_str(), 1);
        setenv("TMPDIR", temporary.path.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // Under the sanitizers: the GL driver the program unloads at exit
        // leaves allocations no suppression can name once it is gone.
        const char *asan = getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(error, 2);
        const int none = open("/dev/null", O_WRONLY);
        dup2(none, 1);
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
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        waited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The same, the program killed when it has not ended within the limit.
    int Wait(std::chrono::seconds iLimit) {
        const auto deadline = std::chrono::steady_clock::now() + iLimit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        waited = true;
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

} // namespace
