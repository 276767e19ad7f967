#pragma once
// Classic three-dimensional gradient noise: 256 random unit gradients and
// a permutation of 256 entries, both doubled to 514 entries, drawn once
// from the process's generator on first use and never reseeded.

namespace Meshes {

// Builds the tables unless they were built already.
void PerlinNoiseInit();
// The noise at the point, about -1 to 1; 0 at every lattice point.
float PerlinNoise3(float iX, float iY, float iZ);

} // namespace Meshes
