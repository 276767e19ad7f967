#pragma once
// A mesh on a test render engine with materials made in its context.

#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MeshTest : public ::testing::Test {
protected:
    ZMMaterial *NewMaterial() {
        std::string name = "M" + std::to_string(m_Materials++);
        return static_cast<ZMMaterial *>(m_Engine.Context().CreateObject(ZMCID_MATERIAL, name.c_str()));
    }
    ZMRenderManager *Manager() { return m_Engine.Manager(); }

    // A w x h grid of quads in the xy plane, uv = (x, y).
    static void MakeGrid(ZMMesh &mesh, int w, int h) {
        mesh.SetVertexCount((w + 1) * (h + 1));
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                mesh.SetVertexTextureCoordinates(y * (w + 1) + x, float(x), float(y));
        mesh.SetFaceCount(2 * w * h);
        for (int y = 0, f = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v = y * (w + 1) + x;
                mesh.SetFaceVertexIndex(f++, v, v + 1, v + w + 1);
                mesh.SetFaceVertexIndex(f++, v + 1, v + w + 2, v + w + 1);
            }
    }

    ZMTestRenderEngine m_Engine;
    int m_Materials = 0;
};
