#pragma once
// Real 3D entities showing small meshes, for the scene-graph, picking and
// frame tests and benchmarks. The meshes are prelit in one colour (what is
// drawn shows that colour wherever it covers, lights or not) with faces
// clockwise seen from outside, the side the rasterizer keeps; their faces
// take the material given, or a new one of the mesh's name.

#include "engine/core/ZMContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <vector>

// The box between the two corners: 24 vertices, two faces on each side.
ZMMesh *ZMCreateTestBoxMesh(ZMContext *iContext, const char *iName, const YxBbox &iBox,
                            DWORD iColor = 0xFFFFFFFF, ZMMaterial *iMaterial = nullptr);
// The square of half-size iHalf in the plane z = 0, facing -z: two triangles.
ZMMesh *ZMCreateTestQuadMesh(ZMContext *iContext, const char *iName, float iHalf, DWORD iColor = 0xFFFFFFFF,
                             ZMMaterial *iMaterial = nullptr);
// An entity at the world position with the mesh as its current mesh.
ZM3dEntity *ZMCreateTestEntity(ZMContext *iContext, const char *iName, ZMMesh *iMesh,
                               const YxVector &iPosition);
// A mesh of the positions and the faces (three indices each), prelit,
// with its normals built.
ZMMesh *ZMCreateTestMesh(ZMContext *iContext, const char *iName, const std::vector<YxVector> &iPositions,
                         const std::vector<WORD> &iFaces);
// A flat grid of iQuads x iQuads squares of side iSide in the plane y = 0,
// centred on the origin and facing +y; the (iQuads + 1)^2 corners are shared.
ZMMesh *ZMCreateTestGridMesh(ZMContext *iContext, const char *iName, int iQuads, float iSide);
// A closed sphere about the origin, iRings bands of iSegments quads facing outwards.
ZMMesh *ZMCreateTestSphereMesh(ZMContext *iContext, const char *iName, float iRadius, int iRings,
                               int iSegments);
