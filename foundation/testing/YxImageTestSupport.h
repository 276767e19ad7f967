#pragma once
// Images for the image-conversion tests: pixels in an owned buffer with
// padding after every row and guard bytes around the whole, so that writes
// outside the described image show.

#include "foundation/images/YxPixelFormat.h"

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

class TestImage {
public:
    static constexpr BYTE kGuard = 0xCD;

    // padding: bytes after each row; a negative pitch puts row 0 last in memory.
    TestImage(YX_PIXELFORMAT format, int width, int height, int padding = 4, bool negativePitch = false) {
        YxPixelFormatToImageDesc(format, desc);
        Init(width, height, padding, negativePitch);
    }
    TestImage(int bitsPerPixel, int width, int height, int padding = 4) {
        desc.BitsPerPixel = bitsPerPixel;
        Init(width, height, padding, false);
    }

    TestImage(const TestImage &) = delete;
    TestImage &operator=(const TestImage &) = delete;

    int BytesPerPixel() const { return desc.BitsPerPixel / 8; }
    int RowBytes() const { return (desc.Width * desc.BitsPerPixel + 7) / 8; }
    BYTE *Row(int y) { return desc.Image + static_cast<ptrdiff_t>(y) * desc.BytesPerLine; }
    const BYTE *Row(int y) const { return desc.Image + static_cast<ptrdiff_t>(y) * desc.BytesPerLine; }

    DWORD Pixel(int x, int y) const {
        DWORD v = 0;
        memcpy(&v, Row(y) + x * BytesPerPixel(), BytesPerPixel());
        return v;
    }
    void SetPixel(int x, int y, DWORD v) { memcpy(Row(y) + x * BytesPerPixel(), &v, BytesPerPixel()); }

    void FillRandom(std::mt19937 &random) {
        for (int y = 0; y < desc.Height; ++y)
            for (int i = 0; i < RowBytes(); ++i)
                Row(y)[i] = static_cast<BYTE>(random());
    }

    // TRUE when every byte outside the rows' pixels still holds the guard.
    bool OutsideUntouched() const {
        std::vector<bool> inside(m_Buffer.size(), false);
        for (int y = 0; y < desc.Height; ++y) {
            const size_t start = static_cast<size_t>(Row(y) - m_Buffer.data());
            for (int i = 0; i < RowBytes(); ++i)
                inside[start + i] = true;
        }
        for (size_t i = 0; i < m_Buffer.size(); ++i)
            if (!inside[i] && m_Buffer[i] != kGuard)
                return false;
        return true;
    }

    YxImageDesc desc;

private:
    void Init(int width, int height, int padding, bool negativePitch) {
        constexpr int kGuardBytes = 16;
        desc.Width = width;
        desc.Height = height;
        const int pitch = RowBytes() + padding;
        m_Buffer.assign(static_cast<size_t>(pitch) * (height > 0 ? height : 0) + 2 * kGuardBytes, kGuard);
        BYTE *first = m_Buffer.data() + kGuardBytes;
        desc.BytesPerLine = negativePitch ? -pitch : pitch;
        desc.Image = negativePitch ? first + static_cast<ptrdiff_t>(pitch) * (height - 1) : first;
    }

    std::vector<BYTE> m_Buffer;
};
