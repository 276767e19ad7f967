// Fuzzes the memory open of the wave reader, then decodes every block:
// damaged files fail with -1 and nothing is read outside them. Seeds: a
// small PCM and a small µ-law file, both cut short, and files of the formats
// and rates that readers got wrong.
//
// Input: the file's bytes.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/core/ZMSoundReader.h"
#include "plugins/readers/ZMReaderPlugins.h"

#include <memory>

namespace {

typedef std::unique_ptr<ZMSoundReader, ZMReaderRelease> Reader;

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    const FuzzWaveFormat pcm, law = {7, 1, 8000, 8};
    for (const FuzzInput &file : {FuzzWaveFile(pcm, 3000), FuzzWaveFile(law, 3000)}) {
        seeds.push_back(file);
        seeds.emplace_back(file.begin(), file.begin() + 30);
        seeds.emplace_back(file.begin(), file.begin() + file.size() / 2);
    }
    // A-law and float samples with an extension size of 0, as common tools
    // write them; a rate of 2^30 Hz; more channels than any device plays.
    const FuzzWaveFormat odd[] = {
        {6, 1, 8000, 8}, {3, 2, 22050, 32}, {1, 2, 1073741824, 16}, {1, 255, 8000, 16}};
    for (const FuzzWaveFormat &format : odd)
        seeds.push_back(FuzzWaveFile(format, 400));
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    Reader reader(static_cast<ZMSoundReader *>(WavReader::ZMGetReader(0)));
    FuzzInput file(iData, iData + iSize);
    if (reader->OpenMemory(file.data(), static_cast<int>(file.size())) != 0)
        return 0;
    reader->GetDataSize();
    reader->GetDuration();
    unsigned sum = 0;
    for (int blocks = 0; blocks < 64 && reader->Decode() == 0; ++blocks) {
        BYTE *buffer = nullptr;
        int size = 0;
        reader->GetDataBuffer(&buffer, &size);
        for (int i = 0; i < size; ++i)
            sum += buffer[i];
    }
    reader->Seek(static_cast<int>(sum % 4096));
    reader->Decode();
    return 0;
}
