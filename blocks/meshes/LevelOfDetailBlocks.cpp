// The two blocks that choose detail without the manager: a mesh by the
// camera's distance, and a mesh's progressive-mesh options.

#include "blocks/meshes/Meshes_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMRenderContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

namespace Meshes {
namespace {

constexpr const char *kCategory = "Optimizations/Level Of Detail";

// Used for inputs and outputs alike: "On" and "Exit On" share position 0, "Off" and "Exit Off"
// position 1. The order must match the lists in the prototype.
enum LevelOfDetailPin { kOn, kOff };
enum LevelOfDetailInput { kDistanceMin, kDistanceMax };
enum ProgressiveInput { kActive, kGeoMorph, kGeoMorphSteps };

ZMERROR CreateLevelOfDetailPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Level Of Detail",
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{kInput, "Distance Min", GUID_FLOAT, "100"}, {kInput, "Distance Max", GUID_FLOAT, "1000"}},
         0,
         ZMLevelOfDetail,
         nullptr,
         0xFFFFFFFF,
         5},
        oPrototype);
}

ZMERROR CreateSetProgressiveMeshOptionsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Progressive Mesh Options",
                          {"In"},
                          {"Out"},
                          {{kInput, "Active", GUID_BOOL, "TRUE"},
                           {kInput, "GeoMorph", GUID_BOOL, "FALSE"},
                           {kInput, "GeoMorph Steps", GUID_INT, "0"}},
                          0x40000,
                          ZMSetProgressiveMeshOptions},
                         oPrototype);
}

// From 0 at the near distance to 1 at the far one. Equal distances leave
// no ramp: the finest mesh up to them, the coarsest beyond.
float DistanceRatio(float iDistance, float iMin, float iMax) {
    // Tested first because the division below would have a zero divisor.
    if (iMax == iMin)
        return iDistance <= iMin ? 0.0f : 1.0f;
    const float t = (iDistance - iMin) / (iMax - iMin);
    // Distances nearer than the minimum end here, and so does a NaN ratio, which fails every
    // comparison. The result therefore stays within 0 to 1, and ChooseByDistance relies on that
    // for its index.
    if (!(t > 0))
        return 0.0f;
    return t > 1 ? 1.0f : t;
}

void ChooseByDistance(const ZMBehaviorContext &iContext, ZM3dEntity *iEntity, float iMin, float iMax) {
    ZM3dEntity *viewpoint = iContext.MainRenderContext ? iContext.MainRenderContext->GetViewpoint() : nullptr;
    // An entity without meshes must leave here, since the index below is worked out from the mesh
    // count less one.
    if (!iEntity || !viewpoint || iEntity->GetMeshCount() == 0)
        return;
    YxVector position;
    // The position is asked for relative to the viewpoint, so its length is the distance between
    // the two.
    iEntity->GetPosition(&position, viewpoint);
    const float t = DistanceRatio(Magnitude(position), iMin, iMax);
    // The cast truncates, so the last mesh is chosen only when the ratio reaches 1. With four
    // meshes and the distances 100 and 1000, a distance of 550 gives 3 * 0.5 = 1.5 and mesh 1.
    const int index = int(float(iEntity->GetMeshCount() - 1) * t);
    if (ZMMesh *mesh = iEntity->GetMesh(index))
        iEntity->SetCurrentMesh(mesh, FALSE);
}

} // namespace

ZMObjectDeclaration *LevelOfDetailDeclaration() {
    return DeclareBlock(
        {"Level Of Detail", ZMGUID(0x21465f42, 0x194c71a1),
         "Chooses the mesh with the appropriate level of detail according to the distance of the "
         "camera to the object.",
         kCategory, ZMCID_3DOBJECT, CreateLevelOfDetailPrototype});
}

ZMObjectDeclaration *SetProgressiveMeshOptionsDeclaration() {
    return DeclareBlock({"Set Progressive Mesh Options", ZMGUID(0x10357830, 0x18099a52),
                         "Sets the options of the progressive mesh.", kCategory, ZMCID_MESH,
                         CreateSetProgressiveMeshOptionsPrototype});
}

int ZMLevelOfDetail(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // "Off" is looked at first and wins when both inputs are active. Returning ZMBR_OK, not
    // ZMBR_ACTIVATENEXTFRAME, is what ends the per-frame run.
    if (block->IsInputActive(kOff)) {
        block->ActivateInput(kOff, FALSE);
        block->ActivateOutput(kOff);
        return ZMBR_OK;
    }
    // "On" is not tested: the block also arrives here on the frames it asked for itself, when no
    // input need be active. "Exit On" is thus activated on each of those frames.
    block->ActivateInput(kOn, FALSE);
    block->ActivateOutput(kOn);
    // Both distances are read anew on every run, so changes to the inputs take effect while the
    // block is on.
    const float nearest = ReadInput(block, kDistanceMin, 100.0f);
    const float farthest = ReadInput(block, kDistanceMax, 1000.0f);
    ChooseByDistance(iContext, TargetEntity(block), nearest, farthest);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMSetProgressiveMeshOptions(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = ZMMesh::Cast(block->GetTarget());
    // Without a mesh as target the block ends before PassOn.
    if (!mesh)
        return ZMBR_OK;
    PassOn(block);
    // The progressive mesh is created or destroyed before the geomorph options are set, and those
    // are set in both cases. An input that cannot be read counts as its prototype default.
    if (ReadInput<BOOL>(block, kActive, TRUE))
        mesh->CreatePM();
    else
        mesh->DestroyPM();
    mesh->EnablePMGeoMorph(ReadInput<BOOL>(block, kGeoMorph, FALSE));
    mesh->SetPMGeoMorphStep(ReadInput(block, kGeoMorphSteps, 0));
    return ZMBR_OK;
}

} // namespace Meshes
