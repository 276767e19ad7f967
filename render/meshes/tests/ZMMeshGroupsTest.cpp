/*
 * Builds small grid meshes, gives their faces materials and checks the groups the mesh derives
 * from them, one group per material after a group 0 for faces without one. Most tests change
 * faces, flags or materials first and ask for the material count before they look at a group, so
 * that they see groups that match the change. The helpers turn whatever a group draws, list or
 * strip, with its own vertex numbers or the mesh's, into a multiset of triangles that can be
 * compared with the faces of its material. Other tests cover the vertex cache ordering, the buffer
 * indices taken from the rasterizer, transparency and draw order.
 */
#include "ZMMeshTestSupport.h"

#include "engine/persistence/ZMStateChunk.h"
#include "rasterizers/common/ZMRasterizer.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <set>

// TEST_F uses the fixture's name as the suite name, so this alias lists the tests under their own
// name while they keep the set-up of MeshTest.
typedef MeshTest MeshGroups;

namespace {

// An array compares element by element, which gives the multisets below their order and their
// equality without further code.
typedef std::array<int, 3> Triangle;

// Rotates the corners until the smallest number leads, and never swaps two of them. (3, 1, 2) and
// (2, 3, 1) both become (1, 2, 3), while the reversed (1, 3, 2) stays different, so a comparison
// catches a face whose winding was turned.
Triangle Canonical(int a, int b, int c) {
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// The group's triangles in mesh vertex numbers, however the group draws them.
std::multiset<Triangle> GroupTriangles(ZMMesh &mesh, const ZMMaterialGroup &group) {
    std::vector<int> list;
    // Without indices of its own the group draws the start of the mesh's face indices, and only
    // m_IndexCount says how many. With its own indices, they number entries of m_Vertices if that
    // list is filled, and mesh vertices directly if it is empty.
    if (group.m_Indices.Size() == 0)
        list.assign(mesh.GetFacesIndices(), mesh.GetFacesIndices() + group.m_IndexCount);
    for (int i = 0; i < group.m_Indices.Size(); ++i)
        list.push_back(group.m_Vertices.Size() ? group.m_Vertices[group.m_Indices[i]] : group.m_Indices[i]);
    std::multiset<Triangle> triangles;
    // Type 4 is read as separate triples of indices. Whatever else comes here is read as a strip,
    // in which each index after the second closes one more triangle.
    if (group.m_PrimitiveType == 4) {
        for (size_t i = 0; i + 2 < list.size(); i += 3)
            triangles.insert(Canonical(list[i], list[i + 1], list[i + 2]));
        return triangles;
    }
    // The test is written i + 2 < size because size() - 2 would wrap round to a huge unsigned
    // number for a list of fewer than two entries.
    for (size_t i = 0; i + 2 < list.size(); ++i) {
        int a = list[i], b = list[i + 1], c = list[i + 2];
        // Triangles that repeat a vertex only join pieces of a strip and draw nothing, so they are
        // left out. Odd positions have the opposite winding and get their first two corners
        // swapped: strip 0 1 2 3 gives (0, 1, 2) and then (2, 1, 3), stored as (1, 3, 2).
        if (a != b && b != c && a != c)
            triangles.insert(i % 2 ? Canonical(b, a, c) : Canonical(a, b, c));
    }
    return triangles;
}

// The expected side of the comparisons, read from the faces and not from the groups. A null
// material collects the faces that have none. A multiset keeps doubles, so a triangle drawn twice
// or a doubled face drawn once shows up.
std::multiset<Triangle> FacesOf(ZMMesh &mesh, ZMMaterial *material) {
    std::multiset<Triangle> triangles;
    for (int f = 0; f < mesh.GetFaceCount(); ++f)
        if (mesh.GetFaceMaterial(f) == material) {
            int a, b, c;
            mesh.GetFaceVertexIndex(f, a, b, c);
            triangles.insert(Canonical(a, b, c));
        }
    return triangles;
}

// Counts the vertices a first-in first-out cache of the given size would have to process. A hit
// does not renew an entry: with size 2, the indices 0 1 0 2 0 miss four times, because 2 pushes
// out 0 although 0 was just used.
int FifoMisses(const XArray<WORD> &indices, size_t size) {
    std::deque<int> cache;
    int misses = 0;
    for (int i = 0; i < indices.Size(); ++i) {
        if (std::find(cache.begin(), cache.end(), indices[i]) != cache.end())
            continue;
        ++misses;
        cache.push_back(indices[i]);
        if (cache.size() > size)
            cache.pop_front();
    }
    return misses;
}

} // namespace

// The mask picks out the two flags that must both be set; other flags may have either value.
TEST_F(MeshGroups, ANewMeshHasGroupZeroOnly) {
    ZMMesh mesh(&m_Engine.Context());
    EXPECT_EQ(mesh.GetGroupCount(), 1);
    EXPECT_EQ(mesh.GetMaterialCount(), 0);
    EXPECT_EQ(mesh.GetFlags() & (YXMESH_VISIBLE | YXMESH_OPTIMIZED),
              ZMDWORD(YXMESH_VISIBLE | YXMESH_OPTIMIZED));
}

// Groups a mesh gives up serve the groups made next, in the same mesh or
// another: a new group holds none of an old one's lists, counts or buffers,
// and the groups still held keep theirs.
TEST_F(MeshGroups, GroupsGivenUpComeBackFresh) {
    ZMMaterial *a = NewMaterial(), *b = NewMaterial(), *c = NewMaterial();
    // Both meshes of a round end with it, so from the second round on there are groups given up by
    // whole meshes as well as the one given up inside old.
    for (int round = 0; round < 24; ++round) {
        ZMMesh old(&m_Engine.Context());
        MakeGrid(old, 2, 1);
        old.SetFaceMaterial(0, a);
        // The 2 x 1 grid has four faces. Face 3 keeps no material, so group 0 of old stays in use
        // beside the groups of a and b.
        old.SetFaceMaterial(1, b);
        old.SetFaceMaterial(2, b);
        ASSERT_EQ(old.GetMaterialCount(), 2);
        // Face 0 was the only face of a. Its group goes, and the group of b moves from place 2 to
        // place 1, which is where the checks at the end of the round look for it.
        old.SetFaceMaterial(0, b);
        ASSERT_EQ(old.GetMaterialCount(), 1) << "the group of a is given up";
        ZMMesh fresh(&m_Engine.Context());
        // AddGroup returns the place of the new group, so the loop below can expect c there and a
        // null material in group 0.
        const int added = fresh.AddGroup(c);
        ASSERT_EQ(fresh.GetGroupCount(), 2);
        for (int g = 0; g < 2; ++g) {
            const ZMMaterialGroup &group = *fresh.GetGroup(g);
            EXPECT_EQ(group.m_Material, g == added ? c : nullptr);
            EXPECT_EQ(group.m_VertexCount, 0);
            EXPECT_EQ(group.m_IndexCount, 0);
            EXPECT_EQ(group.m_Vertices.Size() + group.m_Indices.Size() + group.m_Faces.Size(), 0);
            EXPECT_EQ(group.m_PrimitiveType, 4);
            EXPECT_EQ(group.m_Flags, 0u);
            EXPECT_EQ(group.m_KeptGeneration, 0u);
            EXPECT_FALSE(group.m_BuffersAsked);
            // Compares addresses: a group that old still holds must not be handed to fresh as
            // well, or each mesh would write into the other's lists.
            for (int h = 0; h < old.GetGroupCount(); ++h)
                EXPECT_NE(&group, old.GetGroup(h));
        }
        EXPECT_NE(fresh.GetGroup(0), fresh.GetGroup(1));
        EXPECT_EQ(old.GetGroup(1)->m_Material, b);
        EXPECT_EQ(GroupTriangles(old, *old.GetGroup(1)), FacesOf(old, b));
    }
}

// When one material covers the whole mesh, its group needs no lists of its own and draws the
// mesh's face indices directly. A 3 x 3 grid has 4 x 4 = 16 vertices and 2 x 9 = 18 faces, hence
// 54 indices.
TEST_F(MeshGroups, OneMaterialDrawsTheFaceIndices) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 3, 3);
    ZMMaterial *material = NewMaterial();
    for (int f = 0; f < mesh.GetFaceCount(); ++f)
        mesh.SetFaceMaterial(f, material);
    EXPECT_EQ(mesh.GetMaterialCount(), 1);
    EXPECT_EQ(mesh.GetMaterial(0), material);
    // Asking one past the last material gives null, not group 0 or a stale entry.
    EXPECT_EQ(mesh.GetMaterial(1), nullptr);
    EXPECT_TRUE(mesh.GetFlags() & YXMESH_MONOMATERIAL);
    ASSERT_EQ(mesh.GetGroupCount(), 2) << "group 0 stays";
    const ZMMaterialGroup &group = *mesh.GetGroup(1);
    EXPECT_EQ(group.m_Indices.Size(), 0);
    EXPECT_EQ(group.m_Vertices.Size(), 0);
    EXPECT_EQ(group.m_VertexCount, 16);
    EXPECT_EQ(group.m_IndexCount, 3 * 18);
    EXPECT_EQ(group.m_PrimitiveType, 4);
    EXPECT_EQ(mesh.GetGroup(0)->m_VertexCount, 0);
}

// Faces 0 and 1 form the first square and faces 2 and 3 the second. Material number i belongs to
// group i + 1, because group 0 is not counted as a material.
TEST_F(MeshGroups, AMaterialsLastFaceGoneDropsItsGroup) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1);
    ZMMaterial *a = NewMaterial(), *b = NewMaterial(), *c = NewMaterial();
    mesh.SetFaceMaterial(0, a);
    mesh.SetFaceMaterial(1, b);
    mesh.SetFaceMaterial(2, c);
    mesh.SetFaceMaterial(3, c);
    ASSERT_EQ(mesh.GetMaterialCount(), 3);
    EXPECT_FALSE(mesh.GetFlags() & YXMESH_MONOMATERIAL);
    // Takes the only face of b, the middle group. The group of c moves from 3 to 2, and its faces
    // must name the new place, or they would report a wrong material or none.
    mesh.SetFaceMaterial(1, a);
    EXPECT_EQ(mesh.GetMaterialCount(), 2);
    EXPECT_EQ(mesh.GetMaterial(0), a);
    EXPECT_EQ(mesh.GetMaterial(1), c);
    EXPECT_EQ(mesh.GetFaceMaterial(3), c) << "the later group's faces follow it down";
    EXPECT_EQ(GroupTriangles(mesh, *mesh.GetGroup(2)), FacesOf(mesh, c));
    EXPECT_EQ(GroupTriangles(mesh, *mesh.GetGroup(1)), FacesOf(mesh, a));
    EXPECT_EQ(mesh.GetGroup(1)->m_Vertices.Size(), 4) << "vertices 0, 1, 3, 4";
}

// Faces are dealt out in turn, so neighbouring faces have different materials and most vertices
// belong to several groups. With 40 materials each gets 5 of the 200 faces; with 29, the first 26
// get 7 and the other 3 get 6.
TEST_F(MeshGroups, ManyMaterialsCountTheirVerticesApart) {
    for (int materials : {29, 31, 40}) {
        ZMMesh mesh(&m_Engine.Context());
        MakeGrid(mesh, 10, 10);
        std::vector<ZMMaterial *> list;
        for (int m = 0; m < materials; ++m)
            list.push_back(NewMaterial());
        for (int f = 0; f < mesh.GetFaceCount(); ++f)
            mesh.SetFaceMaterial(f, list[f % materials]);
        ASSERT_EQ(mesh.GetMaterialCount(), materials);
        for (int g = 1; g <= materials; ++g) {
            // The set keeps a vertex once however many faces of the material share it, which is
            // how m_VertexCount must count it.
            std::set<int> used;
            for (const Triangle &t : FacesOf(mesh, mesh.GetMaterial(g - 1)))
                used.insert(t.begin(), t.end());
            EXPECT_EQ(mesh.GetGroup(g)->m_VertexCount, int(used.size()))
                << materials << " materials, group " << g;
            EXPECT_EQ(GroupTriangles(mesh, *mesh.GetGroup(g)), FacesOf(mesh, mesh.GetMaterial(g - 1)));
        }
    }
}

// The grid has 128 faces; face 5 goes to b and the other 127 to a. The large group gains from a
// strip and the single triangle does not, so both outcomes appear in one mesh.
TEST_F(MeshGroups, StripsReplaceListsOnlyWhenShorter) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 8, 8);
    ZMMaterial *a = NewMaterial(), *b = NewMaterial();
    for (int f = 0; f < mesh.GetFaceCount(); ++f)
        mesh.SetFaceMaterial(f, f == 5 ? b : a);
    mesh.SetFlags(mesh.GetFlags() | YXMESH_STRIPIFY);
    // The flag alone asks for strips; UnOptimize makes the mesh build its groups again under it.
    mesh.UnOptimize();
    ASSERT_EQ(mesh.GetMaterialCount(), 2);
    const ZMMaterialGroup &grid = *mesh.GetGroup(1), &single = *mesh.GetGroup(2);
    EXPECT_EQ(grid.m_PrimitiveType, 5);
    EXPECT_EQ(grid.m_IndexCount, grid.m_Indices.Size());
    // A plain list for 127 faces takes 3 x 127 = 381 indices, so the strip, with the repeats that
    // join its pieces, must stay below that.
    EXPECT_LT(grid.m_IndexCount, 3 * 127);
    EXPECT_EQ(GroupTriangles(mesh, grid), FacesOf(mesh, a));
    EXPECT_EQ(single.m_PrimitiveType, 4) << "a strip of one triangle is no shorter";
    EXPECT_EQ(single.m_IndexCount, 3);
    EXPECT_TRUE(mesh.GetFlags() & YXMESH_UPDATEINDEXBUF);
}

// Every third row of faces turned over: the strips must still draw each
// face with its own winding, or culling drops it on the wrong side.
TEST_F(MeshGroups, StripsKeepTheWindingOfFacesTurnedAgainstTheirNeighbours) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 8, 8);
    for (int f = 0; f < mesh.GetFaceCount(); ++f) {
        // A row of 8 squares has 16 faces, so f / 16 is the row. Rows 1, 4 and 7 are turned, which
        // leaves each of them next to a row with the usual winding.
        if (f / 16 % 3 != 1)
            continue;
        int a, b, c;
        mesh.GetFaceVertexIndex(f, a, b, c);
        // Swapping the last two corners reverses the face and keeps its vertices. Canonical keeps
        // that difference, so a strip that drew the face the old way would fail the comparison.
        mesh.SetFaceVertexIndex(f, a, c, b);
    }
    ZMMaterial *material = NewMaterial();
    // Face 5 gets a material of its own so that the mesh has two; the conditional creates it once,
    // when f is 5.
    for (int f = 0; f < mesh.GetFaceCount(); ++f)
        mesh.SetFaceMaterial(f, f == 5 ? NewMaterial() : material);
    mesh.SetFlags(mesh.GetFlags() | YXMESH_STRIPIFY);
    mesh.UnOptimize();
    ASSERT_EQ(mesh.GetMaterialCount(), 2);
    const ZMMaterialGroup &group = *mesh.GetGroup(1);
    ASSERT_EQ(group.m_PrimitiveType, 5);
    EXPECT_EQ(GroupTriangles(mesh, group), FacesOf(mesh, material));
}

// No face has a material here, so group 0 draws all 24 faces. The mesh's face indices are triples
// and can't serve as a strip, so the group must hold a list of its own.
TEST_F(MeshGroups, AOneMaterialMeshGetsItsStripAsItsOwnList) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 6, 2);
    mesh.SetFlags(mesh.GetFlags() | YXMESH_STRIPIFY);
    mesh.UnOptimize();
    // The result is dropped: the call is made so that the groups are up to date before group 0 is
    // read.
    mesh.GetMaterialCount();
    const ZMMaterialGroup &group = *mesh.GetGroup(0);
    EXPECT_EQ(group.m_PrimitiveType, 5);
    EXPECT_GT(group.m_Indices.Size(), 0);
    EXPECT_EQ(GroupTriangles(mesh, group), FacesOf(mesh, nullptr));
}

// The faces are shuffled with a fixed seed so that the starting order is a poor one. Whole faces
// move and their three corners stay together, so each keeps its winding.
TEST_F(MeshGroups, VertexCacheOrderLowersFifoMisses) {
    std::mt19937 random(5);
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 30, 30);
    XArray<WORD> shuffled;
    std::vector<int> faces(mesh.GetFaceCount());
    for (size_t f = 0; f < faces.size(); ++f)
        faces[f] = int(f);
    std::shuffle(faces.begin(), faces.end(), random);
    for (int f : faces)
        for (int c = 0; c < 3; ++c)
            shuffled.PushBack(mesh.GetFacesIndices()[3 * f + c]);
    XArray<WORD> ordered = shuffled;
    ZMOrderForVertexCache(ordered, mesh.GetVertexCount(), 16);
    // The 1800 faces have 5400 corners, which is the most that can miss. Each of the 961 vertices
    // misses at least once in any order. The new order must need fewer than half the misses of the
    // shuffled one.
    EXPECT_LT(FifoMisses(ordered, 16), FifoMisses(shuffled, 16) / 2);
    // Fewer misses would also come from lost or repeated faces, so the triangles must be the same
    // before and after. A face may start at another corner, but may not be turned over.
    std::multiset<Triangle> before, after;
    for (int i = 0; i < shuffled.Size(); i += 3) {
        before.insert(Canonical(shuffled[i], shuffled[i + 1], shuffled[i + 2]));
        after.insert(Canonical(ordered[i], ordered[i + 1], ordered[i + 2]));
    }
    EXPECT_EQ(after, before);
}

// The indices run from 8000 down to 0, each once, which makes 2667 triangles. A falling sequence
// shows at once if the function renumbers or moves anything, and the result must equal the input
// entry for entry.
TEST_F(MeshGroups, LargeListsKeepTheirOrder) {
    XArray<WORD> indices;
    for (int i = 0; i < 8001 * 3 / 3; ++i)
        indices.PushBack(WORD(8000 - i % 8001));
    indices.Resize(indices.Size() - indices.Size() % 3);
    XArray<WORD> kept = indices;
    ZMOrderForVertexCache(kept, 8001, 16);
    EXPECT_TRUE(std::equal(kept.Begin(), kept.End(), indices.Begin()));
}

TEST_F(MeshGroups, EveryBufferIndexIsTakenOnceAndGivenBackOnce) {
    ZMRasterizer *rasterizer = Manager()->GetRasterizer(0);
    // Even places hold vertex buffer indices and odd places index buffer indices. The vector lives
    // outside the block so that the indices can still be checked once the mesh is gone.
    std::vector<DWORD> taken;
    {
        ZMMesh mesh(&m_Engine.Context());
        MakeGrid(mesh, 2, 1);
        ZMMaterial *a = NewMaterial(), *b = NewMaterial();
        mesh.SetFaceMaterial(0, a);
        mesh.SetFaceMaterial(1, b);
        for (int g = 0; g < mesh.GetGroupCount(); ++g) {
            taken.push_back(mesh.GetGroup(g)->m_VertexBufferIndex);
            taken.push_back(mesh.GetGroup(g)->m_IndexBufferIndex);
        }
        std::set<DWORD> vertexBuffers, indexBuffers;
        // Sets drop duplicates, so their sizes add up to the number taken only if no index was
        // given twice within its kind. The same number in both kinds is allowed. Three groups give
        // 3 + 3 = 6.
        for (size_t i = 0; i < taken.size(); ++i)
            (i % 2 ? indexBuffers : vertexBuffers).insert(taken[i]);
        EXPECT_EQ(vertexBuffers.size() + indexBuffers.size(), taken.size()) << "each kind numbers its own";
        EXPECT_EQ(vertexBuffers.count(0) + indexBuffers.count(0), 0u);
        // Read before the face changes hands, because group 2 no longer exists after that.
        DWORD vb = mesh.GetGroup(2)->m_VertexBufferIndex, ib = mesh.GetGroup(2)->m_IndexBufferIndex;
        // Face 1 was the only face of b, so b's group goes and must give back both indices at
        // once, not when the mesh ends; the group of a keeps its own.
        mesh.SetFaceMaterial(1, a);
        mesh.GetMaterialCount();
        EXPECT_FALSE(rasterizer->IsObjectIndexUsed(vb, ZM_OBJECTKIND_MESHVB));
        EXPECT_FALSE(rasterizer->IsObjectIndexUsed(ib, ZM_OBJECTKIND_MESHIB));
        EXPECT_TRUE(
            rasterizer->IsObjectIndexUsed(mesh.GetGroup(1)->m_VertexBufferIndex, ZM_OBJECTKIND_MESHVB));
    }
    // With the mesh gone no index may still be in use, including the two of group 2 that were
    // given back earlier.
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_FALSE(
            rasterizer->IsObjectIndexUsed(taken[i], i % 2 ? ZM_OBJECTKIND_MESHIB : ZM_OBJECTKIND_MESHVB));
}

TEST_F(MeshGroups, TransparencyFollowsTheGroupMaterials) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 1, 1);
    ZMMaterial *glass = NewMaterial();
    mesh.SetFaceMaterial(0, glass);
    // Asked once while the material is opaque, so the second answer must follow the change and not
    // repeat this one.
    EXPECT_FALSE(mesh.IsTransparent());
    glass->EnableAlphaBlend(TRUE);
    glass->SetDestBlend(YXBLEND_INVSRCALPHA);
    EXPECT_TRUE(mesh.IsTransparent());
}

// Each way a material turns transparent and back, seen by two meshes of it:
// the one asked first in the frame of the change and one asked only after
// the transparency-changed flag was cleared again, as a frame may do.
TEST_F(MeshGroups, EveryMeshOfAMaterialSeesItsTransparencyChangeWheneverItAsks) {
    using Change = std::function<void(ZMMaterial &, BOOL)>;
    // Saved before any mesh asks: only the load itself can tell the change.
    std::unique_ptr<ZMStateChunk> saved[2];
    // FALSE and TRUE are 0 and 1, so the value serves as the place in saved. The two models differ
    // only in alpha blending.
    for (BOOL transparent : {FALSE, TRUE}) {
        ZMMaterial *model = NewMaterial();
        model->EnableAlphaBlend(transparent);
        model->SetDestBlend(YXBLEND_INVSRCALPHA);
        saved[transparent].reset(model->Save(nullptr, 0xFFFFFFFF));
    }
    // ASSERT_EQ needs a function without a return value, and on failure it leaves only this
    // lambda; the checks in the row loop still run.
    const auto loadedFrom = [&saved](ZMMaterial &ioMaterial, BOOL iTransparent) {
        ASSERT_EQ(ioMaterial.Load(saved[iTransparent].get(), nullptr), ZMERR_OK);
    };
    // The opaque step sets up all that transparency needs except one condition, and the change
    // step then switches only that one, so each row tests a single cause.
    struct Row {
        const char *way;
        Change opaque;
        Change change;
    } rows[] = {
        {"destination blend", [](ZMMaterial &m, BOOL) { m.EnableAlphaBlend(TRUE); },
         [](ZMMaterial &m, BOOL on) { m.SetDestBlend(on ? YXBLEND_INVSRCALPHA : YXBLEND_ZERO); }},
        {"alpha blending", [](ZMMaterial &m, BOOL) { m.SetDestBlend(YXBLEND_INVSRCALPHA); },
         [](ZMMaterial &m, BOOL on) { m.EnableAlphaBlend(on); }},
        {"alpha test",
         [](ZMMaterial &m, BOOL) {
             // Blending is on with a transparent destination blend, yet the alpha test keeps the
             // material opaque. The change step therefore passes !on: switching the test off makes
             // it transparent.
             m.EnableAlphaBlend(TRUE);
             m.SetDestBlend(YXBLEND_INVSRCALPHA);
             m.EnableAlphaTest(TRUE);
         },
         [](ZMMaterial &m, BOOL on) { m.EnableAlphaTest(!on); }},
        {"load", [](ZMMaterial &, BOOL) {}, loadedFrom},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.way);
        ZMMaterial *material = NewMaterial();
        row.opaque(*material, FALSE);
        ZMMesh first(&m_Engine.Context()), later(&m_Engine.Context());
        for (ZMMesh *mesh : {&first, &later}) {
            MakeGrid(*mesh, 1, 1);
            mesh->SetFaceMaterial(0, material);
            // Both meshes must have answered once while opaque, or a later answer could be right
            // without noticing a change.
            ASSERT_FALSE(mesh->IsTransparent());
        }
        for (BOOL transparent : {TRUE, FALSE}) {
            row.change(*material, transparent);
            // Checks the material itself first, so a failure below lies with the mesh and not with
            // the row's change step.
            ASSERT_EQ(material->IsAlphaTransparent(), transparent);
            EXPECT_EQ(first.IsTransparent(), transparent);
            // Cleared between the two questions: later can no longer learn of the change from this
            // flag and must find out another way.
            Manager()->SetTransparencyChanged(FALSE);
            EXPECT_EQ(later.IsTransparent(), transparent);
            EXPECT_EQ(first.IsTransparent(), transparent) << "asked again";
        }
    }
}

// The groups start in the order glass, stone, water. After PrepareMaterials the opaque stone comes
// first, and glass and water keep their order behind it.
TEST_F(MeshGroups, OpaqueGroupsDrawFirstAndTwoSidedTransparentOnesTwice) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1);
    ZMMaterial *glass = NewMaterial(), *stone = NewMaterial(), *water = NewMaterial();
    for (ZMMaterial *m : {glass, water}) {
        m->EnableAlphaBlend(TRUE);
        m->SetDestBlend(YXBLEND_INVSRCALPHA);
    }
    water->SetTwoSided(TRUE);
    water->SetFillMode(YXFILL_SOLID);
    mesh.SetFaceMaterial(0, glass);
    mesh.SetFaceMaterial(1, stone);
    mesh.SetFaceMaterial(2, water);
    mesh.SetFaceMaterial(3, stone);
    mesh.PrepareMaterials(nullptr);
    ASSERT_EQ(mesh.GetMaterialCount(), 3);
    EXPECT_EQ(mesh.GetMaterial(0), stone);
    EXPECT_EQ(mesh.GetMaterial(1), glass);
    EXPECT_EQ(mesh.GetMaterial(2), water);
    EXPECT_EQ(mesh.GetFaceMaterial(0), glass) << "faces follow their group";
    EXPECT_EQ(mesh.GetFaceMaterial(3), stone);
    // Group 3 is water, which is transparent, two-sided and filled solid. Glass is transparent but
    // not set two-sided, so its group has no flag.
    EXPECT_EQ(mesh.GetGroup(3)->m_Flags, ZM_GROUP_TWOPASS);
    EXPECT_EQ(mesh.GetGroup(2)->m_Flags, 0u);
}

// Cutting the vertices from 6 to 5 removes vertex 5, a corner of the second square. One of b's two
// faces uses it and is left out of the group; the other still draws its 3 indices.
TEST_F(MeshGroups, AFaceNamingAMissingVertexIsLeftOut) {
    ZMMesh mesh(&m_Engine.Context());
    MakeGrid(mesh, 2, 1);
    ZMMaterial *a = NewMaterial(), *b = NewMaterial();
    mesh.SetFaceMaterial(0, a);
    mesh.SetFaceMaterial(1, a);
    mesh.SetFaceMaterial(2, b);
    mesh.SetFaceMaterial(3, b);
    mesh.SetVertexCount(5);
    ASSERT_EQ(mesh.GetMaterialCount(), 2);
    EXPECT_EQ(mesh.GetGroup(2)->m_Faces.Size(), 1);
    EXPECT_EQ(mesh.GetGroup(2)->m_IndexCount, 3);
}
