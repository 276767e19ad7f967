/*
 * Checks the instance lock, which lets one holder at a time have a given name, and the loading and
 * lookup of modules. Acquiring an instance lock reports two things: the lock or null, and a flag
 * telling whether a null means that somebody else holds it. The tests check the flag along with
 * the pointer, since a plain failure must not look like a running instance. Lock files go to
 * scratch folders chosen through environment variables.
 */
#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_Runtime.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    ScratchFolder m_Runtime;
};

TEST_F(InstanceLockTest, HeldOnceAtATime) {
    // Starts as the opposite of the expected answer, so the check proves that a successful call
    // clears it.
    bool elsewhere = true;
    sys::InstanceLock *first = sys::AcquireInstanceLock("Brevane", elsewhere);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(elsewhere);

    // The second attempt comes from the same process, and it too counts as held elsewhere.
    EXPECT_EQ(sys::AcquireInstanceLock("Brevane", elsewhere), nullptr);
    EXPECT_TRUE(elsewhere);

    sys::InstanceLock *other = sys::AcquireInstanceLock("Other", elsewhere);
    EXPECT_NE(other, nullptr) << "names are separate locks";
    sys::ReleaseInstanceLock(other);

    sys::ReleaseInstanceLock(first);
    sys::InstanceLock *again = sys::AcquireInstanceLock("Brevane", elsewhere);
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(elsewhere);
    sys::ReleaseInstanceLock(again);
}

TEST_F(InstanceLockTest, NamesStayInsideTheLockFolder) {
    bool elsewhere = false;
    // Mixes both kinds of separator with parent steps. The file must still appear directly in the
    // runtime folder, under the usual prefix.
    sys::InstanceLock *lock = sys::AcquireInstanceLock("..\\../evil/name", elsewhere);
    ASSERT_NE(lock, nullptr);
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(m_Runtime.Path()))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].find('/'), std::string::npos);
    EXPECT_EQ(files[0].compare(0, 8, "tundrel-"), 0);
    sys::ReleaseInstanceLock(lock);
    // An empty name is a failure, not a lock held by another, so the flag stays false.
    EXPECT_EQ(sys::AcquireInstanceLock("", elsewhere), nullptr);
    EXPECT_FALSE(elsewhere);
}

// The temporary folder is shared by every user: another user's lock there
// neither stops this user's program nor is shared by it.
TEST(InstanceLock, InTheTemporaryFolderTheLockIsTheUsersOwn) {
    ScratchFolder temp;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", temp.Path().c_str(), 1);
    const std::string own = temp / ("tundrel-" + std::to_string(geteuid()) + "-Game.lock");
    EXPECT_EQ(sys::NamedLockPath("Game"), own) << "the instance and the named locks agree";

    // A lock of the same name without the user's id, held by someone else.
    const int foreign = open((temp / "tundrel-Game.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(foreign, 0);
    // flock belongs to the open file, not to the process, so this descriptor can stand in for
    // another user's program within one process.
    ASSERT_EQ(flock(foreign, LOCK_EX | LOCK_NB), 0);
    bool elsewhere = true;
    sys::InstanceLock *lock = sys::AcquireInstanceLock("Game", elsewhere);
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(sys::FileExists(own.c_str()));
    sys::ReleaseInstanceLock(lock);

    // Giving a file to another user needs privilege, so this part runs as root alone. It relies on
    // the lock file remaining after the release.
    if (geteuid() == 0) {
        // A file of another user in the place of this user's, even held, is
        // not this user's lock: nothing is taken and nothing is held elsewhere.
        ASSERT_EQ(chown(own.c_str(), 1, 1), 0);
        const int planted = open(own.c_str(), O_RDWR);
        ASSERT_GE(planted, 0);
        ASSERT_EQ(flock(planted, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(sys::AcquireInstanceLock("Game", elsewhere), nullptr);
        EXPECT_FALSE(elsewhere);
        close(planted);
    }
    close(foreign);
    unsetenv("TMPDIR");
}

TEST(Modules, ProgramAndLibraries) {
    std::string program = sys::GetModuleFileName();
    EXPECT_EQ(program, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_NE(sys::GetModuleHandle(nullptr), nullptr);
    EXPECT_EQ(sys::GetModuleHandle("libtundrel-not-loaded.so"), nullptr);

    void *library = sys::LoadLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    // The lookup returns an untyped address, so the caller must supply the exact signature of cos.
    auto cosine = reinterpret_cast<double (*)(double)>(sys::GetLibraryFunction(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(sys::GetLibraryFunction(library, "no_such_function"), nullptr);
    EXPECT_EQ(sys::GetLibraryFunction(library, nullptr), nullptr);
    EXPECT_NE(sys::GetModuleFileName(library).find("libm"), std::string::npos);
    // Looking up a loaded library by name gives the same handle that loading it returned.
    EXPECT_EQ(sys::GetModuleHandle("libm.so.6"), library);
    EXPECT_TRUE(sys::FreeLibrary(library));

    // Libraries that cannot be loaded, and null arguments, give null or false results.
    EXPECT_EQ(sys::LoadLibrary("ole32.dll"), nullptr);
    EXPECT_EQ(sys::LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(sys::GetLibraryFunction(nullptr, "cos"), nullptr);
    EXPECT_FALSE(sys::FreeLibrary(nullptr));
}

} // namespace
