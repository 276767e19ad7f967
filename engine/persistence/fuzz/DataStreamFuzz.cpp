// Fuzzes the data streams over damaged input: compressed blocks whose
// declared sizes need not be true, read in pieces, sought back and forth,
// unpacked in one call, and chunks and strings read from them.
//
// Input: the declared inflated size (4 bytes), a word of read choices
// (4 bytes), then the bytes of the stream (a zlib block for the inflating
// streams).

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/persistence/ZMDataPacking.h"
#include "engine/persistence/ZMDataStream.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstring>
#include <memory>

namespace {

typedef std::unique_ptr<ZMDataStream> StreamPtr;

// Reads a stream through in pieces chosen by iChoices, going back once.
void ReadThrough(ZMDataStream &ioStream, unsigned iChoices) {
    unsigned char piece[70000];
    for (int round = 0; round < 64 && ioStream.Position() < ioStream.Size(); ++round) {
        unsigned choice = (iChoices >> (round % 8 * 4)) & 15;
        int length = choice < 8 ? 1 << choice * 2 : static_cast<int>(sizeof(piece));
        if (!ioStream.Read(piece, length) && !ioStream.Read(piece, 1))
            break;
        if (round == 3)
            ioStream.Seek(ioStream.Position() / 2);
    }
}

void ReadValues(ZMDataStream &ioStream, unsigned iChoices) {
    int start = ioStream.Position();
    if (char *text = ioStream.ReadString())
        YxMemoryManager::Instance()->Free(text);
    ioStream.Seek(start);
    ZMDeleteStateChunk(ioStream.ReadStateChunk(static_cast<int>(ioStream.ReadDword()), nullptr));
    ioStream.Seek(start);
    ioStream.ComputeCRC(ioStream.Size() - start, 1);
    ioStream.Seek(start);
    delete ioStream.ExtractToMemory(static_cast<int>(iChoices & 0xFFFF));
}

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    std::string plain;
    for (int i = 0; plain.size() < 200000; ++i)
        plain += "chunk " + std::to_string(i % 977) + " stream ";
    ZMStateChunk *chunk = ZMCreateStateChunk(2);
    chunk->WriteIdentifier(1);
    chunk->WriteString("inside");
    FuzzInput stored(chunk->WriteStoredForm(nullptr));
    chunk->WriteStoredForm(stored.data());
    ZMDeleteStateChunk(chunk);
    DWORD size = static_cast<DWORD>(stored.size());
    std::string block(reinterpret_cast<char *>(&size), 4);
    block.append(reinterpret_cast<char *>(stored.data()), stored.size());
    for (const std::string &data : {block + plain.substr(0, 3000), plain}) {
        int packedSize = 0;
        BYTE *packed = ZMPackData(data.data(), static_cast<int>(data.size()), packedSize, 6);
        FuzzInput input;
        DWORD declared = static_cast<DWORD>(data.size());
        DWORD choices = 0x76543210;
        FuzzAppend(input, &declared, 4);
        FuzzAppend(input, &choices, 4);
        FuzzAppend(input, packed, packedSize);
        delete[] packed;
        seeds.push_back(input);
    }
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    if (iSize < 8)
        return 0;
    int declared;
    unsigned choices;
    std::memcpy(&declared, iData, 4);
    std::memcpy(&choices, iData + 4, 4);
    const BYTE *block = iData + 8;
    int blockSize = static_cast<int>(iSize - 8);

    ZMMemoryDataStream plain(blockSize, const_cast<BYTE *>(block));
    ReadValues(plain, choices);
    plain.Seek(0);
    StreamPtr unpacked(plain.UnPack(declared, blockSize));
    if (unpacked)
        ReadThrough(*unpacked, choices);

    ZMMemoryInflateDataStream inflating(block, declared, blockSize);
    ReadThrough(inflating, choices);
    inflating.Seek(0);
    ReadValues(inflating, choices);
    inflating.Seek(4);
    StreamPtr inner(inflating.UnPack(static_cast<int>(choices >> 8), static_cast<int>(choices & 0xFF)));
    if (inner)
        ReadThrough(*inner, choices);

    delete[] ZMUnPackData(declared, block, blockSize);
    return 0;
}
