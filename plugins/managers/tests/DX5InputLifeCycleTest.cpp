/*
 * Follows the input plug-in from its record and start through play, reset and end to its exit, and
 * checks what it registers with the context on the way. Start runs InitInstance, which creates the
 * manager, its key parameter type and its mouse operations; ExitInstance takes them away again.
 * Between those two, OnZMInit and OnZMEnd open and release the devices of a manager that stays
 * alive. Device conditions are scripted before the call that opens the devices.
 */
#include "InputFixture.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/script/ZMRecordingScriptManager.h"

namespace {

using LifeCycleTest = InputFixture;

TEST_F(LifeCycleTest, ThePlugInRecord) {
    ZMPluginInfo *info = DX5Input::ZMGetPluginInfo(0);
    EXPECT_EQ(info->m_GUID, ZM_INPUTMANAGER_GUID);
    EXPECT_STREQ(info->m_Description.CStr(), "DirectX Keyboard/Mouse/Joystick Manager");
    EXPECT_STREQ(info->m_Summary.CStr(), "DirectX Input Manager");
    EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
    EXPECT_EQ(info->m_Type, int(ZM_PLUGIN_MANAGER_DLL));
    EXPECT_EQ(info->m_Version, 1u);
}

TEST_F(LifeCycleTest, InitialisationAndExit) {
    DX5InputManager *input = Start();
    ASSERT_NE(input, nullptr);
    EXPECT_STREQ(input->GetName(), "DirectX Input Manager");
    EXPECT_EQ(input->GetValidFunctionsMask(), 0x43CCu);
    EXPECT_NE(m_Parameters.Manager()->GetParameterTypeDescriptionByGuid(ZM_KEYBOARDKEY_GUID), nullptr);
    DX5Input::ExitInstance(&Context());
    // The fixture's destructor runs ExitInstance while m_Input is set, so clearing it prevents a
    // second exit.
    m_Input = nullptr;
    EXPECT_EQ(Context().GetManagerByGuid(ZM_INPUTMANAGER_GUID), nullptr);
    EXPECT_EQ(m_Parameters.Manager()->GetParameterTypeDescriptionByGuid(ZM_KEYBOARDKEY_GUID), nullptr);
}

TEST_F(LifeCycleTest, TheOperationsComeAndGoWithThePlugIn) {
    Start();
    ZMParameterManager *types = m_Parameters.Manager();
    // Two rows share a name and a guid and differ in the operand type, so a function has to be
    // looked up by its whole signature.
    const struct {
        const char *name;
        ZMGUID guid, result, operand;
    } operations[] = {
        {"Get Mouse X", ZMOP_GETMOUSEX_GUID, GUID_INT, GUID_NONE},
        {"Get Mouse Y", ZMOP_GETMOUSEY_GUID, GUID_INT, GUID_NONE},
        {"Get Mouse Position", ZMOP_GETMOUSEPOSITION_GUID, GUID_2DVECTOR, GUID_NONE},
        {"Get Mouse Position", ZMOP_GETMOUSEPOSITION_GUID, GUID_2DVECTOR, GUID_BOOL},
    };
    for (const auto &o : operations) {
        EXPECT_EQ(types->OperationNameToGuid(o.name), o.guid) << o.name;
        EXPECT_NE(types->GetOperationFunction(o.guid, o.result, o.operand, GUID_NONE), nullptr) << o.name;
    }
    // X and Y have the same signature, so a function registered under the wrong guid would go
    // unnoticed without this comparison.
    EXPECT_NE(types->GetOperationFunction(ZMOP_GETMOUSEX_GUID, GUID_INT, GUID_NONE, GUID_NONE),
              types->GetOperationFunction(ZMOP_GETMOUSEY_GUID, GUID_INT, GUID_NONE, GUID_NONE));
    DX5Input::ExitInstance(&Context());
    m_Input = nullptr;
    // The index -1 means the guid is no longer registered.
    for (const auto &o : operations)
        EXPECT_EQ(types->OperationGuidToIndex(o.guid), -1) << o.name;
}

TEST_F(LifeCycleTest, RefusedVersionsAreTriedDownToThree) {
    // Bit n refuses major version n. With 7 and 5 refused the manager gets to 3, and as that
    // succeeds, the log holds two lines and no third.
    Devices().refusedVersions = (1u << 7) | (1u << 5);
    DX5InputManager *input = Start();
    EXPECT_EQ(Devices().versionsTried, (std::vector<uint32_t>{0x0700, 0x0500, 0x0300}));
    EXPECT_EQ(m_Log.GetTexts(), (std::vector<std::string>{
                                    "Cannot create, DirectInput Version 7 object switching to Version 5\n",
                                    "Cannot create, DirectInput Version 5 object switching to Version 3\n"}));
    EXPECT_TRUE(input->IsKeyboardAttached());
}

TEST_F(LifeCycleTest, WithoutAnyVersionNothingIsAttachedAndInitTriesAgain) {
    // With all three versions refused the manager still exists and answers as if no device were
    // attached.
    Devices().refusedVersions = (1u << 7) | (1u << 5) | (1u << 3);
    DX5InputManager *input = Start();
    EXPECT_EQ(m_Log.GetTexts().back(), "Cannot create, DirectInput Version 3\n");
    EXPECT_FALSE(input->IsKeyboardAttached());
    EXPECT_FALSE(input->IsMouseAttached());
    EXPECT_EQ(input->GetJoystickCount(), 0);
    // Preprocessing has to cope with having no devices at all.
    input->PreProcess();
    EXPECT_EQ(input->GetNumberOfKeyInBuffer(), 0);

    Devices().refusedVersions = 0;
    // The first attempt left nothing open, so initialising again creates the devices now that no
    // version is refused.
    input->OnZMInit();
    EXPECT_TRUE(input->IsKeyboardAttached());
}

TEST_F(LifeCycleTest, EndReleasesAndPlayReacquiresInTheBackground) {
    // Added before Start, so that the manager finds a joystick to open.
    Devices().joysticks.resize(1);
    DX5InputManager *input = Start();
    EXPECT_EQ(Devices().keyboard.cooperativeLevel, inp::kCoopNonExclusive | inp::kCoopBackground);
    EXPECT_EQ(Devices().keyboard.bufferSize, 64u);
    EXPECT_TRUE(Devices().keyboard.acquired);
    inp::PushKey(0x1E, true);
    BeginFrame();
    ASSERT_TRUE(input->IsKeyDown(0x1E));

    // More events than the 64 records of the keyboard's buffer, left unread so that OnPlay has
    // something to drain.
    for (int i = 0; i < 70; ++i)
        inp::PushKey(0x1E, i % 2 == 0);
    input->OnPlay();
    // DirectInput refuses a new cooperative level on an acquired device, so each device has to be
    // unacquired, changed and acquired again. The count is a lower bound because further
    // unacquires do no harm here.
    for (inp::HeadlessDevice *device :
         {&Devices().keyboard, &Devices().mouse, &Devices().joysticks[0].device}) {
        EXPECT_EQ(device->cooperativeLevel, inp::kCoopNonExclusive | inp::kCoopBackground);
        EXPECT_TRUE(device->acquired);
        EXPECT_GE(device->unacquireCount, 1);
    }
    // The key was read as down and its frame never ended, so OnPlay itself must have cleared the
    // state.
    EXPECT_TRUE(input->IsKeyUp(0x1E));
    EXPECT_TRUE(Devices().keyboard.queue.empty()) << "the keyboard's records are drained";

    // Ending releases the devices and keeps the manager: questions about them are answered with
    // FALSE or null until OnZMInit opens them again.
    input->OnZMEnd();
    EXPECT_FALSE(Devices().keyboard.acquired);
    EXPECT_FALSE(Devices().joysticks[0].device.acquired);
    EXPECT_FALSE(input->IsKeyboardAttached());
    EXPECT_FALSE(input->IsMouseAttached());
    EXPECT_EQ(input->GetJoystickDevice(0), nullptr);
    input->OnZMInit();
    EXPECT_TRUE(input->IsKeyboardAttached());
}

TEST_F(LifeCycleTest, ResetFlushesKeysAndButtons) {
    DX5InputManager *input = Start();
    inp::PushKey(0x1E, true);
    inp::PushMouseButton(ZM_MOUSEBUTTON_LEFT, true);
    BeginFrame();
    // Pushed after the frame's read, so the reset has to discard both the state already read and
    // the records still queued.
    inp::PushKey(0x30, true);
    input->OnReset();
    EXPECT_TRUE(input->IsKeyUp(0x1E));
    EXPECT_FALSE(input->IsMouseButtonDown(ZM_MOUSEBUTTON_LEFT));
    EXPECT_TRUE(Devices().keyboard.queue.empty());
}

TEST_F(LifeCycleTest, ScriptDeclarationsGoToTheScriptManagerInOrder) {
    DX5InputManager *input = Start();
    // Runs without a script manager, so it has nowhere to declare to. The recorder made next sees
    // the second call, and its 34 lines are a single set of declarations.
    input->OnZMInit();
    ZMRecordingScriptManager scripts(&Context());
    input->OnZMInit();
    std::vector<std::string> lines = scripts.GetLines();
    ASSERT_EQ(lines.size(), 34u);
    const std::vector<std::string> head = {
        "group -1",
        "alias Key ZMDWORD",
        "binding {0xFA6E1BDD,0x62D2ABD7} Key",
        "class DX5InputManager " + std::to_string(sizeof(DX5InputManager)) + " InputManager 0",
        "function ZMGUID GetInputManagerGuid",
        "method DX5InputManager DX5InputManager* Cast [ZMBaseManager* iM]",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), head);
    EXPECT_EQ(lines[8],
              "method DX5InputManager XBOOL IsKeyDown [Key key = NODEFAULT] [ZMDWORD* stamp = NULL]");
    EXPECT_EQ(lines[15],
              "method DX5InputManager int GetKeyFromBuffer [int i = NODEFAULT] [ZMDWORD& k = NODEFAULT] "
              "[ZMDWORD* timeStamp = NULL]");
    EXPECT_EQ(lines[33], "method DX5InputManager void SetSystemCursor [YXCURSOR_POINTER cursor]");
    const std::vector<ZMRecordedDeclaration> &declarations = scripts.GetDeclarations();
    // Lines and declarations share their indices. Entry 5 is the static Cast; the entries from 6
    // on are virtual methods called on an object.
    EXPECT_TRUE(declarations[5].isStatic);
    for (size_t i = 6; i < declarations.size(); ++i) {
        EXPECT_TRUE(declarations[i].isVirtual) << lines[i];
        EXPECT_FALSE(declarations[i].isStatic) << lines[i];
        EXPECT_NE(declarations[i].function, nullptr) << lines[i];
    }

    // A value result is built in the storage given as the first argument.
    auto guid = reinterpret_cast<ZMGUID *(*)(ZMGUID *)>(declarations[4].function);
    ZMGUID result;
    EXPECT_EQ(guid(&result), &result);
    EXPECT_EQ(result, ZM_INPUTMANAGER_GUID);
    // Cast is static, so its entry is called as a plain function with the base pointer as its
    // argument.
    auto cast = reinterpret_cast<DX5InputManager *(*)(ZMBaseManager *)>(declarations[5].function);
    EXPECT_EQ(cast(input), input);
    inp::PushKey(0x1E, true);
    BeginFrame();
    // A method's entry takes the object first and uses the thiscall convention, which the pointer
    // type has to spell out. The default for stamp exists in the declaration text alone, so a
    // direct call passes both arguments.
    auto isKeyDown =
        reinterpret_cast<BOOL(__attribute__((thiscall)) *)(DX5InputManager *, ZMDWORD, ZMDWORD *)>(
            declarations[8].function);
    EXPECT_TRUE(isKeyDown(input, 0x1E, nullptr)) << "the thunk calls the manager";
    EXPECT_FALSE(isKeyDown(input, 0x30, nullptr));
}

} // namespace
