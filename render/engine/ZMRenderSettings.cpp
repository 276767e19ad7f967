/*
 * Keeps one table that ties a variable name, default, flags and help text to a field of
 * ZMRenderSettings through a pointer to member. ZMBindRenderSettings walks the table and hands the
 * variable manager the address of the matching field in the caller's struct, and
 * ZMUnbindRenderSettings walks the same table and releases the variables by name. The count and
 * name functions expose the table by index, in the same order. The bound variables refer to fields
 * inside the caller's object, so that object has to stay in place until the settings are unbound.
 */
#include "render/engine/ZMRenderSettings.h"

#include "engine/core/ZMVariableManager.h"

namespace {

// Used by the on/off rows. The fields behind them are plain int, so this text tells the manager
// about the presentation and does not change the storage type.
const char kBool[] = "bool:";
// Values 1 to 9 are listed twice, once with a readable label and once with an underscored one: 1
// is both "32 bits ARGB 8888" and "_32_ARGB8888". A change to a number must be made in both
// halves. Adjacent literals are joined by the compiler, so the spaces at the line ends are part of
// the labels.
const char kVideoFormats[] =
    "enum:0=Unknown;1=32 bits ARGB 8888;2=32 bits RGB  888;3=24 bits RGB  888;4=16 bits RGB  565;5=16 bits "
    "RGB  "
    "555;6=16 bits ARGB 1555;7=16 bits ARGB 4444;8=8 bits RGB  332;9=8 bits ARGB "
    "2222;1=_32_ARGB8888;2=_32_RGB888;"
    "3=_24_RGB888;4=_16_RGB565;5=_16_RGB555;6=_16_ARGB1555;7=_16_ARGB4444;8=_8_RGB332;9=_8_ARGB2222";

// Given to the three rows whose values are measurements: the two cache counters and the average
// FPS.
constexpr ZMDWORD kReadOnly = ZM_VARIABLE_READONLY;
// Both bits are passed together. Rows that carry neither this nor kReadOnly pass 0.
constexpr ZMDWORD kSavedIfModified = ZM_VARIABLE_SAVED | ZM_VARIABLE_SAVEDIFMODIFIED;

// One setting: an integer field (with its representation, or null) or a float field.
struct Setting {
    // The key for both Bind and UnBind, so a renamed row stays consistent between the two.
    const char *name;
    // Exactly one of intField and floatField is non-null. Binding tests this one alone to decide
    // the type of the row.
    int ZMRenderSettings::*intField;
    // Dereferenced without a test of its own once intField is null, so a row with both pointers
    // null must not be added.
    float ZMRenderSettings::*floatField;
    // Shared by both kinds of row, so integer defaults are stored as float and converted back when
    // bound. A float holds integers exactly up to 16777216; the largest one here, 135535, comes
    // back unchanged.
    float defaultValue;
    ZMDWORD flags;
    // Null for float rows and for integers without a special presentation.
    const char *representation;
    const char *description;
};

// Builds an integer row and leaves floatField null, which keeps the one-pointer rule of Setting.
// The parameter type rejects a float field at compile time.
constexpr Setting Int(const char *iName, int ZMRenderSettings::*iField, int iDefault, ZMDWORD iFlags,
                      const char *iRepresentation, const char *iDescription) {
    return {iName, iField, nullptr, float(iDefault), iFlags, iRepresentation, iDescription};
}

// Builds a float row. It takes no representation, because the float branch of the binding loop
// does not pass one.
constexpr Setting Float(const char *iName, float ZMRenderSettings::*iField, float iDefault, ZMDWORD iFlags,
                        const char *iDescription) {
    return {iName, nullptr, iField, iDefault, iFlags, nullptr, iDescription};
}

using S = ZMRenderSettings;

// Row order is the binding order and also the index seen by ZMGetRenderSettingName, so inserting a
// row shifts the index of those after it. The working defaults are the ones here: VertexCache
// starts at 0 in the struct, but its row passes 16 to Bind.
const Setting kSettings[] = {
    Int("Profiling/RenderStateCacheHit", &S::RenderStateCacheHit, 0, kReadOnly, nullptr,
        "Number of hits per frame in the render state cache."),
    Int("Profiling/RenderStateCacheMiss", &S::RenderStateCacheMiss, 0, kReadOnly, nullptr,
        "Number of misses per frame in the render state cache."),
    Float("Profiling/Average FPS", &S::AverageFps, 0, kReadOnly, "Average frames per second."),
    Int("ZM2_3D/ForceLinearFog", &S::ForceLinearFog, 0, 0, kBool,
        "Disables exponential fogs and enables linear fogs."),
    Int("ZM2_3D/EnableScreenDump", &S::EnableScreenDump, 0, 0, kBool,
        "Enable CTRL+ALT+F10 to dump screen content to files"),
    Int("ZM2_3D/EnableDebugMode", &S::EnableDebugMode, 0, 0, kBool,
        "Enable CTRL+ALT+F11 to draw render sequence and states"),
    Int("ZM2_3D/VertexCache", &S::VertexCache, 16, 0, nullptr,
        "Default size of the graphic card vertex cache"),
    Int("ZM2_3D/ForceVBLRate", &S::ForceVBLRate, 0, 0, nullptr,
        "Number of VBL clock to wait before presenting the current rendering.\n Should stay at 0 unless you "
        "want "
        "to force a the frame rate to stay at a given fraction of motion refresh rate.\n If this value is "
        "different from 0 it overrides the current time preferences.\n For DirectX renderers using values "
        "above "
        "1 is only supported on fullscreen devices\nand is dependant on the hardware capabilities."),
    Int("ZM2_3D/BatchingDisable", &S::BatchingDisable, 0, 0, kBool,
        "The default mode for rendering is to batch objects with same material so that they are rendered "
        "together for maximum performance. This can be disabled by setting this variable to TRUE so that "
        "object "
        "are rendered in hierarchical order."),
    Int("ZM2_3D/EnableRefRasterizer", &S::EnableRefRasterizer, 0, 0, kBool,
        "Enable the detection of the DX9 reference rasterizer to debug pixel and vertex shader.\nValue must "
        "be "
        "commited and the application restarted to take effect."),
    Int("ZM2_3D/DebugModeLineCount", &S::DebugModeLineCount, 10, 0, nullptr,
        "Number of lines displayed in Debug Mode (See ZM2_3D\\EnableDebugMode)."),
    Int("ZM2_3D/SortTransparentObjects", &S::SortTransparentObjects, 1, 0, kBool,
        "Transparents objects are sorted from back to front before being rendered"),
    Int("ZM2_3D/TextureCacheManagement", &S::TextureCacheManagement, 1, 0, kBool,
        "Enable Texture management"),
    Int("ZM2_3D/ForceSoftware", &S::ForceSoftware, 0, 0, kBool, "Disable Hardware renderers"),
    Int("ZM2_3D/DisableFilter", &S::DisableFilter, 0, 0, kBool,
        "Force the texture filtering to nearest (useful in software mode) "),
    Int("ZM2_3D/DisableDithering", &S::DisableDithering, 0, 0, kBool,
        "Disable dithering (useful in software mode)"),
    Int("ZM2_3D/DisableMipmap", &S::DisableMipmap, 0, 0, kBool,
        "Disable mipmap filtering (useful in software mode)"),
    Int("ZM2_3D/DisableSpecular", &S::DisableSpecular, 0, 0, kBool,
        "Disable specular highlights (useful in software mode)"),
    Int("ZM2_3D/DisablePerspectiveCorrection", &S::DisablePerspectiveCorrection, 0, 0, kBool,
        "Disable texture perspective correction (useful in software mode)"),
    Int("ZM2_3D/DisableTexturesFlushing", &S::DisableTexturesFlushing, 0, 0, kBool,
        "Disable the flushing of textures and sprites from video memory (scene changes)"),
    Int("ZM2_3D/UsePixelFog", &S::UsePixelFog, 1, 0, kBool, "Enable Pixel Fog"),
    Int("ZM2_3D/DisableAnimationSorting", &S::DisableAnimationSorting, 0, 0, kBool,
        "Disables the sorting of animations for character LOD the first time they are used..."),
    Int("ZM2_3D/Antialias", &S::Antialias, 0, kSavedIfModified, nullptr,
        "Enable antialiasing (values from 0 to 4)"),
    Int("ZM2_3D/TextureVideoFormat", &S::TextureVideoFormat, 1, kSavedIfModified, kVideoFormats,
        "Default Video format for textures being created"),
    Int("ZM2_3D/SpriteVideoFormat", &S::SpriteVideoFormat, 1, kSavedIfModified, kVideoFormats,
        "Default Video format for sprites being created"),
    Int("ZM2_3D/BitmapSystemCaching", &S::BitmapSystemCaching, 0, kSavedIfModified,
        "enum:0=Procedural;1=VideoShadow;2=Discard",
        "Default system caching for sprites/textures being created"),
    Int("ZM2_3D/DisplayObjectInformation", &S::DisplayObjectInformation, 0, 0,
        "flag:1=AABB;2=OBB;4=HAABB;8=Sphere;16=Vertices;32=Vertices Normals;64=Faces;128=Faces "
        "Normals;256=Patches",
        "Object Information displayed"),
    Int("ZM2_3D/DX5LightingModel", &S::DX5LightingModel, 1, kSavedIfModified, kBool,
        "Use the DX5 Lighting Model (usefull for back compatibility). Otherwise use the GL/DX7+ lighting "
        "model"),
    Int("Profiling/ProfilingBar", &S::ProfilingBar, 0, 0, kBool,
        "Displays the repartition of the processing in a color on-screen bar."),
    Int("Profiling/ProfilingHistogram", &S::ProfilingHistogram, 0, 0, kBool,
        "Displays the repartition of the processing in a color on-screen histogram, along with a running "
        "FPS."),
    Float("Profiling/ProfilingHistogramRate", &S::ProfilingHistogramRate, 1000.0f, 0,
          "Sample rate of the histogram, in ms."),
    Int("Points Cloud/VerticesPerVB", &S::VerticesPerVB, 135535, 0, nullptr,
        "When using point clouds, maximum number of vertices that should be put in a single vertex buffer"),
    Float("Points Cloud/MaxTimeToFillVB", &S::MaxTimeToFillVB, 50.0f, 0,
          "Time (in ms) allowed to fill vertex buffers. If time to fill is above, the operation is postponed "
          "to "
          "the next frame."),
    Float("Points Cloud/DefaultPrecision", &S::DefaultPrecision, 5e-6f, 0,
          "Default precision used when creating clouds without a .Desc file."),
    Float("Points Cloud/MinPointSize", &S::MinPointSize, 1.0f, 0,
          "Minimum size a point can have when displayed using point sprites."),
    Float(
        "Points Cloud/MaxPointSize", &S::MaxPointSize, 128.0f, 0,
        "Maximum size a point can have when displayed using point sprites.\nThis value can clamped to lower "
        "values is the hardware does not support it."),
    Int("Points Cloud/ProfMem_Tree", &S::ProfMemTree, 0, 0, nullptr,
        "Total Memory taken by the cloud points storage."),
    Int("Points Cloud/ProfMem_Attributes", &S::ProfMemAttributes, 0, 0, nullptr,
        "Total Memory taken by the storage of cloud points attribute."),
    Int("Points Cloud/ProfMem_VideoMem", &S::ProfMemVideoMem, 0, 0, nullptr,
        "Memory taken in video memory by the storage of cloud points data."),
    Int("Points Cloud/ProfCount_Points", &S::ProfCountPoints, 0, 0, nullptr,
        "Number of points in the cloud."),
    Int("Points Cloud/ProfCount_PointsDrawn", &S::ProfCountPointsDrawn, 0, 0, nullptr,
        "Number of points being drawn."),
    Int("Points Cloud/ProfCount_VBDrawn", &S::ProfCountVBDrawn, 0, 0, nullptr,
        "Number of vertex buffers being drawn."),
    Float("Points Cloud/ProfTime_Loading", &S::ProfTimeLoading, 0, 0,
          "Time taken to load the last point cloud."),
    Float("Points Cloud/ProfTime_LOD Creation", &S::ProfTimeLODCreation, 0, 0,
          "Time taken to compute the levels of detail."),
    Float("Points Cloud/ProfTime_Culling", &S::ProfTimeCulling, 0, 0,
          "Time taken to compute the parts of the cloud to display."),
    Float("Points Cloud/ProfTime_VBFill", &S::ProfTimeVBFill, 0, 0,
          "Last Time taken to fill the vertex buffers."),
    Int("ZM2_3D/LinkLightMapTransparency", &S::LinkLightMapTransparency, 0, 0, kBool,
        "Determines if transparent object's additionnal lightmap channel must be rendered in single pass to "
        "link "
        "base material and channel transparency"),
};

// Derived from the array at compile time, so adding or removing a row needs no other edit.
constexpr int kSettingCount = sizeof(kSettings) / sizeof(kSettings[0]);

} // namespace

// Valid indices for ZMGetRenderSettingName run from 0 to this value minus one.
int ZMGetRenderSettingCount() {
    return kSettingCount;
}

// Index 0 gives "Profiling/RenderStateCacheHit"; -1 or the count itself gives null. The names are
// string literals, so the caller does not free them and may keep the pointer.
const char *ZMGetRenderSettingName(int iIndex) {
    return iIndex >= 0 && iIndex < kSettingCount ? kSettings[iIndex].name : nullptr;
}

// A null manager makes this a no-op, and the fields of ioSettings then keep whatever they held.
void ZMBindRenderSettings(ZMVariableManager *iVariables, ZMRenderSettings &ioSettings) {
    if (!iVariables)
        return;
    for (const Setting &setting : kSettings) {
        // A null intField marks a float row. The test must come first, since applying a null
        // pointer to member is undefined.
        if (!setting.intField) {
            iVariables->Bind(setting.name, &(ioSettings.*setting.floatField), setting.defaultValue,
                             setting.flags, setting.description);
            continue;
        }
        // Applying the member pointer to the caller's object gives the address of a real int, for
        // example that of ioSettings.VertexCache.
        int *field = &(ioSettings.*setting.intField);
        // Undoes the conversion made by Int(), so that the integer form of Bind receives an int
        // default.
        const int defaultValue = int(setting.defaultValue);
        // Bind has a form with a representation and one without. ForceLinearFog takes the first
        // with "bool:", VertexCache the second because its representation is null.
        if (setting.representation)
            iVariables->Bind(setting.name, field, defaultValue, setting.flags, setting.representation,
                             setting.description);
        else
            iVariables->Bind(setting.name, field, defaultValue, setting.flags, setting.description);
    }
}

// Works from the names alone, so it needs no settings object and leaves the field values as they
// are. A null manager is ignored, as in binding.
void ZMUnbindRenderSettings(ZMVariableManager *iVariables) {
    if (!iVariables)
        return;
    for (const Setting &setting : kSettings)
        iVariables->UnBind(setting.name);
}
