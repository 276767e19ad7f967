#pragma once
// The material effects: rendering techniques a material can carry, each
// with its texts for editors, the textures it uses and the parameter type
// the material's effect parameter takes. The render manager keeps the
// table and registers the parameter types the effects use.

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XString.h"

class ZMMaterial;
class ZMRenderContext;

// Called for an effect beyond the built-in ones when a material becomes
// current: flags 2 when it set the texture stages itself, 1 when it set the
// texture coordinates and matrices itself.
typedef DWORD (*ZM_EFFECTSETUP_CALLBACK)(ZMRenderContext *iRenderContext, ZMMaterial *iMaterial, int iStage,
                                         DWORD iArgument);

struct ZMEffectDescription {
    int Index = 0;
    XString Name;
    XString Description;
    XString PreviewImage;
    int TextureCount = 0;
    int RequiredTextureCount = 0;
    XString Texture1Description;
    XString Texture2Description;
    XString Texture3Description;
    ZM_EFFECTSETUP_CALLBACK SetupCallback = nullptr;
    DWORD CallbackArgument = 0;
    // {0, 0}: no parameter.
    ZMGUID ParameterType;
    XString ParameterDescription;
    XString ParameterDefault;
};
