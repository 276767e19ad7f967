/*
 * Checks that the string table keeps one stored XString for each distinct text, so that equal
 * texts can be compared by pointer. Text given as characters or as an XString leads to the same
 * entry, and InternText returns that entry's characters.
 */
#include "script/compiler/ZSLStringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ZSLStringTable, EqualTextsAreOneStoredString) {
    ZSLStringTable table;
    std::string first = "Position";
    std::string second = "Position";
    XString *stored = table.Intern(first.c_str());
    EXPECT_EQ(stored, table.Intern(second.c_str()));
    EXPECT_EQ(stored, table.Intern(*stored));
    EXPECT_EQ(stored, table.Intern(XString("Position")));
    EXPECT_STREQ("Position", stored->CStr());
    EXPECT_EQ(stored->CStr(), table.InternText("Position"));
    // The table keeps its own copy, so the caller's buffer may change or go away after the call.
    EXPECT_NE(first.c_str(), stored->CStr());
}

TEST(ZSLStringTable, NullAndEmptyAreOneEmptyString) {
    ZSLStringTable table;
    XString *empty = table.Intern("");
    // Null is accepted and shares the entry of the empty text, so Size counts one string after all
    // these calls.
    EXPECT_EQ(empty, table.Intern(static_cast<const char *>(nullptr)));
    EXPECT_EQ(empty, table.Intern(XString()));
    EXPECT_STREQ("", empty->CStr());
    EXPECT_STREQ("", table.InternText(static_cast<const char *>(nullptr)));
    EXPECT_EQ(1, table.Size());
}

TEST(ZSLStringTable, CaseMatters) {
    ZSLStringTable table;
    EXPECT_NE(table.Intern("float"), table.Intern("Float"));
    EXPECT_NE(table.Intern("float"), table.Intern("FLOAT"));
    EXPECT_EQ(3, table.Size());
}

// Many strings: the index rehashes and the pool takes new chunks, yet every
// stored string stays where it was and is still found.
TEST(ZSLStringTable, StoredStringsStayPutWhileTheTableGrows) {
    ZSLStringTable table;
    std::vector<XString *> stored;
    for (int i = 0; i < 2000; ++i)
        stored.push_back(table.Intern(("name" + std::to_string(i)).c_str()));
    for (int i = 0; i < 2000; ++i) {
        std::string text = "name" + std::to_string(i);
        // Looking each name up again must give the pointer from the first loop and add nothing,
        // which the final size confirms.
        ASSERT_EQ(stored[i], table.Intern(text.c_str()));
        ASSERT_STREQ(text.c_str(), stored[i]->CStr());
    }
    EXPECT_EQ(2000, table.Size());
}
