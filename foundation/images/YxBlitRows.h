#pragma once
// The blit engine's row routines, installed into its tables in three sets.

#include "foundation/images/YxBlitter.h"

// All general and indexed conversions, set-alpha and alpha-copy routines,
// and the two conversions into 32-bit ARGB from RGB.
void YxFillBaseBlitRows(YxBlitTables &tables);
// Rotating conversions of 4-byte sources, wide set-alpha routines and the
// specialised conversions out of 32-bit ARGB.
void YxFillSecondBlitRows(YxBlitTables &tables);
// Packed-integer conversions from 32-bit ARGB into the 16-bit formats.
void YxFillPackedBlitRows(YxBlitTables &tables);
