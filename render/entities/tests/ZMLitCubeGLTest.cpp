// A lit, textured cube saved into a composition, loaded back in a new
// engine and drawn by the OpenGL rasterizer (EGL, llvmpipe), against an
// image the test computes by casting a ray per pixel.
#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "platform/testing/ScratchFolder.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// 80 by 60 has the same 4:3 ratio that the camera is given below.
constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr int kTexels = 8;
// Must stay in step with the 0xFF404040 passed to SetAmbientLight: 0x40 / 255 is about 0.251.
constexpr double kAmbient = 0x40 / 255.0;
constexpr double kLightLevel = 0.7;
constexpr double kCameraDistance = 6.0;

struct Vec {
    double x, y, z;
    Vec operator+(const Vec &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    double Dot(const Vec &o) const { return x * o.x + y * o.y + z * o.z; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

Vec Axis(int iAxis, double iSign) {
    return {iAxis == 0 ? iSign : 0.0, iAxis == 1 ? iSign : 0.0, iAxis == 2 ? iSign : 0.0};
}

// The cube's six faces: outward normal n and the texture axes U, V with U x V = n.
struct Face {
    Vec n, u, v;
};
// The face index also fixes the vertex block, 4 * f to 4 * f + 3. The U and V order varies to keep
// U x V = n: for -x it is z x y = -x.
const std::array<Face, 6> kFaces = {{{Axis(0, 1), Axis(1, 1), Axis(2, 1)},
                                     {Axis(0, -1), Axis(2, 1), Axis(1, 1)},
                                     {Axis(1, 1), Axis(2, 1), Axis(0, 1)},
                                     {Axis(1, -1), Axis(0, 1), Axis(2, 1)},
                                     {Axis(2, 1), Axis(0, 1), Axis(1, 1)},
                                     {Axis(2, -1), Axis(1, 1), Axis(0, 1)}}};

DWORD Texel(int iX, int iY) {
    // Red encodes the column and green the row, so a mirrored or swapped texture shows up.
    // Texel(3, 0) has red 3 * 32 + 16 = 112, green 16 and blue 200. Even under ambient light
    // alone, one step of 32 is still about 8 levels, twice the tolerance used at the end.
    return 0xFF000000u | DWORD(iX * 32 + 16) << 16 | DWORD(iY * 32 + 16) << 8 | ((iX + iY) & 1 ? 200u : 60u);
}

// The entity's rotation: rows are the images of the axes.
struct Rotation {
    Vec rows[3];
    Vec Apply(const Vec &p) const { return rows[0] * p.x + rows[1] * p.y + rows[2] * p.z; }
    // Dot products with the rows apply the transpose, which is the inverse only while the rows are
    // orthonormal.
    Vec Inverse(const Vec &p) const { return {p.Dot(rows[0]), p.Dot(rows[1]), p.Dot(rows[2])}; }
};

// About y by the yaw, then about x by the pitch (row vectors).
Rotation MakeRotation(double iYaw, double iPitch) {
    const double cy = std::cos(iYaw), sy = std::sin(iYaw), cp = std::cos(iPitch), sp = std::sin(iPitch);
    // Each row is where one axis ends up after the yaw; rx then pitches that row. With a yaw of 0
    // the y axis becomes (0, cp, -sp), so a positive pitch leans the top towards the camera at -z.
    const Vec ry[3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    auto rx = [&](const Vec &r) { return Vec{r.x, r.y * cp + r.z * sp, -r.y * sp + r.z * cp}; };
    return Rotation{{rx(ry[0]), rx(ry[1]), rx(ry[2])}};
}

YxMatrix ToMatrix(const Vec *iRows, const Vec &iPosition) {
    // Starting from the identity leaves the last column at 0, 0, 0, 1; the position goes into row
    // 3, as row vectors need.
    YxMatrix m = YxMatrix::Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = float(iRows[r][c]);
    for (int c = 0; c < 3; ++c)
        m[3][c] = float(iPosition[c]);
    return m;
}

// The face a ray meets first in the cube [-1, 1]^3 and the local point; -1 for none.
int CastIntoCube(const Vec &iOrigin, const Vec &iDirection, Vec &oPoint) {
    double nearest = 1e30;
    int hit = -1;
    for (int f = 0; f < 6; ++f) {
        const Face &face = kFaces[size_t(f)];
        // Faces turned away from the ray or parallel to it are skipped, which also keeps the
        // division below from being by zero.
        const double facing = iDirection.Dot(face.n);
        if (facing >= 0.0)
            continue;
        // Solves n . (origin + t * direction) = 1 for the face's plane. From (0, 0, -6) along +z,
        // the -z face gives (1 - 6) / -1 = 5, the point (0, 0, -1). The direction need not have
        // unit length.
        const double t = (1.0 - iOrigin.Dot(face.n)) / facing;
        const Vec p = iOrigin + iDirection * t;
        if (t > 0.0 && t < nearest && std::fabs(p.Dot(face.u)) <= 1.0 && std::fabs(p.Dot(face.v)) <= 1.0) {
            nearest = t;
            hit = f;
            oPoint = p;
        }
    }
    return hit;
}

class LitCubeGL : public ::testing::Test {
protected:
    void SetUp() override { ZMFileLibraryStartUp(); }
    void TearDown() override {
        // Also runs after a test that failed halfway. The engine goes before the file library
        // shuts down, and closing an engine that is already closed does nothing.
        CloseEngine();
        ZMFileLibraryShutdown();
    }
    void OpenEngine() {
        m_GL = std::make_unique<ZMGLTestRenderContext>(kWidth, kHeight);
        m_RenderContext = m_GL->RenderContext();
        ASSERT_NE(m_RenderContext, nullptr);
    }
    void CloseEngine() {
        // Everything created in this engine's context is out of reach afterwards, so pointers to
        // its objects must be fetched again.
        m_GL.reset();
        m_RenderContext = nullptr;
    }
    ZMContext &Context() { return m_GL->Context(); }
    template <class T> T *New(ZM_CLASSID iClass, const char *iName) {
        // Unchecked cast: T and iClass have to agree.
        return static_cast<T *>(Context().CreateObject(iClass, iName));
    }

    // 24 vertices, each face with its own normal and texture coordinates.
    ZMMesh *NewCube(ZMMaterial *iMaterial) {
        auto *mesh = New<ZMMesh>(ZMCID_MESH, "Cube");
        mesh->SetVertexCount(24);
        mesh->SetFaceCount(12);
        for (int f = 0; f < 6; ++f) {
            const Face &face = kFaces[size_t(f)];
            for (int k = 0; k < 4; ++k) {
                // The bits of k pick the corner: k = 2 gives i = 0, j = 1, the point n - u + v
                // with texture coordinates (0, 1). The expected image inverts this same mapping.
                const int i = k & 1, j = k >> 1;
                const Vec p = face.n + face.u * (2.0 * i - 1.0) + face.v * (2.0 * j - 1.0);
                const YxVector position(float(p.x), float(p.y), float(p.z));
                const YxVector normal(float(face.n.x), float(face.n.y), float(face.n.z));
                mesh->SetVertexPosition(4 * f + k, &position);
                mesh->SetVertexNormal(4 * f + k, &normal);
                mesh->SetVertexTextureCoordinates(4 * f + k, float(i), float(j));
            }
            // Corners (i, j): 0 = (0, 0), 1 = (1, 0), 2 = (0, 1), 3 = (1, 1), clockwise seen from outside.
            mesh->SetFaceVertexIndex(2 * f, 4 * f, 4 * f + 1, 4 * f + 3);
            // Both triangles share the diagonal from corner 0 to 3 and wind the same way; swapping
            // two indices in one would turn it inwards.
            mesh->SetFaceVertexIndex(2 * f + 1, 4 * f, 4 * f + 3, 4 * f + 2);
        }
        mesh->ApplyGlobalMaterial(iMaterial);
        return mesh;
    }

    std::unique_ptr<ZMGLTestRenderContext> m_GL;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
};

TEST_F(LitCubeGL, ASavedAndLoadedLitTexturedCubeDrawsAsTheRaysSayItShould) {
    const Rotation rotation = MakeRotation(0.6, 0.45);
    // Scaled to unit length so that its dot product with a face normal is the cosine of the angle
    // between them.
    const Vec toLight = Vec{-0.35, 0.55, -0.76} * (1.0 / std::sqrt(0.35 * 0.35 + 0.55 * 0.55 + 0.76 * 0.76));
    ScratchFolder folder;
    const std::string path = folder / "cube.zmo";

    OpenEngine();
    auto *texture = New<ZMTexture>(ZMCID_TEXTURE, "Checker");
    ASSERT_TRUE(texture->Create(kTexels, kTexels, 32, 0));
    for (int y = 0; y < kTexels; ++y)
        for (int x = 0; x < kTexels; ++x)
            ASSERT_TRUE(texture->GetBitmapData().SetPixel(x, y, Texel(x, y)));
    texture->GetBitmapData().ReleaseSurfacePtr();
    // The texture is made in memory with no image file behind it, so its pixels have to travel
    // inside the composition.
    texture->GetBitmapData().SetSaveOptions(ZMBITMAP_RAWDATA);
    auto *material = New<ZMMaterial>(ZMCID_MATERIAL, "Lit");
    // White diffuse and ambient with black specular and emissive leave the light factor alone to
    // scale the texel.
    material->SetDiffuse(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetAmbient(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetSpecular(YxColor(0.0f, 0.0f, 0.0f, 1.0f));
    material->SetEmissive(YxColor(0.0f, 0.0f, 0.0f, 1.0f));
    material->SetTexture(texture);
    material->SetTextureBlendMode(YXTEXTUREBLEND_MODULATE);
    // Nearest filtering gives each pixel the colour of a single texel, which the expected image
    // can look up without blending.
    material->SetTextureMinMode(YXTEXTUREFILTER_NEAREST);
    material->SetTextureMagMode(YXTEXTUREFILTER_NEAREST);
    auto *cube = New<ZM3dEntity>(ZMCID_3DENTITY, "Cube");
    cube->SetCurrentMesh(NewCube(material));
    // The cube stays at the origin, so moving a point or ray into its frame takes only the inverse
    // rotation.
    cube->SetWorldMatrix(ToMatrix(rotation.rows, Vec{0, 0, 0}));
    auto *light = New<ZMLight>(ZMCID_LIGHT, "Sun");
    light->SetType(YX_LIGHTDIREC);
    light->SetColor(YxColor(float(kLightLevel), float(kLightLevel), float(kLightLevel), 1.0f));
    light->SetSpecularFlag(FALSE);
    {
        // Row 2 is the direction the light travels.
        const Vec dir = toLight * -1.0;
        // The cross product of the y axis and dir, which would have zero length for a vertical
        // light. The up vector below is then dir x right and needs no scaling.
        Vec right{dir.z, 0.0, -dir.x};
        right = right * (1.0 / std::sqrt(right.Dot(right)));
        const Vec up{dir.y * right.z - dir.z * right.y, dir.z * right.x - dir.x * right.z,
                     dir.x * right.y - dir.y * right.x};
        const Vec rows[3] = {right, up, dir};
        // The position plays no part in the expected shading, since a directional light shines
        // along one direction everywhere.
        light->SetWorldMatrix(ToMatrix(rows, Vec{0, 5, -5}));
    }
    auto *camera = New<ZMCamera>(ZMCID_CAMERA, "Eye");
    camera->SetFov(0.9f);
    camera->SetAspectRatio(4, 3);
    // The cube's corners lie at most 1.74 from its centre, so at distance 6 it fits well between
    // the planes at 1 and 50.
    camera->SetFrontPlane(1.0f);
    camera->SetBackPlane(50.0f);
    camera->SetPosition(0.0f, 0.0f, float(-kCameraDistance));
    {
        // The inner block ends the file object before its context is closed.
        ZMFile file(&Context());
        ASSERT_EQ(file.StartSave(path.c_str(), 0xFFFFFFFF), ZMERR_OK);
        // Mesh, material and texture are not saved by name; they have to come along as things the
        // cube refers to.
        for (ZMObject *object :
             {static_cast<ZMObject *>(cube), static_cast<ZMObject *>(light), static_cast<ZMObject *>(camera)})
            ASSERT_EQ(file.SaveObject(object, 0xFFFFFFFF), ZMERR_OK);
        ASSERT_EQ(file.EndSave(), ZMERR_OK);
    }
    CloseEngine();

    OpenEngine();
    {
        ZMFile file(&Context());
        ZMObjectArray loaded;
        ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
    }
    // The mesh is called "Cube" as well, so the name alone would not tell the entity from it.
    cube = static_cast<ZM3dEntity *>(Context().GetObjectByNameAndClass("Cube", ZMCID_3DENTITY));
    light = static_cast<ZMLight *>(Context().GetObjectByNameAndClass("Sun", ZMCID_LIGHT));
    camera = static_cast<ZMCamera *>(Context().GetObjectByNameAndClass("Eye", ZMCID_CAMERA));
    ASSERT_TRUE(cube && light && camera);
    ASSERT_NE(cube->GetCurrentMesh(), nullptr);
    m_RenderContext->AddObject(light);
    m_RenderContext->AddObject(cube);
    m_RenderContext->AttachViewpointToCamera(camera);
    m_RenderContext->SetAmbientLight(0xFF404040);
    const DWORD options = ZM_RENDER_CLEARBACK | ZM_RENDER_CLEARZ | ZM_RENDER_USECAMERARATIO;
    // OpenGL calls act on the current context of the thread, so this comes before clearing and
    // drawing.
    ASSERT_TRUE(m_RenderContext->GetRasterizerContext()->MakeCurrent(TRUE));
    m_RenderContext->PrepareViewpoint(options);
    ASSERT_EQ(m_RenderContext->Clear(options), ZMERR_OK);
    ASSERT_EQ(m_RenderContext->DrawScene(options), ZMERR_OK);

    const std::vector<DWORD> pixels = m_GL->ReadBack();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));

    // The camera looks down +z from (0, 0, -distance): each pixel's ray, in the cube's frame.
    const YxMatrix &projection = m_RenderContext->GetProjectionTransformationMatrix();
    const DWORD background = m_RenderContext->GetBackgroundMaterial()->GetDiffuse().GetRGBA();
    const Vec eye = rotation.Inverse(Vec{0, 0, -kCameraDistance});
    auto cast = [&](double iX, double iY, Vec &oPoint) {
        // Maps pixels to -1..1 with y pointing up: x = 40 gives nx = 0, and y = 0, the top row,
        // gives ny = 1.
        const double nx = iX / kWidth * 2.0 - 1.0, ny = 1.0 - iY / kHeight * 2.0;
        // Undoes the projection at depth 1: nx = x * m[0][0] + m[2][0] is solved for x, and
        // likewise for y. Reading the renderer's own matrix spares a second derivation from field
        // of view and ratio.
        const Vec direction{(nx - projection[2][0]) / projection[0][0],
                            (ny - projection[2][1]) / projection[1][1], 1.0};
        return CastIntoCube(eye, rotation.Inverse(direction), oPoint);
    };
    int compared = 0, matching = 0, faces = 0;
    std::string mismatches;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Vec point{0, 0, 0};
            const int face = cast(x + 0.5, y + 0.5, point);
            // A pixel counts only if the rays one pixel away on its four diagonals meet the same
            // face, or all miss. Along outlines and cube edges a tiny difference in coverage would
            // change the whole colour.
            bool edge = false;
            for (double dx : {-1.0, 1.0})
                for (double dy : {-1.0, 1.0}) {
                    Vec ignored{0, 0, 0};
                    edge |= cast(x + 0.5 + dx, y + 0.5 + dy, ignored) != face;
                }
            if (edge)
                continue;
            ++compared;
            DWORD expected = background;
            if (face >= 0) {
                ++faces;
                const Face &f = kFaces[size_t(face)];
                const double u = (point.Dot(f.u) + 1.0) * 0.5, v = (point.Dot(f.v) + 1.0) * 0.5;
                // A point right at u = 1 would give texel 8, so the index is held at 7.
                const DWORD texel =
                    Texel(std::min(int(u * kTexels), kTexels - 1), std::min(int(v * kTexels), kTexels - 1));
                // Of the three faces in view, +y gets a factor of about 0.83 and -z about 0.65,
                // while +x is turned slightly away from the light and keeps the ambient 0.25. With
                // these constants the sum cannot pass 0.951.
                const double lit =
                    std::min(1.0, kAmbient + std::max(0.0, rotation.Apply(f.n).Dot(toLight)) * kLightLevel);
                expected = 0xFF000000u;
                for (int shift : {0, 8, 16})
                    expected |= DWORD(std::lround(double((texel >> shift) & 0xFF) * lit)) << shift;
            }
            const DWORD actual = pixels[size_t(y) * kWidth + x];
            bool close = true;
            // Compares blue, green and red with up to 4 levels of slack; alpha is left out.
            for (int shift : {0, 8, 16})
                close &= std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) <= 4;
            matching += close;
            // The difference is the number of mismatches so far, this one included, so the message
            // describes only the first five.
            if (!close && compared - matching <= 5)
                mismatches += "(" + std::to_string(x) + ", " + std::to_string(y) +
                              "): " + std::to_string(actual) + " instead of " + std::to_string(expected) +
                              " on face " + std::to_string(face) + "\n";
        }
    // Without this, a view showing nothing but background could match everywhere and pass.
    EXPECT_GT(faces, 800) << "the cube fills a good part of the view";
    // One pixel in a hundred may differ, since pixels on texel borders are not skipped and may
    // round to the neighbouring texel. With 4000 compared, at least 3960 must match.
    EXPECT_GE(matching, compared * 99 / 100) << mismatches;
}

} // namespace
