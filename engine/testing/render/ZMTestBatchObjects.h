#pragma once
// Real materials, quad meshes on entities and 3D sprites, made through a
// context, for the tests and benchmarks of material batches.

#include "foundation/math/YxVector.h"

class ZMContext;
class ZM3dEntity;
class ZMMaterial;
class ZMMesh;
class ZMSprite3D;
class ZMTexture;

// Diffuse (red, 0, 0, 1), so that the material a draw used can be told by
// its red component; a texture when one is given.
ZMMaterial *ZMMakeTestMaterial(ZMContext &iContext, const char *iName, float iRed,
                               ZMTexture *iTexture = nullptr);
// A square of two faces in the xy plane, of the half size given, wholly in
// the material; texture coordinates (0, 0) at its top-left corner.
ZMMesh *ZMMakeTestQuadMesh(ZMContext &iContext, const char *iName, ZMMaterial *iMaterial,
                           float iHalfSize = 1.0f);
// An entity at the position showing the mesh.
ZM3dEntity *ZMMakeTestMeshEntity(ZMContext &iContext, const char *iName, ZMMesh *iMesh,
                                 const YxVector &iPosition);
ZMSprite3D *ZMMakeTestSprite(ZMContext &iContext, const char *iName, ZMMaterial *iMaterial,
                             const YxVector &iPosition, float iWidth, float iHeight);
