/*
 * Generates vertex positions and face indices for simple shapes and turns them into
 * context-created meshes, all of which start in NewMesh. The box and the quad write separate
 * corners side by side through AddSide, then get their colour and material from Finish. The grid
 * and the sphere instead collect shared positions and WORD indices in vectors and pass them to
 * ZMCreateTestMesh, which also builds normals. Corner order decides which side of a face is the
 * outside, so it has to stay consistent in every table and index formula.
 */
#include "engine/testing/render/ZMTestEntities.h"

#include "render/engine/ZMRenderClassIds.h"

#include <cmath>
#include <numbers>

namespace {

// Sizes both arrays up front, so that callers can then set vertices and faces by index.
ZMMesh *NewMesh(ZMContext *iContext, const char *iName, int iVertices, int iFaces) {
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, iName));
    mesh->SetLitMode(YX_PRELITMESH);
    mesh->SetVertexCount(iVertices);
    mesh->SetFaceCount(iFaces);
    return mesh;
}

void Finish(ZMContext *iContext, ZMMesh *iMesh, DWORD iColor, ZMMaterial *iMaterial) {
    for (int i = 0; i < iMesh->GetVertexCount(); ++i)
        iMesh->SetVertexColor(i, iColor);
    // Without a material given, one is created under the mesh's name; nothing further is set on it
    // here.
    if (!iMaterial)
        iMaterial = static_cast<ZMMaterial *>(iContext->CreateObject(ZMCID_MATERIAL, iMesh->GetName()));
    iMesh->ApplyGlobalMaterial(iMaterial);
}

// Four corners from (u, v) = (0, 0) on, U x V pointing outwards, as two
// faces clockwise seen from outside.
void AddSide(ZMMesh *iMesh, int iSide, const YxVector iCorners[4]) {
    // Each side owns four vertices and two faces, so sides never share corners: side 2 uses
    // vertices 8 to 11 and faces 4 and 5, which are (8, 9, 10) and (8, 10, 11).
    const int first = 4 * iSide;
    for (int k = 0; k < 4; ++k)
        iMesh->SetVertexPosition(first + k, &iCorners[k]);
    iMesh->SetFaceVertexIndex(2 * iSide, first, first + 1, first + 2);
    iMesh->SetFaceVertexIndex(2 * iSide + 1, first, first + 2, first + 3);
}

} // namespace

ZMMesh *ZMCreateTestBoxMesh(ZMContext *iContext, const char *iName, const YxBbox &iBox, DWORD iColor,
                            ZMMaterial *iMaterial) {
    ZMMesh *mesh = NewMesh(iContext, iName, 24, 12);
    // Min must not exceed Max on any axis: swapping the two on a single axis mirrors the box and
    // turns its faces inwards.
    const YxVector &a = iBox.Min, &b = iBox.Max;
    // Seen from outside each side: bottom-left, top-left, top-right, bottom-right.
    const YxVector sides[6][4] = {
        {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}}, // -z
        {{b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}}, // +z
        {{a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}, {a.x, a.y, a.z}}, // -x
        {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}, // +x
        {{a.x, a.y, b.z}, {a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}}, // -y
        {{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}}, // +y
    };
    for (int side = 0; side < 6; ++side)
        AddSide(mesh, side, sides[side]);
    Finish(iContext, mesh, iColor, iMaterial);
    return mesh;
}

ZMMesh *ZMCreateTestQuadMesh(ZMContext *iContext, const char *iName, float iHalf, DWORD iColor,
                             ZMMaterial *iMaterial) {
    ZMMesh *mesh = NewMesh(iContext, iName, 4, 2);
    const YxVector corners[4] = {
        {-iHalf, -iHalf, 0.0f}, {-iHalf, iHalf, 0.0f}, {iHalf, iHalf, 0.0f}, {iHalf, -iHalf, 0.0f}};
    AddSide(mesh, 0, corners);
    Finish(iContext, mesh, iColor, iMaterial);
    return mesh;
}

ZM3dEntity *ZMCreateTestEntity(ZMContext *iContext, const char *iName, ZMMesh *iMesh,
                               const YxVector &iPosition) {
    auto *entity = static_cast<ZM3dEntity *>(iContext->CreateObject(ZMCID_3DENTITY, iName));
    entity->SetCurrentMesh(iMesh);
    entity->SetPosition(&iPosition);
    return entity;
}

// Finish does not run here, so vertex colours and face materials stay as the new mesh has them.
// Each index must be below the number of positions; nothing checks it.
ZMMesh *ZMCreateTestMesh(ZMContext *iContext, const char *iName, const std::vector<YxVector> &iPositions,
                         const std::vector<WORD> &iFaces) {
    // The division drops an incomplete last triple: 7 indices make 2 faces.
    ZMMesh *mesh = NewMesh(iContext, iName, int(iPositions.size()), int(iFaces.size() / 3));
    for (int i = 0; i < int(iPositions.size()); ++i)
        mesh->SetVertexPosition(i, &iPositions[size_t(i)]);
    for (int f = 0; f < int(iFaces.size() / 3); ++f)
        mesh->SetFaceVertexIndex(f, iFaces[size_t(3 * f)], iFaces[size_t(3 * f + 1)],
                                 iFaces[size_t(3 * f + 2)]);
    // Normals come from the faces, so they are built after positions and indices are in place.
    mesh->BuildNormals();
    return mesh;
}

namespace {

// Two faces of the quad of corners a (0, 0), b (0, 1), c (1, 1), d (1, 0)
// in (u, v), U x V pointing outwards.
void AddQuad(std::vector<WORD> &ioFaces, int a, int b, int c, int d) {
    // The indices are narrowed to WORD, so a mesh built this way can address at most 65536
    // vertices; a grid reaches that at 255 quads a side.
    ioFaces.insert(ioFaces.end(), {WORD(a), WORD(b), WORD(c), WORD(a), WORD(c), WORD(d)});
}

} // namespace

ZMMesh *ZMCreateTestGridMesh(ZMContext *iContext, const char *iName, int iQuads, float iSide) {
    std::vector<YxVector> positions;
    const int side = iQuads + 1;
    // Half the full width to the negative side centres the grid: 2 quads of side 1 start at -1 and
    // put corners at -1, 0 and 1.
    const float start = -0.5f * iSide * float(iQuads);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            positions.emplace_back(start + iSide * float(i), 0.0f, start + iSide * float(j));
    std::vector<WORD> faces;
    // Vertex i * side + j lies at step i along x and step j along z. With 2 quads a side, the
    // first quad is 0, 1, 4, 3: going along z before x makes it face +y.
    for (int i = 0; i < iQuads; ++i)
        for (int j = 0; j < iQuads; ++j)
            AddQuad(faces, i * side + j, i * side + j + 1, (i + 1) * side + j + 1, (i + 1) * side + j);
    return ZMCreateTestMesh(iContext, iName, positions, faces);
}

ZMMesh *ZMCreateTestSphereMesh(ZMContext *iContext, const char *iName, float iRadius, int iRings,
                               int iSegments) {
    std::vector<YxVector> positions;
    // Both loops include their end value, so the last column repeats the positions of the first,
    // up to rounding, and each pole is repeated once per column. Both counts are divisors and must
    // be at least 1.
    for (int ring = 0; ring <= iRings; ++ring) {
        const float polar = std::numbers::pi_v<float> * float(ring) / float(iRings);
        for (int segment = 0; segment <= iSegments; ++segment) {
            const float azimuth = 2 * std::numbers::pi_v<float> * float(segment) / float(iSegments);
            positions.emplace_back(iRadius * std::sin(polar) * std::cos(azimuth), iRadius * std::cos(polar),
                                   iRadius * std::sin(polar) * std::sin(azimuth));
        }
    }
    std::vector<WORD> faces;
    const int row = iSegments + 1;
    for (int ring = 0; ring < iRings; ++ring)
        for (int segment = 0; segment < iSegments; ++segment) {
            // The quad runs from the lower ring to the upper one and on to the next segment, which
            // faces it outwards. With 4 segments a row has 5 vertices, so ring 1, segment 2 gives
            // top = 7 and the quad 12, 7, 8, 13. In the bands at the poles one of the two
            // triangles has no area.
            const int top = ring * row + segment;
            AddQuad(faces, top + row, top, top + 1, top + row + 1);
        }
    return ZMCreateTestMesh(iContext, iName, positions, faces);
}
