/*
 * Gives the context tests a rasterizer on a scripted DirectX 7 runtime and one context made by its
 * first driver. Start sets up the adapter, creates the rasterizer and the context and empties the
 * call log; a test then calls CreateWindowed or CreateFullscreen. The helpers read the runtime's
 * log, the context's surfaces and the lock, while events raised by the context gather in m_Events.
 * TearDown destroys a context that the test has left in m_Context.
 */
#pragma once
// A DirectX 7 context on the scripted machine, with what it logs and raises.

#include "foundation/system/YxMutex.h"
#include "rasterizers/dx7/ZMDX7RasterizerContext.h"
#include "rasterizers/dx7/tests/ZMDX7TestMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace dx7test {

using ddraw7::DeviceKind;
using Lines = std::vector<std::string>;

inline void RecordEvent(ZMRasterizerContext *, DWORD iEvent, void *iEvents) {
    static_cast<std::vector<DWORD> *>(iEvents)->push_back(iEvent);
}

class DX7ContextTest : public DX7RasterizerTest {
protected:
    // The adapter script must be complete before Create, which enumerates it. Clearing the log
    // last leaves a test only the calls made after its context object exists.
    void Start(ddraw7::DeviceScript device = Device(DeviceKind::Hal), int desktopBits = 32) {
        ddraw7::AdapterScript adapter = Adapter("Card", {device});
        adapter.desktop.bits = desktopBits;
        adapter.modes.push_back({640, 480, 24, 60});
        m_Runtime.adapters = {adapter};
        ASSERT_NE(Create(), nullptr);
        m_Rasterizer->SetEventCallback(RecordEvent, &m_Events);
        m_Context = static_cast<ZMDX7RasterizerContext *>(Driver(0)->CreateContext());
        m_Runtime.ClearLog();
    }
    void TearDown() override {
        // The context goes before the base fixture takes down its driver. A test that destroys the
        // context itself sets the pointer to null.
        if (m_Context)
            Driver(0)->DestroyContext(m_Context);
        DX7RasterizerTest::TearDown();
    }

    BOOL CreateWindowed(int x = 0, int y = 0, int width = 0, int height = 0, int zBpp = 16) {
        return m_Context->Create(m_Window, x, y, width, height, 0, FALSE, 0, zBpp, 0);
    }
    BOOL CreateFullscreen(int bpp = 16, int zBpp = 24) {
        return m_Context->Create(m_Window, 0, 0, 640, 480, bpp, TRUE, 0, zBpp, 8);
    }
    ZMDX7ImplementationData &Data() {
        return *static_cast<ZMDX7ImplementationData *>(m_Context->GetImplementationData());
    }

    // The log lines that begin with the text, in order.
    Lines Calls(const std::string &start) const {
        Lines found;
        for (const std::string &line : m_Runtime.Log())
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }
    // Whether the expected lines appear in the log in this order.
    bool InOrder(const Lines &expected) const {
        const Lines &log = m_Runtime.Log();
        auto at = log.begin();
        for (const std::string &line : expected) {
            // The search goes on from the last match, so other calls may lie between the expected
            // ones.
            at = std::find(at, log.end(), line);
            if (at == log.end()) {
                ADD_FAILURE() << "missing in order: " << line;
                return false;
            }
        }
        return true;
    }
    // Another thread tries the lock, because a mutex that lets its owner in again would hide one
    // this thread still holds.
    bool LockIsFree() {
        std::promise<void> taken;
        std::thread other([&] {
            m_Lock.Lock();
            m_Lock.Unlock();
            taken.set_value();
        });
        // After the time limit the other thread is still blocked in Lock, and joining it would
        // hang the test run.
        const bool free = taken.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (free)
            other.join();
        else
            other.detach();
        return free;
    }
    uint32_t Pixel(ddraw7::Surface *surface, int x, int y) {
        ddraw7::SurfaceDesc desc;
        EXPECT_EQ(surface->Lock(nullptr, desc, ddraw7::kLockWait), ddraw7::kOk);
        uint32_t value = 0;
        const int bytes = int(desc.pixelFormat.bitCount / 8);
        // Rows are pitch bytes apart, which may exceed the width. On a little-endian machine a
        // 16-bit pixel fills the low half of value and the rest stays 0.
        memcpy(&value, static_cast<uint8_t *>(desc.bits) + y * desc.pitch + x * bytes, size_t(bytes));
        surface->Unlock();
        return value;
    }

    ZMDX7RasterizerContext *m_Context = nullptr;
    std::vector<DWORD> m_Events;
};

} // namespace dx7test
