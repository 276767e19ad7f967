/*
 * Pixel formats, devices and adapters are built here as plain scripts that a test alters and puts
 * in m_Runtime.adapters before it calls Create(). Create() makes the rasterizer on the fixture's
 * window and lock, and the test then reads the drivers and the runtime's call log. The log is the
 * main evidence, so tests compare its lines as exact text. DebugOutputRecorder works separately,
 * through the process-wide logger. TearDown() destroys the rasterizer first and the window after
 * it.
 */
#pragma once
// A scripted DirectX 7 machine for the rasterizer's tests: the in-memory
// runtime with adapters built from a few devices, a window for exclusive
// levels, and what the rasterizer wrote to the debug output.

#include "foundation/log/YxLogger.h"
#include "platform/ddraw7/ddraw7.h"
#include "rasterizers/dx7/ZMDX7Rasterizer.h"
#include "rasterizers/dx7/ZMDX7RasterizerDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dx7test {

// The alpha mask alone decides whether the format claims alpha: 0x8000 adds kPfAlphaPixels, while
// the default 0 leaves a pure RGB format.
inline ddraw7::PixelFormat Rgb(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue,
                               uint32_t alpha = 0) {
    ddraw7::PixelFormat format;
    format.flags = ddraw7::kPfRgb | (alpha ? ddraw7::kPfAlphaPixels : 0u);
    format.bitCount = bits;
    format.redMask = red;
    format.greenMask = green;
    format.blueMask = blue;
    format.alphaMask = alpha;
    return format;
}

inline ddraw7::PixelFormat FourCC(uint32_t code) {
    ddraw7::PixelFormat format;
    format.flags = ddraw7::kPfFourCC;
    format.fourCC = code;
    return format;
}

inline ddraw7::PixelFormat Depth(uint32_t bits, uint32_t stencilBits = 0) {
    ddraw7::PixelFormat format;
    format.flags = ddraw7::kPfZBuffer | (stencilBits ? ddraw7::kPfStencilBuffer : 0u);
    format.bitCount = bits;
    format.stencilBits = stencilBits;
    return format;
}

// A device rendering 16 and 32 bits, with two 16-bit texture formats.
inline ddraw7::DeviceScript Device(ddraw7::DeviceKind kind) {
    ddraw7::DeviceScript device;
    device.desc.kind = kind;
    device.description = ddraw7::DeviceKindName(kind);
    device.name = ddraw7::DeviceKindName(kind);
    // A TnLHal device gets both capability bits, because the next test adds to what this one
    // assigned. The other kinds keep their default capabilities.
    if (kind == ddraw7::DeviceKind::Hal || kind == ddraw7::DeviceKind::TnLHal)
        device.desc.devCaps = ddraw7::kDevCapsHwRasterization;
    if (kind == ddraw7::DeviceKind::TnLHal)
        device.desc.devCaps |= ddraw7::kDevCapsHwTransformAndLight;
    device.desc.renderBitDepth = ddraw7::kDepth16 | ddraw7::kDepth32;
    device.desc.zBufferBitDepth = ddraw7::kDepth16 | ddraw7::kDepth24;
    device.depthFormats = {Depth(16), Depth(32, 8)};
    device.textureFormats = {Rgb(16, 0xF800, 0x7E0, 0x1F), Rgb(16, 0x7C00, 0x3E0, 0x1F, 0x8000)};
    return device;
}

inline ddraw7::AdapterScript Adapter(const char *description, std::vector<ddraw7::DeviceScript> devices) {
    ddraw7::AdapterScript adapter;
    adapter.description = description;
    adapter.name = "display";
    adapter.desktop = {1024, 768, 32, 85};
    // No mode here has 24 bits. Tests that need one add it, and the test of a mode that cannot be
    // set depends on its absence.
    adapter.modes = {{640, 480, 16, 60}, {640, 480, 32, 60}, {1024, 768, 32, 85}};
    adapter.devices = std::move(devices);
    return adapter;
}

inline ddraw7::Guid MakeGuid(uint32_t value) {
    ddraw7::Guid guid;
    guid.data1 = value;
    return guid;
}

// The texts written to the rasterizer's debug output while it lives.
class DebugOutputRecorder {
public:
    // The kind has to be registered before a listener of that kind can be attached. The cast holds
    // because Listener::Create is the function registered for kKind.
    DebugOutputRecorder() {
        YxLogger *logger = YxLogger::Instance();
        logger->RegisterListenerKind(kKind, Listener::Create);
        const int category = logger->RegisterCategory(ZM_DX7RASTERIZER_MODULE);
        m_Listener = static_cast<Listener *>(logger->AttachListener(kKind, kName, category));
    }
    // Removal goes by name, and the name is a constant, so two recorders alive together would
    // share it. A reference from Texts() must not be kept past this point.
    ~DebugOutputRecorder() { YxLogger::Instance()->RemoveListener(kName); }
    DebugOutputRecorder(const DebugOutputRecorder &) = delete;
    DebugOutputRecorder &operator=(const DebugOutputRecorder &) = delete;

    const std::vector<std::string> &Texts() const { return m_Listener->texts; }

private:
    static constexpr ZMGUID kKind{0x0D7DEB06, 0x00C0FFEE};
    static constexpr const char *kName = "dx7 test recorder";

    class Listener : public YxLogListener {
    public:
        using YxLogListener::YxLogListener;
        static YxLogListener *Create(const char *iName) { return new Listener(iName); }
        ZMGUID GetKind() const override { return kKind; }
        void Write(int, int, int, const char *, const char *iText) override { texts.push_back(iText); }
        std::vector<std::string> texts;
    };

    Listener *m_Listener;
};

class DX7RasterizerTest : public testing::Test {
protected:
    // The runtime gets three monitors side by side, each 1024 wide, and no adapters: a test sets
    // those itself.
    void SetUp() override {
        m_Window = wnd::CreateNode("Owner", "Owner", nullptr, nullptr, sys::Rect{0, 0, 320, 240}, 0);
        m_Runtime.monitors = {{"\\\\.\\DISPLAY1", {0, 0, 1024, 768}, true},
                              {"\\\\.\\DISPLAY2", {1024, 0, 2048, 768}, false},
                              {"\\\\.\\DISPLAY3", {2048, 0, 3072, 768}, false}};
    }
    void TearDown() override {
        Destroy();
        wnd::DestroyNode(m_Window);
    }

    // An earlier rasterizer is destroyed first, so a test can call this again after changing the
    // adapters. Pointers to the old rasterizer's drivers are then no longer valid.
    ZMRasterizer *Create() {
        Destroy();
        m_Rasterizer = ZMCreateDX7Rasterizer(m_Window, &m_Lock);
        return m_Rasterizer;
    }
    void Destroy() {
        if (m_Rasterizer)
            ZMDestroyDX7Rasterizer(m_Rasterizer);
        m_Rasterizer = nullptr;
    }

    ZMDX7RasterizerDriver *Driver(int index) const {
        return static_cast<ZMDX7RasterizerDriver *>(m_Rasterizer->GetDriver(index));
    }
    std::vector<std::string> DriverNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < m_Rasterizer->GetDriverCount(); ++i)
            names.push_back(m_Rasterizer->GetDriver(i)->m_Desc.CStr());
        return names;
    }
    // Counts entries equal to the whole line. A prefix such as "Surface.Lock" matches nothing
    // here.
    int Logged(const std::string &line) const {
        const std::vector<std::string> &log = m_Runtime.Log();
        return int(std::count(log.begin(), log.end(), line));
    }

    // Declared first and so destroyed last among these members, after the lock whose address the
    // rasterizer was given.
    ddraw7::MemoryRuntime m_Runtime;
    YxMutex m_Lock;
    wnd::Node *m_Window = nullptr;
    ZMRasterizer *m_Rasterizer = nullptr;
};

} // namespace dx7test
