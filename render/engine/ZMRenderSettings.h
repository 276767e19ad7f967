#pragma once
// The render engine's settings: context variables bound to these fields by
// the render manager ("ZM2_3D/", "Profiling/" and "Points Cloud/" names).
// The render manager reads some itself; the render context, batches,
// textures, sprites, characters and point clouds read the others here.

class ZMVariableManager;

struct ZMRenderSettings {
    int RenderStateCacheHit = 0;
    int RenderStateCacheMiss = 0;
    float AverageFps = 0;
    int ForceLinearFog = 0;
    int EnableScreenDump = 0;
    int EnableDebugMode = 0;
    int VertexCache = 0;
    int ForceVBLRate = 0;
    int BatchingDisable = 0;
    int EnableRefRasterizer = 0;
    int DebugModeLineCount = 0;
    int SortTransparentObjects = 0;
    int TextureCacheManagement = 0;
    int ForceSoftware = 0;
    int DisableFilter = 0;
    int DisableDithering = 0;
    int DisableMipmap = 0;
    int DisableSpecular = 0;
    int DisablePerspectiveCorrection = 0;
    int DisableTexturesFlushing = 0;
    int UsePixelFog = 0;
    int DisableAnimationSorting = 0;
    int Antialias = 0;
    int TextureVideoFormat = 0;
    int SpriteVideoFormat = 0;
    int BitmapSystemCaching = 0;
    int DisplayObjectInformation = 0;
    int DX5LightingModel = 0;
    int ProfilingBar = 0;
    int ProfilingHistogram = 0;
    float ProfilingHistogramRate = 0;
    int VerticesPerVB = 0;
    float MaxTimeToFillVB = 0;
    float DefaultPrecision = 0;
    float MinPointSize = 0;
    float MaxPointSize = 0;
    int ProfMemTree = 0;
    int ProfMemAttributes = 0;
    int ProfMemVideoMem = 0;
    int ProfCountPoints = 0;
    int ProfCountPointsDrawn = 0;
    int ProfCountVBDrawn = 0;
    float ProfTimeLoading = 0;
    float ProfTimeLODCreation = 0;
    float ProfTimeCulling = 0;
    float ProfTimeVBFill = 0;
    int LinkLightMapTransparency = 0;
};

// The names bound by ZMBindRenderSettings, in binding order.
int ZMGetRenderSettingCount();
const char *ZMGetRenderSettingName(int iIndex);

// Binds every setting, in table order, with its default, flags,
// representation and description.
void ZMBindRenderSettings(ZMVariableManager *iVariables, ZMRenderSettings &ioSettings);
void ZMUnbindRenderSettings(ZMVariableManager *iVariables);
