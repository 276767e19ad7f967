#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_Runtime.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    ScratchFolder m_Runtime;
};

TEST_F(InstanceLockTest, HeldOnceAtATime) {
    bool elsewhere = true;
    sys::InstanceLock *first = sys::AcquireInstanceLock("Brevane", elsewhere);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(elsewhere);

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
    sys::InstanceLock *lock = sys::AcquireInstanceLock("..\\../evil/name", elsewhere);
    ASSERT_NE(lock, nullptr);
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(m_Runtime.Path()))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].find('/'), std::string::npos);
    EXPECT_EQ(files[0].compare(0, 8, "tundrel-"), 0);
    sys::ReleaseInstanceLock(lock);
    EXPECT_EQ(sys::AcquireInstanceLock("", elsewhere), nullptr);
    EXPECT_FALSE(elsewhere);
}

TEST(InstanceLock, FallsBackToTheTemporaryFolder) {
    ScratchFolder temp;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", temp.Path().c_str(), 1);
    bool elsewhere = false;
    sys::InstanceLock *lock = sys::AcquireInstanceLock("Game", elsewhere);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(sys::FileExists((temp / "tundrel-Game.lock").c_str()));
    sys::ReleaseInstanceLock(lock);
    unsetenv("TMPDIR");
}

TEST(Modules, ProgramAndLibraries) {
    std::string program = sys::GetModuleFileName();
    EXPECT_EQ(program, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_NE(sys::GetModuleHandle(nullptr), nullptr);
    EXPECT_EQ(sys::GetModuleHandle("libtundrel-not-loaded.so"), nullptr);

    void *library = sys::LoadLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(sys::GetLibraryFunction(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(sys::GetLibraryFunction(library, "no_such_function"), nullptr);
    EXPECT_EQ(sys::GetLibraryFunction(library, nullptr), nullptr);
    EXPECT_NE(sys::GetModuleFileName(library).find("libm"), std::string::npos);
    EXPECT_EQ(sys::GetModuleHandle("libm.so.6"), library);
    EXPECT_TRUE(sys::FreeLibrary(library));

    EXPECT_EQ(sys::LoadLibrary("ole32.dll"), nullptr);
    EXPECT_EQ(sys::LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(sys::GetLibraryFunction(nullptr, "cos"), nullptr);
    EXPECT_FALSE(sys::FreeLibrary(nullptr));
}

} // namespace
