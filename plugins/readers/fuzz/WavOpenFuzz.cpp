// Fuzzes the memory open of the wave reader, then decodes every block:
// damaged files fail with -1 and nothing is read outside them. Seeds: a
// small PCM and a small µ-law file, and both cut short.
//
// Input: the file's bytes.

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/core/ZMSoundReader.h"
#include "plugins/readers/ZMReaderPlugins.h"

#include <memory>

namespace {

typedef std::unique_ptr<ZMSoundReader, ZMReaderRelease> Reader;

void Put(FuzzInput &ioFile, unsigned iValue, int iBytes) {
    for (int i = 0; i < iBytes; ++i)
        ioFile.push_back(static_cast<unsigned char>(iValue >> (8 * i)));
}

// A RIFF wave file of one channel at 8000 Hz.
FuzzInput MakeWave(unsigned iTag, int iBits, int iSamples) {
    const int bytes = iSamples * iBits / 8;
    const int formatSize = iTag == 1 ? 16 : 18;
    FuzzInput file = {'R', 'I', 'F', 'F'};
    Put(file, 4 + 8 + formatSize + 8 + bytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(file, formatSize, 4);
    Put(file, iTag, 2);
    Put(file, 1, 2);
    Put(file, 8000, 4);
    Put(file, 8000 * iBits / 8, 4);
    Put(file, iBits / 8, 2);
    Put(file, iBits, 2);
    if (iTag != 1)
        Put(file, 0, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    Put(file, bytes, 4);
    for (int i = 0; i < bytes; ++i)
        file.push_back(static_cast<unsigned char>(i * 37));
    return file;
}

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    for (const FuzzInput &file : {MakeWave(1, 16, 3000), MakeWave(7, 8, 3000)}) {
        seeds.push_back(file);
        seeds.emplace_back(file.begin(), file.begin() + 30);
        seeds.emplace_back(file.begin(), file.begin() + file.size() / 2);
    }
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
