#pragma once
// The value of the "LOD Object" attribute: which ways an entity may lose
// detail and the screen sizes between which it does. Sizes are fractions
// of the view width, detail factors fractions of the full detail.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

class ZMParameter;
class ZMParameterManager;

constexpr ZMGUID LOD_OPTIONS_GUID(0x2b2d2f43, 0x02ab7bc5);

enum LODOptionsFlags : ZMDWORD {
    LOD_ALPHA = 1,
    LOD_MULTIPLEMESHES = 2,
    LOD_CHARACTERANIMATION = 4,
    LOD_PATCHMESH = 8,
};

struct LODOptions {
    ZMDWORD flags = 0;
    float screenMag = 0.4f;
    float screenMin = 0.01f;
    float facesMag = 1.0f;
    float facesMin = 0.02f;
    float screenAlphaMag = 0.1f;
    float screenAlphaMin = 0.05f;
};
static_assert(sizeof(LODOptions) == 28, "compositions store the record as 28 bytes");

// The faces factor for the measure (the squared screen size): linear in the
// measure between the squared thresholds, a step at their mean when they do
// not rise. An unknown (NaN) measure counts as a very large one.
float LODFacesFactor(const LODOptions &iOptions, float iMeasure);
// 1 without alpha fading; else 0 to 1 as the faces factor goes from min to mag.
float LODAlphaFactor(const LODOptions &iOptions, float iMeasure);

// The type's creation function: the default record.
ZMERROR LODOptionsDefault(ZMParameter *iParameter);
// The type's text form: the flags multiple meshes, character animation,
// patch mesh and alpha as "TRUE" or "FALSE", then the six fractions as
// percentages, all joined with ':'.
int LODOptionsToString(ZMParameter *iParameter, char *ioText, BOOL iWrite);
// "LOD Options", 28 bytes. 0, or the parameter manager's refusal.
ZMERROR RegisterLODOptionsType(ZMParameterManager *iTypes);
