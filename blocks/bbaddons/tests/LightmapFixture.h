#pragma once
// Meshes and scenes of the lightmap tests: meshes given by their corners
// and faces, with vertex normals equal to the face normals unless given,
// and the lighting formula of one flat texel.

#include "BBAddonsFixture.h"
#include "blocks/bbaddons/ZMLightmapGenerator.h"
#include "render/engine/ZMTexture.h"

#include <array>
#include <vector>

class ZMLight;
class ZMMaterial;

struct MeshShape {
    std::vector<YxVector> positions;
    std::vector<std::array<int, 3>> faces;
    // Empty: every vertex takes the normal of the last face that uses it.
    std::vector<YxVector> normals = {};
};

ZMMesh *MakeMesh(ZMBlockTestContext &ioKit, const char *iName, const MeshShape &iShape,
                 ZMMaterial *iMaterial = nullptr);
// The square of half-size iHalf in z = iZ facing +z, two faces.
MeshShape Square(float iHalf, float iZ = 0.0f);
// A point light of that colour, range and attenuation.
ZMLight *MakePointLight(ZMBlockTestContext &ioKit, const char *iName, const YxVector &iPosition, float iRange,
                        float c = 1.0f, float l = 0.0f, float q = 0.0f);
ZMMaterial *MakeTransparentMaterial(ZMBlockTestContext &ioKit, const char *iName, const YxColor &iDiffuse);

// (N . d)(c + (l + q t) t) of a point light for a sample, no colour or ambient.
float PointLightFactor(const YxVector &iSample, const YxVector &iNormal, const YxVector &iLight, float iRange,
                       float c, float l, float q);
int Channel(ZMDWORD iPixel, int iShift);
