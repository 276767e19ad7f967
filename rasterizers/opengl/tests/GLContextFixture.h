/*
 * Gives each test a fresh rasterizer and a current 64 x 48 context, and takes them down again
 * afterwards. SetUp builds in dependency order, owner window, rasterizer, then context, and stops
 * at the first failed assertion. A test draws through m_Context and reads the result back through
 * Colors or Words, which both end in Read. Contexts come from and go back to the driver, so a test
 * that makes a second one with NewContext can return it through Driver()->DestroyContext.
 */
#pragma once
// A started OpenGL rasterizer on a headless owner window and a context
// drawing into a pbuffer with llvmpipe, with the read-back helpers the
// context tests share.

#include "rasterizers/opengl/ZMGLRasterizer.h"
#include "rasterizers/opengl/ZMGLRasterizerContext.h"
#include "rasterizers/opengl/ZMGLRasterizerDriver.h"
#include "rasterizers/opengl/ZMGLSurface.h"

#include "platform/testing/MesaDrivers.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

class GLContextTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        // Must be set before Start, which may load the GL library; the last argument replaces a
        // value already in the environment.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        m_Owner = wnd::CreateNode("Owner", "Owner", nullptr, nullptr, sys::Rect{0, 0, 320, 240}, 0);
        m_Rasterizer = new ZMGLRasterizer;
        m_Rasterizer->SetDatabaseFolder(m_Folder.Path().c_str());
        ASSERT_TRUE(m_Rasterizer->Start(m_Owner));
        m_Context = NewContext(nullptr, kWidth, kHeight);
        ASSERT_NE(m_Context, nullptr);
    }
    void TearDown() override {
        // The rasterizer was started on the owner window, so it goes first. TearDown also runs
        // after a failed SetUp, where either pointer may still be null.
        delete m_Rasterizer;
        wnd::DestroyNode(m_Owner);
        KeepMesaDriversLoaded();
    }

    ZMGLRasterizerDriver *Driver() const {
        return static_cast<ZMGLRasterizerDriver *>(m_Rasterizer->GetDriver(0));
    }

    // Returns null on failure, with the half-made context already handed back to the driver.
    ZMGLRasterizerContext *NewContext(YxWindowHandle iWindow, int iWidth, int iHeight) {
        auto *context = static_cast<ZMGLRasterizerContext *>(Driver()->CreateContext());
        if (!context->Create(iWindow, 0, 0, iWidth, iHeight, 32, FALSE, 0, 24, 8)) {
            Driver()->DestroyContext(context);
            return nullptr;
        }
        return context;
    }

    // The whole surface (or the rectangle) as ARGB words, row 0 at the top.
    std::vector<DWORD> Colors(const YxRect *iRect = nullptr) {
        return Read<DWORD>(iRect, YXBUFFER_BACKBUFFER);
    }
    std::vector<WORD> Words(YXBUFFER_TYPE iBuffer) { return Read<WORD>(nullptr, iBuffer); }

    // Copies in two passes: with a null Image the call only returns the size in bytes, and the
    // second call fills the vector. The whole surface as DWORDs is 64 * 48 * 4 = 12288 bytes, so
    // 3072 pixels.
    template <class T> std::vector<T> Read(const YxRect *iRect, YXBUFFER_TYPE iBuffer) {
        YxImageDesc image;
        image.Image = nullptr;
        const int bytes = m_Context->CopyToMemoryBuffer(iRect, iBuffer, image);
        std::vector<T> pixels(size_t(bytes) / sizeof(T));
        image.Image = reinterpret_cast<BYTE *>(pixels.data());
        EXPECT_EQ(m_Context->CopyToMemoryBuffer(iRect, iBuffer, image), bytes);
        return pixels;
    }

    // Rows are taken to be kWidth long, so this suits only pixels read from the whole surface, not
    // from a rectangle.
    static DWORD At(const std::vector<DWORD> &iPixels, int iX, int iY) {
        return iPixels[size_t(iY) * kWidth + iX];
    }

    ScratchFolder m_Folder;
    wnd::Node *m_Owner = nullptr;
    ZMGLRasterizer *m_Rasterizer = nullptr;
    ZMGLRasterizerContext *m_Context = nullptr;
};
