#pragma once
// A recording context of a driver whose textures are 8 to 256 texels a
// side and which binds textures on four stages, created 640 x 480.

#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"

#include <gtest/gtest.h>

inline ZMRecordingDriverScript SmallTexturesDriver() {
    ZMRecordingDriverScript script;
    script.caps3D.MinTextureWidth = 1;
    script.caps3D.MinTextureHeight = 1;
    script.caps3D.MaxTextureWidth = 256;
    script.caps3D.MaxTextureHeight = 256;
    script.caps3D.MaxNumberTextureStage = 4;
    script.textureFormats = {_32_ARGB8888};
    return script;
}

class RecordingContextTest : public ::testing::Test {
protected:
    explicit RecordingContextTest(ZMRecordingDriverScript iScript = SmallTexturesDriver())
        : m_Rasterizer(&m_Log, {iScript}) {
        m_Rasterizer.Start(nullptr);
        m_Context = m_Rasterizer.GetDriver(0)->CreateContext();
        m_Context->Create(nullptr, 0, 0, 640, 480, 32, FALSE, 0, 24, 8);
        m_Log.Clear();
    }

    // The calls of that name, in order.
    std::vector<const ZMRasterizerCall *> Calls(const std::string &iName) const {
        std::vector<const ZMRasterizerCall *> calls;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == iName)
                calls.push_back(&call);
        return calls;
    }

    // A texture of that size made by the recording device.
    DWORD NewTexture(int iWidth = 16, int iHeight = 16) {
        const DWORD index = m_Rasterizer.CreateObjectIndex(ZMRASTERIZER_TEXTURE);
        ZMTextureDesc desc;
        desc.Format.Width = iWidth;
        desc.Format.Height = iHeight;
        EXPECT_TRUE(m_Context->CreateObject(index, ZMRASTERIZER_TEXTURE, &desc));
        return index;
    }

    ZMRasterizerCallLog m_Log;
    ZMRecordingRasterizer m_Rasterizer;
    ZMRasterizerContext *m_Context;
};
