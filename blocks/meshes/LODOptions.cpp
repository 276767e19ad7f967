// The level-of-detail factors and the "LOD Options" parameter type.

#include "blocks/meshes/LODOptions.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "foundation/system/YxCLocale.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

// The text's flag order.
constexpr ZMDWORD kTextFlags[] = {LOD_MULTIPLEMESHES, LOD_CHARACTERANIMATION, LOD_PATCHMESH, LOD_ALPHA};
// Holds the longest text Format makes: four words of at most five letters, six %g numbers, nine
// colons and the terminator.
constexpr int kTextSize = 128;

// Between the squared thresholds: the position from min (0) to mag (1);
// thresholds that do not rise make a step at their mean.
float Ramp(float iMin, float iMag, float iMeasure) {
    // The thresholds are screen sizes while the measure is a squared size, so both are squared
    // first. The defaults 0.01 and 0.4 become 0.0001 and 0.16.
    const float low = iMin * iMin;
    const float high = iMag * iMag;
    // The negated test also sends NaN thresholds to the step, so the division below only ever sees
    // a positive span.
    if (!(low < high))
        return iMeasure < (low + high) / 2 ? 0.0f : 1.0f;
    // Written as a negation so that a NaN measure ends here, at 1, and does not reach the
    // division.
    if (!(iMeasure < high))
        return 1.0f;
    if (iMeasure <= low)
        return 0.0f;
    // With the defaults a measure of 0.08 gives 0.0799 / 0.1599, about 0.5.
    return (iMeasure - low) / (high - low);
}

// The parameter's record; bytes a shorter value lacks keep the defaults.
LODOptions Read(ZMParameter *iParameter) {
    LODOptions options;
    // The copy is capped at the record's 28 bytes, so a longer value cannot run past the struct.
    if (const void *bytes = iParameter->GetReadDataPtr(FALSE))
        std::memcpy(&options, bytes,
                    std::min<std::size_t>(sizeof(options), std::size_t(iParameter->GetDataSize())));
    return options;
}

// Returns the text's size with its terminator. A null oText only asks for that size; otherwise the
// caller's buffer must already be large enough, as nothing here checks it.
int Format(ZMParameter *iParameter, char *oText) {
    const LODOptions o = Read(iParameter);
    const char *state[4];
    for (int i = 0; i < 4; ++i)
        state[i] = o.flags & kTextFlags[i] ? "TRUE" : "FALSE";
    char text[kTextSize];
    {
        // The decimal separator of %g follows the current locale, and the text needs the same one
        // on every machine. Parse reads under the same scope.
        YxCLocaleScope scope;
        std::snprintf(text, sizeof(text), "%s:%s:%s:%s:%g:%g:%g:%g:%g:%g", state[0], state[1], state[2],
                      state[3], o.screenMag * 100, o.screenMin * 100, o.facesMag * 100, o.facesMin * 100,
                      o.screenAlphaMag * 100, o.screenAlphaMin * 100);
    }
    const int size = int(std::strlen(text)) + 1;
    if (oText)
        std::memcpy(oText, text, size);
    return size;
}

void Parse(ZMParameter *iParameter, const char *iText) {
    // Starts from the default record, not from the parameter's present value, so flags begin at 0
    // and only "TRUE" words add to them.
    LODOptions o;
    for (ZMDWORD flag : kTextFlags) {
        if (std::strncmp(iText, "TRUE:", 5) == 0) {
            o.flags |= flag;
            iText += 5;
        } else if (std::strncmp(iText, "FALSE:", 6) == 0) {
            iText += 6;
        } else {
            // A flag word that is neither "TRUE:" nor "FALSE:" ends the parse before SetValue, and
            // the parameter keeps its old value.
            return;
        }
    }
    float *fields[] = {&o.screenMag, &o.screenMin,      &o.facesMag,
                       &o.facesMin,  &o.screenAlphaMag, &o.screenAlphaMin};
    {
        YxCLocaleScope scope;
        // Reading stops at the first number that does not fit. For "40:1" screenMag ends as 0.4
        // and screenMin as 0.01, while the unread facesMag goes from its default 1 to 0.01 in the
        // scaling below.
        std::sscanf(iText, "%g:%g:%g:%g:%g:%g", fields[0], fields[1], fields[2], fields[3], fields[4],
                    fields[5]);
    }
    // The fields the text lacks are scaled too, as compositions have them.
    for (float *field : fields)
        *field *= 0.01f;
    iParameter->SetValue(&o, sizeof(o));
}

} // namespace

float LODFacesFactor(const LODOptions &iOptions, float iMeasure) {
    const float t = Ramp(iOptions.screenMin, iOptions.screenMag, iMeasure);
    // Repeats Ramp's own test for the step case. There t is exactly 0 or 1, so one of the two
    // factors is returned as it stands, without rounding from the interpolation.
    if (!(iOptions.screenMin * iOptions.screenMin < iOptions.screenMag * iOptions.screenMag))
        return t > 0 ? iOptions.facesMag : iOptions.facesMin;
    // With the default factors 0.02 and 1, t = 0.5 gives 0.51.
    return iOptions.facesMin + t * (iOptions.facesMag - iOptions.facesMin);
}

float LODAlphaFactor(const LODOptions &iOptions, float iMeasure) {
    if (!(iOptions.flags & LOD_ALPHA))
        return 1.0f;
    // The default thresholds square to 0.0025 and 0.01, so a measure of 0.00625 gives 0.5.
    return Ramp(iOptions.screenAlphaMin, iOptions.screenAlphaMag, iMeasure);
}

ZMERROR LODOptionsDefault(ZMParameter *iParameter) {
    const LODOptions options;
    return iParameter->SetValue(&options, sizeof(options));
}

int LODOptionsToString(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    // iWrite chooses the direction: unset turns the value into text and returns its size, set
    // reads the text into the value and returns 0 whether or not the text could be parsed.
    if (!iWrite)
        return Format(iParameter, ioText);
    if (ioText)
        Parse(iParameter, ioText);
    return 0;
}

ZMERROR RegisterLODOptionsType(ZMParameterManager *iTypes) {
    ZMParameterTypeDesc desc;
    desc.m_Guid = LOD_OPTIONS_GUID;
    desc.m_TypeName = "LOD Options";
    desc.m_DefaultSize = sizeof(LODOptions);
    desc.m_CreateDefaultFunction = LODOptionsDefault;
    desc.m_StringFunction = LODOptionsToString;
    return iTypes->RegisterParameterType(desc);
}
