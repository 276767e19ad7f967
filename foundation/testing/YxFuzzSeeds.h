#pragma once
// What the fuzz targets share: each writes its own seed corpus. Started with
// TUNDREL_FUZZ_SEEDS=<folder>, a target writes its seeds into the folder and
// ends instead of fuzzing (scripts/fuzz does this before every run).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

typedef std::vector<unsigned char> FuzzInput;

// Called from LLVMFuzzerInitialize with the target's seed maker.
inline void FuzzWriteSeedsWhenAsked(std::vector<FuzzInput> (*iMakeSeeds)()) {
    const char *folder = std::getenv("TUNDREL_FUZZ_SEEDS");
    if (!folder)
        return;
    std::vector<FuzzInput> seeds = iMakeSeeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::string path = std::string(folder) + "/seed" + std::to_string(i);
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(seeds[i].data(), 1, seeds[i].size(), file) != seeds[i].size()) {
            std::perror(path.c_str());
            std::exit(1);
        }
        std::fclose(file);
    }
    std::exit(0);
}

// Appends the bytes of a value or a block.
inline void FuzzAppend(FuzzInput &ioInput, const void *iBytes, size_t iSize) {
    const unsigned char *bytes = static_cast<const unsigned char *>(iBytes);
    ioInput.insert(ioInput.end(), bytes, bytes + iSize);
}

// Where a seed made by the engine's own saver is damaged: the offset of the
// first place where the marker's bytes (values the seed's maker chose to be
// found) stand iWordsBack 32-bit words after a word holding iOld; -1 when
// there is none.
template <class Marker>
inline long FuzzFindAfterWord(const FuzzInput &iInput, const Marker &iMarker, int iWordsBack, unsigned iOld) {
    const size_t back = 4 * static_cast<size_t>(iWordsBack);
    for (size_t at = back; at + sizeof(Marker) <= iInput.size(); ++at) {
        unsigned word;
        std::memcpy(&word, &iInput[at - back], 4);
        if (word == iOld && std::memcmp(&iInput[at], &iMarker, sizeof(Marker)) == 0)
            return static_cast<long>(at);
    }
    return -1;
}

inline void FuzzPutWord(FuzzInput &ioInput, size_t iOffset, unsigned iValue) {
    std::memcpy(&ioInput[iOffset], &iValue, 4);
}

// Appends a little-endian value of iBytes bytes.
inline void FuzzPutLittle(FuzzInput &ioInput, unsigned iValue, int iBytes) {
    for (int i = 0; i < iBytes; ++i)
        ioInput.push_back(static_cast<unsigned char>(iValue >> (8 * i)));
}

// What a RIFF wave file declares in its format chunk.
struct FuzzWaveFormat {
    unsigned tag = 1;
    unsigned channels = 1;
    unsigned rate = 8000;
    unsigned bits = 16;
};

// A RIFF wave file of iSamples samples a channel, or of the data given;
// formats other than PCM carry the extension size word, 0.
inline FuzzInput FuzzWaveFile(const FuzzWaveFormat &iFormat, int iSamples, const FuzzInput *iData = nullptr) {
    const unsigned block = iFormat.channels * iFormat.bits / 8;
    const unsigned bytes =
        iData ? static_cast<unsigned>(iData->size()) : static_cast<unsigned>(iSamples) * block;
    const unsigned formatSize = iFormat.tag == 1 ? 16 : 18;
    FuzzInput file = {'R', 'I', 'F', 'F'};
    FuzzPutLittle(file, 4 + 8 + formatSize + 8 + bytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    FuzzPutLittle(file, formatSize, 4);
    FuzzPutLittle(file, iFormat.tag, 2);
    FuzzPutLittle(file, iFormat.channels, 2);
    FuzzPutLittle(file, iFormat.rate, 4);
    FuzzPutLittle(file, iFormat.rate * block, 4);
    FuzzPutLittle(file, block, 2);
    FuzzPutLittle(file, iFormat.bits, 2);
    if (iFormat.tag != 1)
        FuzzPutLittle(file, 0, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    FuzzPutLittle(file, bytes, 4);
    if (iData)
        file.insert(file.end(), iData->begin(), iData->end());
    for (unsigned i = 0; !iData && i < bytes; ++i)
        file.push_back(static_cast<unsigned char>(i * 37));
    return file;
}
