/*
 * Checks the memory, file and inflating data streams, and the packing functions beneath them,
 * against text whose bytes are known. Most tests pack a sample with Packed, open it as an
 * inflating stream and compare what comes out with the matching part of the text. Three rules run
 * through them: a refused read clears its target and leaves the position alone, a damaged block
 * makes its stream invalid until it is sought back, and results must not depend on where the 64 KB
 * output refills fall. InflatingBlock lets the later tests run the same checks over memory and
 * over a file.
 */
#include "ChunkTestSupport.h"

#include "engine/persistence/ZMDataPacking.h"
#include "engine/persistence/ZMDataStream.h"
#include "foundation/files/YxFile.h"
#include "foundation/memory/YxMemoryManager.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Streams returned by Pack, UnPack and ExtractToMemory belong to the caller, so the tests hold
// them in this.
typedef std::unique_ptr<ZMDataStream> StreamPtr;

// Text that compresses, with enough variety to span many zlib blocks.
std::string SampleText(int iSize) {
    // The fixed seed makes the text repeatable, and a shorter sample is the beginning of a longer
    // one.
    std::mt19937 random(7);
    const char *words[] = {"chunk ", "stream ", "level ", "camera ", "light ", "mesh ", "\n", "0123 "};
    std::string text;
    while (static_cast<int>(text.size()) < iSize)
        text += words[random() % 8];
    // The last word usually runs over the size; this cuts it off.
    text.resize(iSize);
    return text;
}

// The data must pack smaller than it is: ZMPackData returns null otherwise, and the string below
// could not be built from that.
std::string Packed(const std::string &iData, int iLevel = 6) {
    int size = 0;
    BYTE *packed = ZMPackData(iData.data(), static_cast<int>(iData.size()), size, iLevel);
    std::string bytes(reinterpret_cast<char *>(packed), size);
    delete[] packed;
    return bytes;
}

DWORD WordAt(const char *iBytes) {
    DWORD word;
    // Copying avoids a misaligned read, since callers pass addresses at any offset in a text.
    memcpy(&word, iBytes, sizeof(word));
    return word;
}

// Reads a whole stream in pieces of changing sizes.
std::string ReadInPieces(ZMDataStream &iStream, int iLargest, unsigned iSeed) {
    // The seed affects the piece sizes alone. Reading starts at the stream's current position, so
    // callers can seek first.
    std::mt19937 random(iSeed);
    std::string out;
    while (iStream.Position() < iStream.Size()) {
        int left = iStream.Size() - iStream.Position();
        int piece = 1 + static_cast<int>(random() % iLargest);
        // Keeps the last piece within the size; a failure therefore comes from the contents, not
        // from asking for too much.
        piece = piece < left ? piece : left;
        std::string bytes(piece, 0);
        // The marker tells a failed read from a short text. The sample words have no angle
        // brackets, so it cannot turn up by chance.
        if (!iStream.Read(&bytes[0], piece))
            return out + "<failed>";
        out += bytes;
    }
    return out;
}

} // namespace

TEST(ZMDataStream, MemoryReadsStopAtTheSize) {
    // Eleven letters and the closing zero fill the 12 bytes.
    char bytes[12] = "abcdefghijk";
    ZMMemoryDataStream stream(12, bytes);
    char out[8] = "#######";
    EXPECT_EQ(stream.Read(out, 4), 1);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_TRUE(stream.Seek(10));
    // Two bytes are left for a read of four. Nothing is delivered in part: the whole target is
    // cleared and the position stays at 10.
    EXPECT_EQ(stream.Read(out, 4), 0);
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
    EXPECT_EQ(stream.Position(), 10);
    EXPECT_FALSE(stream.Skip(3));
    EXPECT_FALSE(stream.Seek(13));
    EXPECT_FALSE(stream.Seek(-1));
    // Position 12, the size itself, can be reached; 13 was refused above.
    EXPECT_TRUE(stream.Skip(2));
    EXPECT_EQ(stream.ReadDword(), 0u);
    EXPECT_EQ(stream.Read(out, -1), 0);
    // A word read takes the last four bytes, but not three.
    EXPECT_TRUE(stream.Seek(8));
    EXPECT_EQ(stream.ReadDword(), WordAt(bytes + 8));
    EXPECT_EQ(stream.Position(), 12);
    EXPECT_TRUE(stream.Seek(9));
    EXPECT_EQ(stream.ReadDword(), 0u);
    EXPECT_EQ(stream.Position(), 9);
    EXPECT_TRUE(stream.IsValid());
    EXPECT_FALSE(ZMMemoryDataStream(0).IsValid());
}

// Reads, writes, seeks and skips of a memory stream share one position,
// whether the read is copied inline or refused; a read into nothing moves nothing.
TEST(ZMDataStream, MemoryReadsAndWritesShareThePosition) {
    ZMMemoryDataStream memory(8);
    ZMDataStream *stream = &memory;
    // Leaves the position at 2, where the next write goes on, so the buffer will hold abcdef and
    // two zeros.
    EXPECT_EQ(stream->Write("ab", 2), 1);
    EXPECT_EQ(stream->Read(nullptr, 2), 0);
    EXPECT_EQ(stream->Position(), 2);
    char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(stream->Read(out, 0), 1);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(stream->Write("cdef", 4), 1);
    EXPECT_TRUE(stream->Seek(1));
    EXPECT_EQ(stream->Read(out, 3), 1);
    EXPECT_EQ(std::string(out, 3), "bcd");
    // The reads left the position at 4, so the word is e, f and two bytes that were not written.
    // The mask clears the g and h of the expected word.
    EXPECT_EQ(stream->ReadDword(), WordAt("efgh") & 0xFFFFu);
    EXPECT_EQ(stream->Position(), 8);
    EXPECT_EQ(stream->Read(out, 1), 0);
    EXPECT_TRUE(stream->Seek(0));
    EXPECT_TRUE(stream->Skip(6));
    EXPECT_EQ(stream->Read(out, 2), 1);
    EXPECT_EQ(out[0], '\0') << "the owned buffer starts zeroed";
}

TEST(ZMDataStream, MemoryWritesStayInsideTheBuffer) {
    ZMMemoryDataStream stream(6);
    EXPECT_EQ(stream.Write("abcd", 4), 1);
    // Four more bytes do not fit into the two left. The write is refused whole, so ef can still go
    // in at position 4.
    EXPECT_EQ(stream.Write("efgh", 4), 0);
    EXPECT_EQ(stream.Position(), 4);
    EXPECT_EQ(stream.Write("ef", 2), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(stream.GetBuffer()), 6), "abcdef");
}

TEST(ZMDataStream, ReadStringRefusesLengthsBeyondWhatRemains) {
    // Each case is a 4-byte length, lowest byte first, followed by text. The explicit string sizes
    // are needed because the bytes contain zeros.
    struct Case {
        const char *what;
        std::string bytes;
        const char *expected;
    } cases[] = {
        {"text", std::string("\3\0\0\0abc", 7), "abc"},
        {"length 0", std::string("\0\0\0\0abc", 7), nullptr},
        {"negative length",
         std::string("\xff\xff\xff\xff"
                     "abc",
                     7),
         nullptr},
        {"length past the end", std::string("\4\0\0\0abc", 7), nullptr},
        {"huge length",
         std::string("\xff\xff\xff\x7f"
                     "abc",
                     7),
         nullptr},
        {"no length", std::string("\3\0", 2), nullptr},
    };
    for (const Case &k : cases) {
        // The stream takes a pointer to writable bytes, but this test only reads through it.
        ZMMemoryDataStream stream(static_cast<int>(k.bytes.size()), &const_cast<std::string &>(k.bytes)[0]);
        char *text = stream.ReadString();
        if (k.expected)
            EXPECT_STREQ(text, k.expected) << k.what;
        else
            EXPECT_EQ(text, nullptr) << k.what;
        // Strings come from the memory manager and go back to it; in the refused cases text is
        // null here.
        YxMemoryManager::Instance()->Free(text);
    }
}

TEST(ZMDataStream, StateChunksTravelInStoredForm) {
    ChunkPtr chunk = NewChunk(5);
    chunk->WriteIdentifier(1);
    chunk->WriteString("inside");
    ZMMemoryDataStream stream(64);
    // Writes a size word and then the form. The returned size leaves out that word, hence the 4 +
    // size in the position below.
    int size = stream.WriteStateChunk(chunk.get());
    EXPECT_EQ(size, chunk->WriteStoredForm(nullptr));
    // A null chunk is written as the size word 0 alone, which takes the last 4 bytes of the
    // expected position.
    EXPECT_EQ(stream.WriteStateChunk(nullptr), 0);
    EXPECT_EQ(stream.Position(), 4 + size + 4);

    stream.Seek(0);
    int stored = static_cast<int>(stream.ReadDword());
    ChunkPtr back(stream.ReadStateChunk(stored, nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetChunkClassID(), 5);
    ASSERT_EQ(back->SeekIdentifier(1), 1);
    EXPECT_EQ(back->ReadString(), XString("inside"));
    // Reads the 0 written for the null chunk; a size of 0 gives no chunk back.
    EXPECT_EQ(stream.ReadStateChunk(static_cast<int>(stream.ReadDword()), nullptr), nullptr);
    // More bytes are asked for than the stream has left.
    EXPECT_EQ(stream.ReadStateChunk(1000, nullptr), nullptr);
}

TEST(ZMDataStream, RejectedChunkFormIsStillPassedOver) {
    // Version 5 with no data words is rejected; the stream moves past it.
    const BYTE bytes[] = {0, 1, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xAA};
    // The form takes 12 of the 13 bytes. The extra one makes a stop at 12 different from a stop at
    // the end.
    ZMMemoryDataStream stream(sizeof(bytes), const_cast<BYTE *>(bytes));
    EXPECT_EQ(stream.ReadStateChunk(12, nullptr), nullptr);
    EXPECT_EQ(stream.Position(), 12);
}

TEST(ZMDataStream, ChecksumsContinueFromTheirSeed) {
    std::string text = SampleText(1000);
    ZMMemoryDataStream stream(1000, &text[0]);
    DWORD whole = ZMComputeDataCRC(text.data(), 1000, 1);
    // The result for the first 400 bytes seeds the next 600. ComputeCRC moves the position, so the
    // second call covers the bytes that follow.
    DWORD first = stream.ComputeCRC(400, 1);
    EXPECT_EQ(stream.ComputeCRC(600, first), whole);
    // Pins the checksum to zlib's Adler-32, whose usual starting value is 1.
    EXPECT_EQ(whole, static_cast<DWORD>(adler32(1, reinterpret_cast<const Bytef *>(text.data()), 1000)));
    EXPECT_EQ(stream.ComputeCRC(1, 77), 77u); // at the end
    // With no bytes to add, the seed comes back unchanged.
    EXPECT_EQ(ZMComputeDataCRC(text.data(), 0, 1234), 1234u);
}

TEST(ZMDataStream, ExtractToMemoryAndToFile) {
    ScratchFolder folder;
    std::string text = SampleText(300);
    ZMMemoryDataStream stream(300, &text[0]);
    StreamPtr part(stream.ExtractToMemory(100));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Size(), 100);
    EXPECT_EQ(ReadInPieces(*part, 7, 1), text.substr(0, 100));
    // Goes on at 100, where the memory copy ended, and leaves the stream at 150.
    EXPECT_EQ(stream.ExtractToFile((folder / "part.bin").c_str(), 50), 1);
    EXPECT_EQ(ScratchFolder::Read(folder / "part.bin"), text.substr(100, 50));
    // A file that cannot be made: the bytes are passed over all the same.
    EXPECT_EQ(stream.ExtractToFile((folder / "no/such/folder/x").c_str(), 50), 0);
    EXPECT_EQ(stream.Position(), 200);
    // Only 100 bytes remain, so 101 are refused and the position stays at 200, unlike the failed
    // file above, which used up its 50.
    EXPECT_EQ(stream.ExtractToFile((folder / "past.bin").c_str(), 101), 0);
    EXPECT_EQ(stream.ExtractToMemory(0), nullptr);
    EXPECT_EQ(stream.Position(), 200);
}

TEST(ZMDataStream, PackedBlocksInflateBackExactly) {
    std::string text = SampleText(300000);
    ZMMemoryDataStream source(static_cast<int>(text.size()), &text[0]);
    // Starting at 10 shows that Pack works from the current position; afterwards the source stands
    // there again.
    source.Seek(10);
    StreamPtr packed(source.Pack(static_cast<int>(text.size()) - 10, 4));
    ASSERT_TRUE(packed);
    EXPECT_EQ(source.Position(), 10);
    EXPECT_LT(packed->Size(), static_cast<int>(text.size()) / 2);

    struct Case {
        const char *what;
        int largest;
    } cases[] = {{"small pieces", 100}, {"pieces around 64 KB", 200000}, {"single bytes", 1}};
    for (const Case &k : cases) {
        // UnPack moves the packed stream past the block, so each case has to go back to its start.
        packed->Seek(0);
        StreamPtr inflated(packed->UnPack(static_cast<int>(text.size()) - 10, packed->Size()));
        ASSERT_TRUE(inflated) << k.what;
        EXPECT_EQ(packed->Position(), packed->Size());
        // Single-byte reads cover the last 10000 bytes only, to save time. The block starts at
        // byte 10 of the text, so text offset 290000 is block offset 289990.
        if (k.largest == 1)
            inflated->Seek(290000 - 10);
        std::string expected = text.substr(k.largest == 1 ? 290000 : 10);
        EXPECT_EQ(ReadInPieces(*inflated, k.largest, 3), expected) << k.what;
    }
}

TEST(ZMDataStream, InflateStreamsSeekBackAndForth) {
    std::string text = SampleText(200000);
    std::string packed = Packed(text);
    ZMMemoryInflateDataStream stream(reinterpret_cast<const BYTE *>(packed.data()), 200000,
                                     static_cast<int>(packed.size()));
    char bytes[10];
    ASSERT_TRUE(stream.Seek(150000));
    ASSERT_EQ(stream.Read(bytes, 10), 1);
    EXPECT_EQ(std::string(bytes, 10), text.substr(150000, 10));
    // Inflating runs forwards, and by now the output is past its first 64 KB, so going back to 5
    // means starting the block again.
    ASSERT_TRUE(stream.Seek(5));
    ASSERT_EQ(stream.Read(bytes, 10), 1);
    EXPECT_EQ(std::string(bytes, 10), text.substr(5, 10));
    ASSERT_TRUE(stream.Skip(70000));
    // 5 + 10 + 70000 = 70015.
    EXPECT_EQ(stream.ReadDword(), WordAt(text.data() + 70015));
    EXPECT_FALSE(stream.Seek(200001));
    // The position is 70019, and 200000 more would pass the end.
    EXPECT_FALSE(stream.Skip(200000));
    // Inflating streams cannot be written to; the refusal does not make the stream invalid.
    EXPECT_EQ(stream.Write("x", 1), 0);
    EXPECT_TRUE(stream.IsValid());
}

TEST(ZMDataStream, FileStreamsInflateBlocksBetweenOtherReads) {
    ScratchFolder folder;
    std::string text = SampleText(150000);
    std::string packed = Packed(text);
    // The words around the block show whether the file stream starts and stops exactly at its
    // edges.
    std::string path = folder.Write("c.bin", "HEAD" + packed + "TAIL");

    ZMFileDataStream file(path.c_str());
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.Size(), static_cast<int>(packed.size()) + 8);
    EXPECT_EQ(file.ReadDword(), WordAt("HEAD"));
    // Passes the file stream over the whole block at once, although little or nothing of it has
    // been inflated yet.
    StreamPtr inflated(file.UnPack(150000, static_cast<int>(packed.size())));
    ASSERT_TRUE(inflated);
    // The file stream goes on after the block while the block is read.
    char half[75000];
    ASSERT_EQ(inflated->Read(half, sizeof(half)), 1);
    // Moves the file's position between two reads of the block, so the inflating stream has to
    // find its own place in the file again.
    EXPECT_EQ(file.ReadDword(), WordAt("TAIL"));
    EXPECT_EQ(std::string(half, sizeof(half)), text.substr(0, 75000));
    EXPECT_EQ(ReadInPieces(*inflated, 5000, 9), text.substr(75000));
    ASSERT_TRUE(inflated->Seek(3));
    EXPECT_EQ(ReadInPieces(*inflated, 70000, 11), text.substr(3));
    EXPECT_EQ(file.ReadDword(), 0u); // at the end of the file
}

TEST(ZMDataStream, FileStreamsWriteAndWrapOtherStreams) {
    ScratchFolder folder;
    std::string path = folder / "w.bin";
    {
        // The inner scope closes the file, so that its bytes are on disk before it is opened for
        // reading.
        ZMFileDataStream out(path.c_str(), TRUE);
        ASSERT_TRUE(out.IsValid());
        EXPECT_EQ(out.Write("0123456789", 10), 1);
        EXPECT_EQ(out.Size(), 10);
    }
    YxFile file;
    ASSERT_TRUE(file.Open(path.c_str(), YXFILE_READ));
    ZMFileDataStream wrapped(&file);
    EXPECT_EQ(wrapped.Size(), 10);
    // The reads below all start from 6: the refused Pack and the refused read both leave the
    // position there.
    ASSERT_TRUE(wrapped.Skip(6));
    EXPECT_EQ(StreamPtr(wrapped.Pack(4, 9)), nullptr); // 4 bytes never pack smaller
    EXPECT_EQ(wrapped.Position(), 6);
    char eight[8] = "#######";
    // Four bytes are left for a read of eight, and the file stream clears the target just as the
    // memory stream does.
    EXPECT_EQ(wrapped.Read(eight, 8), 0);
    EXPECT_EQ(std::string(eight, 8), std::string(8, '\0'));
    StreamPtr copy(wrapped.ExtractToMemory(4));
    ASSERT_TRUE(copy);
    EXPECT_EQ(
        std::string(reinterpret_cast<char *>(static_cast<ZMMemoryDataStream *>(copy.get())->GetBuffer()), 4),
        "6789");
    EXPECT_TRUE(file.IsValid()); // the wrapped file stays open and the caller's

    ZMFileDataStream missingFile((folder / "none.bin").c_str());
    EXPECT_FALSE(missingFile.IsValid());
    EXPECT_EQ(missingFile.ReadDword(), 0u);
    EXPECT_EQ(missingFile.UnPack(10, 10), nullptr);
}

TEST(ZMDataStream, DamagedBlocksAreErrors) {
    std::string text = SampleText(100000);
    std::string packed = Packed(text);
    // The first cases damage the block itself; the two with 100001 and 99999 leave it whole and
    // declare a wrong inflated size.
    struct Case {
        const char *what;
        std::string block;
        int unpacked;
    } cases[] = {
        {"bytes changed in the middle", packed.substr(0, 300) + std::string(64, '\x5a') + packed.substr(364),
         100000},
        {"header damaged", std::string("\x78\x00", 2) + packed.substr(2), 100000},
        {"block cut short", packed.substr(0, packed.size() / 2), 100000},
        {"more inflated bytes declared than the block holds", packed, 100001},
        {"fewer inflated bytes declared than the block holds", packed, 99999},
        {"not zlib at all", std::string(500, '\x11'), 100000},
    };
    for (const Case &k : cases) {
        ZMMemoryDataStream holder(static_cast<int>(k.block.size()), &const_cast<std::string &>(k.block)[0]);
        StreamPtr inflated(holder.UnPack(k.unpacked, static_cast<int>(k.block.size())));
        // UnPack succeeds for each case because the block is inflated as it is read; the damage
        // comes to light in the reads.
        ASSERT_TRUE(inflated) << k.what;
        std::string read = ReadInPieces(*inflated, 4096, 5);
        EXPECT_NE(read.find("<failed>"), std::string::npos) << k.what;
        EXPECT_FALSE(inflated->IsValid()) << k.what;
        char byte = 'x';
        // A later read fails as well and clears its byte, so stale contents cannot pass for data.
        EXPECT_EQ(inflated->Read(&byte, 1), 0) << k.what;
        EXPECT_EQ(byte, 0) << k.what;
        // Unpacked in one call it is refused as well.
        EXPECT_EQ(ZMUnPackData(k.unpacked, k.block.data(), static_cast<int>(k.block.size())), nullptr)
            << k.what;
    }
}

TEST(ZMDataStream, RandomDamageNeverPassesForTheBlock) {
    std::string text = SampleText(20000);
    const std::string packed = Packed(text);
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::string block = packed;
        // The xor value is 1 to 255, not 0, so the chosen byte does change.
        block[random() % block.size()] ^= static_cast<char>(1 + random() % 255);
        ZMMemoryInflateDataStream stream(reinterpret_cast<const BYTE *>(block.data()), 20000,
                                         static_cast<int>(block.size()));
        std::string read = ReadInPieces(stream, 3000, round);
        // Some changes may leave the inflated text as it was, so the right text is accepted. What
        // must not happen is wrong text without a failure.
        EXPECT_TRUE(read == text || read.find("<failed>") != std::string::npos) << "round " << round;
    }
}

TEST(ZMDataStream, InflatedStreamsUnpackInnerBlocksInOneCall) {
    std::string inner = SampleText(5000);
    std::string innerPacked = Packed(inner);
    // Enough plain text around the inner block for the outer one to pack.
    std::string outerData = "ABCD" + innerPacked + "EFGH" + SampleText(20000);
    std::string outerPacked = Packed(outerData);
    ZMMemoryInflateDataStream outer(reinterpret_cast<const BYTE *>(outerPacked.data()),
                                    static_cast<int>(outerData.size()), static_cast<int>(outerPacked.size()));
    // Passes over ABCD to the start of the inner block.
    outer.Skip(4);
    // Inside an inflating stream the inner block is unpacked at once, so a wrong size gives null
    // here, not at a later read, and the outer stream is left at EFGH.
    StreamPtr unpacked(outer.UnPack(5000, static_cast<int>(innerPacked.size())));
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(ReadInPieces(*unpacked, 999, 2), inner);
    EXPECT_EQ(outer.ReadDword(), WordAt("EFGH"));
    outer.Seek(4);
    EXPECT_EQ(outer.UnPack(4999, static_cast<int>(innerPacked.size())), nullptr); // wrong size
}

TEST(ZMDataPacking, PackingNeedsAGain) {
    std::mt19937 random(1);
    BYTE noise[16];
    for (BYTE &b : noise)
        b = static_cast<BYTE>(random());
    int size = -1;
    // Sixteen random bytes do not pack smaller. The size keeps its old value, so callers must test
    // the pointer and not the size.
    EXPECT_EQ(ZMPackData(noise, sizeof(noise), size, 6), nullptr);
    EXPECT_EQ(size, -1);
    std::string text = SampleText(4000);
    BYTE *packed = ZMPackData(text.data(), 4000, size, 6);
    ASSERT_NE(packed, nullptr);
    BYTE *back = ZMUnPackData(4000, packed, size);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(memcmp(back, text.data(), 4000), 0);
    // The declared size must match exactly; one byte less fails just as one more does.
    EXPECT_EQ(ZMUnPackData(3999, packed, size), nullptr);
    EXPECT_EQ(ZMUnPackData(4001, packed, size), nullptr);
    delete[] back;
    delete[] packed;
}

TEST(ZMDataStream, DeclaredSizesCostOnlyWhatTheBlockHolds) {
    // A few bytes claiming almost all of a 32-bit address space.
    const int kHuge = 0x7FFFFFF0;
    std::string small = Packed(std::string(100, 'a'));
    // Fewer than 20 bytes stand for 100, so the declared size is the only thing that suggests a
    // large result.
    ASSERT_LT(small.size(), 20u);
    EXPECT_EQ(ZMUnPackData(kHuge, small.data(), static_cast<int>(small.size())), nullptr);

    ZMMemoryInflateDataStream stream(reinterpret_cast<const BYTE *>(small.data()), kHuge,
                                     static_cast<int>(small.size()));
    // The take fails when the block ends after 100 bytes. The position goes back to 0 and the
    // stream becomes invalid, so the copy below fails too.
    EXPECT_EQ(stream.ReadStateChunk(kHuge, nullptr), nullptr);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_FALSE(stream.IsValid());
    EXPECT_EQ(stream.ExtractToMemory(kHuge), nullptr);
    EXPECT_EQ(stream.Position(), 0);

    // Inner blocks of an inflating stream, unpacked in one call, likewise.
    std::string inner = small + std::string(64, 0);
    std::string outer = Packed(inner);
    ZMMemoryInflateDataStream holder(reinterpret_cast<const BYTE *>(outer.data()),
                                     static_cast<int>(inner.size()), static_cast<int>(outer.size()));
    EXPECT_EQ(holder.UnPack(kHuge, static_cast<int>(small.size())), nullptr);
}

TEST(ZMDataStream, FailedInflatingReadTakesBackOnlyWhatItDelivered) {
    std::string text = SampleText(150000);
    std::string packed = Packed(text);
    // Half the block still inflates to part of the text, so the read fails after it has delivered
    // some bytes.
    std::string cut = packed.substr(0, packed.size() / 2);
    ZMMemoryInflateDataStream stream(reinterpret_cast<const BYTE *>(cut.data()), 150000,
                                     static_cast<int>(cut.size()));
    std::string read(150000, '#');
    EXPECT_EQ(stream.Read(&read[0], 150000), 0);
    EXPECT_EQ(stream.Position(), 0);
    // The part the block yielded is cleared; the caller's bytes beyond stay.
    size_t cleared = read.find_first_not_of('\0');
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_GT(cleared, 0u);
    // From there to the end the caller's # characters must be untouched.
    EXPECT_EQ(read.find_first_not_of('#', cleared), std::string::npos);
}

// A read of nothing at the block's end still checks what follows it; it has
// nothing to take back when that fails.
TEST(ZMDataStream, AnEmptyReadAtTheEndOfABlockChecksItsEnd) {
    const std::string text = SampleText(5000);
    const std::string packed = Packed(text);
    struct Case {
        const char *what;
        int unpacked;
        int read;
    } cases[] = {{"the whole block", 5000, 1}, {"more inflated bytes than declared", 4999, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZMMemoryInflateDataStream stream(reinterpret_cast<const BYTE *>(packed.data()), c.unpacked,
                                         static_cast<int>(packed.size()));
        // The skip reaches the declared end in both cases; the extra byte in the second is found
        // by the read that follows.
        ASSERT_TRUE(stream.Skip(c.unpacked));
        EXPECT_EQ(stream.Read(nullptr, 0), c.read);
        EXPECT_EQ(stream.IsValid() != FALSE, c.read == 1);
    }
}

TEST(ZMDataStream, LargeChunksComeOutOfInflatingStreams) {
    ChunkPtr chunk = NewChunk(3);
    chunk->WriteIdentifier(0x10);
    // 100000 ints take about 400 KB, so the chunk spans several output refills. Values repeat
    // every 251, which keeps the block small.
    for (int i = 0; i < 100000; ++i)
        chunk->WriteInt(i % 251);
    std::vector<BYTE> stored = Stored(*chunk);
    std::string plain(reinterpret_cast<const char *>(stored.data()), stored.size());
    std::string packed = Packed(plain);
    ZMMemoryInflateDataStream stream(reinterpret_cast<const BYTE *>(packed.data()),
                                     static_cast<int>(plain.size()), static_cast<int>(packed.size()));
    ChunkPtr back(stream.ReadStateChunk(static_cast<int>(plain.size()), nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(Stored(*back), stored);
    EXPECT_EQ(stream.Position(), stream.Size());
}

namespace {

// A zlib block inflated from memory or, a refill at a time, from a file.
class InflatingBlock {
public:
    // Copies the packed bytes, since the stream made from them is used after the constructor
    // returns.
    InflatingBlock(const std::string &iPacked, int iUnpacked, bool iFromFile) : m_Packed(iPacked) {
        int packedSize = static_cast<int>(m_Packed.size());
        if (!iFromFile) {
            m_Stream.reset(new ZMMemoryInflateDataStream(reinterpret_cast<const BYTE *>(m_Packed.data()),
                                                         iUnpacked, packedSize));
            return;
        }
        // The file stream has to stay open as a member because the inflating stream goes on
        // reading from it.
        m_File.reset(new ZMFileDataStream(m_Folder.Write("block.bin", m_Packed).c_str()));
        m_Stream.reset(m_File->UnPack(iUnpacked, packedSize));
    }
    ZMDataStream &operator*() const { return *m_Stream; }
    ZMDataStream *operator->() const { return m_Stream.get(); }

private:
    // Members are destroyed in reverse order, so the inflating stream goes first, then the file it
    // reads from, then the bytes and the folder.
    ScratchFolder m_Folder;
    std::string m_Packed;
    StreamPtr m_File;
    StreamPtr m_Stream;
};

} // namespace

// Reads of a fixed size fall on every side of the 64 KB refills of the
// output, from the start or after a skip; each yields its bytes and moves
// the position by its size, up to the last refill, which is shorter.
TEST(ZMDataStream, InflatedReadsAcrossTheOutputRefills) {
    // Three full refills and a last one of 123 bytes.
    const std::string text = SampleText(3 * ZMInflatingDataStream::HALFBUFFER + 123);
    const std::string packed = Packed(text);
    for (bool fromFile : {false, true}) {
        // Sizes 3, 7 and 1000 do not divide 64 KB and so straddle the refills. Sizes 1, 4 and 16
        // do divide it, and the skip of 5 shifts the last two off the boundaries.
        for (int size : {1, 3, 4, 7, 16, 1000}) {
            for (int skipped : {0, 5}) {
                SCOPED_TRACE(std::string(fromFile ? "file, " : "memory, ") + std::to_string(size) +
                             ", skipped " + std::to_string(skipped));
                InflatingBlock stream(packed, static_cast<int>(text.size()), fromFile);
                ASSERT_TRUE(stream->Skip(skipped));
                std::string bytes(size, 0);
                int position = skipped;
                // One flag for the whole run, since size 1 makes almost 200000 reads; the position
                // reported with it shows where they went wrong.
                bool same = true;
                for (; position + size <= static_cast<int>(text.size()); position += size) {
                    if (!stream->Read(&bytes[0], size) || stream->Position() != position + size ||
                        bytes != text.substr(position, size)) {
                        same = false;
                        break;
                    }
                }
                EXPECT_TRUE(same) << "at " << position;
                // What is left is shorter than size: with size 1000 and a skip of 5, 196 reads
                // leave 726 bytes. With size 1 it is 0, and that empty read must succeed too.
                int rest = static_cast<int>(text.size()) - position;
                std::string tail(rest, 0);
                EXPECT_EQ(stream->Read(&tail[0], rest), 1);
                EXPECT_EQ(tail, text.substr(position));
                EXPECT_TRUE(stream->IsValid());
                EXPECT_EQ(stream->Read(&bytes[0], 1), 0);
            }
        }
    }
}

// Chunks, strings and copies taken out of an inflating stream, whether
// their bytes lie in one output refill or straddle two.
TEST(ZMDataStream, InflatedTakesAcrossTheOutputRefills) {
    std::string data;
    std::vector<std::vector<BYTE>> forms;
    std::mt19937 random(4);
    while (data.size() < 3 * ZMInflatingDataStream::HALFBUFFER) {
        ChunkPtr chunk = NewChunk(2);
        chunk->WriteIdentifier(7);
        // The 51st chunk, and each 97th after it, has 20000 words, or 80000 bytes, more than one
        // refill holds. The others have up to 89.
        int words = forms.size() % 97 == 50 ? 20000 : static_cast<int>(random() % 90);
        for (int i = 0; i < words; ++i)
            chunk->WriteInt(static_cast<int>(forms.size() * 1000 + i));
        forms.push_back(Stored(*chunk));
        DWORD size = static_cast<DWORD>(forms.back().size());
        data.append(reinterpret_cast<const char *>(&size), 4);
        data.append(reinterpret_cast<const char *>(forms.back().data()), size);
        // The form has been added already, so names count from 1; the check below compares with
        // matching + 1 for that reason.
        std::string name = "object " + std::to_string(forms.size());
        DWORD length = static_cast<DWORD>(name.size());
        data.append(reinterpret_cast<const char *>(&length), 4);
        data += name;
    }
    const std::string packed = Packed(data);
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        InflatingBlock stream(packed, static_cast<int>(data.size()), fromFile);
        size_t matching = 0;
        for (; matching < forms.size(); ++matching) {
            // Reads follow the layout written above: size word, form, then the name with its own
            // length. One wrong step would put the rest out of place.
            ChunkPtr back(stream->ReadStateChunk(static_cast<int>(stream->ReadDword()), nullptr));
            char *name = stream->ReadString();
            bool same = back && Stored(*back) == forms[matching] && name &&
                        std::string(name) == "object " + std::to_string(matching + 1);
            // Freed before the loop can break, so a mismatch does not leak the name.
            YxMemoryManager::Instance()->Free(name);
            if (!same)
                break;
        }
        EXPECT_EQ(matching, forms.size());
        EXPECT_EQ(stream->Position(), stream->Size());
        EXPECT_TRUE(stream->IsValid());

        // Copies of 100 bytes from just before each refill boundary on.
        for (int boundary = 1; boundary <= 3; ++boundary) {
            // Of the 100 bytes, 60 lie before the boundary and 40 after it.
            int from = boundary * ZMInflatingDataStream::HALFBUFFER - 60;
            ASSERT_TRUE(stream->Seek(from));
            StreamPtr copy(stream->ExtractToMemory(100));
            ASSERT_TRUE(copy) << boundary;
            EXPECT_EQ(std::string(reinterpret_cast<char *>(
                                      static_cast<ZMMemoryDataStream *>(copy.get())->GetBuffer()),
                                  100),
                      data.substr(from, 100))
                << boundary;
            EXPECT_EQ(stream->Position(), from + 100);
        }
    }
}

// The read that takes a block's last byte checks what follows it, however
// it reaches that byte. A checksum cut off or a byte more than declared lets
// every read before the last through; a changed checksum fails where zlib
// meets it, at the latest with the last read.
TEST(ZMDataStream, TheReadEndingABlockChecksItsEnd) {
    const int half = ZMInflatingDataStream::HALFBUFFER;
    // The ways of reaching the last byte: word reads, byte reads, one copy after the first word,
    // and a chunk that ends the block.
    enum Reader { kWords, kBytes, kWordThenCopy, kChunkAtTheEnd };
    enum Damage { kSound, kChecksumCut, kByteMore, kChecksumChanged };
    struct Case {
        const char *what;
        int size;
        Reader reader;
    } cases[] = {
        {"words of a small block", 1000, kWords},
        {"bytes of a small block", 1001, kBytes},
        {"a copy of all but the first word", 1000, kWordThenCopy},
        {"bytes of a block of one output less a byte", half - 1, kBytes},
        {"words of a block of one output", half, kWords},
        {"bytes of a block a byte past one output", half + 1, kBytes},
        {"words of a block of two outputs", 2 * half, kWords},
        {"a copy past the first output", half + 500, kWordThenCopy},
        {"a chunk ending a small block", 0, kChunkAtTheEnd},
    };
    for (bool fromFile : {false, true}) {
        for (const Case &c : cases) {
            std::string text = SampleText(c.size);
            // The listed size is 0 here; the text is 300 bytes of filler, a size word and the
            // form.
            if (c.reader == kChunkAtTheEnd) {
                ChunkPtr chunk = NewChunk(2);
                chunk->WriteIdentifier(3);
                chunk->WriteString("the last chunk");
                std::vector<BYTE> form = Stored(*chunk);
                DWORD size = static_cast<DWORD>(form.size());
                text = SampleText(300) + std::string(reinterpret_cast<const char *>(&size), 4) +
                       std::string(form.begin(), form.end());
            }
            for (Damage damage : {kSound, kChecksumCut, kByteMore, kChecksumChanged}) {
                SCOPED_TRACE(std::string(fromFile ? "file, " : "memory, ") + c.what + ", damage " +
                             std::to_string(damage));
                std::string packed = Packed(text);
                // A zlib block ends in a 4-byte checksum of its inflated bytes, which this cuts
                // off.
                if (damage == kChecksumCut)
                    packed.resize(packed.size() - 4);
                if (damage == kChecksumChanged)
                    packed[packed.size() - 1] ^= 0x40;
                // kByteMore leaves the block whole and declares one byte less, so the block holds
                // one more than the stream expects.
                const int size = static_cast<int>(text.size()) - (damage == kByteMore ? 1 : 0);
                // zlib compares the checksum as soon as it inflates the end of the block, which
                // can happen in a refill long before the last read. Earlier reads may fail in that
                // case alone.
                const bool soundUntilTheLast = damage != kChecksumChanged;
                InflatingBlock stream(packed, size, fromFile);
                bool lastRead = false;
                switch (c.reader) {
                case kWords:
                case kBytes: {
                    int step = c.reader == kWords ? 4 : 1;
                    std::string bytes(step, '#');
                    int position = 0;
                    // Stops with 1 to step bytes to go, so the last read can be judged by itself.
                    // Words over 1000 bytes stop at 996 and leave 4; over 999 they leave 3.
                    bool before = true;
                    for (; position + step < size && before; position += step)
                        before = stream->Read(&bytes[0], step) == 1 && bytes == text.substr(position, step);
                    EXPECT_TRUE(before || !soundUntilTheLast) << position;
                    int rest = size - position;
                    bytes.assign(rest, '#');
                    lastRead = stream->Read(&bytes[0], rest) == 1;
                    EXPECT_TRUE(!lastRead || bytes == text.substr(position, rest));
                    break;
                }
                case kWordThenCopy: {
                    DWORD first = stream->ReadDword();
                    EXPECT_TRUE(first == WordAt(text.data()) || !soundUntilTheLast);
                    // One copy takes everything up to the end, so it has to check the end itself.
                    StreamPtr copy(stream->ExtractToMemory(size - 4));
                    lastRead = copy != nullptr;
                    break;
                }
                case kChunkAtTheEnd: {
                    EXPECT_TRUE(stream->Skip(300) || !soundUntilTheLast);
                    int stored = static_cast<int>(stream->ReadDword());
                    EXPECT_TRUE(stored > 0 || !soundUntilTheLast);
                    // With a byte less declared, the whole form would run past the stream's size.
                    // Asking for one less makes this the read that ends the stream.
                    ChunkPtr back(stream->ReadStateChunk(damage == kByteMore ? stored - 1 : stored, nullptr));
                    lastRead = back != nullptr;
                    break;
                }
                }
                EXPECT_EQ(lastRead, damage == kSound);
                EXPECT_EQ(stream->IsValid() != FALSE, damage == kSound);
                if (damage != kSound) {
                    char byte = 'x';
                    // After the failure even a read of nothing is refused, while on a sound stream
                    // it succeeds.
                    EXPECT_EQ(stream->Read(&byte, 0), 0);
                    EXPECT_EQ(stream->Read(&byte, 1), 0);
                    EXPECT_EQ(byte, 0);
                }
            }
        }
    }
}

// Once a read, a skip or a take finds the block damaged, nothing is served
// from the inflated bytes the output still holds, and the position stays
// where the failed call began.
TEST(ZMDataStream, ADamagedBlockServesNothingAfterItsFailure) {
    const std::string text = SampleText(200000);
    const std::string packed = Packed(text);
    const std::string cut = packed.substr(0, packed.size() / 2);
    enum Failing { kRead, kSkip, kTake };
    for (Failing failing : {kRead, kSkip, kTake}) {
        SCOPED_TRACE(failing);
        ZMMemoryInflateDataStream stream(reinterpret_cast<const BYTE *>(cut.data()), 200000,
                                         static_cast<int>(cut.size()));
        // This word and the skip of 6 put the position at 10, where it must still be after the
        // failure.
        ASSERT_EQ(stream.ReadDword(), WordAt(text.data()));
        ASSERT_TRUE(stream.Skip(6));
        // Reaches the declared end, far beyond what half a block can yield.
        const int rest = 200000 - 10;
        std::vector<char> bytes(rest);
        switch (failing) {
        case kRead:
            EXPECT_EQ(stream.Read(bytes.data(), rest), 0);
            break;
        case kSkip:
            EXPECT_FALSE(stream.Skip(rest));
            break;
        case kTake:
            EXPECT_EQ(stream.ExtractToMemory(rest), nullptr);
            break;
        }
        EXPECT_EQ(stream.Position(), 10);
        EXPECT_FALSE(stream.IsValid());
        // The bytes after position 10 inflated without error, yet they are no longer handed out
        // and the word reads as 0.
        EXPECT_EQ(stream.ReadDword(), 0u);
        EXPECT_FALSE(stream.Skip(1));
        EXPECT_EQ(stream.ExtractToMemory(2), nullptr);
        EXPECT_EQ(stream.Position(), 10);
        // Going back starts the block again.
        ASSERT_TRUE(stream.Seek(0));
        EXPECT_TRUE(stream.IsValid());
        EXPECT_EQ(stream.ReadDword(), WordAt(text.data()));
    }
}

// Seeks after inline reads: back into the bytes the output holds, back past
// them, forward, and back after the block's end was checked.
TEST(ZMDataStream, InflatedSeeksAfterInlineReads) {
    const int half = ZMInflatingDataStream::HALFBUFFER;
    const std::string text = SampleText(2 * half + 5000);
    const std::string packed = Packed(text);
    const int size = static_cast<int>(text.size());
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        InflatingBlock stream(packed, size, fromFile);
        // The reads stay within the first output, so the first three targets below are answered
        // from bytes it still holds.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(stream->ReadDword(), WordAt(text.data() + 4 * i));
        EXPECT_EQ(stream->Position(), 400);
        // half - 2 puts the word across two outputs. 2 * half + 4996 is size - 4, so that read
        // checks the block's end, and half + 20 then goes back from there.
        const int targets[] = {8,         399,     0, half + 10, half + 3, half - 2, 2 * half + 4996,
                               half + 20, size - 4};
        for (int target : targets) {
            ASSERT_TRUE(stream->Seek(target)) << target;
            EXPECT_EQ(stream->Position(), target);
            EXPECT_EQ(stream->ReadDword(), WordAt(text.data() + target)) << target;
            EXPECT_EQ(stream->Position(), target + 4) << target;
        }
        EXPECT_TRUE(stream->IsValid());
        // The end was checked; reading to it again passes again.
        ASSERT_TRUE(stream->Seek(size - 8));
        EXPECT_EQ(stream->ReadDword(), WordAt(text.data() + size - 8));
        EXPECT_EQ(stream->ReadDword(), WordAt(text.data() + size - 4));
        EXPECT_TRUE(stream->IsValid());
        // Packing reads the bytes and comes back to where it began.
        ASSERT_TRUE(stream->Seek(half - 1000));
        StreamPtr repacked(stream->Pack(3000, 6));
        ASSERT_TRUE(repacked);
        EXPECT_EQ(stream->Position(), half - 1000);
        EXPECT_EQ(stream->ReadDword(), WordAt(text.data() + half - 1000));
        StreamPtr back(repacked->UnPack(3000, repacked->Size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(ReadInPieces(*back, 50, 1), text.substr(half - 1000, 3000));
        EXPECT_FALSE(stream->Seek(size + 1));
        EXPECT_FALSE(stream->Seek(-1));
        // The word read moved the position from half - 1000 to half - 996, and the two refused
        // seeks left it there.
        EXPECT_EQ(stream->Position(), half - 996);
    }
}
