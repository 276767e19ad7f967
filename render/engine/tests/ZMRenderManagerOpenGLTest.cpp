/*
 * Runs the render manager over the OpenGL rasterizer on Mesa and expects it to be the only one
 * listed, with a hardware driver first. The engine sits in an inner block so that it is destroyed
 * before KeepMesaDriversLoaded is called.
 */
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "platform/testing/MesaDrivers.h"
#include "render/engine/ZMRenderEngine.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(RenderManagerOpenGL, TheOpenGLRasterizerIsListedAsHardwareWithItsNameAndModes) {
    {
        ZMTestRenderEngine engine(ZMGLTestRasterizers());
        XClassArray<ZMRasterizerInfo> &list = ZM2_3D::GetRasterizerList();
        ASSERT_EQ(list.Size(), 1);
        EXPECT_STREQ(list[0].DllName.CStr(), "ZMGL15Rasterizer");
        ZMRenderManager *manager = engine.Manager();
        ASSERT_EQ(manager->GetRasterizerCount(), 1);
        ASSERT_GE(manager->GetRenderDriverCount(), 1);
        ZMDriverDesc *first = manager->GetRenderDriverDescription(0);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->Hardware) << "Mesa's formats are neither generic";
        // Twelve characters cover the prefix up to and including the bracket; the rest of the name
        // is left open here.
        EXPECT_EQ(strncmp(first->DriverName.CStr(), "OpenGL 1.5 (", 12), 0) << first->DriverName.CStr();
        EXPECT_NE(strstr(first->DriverName.CStr(), "Hardware"), nullptr) << first->DriverName.CStr();
        EXPECT_GT(first->DisplayModes.Size(), 0);
        EXPECT_EQ(first->Rasterizer, manager->GetRasterizer(0));
    }
    KeepMesaDriversLoaded();
}
