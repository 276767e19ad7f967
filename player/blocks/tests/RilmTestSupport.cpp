/*
 * Plays the controller library for the game block tests. Six free functions stand in for its
 * calls: each notes its name in the one ControllerScript, and Open and GetState answer from the
 * values a test has set there. The fixture resets that script, installs the function table and
 * then creates the two input managers, so calls and engine frames end up in a single ordered list.
 */
#include "RilmTestSupport.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMPluginManager.h"

namespace {

int Open() {
    ControllerScript::Get().calls.push_back("Open");
    return ControllerScript::Get().openResult;
}

int Close() {
    ControllerScript::Get().calls.push_back("Close");
    return 1;
}

int SetNotifyWindow(wnd::Node *iWindow) {
    ControllerScript::Get().calls.push_back("SetNotifyWindow");
    ControllerScript::Get().window = iWindow;
    return 1;
}

int Pause() {
    ControllerScript::Get().calls.push_back("Pause");
    return 1;
}

int Resume() {
    ControllerScript::Get().calls.push_back("Resume");
    return 1;
}

int GetState(uint32_t *oState, int32_t *oStickX, int32_t *oStickY) {
    ControllerScript &script = ControllerScript::Get();
    script.calls.push_back("GetState");
    // The call is noted even when it is refused, and the outputs are then left untouched.
    if (!script.usable)
        return 0;
    *oState = script.state;
    *oStickX = script.x;
    *oStickY = script.y;
    return 1;
}

} // namespace

ControllerScript &ControllerScript::Get() {
    static ControllerScript script;
    return script;
}

// Filled by position, so the order must match the members of CRilmControllerCalls.
const CRilmControllerCalls ControllerScript::kCalls = {Open, Close, SetNotifyWindow, Pause, Resume, GetState};

NotingInputManager::NotingInputManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_INPUTMANAGER_GUID, "DirectX Input Manager") {
    iContext->RegisterNewManager(this);
}

ZMERROR NotingInputManager::PreProcess() {
    ControllerScript::Get().calls.push_back("Input PreProcess");
    return m_Result;
}

RilmFixture::RilmFixture() {
    // The script is shared by all tests in the process, so it is reset before anything can add to
    // its calls.
    ControllerScript::Get() = ControllerScript();
    RilmSetControllerCalls(&ControllerScript::kCalls);
    m_Input = new NotingInputManager(&Context());
    m_Manager = new CRilmInputManager(&Context());
}

RilmFixture::~RilmFixture() {
    RilmSetControllerCalls(nullptr);
}
