// Fuzzes the MIDI file reader: the RIFF "RMID" wrapper, the indexing of the
// header and tracks with the tempo map, then every event read in time order
// and the conversions between ticks and milliseconds.
//
// Input: the file's bytes.

#include "foundation/testing/YxFuzzSeeds.h"

#include "blocks/midi/MidiFile.h"

namespace {

const unsigned char kFormat1[] = {
    'M',
    'T',
    'h',
    'd',
    0,
    0,
    0,
    6,
    0,
    1,
    0,
    2,
    0,
    96,
    // The tempo track: a tempo, a text, the end.
    'M',
    'T',
    'r',
    'k',
    0,
    0,
    0,
    17,
    0,
    0xFF,
    0x51,
    3,
    0x07,
    0xA1,
    0x20,
    0x60,
    0xFF,
    0x01,
    2,
    'h',
    'i',
    0x00,
    0xFF,
    0x2F,
    0,
    // Notes with running status, a system exclusive, a pitch bend.
    'M',
    'T',
    'r',
    'k',
    0,
    0,
    0,
    22,
    0,
    0x90,
    60,
    100,
    0x30,
    62,
    90,
    0x10,
    0xF0,
    3,
    0x43,
    0x10,
    0xF7,
    0x20,
    0xE0,
    0,
    64,
    0x81,
    0x00,
    0xFF,
    0x2F,
    0,
};

const unsigned char kSmpte[] = {
    'M', 'T', 'h', 'd', 0,  0, 0,    6, 0,    0,    0,    1,  0xE7, 0x28, 'M',  'T',  'r',
    'k', 0,   0,   0,   12, 0, 0xC0, 5, 0x83, 0x60, 0x90, 40, 1,    0x00, 0xFF, 0x2F, 0,
};

// Keeps what was read from being optimised away.
volatile ZMDWORD g_Sink = 0;

FuzzInput Rmid(const unsigned char *iMidi, size_t iSize) {
    FuzzInput file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    const unsigned char size[4] = {uint8_t(iSize), uint8_t(iSize >> 8), 0, 0};
    FuzzAppend(file, size, 4);
    FuzzAppend(file, iMidi, iSize);
    return file;
}

std::vector<FuzzInput> MakeSeeds() {
    return {FuzzInput(kFormat1, kFormat1 + sizeof(kFormat1)), FuzzInput(kSmpte, kSmpte + sizeof(kSmpte)),
            Rmid(kFormat1, sizeof(kFormat1))};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    MidiFile file;
    if (file.OpenMemory(iData, iSize) != MIDIFILE_OK)
        return 0;
    MidiFileEvent event;
    ZMDWORD checksum = 0;
    while (file.ReadEvent(event, 0xFFFFFFFF) == MIDIFILE_OK) {
        checksum += event.m_Status + event.m_Data1 + event.m_Data2;
        for (ZMDWORD i = 0; i < event.m_Length; ++i)
            checksum += event.m_Data[i];
    }
    file.Rewind();
    while (file.ReadEvent(event, file.GetLength() / 2) == MIDIFILE_OK)
        ++checksum;
    const int length = int(file.GetLength());
    for (int ticks : {-1, 0, length / 3, length, length + 1})
        checksum += file.MillisecsToTicks(int(file.TicksToMillisecs(ticks)));
    g_Sink = checksum;
    return 0;
}
