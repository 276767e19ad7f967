// "ShadowStencil" in a graph, one frame at a time on the recording render
// context: the order of what its post-render callback draws, the volume of
// a cube lit from one side, the occluder count against a segment-triangle
// loop, and the cases that draw nothing while the block stays active.

#include "BBAddonsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "engine/testing/render/ZMGLTestRenderContext.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace {

// Positions of the input parameters in kShadowStencilPins below. Reordering one list without the
// other would set the wrong parameter.
enum { kRangeFactor, kShadowMaterial, kShowVolumes, kCameraCanPenetrate };

// Tests address pins by position: activating input 0 is "On" and 1 is "Off", and output parameter
// 0 is the occluder count.
const Pins kShadowStencilPins = {{"On", "Off"},
                                 {"Exit On", "Exit Off"},
                                 {{"Shadow Range Factor", GUID_FLOAT},
                                  {"Shadow Material", GUID_MATERIAL},
                                  {"Show Shadow Volumes", GUID_BOOL},
                                  {"Camera Can Penetrate Shadow", GUID_BOOL}},
                                 {{"Light Occluders Count", GUID_INT}}};

// Turns a recorded call into a short line to compare. A draw gives primitive type, vertex count
// and index count, so "DrawPrimitive 4 8 24" has 8 vertices and 24 indices. Other calls list their
// arguments in order.
std::string Text(const ZMRasterizerCall &iCall) {
    std::string text = iCall.name;
    if (iCall.name == "DrawPrimitive") {
        text += " " + std::to_string(iCall.args[0]) + " " + std::to_string(iCall.vertices.count) + " " +
                std::to_string(iCall.vertices.indices.size());
        return text;
    }
    // A clear shows only its buffer flags and, below, its stencil value; the remaining arguments
    // are left out so that expectations do not depend on them.
    const size_t shown = iCall.name == "Clear" ? 1 : iCall.args.size();
    for (size_t i = 0; i < shown; ++i)
        text += " " + std::to_string(iCall.args[i]);
    if (iCall.name == "Clear")
        text += " stencil " + std::to_string(iCall.args[3]);
    return text;
}

class ShadowStencil : public ::testing::Test {
protected:
    // Builds the whole scene and leaves the block activated, so a test's first Frame already runs
    // it. The pins must be added before the inputs that refer to them are set.
    explicit ShadowStencil(ZMBlockTestRender iRender = ZMBlockTestRender::Recording)
        : m_Kit({.modules = {BBAddonsModule()}, .render = iRender}) {
        m_Material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Shadow"));
        m_Material->SetDiffuse(YxColor(0.25f, 0.5f, 0.75f, 0.5f));
        // Far out on +x, with y and z well inside the cube's +-0.5, so only the +x side faces the
        // light. The volume and occluder tests build on this.
        m_Light = m_Kit.MakeLight("Light", YxVector(10, 0.2f, 0.1f));
        m_Caster = MakeObject3D(m_Kit, "Cube", MakeSharedCornerCube(m_Kit, "Cube"));
        m_Caster->SetAttribute(AttributeType(m_Kit, "Shadow Stencil Caster"));
        m_Block = m_Graph.AddBlock("ShadowStencil", m_Light);
        AddPins(m_Block, kShadowStencilPins);
        m_Graph.Mirror(m_Block);
        m_Graph.SetInput(m_Block, kRangeFactor, 20.0f);
        m_Graph.SetObject(m_Block, kShadowMaterial, m_Material);
        m_Graph.AttachTo(m_Kit.MakeObject("Owner"));
        m_Loop.Watch(m_Graph);
        // Pending until the first frame; tests that want the block off activate input 1
        // afterwards.
        m_Graph.Activate(0);
    }

    ZMContext &Context() { return m_Kit.Context(); }
    ZMRasterizerCallLog &Log() { return *m_Kit.RasterizerLog(); }
    // The calls from the block's stencil clear on (the frame's own clear takes the other buffers too).
    std::vector<const ZMRasterizerCall *> FromStencilClear() {
        std::vector<const ZMRasterizerCall *> calls;
        for (const ZMRasterizerCall &call : Log().GetCalls())
            if (!calls.empty() || (call.name == "Clear" && call.args[0] == YXCLEAR_STENCIL))
                calls.push_back(&call);
        return calls;
    }
    // Empties the log first, so that what is recorded belongs to this one frame. The check is
    // there because a kit that renders through OpenGL may have no log.
    const ZMFrameRecord &Frame() {
        if (m_Kit.RasterizerLog())
            Log().Clear();
        return m_Loop.Frame();
    }
    int Occluders() { return m_Graph.Output<int>(m_Block, 0); }

    // The graph and the loop are built from the kit, so it must be declared before them; it is
    // then also destroyed after them.
    ZMBlockTestContext m_Kit;
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock(), m_Kit.RenderContext()};
    ZMMaterial *m_Material = nullptr;
    ZMLight *m_Light = nullptr;
    ZM3dEntity *m_Caster = nullptr;
    ZMBehavior *m_Block = nullptr;
};

// Each expected text in order, other calls between them.
void ExpectInOrder(const std::vector<std::string> &iCalls, const std::vector<std::string> &iExpected) {
    // Walks the calls once and moves on only when the next expected text turns up, so a repeated
    // text needs as many separate calls. Extra calls pass unnoticed. On failure, next points at
    // the first text that was not found in its place.
    size_t next = 0;
    for (const std::string &call : iCalls)
        if (next < iExpected.size() && call == iExpected[next])
            ++next;
    EXPECT_EQ(next, iExpected.size())
        << "missing from the frame: " << (next < iExpected.size() ? iExpected[next] : "");
}

std::vector<std::string> Texts(const std::vector<ZMRasterizerCall> &iCalls) {
    std::vector<std::string> texts;
    for (const ZMRasterizerCall &call : iCalls)
        texts.push_back(Text(call));
    return texts;
}

TEST_F(ShadowStencil, OneFrameCountsTheCubesSilhouetteIntoTheStencilAndDarkensWhereItIsSet) {
    // Taken before the frame, as the reference for both the changed and the restored matrix
    // further down.
    const YxMatrix projection = m_Kit.RenderContext()->GetProjectionTransformationMatrix();
    ZMCallbackRecord &beforeTransparent = m_Kit.RenderContext()->GetTransparentCallBacks();
    // The count goes from 0 here to 1 after the frame, which shows that running the block is what
    // registers the callback.
    ASSERT_EQ(beforeTransparent.GetPostCallBackCount(), 0);
    const ZMFrameRecord &frame = Frame();
    EXPECT_EQ(beforeTransparent.GetPostCallBackCount(), 1) << "drawn before the transparent objects";
    EXPECT_EQ(frame.fired, std::vector<std::string>{"Exit On"});
    ASSERT_EQ(frame.runs.size(), 1u);
    EXPECT_EQ(frame.runs[0].result, ZMBR_ACTIVATENEXTFRAME);

    // The list follows one pass: states are set, the stencil is cleared, and the same volume is
    // drawn twice with states 22 and 55 changed in between. Then a four-vertex fan without indices
    // covers the view, and states 52 and 7 and the projection are set again. The order matters, as
    // the fan depends on what the two volume draws left in the stencil.
    const std::string rs = "SetRenderState ";
    ExpectInOrder(Texts(Log().GetCalls()), {rs + "8 3",
                                            rs + "9 1",
                                            rs + "7 1",
                                            rs + "14 0",
                                            rs + "23 4",
                                            rs + "27 1",
                                            rs + "19 1",
                                            rs + "20 2",
                                            rs + "15 0",
                                            rs + "52 1",
                                            rs + "58 255",
                                            rs + "59 255",
                                            rs + "56 8",
                                            rs + "53 1",
                                            rs + "54 1",
                                            "Clear 64 stencil 0",
                                            "SetTransformMatrix 3",
                                            "SetTransformMatrix 1",
                                            rs + "22 3",
                                            rs + "55 7",
                                            "DrawPrimitive 4 8 24",
                                            rs + "22 2",
                                            rs + "55 8",
                                            "DrawPrimitive 4 8 24",
                                            rs + "7 0",
                                            rs + "55 1",
                                            rs + "57 0",
                                            rs + "56 6",
                                            rs + "22 1",
                                            "DrawPrimitive 6 4 0",
                                            rs + "52 0",
                                            rs + "7 1",
                                            "SetTransformMatrix 3"});

    // Element 14 (row 3, column 2) is scaled while the volumes draw, then put back.
    std::vector<YxMatrix> projections;
    // Separates the projection set for the volumes from the one put back after the quad.
    bool quadDrawn = false;
    for (const ZMRasterizerCall *call : FromStencilClear()) {
        quadDrawn = quadDrawn || (call->name == "DrawPrimitive" && call->args[0] == YXPRIMITIVE_TRIANGLEFAN);
        // Keeps just two matrices: the first projection set after the clear and the first one set
        // after the quad. Any projection set in between or later is ignored.
        if (call->name == "SetTransformMatrix" && call->args[0] == YXTRANSFORM_PROJECTION &&
            (projections.empty() || (quadDrawn && projections.size() == 1)))
            projections.push_back(call->matrix);
    }
    ASSERT_EQ(projections.size(), 2u);
    // The factor 0.999 pushes the volumes slightly farther away, the opposite of the 1.001 in the
    // depth test further down. Element [2][2] must stay as it was, so only the one term is edited.
    EXPECT_FLOAT_EQ(projections[0][3][2], projection[3][2] * 0.999f);
    // Compared exactly: the old matrix has to be put back from a copy, since dividing by 0.999
    // could leave a rounding error.
    EXPECT_EQ(projections[1][3][2], projection[3][2]);
    EXPECT_EQ(projections[0][2][2], projection[2][2]);

    // The quad covers the view in the material's colour.
    const ZMRasterizerCall *quad = nullptr;
    for (const ZMRasterizerCall *call : FromStencilClear())
        if (call->name == "DrawPrimitive" && call->args[0] == YXPRIMITIVE_TRIANGLEFAN)
            quad = call;
    ASSERT_NE(quad, nullptr);
    // The colours are packed 32-bit values read through their own stride, and each of the four
    // corners must carry the diffuse colour, alpha included.
    YxPrimitiveData data = quad->vertices.Data();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(*reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(data.Colors.Ptr) +
                                                   i * data.Colors.Stride),
                  m_Material->GetDiffuse().GetRGBA());
}

TEST_F(ShadowStencil, TheVolumeJoinsTheLitSidesCornersToTheirExtrudedCopies) {
    Frame();
    const ZMRasterizerCall *volume = nullptr;
    // Takes the first of the two volume draws.
    for (const ZMRasterizerCall *call : FromStencilClear())
        if (call->name == "DrawPrimitive" && call->args[0] == YXPRIMITIVE_TRIANGLELIST && !volume)
            volume = call;
    ASSERT_NE(volume, nullptr);
    YxPrimitiveData data = volume->vertices.Data();
    ASSERT_EQ(data.VertexCount, 8);
    YxVector light;
    m_Light->GetPosition(&light);
    // Vertices come in pairs: an even index holds a corner of the lit side, and the odd one after
    // it the extruded copy. Four silhouette corners make the 8 vertices.
    for (int i = 0; i < 8; i += 2) {
        const auto *p = reinterpret_cast<const YxVector *>(static_cast<const BYTE *>(data.Positions.Ptr) +
                                                           i * data.Positions.Stride);
        EXPECT_EQ(p[0].x, 0.5f) << "a corner of the side facing the light";
        const YxVector &extruded = *reinterpret_cast<const YxVector *>(
            static_cast<const BYTE *>(data.Positions.Ptr) + (i + 1) * data.Positions.Stride);
        // The copy moves away from the light by 20 times the corner's distance from it, 20 being
        // the range factor set in the fixture. For the corner (0.5, 0.5, 0.5) and the light (10,
        // 0.2, 0.1) the difference is (-9.5, 0.3, 0.4), so the copy lies at (-189.5, 6.5, 8.5).
        const YxVector expected = p[0] + (p[0] - light) * 20.0f;
        EXPECT_FLOAT_EQ(extruded.x, expected.x);
        EXPECT_FLOAT_EQ(extruded.y, expected.y);
        EXPECT_FLOAT_EQ(extruded.z, expected.z);
    }
    // Quads (a, a', b), (b, a', b') of 4 edges.
    const std::vector<WORD> &indices = volume->vertices.indices;
    // Four silhouette edges with one quad each, and 6 indices per quad.
    ASSERT_EQ(indices.size(), 24u);
    // Only a and b are read from the data; the other indices follow from the pairing. With a = 0
    // and b = 2 the quad has to be 0, 1, 2, 2, 1, 3, so the second triangle shares the diagonal
    // 1-2 with the first.
    for (size_t q = 0; q < 24; q += 6) {
        const WORD a = indices[q];
        const WORD b = indices[q + 2];
        EXPECT_EQ(std::vector<WORD>(indices.begin() + q, indices.begin() + q + 6),
                  (std::vector<WORD>{a, WORD(a + 1), b, b, WORD(a + 1), WORD(b + 1)}));
    }
}

// Crossings of the segment with the mesh's triangles that face its start
// (one-sided faces are hit from the front only), in the caster's space.
int SegmentCrossings(ZM3dEntity *iCaster, const YxVector &iFrom, const YxVector &iTo) {
    // Solves for the barycentric coordinates u and v of the hit and its position t along the
    // segment, triangle by triangle.
    ZMMesh *mesh = iCaster->GetCurrentMesh();
    YxVector o;
    YxVector end;
    // Both ends go into the caster's space once, instead of every triangle being transformed to
    // world space.
    iCaster->InverseTransform(&o, &iFrom);
    iCaster->InverseTransform(&end, &iTo);
    // Left unnormalised, so that t runs from 0 at the start to 1 at the end and the range check
    // below limits hits to the segment.
    const YxVector d = end - o;
    ZMDWORD stride = 0;
    const auto *normals = static_cast<const BYTE *>(mesh->GetFaceNormalsPtr(&stride));
    int count = 0;
    for (int f = 0; f < mesh->GetFaceCount(); ++f) {
        // A face whose normal points along the segment is seen from behind, and one at right
        // angles to it is edge-on. Through a closed cube, entering counts and leaving does not.
        if (DotProduct(*reinterpret_cast<const YxVector *>(normals + f * stride), d) >= 0)
            continue;
        const YxVector a = mesh->GetFaceVertex(f, 0);
        const YxVector e1 = mesh->GetFaceVertex(f, 1) - a;
        const YxVector e2 = mesh->GetFaceVertex(f, 2) - a;
        const YxVector p = CrossProduct(d, e2);
        const float det = DotProduct(e1, p);
        // A determinant near zero means a segment parallel to the triangle or a triangle without
        // area; the divisions below would give meaningless values.
        if (std::fabs(det) < 1e-9f)
            continue;
        const YxVector s = o - a;
        const float u = DotProduct(s, p) / det;
        const YxVector q = CrossProduct(s, e1);
        const float v = DotProduct(d, q) / det;
        const float t = DotProduct(e2, q) / det;
        // The bounds are inclusive, so a hit exactly on the edge between two triangles counts for
        // both. Test positions should keep the segment off the cube's diagonals.
        count += u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1;
    }
    return count;
}

TEST_F(ShadowStencil, ThePenetratingCameraStartsTheStencilAtTheSurfacesBetweenLightAndEye) {
    // The eye is across the cube from the light, so the segment between them has to pass through
    // it.
    ZMCamera *camera = m_Kit.MakeCamera("Eye", YxVector(-10, 0.1f, -0.7f), true);
    YxVector eye;
    camera->GetPosition(&eye);
    // Row 2 of the world matrix is the camera's viewing axis. It is normalised to drop any scale,
    // and the eye is moved along it to the front plane, where the view really begins.
    const YxVector4 &row = camera->GetWorldMatrix()[2];
    YxVector axis(row.x, row.y, row.z);
    axis = axis * (1.0f / std::sqrt(DotProduct(axis, axis)));
    eye = eye + axis * camera->GetFrontPlane();
    YxVector light;
    m_Light->GetPosition(&light);
    const int crossings = SegmentCrossings(m_Caster, light, eye);
    // Guards the setup: with no crossing, the two cases below would expect the same count and
    // prove nothing. The segment enters by the side facing the light and leaves by one facing
    // away, which is not counted.
    ASSERT_EQ(crossings, 1) << "the segment enters the cube";

    struct Case {
        BOOL penetrate;
        int count;
    };
    // Both cases run on the same activated block, so switching the input off must bring the count
    // back to 0 in the next frame.
    for (const Case c : {Case{TRUE, crossings}, Case{FALSE, 0}}) {
        SCOPED_TRACE(c.penetrate);
        m_Graph.SetInput(m_Block, kCameraCanPenetrate, c.penetrate);
        Frame();
        EXPECT_EQ(Occluders(), c.count);
        ASSERT_FALSE(FromStencilClear().empty());
        // Argument 3 of the clear is the value the stencil starts from, so the count has to reach
        // the clear as well as the output parameter.
        EXPECT_EQ(FromStencilClear().front()->args[3], DWORD(c.count));
    }
}

TEST_F(ShadowStencil, ShownVolumesTakeTheMaterialsColourAndNoQuadIsDrawn) {
    m_Graph.SetInput(m_Block, kShowVolumes, BOOL(TRUE));
    Frame();
    int volumes = 0;
    for (const ZMRasterizerCall *call : FromStencilClear()) {
        // Calls other than draws are given 0, which differs from the fan's value, so that only
        // draws can fail here.
        EXPECT_NE(call->name == "DrawPrimitive" ? call->args[0] : 0u, DWORD(YXPRIMITIVE_TRIANGLEFAN));
        if (call->name != "DrawPrimitive")
            continue;
        ++volumes;
        YxPrimitiveData data = call->vertices.Data();
        for (int i = 0; i < data.VertexCount; ++i)
            EXPECT_EQ(*reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(data.Colors.Ptr) +
                                                       i * data.Colors.Stride),
                      m_Material->GetDiffuse().GetRGBA());
    }
    // The volume is still drawn in its two passes; what changes is its colour and the missing
    // quad.
    EXPECT_EQ(volumes, 2);
}

TEST_F(ShadowStencil, WithoutMaterialOrLightTheOutputsFireAndNothingIsDrawn) {
    struct Case {
        const char *name;
        bool material;
        bool light;
    };
    // Each case sets both the material and the target, so the second one gets its material back
    // and lacks only the light.
    for (const Case c : {Case{"no material", false, true}, Case{"no light", true, false}}) {
        SCOPED_TRACE(c.name);
        m_Graph.SetObject(m_Block, kShadowMaterial, c.material ? m_Material : nullptr);
        ZMSetBlockTarget(Context(), m_Block, c.light ? m_Light : nullptr);
        m_Graph.Activate(0);
        const ZMFrameRecord &frame = Frame();
        EXPECT_EQ(frame.fired, std::vector<std::string>{"Exit On"});
        // The block keeps asking for the next frame, so a material or light supplied later needs
        // no new activation.
        EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_ACTIVATENEXTFRAME);
        // Not even the stencil is cleared.
        EXPECT_TRUE(FromStencilClear().empty());
    }
}

TEST_F(ShadowStencil, OffEndsTheBlock) {
    // A normal frame first, so that the block is running and its callback has been used before it
    // is switched off.
    Frame();
    m_Graph.Activate(1);
    const ZMFrameRecord &frame = Frame();
    EXPECT_EQ(frame.fired, std::vector<std::string>{"Exit Off"});
    EXPECT_EQ(m_Loop.LastResult(m_Block), ZMBR_OK);
    // Turning off takes effect within the same frame: no drawing is left over from the frame
    // before.
    EXPECT_TRUE(FromStencilClear().empty());
}

// On OpenGL (8 stencil bits): a cube between a light and a floor, seen
// from behind the light. The floor pixels inside the cube's shadow, the
// square the light projects the cube's lit side to, take the material's
// colour; the floor outside keeps its own and the cube is not darkened.
class ShadowStencilPixels : public ShadowStencil {
protected:
    // Reuses the fixture's whole scene and changes only the renderer, so the block is already
    // activated here too.
    ShadowStencilPixels() : ShadowStencil(ZMBlockTestRender::OpenGL) {}
};

TEST_F(ShadowStencilPixels, TheFloorDarkensExactlyInsideTheProjectedFootprint) {
    ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
    // The context is null where OpenGL cannot be set up, and the test is then skipped instead of
    // failing.
    if (!render)
        GTEST_SKIP() << "no OpenGL context here";
    // An opaque 0.2 grey stands well apart from the floor's own 1.0, so a shadowed pixel cannot be
    // confused with a lit one.
    m_Material->SetDiffuse(YxColor(0.2f, 0.2f, 0.2f, 1));
    // Light, cube and floor are lined up on the z axis, which makes the shadow a centred square
    // that can be worked out by hand.
    const YxVector light(0, 0, -4);
    const YxVector cube(0, 0, -1.5f);
    m_Light->SetPosition(&light);
    m_Caster->SetPosition(&cube);
    m_Kit.MakeEntity("Floor", YxVector(0, 0, 0), nullptr, m_Kit.MakeQuadMesh("Floor", 2));
    // Square, so that the view fills the square surface.
    m_Kit.MakeCamera("Eye", YxVector(0, 0, -6), true)->SetAspectRatio(1, 1);
    Frame();
    const std::vector<DWORD> pixels = m_Kit.OpenGL()->ReadBack();
    ASSERT_FALSE(pixels.empty());
    // In the camera's space (it looks down +z from z = -6): the lit side at
    // z = -2 spans +-0.5, the light 2 further back, so the shadow spans +-1
    // on the floor at z = 0; the cube hides the floor within +-0.75.
    auto rect = [&](float iHalf, float iDepth) {
        // Upper left and lower right corners of a centred square. Y points up in camera space but
        // down in pixels, hence the opposite signs.
        const Yx2DVector a = m_Kit.OpenGL()->ProjectToPixels(YxVector(-iHalf, iHalf, iDepth));
        const Yx2DVector b = m_Kit.OpenGL()->ProjectToPixels(YxVector(iHalf, -iHalf, iDepth));
        return YxRect(a.x, a.y, b.x, b.y);
    };
    // Depths are distances from the eye at z = -6: the floor is 6 away and the cube's near side 4.
    // A half size of 0.5 at depth 4 covers 0.5 x 6 / 4 = 0.75 on the floor.
    const YxRect floor = rect(2, 6), footprint = rect(1, 6), hidden = rect(0.5f, 4);
    // Pixels within 1.5 of a border are left out, as rounding decides which side they fall on.
    auto near = [](float v, float edge) { return std::fabs(v - edge) < 1.5f; };
    auto inside = [](const YxRect &r, float x, float y) {
        return x > r.left && x < r.right && y > r.top && y < r.bottom;
    };
    const int width = render->GetWidth();
    int shadowed = 0;
    int lit = 0;
    for (int y = 0; y < render->GetHeight(); ++y)
        for (int x = 0; x < width; ++x) {
            // Pixel centres, to match the projected coordinates.
            const float px = x + 0.5f, py = y + 0.5f;
            // Each term tests a whole row or column, not just the stretch along a square's side.
            // That drops a few more pixels than needed but keeps the test simple.
            const bool onEdge = near(px, footprint.left) || near(px, footprint.right) ||
                                near(py, footprint.top) || near(py, footprint.bottom) ||
                                near(px, hidden.left) || near(px, hidden.right) || near(py, hidden.top) ||
                                near(py, hidden.bottom) || near(px, floor.left) || near(px, floor.right) ||
                                near(py, floor.top) || near(py, floor.bottom);
            if (onEdge || !inside(floor, px, py))
                continue;
            const YxColor pixel(pixels[y * width + x]);
            // This must come first: the part hidden by the cube lies wholly inside the footprint,
            // 0.75 against 1, and would otherwise be expected to be dark.
            if (inside(hidden, px, py)) {
                EXPECT_GT(pixel.r, 0.5f) << x << "," << y << ": the cube is not in its own shadow";
            } else if (inside(footprint, px, py)) {
                // Two steps of an 8-bit channel are allowed for rounding.
                EXPECT_NEAR(pixel.r, 0.2f, 2.0f / 255) << x << "," << y;
                ++shadowed;
            } else {
                EXPECT_NEAR(pixel.r, 1.0f, 2.0f / 255) << x << "," << y;
                ++lit;
            }
        }
    // Both regions must have been sampled; otherwise a wrong projection could leave the loop
    // without any check.
    EXPECT_GT(shadowed, 0);
    EXPECT_GT(lit, 0);
}

// What the volumes rely on: the rasterizer keeps a scaled depth term of the
// projection it is given. The floor drawn again after the scene, once as it
// is and once under the term scaled by 1.001 (nearer, so that the redraw
// passes the depth test), lands where the term predicts (32-bit depths).
struct DepthRedraw {
    // Handed to the callback by address, so it must live until the callback is removed.
    ZM3dEntity *floor;
    float scale;
};

void RedrawFloor(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    const auto *redraw = static_cast<const DepthRedraw *>(iArgument);
    // A copy, not a reference: the context's own matrix is replaced a few lines below and has to
    // be put back at the end.
    const YxMatrix kept = render->GetProjectionTransformationMatrix();
    YxMatrix projection = kept;
    projection[3][2] *= redraw->scale;
    render->SetProjectionTransformationMatrix(projection);
    render->SetState(YXRENDERSTATE_ZENABLE, 1);
    render->SetState(YXRENDERSTATE_ZWRITEENABLE, 1);
    // The redraw writes its depth whatever is already stored, so the run with the unscaled term
    // goes through the same path as the scaled one.
    render->SetState(YXRENDERSTATE_ZFUNC, YXCMP_ALWAYS);
    redraw->floor->Render(render, 0);
    // The test reads the context's projection after the frames to predict the shift, so the scaled
    // one must not remain.
    render->SetProjectionTransformationMatrix(kept);
}

TEST_F(ShadowStencilPixels, TheScaledDepthTermReachesTheDepthBuffer) {
    ZM2_3D::ZMRenderContext *render = m_Kit.RenderContext();
    if (!render)
        GTEST_SKIP() << "no OpenGL context here";
    // Switches the block off, and the next line hides the cube, so that the floor alone determines
    // the depth being read.
    m_Graph.Activate(1);
    m_Caster->Show(ZMHIDE);
    ZM3dEntity *floor = m_Kit.MakeEntity("Floor", YxVector(0, 0, 0), nullptr, m_Kit.MakeQuadMesh("Floor", 2));
    m_Kit.MakeCamera("Eye", YxVector(0, 0, -6), true)->SetAspectRatio(1, 1);
    // A pixel off the quad's diagonal.
    const int pixel = (render->GetHeight() / 4) * render->GetWidth() + render->GetWidth() / 3;
    double depth[2];
    // The first run is the reference and the second moves the depth term; everything else is the
    // same, so the difference comes from the scale alone.
    const float scales[2] = {1.0f, 1.001f};
    for (int i = 0; i < 2; ++i) {
        DepthRedraw redraw{floor, scales[i]};
        render->AddPostRenderCallBack(RedrawFloor, &redraw);
        Frame();
        // Must come before the end of the loop body, where redraw goes out of scope and the
        // registered address would dangle.
        render->RemovePostRenderCallBack(RedrawFloor, &redraw);
        const std::vector<DWORD> depths = m_Kit.OpenGL()->ReadBack(YXBUFFER_DEPTHBUFFER);
        ASSERT_FALSE(depths.empty());
        // Depths come back as 32-bit integers; dividing by 2^32 - 1 maps them to 0 to 1. The
        // division is done in double because a float could not hold such small differences.
        depth[i] = double(depths[pixel]) / 4294967295.0;
    }
    // Depth = P22 + P32 / z at the floor's view depth z = 6; the edit moves it by 0.001 x P32 / 6.
    const double p32 = render->GetProjectionTransformationMatrix()[3][2];
    // P32 is expected to be negative, so enlarging it lowers the depth, which means nearer.
    EXPECT_LT(depth[1], depth[0]);
    // With a P32 of -1, for example, the shift would be -0.001 / 6, about -0.00017, far larger
    // than the tolerance.
    EXPECT_NEAR(depth[1] - depth[0], 0.001 * p32 / 6.0, 2e-6);
}

// Uses a kit of its own instead of the fixture, which always asks for a renderer. The block is run
// directly, without graph or frame loop.
TEST(ShadowStencilAlone, WithoutARenderContextTheBlockStaysActive) {
    ZMBlockTestContext kit({.modules = {BBAddonsModule()}});
    ZMBehavior *block = ZMNewBlock(kit.Context(), ZMGUID(0x60a873c5, 0x51245a67), "ShadowStencil");
    AddPins(block, kShadowStencilPins);
    EXPECT_EQ(ZMRunBlock(block, 0), ZMBR_ACTIVATENEXTFRAME);
    // Output 0 is "Exit On": the block fires it and stays active even when there is nothing to
    // draw with.
    EXPECT_EQ(ZMTakeOutputs(block), std::vector<int>{0});
}

} // namespace
