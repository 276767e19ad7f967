/*
 * Checks the bit stream by writing elements and looking at the result as a string of 0 and 1
 * characters or through the typed reads. The tests fix the bit order of each write, the offsets at
 * which reads find the values again, what reads past the end give, and how the buffer grows. Bits
 * turns a stream into text with the first bit written first, and the expected strings depend on
 * that.
 */
#include "engine/persistence/ZMBitStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string Bits(const ZMBitStream &iStream) {
    XString text;
    iStream.GetBitString(0, iStream.GetBitCount(), &text);
    return text.CStr();
}

} // namespace

TEST(ZMBitStream, ElementWritesFollowTheirBitOrder) {
    struct Case {
        const char *name;
        void (*write)(ZMBitStream &);
        const char *bits;
    };
    // Bytes and words go in with their highest bit first, dwords with their lowest bit first. In
    // the text case the x counts as a 0 bit.
    const Case cases[] = {
        {"byte then word",
         [](ZMBitStream &s) {
             s.WriteByte(0x01);
             s.WriteWord(WORD(0x8000));
         },
         "100000001000000000000000"},
        {"signed word", [](ZMBitStream &s) { s.WriteWord(short(-2)); }, "1111111111111110"},
        {"dword lsb first", [](ZMBitStream &s) { s.WriteDword(0x80000003); },
         "11000000000000000000000000000001"},
        {"bits lsb first", [](ZMBitStream &s) { s.WriteBits(3, 0x6); }, "011"},
        {"bits msb first", [](ZMBitStream &s) { s.WriteBitsMSBFirst(3, 0x6); }, "110"},
        {"text", [](ZMBitStream &s) { s.WriteBitString("1x01"); }, "1001"},
        {"text reversed", [](ZMBitStream &s) { s.WriteBitStringReversed("1101"); }, "1011"},
        {"repeated",
         [](ZMBitStream &s) {
             s.WriteRepeated('1', 3);
             s.WriteRepeated('0', 2);
         },
         "11100"},
        {"words",
         [](ZMBitStream &s) {
             const WORD w[] = {1, 2};
             s.WriteWords(w, 2);
         },
         "00000000000000010000000000000010"},
    };
    // A new stream per case, so that each expected string starts at bit 0.
    for (const Case &c : cases) {
        ZMBitStream stream;
        c.write(stream);
        EXPECT_EQ(Bits(stream), c.bits) << c.name;
    }
}

TEST(ZMBitStream, ReadsMatchTheWrites) {
    ZMBitStream stream;
    stream.WriteByte(0xA5);
    stream.WriteDword(0xDEADBEEF);
    stream.WriteWord(WORD(0x1234));
    stream.WriteBits(5, 0x15);
    // Read offsets are in bits and follow from the writes: the byte at 0, the dword at 8, the word
    // at 40 and the five bits at 56.
    EXPECT_EQ(stream.ReadByte(0), 0xA5);
    EXPECT_EQ(stream.ReadDword(8), 0xDEADBEEFu);
    EXPECT_EQ(stream.ReadWord(40), 0x1234);
    EXPECT_EQ(stream.ReadBits(5, 56), 0x15u);
    int pos = 40;
    // Words are stored highest bit first, so reading 16 bits in that order gives the word's value,
    // and pos moves from 40 to 56.
    EXPECT_EQ(stream.ReadBitsMSBFirst(&pos, 16), 0x1234u);
    EXPECT_EQ(pos, 56);
    EXPECT_FALSE(stream.HasReadError());
}

TEST(ZMBitStream, MsbFirstReadAdvancesByItsCount) {
    ZMBitStream stream;
    stream.WriteBitString("101");
    int pos = 0;
    EXPECT_EQ(stream.ReadBitsMSBFirst(&pos, 3), 5u);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(stream.ReadBitsMSBFirst(&pos, 0), 0u);
    EXPECT_EQ(pos, 3);
}

TEST(ZMBitStream, ReadsPastTheEndGiveZeroAndFail) {
    const BYTE bytes[] = {0xFF, 0xFF, 0xFF};
    ZMBitStream stream(bytes, 3);
    EXPECT_EQ(stream.GetBitCount(), 24);
    // Bits 16 to 23 are ones and the next eight lie past the end, so the word is eight ones
    // followed by eight zeros.
    EXPECT_EQ(stream.ReadWord(16), 0xFF00) << "bits beyond the count read as 0";
    EXPECT_TRUE(stream.HasReadError());
    stream.Reset();
    EXPECT_FALSE(stream.HasReadError());
    EXPECT_EQ(stream.GetBitCount(), 0);
    // Reset left no bits, so even bit 0 is past the end and raises the error again.
    EXPECT_FALSE(stream.GetBit(0));
    EXPECT_TRUE(stream.HasReadError());
}

TEST(ZMBitStream, GrowsByDoublingAndKeepsItsBits) {
    ZMBitStream stream;
    EXPECT_EQ(stream.GetCapacity(), 32);
    for (int i = 0; i < 300; ++i)
        stream.WriteBits(1, i % 3 == 0);
    // The capacity is in bytes: 32 hold 256 bits, and 300 bits need 38 bytes, so one doubling is
    // enough.
    EXPECT_EQ(stream.GetCapacity(), 64);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(stream.GetBit(i), i % 3 == 0) << i;
    ZMBitStream copy;
    copy.WriteBitString("1");
    copy.WriteStream(stream);
    EXPECT_EQ(copy.GetBitCount(), 301);
    // The stream is appended after one bit, so bit 1 here is its bit 0, which is set, and bit 2
    // its bit 1, which is not.
    EXPECT_EQ(copy.GetBit(1), TRUE);
    EXPECT_EQ(copy.GetBit(2), FALSE);
    int bitCount = 0;
    std::unique_ptr<BYTE[]> detached(copy.Detach(&bitCount));
    EXPECT_EQ(bitCount, 301);
    // 301 bits fill 38 bytes. The stream still has its data after Detach, which is what the
    // comparison relies on.
    EXPECT_EQ(memcmp(detached.get(), copy.GetData(), 38), 0);
}

TEST(ZMBitStream, SetClearAndPop) {
    ZMBitStream stream;
    stream.WriteBitString("110010");
    stream.SetBit(2);
    stream.ClearBit(0);
    stream.SetBit(6); // beyond the count: ignored
    EXPECT_EQ(Bits(stream), "011010");
    EXPECT_EQ(stream.GetBitChar(1), '1');
    XString popped;
    // Setting bit 2 and clearing bit 0 turned 110010 into 011010; popping takes 01 from the front
    // and leaves 1010.
    stream.PopBitString(2, &popped);
    EXPECT_STREQ(popped.CStr(), "01");
    EXPECT_EQ(Bits(stream), "1010");
    stream.WriteBitString("1");
    EXPECT_EQ(Bits(stream), "10101") << "appends after the shortened stream";
}
