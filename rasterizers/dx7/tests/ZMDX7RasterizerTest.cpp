#include "rasterizers/dx7/ZMDX7Rasterizer.h"

#include <gtest/gtest.h>

TEST(ZMDX7RasterizerTest, InformationNamesTheDirectXFamilyAndCreatesNothingWithoutARuntime) {
    ZMRasterizerInfo info;
    ZMDX7RasterizerInfo(&info);
    EXPECT_STREQ(info.DllName.CStr(), "ZMDX7Rasterizer");
    EXPECT_STREQ(info.Desc.CStr(), "DirectX 7 Rasterizer");
    ASSERT_NE(info.CreateRasterizer, nullptr);
    EXPECT_EQ(info.CreateRasterizer(nullptr, nullptr), nullptr);
}
