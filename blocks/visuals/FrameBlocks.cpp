// Blocks that deal with the frame as a whole: the render context's options,
// the engine's statistics, the frame rate and a score drawn after the scene.

#include "blocks/visuals/FrameBlocks_internal.h"
#include "blocks/visuals/VisualsLibrary.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMSprite.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Visuals {

namespace {

using RenderContext = ZM2_3D::ZMRenderContext;

// Gives null both for a null context and for one that is not the 3D engine's class, so callers
// test the result before using it.
RenderContext *RenderOf(ZMRenderContext *iContext) {
    return dynamic_cast<RenderContext *>(iContext);
}

// ---- "Set Render Options"

constexpr ZMDWORD kUseCameraRatio = 8;
// Positions of the input parameters, in the order of the prototype's rows; a row moved there must
// move here too, since ZMSetRenderOptions reads by these numbers.
enum { kOptions, kShadeMode, kUseTextures, kWireframe };

ZMERROR CreateSetRenderOptionsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Render Options",
                          {"In"},
                          {"Out"},
                          {{kInput, "Render Options", GUID_RENDEROPTIONS,
                            "Background Sprites,Foreground Sprites,Use Camera Ratio,Clear ZBuffer,Clear Back "
                            "Buffer,Clear Stencil Buffer,Buffer Swapping,Clear Only Viewport"},
                           {kInput, "Global Shade Mode", GUID_SHADEMODE, "Material Default"},
                           {kInput, "Use Textures", GUID_BOOL, "TRUE"},
                           {kInput, "Add Wireframe Layer", GUID_BOOL, "FALSE"}},
                          0,
                          ZMSetRenderOptions},
                         oPrototype);
}

// ---- "Statistics"

enum { kOn, kOff };
// Each exit has the number of its input. The Display Score block uses both enumerations as well,
// so a change of order here alters two blocks.
enum { kExitOn, kExitOff };
// These double as local parameter positions: SettingBits passes the value straight to ReadLocal,
// so the order has to stay that of the kSetting rows in the Statistics prototype.
enum Setting { kFrameRateSetting, kGeneralTime, kBehavioral, kRendering, kVideoMemory };

// One output parameter: the setting whose flag (or boolean, for bit 0)
// enables it and where its value comes from.
enum Source { kProfileTime, kProfileCount, kRenderCount, kVideo };
// The render counts, in the order of their outputs.
enum RenderCount { kFaces, kLines, kPoints, kObjects, kVertices };
// A row's place in the table decides its output: row i feeds output i + 1. The profile index need
// not follow that order. Row 6, for instance, has bit 64 and index 5, so output 7, "Total Behavior
// Time", takes profile value 5, while rows 4 and 5 take values 6 and 7.
struct StatisticOutput {
    Setting setting;
    ZMDWORD bit;
    Source source;
    // Its meaning depends on the source: a slot of the profile's values, a RenderCount, or a case
    // number of WriteVideoStatistic.
    int index;
};
// Output parameters 1 to 24, in order; the frame rate (output 0) is apart.
// Profile values: 1 interface, 2 processing, 3 rendering, 4 parametric
// operations, 5 total behavior, 6 animation, 7 IK, 8 behavior execution, 9
// to 13 the behavioral counts.
constexpr StatisticOutput kOutputs[] = {
    {kGeneralTime, 1, kProfileTime, 1},
    {kGeneralTime, 2, kProfileTime, 2},
    {kGeneralTime, 4, kProfileTime, 3},
    {kGeneralTime, 8, kProfileTime, 4},
    {kGeneralTime, 16, kProfileTime, 6},
    {kGeneralTime, 32, kProfileTime, 7},
    {kGeneralTime, 64, kProfileTime, 5},
    {kGeneralTime, 128, kProfileTime, 8},
    {kBehavioral, 1, kProfileCount, 9},
    {kBehavioral, 2, kProfileCount, 10},
    {kBehavioral, 4, kProfileCount, 11},
    {kBehavioral, 8, kProfileCount, 12},
    {kBehavioral, 16, kProfileCount, 13},
    {kRendering, 1, kRenderCount, kFaces},
    {kRendering, 2, kRenderCount, kLines},
    {kRendering, 4, kRenderCount, kPoints},
    {kRendering, 8, kRenderCount, kObjects},
    {kRendering, 16, kRenderCount, kVertices},
    {kVideoMemory, 1, kVideo, 0},
    {kVideoMemory, 2, kVideo, 1},
    {kVideoMemory, 4, kVideo, 2},
    {kVideoMemory, 8, kVideo, 3},
    {kVideoMemory, 16, kVideo, 4},
    {kVideoMemory, 32, kVideo, 5},
};

// The outputs must stay in step with kOutputs, and their types with what WriteStatistic writes:
// times and sizes are floats, counts are ints. A new statistic needs a flag name in its setting,
// an output here and a row at the same place in the table.
ZMERROR CreateStatisticsPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Statistics",
         {"On", "Off"},
         {"Exit On", "Exit Off"},
         {{kSetting, "Frame Rate", GUID_BOOL, "TRUE"},
          {kSetting, "General Time", ZM_GENERALTIMESTATISTICS_GUID,
           "Interface,Processing,Rendering,Parametric Operation,Animation Management,IK Management,Total "
           "Behavior,Behavior Execution"},
          {kSetting, "Behavioral", ZM_BEHAVIORALSTATISTICS_GUID,
           "Active Objects Executed,Behaviors Executed,Building Blocks Executed,Links Parsed,Links Delayed"},
          {kSetting, "Rendering", ZM_RENDERALSTATISTICS_GUID,
           "Faces Drawn,Lines Drawn,Points Drawn,Objects Drawn,Vertices Processed"},
          {kSetting, "Video Memory", ZM_VIDEOMEMORYSTATISTICS_GUID,
           "Nb Textures,Textures Size,Nb Sprites,Sprites Size,Total Video Memory,Rendering Buffers"},
          {kOutput, "Frame Rate", GUID_FLOAT},
          {kOutput, "Interface Time", GUID_TIME},
          {kOutput, "Processing Time", GUID_TIME},
          {kOutput, "Rendering Time", GUID_TIME},
          {kOutput, "Parametric operations Time", GUID_TIME},
          {kOutput, "Animation Management Time", GUID_TIME},
          {kOutput, "IK Management Time", GUID_TIME},
          {kOutput, "Total Behavior Time", GUID_TIME},
          {kOutput, "Behavior Execution Time", GUID_TIME},
          {kOutput, "Active Object Executed", GUID_INT},
          {kOutput, "Behaviors Executed", GUID_INT},
          {kOutput, "Building Block Executed", GUID_INT},
          {kOutput, "Links Parsed", GUID_INT},
          {kOutput, "Links Delayed", GUID_INT},
          {kOutput, "Faces Drawn", GUID_INT},
          {kOutput, "Lines Drawn", GUID_INT},
          {kOutput, "Points Drawn", GUID_INT},
          {kOutput, "Objects Drawn", GUID_INT},
          {kOutput, "Vertices Processed", GUID_INT},
          {kOutput, "Nb Textures", GUID_INT},
          {kOutput, "Textures Size", GUID_FLOAT},
          {kOutput, "Nb Sprites", GUID_INT},
          {kOutput, "Sprites Size", GUID_FLOAT},
          {kOutput, "Total Video Memory", GUID_INT},
          {kOutput, "Rendering Buffers Memory", GUID_FLOAT}},
         0,
         ZMStatistics,
         ZMStatisticsCallback,
         0xa00},
        oPrototype);
}

// The fallback of 0 means that a group whose flags can't be read has none of its outputs enabled
// or written. The frame rate setting is a boolean and is read apart from this.
ZMDWORD SettingBits(ZMBehavior *iBlock, Setting iSetting) {
    return ReadLocal<ZMDWORD>(iBlock, iSetting, 0);
}

// The type of the field chosen is the type written, so it has to match the output declared in the
// prototype: the counts and the total memory as int, the texture, sprite and buffer sizes as
// float. Index 5, the last of the table's video rows, is served by the default case.
void WriteVideoStatistic(ZMBehavior *iBlock, int iOutput, int iIndex, const ZMVideoMemoryStats &iVideo) {
    switch (iIndex) {
    case 0:
        return WriteOutput(iBlock, iOutput, iVideo.textureCount);
    case 1:
        return WriteOutput(iBlock, iOutput, iVideo.textureBytes);
    case 2:
        return WriteOutput(iBlock, iOutput, iVideo.spriteCount);
    case 3:
        return WriteOutput(iBlock, iOutput, iVideo.spriteBytes);
    case 4:
        return WriteOutput(iBlock, iOutput, iVideo.totalVideoMemory);
    default:
        return WriteOutput(iBlock, iOutput, iVideo.renderingBuffers);
    }
}

// The counters are cast to int because their outputs are declared as GUID_INT. kVertices has no
// case of its own and falls to the default.
int RenderCountOf(const ZM2_3D::ZMRenderStats &iRender, int iIndex) {
    switch (iIndex) {
    case kFaces:
        return int(iRender.Drawn.Triangles);
    case kLines:
        return int(iRender.Drawn.Lines);
    case kPoints:
        return int(iRender.Drawn.Points);
    case kObjects:
        return int(iRender.ObjectsDrawn);
    default:
        return int(iRender.Drawn.Vertices);
    }
}

// The figures the outputs are written from, all of the previous frame.
struct StatisticSources {
    // Slot 0 holds the frame's duration in milliseconds, from which ZMStatistics derives the frame
    // rate; the other slots are reached through the table's indices.
    ZMProfileStats profile;
    ZM2_3D::ZMRenderStats render;
    ZMVideoMemoryStats video;
};

// Writes one output and does not look at the settings: ZMStatistics has already tested the row's
// bit before it calls this.
void WriteStatistic(ZMBehavior *iBlock, int iOutput, const StatisticOutput &iStat,
                    const StatisticSources &iSources) {
    const float *profile = iSources.profile.values;
    if (iStat.source == kProfileTime) {
        WriteOutput(iBlock, iOutput, profile[iStat.index]);
    } else if (iStat.source == kProfileCount) {
        // Counts are kept as 32-bit integers in the profile's slots.
        int count = 0;
        // The bytes are copied, not converted. A count of 3 stored in a float slot reads as about
        // 4.2e-45 when taken as a float, and a cast of that to int would give 0. The copy relies
        // on int and float having the same size.
        std::memcpy(&count, &profile[iStat.index], sizeof(count));
        WriteOutput(iBlock, iOutput, count);
    } else if (iStat.source == kRenderCount) {
        WriteOutput(iBlock, iOutput, RenderCountOf(iSources.render, iStat.index));
    } else {
        WriteVideoStatistic(iBlock, iOutput, iStat.index, iSources.video);
    }
}

// ---- "FPS"

ZMERROR CreateFPSPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"FPS", {"In"}, {"Out"}, {{kOutput, "Fps", GUID_FLOAT}}, 0, ZMFPS, nullptr, 0xFFFFFFFF, 4},
        oPrototype);
}

// ---- "Display Score"

enum { kX, kY, kScore };
constexpr int kDigits = 10;
// Locals 0 to 9 hold the sprites of the digits, so the flag takes the next position, 10. It tells
// whether FindDigits has found the whole set.
constexpr int kActive = kDigits;
// Longer names are cut to this length before the search, so a '0' beyond it is not found.
constexpr int kMaxSpriteName = 255;

// Settings and locals share one numbering, which lets a digit serve directly as the position of
// its sprite: "Number 0" is local 0 and the loop adds locals 1 to 9.
ZMERROR CreateDisplayScorePrototype(ZMBehaviorPrototype **oPrototype) {
    std::vector<ParameterDescription> parameters = {{kInput, "X", GUID_INT, "0"},
                                                    {kInput, "Y", GUID_INT, "0"},
                                                    {kInput, "Score", GUID_INT, "0"},
                                                    {kSetting, "Number 0", GUID_SPRITE}};
    for (int digit = 1; digit < kDigits; ++digit)
        parameters.push_back({kLocal, "DisplayScore", GUID_SPRITE});
    // Has to come after the nine digit locals, as kActive expects it at position 10.
    parameters.push_back({kLocal, "Active", GUID_BOOL, "FALSE"});
    return MakePrototype({"Display Score",
                          {"On", "Off"},
                          {"Exit On", "Exit Off"},
                          parameters,
                          0,
                          ZMDisplayScore,
                          ZMDisplayScoreCallback,
                          0xFFFFFFFF,
                          4},
                         oPrototype);
}

// The block travels as its id: a drawing left behind by a deleted block finds nothing.
void *ScoreArgument(ZMBehavior *iBlock) {
    // Adding and removing the drawing both go through here, so that the removal names the same
    // function and argument pair as the registration. DisplayScoreRender turns the value back into
    // an id.
    return reinterpret_cast<void *>(uintptr_t(iBlock->GetID()));
}

// Reads score and position at each drawing, so a changed input shows without a new "On". With X at
// 100 and sprites 16 wide, a score of 305 draws its digits at 100, 116 and 132.
void DisplayScoreRender(ZMRenderContext *iRenderContext, ZMRenderObject *, void *iArgument) {
    auto *block = iRenderContext ? dynamic_cast<ZMBehavior *>(iRenderContext->ZMGetObject(
                                       ZM_ID(reinterpret_cast<uintptr_t>(iArgument))))
                                 : nullptr;
    RenderContext *render = RenderOf(iRenderContext);
    if (!block || !render)
        return;
    // A negative score is shown as 0. Its minus sign would otherwise reach the loop below, where
    // '-' less '0' is -3, which is no sprite's position.
    const int score = std::max(0, ReadInput<int>(block, kScore, 0));
    int x = ReadInput<int>(block, kX, 0);
    const int y = ReadInput<int>(block, kY, 0);
    // The largest int, 2147483647, takes ten digits and a terminator, so 16 characters are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", score);
    for (const char *c = text; *c; ++c) {
        // The character gives the local's position: '7' less '0' is 7, where FindDigits stored the
        // sprite of 7.
        auto *digit = dynamic_cast<ZM2dEntity *>(block->GetLocalParameterObject(*c - '0'));
        // A sprite that is gone ends the drawing here; digits to its left have already been drawn.
        if (!digit)
            return;
        // One sprite serves every occurrence of its digit, so it must be placed immediately before
        // each Render. For a score of 11 the same sprite is moved and drawn twice.
        digit->SetPosition(Yx2DVector(float(x), float(y)), FALSE, FALSE);
        digit->Render(render);
        Yx2DVector size;
        digit->GetSize(size);
        // The advance is the sprite's own width cut to whole pixels, so digits may differ in
        // width; one 12.5 wide moves the next by 12.
        x += int(size.x);
    }
}

// The null test matters because RenderOfRun can come back empty, for instance when the player has
// no render context.
void AddScoreDrawing(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->AddPostRenderCallBack(DisplayScoreRender, ScoreArgument(iBlock), FALSE, FALSE);
}

// Must name the same function and argument as AddScoreDrawing, since these two are what identifies
// the drawing to remove.
void RemoveScoreDrawing(ZMRenderContext *iRender, ZMBehavior *iBlock) {
    if (iRender)
        iRender->RemovePostRenderCallBack(DisplayScoreRender, ScoreArgument(iBlock));
}

// Prefers the context of the current run and falls back on the player's when the run carries none.
// The result can still be null.
ZMRenderContext *RenderOfRun(const ZMBehaviorContext &iContext) {
    return iContext.MainRenderContext ? iContext.MainRenderContext
                                      : iContext.Context->GetPlayerRenderContext();
}

// Finds the sprites of the digits 1 to 9 from the name of the sprite of 0.
int FindDigits(ZMContext *iContext, ZMBehavior *iBlock) {
    // Local 0 is the "Number 0" setting, the one sprite the user chooses; the other nine are
    // derived from it.
    auto *zero = dynamic_cast<ZMObject *>(iBlock->GetLocalParameterObject(0));
    if (!zero)
        return ZMBR_PARAMETERERROR;
    // Hidden because DisplayScoreRender draws the digits itself; a visible sprite would also
    // appear with the scene, at whatever place it was last given.
    zero->Show(ZMHIDE);
    const std::string name = std::string(zero->GetName() ? zero->GetName() : "").substr(0, kMaxSpriteName);
    // The first '0' counts, and what follows it is not carried over: "Digit0" leads to "Digit1" up
    // to "Digit9", and "Num0_a" leads to "Num1".
    const size_t at = name.find('0');
    if (at == std::string::npos) {
        iContext->OutputToConsole("You didn't provide a valid sprite (0 in the name)", FALSE);
        return ZMBR_PARAMETERERROR;
    }
    for (int digit = 1; digit < kDigits; ++digit) {
        const std::string searched = name.substr(0, at) + char('0' + digit);
        ZMObject *sprite = iContext->GetObjectByNameAndClass(searched.c_str(), ZMCID_SPRITE);
        if (!sprite) {
            iContext->OutputToConsoleEx("You didn't provide sprite %s", searched.c_str());
            return ZMBR_PARAMETERERROR;
        }
        // Stored under the digit's own number, the position from which DisplayScoreRender fetches
        // it.
        iBlock->SetLocalParameterObject(digit, sprite);
        sprite->Show(ZMHIDE);
    }
    // Reached when all nine names have been found. The flag is what allows "On" and the script's
    // activation to register the drawing.
    WriteLocal<BOOL>(iBlock, kActive, TRUE);
    return ZMBR_OK;
}

} // namespace

ZMObjectDeclaration *SetRenderOptionsDeclaration() {
    return DeclareBlock({"Set Render Options", ZMGUID(0x4d586c55, 0x5250236a),
                         "Sets the flags of the render context.", "World Environments/Global", ZMCID_BEOBJECT,
                         CreateSetRenderOptionsPrototype, 5});
}

ZMObjectDeclaration *StatisticsDeclaration() {
    return DeclareBlock({"Statistics", ZMGUID(0x5fb70201, 0x65595af3),
                         "Returns the statistics of the system.", "Optimizations/System", ZMCID_BEOBJECT,
                         CreateStatisticsPrototype});
}

ZMObjectDeclaration *FPSDeclaration() {
    return DeclareBlock({"FPS", ZMGUID(0xa58a313a, 0xe7f8d32a), "Writes the frames per second to its output.",
                         "Visuals/Text", ZMCID_BEOBJECT, CreateFPSPrototype});
}

ZMObjectDeclaration *DisplayScoreDeclaration() {
    return DeclareBlock({"Display Score", ZMGUID(0x0fc45543, 0x55b012c3), "Displays a score in 2D.",
                         "Visuals/Text", ZMCID_BEOBJECT, CreateDisplayScorePrototype});
}

// Applies the four inputs once per activation. The view rectangle and projection are touched just
// when the camera ratio flag changes, so repeating the same options leaves them alone.
int ZMSetRenderOptions(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Comes before the test for a render context, so the script's flow goes on even when there is
    // nothing to set.
    PassOn(block);
    const ZMDWORD options = ReadInput<ZMDWORD>(block, kOptions, 255);
    const int shade = ReadInput<int>(block, kShadeMode, 4);
    const BOOL textures = ReadInput<BOOL>(block, kUseTextures, TRUE);
    const BOOL wireframe = ReadInput<BOOL>(block, kWireframe, FALSE);
    RenderContext *render = RenderOf(iContext.MainRenderContext);
    if (!render)
        return ZMBR_OK;
    // Has to be read before the new options are set, or a change of the camera ratio flag could
    // not be noticed.
    const ZMDWORD previous = render->GetRenderOptions();
    render->SetRenderOptions(options);
    render->SetRenderModeOverride(shade, textures, wireframe);
    const bool wasRatio = (previous & kUseCameraRatio) != 0;
    const bool isRatio = (options & kUseCameraRatio) != 0;
    // When the camera ratio is given up, the view is set to the whole context again, for instance
    // (0, 0, 800, 600) for a context of 800 by 600.
    if (wasRatio && !isRatio)
        render->SetViewRect(YxRect(0, 0, float(render->GetWidth()), float(render->GetHeight())));
    // Follows the change of view rectangle so that the projection is updated with the new one in
    // place. It is needed in both directions, also when the ratio is switched on and no rectangle
    // is set here.
    if (wasRatio != isRatio)
        render->UpdateProjection();
    return ZMBR_OK;
}

// Measures the player's render context, not the one of the current run. If there is none, counts
// and sizes are 0, while the total and the buffers keep what the caller's structure held;
// ZMStatistics passes a fresh one, where they are 0.
void ZMGetVideoMemoryStats(ZMContext *iContext, ZMVideoMemoryStats &oStats) {
    oStats.textureCount = oStats.spriteCount = 0;
    oStats.textureBytes = oStats.spriteBytes = 0;
    RenderContext *render = RenderOf(iContext->GetPlayerRenderContext());
    if (!render)
        return;
    render->GetSurfacesVideoMemoryOccupation(&oStats.textureCount, &oStats.spriteCount, &oStats.textureBytes,
                                             &oStats.spriteBytes);
    auto *renders = dynamic_cast<ZMRenderManager *>(iContext->GetRenderManager());
    if (!renders)
        return;
    const ZMDriverDesc *driver = renders->GetRenderDriverDescription(render->GetDriverIndex());
    // A driver without a description is reported as having 0 video memory.
    oStats.totalVideoMemory = driver ? int(driver->Caps2D.MaxVideoMemory) : 0;
    int colour = 0, depth = 0;
    render->GetPixelFormat(&colour, &depth);
    // Two colour buffers and one depth buffer, in bits. At 1920 by 1080 with 32 bits for each,
    // that is 2073600 * 96 = 199065600 bits, or 24883200 bytes after the shift. The first factor
    // is widened so the whole product is computed in 64 bits; 8192 by 4096 at the same depths
    // would already exceed a 32-bit int.
    const int64_t bits = int64_t(render->GetWidth()) * render->GetHeight() * (depth + 2 * colour);
    oStats.renderingBuffers = float(bits >> 3);
}

// "On" starts profiling and goes straight on to write the outputs; asking for the next frame then
// keeps the block running without further input. "Off" stops profiling and returns ZMBR_OK, which
// ends that cycle and leaves the outputs at their last values.
int ZMStatistics(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOn)) {
        block->ActivateOutput(kExitOn);
        iContext.Context->SetProfilingEnabled(TRUE);
    } else if (TakeInput(block, kOff)) {
        block->ActivateOutput(kExitOff);
        iContext.Context->SetProfilingEnabled(FALSE);
        return ZMBR_OK;
    }
    StatisticSources sources;
    iContext.Context->GetProfileStats(sources.profile);
    if (RenderContext *render = RenderOf(iContext.MainRenderContext))
        render->GetStats(&sources.render);
    ZMGetVideoMemoryStats(iContext.Context, sources.video);
    // A frame time of 0 would divide by zero, so the output then keeps its earlier value. The time
    // is in milliseconds: 16 gives 62.5 frames per second.
    if (ReadLocal<BOOL>(block, kFrameRateSetting, TRUE) && sources.profile.values[0] > 0)
        WriteOutput(block, 0, 1000.0f / sources.profile.values[0]);
    // The shift by one skips the frame rate at output 0. Row 13, bit 1 of the rendering flags,
    // thus writes output 14, "Faces Drawn".
    for (int i = 0; i < int(std::size(kOutputs)); ++i)
        if (SettingBits(block, kOutputs[i].setting) & kOutputs[i].bit)
            WriteStatistic(block, i + 1, kOutputs[i], sources);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Does the same for whichever message arrives. Its tests mirror those of ZMStatistics, so an
// output is enabled under the same setting that lets it be written; change both together.
int ZMStatisticsCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->EnableOutputParameter(0, ReadLocal<BOOL>(block, kFrameRateSetting, TRUE));
    for (int i = 0; i < int(std::size(kOutputs)); ++i)
        block->EnableOutputParameter(i + 1, (SettingBits(block, kOutputs[i].setting) & kOutputs[i].bit) != 0);
    return ZMBR_OK;
}

// Computes the rate from the last frame alone, without smoothing: 20 milliseconds give 50. With a
// time of 0 the output keeps its earlier value. It runs once per activation, so a script must
// trigger it each frame for a live figure.
int ZMFPS(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    if (iContext.DeltaTime > 0)
        WriteOutput(block, 0, 1000.0f / iContext.DeltaTime);
    return ZMBR_OK;
}

// Switches the drawing on or off and does not stay active itself, as the render callback does the
// work afterwards. "Off" is tested first and wins if both inputs arrive together.
int ZMDisplayScore(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, kOff)) {
        RemoveScoreDrawing(RenderOfRun(iContext), block);
        block->ActivateOutput(kExitOff);
    } else if (TakeInput(block, kOn)) {
        // Without a complete set of digits nothing is registered, yet "Exit On" is still activated
        // so the script goes on.
        if (ReadLocal<BOOL>(block, kActive, FALSE))
            AddScoreDrawing(RenderOfRun(iContext), block);
        block->ActivateOutput(kExitOn);
    }
    return ZMBR_OK;
}

// Ties the drawing to the script's life: with the digits found, it is registered when the script
// is activated, without waiting for "On", and removed when the script is deactivated.
int ZMDisplayScoreCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const bool active = ReadLocal<BOOL>(block, kActive, FALSE);
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        // The result is handed back, so a missing sprite or a name without '0' reaches the engine
        // as a parameter error.
        return FindDigits(iContext.Context, block);
    case ZMBEHAVIOR_CALLBACK_ACTIVATESCRIPT:
        if (active)
            AddScoreDrawing(RenderOfRun(iContext), block);
        return ZMBR_OK;
    case ZMBEHAVIOR_CALLBACK_DEACTIVATESCRIPT:
        if (active)
            RemoveScoreDrawing(RenderOfRun(iContext), block);
        return ZMBR_OK;
    case ZMBEHAVIOR_CALLBACK_DETACH:
    case ZMBEHAVIOR_CALLBACK_DELETE:
        // Removal does not depend on the flag here: a block that is detached or deleted must leave
        // no callback behind.
        RemoveScoreDrawing(RenderOfRun(iContext), block);
        return ZMBR_OK;
    default:
        return ZMBR_OK;
    }
}

} // namespace Visuals
