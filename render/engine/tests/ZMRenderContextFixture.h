#pragma once
// A render engine whose only rasterizer records what it receives, and a
// headless window to create render contexts on.

#include "engine/testing/ZMRecordingManager.h"
#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/window/window.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class RecordedRenderContextTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    static constexpr DWORD kDirectX = 0;
    static constexpr DWORD kOpenGL = 1;

    // One rasterizer with the drivers given (one hardware OpenGL driver
    // that can draw in a window by default).
    void Start(std::vector<ZMRecordingDriverScript> iDrivers = {}) {
        if (iDrivers.empty())
            iDrivers.push_back(Driver("GL", kOpenGL));
        ZMTestRasterizerScript script;
        script.module = "Recording";
        script.description = "Recording";
        script.drivers = std::move(iDrivers);
        m_Engine = std::make_unique<ZMTestRenderEngine>(ZMMakeTestRasterizerRecords(&m_Log, {script}));
        m_Window = wnd::CreateNode("Render", "Render", nullptr, nullptr, sys::Rect{10, 20, 170, 140}, 0);
    }
    void SetUp() override { Start(); }
    void TearDown() override {
        m_Engine.reset();
        if (m_Window)
            wnd::DestroyNode(m_Window);
    }

    static ZMRecordingDriverScript Driver(const char *iName, DWORD iFamily, DWORD iCaps = ZM2DCAPS_WINDOWED) {
        ZMRecordingDriverScript script;
        script.name = iName;
        script.caps2D.Family = iFamily;
        script.caps2D.Caps = iCaps;
        return script;
    }

    ZMRenderManager *Manager() const { return m_Engine->Manager(); }
    ZMContext &Context() { return m_Engine->Context(); }
    ZM2_3D::ZMRenderContext *Create(int iDriver = 0) {
        const ZMIntRect rect{0, 0, kWidth, kHeight};
        return static_cast<ZM2_3D::ZMRenderContext *>(
            Manager()->CreateRenderContext(m_Window, iDriver, &rect, FALSE, 32, 24, 8));
    }
    // A context that was never created on a window.
    ZM2_3D::ZMRenderContext *Uncreated() {
        return static_cast<ZM2_3D::ZMRenderContext *>(Context().CreateObject(ZMCID_RENDERCONTEXT));
    }
    template <class T> T *New(ZM_CLASSID iClass, const char *iName = nullptr) {
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }
    ZMCamera *NewCamera() { return New<ZMCamera>(ZMCID_CAMERA); }

    // Declared before the engine: the rasterizers and managers write to them until they go.
    ZMRasterizerCallLog m_Log;
    ZMManagerCallLog m_ManagerCalls;
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    wnd::Node *m_Window = nullptr;
};
