// The sample composition installed beside the program, played in process by
// the player on headless OpenGL (EGL, llvmpipe): the character's animation
// moves its arm, the sleeve skinned to it follows, and a frame read back shows
// the crates where their meshes, projected by the test, cover the screen and
// the background elsewhere.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "player/sample/SampleScene.h"
#include "player/tests/PlayerTestSupport.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMSkin.h"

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

// A point through a matrix (the translation in its last row).
YxVector Transform(const YxMatrix &iMatrix, const YxVector &iPoint) {
    return YxVector(
        iPoint.x * iMatrix[0].x + iPoint.y * iMatrix[1].x + iPoint.z * iMatrix[2].x + iMatrix[3].x,
        iPoint.x * iMatrix[0].y + iPoint.y * iMatrix[1].y + iPoint.z * iMatrix[2].y + iMatrix[3].y,
        iPoint.x * iMatrix[0].z + iPoint.y * iMatrix[1].z + iPoint.z * iMatrix[2].z + iMatrix[3].z);
}

// The world position of a mesh vertex as it stands now.
YxVector WorldVertex(ZM3dEntity *iEntity, int iVertex) {
    YxVector local;
    iEntity->GetCurrentMesh()->GetVertexPosition(iVertex, &local);
    return Transform(iEntity->GetWorldMatrix(), local);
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
    for (int f = 0; f < mesh->GetFaceCount(); ++f) {
        int v[3];
        mesh->GetFaceVertexIndex(f, v[0], v[1], v[2]);
        Triangle t;
        for (int k = 0; k < 3; ++k)
            t.p[k] = iProject(WorldVertex(iEntity, v[k]));
        triangles.push_back(t);
    }
    return triangles;
}

// The screen rectangle of world points, grown by the margin.
YxRect ScreenRect(const std::vector<YxVector> &iPoints, const Projector &iProject) {
    YxRect rect(1e9f, 1e9f, -1e9f, -1e9f);
    for (const YxVector &point : iPoints) {
        const Yx2DVector p = iProject(point);
        rect.left = std::min(rect.left, p.x - kEdgeMargin);
        rect.top = std::min(rect.top, p.y - kEdgeMargin);
        rect.right = std::max(rect.right, p.x + kEdgeMargin);
        rect.bottom = std::max(rect.bottom, p.y + kEdgeMargin);
    }
    return rect;
}

YxRect BoxRect(ZM3dEntity *iEntity, const Projector &iProject) {
    const YxBbox &box = iEntity->GetBoundingBox(FALSE);
    std::vector<YxVector> corners;
    for (int corner = 0; corner < 8; ++corner)
        corners.emplace_back(corner & 1 ? box.Max.x : box.Min.x, corner & 2 ? box.Max.y : box.Min.y,
                             corner & 4 ? box.Max.z : box.Min.z);
    return ScreenRect(corners, iProject);
}

// Where the mesh's vertices, as the skin last placed them, project.
YxRect VertexRect(ZM3dEntity *iEntity, const Projector &iProject) {
    std::vector<YxVector> points;
    for (int v = 0; v < iEntity->GetCurrentMesh()->GetVertexCount(); ++v)
        points.push_back(WorldVertex(iEntity, v));
    return ScreenRect(points, iProject);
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

// A whole frame, kept in the back buffer: its draw also brings the skinned
// mesh to the bones as they stand.
void CheckFrame(Faults &faults, ZMContext *iContext, ZM2_3D::ZMRenderContext *iRenderContext) {
    faults.Equal(iRenderContext->Render(ZM_RENDER_DEFAULTSETTINGS & ~ZM_RENDER_DOBACKTOFRONT), ZMERR_OK,
                 "drawn");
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
    for (const char *name : {kSampleArm, kSampleBody})
        if (ZM3dEntity *part = Entity(iContext, name))
            character.push_back(BoxRect(part, project));
    faults.Equal(character.size(), size_t(2), "body parts");
    ZM3dEntity *sleeve = Entity(iContext, kSampleSleeve);
    faults.Check(sleeve && sleeve->GetCurrentMesh(), "sleeve");
    if (sleeve && sleeve->GetCurrentMesh())
        character.push_back(VertexRect(sleeve, project));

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

// Each sleeve vertex where its bones carry its rest position: the weighted sum
// of bone world x bone rest inverse x rest matrix x rest position. Vertices
// wholly on the arm must have left their rest place, and those at the
// shoulder are shared.
void CheckSleeve(Faults &faults, ZMContext *iContext) {
    ZM3dEntity *sleeve = Entity(iContext, kSampleSleeve);
    ZMSkin *skin = sleeve ? sleeve->GetSkin() : nullptr;
    ZMMesh *mesh = sleeve ? sleeve->GetCurrentMesh() : nullptr;
    if (!skin || !mesh) {
        faults.Check(false, "no skinned sleeve");
        return;
    }
    faults.Equal(skin->VertexCount(), mesh->GetVertexCount(), "skin vertices");
    faults.Equal(skin->BoneCount(), 2, "bones");
    int arm = -1;
    for (int b = 0; b < skin->BoneCount(); ++b) {
        ZM3dEntity *entity = skin->Bone(b)->GetEntity();
        faults.Check(entity &&
                         (entity == Entity(iContext, kSampleArm) || entity == Entity(iContext, kSampleBody)),
                     "bone " + std::to_string(b) + " is a body part");
        if (entity && entity == Entity(iContext, kSampleArm))
            arm = b;
    }
    YxMatrix rest;
    skin->GetRestMatrix(rest);
    int misplaced = 0, onArm = 0, stayed = 0, blended = 0;
    YxBbox restBox;
    for (int v = 0; v < std::min(skin->VertexCount(), mesh->GetVertexCount()); ++v) {
        ZMSkinVertex *vertex = skin->Vertex(v);
        const YxVector restPoint = Transform(rest, *vertex->RestPosition());
        restBox.Merge(restPoint);
        YxVector expected;
        float armShare = 0.0f;
        for (int i = 0; i < vertex->InfluenceCount(); ++i) {
            const int bone = vertex->InfluenceBone(i);
            const float weight = vertex->InfluenceWeight(i);
            if (weight <= 0.0f || bone < 0 || bone >= skin->BoneCount() || !skin->Bone(bone)->GetEntity())
                continue;
            const YxVector bound = Transform(*skin->Bone(bone)->GetRestInverse(), restPoint);
            expected += Transform(skin->Bone(bone)->GetEntity()->GetWorldMatrix(), bound) * weight;
            armShare += bone == arm ? weight : 0.0f;
        }
        const YxVector actual = WorldVertex(sleeve, v);
        misplaced += (actual - expected).Magnitude() > 1e-3f;
        blended += armShare > 0.001f && armShare < 0.999f;
        if (armShare > 0.999f) {
            ++onArm;
            stayed += (actual - restPoint).Magnitude() < 1e-2f;
        }
    }
    // The rest pose is the sleeve's shape, not a point the mesh lost its
    // positions to.
    const YxVector size = restBox.Max - restBox.Min;
    faults.Check(size.x > 0.1f && size.y > 0.1f && size.z > 0.1f, "the sleeve's rest pose has its shape");
    faults.Equal(misplaced, 0, "sleeve vertices away from where their bones carry them");
    faults.Check(onArm > 0, "sleeve vertices wholly on the arm");
    faults.Check(blended > 0, "sleeve vertices shared by the body and the arm");
    faults.Equal(stayed, 0, "sleeve vertices on the arm left at rest");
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
            CheckSleeve(faults, context);
            engine.Shutdown();
        },
        "");
}

} // namespace
