// The deformers that move each vertex by its own position or index:
// "Noise", "Sine Deform" and "Vertex Translate".

#include "blocks/meshes/Deformation_internal.h"
#include "blocks/meshes/PerlinNoise.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Meshes {
namespace {

// Defines three mesh-moving blocks and the code they run. A declaration names a prototype factory,
// and the prototype names the run function. That function finds the target's mesh, may first put
// back its undeformed vertices, writes new positions through ModifierPositions, then tells the
// mesh and fires the output. Sine Deform also carries a time from run to run in a block local,
// while Vertex Translate restores only when its Reset input is triggered. Inputs, locals and pins
// are addressed by index, so the enums must keep the order of the prototype lists.
constexpr const char *kDeformation = "Mesh Modifications/Deformation";
constexpr const char *kLocalDeformation = "Mesh Modifications/Local Deformation";
constexpr ZMDWORD kDeformerFlags = 0x00040000;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

enum NoiseInput { kSeed, kScale, kNoiseAxis, kNoiseReset };
enum SineInput { kDeformAxis, kMagnitude, kWaveLength, kSineReset };
// The time takes local 0 here, so the vertex buffer is local 1. The other two blocks have the
// buffer as their sole local and pass index 0 for it.
enum SineLocal { kTime, kSineCopy };
enum TranslatePin { kIn, kReset };
enum TranslateInput { kStart, kCount, kTranslation, kReferential };

ZMERROR CreateNoisePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Noise",
                          {"In"},
                          {"Out"},
                          {{kInput, "Seed", GUID_FLOAT, "0.1"},
                           {kInput, "Scale", GUID_FLOAT, "50.0"},
                           {kInput, "Axis", GUID_VECTOR, "0.1,0,0"},
                           {kInput, "Reset Mesh", GUID_BOOL, "TRUE"},
                           {kLocal, "data", GUID_VOIDBUF}},
                          kDeformerFlags,
                          ZMNoise,
                          DeformerCallback},
                         oPrototype);
}

ZMERROR CreateSineDeformPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Sine Deform",
                          {"In"},
                          {"Out"},
                          {{kInput, "Deform Axis", GUID_VECTOR, "1,1,1"},
                           {kInput, "Magnitude", GUID_FLOAT, "1"},
                           {kInput, "Wave Length", GUID_FLOAT, "1"},
                           {kInput, "Reset Mesh", GUID_BOOL, "TRUE"},
                           {kLocal, "Time", GUID_FLOAT},
                           {kLocal, "Vertex Array", GUID_VOIDBUF}},
                          kDeformerFlags,
                          ZMSineDeform,
                          SineDeformCallback},
                         oPrototype);
}

ZMERROR CreateVertexTranslatePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Vertex Translate",
                          {"In", "Reset"},
                          {"Out"},
                          {{kInput, "Vertex Start Index", GUID_INT, "0"},
                           {kInput, "Vertex Count", GUID_INT, "1"},
                           {kInput, "Translation Vector", GUID_VECTOR, "0,0,0"},
                           {kInput, "Translation Referential", GUID_3DENTITY},
                           {kLocal, "Vertex Array", GUID_VOIDBUF}},
                          kDeformerFlags,
                          ZMVertexTranslate,
                          DeformerCallback},
                         oPrototype);
}

// Older compositions feed the seed from an integer.
float ReadSeed(ZMBehavior *iBlock) {
    const ZMParameterIn *input = iBlock->GetInputParameter(kSeed);
    if (input && input->GetGUID() == GUID_INT)
        return float(ReadInput(iBlock, kSeed, 0));
    return ReadInput(iBlock, kSeed, 0.1f);
}

void AddNoise(const ModifierPositions &iPositions, float iSeed, float iScale, const YxVector &iAmplitude) {
    for (int i = 0; i < iPositions.Count(); ++i) {
        YxVector &v = iPositions[i];
        const float x = v.x * iScale + 0.5f;
        const float y = v.y * iScale + 0.5f;
        const float z = v.z * iScale + 0.5f;
        v.x += iAmplitude.x * PerlinNoise3(y, z, iSeed);
        v.y += iAmplitude.y * PerlinNoise3(x, z, iSeed);
        v.z += iAmplitude.z * PerlinNoise3(x, y, iSeed);
    }
}

// Scales a component by a factor that depends on its own value, within 1 ± |magnitude × axis[k]|.
// A coordinate of 0 therefore stays at 0. With magnitude 0.5, axis 1 and phase 0, a coordinate of
// 1 becomes 1 + 0.5 × cos(1), about 1.27.
void AddWave(const ModifierPositions &iPositions, const YxVector &iAxis, float iMagnitude, float iPhase) {
    for (int i = 0; i < iPositions.Count(); ++i) {
        YxVector &v = iPositions[i];
        for (int k = 0; k < 3; ++k)
            v[k] *= 1 + iMagnitude * iAxis[k] * std::cos(iPhase + v[k]);
    }
}

// The translation in the target's frame; the referential's (the world's
// when none is given) as read.
YxVector TranslationInTarget(ZMBehavior *iBlock, ZM3dEntity *iTarget) {
    YxVector translation = ReadInput(iBlock, kTranslation, YxVector(0, 0, 0));
    ZM3dEntity *referential = InputEntity(iBlock, kReferential);
    // A null referential also differs from the target and takes the conversion, from world space.
    // Only a vector already given in the target's own frame skips it.
    if (referential != iTarget) {
        const YxVector given = translation;
        iTarget->InverseTransformVector(&translation, &given, referential);
    }
    return translation;
}

// Whether the vertices were moved; false with the error reported.
bool Translate(ZMBehavior *iBlock, ZM3dEntity *iTarget, ZMMesh *iMesh) {
    const YxVector translation = TranslationInTarget(iBlock, iTarget);
    const int start = ReadInput(iBlock, kStart, 0);
    const int count = ReadInput(iBlock, kCount, 1);
    const ModifierPositions positions(iMesh);
    // The sum is made in 64 bits because start 1 with count 0x7FFFFFFF would overflow an int. Once
    // the check has passed, start + count fits an int and the loop below may use it. The check
    // precedes the first write, so a refused range moves nothing.
    if (start < 0 || std::int64_t(start) + count > positions.Count()) {
        iBlock->GetContext()->OutputToConsole("Bad vertices number...", TRUE);
        return false;
    }
    for (int i = start; i < start + count; ++i)
        positions[i] += translation;
    iBlock->ActivateInput(kIn, FALSE);
    return true;
}

} // namespace

ZMObjectDeclaration *NoiseDeclaration() {
    return DeclareDeformer({"Noise", ZMGUID(0x3918083f, 0x77d70f5c),
                            "Displaces the vertices of the mesh with a random vector.", kDeformation,
                            ZMCID_3DOBJECT, CreateNoisePrototype, kSceneResetVersion},
                           false);
}

ZMObjectDeclaration *SineDeformDeclaration() {
    return DeclareDeformer({"Sine Deform", ZMGUID(0x45123704, 0x72f25769),
                            "Applies a time-dependent sinusoidal deformation to each vertice of the mesh.",
                            kDeformation, ZMCID_3DOBJECT, CreateSineDeformPrototype, kSceneResetVersion},
                           true);
}

ZMObjectDeclaration *VertexTranslateDeclaration() {
    return DeclareDeformer({"Vertex Translate", ZMGUID(0x08032ebc, 0x791960c9),
                            "Translates one or more vertices of the current mesh.", kLocalDeformation,
                            ZMCID_3DOBJECT, CreateVertexTranslatePrototype, kSceneResetVersion},
                           true);
}

int ZMNoise(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_OK;
    // A seed input of 37 becomes 0.37. It goes to the noise as it is, without the scale and offset
    // that the vertex coordinates get.
    const float seed = ReadSeed(block) * 0.01f;
    const float scale = ReadInput(block, kScale, 50.0f);
    const YxVector amplitude = ReadInput(block, kNoiseAxis, YxVector(0.1f, 0, 0));
    // Must come before the noise is added. With the reset off, a run adds its displacement to that
    // of the run before.
    if (ReadInput<BOOL>(block, kNoiseReset, TRUE))
        ResetMesh(iContext, block, mesh, 0);
    AddNoise(ModifierPositions(mesh), seed, scale, amplitude);
    mesh->ModifierVertexMove(TRUE, TRUE);
    PassOn(block);
    return ZMBR_OK;
}

// Deforms with the stored time first and advances it afterwards, so a run that starts at time 0
// uses phase 0. A target without a mesh gives an error here, whereas ZMNoise answers ZMBR_OK.
int ZMSineDeform(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_TARGETERROR;
    float time = ReadLocal(block, kTime, 0.0f);
    const YxVector axis = ReadInput(block, kDeformAxis, YxVector(1, 1, 1));
    const float magnitude = ReadInput(block, kMagnitude, 1.0f);
    const float waveLength = ReadInput(block, kWaveLength, 1.0f);
    if (ReadInput<BOOL>(block, kSineReset, TRUE))
        ResetMesh(iContext, block, mesh, kSineCopy, true);
    AddWave(ModifierPositions(mesh), axis, magnitude, waveLength * time);
    // DeltaTime is in milliseconds and the stored time in seconds: a frame of 20 adds 0.02.
    time += iContext.DeltaTime * 0.001f;
    // Taking off 2π / waveLength lowers the phase by exactly one turn, so the wave does not jump
    // and the time stays small. A wave length of 0 makes the product 0, so the division is not
    // reached.
    if (waveLength * time > kTwoPi)
        time -= kTwoPi / waveLength;
    WriteLocal(block, kTime, time);
    mesh->ModifierVertexMove(TRUE, TRUE);
    PassOn(block);
    return ZMBR_OK;
}

int ZMVertexTranslate(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *target = TargetEntity(block);
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_TARGETERROR;
    // Reset is looked at first, so a run with both inputs active restores and does not translate.
    if (block->IsInputActive(kReset)) {
        // Blocks older than kSceneResetVersion restore from the vertex copy in their local 0. If
        // that fails, the run ends without notifying the mesh or firing the output.
        if (block->GetVersion() >= kSceneResetVersion)
            ResetMesh(iContext, block, mesh, 0);
        else if (!RestoreVertexCopy(block, mesh, 0))
            return ZMBR_OK;
        block->ActivateInput(kReset, FALSE);
    } else if (!Translate(block, target, mesh)) {
        return ZMBR_PARAMETERERROR;
    }
    mesh->ModifierVertexMove(TRUE, FALSE);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

} // namespace Meshes
