/*
 * Turns control vertices and corner lists into a complete ZMPatchMesh for tests. BuildPatches does
 * the main work: it finds the shared edges first, because the numbering of the interior vectors
 * depends on the final edge count, and then sets vertices, vectors, patches and edges.
 * BuildQuadGrid prepares flat input for it. TextureByVertex must run on a mesh that is already
 * built, since it takes counts, positions and corners from it.
 */
#pragma once
// Patch meshes for tests, built from corner lists: edges in the order the
// patches first use them, each starting at the corner where its first
// patch's edge starts, with their two vectors at a third and two thirds
// of the edge, and four interior vectors per patch after all edge vectors.

#include "render/meshes/ZMPatchMesh.h"
#include "render/meshes/tests/ZMMeshTestSupport.h"

#include <map>
#include <utility>
#include <vector>

// Corners go around the patch in order, and their number becomes the patch type. The default
// smoothing mask has all bits set, so patches left at the default share every group.
struct PatchSpec {
    std::vector<int> corners;
    ZMDWORD smoothing = 0xFFFFFFFF;
};

class PatchMeshTest : public MeshTest {
protected:
    ZMPatchMesh *NewPatchMesh(const char *iName = "P") {
        return static_cast<ZMPatchMesh *>(m_Engine.Context().CreateObject(ZMCID_PATCHMESH, iName));
    }

    static void BuildPatches(ZMPatchMesh &mesh, const std::vector<YxVector> &vertices,
                             const std::vector<PatchSpec> &patches) {
        struct Edge {
            int a, b, first, second;
        };
        std::vector<Edge> edges;
        std::map<std::pair<int, int>, int> known;
        std::vector<std::vector<int>> patchEdges(patches.size());
        for (size_t p = 0; p < patches.size(); ++p) {
            const std::vector<int> &c = patches[p].corners;
            for (size_t k = 0; k < c.size(); ++k) {
                const int a = c[k], b = c[(k + 1) % c.size()];
                // Ordering the pair gives both directions of an edge one key: in a 2 x 1 grid
                // patch 0 walks from 1 to 4, patch 1 from 4 to 1, and both find edge 1.
                const std::pair<int, int> key(std::min(a, b), std::max(a, b));
                auto found = known.find(key);
                if (found == known.end()) {
                    found = known.emplace(key, int(edges.size())).first;
                    // a and b keep the direction of first use. The -1 stays when no second patch
                    // uses the edge, as on a border.
                    edges.push_back({a, b, int(p), -1});
                } else {
                    edges[found->second].second = int(p);
                }
                patchEdges[p].push_back(found->second);
            }
        }
        const int edgeVectors = 2 * int(edges.size());
        // In a 2 x 1 grid 7 edges take vectors 0 to 13 and the two patches take 14 to 17 and 18 to
        // 21, 22 in all. Indices are narrowed to short below, so they must not exceed 32767.
        mesh.SetVertVecCount(int(vertices.size()), edgeVectors + 4 * int(patches.size()));
        for (size_t v = 0; v < vertices.size(); ++v)
            mesh.SetVert(int(v), &vertices[v]);
        // Interior vectors get their value here; the next loop overwrites just the edge vectors.
        for (int i = 0; i < mesh.GetVecCount(); ++i) {
            const YxVector zero;
            mesh.SetVec(i, &zero);
        }
        for (size_t e = 0; e < edges.size(); ++e) {
            const YxVector &a = vertices[edges[e].a], &b = vertices[edges[e].b];
            const YxVector near1 = a + (b - a) * (1.0f / 3.0f), near2 = a + (b - a) * (2.0f / 3.0f);
            mesh.SetVec(int(2 * e), &near1);
            mesh.SetVec(int(2 * e + 1), &near2);
        }
        mesh.SetPatchCount(int(patches.size()));
        mesh.SetEdgeCount(int(edges.size()));
        for (size_t p = 0; p < patches.size(); ++p) {
            const std::vector<int> &c = patches[p].corners;
            ZMPatch patch;
            patch.Type = int(c.size());
            patch.SmoothingGroup = patches[p].smoothing;
            for (size_t k = 0; k < c.size(); ++k) {
                const int e = patchEdges[p][k];
                // A patch that walks the edge from its far end takes the two vectors swapped, so
                // that its first one is near its own corner: on edge 1 of the 2 x 1 grid patch 0
                // gets 2, 3 and patch 1 gets 3, 2.
                const BOOL along = edges[e].a == c[k];
                patch.Vertices[k] = short(c[k]);
                patch.Edges[k] = short(e);
                patch.Vectors[2 * k] = short(along ? 2 * e : 2 * e + 1);
                patch.Vectors[2 * k + 1] = short(along ? 2 * e + 1 : 2 * e);
                // A patch with three corners fills three of its four reserved interior slots.
                patch.Interiors[k] = short(edgeVectors + 4 * p + k);
            }
            mesh.SetPatch(int(p), &patch);
        }
        for (size_t e = 0; e < edges.size(); ++e) {
            const ZMPatchEdge edge = {short(edges[e].a), short(2 * e),          short(2 * e + 1),
                                      short(edges[e].b), short(edges[e].first), short(edges[e].second)};
            mesh.SetEdge(int(e), &edge);
        }
    }

    // A w x h grid of quadrilateral patches in the xy plane, unit cells.
    static void BuildQuadGrid(ZMPatchMesh &mesh, int w, int h) {
        std::vector<YxVector> vertices;
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                vertices.push_back(YxVector(float(x), float(y), 0.0f));
        std::vector<PatchSpec> patches;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = y * (w + 1) + x;
                patches.push_back({{v, v + 1, v + w + 2, v + w + 1}});
            }
        BuildPatches(mesh, vertices, patches);
    }

    // Texture vertex i of the base channel at (x, y) of control vertex i,
    // each patch naming its corners' control vertices.
    static void TextureByVertex(ZMPatchMesh &mesh) {
        mesh.SetTVCount(mesh.GetVertCount());
        for (int v = 0; v < mesh.GetVertCount(); ++v) {
            YxVector p;
            mesh.GetVert(v, &p);
            mesh.SetTV(v, p.x, p.y);
        }
        mesh.SetTVPatchCount(mesh.GetPatchCount());
        for (int p = 0; p < mesh.GetPatchCount(); ++p) {
            ZMPatch patch;
            mesh.GetPatch(p, &patch);
            ZMTVPatch tv = {{patch.Vertices[0], patch.Vertices[1], patch.Vertices[2], patch.Vertices[3]}};
            mesh.SetTVPatch(p, &tv);
        }
    }

    static YxVector RenderPosition(ZMPatchMesh &mesh, int iVertex) {
        YxVector p;
        mesh.GetVertexPosition(iVertex, &p);
        return p;
    }

    static YxVector RenderNormal(ZMPatchMesh &mesh, int iVertex) {
        YxVector n;
        mesh.GetVertexNormal(iVertex, &n);
        return n;
    }
};
