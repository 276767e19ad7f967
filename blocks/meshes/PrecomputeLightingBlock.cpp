// "Precompute Lighting": lights the current mesh once by the scene's target
// lights into its vertex colours and makes it prelit.

#include "blocks/meshes/Deformation_internal.h"
#include "blocks/meshes/Editing_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMLight.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Meshes {

// One light as the lighting of a vertex needs it.
struct PrelightLight {
    // Used with the object's own position for the range test; the lighting of vertices uses the
    // copy in the object's frame.
    YxVector worldPosition;
    // In the object's frame, where its vertices are.
    YxVector relativePosition;
    YxVector worldDirection;
    // Towards the light in the object's frame; a point light's position there.
    YxVector direction;
    // Set only when specular is true, so it must not be read before that flag is tested.
    YxVector halfVector;
    float range;
    float inverseRange;
    float red, green, blue;
    float constantAttenuation, linearAttenuation, quadraticAttenuation;
    float fallOffShape;
    // Cosines of half the full cone angles, so that a dot product can be compared with them
    // directly. A wider angle has the smaller cosine.
    float cosHalfFallOff;
    float cosHalfHotSpot;
    float inverseConeDifference;
    BOOL specular;
    YXLIGHT_TYPE type;
    // The members before this take 116 bytes, and these 12 bring the record to the asserted 128.
    unsigned char padding[12];
};
static_assert(sizeof(PrelightLight) == 128);

namespace {

// Without a render context or a viewpoint the eye stays at the origin.
YxVector EyePosition(const ZMBehaviorContext &iContext) {
    YxVector eye(0, 0, 0);
    ZM3dEntity *viewpoint = iContext.MainRenderContext ? iContext.MainRenderContext->GetViewpoint() : nullptr;
    if (viewpoint)
        viewpoint->GetPosition(&eye);
    return eye;
}

// The record of a light; false for a point or spot light too far to reach
// the object.
bool FillLight(ZMLight *iLight, ZM3dEntity *iObject, const YxVector &iEye, bool iSpecular,
               PrelightLight &oRecord) {
    // Clears the record first, so fields that are set only for some lights, such as halfVector,
    // start at zero.
    oRecord = PrelightLight{};
    YxVector objectPosition;
    iObject->GetPosition(&objectPosition);
    iLight->GetPosition(&oRecord.worldPosition);
    oRecord.type = iLight->GetType();
    oRecord.range = iLight->GetRange();
    const bool positioned = oRecord.type == YX_LIGHTPOINT || oRecord.type == YX_LIGHTSPOT;
    const YxVector apart = oRecord.worldPosition - objectPosition;
    // Tests the object's bounding radius rather than its vertices. With a range of 10 and a radius
    // of 2, a light 11 away is kept (9) and one 13 away is dropped (11). Directional lights have
    // no range test.
    if (positioned && apart.Magnitude() - iObject->GetRadius() > oRecord.range)
        return false;
    const YxVector origin(0, 0, 0);
    // The light's own origin, carried into the object's frame, is its position there. Working in
    // that frame lets AddLight use the mesh's vertices untransformed.
    iObject->InverseTransform(&oRecord.relativePosition, &origin, iLight);
    oRecord.inverseRange = 1 / oRecord.range;
    YxVector up;
    iLight->GetOrientation(&oRecord.worldDirection, &up);
    if (oRecord.type == YX_LIGHTPOINT) {
        oRecord.direction = oRecord.relativePosition;
    } else {
        iObject->InverseTransformVector(&oRecord.direction, &oRecord.worldDirection);
        // The light shines along its direction; negated, the vector points back at the light, so
        // its dot product with a normal facing the light is positive.
        oRecord.direction = -oRecord.direction;
    }
    const YxColor &color = iLight->GetColor();
    oRecord.red = color.r, oRecord.green = color.g, oRecord.blue = color.b;
    oRecord.constantAttenuation = iLight->GetConstantAttenuation();
    oRecord.linearAttenuation = iLight->GetLinearAttenuation();
    oRecord.quadraticAttenuation = iLight->GetQuadraticAttenuation();
    oRecord.fallOffShape = iLight->GetFallOffShape();
    oRecord.cosHalfFallOff = std::cos(iLight->GetFallOff() / 2);
    oRecord.cosHalfHotSpot = std::cos(iLight->GetHotSpot() / 2);
    // Equal cone angles divide by zero here, but SpotFactor never uses the result then: its two
    // comparisons already cover all cosines.
    oRecord.inverseConeDifference = 1 / (oRecord.cosHalfHotSpot - oRecord.cosHalfFallOff);
    oRecord.specular = iSpecular && iLight->GetSpecularFlag();
    if (oRecord.specular)
        oRecord.halfVector = Normalize(Normalize(iEye) + oRecord.direction);
    return true;
}

// The active, visible target lights that reach the object.
std::vector<PrelightLight> GatherLights(const ZMBehaviorContext &iContext, ZM3dEntity *iObject,
                                        bool iSpecular) {
    std::vector<PrelightLight> lights;
    const XArray<ZM_ID> *ids = iContext.Context->GetObjectsListByClassID(ZMCID_TARGETLIGHT);
    if (!ids)
        return lights;
    const YxVector eye = EyePosition(iContext);
    for (int i = 0; i < ids->Size(); ++i) {
        ZMLight *light = ZMTargetLight::Cast(iContext.Context->GetObject((*ids)[i]));
        PrelightLight record;
        // FillLight comes last, so a record is filled only for a light that is active and visible.
        if (light && light->IsActiveInCurrentScene() && light->IsVisible() &&
            FillLight(light, iObject, eye, iSpecular, record))
            lights.push_back(record);
    }
    return lights;
}

// Kept apart because LightMaterial multiplies each sum by a different material colour.
struct LightSums {
    YxVector diffuse{0, 0, 0};
    YxVector specular{0, 0, 0};
};

// The spot factor of a direction from the vertex towards the light.
float SpotFactor(const PrelightLight &iLight, const YxVector &iTowards) {
    // Gives a cosine only because both vectors have unit length; AddLight divides by the distance
    // before calling.
    const float cosAngle = DotProduct(iTowards, iLight.direction);
    if (cosAngle <= iLight.cosHalfFallOff)
        return 0;
    if (cosAngle > iLight.cosHalfHotSpot)
        return 1;
    // A linear ramp in the cosine: with cosines 0.5 for the fall-off and 0.9 for the hot spot, the
    // inverse is 2.5, and a cosine of 0.7 gives 0.2 * 2.5 = 0.5.
    return (cosAngle - iLight.cosHalfFallOff) * iLight.inverseConeDifference;
}

// Adds one light's share to both sums. The position, the normal and the light's vectors must all
// be in the object's frame.
void AddLight(const PrelightLight &iLight, const YxVector &iPosition, const YxVector &iNormal, float iPower,
              LightSums &ioSums) {
    const YxVector color(iLight.red, iLight.green, iLight.blue);
    float k = 1;
    float intensity;
    if (iLight.type == YX_LIGHTPOINT || iLight.type == YX_LIGHTSPOT) {
        const YxVector towards = iLight.relativePosition - iPosition;
        const float d = towards.Magnitude();
        if (d >= iLight.range)
            return;
        // Runs from 1 at the light to 0 at its range, and the attenuation is a factor built from
        // it, not a divisor. With a range of 10 and a distance of 2.5, x is 0.75; a linear term of
        // 1 alone then gives k = 0.75.
        const float x = (iLight.range - d) * iLight.inverseRange;
        k = iLight.constantAttenuation + iLight.linearAttenuation * x + iLight.quadraticAttenuation * x * x;
        if (iLight.type == YX_LIGHTSPOT)
            k *= SpotFactor(iLight, towards * (1 / d));
        intensity = k * (DotProduct(iNormal, towards) / d);
    } else {
        intensity = DotProduct(iNormal, iLight.direction);
    }
    // A normal turned away from the light gives a negative intensity, which would darken what
    // other lights have added.
    if (intensity > 0)
        ioSums.diffuse += color * intensity;
    // A power of 0 switches the highlight off for the material.
    if (!iLight.specular || iPower == 0)
        return;
    float h = DotProduct(iNormal, iLight.halfVector);
    // Outside a spot's cone k is 0, so no highlight is added. For a directional light k is still
    // 1.
    if (h > 0 && k > 0) {
        // A power of 1 would leave h as it is, so the call is spared.
        if (iPower != 1)
            h = std::pow(h, iPower);
        ioSums.specular += color * (h * k);
    }
}

float Unit(float iValue) {
    return std::clamp(iValue, 0.0f, 1.0f);
}

// The vertices of the faces of that material, each once.
std::vector<int> MaterialVertices(ZMMesh *iMesh, ZMMaterial *iMaterial) {
    const int count = iMesh->GetVertexCount();
    std::vector<char> taken(std::size_t(count), 0);
    std::vector<int> vertices;
    for (int f = 0; f < iMesh->GetFaceCount(); ++f) {
        if (iMesh->GetFaceMaterial(f) != iMaterial)
            continue;
        int corners[3];
        iMesh->GetFaceVertexIndex(f, corners[0], corners[1], corners[2]);
        // Corners outside the vertex range are skipped before they index the flags, and a vertex
        // shared by several faces is listed at its first use only.
        for (const int v : corners)
            if (v >= 0 && v < count && !taken[std::size_t(v)]) {
                taken[std::size_t(v)] = 1;
                vertices.push_back(v);
            }
    }
    return vertices;
}

// Writes the finished colour of the vertices this material uses. A vertex shared by faces of two
// materials is computed for both, and the material that comes later in the mesh's list sets its
// final colour.
void LightMaterial(ZMMesh *iMesh, ZMMaterial *iMaterial, const YxColor &iAmbient,
                   const std::vector<PrelightLight> &iLights) {
    const YxColor ambient = iMaterial->GetAmbient(), emissive = iMaterial->GetEmissive();
    const YxColor diffuse = iMaterial->GetDiffuse(), specular = iMaterial->GetSpecular();
    // The part that depends on neither light nor vertex, computed once per material.
    const YxVector base(iAmbient.r * ambient.r + emissive.r, iAmbient.g * ambient.g + emissive.g,
                        iAmbient.b * ambient.b + emissive.b);
    const float power = iMaterial->GetPower();
    for (const int v : MaterialVertices(iMesh, iMaterial)) {
        YxVector position, normal;
        iMesh->GetVertexPosition(v, &position);
        iMesh->GetVertexNormal(v, &normal);
        LightSums sums;
        for (const PrelightLight &light : iLights)
            AddLight(light, position, normal, power, sums);
        const YxVector c = sums.specular * YxVector(specular.r, specular.g, specular.b) +
                           sums.diffuse * YxVector(diffuse.r, diffuse.g, diffuse.b) + base;
        // Lights can add up past full brightness, so each channel is clamped before packing: 0.3 +
        // 0.9 becomes 1. The alpha comes from the diffuse colour alone.
        iMesh->SetVertexColor(v, YxColor(Unit(c.x), Unit(c.y), Unit(c.z), Unit(diffuse.a)).GetRGBA());
        // The highlight is already part of the vertex colour; a specular colour left here would
        // add to it when the mesh is drawn.
        iMesh->SetVertexSpecularColor(v, 0);
    }
}

int PrecomputeLighting(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Runs before the target is checked, so it also happens when the block returns a target error.
    PassOn(block);
    ZM3dEntity *object = TargetEntity(block);
    ZMMesh *mesh = object ? object->GetCurrentMesh() : nullptr;
    if (!mesh)
        return ZMBR_TARGETERROR;
    const bool specular = ReadInput<BOOL>(block, 0, FALSE);
    const std::vector<PrelightLight> lights = GatherLights(iContext, object, specular);
    // Without a current scene the ambient colour is 0, and the base of each material is its
    // emissive colour.
    const YxColor ambient(iContext.CurrentScene ? iContext.CurrentScene->GetAmbientLightColor() : 0);
    for (int m = 0; m < mesh->GetMaterialCount(); ++m)
        if (ZMMaterial *material = mesh->GetMaterial(m))
            LightMaterial(mesh, material, ambient, lights);
    // Once prelit, the mesh is drawn with the stored colours instead of being lit again. A mesh in
    // any other mode keeps it.
    if (mesh->GetLitMode() == YX_LITMESH)
        mesh->SetLitMode(YX_PRELITMESH);
    // Comes after all colours are written, to announce the change to the mesh.
    mesh->ColorChanged();
    return ZMBR_OK;
}

// "Specular" is input 0, the index PrecomputeLighting reads.
ZMERROR CreatePrecomputeLightingPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Precompute Lighting",
                          {"In"},
                          {"Out"},
                          {{kInput, "Specular", GUID_BOOL, "FALSE"}},
                          0x00040000,
                          PrecomputeLighting},
                         oPrototype);
}

} // namespace

ZMObjectDeclaration *PrecomputeLightingDeclaration() {
    return DeclareDeformer({"Precompute Lighting", ZMGUID(0x053a5be9, 0x78cc3e15),
                            "Precompute the lighting of an object.", "Mesh Modifications/Basic",
                            ZMCID_3DOBJECT, CreatePrecomputeLightingPrototype},
                           true);
}

} // namespace Meshes
