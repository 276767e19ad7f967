// The declarations of "Simple Shadow", "Texture Render", "Planar
// Reflection" and "Planar Shadow" against their tables, and the plane
// geometry the planar blocks share against formulas evaluated in double
// precision.

#include "blocks/visuals/VisualsLibrary.h"
#include "blocks/visuals/ZMPlanarGeometry.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMRenderClassIds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Checks four block prototypes against a hand-written table, then tests the plane geometry
// functions with plain numeric input. The declaration test registers the Visuals module and
// compares each prototype's header and lists with its row. The geometry tests choose planes,
// lights and boxes in double precision, narrow them to float for the call, and compare the result
// with a formula or a geometric property worked out in double again. Dot, Unit, Float and Project
// are the helpers for that round trip. The tests share no mutable state, so they can run in any
// order.
const ZMGUID kAuthor(0x5A4F524D, 0x414E454C);

// One table row: the block's header data, then its lists in the order in which the prototype must
// declare them. The rows use positional initialisers, so moving a field here changes the meaning
// of each row.
struct DeclaredBlock {
    ZMExpectedBlock block;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<ZMExpectedParameter> parameters;
    std::vector<ZMExpectedParameter> locals;
};

TEST(PlanarBlocksDeclaration, EachBlockIsDeclaredAsItsTableSays) {
    // Built first, because the declarations it registers are what the checks below look up; those
    // checks are given no context of their own.
    ZMBlockTestContext kit(
        {.modules = {{"Visuals", 1, Visuals::ZMGetPluginInfo, Visuals::RegisterBehaviorDeclarations}}});
    // These values repeat the declarations on purpose. A changed GUID, default text or list order
    // in a block has to be changed here as well, or the test fails for that block.
    const DeclaredBlock blocks[] = {
        {{"Simple Shadow", ZMGUID(0x79b95ed0, 0x3e4a01f5),
          "Display a little soft shadow on floors beneath the object.", "Visuals/Shadows", 0x10000,
          ZMCID_3DOBJECT, kAuthor, ZMGUID(0x420936f9, 0), 1, 0, 0xFFFFFFFF},
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"Texture", GUID_TEXTURE},
          {"Size Scale", GUID_FLOAT, "2.0"},
          {"Maximum Height", GUID_FLOAT, "100.0"}},
         {{"Data", GUID_VOIDBUF}}},
        {{"Texture Render", ZMGUID(0x67fc7084, 0x141154f7), "Render an image in the texture of a 3D Entity.",
          "Visuals/FX", 0x20000, ZMCID_TEXTURE, kAuthor, ZMGUID(), 4, 0x40000, 0xFFFFFFFF},
         {"In"},
         {"Out"},
         {{"Camera", GUID_CAMERA},
          {"Background Color", GUID_COLOR, "128,128,128,255"},
          {"Background Texture", GUID_TEXTURE}},
         {{nullptr, GUID_NONE},
          {nullptr, GUID_NONE, nullptr, true},
          {nullptr, GUID_NONE, nullptr, true},
          {"Render Options", GUID_RENDEROPTIONS,
           "Use Camera Ratio,Clear ZBuffer,Clear Back Buffer,Clear Stencil,Clear Only Viewport", true},
          {"(CubeMap) Render Face by Face", GUID_BOOL, "FALSE", true},
          {"Update System Memory", GUID_BOOL, "FALSE", true}}},
        {{"Planar Reflection", ZMGUID(0x44fe1b3c, 0x29ba3445),
          "Creates a reflection on a plane of objects in a group.", "Visuals/FX", 0x10000, ZMCID_3DENTITY,
          kAuthor, ZMGUID(), 1, 0x40000, 0},
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"Reflection Group(s)", GUID_FILTER, "1"}, {"Plane Normal", GUID_VECTOR, "0,1,0"}},
         {{"Discard Off Mirror Reflection", GUID_BOOL, "TRUE", true}}},
        {{"Planar Shadow", ZMGUID(0x731072fa, 0x56cf087f),
          "Display planars shadows of selected objects projected from a light.", "Visuals/Shadows", 0x10000,
          ZMCID_3DENTITY, kAuthor, ZMGUID(), 1, 0x40000, 0},
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{"Shadowing Group(s)", GUID_FILTER, "1"},
          {"Light", GUID_LIGHT},
          {"Color", GUID_COLOR, "0, 0, 0, 255"},
          {"Plane Normal", GUID_VECTOR, "0,1,0"}},
         {{"Discard Off Plane Shadow", GUID_BOOL, "TRUE", true}}},
    };
    for (const DeclaredBlock &expected : blocks) {
        SCOPED_TRACE(expected.block.name);
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(expected.block);
        // A missing prototype ends the whole test here, so later rows are not checked. The list
        // comparison below needs a prototype to read.
        ASSERT_NE(prototype, nullptr);
        ZMExpectPrototypeLists(prototype, expected.inputs, expected.outputs, expected.parameters, {},
                               expected.locals, expected.block.name);
    }
}

using Vector = std::array<double, 3>;

double Dot(const Vector &a, const Vector &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Takes the vector by value, so the caller's copy keeps its length. The input must not be zero, as
// the division would give NaN. For example (1, 2, 2) has length 3 and becomes (1/3, 2/3, 2/3).
Vector Unit(Vector v) {
    const double length = std::sqrt(Dot(v, v));
    for (double &c : v)
        c /= length;
    return v;
}

// The narrowing to float happens here, at the call into the tested function. Expected values keep
// using the double original, so the tolerances absorb the float rounding.
YxVector Float(const Vector &v) {
    return YxVector(float(v[0]), float(v[1]), float(v[2]));
}

// The point through the float matrix, divided by w, in double precision.
Vector Project(const YxMatrix &m, const Vector &p) {
    // Points are row vectors: p multiplies rows 0 to 2, row 3 holds the translation and column 3
    // yields w. Swapping the indices would test the transposed matrix.
    double out[4];
    for (int j = 0; j < 4; ++j)
        out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

// The normal may have any length except zero, since the test normalises it. The light is a
// position, or the direction in which the light travels when directional is set.
struct ShadowCase {
    Vector normal;
    Vector planePoint;
    Vector light;
    bool directional;
};

// Checks two properties that together fix the shadow point: it lies on the plane, and it lies on
// the light's ray through the original point. With normal (0,1,0), a plane through the origin and
// a light at (0.5,6,-1), the point (0,1,0) lands at (-0.1,0,0.2).
TEST(PlanarGeometry, TheShadowMatrixPutsEveryPointOnThePlane) {
    const ShadowCase cases[] = {
        {{0, 1, 0}, {0, 0, 0}, {0.5, 6, -1}, false},  {{0, 1, 0}, {0, 0, 0}, {0.3, -1, 0.2}, true},
        {{1, 2, -0.5}, {1, -2, 3}, {4, 5, 6}, false}, {{0.2, 0.1, 1}, {0, 0, 2}, {1, -1, -3}, true},
        {{-1, 0, 0}, {3, 0, 0}, {-7, 1, 1}, false},
    };
    const Vector points[] = {{0, 1, 0}, {1.5, 2, -1}, {-2, 0.5, 3}, {0.25, 1.75, 0.5}};
    for (const ShadowCase &c : cases) {
        const Vector n = Unit(c.normal);
        // A direction can be normalised without changing its meaning, but a position must keep its
        // length or the light would move.
        const Vector light = c.directional ? Unit(c.light) : c.light;
        YxMatrix m;
        ASSERT_TRUE(
            Visuals::ZMPlanarShadowMatrix(Float(n), Float(c.planePoint), Float(light), c.directional, m));
        // The plane is the set of points q with n·q equal to this height, which holds because n
        // has unit length and planePoint is on the plane.
        const double height = Dot(n, c.planePoint);
        for (const Vector &p : points) {
            const Vector q = Project(m, p);
            // For a point light, w is the point's distance below the light along n. New points
            // must stay below the light's height, or w reaches zero and the division fails.
            EXPECT_NEAR(Dot(n, q), height, 1e-5) << p[0] << "," << p[1] << "," << p[2];
            // The shadow lies on the line from the light (or along the light's direction) through the point.
            const Vector toPoint =
                c.directional ? light : Vector{p[0] - light[0], p[1] - light[1], p[2] - light[2]};
            const Vector toShadow = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            const Vector cross = {toPoint[1] * toShadow[2] - toPoint[2] * toShadow[1],
                                  toPoint[2] * toShadow[0] - toPoint[0] * toShadow[2],
                                  toPoint[0] * toShadow[1] - toPoint[1] * toShadow[0]};
            // The cross product vanishes when the two vectors are parallel, whichever way they
            // point, so the check does not depend on the side of the plane the point is on.
            EXPECT_NEAR(std::sqrt(Dot(cross, cross)), 0, 1e-4);
        }
    }
}

// Pins the matrix entries themselves, scale included; a multiple of the matrix would project the
// same way and pass the previous test. Here n is (1,2,2)/3, so s is 8/3, o is 2/3 and n·l is 10/3,
// which is s + o. A point on the plane gets w = s and maps to itself.
TEST(PlanarGeometry, APointLightsMatrixIsSIMinusNLWithItsLastRowAndColumn) {
    const Vector n = Unit({1, 2, 2});
    const Vector l = {2, 7, -3};
    const Vector p0 = {0.5, 1, -0.25};
    YxMatrix m;
    ASSERT_TRUE(Visuals::ZMPlanarShadowMatrix(Float(n), Float(p0), Float(l), false, m));
    const double s = Dot(n, {l[0] - p0[0], l[1] - p0[1], l[2] - p0[2]});
    const double o = Dot(n, p0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], (i == j ? s : 0) - n[i] * l[j], 1e-5) << i << j;
        EXPECT_NEAR(m[i][3], -n[i], 1e-6);
        EXPECT_NEAR(m[3][i], o * l[i], 1e-5);
    }
    EXPECT_NEAR(m[3][3], Dot(n, l), 1e-5);
}

// A direction at right angles to the normal never meets the plane, so the call returns false and
// leaves the caller's matrix alone. The identity set beforehand makes a write to the first entry
// visible. The same vector taken as a point light's position lies in the plane, and that call must
// still return true.
TEST(PlanarGeometry, ADirectionAlongThePlaneGivesNoMatrix) {
    YxMatrix m;
    m.SetIdentity();
    EXPECT_FALSE(
        Visuals::ZMPlanarShadowMatrix(YxVector(0, 1, 0), YxVector(0, 0, 0), YxVector(1, 0, 0), true, m));
    EXPECT_EQ(m[0][0], 1.0f) << "the matrix stays as it was";
    EXPECT_TRUE(
        Visuals::ZMPlanarShadowMatrix(YxVector(0, 1, 0), YxVector(0, 0, 0), YxVector(1, 0, 0), false, m))
        << "a point light beside the plane still projects";
}

// The matrix mirrors about the plane n·p = h. With n = (0,1,0) and h = 1.75 the point (1,2,3) maps
// to (1,1.5,3): 0.25 above the plane becomes 0.25 below. The last column is compared exactly,
// since a reflection must leave w at 1.
TEST(PlanarGeometry, TheReflectionMatrixIsIMinus2NNWithTheTranslation2HN) {
    const Vector normals[] = {{0, 1, 0}, {1, 1, 0}, {0.3, -0.4, 0.8}};
    for (const Vector &raw : normals) {
        const Vector n = Unit(raw);
        const double h = 1.75;
        const YxMatrix r = Visuals::ZMReflectionMatrix(Float(n), float(h));
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(r[i][j], (i == j ? 1 : 0) - 2 * n[i] * n[j], 1e-6);
            EXPECT_EQ(r[i][3], 0.0f);
            EXPECT_NEAR(r[3][i], 2 * h * n[i], 1e-5);
        }
        EXPECT_EQ(r[3][3], 1.0f);
        // A point and its image lie at opposite heights about the plane.
        const Vector p = {1, 2, 3};
        const Vector q = Project(r, p);
        EXPECT_NEAR(Dot(n, q) - h, -(Dot(n, p) - h), 1e-5);
    }
}

// The largest component wins by signed value, not by magnitude, and on a tie the lowest axis index
// wins. So (0,-1,0) gives 0, because x and z tie at zero above -1, and (-1,-2,0) gives 2.
TEST(PlanarGeometry, TheDominantAxisComparesSignedComponents) {
    struct Case {
        YxVector normal;
        int axis;
    };
    const Case cases[] = {
        {YxVector(0, 1, 0), 1},  {YxVector(0, 0, 1), 2},  {YxVector(1, 0, 0), 0},
        {YxVector(0, -1, 0), 0}, {YxVector(0, 0, -5), 0}, {YxVector(-1, -2, 0), 2},
        {YxVector(1, 1, 1), 0},  {YxVector(0, 1, 1), 1},  {YxVector(-3, -1, -2), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Visuals::ZMDominantAxis(c.normal), c.axis)
            << c.normal.x << "," << c.normal.y << "," << c.normal.z;
}

// The rectangle is flat along the normal's dominant axis, at the box's minimum there, and spans
// the box in the two others. For (0,1,0), y stays at -2.
TEST(PlanarGeometry, TheRectangleLiesAtTheBoxMinimumInTheOtherAxes) {
    const YxBbox box(YxVector(-1, -2, -3), YxVector(4, 5, 6));
    YxVector corners[4];
    Visuals::ZMPlaneRectangle(box, YxVector(0, 1, 0), corners);
    // Corner order matters as well as position. In the two spanned axes, lower index first, it
    // runs max/max, max/min, min/min, min/max, and the second case below follows the same pattern.
    const YxVector up[4] = {YxVector(4, -2, 6), YxVector(4, -2, -3), YxVector(-1, -2, -3),
                            YxVector(-1, -2, 6)};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(corners[c].x, up[c].x) << c;
        EXPECT_EQ(corners[c].y, up[c].y) << c;
        EXPECT_EQ(corners[c].z, up[c].z) << c;
    }
    Visuals::ZMPlaneRectangle(box, YxVector(0, 0, 1), corners);
    const YxVector front[4] = {YxVector(4, 5, -3), YxVector(4, -2, -3), YxVector(-1, -2, -3),
                               YxVector(-1, 5, -3)};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(corners[c].x, front[c].x) << c;
        EXPECT_EQ(corners[c].y, front[c].y) << c;
        EXPECT_EQ(corners[c].z, front[c].z) << c;
    }
}

} // namespace
