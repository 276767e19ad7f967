#pragma once
// Reduces a true-colour image to a 256-colour palette with a self-organising
// map of 256 neurons (NeuQuant), then finds the nearest palette colour fast.
// One network in process-wide storage: not re-entrant; the blit engine calls
// it under the image-conversion lock.
//
// Calling order: Init, Learn, Unbias, read the palette from the network,
// BuildIndex, then any number of Search calls.

#include "foundation/YxTypes.h"

class YxStream;

#define YX_QUANTIZER_NETSIZE 256

// Three colour components and, after Unbias, the neuron's palette number.
typedef int YxQuantizerNeuron[4];

// sample: 3-byte pixels, bytes 0, 1 and 2 taken as components 1, 2 and 3.
// The bytes are not copied and must stay valid until Learn returns.
void YxQuantizerInit(const BYTE *sample, int length, int samplingFactor);
void YxQuantizerLearn();
void YxQuantizerUnbias();
void YxQuantizerBuildIndex();
// Palette number of the neuron nearest to the colour.
int YxQuantizerSearch(int c1, int c2, int c3);

// Writes the 768-byte colour map: the third component of every neuron, then
// the second, then the first.
void YxQuantizerWriteColorMap(YxStream *stream);

// Network in its current order: palette order after Unbias, sorted by the
// second component after BuildIndex.
const YxQuantizerNeuron *YxQuantizerGetNetwork();
