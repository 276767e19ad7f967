/*
 * Pins down a string whose length fits in 16 bits: what it does at its limit of 0xFFFE characters,
 * how its buffer grows, moves and is reused, and what its searching, editing and formatting calls
 * return. Two sizes recur: Capacity(), which counts the terminator and is 0 when nothing is
 * allocated, and BlockBytes(), the power of two that lies behind a capacity. Several tests compare
 * CStr() pointers before and after a call to learn whether the text moved. The last tests cover
 * the pool of temporary strings, the tokenizer and small integer helpers.
 */
#include "foundation/containers/XString.h"
#include "foundation/containers/XUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Destroyed after main returns: its buffer goes back to a memory manager that
// must still be working then.
XString s_LateString("released during process exit");

// Goes through the const char * constructor, so a length above 0xFFFE would give an empty string
// instead of a long one.
XString Filled(int length, char c = 'x') {
    return XString(std::string(length, c).c_str());
}

// Copies by Length() and not up to the first NUL, so a wrong stored length or a NUL inside the
// text shows up in the comparison.
std::string Text(const XString &s) {
    return std::string(s.CStr(), s.Length());
}

} // namespace

// An append that does not fit is dropped whole, never cut to fit. From 0xFFFC, three more
// characters would make 0xFFFF and are refused, while two make 0xFFFE and are taken.
TEST(XString, AppendsStopAtTheLengthLimit) {
    XString full = Filled(0xFFFE);
    ASSERT_EQ(full.Length(), 0xFFFE);
    // Each append overload is tried on the full string, since each one has to respect the limit.
    full += 'y';
    full += "abc";
    full += XString("z");
    full += 7;
    full += 1.5f;
    EXPECT_EQ(full.Length(), 0xFFFE);
    EXPECT_EQ(full[0xFFFD], 'x');
    EXPECT_EQ(full.CStr()[0xFFFE], '\0');

    XString nearly = Filled(0xFFFD);
    nearly += 'y';
    EXPECT_EQ(nearly.Length(), 0xFFFE);
    EXPECT_EQ(nearly[0xFFFD], 'y');

    XString three = Filled(0xFFFC);
    three += "abc";
    EXPECT_EQ(three.Length(), 0xFFFC);
    three += "ab";
    EXPECT_EQ(three.Length(), 0xFFFE);
}

TEST(XString, TextsBeyondTheLimitAreRefused) {
    std::string huge(70000, 'q');
    // A view cannot express this length and reports NOTFOUND instead. Code that takes a view must
    // check for that value before using it as a length, as the constructor below has to.
    XBaseString view(huge.c_str());
    EXPECT_EQ(view.Length(), XString::NOTFOUND);

    XString built(huge.c_str());
    EXPECT_EQ(built.Length(), 0);
    XString fromView(view);
    EXPECT_EQ(fromView.Length(), 0);

    XString assigned("keep");
    // A refused assignment empties the string, whereas the refused append further down keeps the
    // old text.
    assigned = huge.c_str();
    EXPECT_EQ(assigned.Length(), 0);
    EXPECT_STREQ(assigned.CStr(), "");

    XString appended("ab");
    appended += huge.c_str();
    EXPECT_STREQ(appended.CStr(), "ab");

    XString sized(0x10000);
    EXPECT_EQ(sized.Capacity(), 0);

    XString resized("ab");
    // 0xFFFF characters and a terminator need 0x10000 bytes, one more than a 16-bit capacity can
    // count. Both calls are ignored, so the capacity stays at 3 for "ab".
    resized.Resize(0xFFFF);
    resized.Reserve(0xFFFF);
    EXPECT_STREQ(resized.CStr(), "ab");
    EXPECT_EQ(resized.Capacity(), 3);

    XString created("ab");
    created.Create(huge.c_str(), 0x10000);
    EXPECT_EQ(created.Length(), 0);
}

TEST(XString, ReplaceThatWouldPassTheLimitChangesNothing) {
    XString s = Filled(40000, 'a');
    // The result would be 80000 characters. The return value of 0 tells the caller that nothing
    // was replaced, and the text must not be left half changed.
    EXPECT_EQ(s.Replace(XBaseString("a"), XBaseString("bb")), 0);
    EXPECT_EQ(s.Length(), 40000);
    EXPECT_EQ(s[0], 'a');
}

TEST(XString, ConstructionCopiesExactly) {
    // Null and "" both allocate nothing, yet Str() and CStr() must still give a readable empty
    // text.
    XString none(nullptr);
    EXPECT_EQ(none.Capacity(), 0);
    EXPECT_STREQ(none.Str(), "");
    XString empty("");
    EXPECT_EQ(empty.Capacity(), 0);

    XString part("abcdef", 2);
    EXPECT_STREQ(part.CStr(), "ab");
    EXPECT_EQ(part.Capacity(), 3);

    // The number is a capacity with the terminator included: 3 gives a length of 2, and all three
    // bytes are zero.
    XString zeros(3);
    EXPECT_EQ(zeros.Length(), 2);
    EXPECT_EQ(zeros.Capacity(), 3);
    EXPECT_EQ(std::string(zeros.CStr(), 3), std::string(3, '\0'));

    XString copy(part);
    // Writing to the original shows whether the copy has a buffer of its own.
    part[0] = 'z';
    EXPECT_STREQ(copy.CStr(), "ab");
}

TEST(XString, MovingTakesTheBuffer) {
    XString source("moved");
    // The address is kept because equal text alone could not tell a move from a copy.
    const char *buffer = source.CStr();
    XString taken(static_cast<XString &&>(source));
    EXPECT_EQ(taken.CStr(), buffer);
    EXPECT_EQ(source.Capacity(), 0);
    EXPECT_STREQ(source.CStr(), "");
    XString other("old");
    other = static_cast<XString &&>(taken);
    EXPECT_EQ(other.CStr(), buffer);
    EXPECT_EQ(taken.Length(), 0);
    // Moving a string onto itself must not free the buffer it is about to keep.
    other = static_cast<XString &&>(other);
    EXPECT_STREQ(other.CStr(), "moved");
}

TEST(XString, GrowthIsExactAndKeepsATerminator) {
    XString s("abc");
    s += "de";
    EXPECT_EQ(s.Capacity(), 6);
    // Reserve counts characters without the terminator, so 10 gives a capacity of 11. The shorter
    // texts set afterwards keep that buffer.
    s.Reserve(10);
    EXPECT_EQ(s.Capacity(), 11);
    EXPECT_STREQ(s.CStr(), "abcde");
    s.Resize(2);
    EXPECT_STREQ(s.CStr(), "ab");
    EXPECT_EQ(s.Capacity(), 11);
    s = "x";
    EXPECT_EQ(s.Capacity(), 11);
    s = static_cast<const char *>(nullptr);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.CStr(), "");
}

TEST(XString, AppendingItsOwnTextSurvivesReallocation) {
    XString s("abc");
    // Here and in the calls below, the source lies inside the buffer being changed. The old bytes
    // must stay readable until they are copied, even if the string moves to a larger block.
    s += s;
    EXPECT_STREQ(s.CStr(), "abcabc");
    s += s.CStr() + 3;
    EXPECT_STREQ(s.CStr(), "abcabcabc");
    // The source overlaps the destination: the last "abc" of nine characters moves to the front of
    // the same string.
    s = s.CStr() + 6;
    EXPECT_STREQ(s.CStr(), "abc");
    s.CreateTail(s, 1);
    EXPECT_STREQ(s.CStr(), "bc");
}

TEST(XString, AppendsNumbersAndBuildsNewStrings) {
    XString s("n=");
    s += 42;
    s += ',';
    // 4000000000 is above INT_MAX, so it would come out negative if it were printed as a signed
    // int.
    s += static_cast<ZMDWORD>(4000000000u);
    s += ',';
    s += 1.5f;
    EXPECT_STREQ(s.CStr(), "n=42,4000000000,1.500000");
    // Each + appends text and adds no numbers: 3, 7 and 0.25 become "3", "7" and "0.250000", which
    // run together as "370.250000".
    XString sum = XString("a") + "b" + 'c' + 3 + static_cast<ZMDWORD>(7) + 0.25f + XBaseString("!");
    EXPECT_STREQ(sum.CStr(), "abc370.250000!");
}

TEST(XString, CreateAndCreateTail) {
    XString s;
    s.Create("abcdef", 3);
    EXPECT_STREQ(s.CStr(), "abc");
    // With no source, the three characters are zero-filled. They count towards the length, so the
    // text is compared by size, terminator included.
    s.Create(nullptr, 3);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(std::string(s.CStr(), 4), std::string(4, '\0'));
    // The number is how many leading characters to skip, not how many to keep.
    s.CreateTail(XBaseString("hello"), 2);
    EXPECT_STREQ(s.CStr(), "llo");
    s.CreateTail(XBaseString(nullptr));
    EXPECT_STREQ(s.CStr(), "");
}

// Long texts are compared many bytes at a time: the first difference, or
// the end of this text, decides wherever it falls.
TEST(XString, CompareFindsTheFirstDifferenceInLongTexts) {
    // The positions lie on and beside multiples of 16, 32, 64 and 128, where a comparison working
    // in blocks passes from one block to the next.
    const std::string base(200, 'k');
    for (size_t at :
         {0, 14, 15, 16, 17, 31, 32, 47, 63, 64, 65, 69, 79, 80, 95, 127, 128, 150, 191, 192, 199}) {
        std::string higher = base, lower = base, shorter = base.substr(0, at), high = base;
        higher[at] = 'm';
        lower[at] = 'a';
        // Characters compare as signed: '\xf0' is -16, so 'k' (107) minus it gives 123. An
        // unsigned comparison would give 107 - 240 = -133.
        high[at] = '\xf0';
        XString text(base.c_str());
        EXPECT_EQ(text.Compare(XBaseString(higher.c_str())), 'k' - 'm') << at;
        // The other text may sit at any offset from this one's blocks.
        for (size_t offset = 1; offset < 16; ++offset) {
            std::string shifted = std::string(offset, '_') + higher;
            EXPECT_EQ(text.Compare(XBaseString(shifted.c_str() + offset)), 'k' - 'm') << at << '+' << offset;
        }
        EXPECT_EQ(text.Compare(XBaseString(lower.c_str())), 'k' - 'a') << at;
        EXPECT_EQ(text.Compare(XBaseString(high.c_str())), 'k' - static_cast<signed char>('\xf0')) << at;
        EXPECT_EQ(text.Compare(XBaseString(base.c_str())), 0) << at;
        // Position 0 would make the shorter text empty, and a comparison with an empty text
        // returns the difference in lengths, not in characters. The Compare test below covers that
        // case.
        if (at > 0) {
            EXPECT_EQ(text.Compare(XBaseString(shorter.c_str())), 'k') << at;
            EXPECT_EQ(XString(shorter.c_str()).Compare(XBaseString(base.c_str())), -'k') << at;
        }
        // A NUL inside this string's length ends its text there.
        XString cut(base.c_str());
        // The stored length stays 200, so even at position 0 this is not treated as an empty
        // string, and the result is still 0 - 'k'.
        cut[static_cast<int>(at)] = '\0';
        EXPECT_EQ(cut.Compare(XBaseString(base.c_str())), -'k') << at;
    }
}

// Appends one character at a time: the capacity reported stays length + 1
// while the block behind it grows in steps.
TEST(XString, CharacterAppendsReportAnExactCapacity) {
    XString s;
    std::string expected;
    const char *previousBuffer = nullptr;
    int moves = 0;
    for (int i = 0; i < 3000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        s += c;
        expected += c;
        ASSERT_EQ(s.Length(), expected.size());
        ASSERT_EQ(s.Capacity(), s.Length() + 1);
        ASSERT_STREQ(s.CStr(), expected.c_str());
        // The first append counts as a move too, since the buffer is compared with null.
        moves += s.CStr() != previousBuffer;
        previousBuffer = s.CStr();
    }
    // Doubling from 16 to 4096 bytes would take nine blocks. Growing to the exact size each time
    // could move the text thousands of times.
    EXPECT_LT(moves, 30) << "the block grows geometrically";
    // Appending the string's own text while its block has room.
    XString twice("abcdefgh");
    twice += 'i';
    // The source ends at the terminator that the append may overwrite, so its length must be known
    // before copying starts. Nine characters twice and a terminator make 19.
    twice += twice.CStr();
    EXPECT_STREQ(twice.CStr(), "abcdefghiabcdefghi");
    EXPECT_EQ(twice.Capacity(), 19);
}

// Literal appends that fill a block to its last byte stay in it; the next
// one moves the text to a block twice as large.
TEST(XString, LiteralAppendsFillEachBlockBeforeMoving) {
    XString s;
    std::string expected;
    const char *previousBuffer = nullptr;
    int moves = 0;
    for (int i = 0; i < 4000; ++i) {
        s += "segment/";
        expected += "segment/";
        ASSERT_EQ(s.Capacity(), s.Length() + 1);
        ASSERT_STREQ(s.CStr(), expected.c_str());
        bool moved = s.CStr() != previousBuffer;
        // Blocks of 16, 32, 64 ... bytes: the text moves when its terminator
        // passes the end of one.
        int length = static_cast<int>(expected.size());
        // length + 1 - 8 is what the text and terminator needed before this append. At length 16
        // that was 9, in a block of 16, and the 17 bytes needed now force a move. At length 24 the
        // 25 bytes still fit in 32.
        ASSERT_EQ(moved, i == 0 || length + 1 > XString::BlockBytes(length + 1 - 8)) << length;
        moves += moved;
        previousBuffer = s.CStr();
    }
    // The final 32001 bytes need a block of 32768. The sizes from 16 to 32768 are twelve powers of
    // two, each entered once.
    EXPECT_EQ(moves, 12);
    EXPECT_EQ(XString::BlockBytes(1), 16);
    EXPECT_EQ(XString::BlockBytes(17), 32);
    EXPECT_EQ(XString::BlockBytes(0xFFFF), 0x10000);
}

// Strings whose block has room beyond their length, from a Reserve or a
// shorter length: appends use that room, whichever powers of two the length
// passes, report capacity max(old, length + 1), and move only past the block.
TEST(XString, AppendsUseTheRoomLeftInTheBlock) {
    struct Case {
        const char *name;
        int reserve, fill, keep;
    } cases[] = {
        {"reserved while empty", 100, 0, 0},        {"reserved with text", 200, 3, 3},
        {"shortened in a large block", 0, 5000, 3}, {"shortened to nothing", 0, 40, 0},
        {"just below a power of two", 0, 15, 15},
    };
    for (const Case &c : cases) {
        XString s = Filled(c.fill);
        s.Reserve(static_cast<XWORD>(c.reserve));
        s.Resize(static_cast<XWORD>(c.keep));
        const int capacity = s.Capacity();
        // The block can be larger than the reported capacity: reserving 100 characters reports
        // 101, which lies in a block of 128. Appends may use those extra bytes without moving.
        const int block = XString::BlockBytes(capacity);
        const char *buffer = s.CStr();
        std::string expected(static_cast<size_t>(c.keep), 'x');
        // Appending nothing must not pull the capacity down to length + 1.
        s += "";
        ASSERT_EQ(s.Capacity(), capacity) << c.name;
        // Runs at least 40 bytes past the block so that a move is certain, which the check after
        // the loop relies on.
        for (int i = 0; static_cast<int>(expected.size()) + 1 <= block + 40; ++i) {
            // Two literals and one character add 17 in each round, so lengths do not stay
            // multiples of eight and both kinds of append meet the end of the block.
            if (i % 3 == 2) {
                s += 'c';
                expected += 'c';
            } else {
                s += "segment/";
                expected += "segment/";
            }
            const int length = static_cast<int>(expected.size());
            ASSERT_EQ(Text(s), expected) << c.name;
            ASSERT_EQ(s.CStr()[length], '\0') << c.name;
            ASSERT_EQ(s.Capacity(), std::max(capacity, length + 1)) << c.name << " " << length;
            if (length + 1 <= block) {
                ASSERT_EQ(s.CStr(), buffer) << c.name << " moved at " << length;
            }
        }
        EXPECT_NE(s.CStr(), buffer) << c.name << " outgrew its block";
    }
    XString none;
    // A string without a buffer must not allocate one for an empty append.
    none += "";
    EXPECT_EQ(none.Capacity(), 0);
}

// If one side is empty, the result is the difference in lengths: "" against "abc" gives -3.
// Otherwise it is the difference of the first unequal characters, where a text that ends early
// counts as 0, so "abc" against "ab" gives 'c'. "\xe9" is -23 as a signed character.
TEST(XString, Compare) {
    struct Case {
        const char *a, *b;
        int compare, icompare;
    } cases[] = {
        {"", "abc", -3, -3},           {"abc", "", 3, 3},
        {"abc", "abd", -1, -1},        {"abc", "ab", 'c', 'c'},
        {"abc", "abc", 0, 0},          {"ABC", "abc", 'A' - 'a', 0},
        {"abc", "ABD", 'a' - 'A', -1}, {"\xe9", "a", -23 - 'a', -23 - 'a'},
    };
    for (const Case &c : cases) {
        XString a(c.a);
        EXPECT_EQ(a.Compare(XBaseString(c.b)), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(a.ICompare(XBaseString(c.b)), c.icompare) << c.a << " vs " << c.b;
        EXPECT_EQ(a == c.b, c.compare == 0);
        // operator != returns the comparison result itself, such as -3, and not just 0 or 1.
        EXPECT_EQ(a != c.b, c.compare);
        EXPECT_EQ(a - XBaseString(c.b), c.compare);
        EXPECT_EQ(a < XBaseString(c.b), c.compare < 0);
    }
}

TEST(XString, Searches) {
    XString abc("abcabc");
    XString empty;
    EXPECT_EQ(empty.Find('x'), XString::NOTFOUND);
    EXPECT_EQ(abc.Find('c'), 2);
    EXPECT_EQ(abc.Find('c', 3), 5);
    // A start beyond the end finds nothing and must not read past the text.
    EXPECT_EQ(abc.Find('c', 200), XString::NOTFOUND);
    EXPECT_EQ(abc.Find(XBaseString("ca")), 2);
    EXPECT_EQ(abc.Find(XBaseString("bc"), 2), 4);
    // An empty search text is never found, not even at position 0.
    EXPECT_EQ(abc.Find(XBaseString("")), XString::NOTFOUND);
    EXPECT_EQ(empty.Find(XBaseString("a")), XString::NOTFOUND);
    EXPECT_EQ(XString("xABcy").IFind(XBaseString("aBC")), 1);
    EXPECT_EQ(XString("xABcy").IFind(XBaseString("abd")), XString::NOTFOUND);
    // The position given is not itself searched: index 3 holds an 'a', yet the result is 0. A
    // position past the end, such as 500, searches the whole text.
    EXPECT_EQ(abc.RFind('a', 3), 0);
    EXPECT_EQ(abc.RFind('a'), 3);
    EXPECT_EQ(abc.RFind('a', 500), 3);
    EXPECT_EQ(abc.RFind('z'), XString::NOTFOUND);
    // Searching must leave the text as it was.
    EXPECT_STREQ(abc.CStr(), "abcabc");
    EXPECT_TRUE(abc.Contains(XBaseString("bca")));
    EXPECT_TRUE(XString("Hello").IContains(XBaseString("LL")));
    EXPECT_FALSE(abc.Contains(XBaseString("cc")));
}

// Trim removes whitespace only at the two ends. Strip leaves one whitespace character of each run,
// including runs at the ends, so "  a b  " becomes " a b " and "   " becomes " ".
TEST(XString, CaseTrimAndStrip) {
    struct Case {
        const char *in, *trimmed, *stripped;
    } cases[] = {
        {"  a b  ", "a b", " a b "},       {"   ", "", " "},
        {"a  b", "a  b", "a b"},           {"a\t\tb  c", "a\t\tb  c", "a\tb c"},
        {"a \tb\tc", "a \tb\tc", "a b c"}, {"a b", "a b", "a b"},
    };
    for (const Case &c : cases) {
        XString trimmed(c.in);
        trimmed.Trim();
        EXPECT_STREQ(trimmed.CStr(), c.trimmed) << '"' << c.in << '"';
        // The length is stored apart from the terminator, so both have to be checked after the
        // text shrinks.
        EXPECT_EQ(trimmed.Length(), strlen(c.trimmed));
        XString stripped(c.in);
        stripped.Strip();
        EXPECT_STREQ(stripped.CStr(), c.stripped) << '"' << c.in << '"';
        EXPECT_EQ(stripped.Length(), strlen(c.stripped));
    }
    XString s("MiXed 1");
    EXPECT_STREQ(s.ToUpper().CStr(), "MIXED 1");
    EXPECT_STREQ(s.ToLower().CStr(), "mixed 1");
    XString empty;
    // The calls return the string and can be chained. On an empty string none of them may
    // allocate.
    empty.Trim().Strip().ToUpper();
    EXPECT_EQ(empty.Capacity(), 0);
}

TEST(XString, Pieces) {
    XString hello("hello");
    EXPECT_STREQ(hello.Substring(2).CStr(), "llo");
    EXPECT_STREQ(hello.Substring(1, 3).CStr(), "ell");
    // A count past the end is cut to what is left, and a start past the end gives an empty string.
    EXPECT_STREQ(hello.Substring(3, 50).CStr(), "lo");
    EXPECT_STREQ(hello.Substring(9).CStr(), "");

    XString cropped("hello");
    // Crop and Cut change the string itself, unlike Substring, so each second call works on the
    // result of the first. Crop keeps the given range and Cut removes it.
    EXPECT_STREQ(cropped.Crop(1, 100).CStr(), "ello");
    EXPECT_STREQ(cropped.Crop(0, 2).CStr(), "el");
    XString cut("hello");
    EXPECT_STREQ(cut.Cut(1, 2).CStr(), "hlo");
    EXPECT_STREQ(cut.Cut(2, 40).CStr(), "hl");
}

TEST(XString, Replace) {
    XString s("abab");
    EXPECT_EQ(s.Replace(XBaseString("ab"), XBaseString("x")), 2);
    EXPECT_STREQ(s.CStr(), "xx");
    // The shorter result reports an exact capacity: two characters and a terminator.
    EXPECT_EQ(s.Capacity(), 3);

    XString longer("a-b-c");
    EXPECT_EQ(longer.Replace(XBaseString("-"), XBaseString("--")), 2);
    EXPECT_STREQ(longer.CStr(), "a--b--c");

    XString same("aaaa");
    // Matches do not overlap: the search goes on after each one, so "aaaa" holds "aa" twice and
    // not three times.
    EXPECT_EQ(same.Replace(XBaseString("aa"), XBaseString("bc")), 2);
    EXPECT_STREQ(same.CStr(), "bcbc");

    XString roomy("abc");
    roomy.Reserve(20);
    // Even with no match, Replace gives up the reserved room: the capacity falls from 21 to 4. A
    // caller that needs the room must reserve it again.
    EXPECT_EQ(roomy.Replace(XBaseString("zz"), XBaseString("y")), 0);
    EXPECT_EQ(roomy.Capacity(), 4);
    EXPECT_STREQ(roomy.CStr(), "abc");

    XString chars("a.b.c");
    EXPECT_EQ(chars.Replace('.', '/'), 2);
    EXPECT_STREQ(chars.CStr(), "a/b/c");
}

TEST(XString, FormatIsBoundedAndGrowsToTheLimit) {
    XString s;
    s.Format("%03d-%s-%.1f", 7, "x", 2.5);
    EXPECT_STREQ(s.CStr(), "007-x-2.5");

    // Lengths just below, at and just above 512, then a long text and the longest one a string can
    // hold.
    for (int length : {511, 512, 513, 5000, 0xFFFE}) {
        std::string text(length, 'n');
        s.Format("%s", text.c_str());
        EXPECT_EQ(Text(s), text) << length;
    }
    std::string tooLong(0xFFFF, 'n');
    // One character over the limit leaves the string empty instead of cutting the text.
    s.Format("%s", tooLong.c_str());
    EXPECT_EQ(s.Length(), 0);

    XString self("abc");
    // The arguments point into the string being written, so the result must be complete before the
    // old text is overwritten or freed.
    self.Format("%s%s", self.CStr(), self.CStr());
    EXPECT_STREQ(self.CStr(), "abcabc");
}

TEST(XString, FormatTime) {
    XString s;
    s.FormatTime(15552000, "%Y"); // mid-1970 in every time zone
    EXPECT_STREQ(s.CStr(), "1970");
    // Without a time the current one is used, so only the number of digits can be checked.
    s.FormatTime("%Y");
    EXPECT_EQ(s.Length(), 4);
}

TEST(XString, NumbersFromText) {
    // Reading stops at the first character that is not part of the number. A null text counts as
    // empty and gives 0.
    EXPECT_EQ(XBaseString("42abc").ToInt(), 42);
    EXPECT_EQ(XBaseString(nullptr).ToInt(), 0);
    EXPECT_FLOAT_EQ(XBaseString("2.5").ToFloat(), 2.5f);
    EXPECT_STREQ(XBaseString(nullptr).CStr(), "");
}

TEST(YxTempString, ComesBackToThePool) {
    XString *first;
    {
        YxTempString temp("first");
        // The address is kept beyond the scope only for comparison. Leaving the scope returns the
        // string to the pool, and the next request gets the same object with new text.
        first = &*temp;
        EXPECT_STREQ(temp->CStr(), "first");
    }
    YxTempString again("second");
    EXPECT_EQ(&*again, first);
    EXPECT_STREQ(again->CStr(), "second");
    // The first string is still held by "again", so the pool must hand out a different one, and it
    // must be empty.
    YxTempString other;
    EXPECT_NE(&*other, first);
    EXPECT_EQ(other->Length(), 0);
}

TEST(XStringTokenizer, SplitsAtAnySeparator) {
    struct Case {
        const char *text, *separators;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {";x y;z;", "; ", {"x", "y", "z"}},
        {"whole text", "", {"whole text"}},
        {",,,", ",", {}},
        {nullptr, ",", {}},
    };
    for (const Case &c : cases) {
        XStringTokenizer tokenizer(c.text, c.separators);
        std::vector<std::string> tokens;
        // Null asks for the first token, and passing back the last token asks for the one after
        // it. Separators in a row or at the ends give no empty tokens.
        for (const char *t = tokenizer.NextToken(nullptr); t; t = tokenizer.NextToken(t))
            tokens.push_back(t);
        EXPECT_EQ(tokens, c.tokens) << (c.text ? c.text : "(null)");
    }
}

TEST(XStringTokenizer, KeepsItsOwnSeparators) {
    std::string separators = ", ";
    XStringTokenizer tokenizer("one, two three", separators.c_str());
    // 'e' occurs in "one" and "three", so a tokenizer that still read the caller's text would
    // split them differently.
    separators.assign(64, 'e'); // the caller's text changes, then goes
    separators = std::string();
    std::vector<std::string> tokens;
    for (const char *t = tokenizer.NextToken(nullptr); t; t = tokenizer.NextToken(t))
        tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(XUtils, Near2PowerAndLowestBit) {
    struct Case {
        // Rounds up to a power of two and keeps exact powers. 0 stays 0, and 0x40000001 rounds up
        // to 2^31, whose bits read as INT_MIN in an int.
        int n, power;
    } cases[] = {{5, 8}, {8, 8}, {1, 1}, {3, 4}, {17, 32}, {0, 0}, {-4, 4}, {0x40000001, INT_MIN}};
    for (const Case &c : cases)
        EXPECT_EQ(Near2Power(c.n), c.power) << c.n;
    EXPECT_EQ(XLowestSetBit(12), 4);
    EXPECT_EQ(XLowestSetBit(INT_MIN), INT_MIN);
}

TEST(XUtils, MinAndMaxGiveTheSecondOnATie) {
    // The helpers return references, so comparing addresses shows which of two equal values was
    // chosen.
    unsigned a = 3, b = 3, c = 5;
    EXPECT_EQ(&XMin(a, b), &b);
    EXPECT_EQ(&XMax(a, b), &b);
    EXPECT_EQ(&XMin(a, c), &a);
    EXPECT_EQ(&XMax(a, c), &c);
}
