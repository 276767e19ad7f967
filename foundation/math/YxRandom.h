#pragma once
// The random generator compositions were made with: the classic C runtime's
// linear congruential generator, values 0 to 32767. Every engine draw goes
// through it, so that a seed gives the same sequence on every platform.

#include "foundation/YxTypes.h"

#define YX_RAND_MAX 32767

void YxSrand(DWORD iSeed);
int YxRand();
