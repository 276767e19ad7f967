#pragma once
// The readers the modules make, for the modules' creation functions.

class ZMReader;

ZMReader *ZMNewCompositionReader();
ZMReader *ZMNewBmpReader();
ZMReader *ZMNewTgaReader();
ZMReader *ZMNewPcxReader();
ZMReader *ZMNewTiffReader();
ZMReader *ZMNewJpegReader();
ZMReader *ZMNewPngReader();
ZMReader *ZMNewAviReader();
ZMReader *ZMNewWavReader();
ZMReader *ZMNewMediaSoundReader();
