/*
 * Runs the bit set and the game's input manager against a scripted controller. A test sets the
 * buttons or stick that the next poll reports, runs a frame, and then compares the masks, the
 * stick or the recorded calls. Pressed and released come from comparing two successive readings,
 * so the frames inside a test build on each other and their order matters.
 */
#include "RilmTestSupport.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMContext.h"

#include <string>

namespace {

using InputManagerTest = RilmFixture;

// A button's id is the position of its bit, so id 8 gives the mask 0x100.
constexpr uint32_t kNorth = 1u << 0;
constexpr uint32_t kStart = 1u << 8;
constexpr uint32_t kPresent = 1u << DALWYK_BTN_CONTROL_PRESENT;
constexpr uint32_t kCartridge = 1u << DALWYK_BTN_CARTRIDGE_PRESENT;

// 0x80000001 sets the two ends of the word, bits 0 and 31. Positions outside the set, negative
// ones included, must answer false.
TEST(RilmBitSet, HoldsItsBitsInBytesAndKeepsPastTheCountClear) {
    CRilmBitSet set(32);
    set.SetFirstWord(0x80000001);
    EXPECT_TRUE(set.IsSet(0));
    EXPECT_TRUE(set.IsSet(31));
    EXPECT_FALSE(set.IsSet(32));
    EXPECT_FALSE(set.IsSet(-1));
    EXPECT_FALSE(set.IsSet(1000)) << "beyond the array";
    const CRilmBitSet flipped = ~set;
    EXPECT_EQ(flipped.GetFirstWord(), 0x7FFFFFFEu);
    // Bits 32 to 39 fall in the byte after the four that hold the set. A complement that ignored
    // the count would turn them on.
    for (int bit = 32; bit < 40; ++bit)
        EXPECT_FALSE(flipped.IsSet(bit)) << "the byte past 32 bits stays clear, bit " << bit;

    CRilmBitSet wide(40);
    wide.Set(35, TRUE);
    wide.Set(3, TRUE);
    // The flipped set has bits 1 to 30 on, so bit 3 survives the intersection. Bit 35 lies past
    // the smaller operand and is dropped.
    const CRilmBitSet both = wide & flipped;
    EXPECT_EQ(both.GetBitCount(), 32) << "the smaller size";
    EXPECT_EQ(both.GetFirstWord(), 1u << 3);
    EXPECT_FALSE(both.IsSet(35));
}

TEST_F(InputManagerTest, IsTheGamesManagerWithItsButtonTypes) {
    EXPECT_EQ(Context().GetManagerByGuid(ZM_RILMINPUTMANAGER_GUID), m_Manager);
    EXPECT_STREQ(m_Manager->GetName(), "RilmInputManager");
    EXPECT_EQ(m_Manager->GetValidFunctionsMask(), 205u) << "not OnPause and OnPlay";

    ZMParameterManager *types = m_Parameters.Manager();
    ZMEnumDesc *names = types->GetEnumDescByType(types->GuidToType(ZM_DALWYKBUTTONS_GUID));
    ZMFlagsDesc *flags = types->GetFlagsDescByType(types->GuidToType(ZM_DALWYKBUTTONSFLAGS_GUID));
    ASSERT_TRUE(names && flags);
    EXPECT_STREQ(types->GuidToName(ZM_DALWYKBUTTONS_GUID), "DalwykButtons");
    EXPECT_STREQ(types->GuidToName(ZM_DALWYKBUTTONSFLAGS_GUID), "DalwykButtonsFlags");
    ASSERT_EQ(names->GetCount(), 35) << "34 names, each followed by \", \"";
    ASSERT_EQ(flags->GetCount(), 35);
    // The names are split at the comma alone, so each one after the first keeps a leading blank,
    // and the last separator leaves an entry of just a blank at index 34.
    const struct {
        int index;
        const char *name;
    } entries[] = {{0, "DALWYK_BTN_NORTH"},
                   {1, " DALWYK_BTN_EAST"},
                   {8, " DALWYK_BTN_START"},
                   {16, " DALWYK_BTN_CONTROL_PRESENT"},
                   {20, " DALWYK_BTN_CARTRIDGE_PRESENT"},
                   {31, " DALWYK_BTN_BIT_32"},
                   {32, " NUM_DALWYK_BTNS"},
                   {33, " DALWYK_BTN_NULL"},
                   {34, " "}};
    for (const auto &e : entries) {
        EXPECT_STREQ(names->m_Names[e.index].CStr(), e.name) << e.index;
        EXPECT_STREQ(flags->m_Names[e.index].CStr(), e.name) << e.index;
    }
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(names->m_Values[i], i);
        EXPECT_EQ(DWORD(flags->m_Values[i]), i < 32 ? DWORD(1) << i : 0u) << "flags double and wrap, " << i;
    }
}

// Each row continues from the one before it. The first frame reports the presence bit as pressed
// because nothing was on earlier. In the fifth row north goes from on to off, so it appears in
// released for that frame only, while start stays held.
TEST_F(InputManagerTest, AButtonIsPressedOnceHeldThroughoutAndReleasedOnce) {
    const struct {
        uint32_t state;
        DWORD pressed, held, released;
    } frames[] = {
        {kPresent, kPresent, kPresent, 0},
        {kPresent | kNorth, kNorth, kPresent | kNorth, 0},
        {kPresent | kNorth, 0, kPresent | kNorth, 0},
        {kPresent | kNorth | kStart, kStart, kPresent | kNorth | kStart, 0},
        {kPresent | kStart, 0, kPresent | kStart, kNorth},
        {kPresent, 0, kPresent, kStart},
        {kPresent, 0, kPresent, 0},
    };
    int frame = 0;
    for (const auto &f : frames) {
        Hold(f.state);
        Frame();
        DWORD pressed, held, released, current, current2;
        m_Manager->GetButtonMasks(&pressed, &held, &released, &current, &current2);
        EXPECT_EQ(pressed, f.pressed) << "frame " << frame;
        EXPECT_EQ(held, f.held) << "frame " << frame;
        EXPECT_EQ(released, f.released) << "frame " << frame;
        EXPECT_EQ(current, f.state) << "frame " << frame;
        EXPECT_EQ(current2, f.state) << "frame " << frame;
        ++frame;
    }
}

// A raw value maps to raw * 0.03125 - 1: 16 gives -0.5, and the largest, 63, gives 0.96875, so +1
// is not reached. The y axis runs the opposite way to catch swapped axes.
TEST_F(InputManagerTest, TheStickIsScaledFromItsSixBits) {
    const struct {
        int32_t raw;
        float position;
    } cases[] = {{32, 0.0f}, {0, -1.0f}, {63, 0.96875f}, {16, -0.5f}};
    Yx2DVector last;
    for (const auto &c : cases) {
        Script().x = c.raw;
        Script().y = 63 - c.raw;
        Frame();
        EXPECT_FLOAT_EQ(m_Manager->GetStick().x, c.position) << c.raw;
        EXPECT_FLOAT_EQ(m_Manager->GetStick().y, (63 - c.raw) * 0.03125f - 1.0f) << c.raw;
        EXPECT_FLOAT_EQ(m_Manager->GetPreviousStick().x, last.x) << "the frame before";
        // Kept for the next row, whose previous stick must equal this one; that holds only with
        // exactly one frame per row.
        last = m_Manager->GetStick();
    }
}

TEST_F(InputManagerTest, WithoutAReadingOnlyThePresenceBitClears) {
    Hold(kPresent | kCartridge | kNorth);
    Script().x = 63;
    Frame();
    Script().usable = false;
    // Moved as well, so that a manager still reading the stick would show -1 instead of the old
    // 0.96875.
    Script().x = 0;
    Frame();
    DWORD pressed, held, released, current, current2;
    m_Manager->GetButtonMasks(&pressed, &held, &released, &current, &current2);
    EXPECT_EQ(current, kCartridge | kNorth) << "the switches of the last reading stay";
    EXPECT_EQ(held, current) << "held follows current";
    EXPECT_EQ(released, kPresent);
    EXPECT_EQ(pressed, 0u);
    EXPECT_FLOAT_EQ(m_Manager->GetStick().x, 0.96875f) << "the stick keeps its last reading";
}

TEST_F(InputManagerTest, AFrameRunsTheEngineInputManagerFirst) {
    // An error from the engine's manager is passed on, but the controller is still polled.
    m_Input->m_Result = ZMERR_INVALIDOPERATION;
    EXPECT_EQ(m_Manager->PreProcess(), ZMERR_INVALIDOPERATION) << "its result";
    EXPECT_EQ(Script().calls, (std::vector<std::string>{"Input PreProcess", "GetState"}));
    EXPECT_TRUE(Context().GetConsoleTexts().empty());

    delete m_Input;
    Script().calls.clear();
    EXPECT_EQ(m_Manager->PreProcess(), ZMBR_GENERICERROR);
    EXPECT_EQ(Context().GetConsoleTexts(), (std::vector<std::string>{"Can't get the Input Manager"}));
    EXPECT_TRUE(Script().calls.empty()) << "no poll that frame";
}

TEST_F(InputManagerTest, InitOpensTheLibraryAndEndClosesIt) {
    EXPECT_EQ(m_Manager->OnZMInit(), ZMERR_OK);
    EXPECT_EQ(m_Manager->OnZMEnd(), ZMERR_OK);
    // The call list is not cleared between the two inits, so the expected list covers both, with
    // the Close between them.
    Script().openResult = 0;
    EXPECT_EQ(m_Manager->OnZMInit(), ZMERR_NOJOYSTICK) << "open already";
    EXPECT_EQ(Script().calls,
              (std::vector<std::string>{"Open", "SetNotifyWindow", "Close", "Open", "SetNotifyWindow"}))
        << "the window is set either way";
}

} // namespace
