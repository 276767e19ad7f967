// The "edit" operation with stub launchers on PATH: one argument, no shell,
// the exit status as the answer, and paths refused before any start.

#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/StubLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives each test a stub launcher that records how it was started and a scratch folder for the
// files to edit. The chosen launcher and back end outlive a test, so tear-down resets both.
class EditFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        sys::SetEditLauncher(nullptr);
        sys::SelectBackend(sys::Backend::Posix);
    }
    StubLauncher m_Stub;
    ScratchFolder m_Files;
};

TEST_F(EditFileTest, TheLauncherGetsTheHostPathAsItsOneArgument) {
    // Blanks, quotes and shell characters stay inside the one argument.
    const std::string file = m_Files.Write("my notes; $(rm -rf x) 'a'.txt", "text");
    sys::SetEditLauncher("stub-edit-ok");
    EXPECT_TRUE(sys::EditFile(file.c_str()));
    // The record begins with the argument count, so a path split at its blanks would show more
    // than 1 here.
    EXPECT_EQ(m_Stub.Arguments(), (std::vector<std::string>{"1", file}));
}

TEST_F(EditFileTest, EnginePathsAreMappedToTheHostPath) {
    const std::string file = m_Files.Write("Docs/A.txt", "text");
    // Builds a path with a drive letter, backslashes only and the wrong case: Docs/A.txt is asked
    // for as \docs\a.txt, and the launcher must still get the name as it is on disk.
    std::string enginePath = "C:" + m_Files.Path() + "\\docs\\a.txt";
    for (char &c : enginePath)
        c = c == '/' ? '\\' : c;
    sys::SetEditLauncher("stub-edit-ok");
    EXPECT_TRUE(sys::EditFile(enginePath.c_str()));
    EXPECT_EQ(m_Stub.Arguments(), (std::vector<std::string>{"1", file}));
}

TEST_F(EditFileTest, AFailingOrMissingLauncherIsAFailure) {
    const std::string file = m_Files.Write("a.txt", "text");
    sys::SetEditLauncher("stub-edit-fail");
    EXPECT_FALSE(sys::EditFile(file.c_str()));
    // The launcher did start and got its argument; the failure comes from its exit status alone.
    EXPECT_EQ(m_Stub.Arguments(), (std::vector<std::string>{"1", file}));
    sys::SetEditLauncher("no-such-launcher-anywhere");
    EXPECT_FALSE(sys::EditFile(file.c_str()));
}

TEST_F(EditFileTest, PathsThatAreNoRegularFileOrLookLikeOptionsStartNothing) {
    m_Files.Write("-x", "text");
    sys::SetEditLauncher("stub-edit-ok");
    for (const std::string &path :
         {m_Files / "missing.txt", m_Files.Path(), std::string("-x"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(sys::EditFile(path.c_str()));
        // An empty record shows that no launcher ran, which the false answer alone would not, as a
        // failing launcher gives false too.
        EXPECT_TRUE(m_Stub.Arguments().empty());
    }
    EXPECT_FALSE(sys::EditFile(nullptr));
}

TEST_F(EditFileTest, TheDefaultLauncherComesBack) {
    sys::SetEditLauncher("stub-edit-ok");
    EXPECT_EQ(sys::EditLauncher(), "stub-edit-ok");
    sys::SetEditLauncher("");
    EXPECT_EQ(sys::EditLauncher(), "xdg-open");
}

TEST_F(EditFileTest, TheHeadlessBackEndRecordsAndAnswersAsScripted) {
    const std::string file = m_Files.Write("a.txt", "text");
    sys::SelectBackend(sys::Backend::Headless);
    sys::SetEditLauncher("stub-edit-ok");
    sys::ClearHeadlessEditRequests();
    EXPECT_TRUE(sys::EditFile(file.c_str()));
    sys::SetHeadlessEditResult(false);
    EXPECT_FALSE(sys::EditFile(file.c_str()));
    EXPECT_FALSE(sys::EditFile((m_Files / "missing.txt").c_str()));
    // The scripted answer stays until it is set again, so true is put back for later tests.
    sys::SetHeadlessEditResult(true);
    // Two entries for three calls: the request answered with false is recorded too, while the
    // missing file is refused before it gets that far.
    EXPECT_EQ(sys::HeadlessEditRequests(), (std::vector<std::string>{file, file}));
    EXPECT_TRUE(m_Stub.Arguments().empty()) << "nothing is started";
    sys::ClearHeadlessEditRequests();
}

} // namespace
