#pragma once
// The flare elements of "Lens Flare" and the fades they go through.

#include "foundation/YxTypes.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"

#include <vector>

namespace BBAddons {

enum ZMFlareState : DWORD {
    ZMFLARE_HIDDEN = 0,
    ZMFLARE_FADINGIN = 1,
    ZMFLARE_FADINGOUT = 2,
    ZMFLARE_SHOWN = 4,
};

// One element of the flare, a row of the flare array.
struct ZMFlareRecord {
    // 1 at the light's projection, 0 at the screen centre.
    float position = 1.0f;
    // Radians per unit of the element's screen position.
    float rotation = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    // Milliseconds.
    short fadeIn = 100;
    short fadeOut = 100;
    float timer = 0.0f;
    // The element shows while the view cosine exceeds it.
    float cone = 0.0f;
    DWORD state = ZMFLARE_HIDDEN;
    YxColor color{1, 1, 1, 1};
    // Texels; all 0 for the whole texture.
    YxRect textureRect;
};

// What a behavior keeps, its address in its local 0.
struct ZMFlareBlock {
    std::vector<ZMFlareRecord> records;
};

// Every element not hidden starts fading out; FALSE when all are hidden.
BOOL ZMFlareFadeOutAll(ZMFlareRecord *ioRecords, int iCount);
// Elements in their cone fade in, the others fade out; TRUE when any is in
// its cone or fading out.
BOOL ZMFlareUpdateVisible(ZMFlareRecord *ioRecords, int iCount, float iCosine);

} // namespace BBAddons
