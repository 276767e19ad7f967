#pragma once
// What the fuzz targets share: each writes its own seed corpus. Started with
// TUNDREL_FUZZ_SEEDS=<folder>, a target writes its seeds into the folder and
// ends instead of fuzzing (scripts/fuzz does this before every run).

#include <cstdio>
#include <cstdlib>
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
