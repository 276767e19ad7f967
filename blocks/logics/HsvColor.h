#pragma once
// The hexcone colour model the HSV blends work in: hue in degrees [0, 360),
// -1 where it is undefined (a grey), saturation and value in the unit of
// the colour components.

namespace Logics {

void RgbToHsv(float iR, float iG, float iB, float &oH, float &oS, float &oV);
// Writes nothing for a saturation of 0 with a defined hue, nor for a hue
// outside [0, 360] (a grey is written only for the undefined hue).
void HsvToRgb(float iH, float iS, float iV, float &oR, float &oG, float &oB);

} // namespace Logics
