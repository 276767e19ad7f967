/*
 * Builds the meshes, lights and materials that the lightmap tests hand to the generator, and works
 * out the brightness they expect back. Objects are created in the caller's test context under the
 * given name. MakeMesh fills a mesh from a MeshShape in a fixed order: positions, faces, face
 * normals, then vertex normals. PointLightFactor repeats the lighting formula without using the
 * generator, so that the two can be compared, and Channel takes single bytes out of the resulting
 * pixels.
 */
#include "LightmapFixture.h"

#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMLight.h"

#include <cmath>

ZMMesh *MakeMesh(ZMBlockTestContext &ioKit, const char *iName, const MeshShape &iShape,
                 ZMMaterial *iMaterial) {
    auto *mesh = static_cast<ZMMesh *>(ioKit.Context().CreateObject(ZMCID_MESH, iName));
    mesh->SetVertexCount(int(iShape.positions.size()));
    for (size_t i = 0; i < iShape.positions.size(); ++i)
        mesh->SetVertexPosition(int(i), &iShape.positions[i]);
    mesh->SetFaceCount(int(iShape.faces.size()));
    for (size_t f = 0; f < iShape.faces.size(); ++f)
        mesh->SetFaceVertexIndex(int(f), iShape.faces[f][0], iShape.faces[f][1], iShape.faces[f][2]);
    // Needs the positions and indices set above, and must run before the loop below, which copies
    // the face normals to the vertices.
    mesh->BuildFaceNormals();
    for (size_t f = 0; f < iShape.faces.size(); ++f) {
        if (iMaterial)
            mesh->SetFaceMaterial(int(f), iMaterial);
        if (iShape.normals.empty())
            for (int v : iShape.faces[f])
                mesh->SetVertexNormal(v, &mesh->GetFaceNormal(int(f)));
    }
    for (size_t i = 0; i < iShape.normals.size(); ++i)
        mesh->SetVertexNormal(int(i), &iShape.normals[i]);
    return mesh;
}

MeshShape Square(float iHalf, float iZ) {
    return {{{-iHalf, -iHalf, iZ}, {iHalf, -iHalf, iZ}, {iHalf, iHalf, iZ}, {-iHalf, iHalf, iZ}},
            {{{0, 1, 2}}, {{0, 2, 3}}}};
}

ZMLight *MakePointLight(ZMBlockTestContext &ioKit, const char *iName, const YxVector &iPosition, float iRange,
                        float c, float l, float q) {
    ZMLight *light = ioKit.MakeLight(iName, iPosition);
    light->SetType(YX_LIGHTPOINT);
    light->SetRange(iRange);
    light->SetColor(YxColor(1, 1, 1, 1));
    light->SetConstantAttenuation(c);
    light->SetLinearAttenuation(l);
    light->SetQuadraticAttenuation(q);
    return light;
}

ZMMaterial *MakeTransparentMaterial(ZMBlockTestContext &ioKit, const char *iName, const YxColor &iDiffuse) {
    auto *material = static_cast<ZMMaterial *>(ioKit.Context().CreateObject(ZMCID_MATERIAL, iName));
    material->SetDiffuse(iDiffuse);
    material->EnableAlphaBlend(TRUE);
    material->SetSourceBlend(YXBLEND_SRCALPHA);
    material->SetDestBlend(YXBLEND_INVSRCALPHA);
    return material;
}

float PointLightFactor(const YxVector &iSample, const YxVector &iNormal, const YxVector &iLight, float iRange,
                       float c, float l, float q) {
    const YxVector v = iLight - iSample;
    const float dist = Magnitude(v);
    if (dist >= iRange)
        return 0;
    // t falls from 1 at the light to 0 at its range. With range 10, distance 2 and c, l, q of 0.5,
    // 0.3, 0.2, t is 0.8 and the attenuation 0.5 + (0.3 + 0.16) * 0.8 = 0.868. The result is
    // negative for a light behind the surface, so callers clamp it.
    const float t = (iRange - dist) / iRange;
    return DotProduct(iNormal, v * (1.0f / dist)) * (c + (l + q * t) * t);
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
int Channel(ZMDWORD iPixel, int iShift) {
    return int((iPixel >> iShift) & 0xFF);
}
