#pragma once
// What the game block tests share: a scripted controller in place of the
// controller library, an engine input manager that notes its frames, and a
// fixture with a parameter context holding both beside the game input
// manager.

#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "player/blocks/CRilmInputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The controller's answers and every call the manager made, in order.
struct ControllerScript {
    int openResult = 1;
    // GetState answers 0 (paused, no controller) while false.
    bool usable = true;
    uint32_t state = 0;
    int32_t x = 32;
    int32_t y = 32;
    wnd::Node *window = nullptr;
    std::vector<std::string> calls;

    static ControllerScript &Get();
    static const CRilmControllerCalls kCalls;
};

// The engine's input manager as far as the game manager sees it.
class NotingInputManager : public ZMBaseManager {
public:
    explicit NotingInputManager(ZMContext *iContext);
    ZMERROR PreProcess() override;

    ZMERROR m_Result = ZMERR_OK;
};

class RilmFixture : public ::testing::Test {
protected:
    RilmFixture();
    ~RilmFixture() override;

    ZMTestContext &Context() { return m_Parameters.Context(); }
    ControllerScript &Script() { return ControllerScript::Get(); }
    // The stick at its centre, the switches as given.
    void Hold(uint32_t iState) { Script().state = iState; }
    // One frame of the game input manager.
    void Frame() { m_Manager->PreProcess(); }

    ZMTestParameterContext m_Parameters;
    NotingInputManager *m_Input = nullptr;
    CRilmInputManager *m_Manager = nullptr;
};
