/*
 * Checks which texture formats a driver lists for its device, and what the rasterizer does to the
 * display to find them out. Each test scripts an adapter, calls Create() and compares either the
 * driver's m_TextureFormats, flattened into Record values, or the exact sequence of logged calls.
 * The first two tests cover listed DXT formats and those found by trying to create a surface. The
 * last two cover desktops of a depth the device cannot render, where a display mode is set for a
 * while or the device is dropped.
 */
#include "rasterizers/dx7/ZMDX7TextureFormats.h"

#include "rasterizers/dx7/tests/ZMDX7TestMachine.h"

#include <gtest/gtest.h>

namespace {

using namespace dx7test;
using ddraw7::DeviceKind;

// A flat copy of one listed format, so that a whole list can be compared with a single EXPECT_EQ.
struct Record {
    DWORD flags;
    int bits;
    DWORD red, green, blue, alpha;
    int format; // YX_PIXELFORMAT of the description
    bool operator==(const Record &) const = default;
};

// Lets googletest print a readable record when a comparison fails: flags and masks in hexadecimal,
// the bit count and format code in decimal.
std::ostream &operator<<(std::ostream &out, const Record &record) {
    return out << std::hex << "{" << record.flags << ", " << std::dec << record.bits << ", " << std::hex
               << record.red << ", " << record.green << ", " << record.blue << ", " << record.alpha << ", "
               << std::dec << record.format << "}";
}

std::vector<Record> Records(const ZMRasterizerDriver *driver) {
    std::vector<Record> records;
    for (int i = 0; i < driver->m_TextureFormats.Size(); ++i) {
        const ZMTextureDesc &format = *driver->m_TextureFormats[i];
        const YxImageDesc &desc = format.Format;
        // The format code is worked out from the description, so a record also checks that the
        // masks are recognised as the intended format.
        records.push_back({format.Flags, desc.BitsPerPixel, desc.RedMask, desc.GreenMask, desc.BlueMask,
                           desc.AlphaMask, int(YxImageDescToPixelFormat(desc))});
    }
    return records;
}

// The expected record of a DXT format: its flags are 0, without the RGB or alpha bits that the
// uncompressed records carry.
Record Compressed(YX_PIXELFORMAT format) {
    YxImageDesc desc;
    YxPixelFormatToImageDesc(format, desc);
    return {0, desc.BitsPerPixel, desc.RedMask, desc.GreenMask, desc.BlueMask, desc.AlphaMask, int(format)};
}

class DX7TextureFormatsTest : public DX7RasterizerTest {
protected:
    // The probes of unlisted DXT formats in the log.
    int Probes() const {
        // A probe is recognised by its 64x64 size and its code, so the count is the number of DXT
        // formats tried, whether or not the surface could be made.
        int probes = 0;
        for (const char *code : {"DXT1", "DXT3", "DXT5"})
            probes += Logged(std::string("DirectDraw.CreateSurface(caps 0x1000/0x0, 64x64, ") + code + ")");
        return probes;
    }
};

TEST_F(DX7TextureFormatsTest, ListedFormatsSkipPremultipliedDXTAndPalettes) {
    ddraw7::DeviceScript device = Device(DeviceKind::Hal);
    ddraw7::PixelFormat palette = Rgb(8, 0, 0, 0);
    palette.flags |= ddraw7::kPfPaletteIndexed8;
    ddraw7::PixelFormat luminance;
    luminance.flags = ddraw7::kPfLuminance;
    luminance.bitCount = 8;
    ddraw7::PixelFormat bump;
    bump.flags = ddraw7::kPfBumpDuDv;
    bump.bitCount = 16;
    bump.redMask = 0xFF;
    bump.greenMask = 0xFF00;
    ddraw7::PixelFormat compressedRgb = Rgb(16, 0xF800, 0x7E0, 0x1F);
    compressedRgb.flags |= ddraw7::kPfCompressed;
    // Ten formats go in and six come out, in the same order. The palette, luminance, DXT2 and DXT4
    // entries are dropped.
    device.textureFormats = {Rgb(16, 0xF800, 0x7E0, 0x1F),
                             Rgb(16, 0x7C00, 0x3E0, 0x1F, 0x8000),
                             palette,
                             Rgb(8, 0xE0, 0x1C, 0x3),
                             FourCC(ddraw7::kFourCCDXT2),
                             luminance,
                             FourCC(ddraw7::kFourCCDXT4),
                             FourCC(ddraw7::kFourCCDXT1),
                             bump,
                             compressedRgb};
    m_Runtime.adapters = {Adapter("Card", {device})};
    ASSERT_NE(Create(), nullptr);
    // The flags follow the kind of entry: 0x800 for RGB, 0x1000 more with an alpha mask (0x1800),
    // 0x4 more for the RGB format marked compressed (0x804), and 0x4000 for the bump format.
    const std::vector<Record> expected = {
        {0x800, 16, 0xF800, 0x7E0, 0x1F, 0, _16_RGB565},
        {0x1800, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, _16_ARGB1555},
        {0x800, 8, 0xE0, 0x1C, 0x3, 0, _8_RGB332},
        Compressed(_DXT1),
        {0x4000, 16, 0xFF, 0xFF00, 0, 0, _16_V8U8},
        {0x804, 16, 0xF800, 0x7E0, 0x1F, 0, _16_RGB565},
    };
    EXPECT_EQ(Records(Driver(0)), expected);
    EXPECT_TRUE(Driver(0)->m_DXTFound);
    EXPECT_EQ(Probes(), 0);
}

TEST_F(DX7TextureFormatsTest, UnlistedDXTFormatsAreFoundByProbing) {
    ddraw7::DeviceScript device = Device(DeviceKind::Hal);
    // DXT5 is put before DXT1 on purpose of the check below: the records come out as DXT1 then
    // DXT5, so the order of probing decides, not this list. DXT3 is tried too and refused, which
    // makes three probes but only two new records after the device's two listed formats.
    device.creatableFourCCs = {ddraw7::kFourCCDXT5, ddraw7::kFourCCDXT1};
    m_Runtime.adapters = {Adapter("Card", {device})};
    ASSERT_NE(Create(), nullptr);
    const std::vector<Record> records = Records(Driver(0));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2], Compressed(_DXT1));
    EXPECT_EQ(records[3], Compressed(_DXT5));
    // The flag stays false although two DXT formats were added: it tells of listed formats, not of
    // probed ones.
    EXPECT_FALSE(Driver(0)->m_DXTFound);
    EXPECT_EQ(Probes(), 3);
    EXPECT_EQ(m_Runtime.LiveObjects(), 0);
}

// Reads the x87 control word, which holds the precision and rounding modes. Direct3D can change it
// when a device is created, so the test below compares it before and after Create().
uint16_t ControlWord() {
    uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

TEST_F(DX7TextureFormatsTest, ADesktopTheDeviceCannotRenderGetsATemporaryExclusiveMode) {
    struct Case {
        DWORD renders;
        int desktopBits;
        int temporaryBits; // 0: the desktop stays
    };
    // In the first three cases the desktop depth is missing from what the device renders, and the
    // lowest depth it does render is set instead: 16 of 16 and 32, 24 of 24 and 32, then 32. In
    // the last case the desktop's 32 bits are rendered and no mode is set.
    const Case cases[] = {
        {ddraw7::kDepth16 | ddraw7::kDepth32, 24, 16},
        {ddraw7::kDepth24 | ddraw7::kDepth32, 16, 24},
        {ddraw7::kDepth32, 16, 32},
        {ddraw7::kDepth16 | ddraw7::kDepth32, 32, 0},
    };
    for (const Case &test : cases) {
        ddraw7::DeviceScript device = Device(DeviceKind::Hal);
        device.desc.renderBitDepth = test.renders;
        // With a DXT format listed there are no probes, which would otherwise add surface calls to
        // the sequence compared below.
        device.textureFormats.push_back(FourCC(ddraw7::kFourCCDXT1));
        ddraw7::AdapterScript adapter = Adapter("Card", {device});
        adapter.desktop = {1024, 768, test.desktopBits, 60};
        adapter.modes.push_back({640, 480, 24, 60});
        ddraw7::MemoryRuntime runtime; // the display as the adapter's desktop
        runtime.adapters = {adapter};
        const uint16_t controlWord = ControlWord();
        ASSERT_NE(Create(), nullptr) << test.desktopBits;
        EXPECT_EQ(ControlWord(), controlWord);

        // The temporary mode brackets the device's life: exclusive level, mode, surface, device,
        // the enumeration, both releases, then the old mode and the normal level again. 0x8 is the
        // normal cooperative level and 0x11 the exclusive fullscreen one, which DirectDraw wants
        // before a mode change.
        std::vector<std::string> expected = {"DirectDraw.GetDisplayMode()",
                                             "DirectDraw.SetCooperativeLevel(window, 0x8)"};
        if (test.temporaryBits) {
            expected.push_back("DirectDraw.SetCooperativeLevel(window, 0x11)");
            expected.push_back("DirectDraw.SetDisplayMode(640, 480, " + std::to_string(test.temporaryBits) +
                               ", 0, 0x0)");
        }
        for (const char *line : {"DirectDraw.CreateSurface(caps 0x2200/0x0)", "Direct3D.CreateDevice(HAL)",
                                 "Device.EnumTextureFormats()", "Device.Release()", "Surface.Release()"})
            expected.push_back(line);
        if (test.temporaryBits)
            expected.push_back("DirectDraw.RestoreDisplayMode()");
        expected.push_back("DirectDraw.SetCooperativeLevel(window, 0x8)");
        const std::vector<std::string> &all = runtime.Log();
        auto first = std::find(all.begin(), all.end(), expected[0]);
        // Only as many lines as expected are compared, starting at the first GetDisplayMode. The
        // minimum keeps a short log from being read past its end; it then simply compares unequal.
        std::vector<std::string> log(first, first + std::min<ptrdiff_t>(all.end() - first, expected.size()));
        EXPECT_EQ(log, expected) << test.desktopBits;
        EXPECT_EQ(runtime.CurrentMode(0).bits, test.desktopBits);
        EXPECT_EQ(runtime.CooperativeLevel(0), uint32_t(ddraw7::kCoopNormal));
        // The rasterizer has to go before the runtime of this round, which ends with the loop
        // body.
        Destroy();
    }
}

TEST_F(DX7TextureFormatsTest, AModeThatCannotBeSetSkipsTheDeviceAndRestoresTheNormalLevel) {
    ddraw7::DeviceScript device = Device(DeviceKind::Hal);
    device.desc.renderBitDepth = ddraw7::kDepth24; // no 640 × 480 × 24 mode
    ddraw7::AdapterScript adapter = Adapter("Card", {device, Device(DeviceKind::Rgb)});
    // A 16-bit desktop is not among the HAL device's depths, so it needs a mode and fails. The RGB
    // device renders 16 bits as it is and becomes the only driver.
    adapter.desktop.bits = 16;
    m_Runtime.adapters = {adapter};
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(m_Rasterizer->GetDriverCount(), 1);
    EXPECT_FALSE(Driver(0)->m_Hardware);
    // No mode was ever set, so none is restored; only the cooperative level has to be put back.
    EXPECT_EQ(Logged("DirectDraw.RestoreDisplayMode()"), 0);
    EXPECT_EQ(m_Runtime.CooperativeLevel(0), uint32_t(ddraw7::kCoopNormal));
}

} // namespace
