/*
 * Runs the text file blocks one at a time on real files under a scratch data home and checks which
 * outputs fire, whether the input stays active and what is left on disk. The fixture registers the
 * block declarations, points XDG_DATA_HOME at the scratch folder and puts the old value back at
 * the end. Run builds a graph around one block, fills its text inputs and plays a frame; the
 * checks then look at that latest graph or read the files directly. Names are tried in several
 * forms: other letter case, missing files, folders, files beside the composition and paths that
 * lead out of the folder.
 */
#include "RilmTestSupport.h"
#include "engine/testing/blocks/ZMBlockGraph.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "platform/testing/ScratchFolder.h"
#include "player/blocks/QuorpInputBB.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Fired = std::vector<std::string>;

// Registers the blocks' declarations for as long as one test lives. As the first base of
// FileBlocks it is built before RilmFixture and destroyed after it, so the declarations are there
// before the context exists and go only once the graph and the context are gone.
struct FiledDeclarations {
    FiledDeclarations() {
        XObjectDeclarationArray declarations;
        QuorpInputBB::RegisterBehaviorDeclarations(&declarations);
        for (int i = 0; i < declarations.Size(); ++i)
            ZMInsertObjectDeclaration(declarations[i]);
    }
    ~FiledDeclarations() { ZMClearObjectDeclarations(); }
};

// The files folder is tundrel/files/ of a scratch data home; the scratch
// folder's "outside" file stands for what the blocks must never reach.
class FileBlocks : public FiledDeclarations, public RilmFixture {
protected:
    // The old value is copied into a string because setenv may invalidate the pointer getenv gave.
    // m_HadHome keeps an unset variable apart from an empty one, so that the destructor can unset
    // it again instead of leaving it empty.
    FileBlocks() {
        const char *home = std::getenv("XDG_DATA_HOME");
        m_OldHome = home ? home : "";
        m_HadHome = home != nullptr;
        setenv("XDG_DATA_HOME", m_Data.Path().c_str(), 1);
    }
    ~FileBlocks() override {
        if (m_HadHome)
            setenv("XDG_DATA_HOME", m_OldHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // With no name this gives the files folder itself, ending in a slash.
    std::string Files(const std::string &iName = "") const { return m_Data / ("tundrel/files/" + iName); }
    void PutFile(const std::string &iName, const std::string &iText) {
        m_Data.Write("tundrel/files/" + iName, iText);
    }
    static bool Exists(const std::string &iPath) { return std::filesystem::exists(iPath); }

    // One frame of the block on the names given to its text inputs.
    Fired Run(const char *iBlock, std::initializer_list<const char *> iTexts,
              ZMBlockGraph **oGraph = nullptr) {
        // Each run replaces the graph of the run before, so a pointer handed out through oGraph is
        // valid only until the next Run, and InStillActive speaks of the latest block only.
        m_Graph = std::make_unique<ZMBlockGraph>(m_Parameters.Context(), iBlock);
        int position = 0;
        // Texts fill the inputs by position: for a copy, 0 is the source and 1 the target.
        for (const char *text : iTexts)
            m_Graph->SetText(position++, text);
        if (oGraph)
            *oGraph = m_Graph.get();
        return m_Graph->Frame({0});
    }
    // Tells a block that finished, which has switched its input off, from one that failed and left
    // it on.
    BOOL InStillActive() const { return m_Graph->Block()->IsInputActive(0); }

    ScratchFolder m_Data;
    std::string m_OldHome;
    bool m_HadHome = false;
    std::unique_ptr<ZMBlockGraph> m_Graph;
};

TEST_F(FileBlocks, SaveWritesTheTextAndLoadReadsItBackWithItsZero) {
    EXPECT_EQ(Run("Rilm Save Text File", {"notes.txt", "Hello"}), Fired{"Out"});
    EXPECT_FALSE(InStillActive());
    EXPECT_EQ(ScratchFolder::Read(Files("notes.txt")), "Hello") << "the characters, no terminator";

    ZMBlockGraph *load = nullptr;
    EXPECT_EQ(Run("Rilm Load Text File", {"NOTES.TXT"}, &load), Fired{"Out"}) << "names in any letter case";
    // The length 6 takes in the literal's own terminator: five characters were saved, and loading
    // adds the zero byte.
    EXPECT_EQ(load->OutputBytes(0), std::string("Hello", 6));
}

// The output is one byte longer than the file: an empty file gives 1 byte and the hundred
// characters give 101. The size is checked on the parameter as well as on the bytes.
TEST_F(FileBlocks, LoadGivesTheFileAndOneZeroByte) {
    const struct {
        const char *name;
        std::string text;
    } files[] = {{"empty.txt", ""}, {"hundred.txt", std::string(100, 'x')}};
    for (const auto &f : files) {
        PutFile(f.name, f.text);
        ZMBlockGraph *load = nullptr;
        EXPECT_EQ(Run("Rilm Load Text File", {f.name}, &load), Fired{"Out"}) << f.name;
        EXPECT_EQ(load->OutputBytes(0), f.text + '\0') << f.name;
        EXPECT_EQ(load->Block()->GetOutputParameter(0)->GetDataSize(), int(f.text.size()) + 1) << f.name;
    }
}

// A load or save that cannot open its file fires no output and keeps its input active. The cases
// cover a folder used as a file, a parent folder that does not exist and a file that does not
// exist.
TEST_F(FileBlocks, FilesThatDoNotOpenLeaveInActive) {
    PutFile("folder/inside.txt", "x");
    const struct {
        const char *block;
        std::initializer_list<const char *> texts;
    } cases[] = {
        {"Rilm Save Text File", {"folder", "data"}},
        {"Rilm Save Text File", {"missing/file.txt", "data"}},
        {"Rilm Load Text File", {"nothing.txt"}},
        {"Rilm Load Text File", {"folder"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Run(c.block, c.texts), Fired{}) << c.block << " " << *c.texts.begin();
        EXPECT_TRUE(InStillActive()) << c.block << " " << *c.texts.begin();
    }
    // A failed save must not create the missing parent folder on its way.
    EXPECT_FALSE(Exists(Files("missing")));
}

TEST_F(FileBlocks, CopyReplacesTheCopyAndKeepsACopyOntoItself) {
    PutFile("a.txt", "new text");
    // Longer than the new text on purpose: 24 characters against 8, so a copy that did not cut the
    // target would leave 16 old characters behind.
    PutFile("b.txt", "an older and longer text");
    EXPECT_EQ(Run("Rilm Copy Text File", {"a.txt", "b.txt"}), Fired{"Out"});
    EXPECT_EQ(ScratchFolder::Read(Files("b.txt")), "new text");
    // Both names mean the same file, as letter case is ignored. Emptying the target before reading
    // the source would lose the text here.
    EXPECT_EQ(Run("Rilm Copy Text File", {"a.txt", "A.TXT"}), Fired{"Out"});
    EXPECT_EQ(ScratchFolder::Read(Files("a.txt")), "new text");
    EXPECT_EQ(Run("Rilm Copy Text File", {"none.txt", "c.txt"}), Fired{"Out"}) << "\"Out\" either way";
    EXPECT_FALSE(Exists(Files("c.txt")));
}

// Follows one file through its removal. The existence test answers through "True" or "False" and
// switches its input off in either case, while a delete fires "Out" even when there is nothing to
// delete.
TEST_F(FileBlocks, DeleteAndExistenceTest) {
    PutFile("gone.txt", "x");
    EXPECT_EQ(Run("Rilm File Exist Test", {"gone.txt"}), Fired{"True"});
    EXPECT_EQ(Run("Rilm Delete Text File", {"gone.txt"}), Fired{"Out"});
    EXPECT_FALSE(Exists(Files("gone.txt")));
    EXPECT_EQ(Run("Rilm Delete Text File", {"gone.txt"}), Fired{"Out"}) << "\"Out\" either way";
    EXPECT_EQ(Run("Rilm File Exist Test", {"gone.txt"}), Fired{"False"});
    EXPECT_FALSE(InStillActive());
}

TEST_F(FileBlocks, ReadingBlocksAlsoFindFilesBesideTheComposition) {
    m_Data.Write("game/level.txt", "beside");
    // Only the folder of this path matters to the test; no LB.zmo is ever written there.
    Context().SetLastZcoLoaded((m_Data / "game/LB.zmo").c_str());
    EXPECT_EQ(Run("Rilm File Exist Test", {"level.txt"}), Fired{"True"});
    ZMBlockGraph *load = nullptr;
    EXPECT_EQ(Run("Rilm Load Text File", {"level.txt"}, &load), Fired{"Out"});
    EXPECT_EQ(load->OutputBytes(0), std::string("beside", 7));
    // The source is found beside the composition, but the copy lands in the files folder.
    Run("Rilm Copy Text File", {"level.txt", "copy.txt"});
    EXPECT_EQ(ScratchFolder::Read(Files("copy.txt")), "beside");
    Run("Rilm Delete Text File", {"level.txt"});
    EXPECT_TRUE(Exists(m_Data / "game/level.txt")) << "only the files folder is written";
}

// The file to protect lies one level above the files folder, so "../outside.txt" would hit it
// exactly, and "sub/../../outside.txt" comes to the same place: down one, up two. Backslashes,
// drive letters, a bare ".." and the empty name are tried too.
TEST_F(FileBlocks, NamesLeadingOutOfTheFolderTouchNothing) {
    const std::string outside = m_Data.Write("tundrel/outside.txt", "keep");
    PutFile("inside.txt", "inside");
    const char *names[] = {"../outside.txt",  "..\\outside.txt", "sub/../../outside.txt", "..", "",
                           "C:\\outside.txt", "c:outside.txt"};
    for (const char *name : names) {
        EXPECT_EQ(Run("Rilm Save Text File", {name, "lost"}), Fired{}) << name;
        EXPECT_TRUE(InStillActive()) << name;
        EXPECT_EQ(Run("Rilm Load Text File", {name}), Fired{}) << name;
        EXPECT_EQ(Run("Rilm File Exist Test", {name}), Fired{"False"}) << name;
        // Delete and copy fire "Out" whether or not they did anything, so their outputs prove
        // nothing here; the files are examined after the loops instead.
        Run("Rilm Delete Text File", {name});
        Run("Rilm Copy Text File", {"inside.txt", name});
        Run("Rilm Copy Text File", {name, "stolen.txt"});
    }
    // The outside file's own full path, once with an extra slash in front and once as it is.
    for (const std::string &name : {std::string("/") + outside, outside}) {
        EXPECT_EQ(Run("Rilm File Exist Test", {name.c_str()}), Fired{"False"}) << name;
        Run("Rilm Delete Text File", {name.c_str()});
        Run("Rilm Copy Text File", {"inside.txt", name.c_str()});
    }
    // A save, a copy onto the file or a delete that got through would have changed or removed this
    // text.
    EXPECT_EQ(ScratchFolder::Read(outside), "keep");
    EXPECT_FALSE(Exists(Files("stolen.txt")));
    EXPECT_FALSE(Exists(m_Data / "lost"));
}

} // namespace
