// The configuration blocks against a scratch configuration folder, and the
// console, listener, time and hardware blocks in one-frame graphs.

#include "BBAddonsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/ZMTestSoundManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "platform/system/system.h"
#include "platform/testing/ScratchConfigTest.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The four lists are inputs, outputs, input parameters and output parameters. Tests address
// parameters by position: 0 and 1 are the texts that Block() fills, and 2 is the value whose type
// Writer() may replace.
const Pins kWritePins = {
    {"In"}, {"Out"}, {{"Section", GUID_STRING}, {"Entry", GUID_STRING}, {"Data", GUID_INT}}, {}};
// Section and Entry stand at 0 and 1 as in kWritePins, so Block() can fill both kinds. The value
// is output parameter 0, which Reader() may retype.
const Pins kReadPins = {{"In"},
                        {"Out", "Entry Not Present"},
                        {{"Section", GUID_STRING}, {"Entry", GUID_STRING}},
                        {{"Data", GUID_INT}}};

// The text stored under the store's root, read without the blocks' 256-byte limit.
bool StoredText(const std::string &iSection, const char *iEntry, std::string &oText) {
    // Gives false both when the key can't be had and when the entry has no text, so a false result
    // alone doesn't tell which of the two happened.
    sys::RegistryKey *key = nullptr;
    // The root is spelled out here apart from the blocks, so moving the store in the blocks makes
    // these tests fail until this text follows.
    const std::string chain = "Software\\Zormanel\\UserConfig\\" + iSection;
    if (sys::RegistryCreateKey(nullptr, chain.c_str(), sys::kKeyRead, &key) != sys::kRegistryOk)
        return false;
    const bool found = sys::RegistryGetText(key, iEntry, oText) == sys::kRegistryOk;
    // The result is kept in a variable first so that the key is closed on the found and the not
    // found path.
    sys::RegistryCloseKey(key);
    return found;
}

// Blocks pile up in one graph per test: Writer() or Reader() adds one, and Run() then runs it. The
// kit and graph are held by pointer because they may be made only after the base class has set up
// the configuration folder.
class ConfigBlocksTest : public ScratchConfigTest {
protected:
    // Pins come before Mirror, which puts them on the graph, and before the texts, which need
    // parameters 0 and 1 to exist.
    ZMBehavior *Block(const char *iName, const Pins &iPins, const char *iSection, const char *iEntry) {
        ZMBehavior *block = Graph().AddBlock(iName);
        AddPins(block, iPins);
        Graph().Mirror(block);
        Graph().SetText(block, 0, iSection);
        Graph().SetText(block, 1, iEntry);
        return block;
    }
    // Works on a copy of the shared pins, since the retyping must not reach the next test. Pass
    // GUID_STRING to store a text through SetText instead of a number.
    ZMBehavior *Writer(const char *iSection, const char *iEntry, ZMGUID iType = GUID_INT) {
        Pins pins = kWritePins;
        pins.inParameters[2].second = iType;
        return Block("Write Config", pins, iSection, iEntry);
    }
    // The type asked for here should match the one the entry was written with, as the tests do for
    // integers and for texts.
    ZMBehavior *Reader(const char *iSection, const char *iEntry, ZMGUID iType = GUID_INT) {
        Pins pins = kReadPins;
        pins.outParameters[0].second = iType;
        return Block("Read Config", pins, iSection, iEntry);
    }
    // Runs the block alone and gives the graph outputs it fired.
    std::vector<std::string> Run(ZMBehavior *iBlock) {
        // Finds the first graph input of the block by counting back from the end, which is right
        // just for the block added last. After a writer and a reader with one input each, the
        // graph has 2 and the reader's is 2 - 1 = 1. Run a block before adding the next one.
        return Graph().Frame({Graph().Graph()->GetInputCount() - iBlock->GetInputCount()});
    }
    std::string ReadText(ZMBehavior *iReader) {
        // GetStringValue is given no size, so the buffer must be larger than the longest text a
        // reader can give: 255 characters and a terminator in these tests. The zero fill makes an
        // output that was never written read as an empty string.
        char text[512] = {};
        iReader->GetOutputParameter(0)->GetStringValue(text);
        return text;
    }

    // Made once the configuration folder is the test's own.
    void SetUp() override {
        ScratchConfigTest::SetUp();
        m_Kit = std::make_unique<ZMBlockTestContext>(ZMBlockTestOptions{.modules = {BBAddonsModule()}});
        m_Graph = std::make_unique<ZMBlockGraph>(m_Kit->Context());
    }
    void TearDown() override {
        // The reverse of SetUp: the graph uses the kit's context and goes first, then the kit, and
        // the configuration folder is given up last.
        m_Graph.reset();
        m_Kit.reset();
        ScratchConfigTest::TearDown();
    }
    ZMBlockGraph &Graph() { return *m_Graph; }

    std::unique_ptr<ZMBlockTestContext> m_Kit;
    std::unique_ptr<ZMBlockGraph> m_Graph;
};

TEST_F(ConfigBlocksTest, AWrittenIntegerReadsBack) {
    ZMBehavior *writer = Writer("MyGame\\HighScores", "John");
    Graph().SetInput(writer, 2, 1200);
    EXPECT_EQ(Run(writer), std::vector<std::string>{"Out"});
    std::string stored;
    ASSERT_TRUE(StoredText("MyGame\\HighScores", "John", stored));
    // Integers are stored as decimal text, which is what lets StoredText read this entry at all.
    EXPECT_EQ(stored, "1200");

    // The reader is made after the writer has run, because Run() picks the newest block.
    ZMBehavior *reader = Reader("MyGame\\HighScores", "John");
    EXPECT_EQ(Run(reader), std::vector<std::string>{"Out"});
    EXPECT_EQ(Graph().Output<int>(reader, 0), 1200);
}

TEST_F(ConfigBlocksTest, AMissingEntryTakesItsOwnWayAndMakesTheSection) {
    ZMBehavior *reader = Reader("Fresh\\Section", "Nobody");
    // A missing entry fires its own output instead of "Out", so a graph can supply a default value
    // there.
    EXPECT_EQ(Run(reader), std::vector<std::string>{"Entry Not Present"});
    sys::RegistryKey *key = nullptr;
    EXPECT_EQ(sys::RegistryCreateKey(nullptr, "Software\\Zormanel\\UserConfig\\Fresh", sys::kKeyRead, &key),
              sys::kRegistryOk);
    sys::RegistryCloseKey(key);
    std::string missing;
    // Reading must not leave an entry behind, not even an empty one.
    EXPECT_FALSE(StoredText("Fresh\\Section", "Nobody", missing));
}

TEST_F(ConfigBlocksTest, LongTextsAreStoredWholeAndReadUpTo255Characters) {
    // 300 characters are more than a reader accepts, so this part checks the stored text with
    // StoredText and not with a reader.
    const std::string long300(300, 'w');
    ZMBehavior *writer = Writer("Texts", "Long", GUID_STRING);
    Graph().SetText(writer, 2, long300.c_str());
    Run(writer);
    std::string stored;
    ASSERT_TRUE(StoredText("Texts", "Long", stored));
    EXPECT_EQ(stored, long300);

    // The limit counts the terminator: 255 characters and the terminator fill 256 bytes exactly,
    // while 256 characters would need 257. A text that is too long is reported like a missing
    // entry.
    const struct {
        size_t length;
        const char *way;
    } cases[] = {{255, "Out"}, {256, "Entry Not Present"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'r');
        // Both rounds write the same entry, so the second also checks that a longer text replaces
        // the first. New blocks are added each round, in the order in which Run() expects them.
        ZMBehavior *write = Writer("Texts", "Edge", GUID_STRING);
        Graph().SetText(write, 2, text.c_str());
        Run(write);
        ZMBehavior *reader = Reader("Texts", "Edge", GUID_STRING);
        EXPECT_EQ(Run(reader), std::vector<std::string>{c.way});
        // A text over the limit gives an empty output, not its first 255 characters.
        EXPECT_EQ(ReadText(reader), std::string(c.way) == "Out" ? text : "");
    }
}

TEST_F(ConfigBlocksTest, SectionNamesNeverLeaveTheStore) {
    // Two names step upwards with ".." between backslashes, the key separator; the other two look
    // like file paths with slashes. None may turn into a folder of its own on disk.
    for (const char *section : {"..\\..\\Escape", "a\\..\\b", "../../etc", "/tmp/x"}) {
        SCOPED_TRACE(section);
        ZMBehavior *writer = Writer(section, "Entry");
        Graph().SetInput(writer, 2, 7);
        Run(writer);
    }
    std::vector<std::string> files;
    // Collects the parent folder of each regular file, relative to the configuration folder. A
    // section name used as a path inside it would show up as another folder name.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(m_Config.Path()))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), m_Config.Path()).parent_path().string());
    for (const std::string &folder : files)
        EXPECT_EQ(folder, "tundrel");
    // A slash is a character of a key's name: the value reads back.
    ZMBehavior *reader = Reader("../../etc", "Entry");
    EXPECT_EQ(Run(reader), std::vector<std::string>{"Out"});
    EXPECT_EQ(Graph().Output<int>(reader, 0), 7);
    // With a backslash, ".." is a part of the chain on its own and the name is refused, so the 7
    // written above can't be read back. The slash form, which holds no separator, could.
    ZMBehavior *refused = Reader("..\\..\\Escape", "Entry");
    EXPECT_EQ(Run(refused), std::vector<std::string>{"Entry Not Present"});
}

// Fixture for blocks that need a renderer or a sound manager. The two plain TESTs below build
// their own kit without these to check how the blocks behave when they are absent.
class SystemBlocksTest : public ::testing::Test {
protected:
    ZMBehavior *Block(const char *iName, const Pins &iPins) {
        ZMBehavior *block = m_Graph.AddBlock(iName);
        AddPins(block, iPins);
        m_Graph.Mirror(block);
        return block;
    }

    ZMBlockTestContext m_Kit{
        {.modules = {BBAddonsModule()}, .render = ZMBlockTestRender::Recording, .sound = true}};
    // Must stay declared after m_Kit: members are initialised in order of declaration, and this
    // one takes the kit's context.
    ZMBlockGraph m_Graph{m_Kit.Context()};
};

const Pins kConsolePins = {
    {"In"}, {"Out"}, {{"String", GUID_STRING}, {"Output Target?", GUID_BOOL}, {"Beep?", GUID_BOOL}}, {}};

TEST_F(SystemBlocksTest, OutputToConsolePrintsTheTextOrTheTargetLine) {
    ZMBeObject *ball = m_Kit.MakeObject("Ball");
    // With the target option off, the text is printed as it is. With it on, the target's name and
    // " : " come first, and "No Target" takes the place of the name when there is none. The beep
    // varies on its own, to show that it doesn't depend on the target.
    const struct {
        BOOL withTarget;
        BOOL beep;
        ZMObject *target;
        const char *line;
    } cases[] = {
        {FALSE, TRUE, nullptr, "hello"},
        {TRUE, FALSE, nullptr, "No Target : hello"},
        {TRUE, TRUE, nullptr, "No Target : hello"},
        {TRUE, FALSE, ball, "Ball : hello"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The target is given when the block is added, so each case gets a new graph. It also
        // makes the block's input number 0 of the graph.
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = graph.AddBlock("Output To Console", c.target);
        AddPins(block, kConsolePins);
        graph.Mirror(block);
        graph.SetText(block, 0, "hello");
        graph.SetInput(block, 1, c.withTarget);
        graph.SetInput(block, 2, c.beep);
        // Drops the lines of the case before; the count of exactly one line below relies on it.
        m_Kit.Context().ClearConsole();
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
        const auto &lines = m_Kit.Context().GetConsoleLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.line);
        EXPECT_EQ(lines[0].beep, c.beep);
    }
}

const Pins kListenerPins = {{"In"},
                            {"Out"},
                            {{"Global Gain", GUID_FLOAT},
                             {"RollOff Factor", GUID_FLOAT},
                             {"Doppler Factor", GUID_FLOAT},
                             {"Distance Factor", GUID_FLOAT}},
                            {}};

TEST_F(SystemBlocksTest, SetListenerPropertiesPassesTheFourValues) {
    ZMBehavior *block = Block("Set Listener Properties", kListenerPins);
    // Four different values, so that two swapped parameters would be noticed. Their order is that
    // of kListenerPins.
    const float values[] = {0.5f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 4; ++i)
        m_Graph.SetInput(block, i, values[i]);
    EXPECT_EQ(m_Graph.Frame({0}), std::vector<std::string>{"Out"});
    ZMTestSoundManager *sound = m_Kit.Sound();
    // One entry in the list means one call that carries all four values, not a call for each of
    // them.
    EXPECT_EQ(sound->m_Calls, std::vector<std::string>{"listener set 0x1700000"});
    EXPECT_FLOAT_EQ(sound->m_Listener.m_GlobalGain, 0.5f);
    EXPECT_FLOAT_EQ(sound->m_Listener.m_RollOff, 2.0f);
    EXPECT_FLOAT_EQ(sound->m_Listener.m_DopplerFactor, 3.0f);
    EXPECT_FLOAT_EQ(sound->m_Listener.m_DistanceFactor, 4.0f);
}

TEST(SetListenerProperties, WithoutASoundManagerNothingHappens) {
    // The sound option is left out here, which is the whole difference from the fixture's kit.
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    ZMBlockGraph graph(kit.Context());
    ZMBehavior *block = graph.AddBlock("Set Listener Properties");
    AddPins(block, kListenerPins);
    graph.Mirror(block);
    EXPECT_TRUE(graph.Frame({0}).empty());
    // The input stays active because the block leaves before switching it off. Together with the
    // missing output this shows that the block stopped at once.
    EXPECT_TRUE(block->IsInputActive(0));
}

// The output is named "out" in lower case, unlike the other blocks here, and the test compares
// names letter for letter.
const Pins kTimePins = {{"In"},
                        {"out"},
                        {{"Frame Rate", ZM_FRAMERATE_GUID},
                         {"Frame Limit Value", GUID_INT},
                         {"Scale Time Value", GUID_FLOAT},
                         {"Behavior Rate", ZM_BEHAVIORALRATE_GUID},
                         {"Behavior Limit Value", GUID_INT},
                         {"Min Delta Time", GUID_FLOAT},
                         {"Max Delta Time", GUID_FLOAT}},
                        {}};

// The cases share one time manager and run in order: values that a case doesn't set are expected
// to be those left by the case before.
TEST_F(SystemBlocksTest, TimeSettingsSetsModesLimitsAndBounds) {
    ZMTimeManager *time = m_Kit.Context().GetTimeManager();
    // Has to be read before the first block runs, as the first case expects this value to survive.
    const float firstBehaviorLimit = time->GetBehaviorRateLimit();
    // A limit counts just in limit mode, and without its sign. Case 1 limits frames, so -30
    // becomes 30, but syncs behaviors, so 75 is ignored. Case 2 frees frames, so 60 is ignored and
    // 30 stays, while -45 becomes 45. Case 3 changes neither. Signs are also dropped from the
    // scale (-2 gives 2) and the minimum delta (-3 gives 3), and a minimum of 0 keeps the 5 of
    // case 1.
    const struct {
        int frameRate, frameLimit;
        float scale;
        int behaviorRate, behaviorLimit;
        float minDelta, maxDelta;
        ZMDWORD modes;
        float expectFrameLimit, expectBehaviorLimit, expectMin, expectMax, expectScale;
    } cases[] = {
        // A behavior limit below 0 stands for the one the time manager had.
        {3, -30, 1, 1, 75, 5, 100, ZM_FRAMERATE_LIMIT | ZM_BEHRATE_SYNC, 30, -1, 5, 100, 1},
        {1, 60, -2, 2, -45, 0, 150, ZM_FRAMERATE_FREE | ZM_BEHRATE_LIMIT, 30, 45, 5, 150, 2},
        {2, 60, 0.5f, 1, 60, -3, 200, ZM_FRAMERATE_SYNC | ZM_BEHRATE_SYNC, 30, 45, 3, 200, 0.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frameRate);
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = graph.AddBlock("Time Settings");
        AddPins(block, kTimePins);
        graph.Mirror(block);
        graph.SetInput(block, 0, c.frameRate);
        graph.SetInput(block, 1, c.frameLimit);
        graph.SetInput(block, 2, c.scale);
        graph.SetInput(block, 3, c.behaviorRate);
        graph.SetInput(block, 4, c.behaviorLimit);
        graph.SetInput(block, 5, c.minDelta);
        graph.SetInput(block, 6, c.maxDelta);
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"out"});
        EXPECT_EQ(time->GetLimitModes(), c.modes);
        EXPECT_FLOAT_EQ(time->GetFrameRateLimit(), c.expectFrameLimit);
        EXPECT_FLOAT_EQ(time->GetBehaviorRateLimit(),
                        c.expectBehaviorLimit < 0 ? firstBehaviorLimit : c.expectBehaviorLimit);
        EXPECT_FLOAT_EQ(time->GetMinimumDeltaTime(), c.expectMin);
        EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), c.expectMax);
        EXPECT_FLOAT_EQ(time->m_TimeScaleFactor, c.expectScale);
    }
}

TEST_F(SystemBlocksTest, MinDeltaTimeZeroKeepsTheMinimum) {
    ZMTimeManager *time = m_Kit.Context().GetTimeManager();
    // Compares with the manager's own starting value, so the test doesn't depend on what that
    // default is.
    const float before = time->GetMinimumDeltaTime();
    ZMBehavior *block = Block("Time Settings", kTimePins);
    m_Graph.SetInput(block, 5, 0.0f);
    m_Graph.Frame({0});
    EXPECT_FLOAT_EQ(time->GetMinimumDeltaTime(), before);
}

const Pins kHardwarePins = {
    {"In"}, {"TL", "Hardware", "Software"}, {}, {{"Current Api", ZM_RASTERIZERAPI_GUID}}};

TEST_F(SystemBlocksTest, HardwareLevelFollowsTheDriverDescription) {
    auto *renders = static_cast<ZMRenderManager *>(m_Kit.RenderManager());
    // The cases change this description in place, so it must be that of the driver the render
    // context uses; changes to another driver's would not reach the block.
    ZMDriverDesc *driver = renders->GetRenderDriverDescription(m_Kit.RenderContext()->GetDriverIndex());
    ASSERT_NE(driver, nullptr);
    // Family 1 gives api 1 whatever the bits are. With family 0 the bits decide, and the lower one
    // wins: 0x100 with 0x800 gives 2, 0x200 with 0x400 gives 3, 0x400 gives 4, 0x800 gives 5 and
    // none gives 0. Bit 0x40 adds "TL" in front, and the hardware flag chooses between the other
    // two outputs.
    const struct {
        DWORD family, caps;
        BOOL hardware;
        int api;
        std::vector<std::string> fired;
    } cases[] = {
        {1, 0x40, TRUE, 1, {"TL", "Hardware"}},
        {1, 0x100, FALSE, 1, {"Software"}},
        {2, 0, TRUE, 0, {"Hardware"}},
        {0, 0x100 | 0x800, TRUE, 2, {"Hardware"}},
        {0, 0x200 | 0x400, FALSE, 3, {"Software"}},
        {0, 0x400 | 0x40, TRUE, 4, {"TL", "Hardware"}},
        {0, 0x800, TRUE, 5, {"Hardware"}},
        {0, 0, FALSE, 0, {"Software"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.caps);
        // The description is filled in before the frame, since the block reads it while it runs.
        driver->Caps2D.Family = c.family;
        driver->Caps3D.RasterizerCaps = c.caps;
        driver->Hardware = c.hardware;
        ZMBlockGraph graph(m_Kit.Context());
        ZMBehavior *block = graph.AddBlock("Hardware Level");
        AddPins(block, kHardwarePins);
        graph.Mirror(block);
        EXPECT_EQ(graph.Frame({0}), c.fired);
        EXPECT_EQ(graph.Output<int>(block, 0), c.api);
    }
}

TEST(HardwareLevel, WithoutARenderContextFiresNothing) {
    // No render option is given, so the kit has no render context for the block to ask.
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    ZMBlockGraph graph(kit.Context());
    ZMBehavior *block = graph.AddBlock("Hardware Level");
    AddPins(block, kHardwarePins);
    graph.Mirror(block);
    EXPECT_TRUE(graph.Frame({0}).empty());
    // No output fires in this case, so the failure has to be read from the block's result.
    EXPECT_EQ(ZMBlockGraph::Result(block), 40962);
}

} // namespace
