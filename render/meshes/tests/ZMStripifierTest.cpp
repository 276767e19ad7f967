/*
 * Turns triangle lists into strips with ZMStripifier and checks that the strips still draw the
 * input faces. Stripify has to run first, because it fills the ZMStripList that StitchStrips then
 * flattens into one index array. Some tests look at the list itself, for strip counts or face
 * numbers, while others decode the flattened array. For the latter, TrianglesOf reduces the input
 * and DecodeStrips the output to the same sorted form, so a plain comparison finds lost, doubled
 * or reversed faces whatever order the strips come in.
 */
#include "render/meshes/ZMStripifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Three vertex numbers in winding order. std::array compares element by element, which gives the
// sorts and EXPECT_EQ below their order and equality.
typedef std::array<int, 3> Triangle;

// The same triangle with the same winding gives the same record.
Triangle Canonical(int a, int b, int c) {
    // Only rotations are used, never a swap, since a swap would hide a reversed face. The smallest
    // number comes first: (4, 7, 2) becomes (2, 4, 7), while the reversed (7, 4, 2) becomes (2, 7,
    // 4) and stays different.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<Triangle> TrianglesOf(const std::vector<WORD> &list) {
    std::vector<Triangle> triangles;
    // Writing i + 2 < size rather than i < size - 2 keeps an empty list from wrapping the unsigned
    // size; a trailing incomplete triple is ignored.
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    // Sorting keeps duplicates, so a face drawn twice still makes the lists differ.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Reads strips back the way a device does: every index after the first two
// makes a triangle whose winding flips at odd positions; degenerate ones draw
// nothing and 0xFFFF starts a new strip.
std::vector<Triangle> DecodeStrips(const XArray<WORD> &strip) {
    std::vector<Triangle> triangles;
    std::vector<int> current;
    auto flush = [&] {
        // The position i restarts at 0 for each strip, so a separator also resets the winding
        // parity.
        for (size_t i = 0; i + 2 < current.size(); ++i) {
            int a = current[i], b = current[i + 1], c = current[i + 2];
            // A skipped triangle still advances i, which is how repeated indices can shift the
            // parity of the faces after them.
            if (a == b || b == c || a == c)
                continue;
            // For the strip 0, 1, 2, 3 position 1 holds (1, 2, 3) and is read as (2, 1, 3),
            // recorded as (1, 3, 2).
            triangles.push_back(i % 2 ? Canonical(b, a, c) : Canonical(a, b, c));
        }
        current.clear();
    };
    for (int i = 0; i < strip.Size(); ++i) {
        if (strip[i] == 0xFFFF)
            flush();
        else
            current.push_back(strip[i]);
    }
    // The last strip may end without a separator. If one was there, current is already empty and
    // this adds nothing.
    flush();
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

XArray<WORD> ToXArray(const std::vector<WORD> &indices) {
    XArray<WORD> array;
    for (WORD i : indices)
        array.PushBack(i);
    return array;
}

// A w x h grid of quads, two triangles each, wound alike.
std::vector<WORD> Grid(int w, int h) {
    std::vector<WORD> indices;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A row has w + 1 vertices, so the vertex below is w + 1 further on. Grid(1, 1) gives
            // 0, 1, 2 and 1, 3, 2: the shared edge runs 1 to 2 in one face and 2 to 1 in the
            // other, as a strip needs. Vertex numbers must stay below 0xFFFF, which DecodeStrips
            // takes as a separator.
            WORD v = WORD(y * (w + 1) + x), right = WORD(v + 1), below = WORD(v + w + 1);
            indices.insert(indices.end(), {v, right, below, right, WORD(below + 1), below});
        }
    return indices;
}

// Part of a grid, faces shuffled, vertices renumbered, each face rotated.
std::vector<WORD> RandomMesh(std::mt19937 &random, int w, int h) {
    std::vector<WORD> grid = Grid(w, h);
    std::vector<WORD> numbers((w + 1) * (h + 1));
    // A permutation of all vertex numbers keeps them distinct, so faces that shared an edge in the
    // grid still share it after renumbering.
    std::iota(numbers.begin(), numbers.end(), 0);
    std::shuffle(numbers.begin(), numbers.end(), random);
    std::vector<Triangle> faces;
    for (size_t i = 0; i < grid.size(); i += 3)
        if (random() % 10 < 7)
            faces.push_back({numbers[grid[i]], numbers[grid[i + 1]], numbers[grid[i + 2]]});
    std::shuffle(faces.begin(), faces.end(), random);
    std::vector<WORD> indices;
    for (const Triangle &f : faces) {
        // Starting at another corner leaves the winding alone: with r = 1 the face (a, b, c) is
        // written as b, c, a.
        int r = random() % 3;
        for (int k = 0; k < 3; ++k)
            indices.push_back(WORD(f[(k + r) % 3]));
    }
    return indices;
}

// Needs a non-empty list, as max_element returns end() for an empty one.
int MaxIndex(const std::vector<WORD> &indices) {
    return *std::max_element(indices.begin(), indices.end());
}

} // namespace

TEST(Stripifier, StitchedAndSeparateStripsDrawTheInputTriangles) {
    std::mt19937 random(3);
    std::vector<std::vector<WORD>> meshes = {Grid(1, 1), Grid(8, 1), Grid(10, 10), Grid(33, 17)};
    for (int i = 0; i < 12; ++i)
        meshes.push_back(RandomMesh(random, 3 + i * 2, 2 + i));
    for (const auto &mesh : meshes) {
        for (BOOL stitch : {TRUE, FALSE}) {
            ZMStripifier stripifier;
            ZMStripList strips;
            stripifier.Stripify(ToXArray(mesh), 16, 0, MaxIndex(mesh), strips);
            XArray<WORD> output;
            int stripCount = 0;
            stripifier.StitchStrips(strips, output, stitch, stripCount);
            EXPECT_EQ(DecodeStrips(output), TrianglesOf(mesh))
                << mesh.size() / 3 << " faces, stitch " << stitch;
            // With stitching everything becomes one strip; without it each entry of the list
            // counts as its own. The count starts at 0 because StitchStrips adds to it.
            EXPECT_EQ(stripCount, stitch ? 1 : strips.Size());
        }
    }
}

// Faces wound against their neighbours: a strip alternates the winding from
// face to face, so joining such a pair would draw one of them reversed and
// cull it on the wrong side.
TEST(Stripifier, FacesWoundAgainstTheirNeighboursKeepTheirOwnWinding) {
    // Takes the mesh by value, so the caller's list stays as it was. Swapping the last two corners
    // of a face reverses its winding but keeps its vertices and edges. iFlip is asked once per
    // face in ascending order, so a predicate that draws random numbers uses one per face.
    auto flipped = [](std::vector<WORD> iMesh, auto iFlip) {
        for (size_t f = 0; f * 3 < iMesh.size(); ++f)
            if (iFlip(f))
                std::swap(iMesh[3 * f + 1], iMesh[3 * f + 2]);
        return iMesh;
    };
    std::mt19937 random(11);
    // The cases go from a single reversed face, through every second face and one seam between
    // faces 4 and 5, to about a third of the faces at random.
    std::vector<std::vector<WORD>> meshes = {
        flipped(Grid(1, 1), [](size_t f) { return f == 1; }),
        flipped(Grid(8, 1), [](size_t f) { return f % 2 == 1; }),
        flipped(Grid(8, 1), [](size_t f) { return f >= 5; }),
        flipped(Grid(10, 10), [&](size_t) { return random() % 3 == 0; }),
    };
    for (int i = 0; i < 6; ++i)
        meshes.push_back(
            flipped(RandomMesh(random, 4 + i * 2, 3 + i), [&](size_t) { return random() % 2 == 0; }));
    for (const auto &mesh : meshes)
        for (BOOL stitch : {TRUE, FALSE}) {
            ZMStripifier stripifier;
            ZMStripList strips;
            stripifier.Stripify(ToXArray(mesh), 16, 0, MaxIndex(mesh), strips);
            XArray<WORD> output;
            int stripCount = 0;
            stripifier.StitchStrips(strips, output, stitch, stripCount);
            EXPECT_EQ(DecodeStrips(output), TrianglesOf(mesh))
                << mesh.size() / 3 << " faces, stitch " << stitch;
        }
}

TEST(Stripifier, ALongStripIsCutToTheWorkingCacheSize) {
    std::vector<WORD> row = Grid(13, 1);
    // Grid(13, 1) has 26 faces; cutting the list to 75 indices leaves 25 in one row, which the
    // expected pieces split as 10 + 10 + 5.
    row.resize(25 * 3);
    ZMStripifier stripifier;
    ZMStripList strips;
    stripifier.Stripify(ToXArray(row), 16, 0, MaxIndex(row), strips);
    std::vector<int> sizes;
    for (int i = 0; i < strips.Size(); ++i)
        sizes.push_back(strips[i].faces.Size());
    // The order of the pieces in the list is not part of the check.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{5, 10, 10}));
}

TEST(Stripifier, ACacheOfFiveWorksWithPiecesOfOneFace) {
    std::vector<WORD> grid = Grid(4, 3);
    ZMStripifier stripifier;
    ZMStripList strips;
    stripifier.Stripify(ToXArray(grid), 5, 0, MaxIndex(grid), strips);
    // 4 x 3 quads make 24 faces, so 24 strips are expected.
    EXPECT_EQ(strips.Size(), int(grid.size() / 3));
}

TEST(Stripifier, ASingleTriangleKeepsItsOrder) {
    std::vector<WORD> one = {4, 7, 2};
    ZMStripifier stripifier;
    ZMStripList strips;
    stripifier.Stripify(ToXArray(one), 16, 0, 7, strips);
    XArray<WORD> output;
    int stripCount = 0;
    stripifier.StitchStrips(strips, output, TRUE, stripCount);
    // Compares the raw indices instead of the canonical form, so even a rotation such as 7, 2, 4
    // would fail.
    EXPECT_EQ(std::vector<WORD>(output.Begin(), output.End()), one);
}

TEST(Stripifier, JoinsRepeatTheLastAndTheFirstIndexForTheParity) {
    std::vector<WORD> two = {0, 1, 2, 3, 4, 5};
    ZMStripifier stripifier;
    ZMStripList strips;
    stripifier.Stripify(ToXArray(two), 16, 0, 5, strips);
    XArray<WORD> output;
    int stripCount = 0;
    stripifier.StitchStrips(strips, output, TRUE, stripCount);
    // Repeating 2 and 3 once each would put the second face at position 5, an odd one, and reverse
    // it. The third 3 moves it to position 6, where 3, 4, 5 is read in its own order; the windows
    // in between all repeat an index and draw nothing.
    EXPECT_EQ(std::vector<WORD>(output.Begin(), output.End()),
              (std::vector<WORD>{0, 1, 2, 2, 3, 3, 3, 4, 5}));
    // Starting from 5 shows that the count is added to, 5 + 2 = 7, while the output array is
    // replaced and not appended to. Each strip is followed by a separator, the last one too.
    stripCount = 5;
    stripifier.StitchStrips(strips, output, FALSE, stripCount);
    EXPECT_EQ(std::vector<WORD>(output.Begin(), output.End()),
              (std::vector<WORD>{0, 1, 2, 0xFFFF, 3, 4, 5, 0xFFFF}));
    EXPECT_EQ(stripCount, 7);
}

TEST(Stripifier, NonManifoldFacesAllEndInAStrip) {
    // Faces 0, 1 and 2 all use edge 1-2, and face 3 hangs on face 1 by edge 1-3. The sorted face
    // numbers must hold each of the four exactly once.
    std::vector<WORD> fin = {0, 1, 2, 2, 1, 3, 1, 2, 4, 3, 1, 5};
    ZMStripifier stripifier;
    ZMStripList strips;
    stripifier.Stripify(ToXArray(fin), 16, 0, 5, strips);
    std::vector<int> faces;
    for (int s = 0; s < strips.Size(); ++s)
        faces.insert(faces.end(), strips[s].faces.Begin(), strips[s].faces.End());
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(faces, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Stripifier, GetNextIndexTakesTheVertexNotAmongTheLastTwo) {
    XArray<int> indices;
    indices.PushBack(1);
    indices.PushBack(2);
    struct Case {
        ZMStripFace face;
        int next;
        const char *printed;
    } cases[] = {
        {{{2, 3, 1}, {-1, -1, -1}, -1, -1, -1}, 3, ""},
        {{{4, 5, 6}, {-1, -1, -1}, -1, -1, -1},
         4,
         "GetNextIndex: Triangle doesn't have all of its vertices\n"
         "GetNextIndex: Duplicate triangle probably got us derailed\n"},
        {{{1, 2, 2}, {-1, -1, -1}, -1, -1, -1}, 2, ""},
        {{{2, 1, 1}, {-1, -1, -1}, -1, -1, -1}, 1, ""},
    };
    for (const Case &c : cases) {
        // Each capture has to be closed by GetCapturedStdout before the next round starts another.
        testing::internal::CaptureStdout();
        int next = ZMStripifier::GetNextIndex(indices, c.face);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(next, c.next);
    }
}
