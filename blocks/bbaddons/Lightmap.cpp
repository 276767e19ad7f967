// "Static Lightmap" and "Lightmap": the front ends of the lightmap generator.
// The first turns the computed lightmaps into new static objects; the second
// keeps them, draws them over the receivers while it is on and keeps them
// with the composition.

#include "blocks/bbaddons/BBAddons_internal.h"
#include "blocks/bbaddons/ZMLightmapGenerator.h"
#include "blocks/common/BlockRecords.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderClassIds.h"

#include <cmath>

namespace BBAddons {
namespace {

// Gathers receivers, occluders, lights and quality values from the block's inputs and hands them
// to a generator owned by that block. Both blocks share one compute routine: the static one builds
// objects from the result and clears the generator, the other keeps the result and attaches its
// drawing on each frame it stays active. The callbacks tie the generator's life to the block's
// and, for the second block, move results through a state chunk around saving and loading. Compute
// and drawing do nothing without a generator, so the creation or load message has to come first.
enum Parameter {
    kReceivers,
    kOccluders,
    kLights,
    kResolution,
    kSupersampling,
    kBlurPass,
    kThreshold,
    kOpacity
};
// The values also number the outputs, since the same constants go to TakeInput and ActivateOutput.
// Inputs and exits in the prototype must keep this order.
enum LightmapInput { kOn, kOff, kGenerate };
// Locals and settings share one numbering, in the order the prototypes push them. The static block
// has one local, so its setting is 1; the other has two, so its settings run from 2 to 4.
constexpr int kGeneratorLocal = 0;
constexpr int kChunkLocal = 1;
constexpr int kStaticTimeSetting = 1;
constexpr int kSaveSetting = 2;
constexpr int kShowPolygonsSetting = 3;
constexpr int kLightmapTimeSetting = 4;

constexpr float kResolutionFallback = 4.0f;
constexpr float kThresholdFallback = 0.5f;

// Each block's own generator; the local keeps only its address.
BlockRecords<ZMLightmapGenerator> g_Generators;

ZMLightmapGenerator *Generator(ZMBehavior *iBlock) {
    return g_Generators.Of(iBlock);
}

void DestroyGenerator(ZMBehavior *iBlock) {
    g_Generators.Free(iBlock, kGeneratorLocal);
}

// A held generator goes first: a second creation or load message leaks nothing.
ZMLightmapGenerator *NewGenerator(const ZMBehaviorContext &iContext) {
    return g_Generators.New(iContext.Behavior, kGeneratorLocal, iContext.Context);
}

// The local's data holds a pointer to the chunk, hence the double indirection. Use it for
// "Lightmap" alone: in the static block, position 1 is the computation time setting.
ZMStateChunk *Chunk(ZMBehavior *iBlock) {
    auto **held = static_cast<ZMStateChunk **>(iBlock->GetLocalParameterReadDataPtr(kChunkLocal));
    return held ? *held : nullptr;
}

ZMGroup *GroupInput(ZMBehavior *iBlock, int iPosition) {
    return dynamic_cast<ZMGroup *>(iBlock->GetInputParameterObject(iPosition));
}

float ClockOf(ZMContext *iContext) {
    ZMTimeManager *time = iContext->GetTimeManager();
    // Without a time manager both readings are 0, and the reported time is 0 as well.
    return time ? time->GetMainClock() : 0.0f;
}

// Reads the parameters, computes and, for "Static Lightmap", builds the static objects.
void Compute(const ZMBehaviorContext &iContext, bool iStatic, int iTimeSetting) {
    ZMBehavior *block = iContext.Behavior;
    ZMContext *context = iContext.Context;
    const float t0 = ClockOf(context);
    const float resolution = ReadInput(block, kResolution, kResolutionFallback);
    // Values below 1 are raised to 1, so 0 or -3 means a single sample.
    const int supersampling = std::max(ReadInput(block, kSupersampling, 1), 1);
    const int blurPasses = ReadInput(block, kBlurPass, 0);
    // The generator takes the threshold as a cosine, so a larger angle gives a smaller number: 0.5
    // becomes about 0.878.
    const float threshold = std::cos(ReadInput(block, kThreshold, kThresholdFallback));
    if (ZMLightmapGenerator *generator = Generator(block)) {
        // The three groups are set anew before each computation, so it works from the current
        // inputs and not from those of an earlier run.
        generator->SetReceivers(GroupInput(block, kReceivers), 0, -1);
        generator->SetOccluders(GroupInput(block, kOccluders));
        generator->SetLights(GroupInput(block, kLights));
        generator->Compute(resolution, threshold, supersampling, blurPasses);
        // The static block clears the generator once its objects are built. The other block must
        // not, because drawing and saving still need the result.
        if (iStatic) {
            generator->BuildStaticObjects(context);
            generator->Clear(FALSE);
        }
    }
    // Taken after the objects are built, so for the static block the time covers both the
    // computation and the building.
    const float t1 = ClockOf(context);
    if (ReadLocal<BOOL>(block, iTimeSetting, TRUE))
        context->OutputToConsoleEx("Time : %f", double(t1 - t0));
}

} // namespace

void ZMStaticLightmapCompute(const ZMBehaviorContext &iContext) {
    Compute(iContext, true, kStaticTimeSetting);
}

void ZMLightmapCompute(const ZMBehaviorContext &iContext) {
    Compute(iContext, false, kLightmapTimeSetting);
}

int ZMStaticLightmap(const ZMBehaviorContext &iContext) {
    PassOn(iContext.Behavior);
    ZMStaticLightmapCompute(iContext);
    return ZMBR_OK;
}

int ZMLightmap(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Generate comes first so that an On in the same frame draws the new lightmaps. Generate alone
    // falls through as well: the block then draws and stays active until Off. With Off in the same
    // frame the result is computed and kept but not attached.
    if (TakeInput(block, kGenerate)) {
        block->ActivateOutput(kGenerate);
        ZMLightmapCompute(iContext);
    }
    if (TakeInput(block, kOff)) {
        block->ActivateOutput(kOff);
        return ZMBR_OK;
    }
    if (TakeInput(block, kOn))
        block->ActivateOutput(kOn);
    if (ZMLightmapGenerator *generator = Generator(block)) {
        // Setting and opacity are read on each active frame, so a change shows without a new
        // computation.
        generator->m_ShowPolygons = ReadLocal<BOOL>(block, kShowPolygonsSetting, FALSE) ? 1 : 0;
        const YxColor opacity = ReadInput(block, kOpacity, YxColor(1.0f, 1.0f, 1.0f, 1.0f));
        generator->m_Opacity = opacity.GetRGBA();
        generator->AttachDrawing();
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMStaticLightmapCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        NewGenerator(iContext);
        break;
    // Detaching already frees the generator here, since the static objects have been built by then
    // and nothing more is drawn from it. "Lightmap" only stops drawing at that point and keeps its
    // results until deletion.
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_DELETE:
        DestroyGenerator(iContext.Behavior);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

int ZMLightmapCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Fetched before the switch, so it is the generator from before the message. Creation and load
    // replace it; those cases must use what NewGenerator returns, not this pointer.
    ZMLightmapGenerator *generator = Generator(block);
    ZMStateChunk *chunk = Chunk(block);
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
        NewGenerator(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // The results are read into the new generator before the chunk is emptied; the other order
        // would lose them.
        NewGenerator(iContext)->LoadResults(chunk);
        if (chunk)
            chunk->Clear();
        break;
    case ZMBEHAVIOR_CALLBACK_PRESAVE:
        if (!generator)
            break;
        // With the setting off, the textures are marked private for the duration of the save
        // instead of writing results to the chunk.
        if (ReadLocal<BOOL>(block, kSaveSetting, TRUE))
            generator->SaveResults(chunk);
        else
            generator->SetTexturesPrivate(TRUE);
        break;
    case ZMBEHAVIOR_CALLBACK_POSTSAVE:
        // Undoes the private mark whichever way the save went, and the chunk is emptied because it
        // is needed only between the two save messages.
        if (generator)
            generator->SetTexturesPrivate(FALSE);
        if (chunk)
            chunk->Clear();
        break;
    case ZMBEHAVIOR_CALLBACK_DETACH:
        if (generator)
            generator->DetachDrawing();
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        DestroyGenerator(block);
        break;
    default:
        break;
    }
    return ZMERR_OK;
}

ZMObjectDeclaration *StaticLightmapDeclaration() {
    // The identifiers of the two blocks differ in the last digit alone; keep them distinct when
    // copying a declaration.
    return DeclareBlock({"Static Lightmap", ZMGUID(0x4a797d21, 0x214d37fa),
                         "Generates objects with lightmaps (textures containing lighting and shadows).",
                         "Lights/FX", ZMCID_BEOBJECT, CreateStaticLightmapPrototype});
}

ZMObjectDeclaration *LightmapDeclaration() {
    return DeclareBlock(
        {"Lightmap", ZMGUID(0x4a797d21, 0x214d37f9),
         "Calculates lightmaps (textures containing lighting and shadows) for a set of objects with "
         "a set of lights.",
         "Lights/FX", ZMCID_BEOBJECT, CreateLightmapPrototype});
}

namespace {

std::vector<ParameterDescription> ComputeParameters() {
    // Seven inputs in the order of the Parameter enum, from kReceivers to kThreshold. Both
    // prototypes start with them, so a new shared input also moves kOpacity.
    return {{kInput, "Receiving Objects", GUID_GROUP},
            {kInput, "Occluder Objects", GUID_GROUP},
            {kInput, "Lights", GUID_GROUP},
            {kInput, "LightMap Resolution", GUID_FLOAT, "1"},
            {kInput, "Supersampling", GUID_INT, "1"},
            {kInput, "Blur Pass", GUID_INT, "0"},
            {kInput, "Threshold", GUID_ANGLE, "0:10"}};
}

} // namespace

ZMERROR CreateStaticLightmapPrototype(ZMBehaviorPrototype **oPrototype) {
    std::vector<ParameterDescription> parameters = ComputeParameters();
    // The pointer comes before the setting: it must be local 0 for the generator, which leaves 1
    // for the time setting.
    parameters.push_back({kLocal, nullptr, GUID_POINTER});
    parameters.push_back({kSetting, "Display Computation Time", GUID_BOOL, "TRUE"});
    return MakePrototype(
        {"Static Lightmap", {"In"}, {"Out"}, parameters, 0, ZMStaticLightmap, ZMStaticLightmapCallback},
        oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMERROR CreateLightmapPrototype(ZMBehaviorPrototype **oPrototype) {
    std::vector<ParameterDescription> parameters = ComputeParameters();
    // Must directly follow the shared inputs to become input 7, kOpacity. After it the push order
    // gives generator 0, chunk 1, save 2, polygons 3 and time 4.
    parameters.push_back({kInput, "Opacity", GUID_COLOR, "255,255,255,255"});
    parameters.push_back({kLocal, nullptr, GUID_POINTER});
    parameters.push_back({kLocal, nullptr, GUID_STATECHUNK});
    parameters.push_back({kSetting, "Save", GUID_BOOL, "TRUE"});
    parameters.push_back({kSetting, "Show Polygons", GUID_BOOL, "FALSE"});
    parameters.push_back({kSetting, "Display Computation Time", GUID_BOOL, "TRUE"});
    return MakePrototype({"Lightmap",
                          {"On", "Off", "Generate"},
                          {"Exit On", "Exit Off", "Exit Generate"},
                          parameters,
                          0,
                          ZMLightmap,
                          ZMLightmapCallback},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace BBAddons
