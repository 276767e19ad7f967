/*
 * Runs six bytes of machine code through the life of code pages: writable when allocated,
 * executable after the seal and writable again after the unseal. A small fixture allocates and
 * fills the pages and frees them at scope end, and leaves the sealing to the test.
 */
#include "platform/system/system.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// mov eax, 42 ; ret
const unsigned char kReturn42[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};

typedef int (*IntFunction)();

struct CodePages {
    size_t size = sizeof(kReturn42);
    void *pages = sys::AllocateCodePages(size);

    CodePages() { memcpy(pages, kReturn42, size); }
    ~CodePages() { sys::FreeCodePages(pages, size); }
    int Call() const { return reinterpret_cast<IntFunction>(pages)(); }
};

TEST(CodePages, RunOnceSealedAndTakeAPatchBetweenUnsealAndSeal) {
    CodePages code;
    ASSERT_NE(code.pages, nullptr);
    ASSERT_TRUE(sys::SealCodePages(code.pages, code.size));
    EXPECT_EQ(code.Call(), 42);

    ASSERT_TRUE(sys::UnsealCodePages(code.pages, code.size));
    // Byte 1 is the low byte of the operand of mov, just after the opcode 0xB8: 0x2A becomes 43,
    // so the call returns 43.
    static_cast<unsigned char *>(code.pages)[1] = 43;
    ASSERT_TRUE(sys::SealCodePages(code.pages, code.size));
    EXPECT_EQ(code.Call(), 43);
}

TEST(CodePages, AreNeverWritableAndExecutableAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CodePages code;
    // The pages are still unsealed, so jumping into them must kill the process; after the seal it
    // is the write that must.
    EXPECT_DEATH(code.Call(), "");
    ASSERT_TRUE(sys::SealCodePages(code.pages, code.size));
    EXPECT_DEATH(static_cast<volatile unsigned char *>(code.pages)[1] = 0, "");
}

TEST(CodePages, KnowTheirAddressesUntilFreed) {
    unsigned char onTheStack = 0;
    void *pages = nullptr;
    {
        CodePages code;
        pages = code.pages;
        const unsigned char *bytes = static_cast<const unsigned char *>(pages);
        EXPECT_TRUE(sys::IsInCodePages(bytes));
        // With six bytes the last one inside is at offset 5; the byte before the first is already
        // outside.
        EXPECT_TRUE(sys::IsInCodePages(bytes + code.size - 1));
        EXPECT_FALSE(sys::IsInCodePages(bytes - 1));
        EXPECT_FALSE(sys::IsInCodePages(&onTheStack));

        CodePages second;
        EXPECT_TRUE(sys::IsInCodePages(second.pages));
        EXPECT_TRUE(sys::IsInCodePages(pages));
    }
    EXPECT_FALSE(sys::IsInCodePages(pages));
    EXPECT_FALSE(sys::IsInCodePages(nullptr));
}

TEST(CodePages, RefuseNothingToHold) {
    EXPECT_EQ(sys::AllocateCodePages(0), nullptr);
    EXPECT_FALSE(sys::SealCodePages(nullptr, 16));
    EXPECT_FALSE(sys::UnsealCodePages(nullptr, 16));
    sys::FreeCodePages(nullptr, 16);
}

} // namespace
