// The occluders' hulls, their occlusion planes and the occluder pass.

#include "PortalsFixture.h"
#include "blocks/3dtransfo/OccluderHull.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMLog.h"
#include "engine/core/ZMScene.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/testing/YxLogRecorder.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/meshes/ZMMesh.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <unistd.h>

namespace {

// The camera of the plane tests: at the origin looking along +z.
const YxFrustum kView(YxVector(0, 0, 0), YxVector(1, 0, 0), YxVector(0, 1, 0), YxVector(0, 0, 1), 1, 100,
                      1.5f, 1);

// One facet's plane: a point p lies on it when the dot product of normal and p, plus offset, is 0.
// For a box face at x = 1 that is normal (1, 0, 0) and offset -1.
struct QhullFacet {
    YxVector normal;
    float offset;
};

// qconvex's merged facets of the points, with the hull's options that qconvex takes.
std::vector<QhullFacet> Qconvex(const std::vector<YxVector> &iPoints) {
    // mkstemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal. The same array then names the file for qconvex and for unlink.
    char path[] = "/tmp/occluder-pointsXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE *file = fdopen(fd, "w");
    // The file starts with the dimension and the point count, then one point per line. Nine
    // significant digits bring a float back exactly, so qconvex works on the same coordinates as
    // the hull.
    fprintf(file, "3\n%zu\n", iPoints.size());
    for (const YxVector &p : iPoints)
        fprintf(file, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
    // Closing flushes the buffered points and must come before qconvex opens the file by its name.
    // It also closes the descriptor from mkstemp.
    fclose(file);
    // "n" asks for the facet normals with their offsets, which is the format parsed below, and
    // "TI" names the input file.
    const std::string command = std::string("qconvex Qs C-0 W1e-6 n TI ") + path;
    FILE *output = popen(command.c_str(), "r");
    std::vector<QhullFacet> facets;
    int dimension = 0, count = 0;
    // The listing opens with the numbers per facet and the facet count. A 3D facet takes 4
    // numbers, three for the normal and one for the offset; another dimension would make the reads
    // below pair the wrong values.
    if (output && fscanf(output, "%d %d", &dimension, &count) == 2 && dimension == 4) {
        QhullFacet f;
        while (fscanf(output, "%f %f %f %f", &f.normal.x, &f.normal.y, &f.normal.z, &f.offset) == 4)
            facets.push_back(f);
    }
    EXPECT_TRUE(output) << "qconvex (qhull-bin) runs";
    if (output) {
        // popen succeeds as soon as a shell starts, even when qconvex is not installed. The exit
        // status from pclose is what shows a missing or failing program.
        EXPECT_EQ(pclose(output), 0) << command;
    }
    unlink(path);
    // The announced count guards against a listing cut short or a line that did not parse. When
    // the header itself cannot be read both sides are 0, and the callers' own comparisons fail
    // instead.
    EXPECT_EQ(int(facets.size()), count);
    return facets;
}

// Adds hand-made meshes, a hull checker, and a standard scene to the portal fixture: a camera at
// the origin and an occluding square at z = 10. By similar triangles that square covers |x| < z /
// 2 behind it, so |x| < 10 at z = 20; the positions in the pass tests follow from this.
class Occluders : public PortalsFixture {
protected:
    // Builds a mesh from raw vertices and triangles. The hull tests rely on the hull coming from
    // the vertices alone, so a single token triangle is enough for a cloud of 40 points; the
    // manager, however, gives no hull for a mesh without faces.
    ZMMesh *Mesh(const char *iName, const std::vector<YxVector> &iPoints,
                 const std::vector<std::array<int, 3>> &iFaces) {
        auto *mesh = static_cast<ZMMesh *>(m_Kit.Context().CreateObject(ZMCID_MESH, iName));
        mesh->SetVertexCount(int(iPoints.size()));
        for (int i = 0; i < int(iPoints.size()); ++i)
            mesh->SetVertexPosition(i, &iPoints[i]);
        mesh->SetFaceCount(int(iFaces.size()));
        for (int f = 0; f < int(iFaces.size()); ++f)
            mesh->SetFaceVertexIndex(f, iFaces[f][0], iFaces[f][1], iFaces[f][2]);
        return mesh;
    }
    // Reads the points back from the mesh, so that the reference program gets what the mesh holds
    // and not what the test meant to put there.
    static std::vector<YxVector> Positions(ZMMesh *iMesh) {
        std::vector<YxVector> points(iMesh->GetVertexCount());
        for (int i = 0; i < int(points.size()); ++i)
            iMesh->GetVertexPosition(i, &points[i]);
        return points;
    }
    // Every hull vertex lies on or behind every face's plane; each face is
    // a flat polygon of unit normal; each edge separates two faces.
    static void ExpectConvex(const OccluderHull &iHull) {
        // Counts how many faces border each edge. On a closed surface each edge ends at exactly 2;
        // a 1 would mean a hole and a 3 a duplicated face.
        std::vector<int> uses(iHull.GetEdgeCount(), 0);
        for (int f = 0; f < iHull.GetFaceCount(); ++f) {
            const OccluderFace &face = iHull.GetFace(f);
            EXPECT_NEAR(Magnitude(face.normal), 1.0f, 1e-5f);
            // A fatal assertion leaves only this helper, not the calling test, which goes on with
            // its own checks. Here it protects the read of vertices[0] just below.
            ASSERT_GE(face.vertexCount, 3);
            const YxVector &on = iHull.GetVertices()[face.vertices[0]];
            for (int v = 0; v < iHull.GetVertices().Size(); ++v)
                EXPECT_LE(DotProduct(iHull.GetVertices()[v] - on, face.normal), 1e-4f) << f << " " << v;
            for (int s = 0; s < face.sideCount; ++s) {
                // Must stay fatal and come before the count: a side without an edge would have a
                // negative number and index outside the vector.
                ASSERT_GE(face.edges[s], 0) << f << " " << s;
                ++uses[face.edges[s]];
            }
        }
        for (int e = 0; e < iHull.GetEdgeCount(); ++e)
            EXPECT_EQ(uses[e], 2) << "edge " << e;
    }
    // A 3D object (the class the pass hides on its own) under the parent.
    ZM3dEntity *Object3D(const char *iName, const YxVector &iAt, ZM3dEntity *iParent, float iHalf = 1) {
        // An object made directly in the context belongs to nothing, so the render context, the
        // level and the scene each have to be told of it below before the pass can treat it like
        // the kit's entities.
        auto *object = static_cast<ZM3dEntity *>(m_Kit.Context().CreateObject(ZMCID_3DOBJECT, iName));
        object->SetCurrentMesh(m_Kit.MakeBoxMesh(
            iName, YxBbox(YxVector(-iHalf, -iHalf, -iHalf), YxVector(iHalf, iHalf, iHalf))));
        // Placed before it gets its parent, so iAt is a world position: under a group at z = 20,
        // an object asked for at z = 20 stays at 20 and does not move to 40.
        object->SetPosition(&iAt);
        object->SetParent(iParent, TRUE);
        m_Kit.RenderContext()->AddObject(object);
        EXPECT_EQ(m_Kit.Level()->AddObject(object), ZMERR_OK);
        m_Kit.LevelScene()->Activate(object, FALSE);
        return object;
    }
    // A square of half-size 5 across z = 10, facing the camera at the origin.
    ZM3dEntity *Screen() {
        ZM3dEntity *screen =
            m_Kit.MakeEntity("Screen", YxVector(0, 0, 10), nullptr, m_Kit.MakeQuadMesh("Screen", 5));
        // Carrying the attribute is what makes an entity an occluder. No hull is built at this
        // point; the count stays 0 until a load or a pass asks for one.
        screen->SetAttribute(Manager()->GetOccluderAttribute());
        return screen;
    }
    ZMCamera *WideCamera() {
        ZMCamera *camera = Camera(YxVector(0, 0, 0));
        // A half-angle of 0.75 radians has a tangent of about 0.93, while the screen's edges lie
        // at 5 / 10 = 0.5, so the view reaches well beyond the screen.
        camera->SetFov(1.5f);
        return camera;
    }
    // Tells the two ways of hiding apart. The flag sits on the root whose whole subtree was
    // hidden; an object hidden alone is invisible without it, so that its children can still show.
    static BOOL HiddenWithItsHierarchy(ZM3dEntity *iEntity) {
        return (iEntity->GetMoveableFlags() & YX_MOVEABLE_HIERARCHICALHIDE) != 0;
    }
};

// The five planes are one through the camera and each of the four outline edges, and the square's
// own plane. Together they bound the volume hidden behind the square.
TEST_F(Occluders, AFlatSquareFacingTheCameraGivesFivePlanes) {
    ZM3dEntity *screen =
        m_Kit.MakeEntity("Screen", YxVector(0, 0, 10), nullptr, m_Kit.MakeQuadMesh("Screen", 2));
    OccluderHull hull(screen->GetCurrentMesh());
    EXPECT_TRUE(hull.IsFlat());
    // The quad is made of triangles, and the edge they share lies inside the flat face, so it must
    // not become a silhouette edge.
    EXPECT_EQ(hull.GetEdgeCount(), 4) << "the square's outline, not its diagonal";
    EXPECT_EQ(hull.GetFaceCount(), 1);
    XArrayVector silhouette;
    XArray<YxPlane> planes;
    hull.ComputeOcclusionPlanes(screen, kView, silhouette, planes);
    ASSERT_EQ(planes.Size(), 5);
    // Two end points are stored for each of the 4 silhouette edges.
    EXPECT_EQ(silhouette.Size(), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(planes[i].Classify(YxVector(0, 0, 0)), 0.0f, 1e-4f) << "through the camera " << i;
    // Either sign of the normal passes here. The table of points below is what settles which side
    // counts as hidden.
    EXPECT_NEAR(std::fabs(planes[4].m_Normal.z), 1.0f, 1e-5f);
    EXPECT_NEAR(planes[4].Classify(YxVector(2, 2, 10)), 0.0f, 1e-4f) << "through a corner";
    // Scaled back to z = 10, the point (3, 3, 20) falls at 1.5, inside the half-size 2, and (5, 0,
    // 20) falls at 2.5, outside it. The point (0, 0, 5) is within the four side planes and is
    // ruled out only by the fifth, being in front of the square.
    const struct {
        YxVector point;
        bool hidden;
    } points[] = {{{0, 0, 20}, true}, {{3, 3, 20}, true}, {{5, 0, 20}, false}, {{0, 0, 5}, false}};
    for (const auto &p : points) {
        // A point is hidden only when it is strictly on the negative side of every plane; one
        // plane with a value of 0 or more is enough to leave it visible.
        bool behind = true;
        for (int i = 0; i < planes.Size(); ++i)
            behind = behind && planes[i].Classify(p.point) < 0;
        EXPECT_EQ(behind, p.hidden) << p.point.x << " " << p.point.z;
    }
}

// The three sizes differ, 2 by 4 by 6, so a mix-up of axes would show in the offsets. Faces are
// expected as whole quads, with the triangles of a side merged.
TEST_F(Occluders, ABoxHullHasSixFacesAndTwelveEdgesAsQconvexFinds) {
    ZMMesh *box = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -2, -3), YxVector(1, 2, 3)));
    OccluderHull hull(box);
    EXPECT_FALSE(hull.IsFlat());
    EXPECT_EQ(hull.GetVertices().Size(), 8);
    ASSERT_EQ(hull.GetFaceCount(), 6);
    EXPECT_EQ(hull.GetEdgeCount(), 12);
    ExpectConvex(hull);
    const std::vector<QhullFacet> reference = Qconvex(Positions(box));
    ASSERT_EQ(reference.size(), 6u);
    for (int f = 0; f < hull.GetFaceCount(); ++f) {
        const OccluderFace &face = hull.GetFace(f);
        EXPECT_EQ(face.vertexCount, 4);
        bool found = false;
        // The two programs list faces in unrelated orders, so each face is searched for among all
        // facets. Both normal and offset have to agree: the normal alone would accept a parallel
        // plane at the wrong distance.
        for (const QhullFacet &r : reference)
            found =
                found ||
                (Magnitude(r.normal - face.normal) < 1e-5f &&
                 std::fabs(DotProduct(r.normal, hull.GetVertices()[face.vertices[0]]) + r.offset) < 1e-5f);
        EXPECT_TRUE(found) << "face " << f;
    }
}

TEST_F(Occluders, AnIrregularHullMatchesQconvex) {
    // Points on an ellipsoid, a few inside it.
    std::vector<YxVector> points;
    // The points wind down the z axis from 0.975 to -0.975 while turning about 2.4 radians per
    // step, on half-axes 3, 2 and 1. Each fifth one (i = 4, 9, ... 39) is pulled halfway to the
    // centre, which makes 8 inner points and leaves 32 on the surface.
    for (int i = 0; i < 40; ++i) {
        const float z = 1 - 2 * (i + 0.5f) / 40, r = std::sqrt(1 - z * z);
        const float a = i * 2.39996323f;
        const float scale = i % 5 == 4 ? 0.5f : 1.0f;
        points.emplace_back(3 * r * std::cos(a) * scale, 2 * r * std::sin(a) * scale, z * scale);
    }
    OccluderHull hull(Mesh("Egg", points, {{0, 1, 2}}));
    ExpectConvex(hull);
    const std::vector<QhullFacet> reference = Qconvex(points);
    EXPECT_EQ(hull.GetFaceCount(), int(reference.size()));
    EXPECT_EQ(hull.GetVertices().Size(), 32) << "the inner points are no vertices";
    // Euler's formula for a closed convex solid, V - E + F = 2, solved for the edges. For a box it
    // gives 8 + 6 - 2 = 12.
    EXPECT_EQ(hull.GetEdgeCount(), hull.GetVertices().Size() + hull.GetFaceCount() - 2) << "Euler";
}

// Each case expects one of three outcomes: flat without a hull and without a report, a usable
// hull, or no hull with one report. In the cases without a hull the plane computation must still
// be callable and return nothing.
TEST_F(Occluders, DegenerateMeshesGiveHullsThatHideNothingOrAreJoggled) {
    YxLogRecorder log(ZMGetLogCategory());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char *what;
        std::vector<YxVector> points;
        bool flat;
        // Else no hull: nothing hidden, and one report.
        bool hull;
    } cases[] = {
        {"two vertices", {{0, 0, 0}, {1, 0, 0}}, true, false},
        {"a line, hulled once joggled", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false, true},
        {"a vertex not a number", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {nan, 0, 0}}, false, false},
        {"an infinite vertex", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, infinity}}, false, false},
    };
    for (const auto &c : cases) {
        // The recorder keeps the messages of all cases, so the count for this case starts from
        // where the log stood before its hull was built.
        const size_t before = log.Texts().size();
        // The repeated index keeps the face valid for the case that has only two vertices.
        OccluderHull hull(Mesh(c.what, c.points, {{0, 1, 1}}));
        EXPECT_EQ(bool(hull.IsFlat()), c.flat) << c.what;
        EXPECT_EQ(hull.GetEdgeCount() > 0, c.hull) << c.what;
        XArrayVector silhouette;
        XArray<YxPlane> planes;
        ZM3dEntity *entity = m_Kit.MakeEntity(c.what, YxVector(0, 0, 10));
        hull.ComputeOcclusionPlanes(entity, kView, silhouette, planes);
        EXPECT_EQ(planes.Size() > 0, c.hull) << c.what;
        size_t refusals = 0;
        // rfind with position 0 can match only at the start of the text, so this counts messages
        // that begin with the phrase.
        for (size_t i = before; i < log.Texts().size(); ++i)
            refusals += log.Texts()[i].rfind("4 Occluder: no convex hull", 0) == 0;
        // A report is due only for input that is neither flat nor hulled: the two cases with a
        // coordinate that is not finite.
        EXPECT_EQ(refusals, c.flat || c.hull ? 0u : 1u) << c.what;
    }
}

// Inside a closed box every direction meets a wall, so planes built from it would hide the whole
// scene; the hull has to give none.
TEST_F(Occluders, ACameraInsideASolidOccluderGivesNoPlanes) {
    ZM3dEntity *room =
        m_Kit.MakeEntity("Room", YxVector(0, 0, 0), nullptr,
                         m_Kit.MakeBoxMesh("Room", YxBbox(YxVector(-5, -5, -5), YxVector(5, 5, 5))));
    OccluderHull hull(room->GetCurrentMesh());
    XArrayVector silhouette;
    XArray<YxPlane> planes;
    hull.ComputeOcclusionPlanes(room, kView, silhouette, planes);
    EXPECT_EQ(planes.Size(), 0);
    // The same hull serves the new position, because the entity is passed with each call. The box
    // now spans z = 15 to 25, and the camera straight in front sees only its near face, whose four
    // edges form the silhouette.
    room->SetPosition(0.0f, 0.0f, 20.0f);
    hull.ComputeOcclusionPlanes(room, kView, silhouette, planes);
    EXPECT_EQ(planes.Size(), 5) << "seen from outside: four silhouette edges and the back";
}

// Hulls are kept per mesh and not per entity, so two entities with one mesh cost a single hull and
// get the same pointer.
TEST_F(Occluders, EntitiesSharingAMeshShareOneHull) {
    ZMMesh *box = m_Kit.MakeBoxMesh("Box", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)));
    ZM3dEntity *one = m_Kit.MakeEntity("One", YxVector(0, 0, 5), nullptr, box);
    ZM3dEntity *two = m_Kit.MakeEntity("Two", YxVector(0, 0, 9), nullptr, box);
    OccluderHull *hull = Manager()->GetOccluderHull(one);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(Manager()->GetOccluderHull(two), hull);
    EXPECT_EQ(Manager()->GetHullCount(), 1);
    EXPECT_EQ(Manager()->GetOccluderHull(m_Kit.MakeEntity("Bare")), nullptr) << "no mesh";
    ZM3dEntity *faceless =
        m_Kit.MakeEntity("Faceless", YxVector(0, 0, 0), nullptr,
                         Mesh("Faceless", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}));
    EXPECT_EQ(Manager()->GetOccluderHull(faceless), nullptr) << "no face normals";
    // The manager owns the hull and drops it with the mesh, so a pointer from GetOccluderHull must
    // not be kept past that. The count of 0 also shows that the two refused requests above left no
    // entry.
    m_Kit.Context().DestroyObject(box);
    EXPECT_EQ(Manager()->GetHullCount(), 0) << "the mesh's hull goes with it";
}

// The screen covers |x| < 9.5 at z = 19, the near side of the first box, which reaches only to 1.
// The child farther back fits as well, so the whole hierarchy can go in one step.
TEST_F(Occluders, AHierarchyWhollyBehindIsHiddenForOneFrame) {
    WideCamera();
    Screen();
    ZM3dEntity *behind =
        m_Kit.MakeEntity("Behind", YxVector(0, 0, 20), nullptr,
                         m_Kit.MakeBoxMesh("Behind", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1))));
    ZM3dEntity *child =
        m_Kit.MakeEntity("Child", YxVector(0, 0, 22), behind,
                         m_Kit.MakeBoxMesh("Child", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1))));
    m_Loop.Frame();
    EXPECT_FALSE(behind->IsVisible());
    EXPECT_TRUE(HiddenWithItsHierarchy(behind));
    EXPECT_FALSE(child->IsVisible());
    // Only the root is recorded. The child is invisible through its parent's flag, and showing the
    // root again brings it back.
    ASSERT_EQ(Manager()->GetHiddenObjects().Size(), 1);
    EXPECT_EQ(Manager()->GetHiddenObjects()[0], behind);

    // At z = 20 the covered zone ends at x = 10, so x = 40 is clear of it. The pass has to show
    // last frame's objects again before it decides anew, or this one would stay hidden.
    behind->SetPosition(40, 0, 20);
    m_Loop.Frame();
    EXPECT_TRUE(behind->IsVisible()) << "shown again at the next frame";
    EXPECT_TRUE(child->IsVisible());
    EXPECT_EQ(Manager()->GetHiddenObjects().Size(), 0);

    behind->SetPosition(0.0f, 0.0f, 20.0f);
    m_Loop.Frame();
    EXPECT_FALSE(behind->IsVisible());
    // Works at once, without a frame, and empties the list, so a second call would find nothing
    // left to show.
    Manager()->RestoreHiddenObjects();
    EXPECT_TRUE(behind->IsVisible());
    EXPECT_EQ(Manager()->GetHiddenObjects().Size(), 0);
}

// The group as a whole sticks out of the hidden zone, so its objects are judged one by one. At z =
// 19 the zone ends at 9.5: Hidden reaches 1, Seen starts at 14, and Partly runs from 9 to 11
// across the limit.
TEST_F(Occluders, APartlyVisibleHierarchyLosesOnlyItsHiddenObjects) {
    WideCamera();
    ZM3dEntity *screen = Screen();
    ZM3dEntity *group = m_Kit.MakeEntity("Group", YxVector(0, 0, 20));
    ZM3dEntity *hidden = Object3D("Hidden", YxVector(0, 0, 20), group);
    ZM3dEntity *seen = Object3D("Seen", YxVector(15, 0, 20), group);
    ZM3dEntity *partly = Object3D("Partly", YxVector(10, 0, 20), group);
    // Its bounding sphere crosses the plane through the screen's edge, its box does not.
    ZM3dEntity *grazing = Object3D("Grazing", YxVector(8.3f, 0, 20), group);
    // The second frame repeats the pass on objects that are already hidden. The list must then
    // hold two entries and not four, which shows that it is rebuilt for each frame.
    m_Loop.Run(2);
    EXPECT_EQ(Visibility({group, hidden, seen, partly, grazing, screen}), "101101");
    EXPECT_FALSE(HiddenWithItsHierarchy(hidden)) << "hidden alone";
    ASSERT_EQ(Manager()->GetHiddenObjects().Size(), 2);
    EXPECT_EQ(Manager()->GetHiddenObjects()[0], hidden);
    // Grazing's sphere has radius 1.73, and its centre is (10 - 8.3) / 1.118 = 1.52 from the side
    // plane, so the sphere test alone leaves it undecided. Its box ends at x = 9.3, inside the 9.5
    // covered at z = 19, and so it is hidden.
    EXPECT_EQ(Manager()->GetHiddenObjects()[1], grazing);
}

TEST_F(Occluders, AnOccluderOutOfTheSceneOrHiddenHidesNothing) {
    WideCamera();
    ZM3dEntity *screen = Screen();
    ZM3dEntity *behind = Object3D("Behind", YxVector(0, 0, 20), nullptr);
    // The attribute stays on the screen, so the pass has to check visibility itself and skip an
    // occluder that is not drawn.
    screen->Show(ZMHIDE);
    m_Loop.Frame();
    EXPECT_TRUE(behind->IsVisible());
    screen->Show(ZMSHOW);
    m_Loop.Frame();
    EXPECT_FALSE(behind->IsVisible());
    // No frame runs between here and the check, so the object must be shown by the manager's
    // reaction to these calls and not by a later pass.
    m_Kit.Context().Pause();
    m_Kit.Context().Reset();
    EXPECT_TRUE(behind->IsVisible()) << "a reset shows what the pass hid";
}

// Hulls are prepared at load, so that the first frame does not have to build them, and dropped
// when everything is cleared. The callbacks are called directly here, without a file.
TEST_F(Occluders, LoadingBuildsTheHullsOfEveryOccluder) {
    Screen();
    EXPECT_EQ(Manager()->GetHullCount(), 0);
    Manager()->PostLoad();
    EXPECT_EQ(Manager()->GetHullCount(), 1);
    Manager()->PostClearAll();
    EXPECT_EQ(Manager()->GetHullCount(), 0);
}

} // namespace
