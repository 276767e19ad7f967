// The sample composition installed beside the program, played in process by
// the player on headless OpenGL (EGL, llvmpipe): the character's animation
// moves its arm, and a frame read back shows the crates where their meshes,
// projected by the test, cover the screen and the background elsewhere.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "player/sample/SampleScene.h"
#include "player/tests/PlayerTestSupport.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Pixels this close to an edge may go either way.
constexpr float kEdgeMargin = 1.5f;
constexpr int kFrames = 20;

std::string SamplePath() {
    return (std::filesystem::path(TUNDREL_PROGRAM).parent_path() / "LB.zmo").string();
}

struct Triangle {
    Yx2DVector p[3];
};

// Signed distance of q from the edge a-b, positive on the side of c.
float EdgeDistance(const Yx2DVector &a, const Yx2DVector &b, const Yx2DVector &c, const Yx2DVector &q) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float length = std::sqrt(ex * ex + ey * ey);
    if (length == 0.0f)
        return -1e9f;
    const float side = ex * (c.y - a.y) - ey * (c.x - a.x) >= 0.0f ? 1.0f : -1.0f;
    return side * (ex * (q.y - a.y) - ey * (q.x - a.x)) / length;
}

// The least distance of q inside the triangle from its edges (negative outside).
float Inside(const Triangle &t, const Yx2DVector &q) {
    return std::min({EdgeDistance(t.p[0], t.p[1], t.p[2], q), EdgeDistance(t.p[1], t.p[2], t.p[0], q),
                     EdgeDistance(t.p[2], t.p[0], t.p[1], q)});
}

// World points to pixels through the viewpoint and the projection the
// rasterizer context holds, onto the view rectangle.
class Projector {
public:
    explicit Projector(ZM2_3D::ZMRenderContext *iContext)
        : m_View(iContext->GetViewpoint()->GetInverseWorldMatrix()),
          m_Projection(iContext->GetRasterizerContext()->GetProjectionMatrix()) {
        iContext->GetViewRect(m_Rect);
    }
    Yx2DVector operator()(const YxVector &iWorld) const {
        float view[4], clip[4];
        for (int c = 0; c < 4; ++c)
            view[c] =
                iWorld.x * m_View[0][c] + iWorld.y * m_View[1][c] + iWorld.z * m_View[2][c] + m_View[3][c];
        for (int c = 0; c < 4; ++c)
            clip[c] = view[0] * m_Projection[0][c] + view[1] * m_Projection[1][c] +
                      view[2] * m_Projection[2][c] + view[3] * m_Projection[3][c];
        return Yx2DVector(m_Rect.left + (clip[0] / clip[3] + 1.0f) * 0.5f * m_Rect.GetWidth(),
                          m_Rect.top + (1.0f - clip[1] / clip[3]) * 0.5f * m_Rect.GetHeight());
    }

private:
    YxMatrix m_View;
    YxMatrix m_Projection;
    YxRect m_Rect;
};

std::vector<Triangle> MeshTriangles(ZM3dEntity *iEntity, const Projector &iProject) {
    std::vector<Triangle> triangles;
    ZMMesh *mesh = iEntity->GetCurrentMesh();
    const YxMatrix &world = iEntity->GetWorldMatrix();
    for (int f = 0; f < mesh->GetFaceCount(); ++f) {
        int v[3];
        mesh->GetFaceVertexIndex(f, v[0], v[1], v[2]);
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            YxVector local;
            mesh->GetVertexPosition(v[k], &local);
            const YxVector point(
                local.x * world[0].x + local.y * world[1].x + local.z * world[2].x + world[3].x,
                local.x * world[0].y + local.y * world[1].y + local.z * world[2].y + world[3].y,
                local.x * world[0].z + local.y * world[1].z + local.z * world[2].z + world[3].z);
            t.p[k] = iProject(point);
        }
        triangles.push_back(t);
    }
    return triangles;
}

// The screen rectangle of the entity's world box, grown by the margin.
YxRect BoxRect(ZM3dEntity *iEntity, const Projector &iProject) {
    const YxBbox &box = iEntity->GetBoundingBox(FALSE);
    YxRect rect(1e9f, 1e9f, -1e9f, -1e9f);
    for (int corner = 0; corner < 8; ++corner) {
        const YxVector point(corner & 1 ? box.Max.x : box.Min.x, corner & 2 ? box.Max.y : box.Min.y,
                             corner & 4 ? box.Max.z : box.Min.z);
        const Yx2DVector p = iProject(point);
        rect.left = std::min(rect.left, p.x - kEdgeMargin);
        rect.top = std::min(rect.top, p.y - kEdgeMargin);
        rect.right = std::max(rect.right, p.x + kEdgeMargin);
        rect.bottom = std::max(rect.bottom, p.y + kEdgeMargin);
    }
    return rect;
}

ZM3dEntity *Entity(ZMContext *iContext, const char *iName) {
    return static_cast<ZM3dEntity *>(iContext->GetObjectByNameAndParentClass(iName, ZMCID_3DENTITY, nullptr));
}

// Plays frames until the time manager counted kFrames more, or a minute passed.
void PlayFrames(TestPlayerEngine &ioEngine) {
    ZMTimeManager *time = ioEngine.GetContext()->GetTimeManager();
    const int last = time->m_FrameNumber + kFrames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (time->m_FrameNumber < last && std::chrono::steady_clock::now() < deadline)
        ioEngine.Process(0);
}

void CheckFrame(Faults &faults, ZMContext *iContext, ZM2_3D::ZMRenderContext *iRenderContext) {
    const Projector project(iRenderContext);
    std::vector<Triangle> crates;
    for (const char *name : kSampleCrates) {
        ZM3dEntity *crate = Entity(iContext, name);
        faults.Check(crate && crate->GetCurrentMesh(), std::string("crate ") + name);
        if (crate && crate->GetCurrentMesh())
            for (const Triangle &t : MeshTriangles(crate, project))
                crates.push_back(t);
    }
    std::vector<YxRect> character;
    for (const char *name : {kSampleArm, "Waver Body"})
        if (ZM3dEntity *part = Entity(iContext, name))
            character.push_back(BoxRect(part, project));
    faults.Equal(character.size(), size_t(2), "body parts");

    // A whole frame, kept in the back buffer.
    faults.Equal(iRenderContext->Render(ZM_RENDER_DEFAULTSETTINGS & ~ZM_RENDER_DOBACKTOFRONT), ZMERR_OK,
                 "drawn");
    YxImageDesc image;
    const int bytes = iRenderContext->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);
    const int width = iRenderContext->GetWidth(), height = iRenderContext->GetHeight();
    faults.Equal(bytes, width * height * 4, "read-back size");
    if (bytes != width * height * 4)
        return;
    std::vector<DWORD> pixels(size_t(width) * height);
    image.Image = reinterpret_cast<BYTE *>(pixels.data());
    iRenderContext->CopyToMemoryBuffer(nullptr, YXBUFFER_BACKBUFFER, image);

    int covered = 0, wrongInside = 0, untextured = 0, wrongOutside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Yx2DVector centre(x + 0.5f, y + 0.5f);
            if (std::any_of(character.begin(), character.end(),
                            [&](const YxRect &r) { return r.IsInside(centre); }))
                continue;
            float inside = -1e9f;
            for (const Triangle &t : crates)
                inside = std::max(inside, Inside(t, centre));
            const DWORD pixel = pixels[size_t(y) * (image.BytesPerLine / 4) + x] & 0xFFFFFFu;
            const bool background = pixel == (kSampleBackground & 0xFFFFFFu);
            if (inside >= kEdgeMargin) {
                ++covered;
                wrongInside += background;
                // The crates' texture is brown and orange: red above blue, which
                // neither the background nor an untextured white face has.
                untextured += (pixel >> 16) <= (pixel & 0xFFu);
            } else if (inside <= -kEdgeMargin) {
                wrongOutside += !background;
            }
        }
    faults.Check(covered > width * height / 50, "the crates cover part of the screen");
    faults.Equal(wrongInside, 0, "background pixels inside the crates");
    faults.Equal(untextured, 0, "untextured pixels inside the crates");
    faults.Equal(wrongOutside, 0, "drawn pixels outside the crates and the character");
}

using SampleComposition = PlayerProcessTest;

TEST_F(SampleComposition, ThePlayerAnimatesTheCharacterAndShowsTheCratesWhereTheyProject) {
    ExpectCase(
        [](Faults &faults) {
            CaseFolder folder;
            PlayerWindows windows;
            TestPlayerEngine engine;
            engine.UsePlugins(CPlayerGetModules(), CPlayerGetRasterizers());
            faults.Equal(engine.Init(windows.main, windows.render, 0, SamplePath().c_str()), 1, "Init");
            auto *renderContext = static_cast<ZM2_3D::ZMRenderContext *>(engine.GetRenderContext());
            ZMContext *context = engine.GetContext();
            ZM3dEntity *arm = context ? Entity(context, kSampleArm) : nullptr;
            if (!renderContext || !arm) {
                faults.Check(false, "no render context or no arm");
                return;
            }
            engine.ResetAndPlay();
            const YxMatrix before = arm->GetWorldMatrix();
            PlayFrames(engine);
            faults.Check(memcmp(&before, &arm->GetWorldMatrix(), sizeof(YxMatrix)) != 0, "the arm moved");
            CheckFrame(faults, context, renderContext);
            engine.Shutdown();
        },
        "");
}

} // namespace
