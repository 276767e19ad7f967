// "Edit File" against stub launchers on PATH that note their argument
// vector, and "Get Host Platform".

#include "BBAddons2Fixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "foundation/system/YxLibrary.h"
#include "platform/system/system.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/StubLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// The engine's form of a host path: a drive and backslashes.
std::string EnginePath(const std::string &iHostPath) {
    // "/tmp/a.txt" becomes "C:\tmp\a.txt". The host path must start with a slash, or the result
    // would not be absolute.
    std::string path = "C:" + iHostPath;
    for (char &c : path)
        c = c == '/' ? '\\' : c;
    return path;
}

class EditFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected paths are host paths with slashes, so the tests mean nothing on another
        // backend. A fatal failure here keeps the test body from running.
        ASSERT_EQ(sys::CurrentBackend(), sys::Backend::Posix);
        sys::SetEditLauncher("stub-edit-ok");
    }
    // The launcher is set for the whole process, not for one context, so it must not outlast the
    // test.
    void TearDown() override { sys::SetEditLauncher(nullptr); }

    // The result is 0 and the input is used up on success and on failure alike; only the output
    // fired tells them apart.
    Fired Edit(const std::string &iFile) {
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block =
            AddMirroredBlock(graph, "Edit File", {{"In"}, {"OK", "Error"}, {{"File", GUID_STRING}}, {}});
        graph.SetText(block, 0, iFile.c_str());
        const Fired fired = graph.Frame({0});
        EXPECT_EQ(ZMBlockGraph::Result(block), 0);
        EXPECT_FALSE(block->IsInputActive(0));
        return fired;
    }
    // The stub's note of a launch with one argument: the count, then the path. A name with a space
    // must therefore arrive unsplit.
    std::vector<std::string> Opened(const std::string &iHostPath) { return {"1", iHostPath}; }

    ZMBlockTestContext m_Kit{{.modules = {BBAddons2Module()}}};
    StubLauncher m_Stub;
    ScratchFolder m_Files;
};

TEST_F(EditFileTest, AnAbsoluteNameOpensExactlyThatFile) {
    const std::string file = m_Files.Write("docs/a.txt", "text");
    // Lies in another folder than the file, so joining the absolute name to it would open the
    // wrong path.
    m_Kit.Context().SetLastZcoLoaded(EnginePath(m_Files / "levels/game.zmo").c_str());
    EXPECT_EQ(Edit(EnginePath(file)), Fired{"OK"});
    EXPECT_EQ(m_Stub.Arguments(), Opened(file));
}

TEST_F(EditFileTest, ARelativeNameLiesInTheFolderOfTheLastComposition) {
    const std::string file = m_Files.Write("levels/notes/read me.txt", "text");
    // The same relative name outside the composition's folder, to show which of the two is chosen.
    m_Files.Write("notes/read me.txt", "elsewhere");
    m_Kit.Context().SetLastZcoLoaded(EnginePath(m_Files / "levels/game.zmo").c_str());
    EXPECT_EQ(Edit("notes\\read me.txt"), Fired{"OK"});
    EXPECT_EQ(m_Stub.Arguments(), Opened(file));
}

TEST_F(EditFileTest, BeforeAnyLoadARelativeNameStaysAsItIs) {
    // The premise of this test: with a composition loaded, the name would be joined to its folder.
    ASSERT_STREQ(m_Kit.Context().GetLastZcoLoaded(), "");
    m_Files.Write("a.txt", "text");
    std::string before;
    ASSERT_TRUE(sys::GetCurrentFolder(before));
    // The name is passed on as it stands, so the file has to be found from the current folder.
    ASSERT_TRUE(sys::SetCurrentFolder(m_Files.Path().c_str()));
    // Kept in a variable so that the current folder, shared by the whole process, is put back
    // before anything is checked.
    const Fired fired = Edit("a.txt");
    sys::SetCurrentFolder(before.c_str());
    EXPECT_EQ(fired, Fired{"OK"});
    EXPECT_EQ(m_Stub.Arguments(), Opened("a.txt"));
}

TEST_F(EditFileTest, AFailingLauncherFiresError) {
    const std::string file = m_Files.Write("a.txt", "text");
    sys::SetEditLauncher("stub-edit-fail");
    EXPECT_EQ(Edit(EnginePath(file)), Fired{"Error"});
    // The launcher did start with the right file, so "Error" comes from its failure and not from a
    // refused name.
    EXPECT_EQ(m_Stub.Arguments(), Opened(file));
}

// Outside text never reaches the launcher as an option, a missing file or a folder.
TEST_F(EditFileTest, NamesThatAreNoFileFireErrorWithoutStartingAnything) {
    // This file exists in the current folder, so the name is refused for its leading dash and not
    // because nothing is there.
    m_Files.Write("-x", "text");
    std::string before;
    ASSERT_TRUE(sys::GetCurrentFolder(before));
    ASSERT_TRUE(sys::SetCurrentFolder(m_Files.Path().c_str()));
    for (const std::string &name : {std::string("-x"), EnginePath(m_Files / "missing.txt"),
                                    EnginePath(m_Files.Path()), std::string()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Edit(name), Fired{"Error"});
        // An empty note sets these names apart from the failing launcher above, which also fires
        // "Error".
        EXPECT_TRUE(m_Stub.Arguments().empty());
    }
    sys::SetCurrentFolder(before.c_str());
}

TEST(GetHostPlatform, WritesThePlatformEveryCallAndFiresOnlyWithOn) {
    ZMBlockTestContext kit({.modules = {BBAddons2Module()}});
    ZMBlockGraph graph(kit.Context());
    ZMBehavior *block = AddMirroredBlock(graph, "Get Host Platform",
                                         {{"On"}, {"Exit On"}, {}, {{"Platform", GUID_HOSTPLATFORM}}});
    ASSERT_EQ(YxGetPlatform(), YXPLATFORM_WINDOWS);
    const int unset = -7;
    block->SetOutputParameterValue(0, &unset, sizeof unset);
    // Run with -1, no input is active: the platform is written all the same, but no output fires.
    EXPECT_EQ(ZMRunBlock(block, -1), 0);
    EXPECT_EQ(graph.Output<int>(block, 0), YXPLATFORM_WINDOWS);
    EXPECT_TRUE(ZMTakeOutputs(block).empty());

    // Put back to the marker so that the second run has to write the value again.
    block->SetOutputParameterValue(0, &unset, sizeof unset);
    EXPECT_EQ(ZMRunBlock(block, 0), 0);
    EXPECT_EQ(graph.Output<int>(block, 0), YXPLATFORM_WINDOWS);
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
    EXPECT_FALSE(block->IsInputActive(0));
}

} // namespace
