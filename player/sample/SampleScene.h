#pragma once
// What the sample composition shows: a camera, a light, textured crates and
// a character waving its arm with a keyed animation, a sleeve skinned to its
// body and arm, all in the level.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"

class ZMContext;
class ZMLevel;

// The names the player's end-to-end test finds the content by.
inline constexpr const char *kSampleCrates[] = {"Crate Left", "Crate Back"};
inline constexpr const char kSampleCharacter[] = "Waver";
inline constexpr const char kSampleArm[] = "Waver Arm";
inline constexpr const char kSampleBody[] = "Waver Body";
// Skinned to the body and the arm, blending across the shoulder.
inline constexpr const char kSampleSleeve[] = "Waver Sleeve";
inline constexpr ZMDWORD kSampleBackground = 0xFF203050;

// Creates the content through the context and adds it to the level.
ZMERROR BuildSampleScene(ZMContext *iContext, ZMLevel *iLevel);
