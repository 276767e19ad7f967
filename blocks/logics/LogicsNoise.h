#pragma once
// The library's one-dimensional gradient noise, summed over octaves. Its
// tables are drawn from the engine's random generator at the first
// evaluation in the process and kept: seeding the generator before that
// first evaluation fixes every value it gives.

namespace Logics {

// The sum over iOctaves of noise(x × beta^k) / alpha^k; 0 for no octave.
float FractalNoise1D(float iX, float iAlpha, float iBeta, int iOctaves);

} // namespace Logics
