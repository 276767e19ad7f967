// "Set Caret Position": its prototype, and the caret moved inside a text in
// a small graph.

#include "SystemFontFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

#include <string>
#include <vector>

namespace {

using SetCaretPosition = SystemFontFixture;

TEST_F(SetCaretPosition, IsDeclaredAsItsTableSays) {
    const ZMGUID guid(0x0F760D6E, 0x7CE7589A);
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(guid);
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->GetName(), "Set Caret Position");
    EXPECT_STREQ(declaration->GetCategory(), "Interface/Text");
    EXPECT_EQ(declaration->GetVersion(), 0x00010000u);
    EXPECT_EQ(declaration->GetCompatibleClassId(), 19);
    EXPECT_EQ(declaration->GetManagerNeededCount(), 0);
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(guid);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetBehaviorFlags(), 0u);
    EXPECT_EQ(prototype->GetCallbackFunction(), nullptr);
    ZMExpectPrototypeLists(prototype, {"In"}, {"Out"}, {{"Text", GUID_STRING}, {"Caret Position", GUID_INT}},
                           {{"Text", GUID_STRING}}, {}, "Set Caret Position");
}

// The caret is a backspace character inside the text, so "a\bbc" reads a, caret, b, c. Carets
// already there go first and the position counts in what remains: "\ba\bb" with 1 becomes "ab",
// then "a\bb". The length itself is a valid position, 3 in "abc", while -1 and 4 leave the text
// without a caret.
TEST_F(SetCaretPosition, MovesTheOneCaretOrRemovesIt) {
    const struct {
        const char *text;
        int position;
        const char *result;
    } cases[] = {
        {"a\bbc", 3, "abc\b"}, {"a\bbc", -1, "abc"}, {"abc", 0, "\babc"}, {"abc", 4, "abc"},
        {"\ba\bb", 1, "a\bb"}, {"", 0, "\b"},        {"abc", 1, "a\bbc"},
    };
    for (const auto &c : cases) {
        ZMBlockGraph graph(Context(), "Set Caret Position");
        graph.SetText(0, c.text);
        graph.SetInput(1, c.position);
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
        // The output bytes include the terminator, which std::string(c.result) drops, so it is
        // added back for the comparison.
        EXPECT_EQ(graph.OutputBytes(0), std::string(c.result) + '\0') << c.text << " " << c.position;
    }
}

TEST_F(SetCaretPosition, WithoutATextSourceWritesNothingAndPassesOn) {
    ZMBlockGraph graph(Context(), "Set Caret Position");
    // Five bytes are the four letters and the terminator. Finding them unchanged after the frame
    // shows that the block wrote nothing, though it still activated "Out".
    graph.Block()->SetOutputParameterValue(0, "kept", 5);
    graph.SetInput(1, 0);
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(graph.OutputBytes(0), std::string("kept", 5));
}

// Input 1 gets no value here, and the result matches that of a negative position: the old caret
// goes and no new one comes, leaving x, y and the terminator.
TEST_F(SetCaretPosition, AnUnreadablePositionRemovesTheCaret) {
    ZMBlockGraph graph(Context(), "Set Caret Position");
    graph.SetText(0, "x\by");
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    EXPECT_EQ(graph.OutputBytes(0), std::string("xy", 3));
}

} // namespace
