// The wireframe icons of the interactors and deflectors and the shape meshes
// of the emitters: vertices and lines only, in one colour, neither listed
// nor saved.

#include "blocks/particles/ParticleManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Draws each icon into a Sketch of points and index pairs, then copies it into a mesh object.
// BuildMesh does this on the first request for a mesh: it finds the row in kMeshes, runs the row's
// draw function, lets Fill transfer the result with the row's colour, and keeps the object's ID
// for later requests. Draw functions only append, so several figures can share one sketch, and the
// helpers number their lines from the first point they added.
constexpr float kTwoPi = 6.2831853071795864f;

// The drawing of a mesh before it becomes one.
struct Sketch {
    std::vector<YxVector> points;
    // Each pair holds two positions in points.
    std::vector<std::pair<int, int>> lines;

    // The returned position stays valid because points are only appended.
    int Add(const YxVector &iPoint) {
        points.push_back(iPoint);
        return static_cast<int>(points.size()) - 1;
    }
    void Line(int iA, int iB) { lines.emplace_back(iA, iB); }
};

// Which axes carry the cosine and the sine; the third takes the offset.
struct Axes {
    // Positions 0 to 2 in a float[3]; the three must differ, or a coordinate would stay unset.
    int cosine, sine, offset;
};
constexpr Axes kXY{0, 1, 2};
constexpr Axes kYZ{1, 2, 0};
constexpr Axes kXZ{0, 2, 1};

// n vertices from angle 0 in steps of 2 pi / n, each joined to the next and the last to the first.
int Circle(Sketch &ioSketch, int iCount, float iRadius, Axes iAxes, float iOffset = 0) {
    const int first = static_cast<int>(ioSketch.points.size());
    // 32 vertices give steps of about 0.196 radians, or 11.25 degrees.
    const float step = kTwoPi / static_cast<float>(iCount);
    for (int i = 0; i < iCount; ++i) {
        float point[3];
        point[iAxes.cosine] = iRadius * std::cos(step * static_cast<float>(i));
        point[iAxes.sine] = iRadius * std::sin(step * static_cast<float>(i));
        point[iAxes.offset] = iOffset;
        ioSketch.Add(YxVector(point[0], point[1], point[2]));
    }
    // The remainder closes the ring: with 32 vertices, the last one, 31, is joined to (31 + 1) %
    // 32 = 0.
    for (int i = 0; i < iCount; ++i)
        ioSketch.Line(first + i, first + (i + 1) % iCount);
    return first;
}

// Along Z from the origin to (0, 0, 1), with barbs back to (+-0.5, 0, 0.5).
void WindArrow(Sketch &ioSketch) {
    const int origin = ioSketch.Add(YxVector(0, 0, 0));
    const int tip = ioSketch.Add(YxVector(0, 0, 1));
    const int left = ioSketch.Add(YxVector(-0.5f, 0, 0.5f));
    const int right = ioSketch.Add(YxVector(0.5f, 0, 0.5f));
    ioSketch.Line(origin, tip);
    ioSketch.Line(tip, left);
    ioSketch.Line(tip, right);
}

// A stem to (0, 0, 0.5) and a closed triangular head with its tip at (0, 0, 1).
void EmitterArrow(Sketch &ioSketch) {
    const int origin = ioSketch.Add(YxVector(0, 0, 0));
    const int stem = ioSketch.Add(YxVector(0, 0, 0.5f));
    const int tip = ioSketch.Add(YxVector(0, 0, 1));
    const int left = ioSketch.Add(YxVector(-0.5f, 0, 0.5f));
    const int right = ioSketch.Add(YxVector(0.5f, 0, 0.5f));
    // The stem ends at the middle of the head's base, which runs between left and right at the
    // same height.
    ioSketch.Line(origin, stem);
    ioSketch.Line(tip, left);
    ioSketch.Line(tip, right);
    ioSketch.Line(left, right);
}

// The 8 corners of the cube +-1 (corner i has x, y, z from bits 0, 1, 2) and its 12 edges.
int Cube(Sketch &ioSketch) {
    const int first = static_cast<int>(ioSketch.points.size());
    for (int i = 0; i < 8; ++i)
        ioSketch.Add(YxVector(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    // Joining a corner only to those with one more bit set draws each edge once: corner 1 goes to
    // 3 and 5, and its edge to 0 was drawn from 0.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                ioSketch.Line(first + i, first + (i | bit));
    return first;
}

// Four corners in order around the square +-1 of the two axes.
int Square(Sketch &ioSketch, Axes iAxes) {
    const int first = static_cast<int>(ioSketch.points.size());
    // The order runs around the edge, so corners two apart are opposite; InfinitePlane relies on
    // this for its diagonals.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto &corner : corners) {
        float point[3];
        point[iAxes.cosine] = corner[0];
        point[iAxes.sine] = corner[1];
        point[iAxes.offset] = 0;
        ioSketch.Add(YxVector(point[0], point[1], point[2]));
    }
    for (int i = 0; i < 4; ++i)
        ioSketch.Line(first + i, first + (i + 1) % 4);
    return first;
}

// Two circles of 32 at the two heights, joined at every eighth vertex.
void Tube(Sketch &ioSketch, float iBottom, float iTop) {
    const int bottom = Circle(ioSketch, 32, 1, kXY, iBottom);
    const int top = Circle(ioSketch, 32, 1, kXY, iTop);
    // Both circles start at angle 0 with the same count, so equal positions lie on one line along
    // Z. Steps of 8 give four joins, 90 degrees apart.
    for (int i = 0; i < 32; i += 8)
        ioSketch.Line(bottom + i, top + i);
}

void GlobalWind(Sketch &ioSketch) {
    const int first = static_cast<int>(ioSketch.points.size());
    const float corners[4][2] = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {-1, 0.5f}};
    for (const auto &corner : corners)
        ioSketch.Add(YxVector(corner[0], corner[1], 0));
    // Only the two short sides, at x = 1 and x = -1, and the two diagonals are drawn; the long
    // sides stay open.
    ioSketch.Line(first + 1, first + 2);
    ioSketch.Line(first + 3, first);
    ioSketch.Line(first, first + 2);
    ioSketch.Line(first + 1, first + 3);
    WindArrow(ioSketch);
}

void LocalWind(Sketch &ioSketch) {
    Circle(ioSketch, 32, 1, kXY);
    WindArrow(ioSketch);
    // 0.705 is just under half the square root of 2, so the 45-degree cross ends at about 0.997,
    // practically on the circle.
    const int a = ioSketch.Add(YxVector(0.705f, -0.705f, 0));
    const int b = ioSketch.Add(YxVector(-0.705f, 0.705f, 0));
    const int c = ioSketch.Add(YxVector(0.705f, 0.705f, 0));
    const int d = ioSketch.Add(YxVector(-0.705f, -0.705f, 0));
    ioSketch.Line(a, b);
    ioSketch.Line(c, d);
}

void Magnet(Sketch &ioSketch) {
    // Three concentric rings in each of two upright planes that cross along the Z axis.
    for (Axes axes : {kYZ, kXZ}) {
        Circle(ioSketch, 12, 0.3f, axes);
        Circle(ioSketch, 24, 0.6f, axes);
        Circle(ioSketch, 32, 1, axes);
    }
}

void Vortex(Sketch &ioSketch) {
    for (int i = 0; i < 64; ++i) {
        // The spiral narrows as it rises: point 0 has radius 1 at z = 0, and point 63 has radius
        // 1/64 at z = 63/64.
        const float radius = 1 - static_cast<float>(i) / 64;
        // The step is three full turns divided by 64, so the 63 segments make just under three
        // turns.
        const float angle = static_cast<float>(i) * 0.294524f;
        ioSketch.Add(YxVector(radius * std::cos(angle), radius * std::sin(angle), 1 - radius));
        // These positions count from 0, so this drawing must start on an empty sketch.
        if (i > 0)
            ioSketch.Line(i - 1, i);
    }
}

void CubeAlone(Sketch &ioSketch) {
    Cube(ioSketch);
}

void MutationBox(Sketch &ioSketch) {
    const int first = Cube(ioSketch);
    // Corners i and 7 - i differ in all three bits, so the pairs 0-7, 1-6, 2-5 and 3-4 are the
    // four diagonals through the centre.
    for (int i = 0; i < 4; ++i)
        ioSketch.Line(first + i, first + (7 - i));
}

void Tunnel(Sketch &ioSketch) {
    // Runs from z = 0 to 1, unlike Cylinder, which is centred on the origin.
    Tube(ioSketch, 0, 1);
}

void Cylinder(Sketch &ioSketch) {
    // Covers the same z range in which CylindricalEmitter places particles.
    Tube(ioSketch, -1, 1);
}

void Plane(Sketch &ioSketch) {
    Square(ioSketch, kXZ);
}

void InfinitePlane(Sketch &ioSketch) {
    const int first = Square(ioSketch, kXZ);
    // The diagonals are all that tells this icon from Plane.
    ioSketch.Line(first, first + 2);
    ioSketch.Line(first + 1, first + 3);
}

void Sphere(Sketch &ioSketch) {
    for (Axes axes : {kXY, kYZ, kXZ})
        Circle(ioSketch, 32, 1, axes);
}

void PointShape(Sketch &ioSketch) {
    EmitterArrow(ioSketch);
}

void LinearShape(Sketch &ioSketch) {
    EmitterArrow(ioSketch);
    // The ends match the range of LinearEmitter's draws, -1 to 1 along X.
    const int a = ioSketch.Add(YxVector(-1, 0, 0));
    const int b = ioSketch.Add(YxVector(1, 0, 0));
    ioSketch.Line(a, b);
}

void PlanarShape(Sketch &ioSketch) {
    EmitterArrow(ioSketch);
    Square(ioSketch, kXY);
}

void DiscShape(Sketch &ioSketch) {
    Circle(ioSketch, 32, 1, kXY);
    EmitterArrow(ioSketch);
}

void SphericalShape(Sketch &ioSketch) {
    // Radius and height along Y of each ring, from top to bottom; the widest lie near the middle,
    // and all stay within the unit sphere.
    const float rings[6][2] = {{0.42f, 0.72f},  {0.77f, 0.44f}, {0.96f, 0.16f},
                               {0.98f, -0.12f}, {0.8f, -0.4f},  {0.48f, -0.68f}};
    for (const auto &ring : rings)
        Circle(ioSketch, 16, ring[0], kXZ, ring[1]);
}

struct MeshRow {
    // Names may repeat, as "Cylinder Mesh" does, because meshes are found by their position in the
    // table.
    const char *name;
    float r, g, b, a;
    // True makes Fill set the prelit mode; false leaves the mode the mesh was created with.
    bool prelit;
    void (*draw)(Sketch &);
};

// In the order of ParticleMesh.
const MeshRow kMeshes[PM_COUNT] = {
    {"Global Wind Mesh", 0, 0.6f, 0, 1, false, GlobalWind},
    {"Local Wind Mesh", 0, 0.9f, 0, 1, false, LocalWind},
    {"Magnet Mesh", 0.7f, 0, 0, 1, false, Magnet},
    {"Vortex Mesh", 0.9f, 0, 0.7f, 1, false, Vortex},
    {"Disruption Box Mesh", 0, 0, 0.7f, 1, false, CubeAlone},
    {"Mutation Box Mesh", 0, 0.5f, 0.7f, 1, false, MutationBox},
    {"Tunnel Mesh", 0, 1, 0, 1, false, Tunnel},
    {"DPlane Mesh", 1, 1, 0, 1, true, Plane},
    {"DInfinite Plane Mesh", 1, 1, 0, 1, true, InfinitePlane},
    {"Cylinder Mesh", 1, 1, 0, 1, false, Cylinder},
    {"DSphere Mesh", 1, 1, 0, 1, false, Sphere},
    {"DBox Mesh", 1, 1, 0, 1, false, CubeAlone},
    {"Point Mesh", 1, 0.7f, 0, 1, false, PointShape},
    {"Linear Mesh", 1, 0.7f, 0, 1, true, LinearShape},
    {"Planar Mesh", 1, 0.7f, 0, 1, true, PlanarShape},
    {"Cubic Mesh", 1, 0.7f, 0, 1, false, CubeAlone},
    {"Disc Mesh", 1, 0.7f, 0, 1, true, DiscShape},
    {"Cylinder Mesh", 1, 0.7f, 0, 1, false, Cylinder},
    {"Spherical Mesh", 1, 0.7f, 0, 1, false, SphericalShape},
};

void Fill(ZMMesh *ioMesh, const MeshRow &iRow, const Sketch &iSketch) {
    const ZMDWORD colour = YxColorFromFloats(iRow.r, iRow.g, iRow.b, iRow.a);
    const int vertices = static_cast<int>(iSketch.points.size());
    // The count comes first, so that the vertices exist before they are written.
    ioMesh->SetVertexCount(vertices);
    for (int i = 0; i < vertices; ++i) {
        ioMesh->SetVertexPosition(i, &iSketch.points[static_cast<size_t>(i)]);
        ioMesh->SetVertexColor(i, colour);
        ioMesh->SetVertexSpecularColor(i, 0);
    }
    const int lines = static_cast<int>(iSketch.lines.size());
    ioMesh->SetLineCount(lines);
    for (int i = 0; i < lines; ++i)
        ioMesh->SetLine(i, iSketch.lines[static_cast<size_t>(i)].first,
                        iSketch.lines[static_cast<size_t>(i)].second);
    if (iRow.prelit)
        ioMesh->SetLitMode(YX_PRELITMESH);
}

} // namespace

ZM_ID ParticleManager::BuildMesh(ParticleMesh iMesh) {
    // A zero ID means not built yet. The value of iMesh indexes both this array and kMeshes, so it
    // must be below PM_COUNT.
    if (m_Meshes[iMesh])
        return m_Meshes[iMesh];
    const MeshRow &row = kMeshes[iMesh];
    ZMObject *object = m_Context->CreateObject(ZMCID_MESH, row.name);
    // Nothing is stored on failure, so the next request tries again.
    if (!object)
        return 0;
    object->ModifyObjectFlags(ZM_OBJECT_NOTTOBELISTEDANDSAVED, 0);
    Sketch sketch;
    row.draw(sketch);
    // The cast holds because the object was created with the mesh class ID.
    Fill(static_cast<ZMMesh *>(object), row, sketch);
    m_Meshes[iMesh] = object->GetID();
    return m_Meshes[iMesh];
}
