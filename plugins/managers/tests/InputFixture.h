#pragma once
// A context with the input manager over scripted headless devices, on the
// fake clock.

#include "engine/testing/ZMFakeClock.h"
#include "engine/testing/ZMTestLog.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "platform/input/devices_headless.h"
#include "plugins/managers/DX5InputManager.h"
#include "plugins/managers/DX5InputPlugin.h"

#include <gtest/gtest.h>

class InputFixture : public ::testing::Test {
protected:
    InputFixture() { inp::ResetHeadless(); }
    ~InputFixture() override {
        if (m_Input)
            DX5Input::ExitInstance(&Context());
        inp::SetClock(nullptr);
    }

    ZMTestContext &Context() { return m_Parameters.Context(); }
    inp::HeadlessDevices &Devices() { return inp::Headless(); }

    // The plug-in started as the player starts it; the devices are scripted first.
    DX5InputManager *Start() {
        DX5Input::InitInstance(&Context());
        m_Input = static_cast<DX5InputManager *>(Context().GetManagerByGuid(ZM_INPUTMANAGER_GUID));
        return m_Input;
    }
    void Advance(double iMilliseconds) { m_Clock.Advance(iMilliseconds); }
    // The part of a frame before behaviors run.
    void BeginFrame() { m_Input->PreProcess(); }
    void EndFrame() { m_Input->PostProcess(); }

    ZMFakeClock m_Clock;
    ZMTestLog m_Log;
    ZMTestParameterContext m_Parameters;
    DX5InputManager *m_Input = nullptr;
};
