/*
 * Checks the input module's blocks against a scripted controller, from their records, declarations
 * and pins to their behavior frame by frame. In the controller tests the script sets a reading,
 * the fixture's Frame() lets the manager turn it into masks and a stick position, and the graph's
 * Frame() then runs the block that reads them. That order matters, because a graph run first would
 * see the previous frame's masks. The last test does without the fixture and lets the engine
 * itself create and close the manager.
 */
#include "RilmTestSupport.h"
#include "engine/testing/blocks/ZMBlockGraph.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/ZMEngineStartUp.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMContext.h"
#include "platform/system/system.h"
#include "platform/window/window.h"
#include "player/blocks/QuorpInputBB.h"

#include <string>

namespace {

constexpr uint32_t kNorth = 1u << 0;
constexpr uint32_t kEast = 1u << 1;
constexpr uint32_t kPresent = 1u << DALWYK_BTN_CONTROL_PRESENT;
constexpr uint32_t kCartridge = 1u << DALWYK_BTN_CARTRIDGE_PRESENT;
// Positions of the inputs "On" and "Off" in the event blocks.
constexpr int kOn = 0;
constexpr int kOff = 1;
using Fired = std::vector<std::string>;

// Files the module's declarations for the test and empties the registry
// after the context is gone (behaviors' names point into the prototypes).
struct FiledDeclarations {
    FiledDeclarations() {
        XObjectDeclarationArray declarations;
        QuorpInputBB::RegisterBehaviorDeclarations(&declarations);
        for (int i = 0; i < declarations.Size(); ++i)
            ZMInsertObjectDeclaration(declarations[i]);
    }
    ~FiledDeclarations() { ZMClearObjectDeclarations(); }
};

// The declarations come first among the bases, so they are filed before the fixture's context
// exists and cleared only after it is destroyed.
class QuorpInputBlocks : public FiledDeclarations, public RilmFixture {
protected:
    ZMBlockGraph Make(const char *iName) { return ZMBlockGraph(m_Parameters.Context(), iName); }
};

TEST_F(QuorpInputBlocks, TheRecordsNameTheManagerAndTheElevenBlocks) {
    const struct {
        ZMGUID guid;
        const char *description, *summary;
    } records[] = {
        {ZMGUID(0x0b00b135, 0x0b00b135), "Controller Button Event Behaviour", "Rilm Controller Button Event"},
        {ZMGUID(0x2a2a2a2a, 0x2a2a2a2a), "Controller Button Event Behaviour", "Rilm Controller Analog Event"},
        {ZMGUID(0x34323432, 0x34323432), "Poll Raw Controller State", "Rilm Get Controller State"},
        {ZMGUID(0x7dab3198, 0x0b63436d), "Button Mask Op",
         "Perform bitwise & for input bits against Btn mask"},
        {ZMGUID(0x138a44ea, 0x77d674b1), "Rilm Controller Multi Btn Event",
         "Perform bitwise & for input bits against Btn mask"},
        {ZMGUID(0xaba13105, 0xaba13105), "Shut down the app", "Rilm Quit Event"},
        {ZMGUID(0xfedcba98, 0xfedcba98), "Save Text File", "Rilm Save Text File"},
        {ZMGUID(0x89abcdef, 0x89abcdef), "Load Text File", "Rilm Load Text File"},
        {ZMGUID(0x0000aaaa, 0x0000aaaa), "Delete File", "Rilm Delete File"},
        {ZMGUID(0x0000bbbb, 0xbbbb2222), "Copy File", "Rilm Copy File"},
        {ZMGUID(0xab5c8687, 0xab5c8687), "Does File Exist", "Rilm File Existence Test"},
    };
    for (int i = 0; i < 11; ++i) {
        // Record 0 belongs to the manager, so the blocks start at 1 and row i is compared with
        // record i + 1. Indexes on either side of the range must give null.
        ZMPluginInfo *info = QuorpInputBB::ZMGetPluginInfo(i + 1);
        ASSERT_NE(info, nullptr) << i + 1;
        EXPECT_EQ(info->m_GUID, records[i].guid) << i + 1;
        EXPECT_STREQ(info->m_Description.CStr(), records[i].description) << i + 1;
        EXPECT_STREQ(info->m_Summary.CStr(), records[i].summary) << i + 1;
        EXPECT_STREQ(info->m_Author.CStr(), "Ardelin");
        EXPECT_EQ(info->m_Type, int(ZM_PLUGIN_BEHAVIOR_DLL));
        EXPECT_EQ(info->m_Version, 1u);
        EXPECT_EQ(info->m_InitInstanceFct, nullptr);
        EXPECT_EQ(info->m_ExitInstanceFct, nullptr);
    }
    EXPECT_EQ(QuorpInputBB::ZMGetPluginInfo(12), nullptr);
    EXPECT_EQ(QuorpInputBB::ZMGetPluginInfo(-1), nullptr);
}

// The texts are the ones compositions and the editor know, misspellings
// included; the pins are inputs|outputs|input parameters|output parameters.
TEST_F(QuorpInputBlocks, EachBlockIsMadeFromItsDeclaration) {
    const struct {
        const char *name, *category, *description, *prototype, *pins;
    } blocks[] = {
        {"Rilm Controller Btn Event", "Quorp/Input",
         "Activates an output when the specified butotn is either released, debounced, or held.",
         "Rilm Controller Btn Event", "On,Off|Debounced,BtnIsDown,BtnReleased|Button Waited|IsButtonHeld"},
        {"Rilm Stick Movement Event", "Quorp/Input",
         "Activates when the analog position has changed beyond a certain tolerance.",
         "Rilm Controller Stick Movement Event", "On,Off|StickMoved|Move Sensitivity|HasStickMoved"},
        {"Rilm Get Controller State", "Quorp/Input",
         "Get the button masks, and the controller joystick positions", "Rilm Get Controller State",
         "In|Out||StickPos,Debounced Btns,Held Btns,Released Btns,Controller Inserted,Cartridge Inserted"},
        {"Rilm Btn Mask Op", "Quorp/Input",
         "Performs a Bitwise & check between the int input and the button enum.", "Rilm Btn Mask Op",
         "In||iBtnBits,Button ID|BitIsTrue"},
        {"Rilm Controller Multi Btn Event", "Quorp/Input",
         "Activates On when all specified buttons are held.  Activates off otherwise.",
         "Rilm Controller Multi Btn Event", "On,Off|AllBtnsHeld,NotAllBtnsHeld|Button Waited|AreAllBtnsDown"},
        {"Rilm Quit Event", "Quorp/Shutdown",
         "Essentially calls PostQuitMessage(0).  This will shut down whatever window executes it, includeing "
         "the Zormanel IDE",
         "Rilm Key Event", "In|||"},
        {"Rilm Save Text File", "Quorp/FileIO", "Saves input string to a text file", "Switch On Key",
         "In|Out|Filename,Data|"},
        {"Rilm Load Text File", "Quorp/FileIO", "Loads input string to a text file", "Load Text File",
         "In|Out|Filename|Data"},
        {"Rilm Delete Text File", "Quorp/FileIO", "Deletes specified file", "Delete File",
         "In|Out|Filename|"},
        {"Rilm Copy Text File", "Quorp/FileIO", "Copies specified file", "Copy File",
         "In|Out|Filename,Copyname|"},
        {"Rilm File Exist Test", "Quorp/FileIO", "Copies specified file", "File Exists Test",
         "In|True,False|Filename|"},
    };
    ASSERT_EQ(ZMGetObjectDeclarationCount(), 11);
    for (int i = 0; i < 11; ++i) {
        const auto &b = blocks[i];
        // The registry keeps the order of registration, and declaration i must carry the GUID of
        // record i + 1. A block inserted in only one of the two lists would shift every later
        // pair.
        ZMObjectDeclaration *declaration = ZMGetObjectDeclaration(i);
        EXPECT_STREQ(declaration->GetName(), b.name) << "in order";
        EXPECT_EQ(declaration->GetGuid(), QuorpInputBB::ZMGetPluginInfo(i + 1)->m_GUID) << b.name;
        EXPECT_STREQ(declaration->GetCategory(), b.category) << b.name;
        EXPECT_STREQ(declaration->GetDescription(), b.description) << b.name;
        EXPECT_EQ(declaration->GetType(), 4) << b.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4FF24D, 0x414E45F3)) << b.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Ardelin") << b.name;
        // The declaration has its own version number, 0x10000, apart from the 1 in the plugin
        // record.
        EXPECT_EQ(declaration->GetVersion(), 0x10000u) << b.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), ZM_CLASSID(ZMCID_BEOBJECT)) << b.name;
        ASSERT_EQ(declaration->GetManagerNeededCount(), 1) << b.name;
        EXPECT_EQ(declaration->GetManagerNeeded(0), ZM_RILMINPUTMANAGER_GUID) << b.name;

        ZMBlockGraph graph = Make(b.name);
        ZMBehavior *block = graph.Block();
        // The prototype's name is separate from the declaration's name by which the block is made:
        // "Rilm Quit Event" gives "Rilm Key Event", and "Rilm Save Text File" gives "Switch On
        // Key".
        EXPECT_STREQ(block->GetPrototypeName(), b.prototype) << b.name;
        EXPECT_EQ(DescribePins(block), b.pins) << b.name;
        EXPECT_EQ(block->GetPrototype()->GetFlags(), 1u) << b.name;
        EXPECT_EQ(block->GetPrototype()->GetCallbackMask(), 0xFFFFFFFFu) << b.name;
        EXPECT_NE(block->GetPrototype()->GetCallbackFunction(), nullptr) << b.name;
    }
    // The temporary graph lives until the end of the statement, long enough for the block pointer
    // taken from it.
    EXPECT_EQ(Make("Rilm Controller Btn Event").Block()->GetInputParameter(0)->GetGUID(),
              ZM_DALWYKBUTTONS_GUID);
    EXPECT_TRUE(Make("Rilm Controller Multi Btn Event").Block()->GetFlags() & 0x200)
        << "further input parameters may be added";
}

TEST_F(QuorpInputBlocks, ButtonEventFollowsTheButtonFrameByFrame) {
    ZMBlockGraph graph = Make("Rilm Controller Btn Event");
    graph.SetInput(0, 0); // DALWYK_BTN_NORTH
    // The rows form one sequence. Pressing north fires "Debounced" for a single frame and
    // "BtnIsDown" for as long as it is held; east changes nothing. In the row with kOff north is
    // still down, yet nothing fires and the output keeps its TRUE. It keeps it in the last row
    // too, where north is released, because the block no longer runs.
    const struct {
        std::initializer_list<int> inputs;
        uint32_t state;
        Fired fired;
        BOOL held;
    } frames[] = {
        {{kOn}, kPresent, {}, FALSE},
        {{}, kPresent | kNorth, {"Debounced", "BtnIsDown"}, TRUE},
        {{}, kPresent | kNorth | kEast, {"BtnIsDown"}, TRUE},
        {{}, kPresent | kEast, {"BtnReleased"}, FALSE},
        {{}, kPresent, {}, FALSE},
        {{}, kPresent | kNorth, {"Debounced", "BtnIsDown"}, TRUE},
        {{kOff}, kPresent | kNorth, {}, TRUE},
        {{}, kPresent, {}, TRUE},
    };
    int frame = 0;
    for (const auto &f : frames) {
        // The manager must take the new state before the graph runs, since the block reads the
        // masks worked out for this frame.
        Hold(f.state);
        Frame();
        EXPECT_EQ(graph.Frame(f.inputs), f.fired) << "frame " << frame;
        EXPECT_EQ(graph.Output<BOOL>(0), f.held) << "frame " << frame;
        ++frame;
    }
    EXPECT_FALSE(graph.Block()->IsActive()) << "\"Off\" stopped it";

    Hold(kPresent | kNorth);
    Frame();
    // The first frame uses up the press. By the second, north is held but no longer newly pressed,
    // so turning the block on must not report "Debounced".
    Frame();
    EXPECT_EQ(graph.Frame({kOn}), (Fired{"BtnIsDown"})) << "a button held before \"On\" was pressed earlier";
}

TEST_F(QuorpInputBlocks, StickMovementFiresBeyondTheSensitivity) {
    ZMBlockGraph graph = Make("Rilm Stick Movement Event");
    graph.SetInput(0, 0.1f);
    // One raw step is 0.03125, so a sensitivity of 0.1 lies between three steps (0.09375) and four
    // (0.125). Going from 32 to 34 is two steps and stays quiet; from 34 to 38 is four and fires.
    // Repeating 38 is quiet, y from 32 to 28 fires on the other axis, and the single step to 29
    // does not.
    const struct {
        int32_t x, y;
        BOOL moved;
    } frames[] = {{32, 32, FALSE}, {34, 32, FALSE}, {38, 32, TRUE},
                  {38, 32, FALSE}, {38, 28, TRUE},  {38, 29, FALSE}};
    // Only starts the block; the frames in the loop activate no input and rely on it staying
    // active.
    graph.Frame({kOn});
    int frame = 0;
    for (const auto &f : frames) {
        Script().x = f.x;
        Script().y = f.y;
        Frame();
        EXPECT_EQ(graph.Frame(), f.moved ? Fired{"StickMoved"} : Fired{}) << "frame " << frame;
        EXPECT_EQ(graph.Output<BOOL>(0), f.moved) << "frame " << frame;
        ++frame;
    }
}

TEST_F(QuorpInputBlocks, MultiButtonEventNeedsEveryButtonHeld) {
    ZMBlockGraph graph = Make("Rilm Controller Multi Btn Event");
    ZMBehavior *block = graph.Block();
    block->CreateInputParameter("Extra", GUID_INT);
    // The edit callback turns the added int parameter into a button parameter: it is renamed with
    // its index and given the button type. The test calls it directly, in place of an edit made in
    // the editor.
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    ASSERT_EQ(block->GetInputParameterCount(), 2);
    EXPECT_STREQ(block->GetInputParameter(0)->GetName(), "Button Waited") << "a button input stays as it is";
    EXPECT_STREQ(block->GetInputParameter(1)->GetName(), "Button Waited 1");
    EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), ZM_DALWYKBUTTONS_GUID);

    graph.SetInput(0, 0);
    graph.SetInput(1, 1);
    // With ids 0 and 1 the block waits for both bits of 0x3, so 0x1 or 0x2 alone is not enough.
    // Unlike the single button event, it fires one of its two outputs in each frame, even when no
    // button is down that it waits for.
    const struct {
        uint32_t state;
        Fired fired;
    } frames[] = {
        {kNorth, {"NotAllBtnsHeld"}},
        {kNorth | kEast, {"AllBtnsHeld"}},
        {kEast, {"NotAllBtnsHeld"}},
    };
    graph.Frame({kOn});
    for (const auto &f : frames) {
        Hold(f.state);
        Frame();
        EXPECT_EQ(graph.Frame(), f.fired) << f.state;
        // Each row names exactly one output, so fired[0] exists and decides the expected flag.
        EXPECT_EQ(graph.Output<BOOL>(0), f.fired[0] == "AllBtnsHeld") << f.state;
    }
}

TEST_F(QuorpInputBlocks, GetControllerStateWritesTheMasksAndThePresence) {
    // A first frame gives the manager a state to compare with. In the second, the presence bit is
    // on in both readings and so is held but not debounced, the cartridge and east are new, and
    // north has gone.
    Hold(kPresent | kNorth);
    Frame();
    Hold(kPresent | kCartridge | kEast);
    Script().x = 0;
    Script().y = 63;
    Frame();
    ZMBlockGraph graph = Make("Rilm Get Controller State");
    EXPECT_EQ(graph.Frame({0}), Fired{"Out"});
    const Yx2DVector stick = graph.Output<Yx2DVector>(0);
    EXPECT_FLOAT_EQ(stick.x, -1.0f);
    EXPECT_FLOAT_EQ(stick.y, 0.96875f);
    EXPECT_EQ(graph.Output<int>(1), int(kCartridge | kEast)) << "debounced";
    EXPECT_EQ(graph.Output<int>(2), int(kPresent | kCartridge | kEast)) << "held";
    EXPECT_EQ(graph.Output<int>(3), int(kNorth)) << "released";
    EXPECT_EQ(graph.Output<int>(4), 1);
    EXPECT_EQ(graph.Output<int>(5), 1);

    // With no usable reading the manager clears only the presence bit. The cartridge bit stays
    // from the last reading, so the last two outputs now differ.
    Script().usable = false;
    Frame();
    graph.Frame({0});
    EXPECT_EQ(graph.Output<int>(4), 0) << "the controller went";
    EXPECT_EQ(graph.Output<int>(5), 1);
}

// DALWYK_BTN_NULL (33) tests bit 1; a negative id counts modulo 32 as well.
TEST_F(QuorpInputBlocks, BtnMaskOpTestsTheBitOfTheButtonEveryFrame) {
    // The id is reduced to its low five bits: 33 gives 1, 32 gives 0 and -1 gives 31. So -1 finds
    // the top bit of 0x80000000, and 32 finds bit 0 of 0x1. The rows with 1 and 31 show the same
    // bits reached by ordinary ids.
    const struct {
        int bits, id;
        BOOL set;
    } cases[] = {{0x2, 33, TRUE},
                 {0x1, 33, FALSE},
                 {0x2, 1, TRUE},
                 {int(0x80000000), 31, TRUE},
                 {int(0x80000000), 0, FALSE},
                 {int(0x80000000), -1, TRUE},
                 {0x1, 32, TRUE}};
    for (const auto &c : cases) {
        ZMBlockGraph graph = Make("Rilm Btn Mask Op");
        graph.SetInput(0, c.bits);
        graph.SetInput(1, c.id);
        graph.Frame({0});
        EXPECT_EQ(graph.Output<BOOL>(0), c.set) << c.bits << " bit " << c.id;
        EXPECT_TRUE(graph.Block()->IsActive()) << "it runs again next frame";
    }
}

TEST_F(QuorpInputBlocks, WithoutTheGameManagerTheControllerBlocksFail) {
    delete m_Manager;
    for (const char *name : {"Rilm Controller Btn Event", "Rilm Stick Movement Event",
                             "Rilm Controller Multi Btn Event", "Rilm Get Controller State"}) {
        // Emptied for each block, so that the list below proves this block wrote the message, and
        // wrote it once.
        Context().ClearConsole();
        ZMBlockGraph graph = Make(name);
        graph.Block()->ActivateInput(0);
        // Executed directly rather than through a graph frame, because the return code is what is
        // checked. Input 0 is "On" or "In" depending on the block, and starts each of the four.
        EXPECT_EQ(graph.Block()->Execute(20), ZMBR_GENERICERROR) << name;
        EXPECT_EQ(Context().GetConsoleTexts(), (std::vector<std::string>{"Can't get the Rilm Input Manager"}))
            << name;
    }
}

TEST_F(QuorpInputBlocks, QuitEventPostsTheQuitMessage) {
    sys::SelectBackend(sys::Backend::Headless);
    wnd::Message message;
    // Drains messages left by earlier code in the process, so that the one found below can only
    // come from the block.
    while (wnd::PeekMessage(message)) {
    }
    ZMBlockGraph graph = Make("Rilm Quit Event");
    graph.Frame({0});
    EXPECT_FALSE(graph.Block()->IsInputActive(0));
    // Asserted, not just expected, because the checks after it read the message this call fills
    // in. A wParam of 0 is the exit code passed with the quit.
    ASSERT_TRUE(wnd::PeekMessage(message));
    EXPECT_EQ(message.message, wnd::WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(wnd::PeekMessage(message)) << "one message";
}

// The module as the engine runs it: the context creates the manager, which
// takes the controller with the context's window and gives it back at the end.
TEST(QuorpInputModule, TheContextOpensAndClosesTheController) {
    // No fixture runs here, so the test resets the shared script and installs the fake controller
    // calls itself. Both must happen before the context is created, since creating it already
    // opens the controller.
    ControllerScript::Get() = ControllerScript();
    RilmSetControllerCalls(&ControllerScript::kCalls);
    ZMStartUp();
    ZMPluginManager *plugins = ZMGetPluginManager();
    ZMPluginInfo *record = QuorpInputBB::ZMGetPluginInfo(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_GUID, ZM_RILMINPUTMANAGER_GUID);
    EXPECT_STREQ(record->m_Description.CStr(), "Modified version of ZMInputManager");
    EXPECT_STREQ(record->m_Author.CStr(), "Ardelin");
    EXPECT_STREQ(record->m_Summary.CStr(), "Rilm Input Building Blocks");
    EXPECT_EQ(record->m_Type, int(ZM_PLUGIN_MANAGER_DLL));
    EXPECT_EQ(record->m_Version, 1u);
    // The manager's record is registered before ZMCreateContext, because the context creates its
    // managers from the registered plugins.
    plugins->RegisterStaticPlugin(0, record, nullptr, nullptr);
    plugins->RegisterStaticLibrary("QuorpInputBB", 1);

    int anchor = 0;
    // Only the address counts: the script records the window it was given, and the test checks
    // that it is the one passed to the context.
    wnd::Node *window = reinterpret_cast<wnd::Node *>(&anchor);
    ZMContext *context = nullptr;
    ASSERT_EQ(ZMCreateContext(&context, window), ZMERR_OK);
    EXPECT_NE(context->GetManagerByGuid(ZM_RILMINPUTMANAGER_GUID), nullptr);
    // Creating the context opens the controller and sets the window, but does not poll yet, so no
    // GetState appears.
    EXPECT_EQ(ControllerScript::Get().calls, (std::vector<std::string>{"Open", "SetNotifyWindow"}));
    EXPECT_EQ(ControllerScript::Get().window, window);
    EXPECT_EQ(ZMCloseContext(context), ZMERR_OK);
    EXPECT_EQ(ControllerScript::Get().calls.back(), "Close");
    ZMShutdown();
    // Removed last, when the context and the engine are gone, so that the closing call still
    // reaches the script.
    RilmSetControllerCalls(nullptr);
}

} // namespace
