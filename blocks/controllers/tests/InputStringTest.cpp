// "Input String" on scripted key buffers: the size bound, the keys that end
// the entry, editing on several lines, and the caret shown while editing.

#include "ControllersFixture.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"

#include <cstring>

namespace {

constexpr ZMDWORD kKeyA = 0x1E, kKeyB = 0x30, kKeyC = 0x2E, kKeyD = 0x20;
constexpr ZMDWORD kReturn = 0x1C, kKeypadEnter = 0x9C, kHome = 0xC7, kLeft = 0xCB, kKeypad7 = 0x47;
constexpr ZMDWORD kBackspace = 0x0E, kDelete = 0xD3, kEscape = 0x01;
const std::string kCaret(1, '\x08');

enum Setting { kMaxSize, kRepetition, kMultiline, kSections, kUseCaret };

class InputString : public ControllersFixture {
protected:
    struct Settings {
        int maxSize = 512;
        BOOL multiline = FALSE;
        BOOL useCaret = FALSE;
        ZMDWORD sections = 0;
        const char *reset = "";
    };
    ZMBehavior *NewEntry(const Settings &iSettings) {
        ZMBehavior *block = NewBlock("Input String", nullptr, [&](ZMBehavior *iBlock) {
            ZMSetSetting(iBlock, kMaxSize, iSettings.maxSize);
            ZMSetSetting(iBlock, kMultiline, iSettings.multiline);
            ZMSetSetting(iBlock, kUseCaret, iSettings.useCaret);
            ZMSetSetting(iBlock, kSections, iSettings.sections);
        });
        GraphOf(block).SetText(block, 0, iSettings.reset);
        EXPECT_TRUE(Fired(Start(block), "On"));
        return block;
    }
    // Presses the keys in one frame; the outputs that fired.
    std::vector<std::string> Type(std::initializer_list<ZMDWORD> iKeys) {
        Next().keyBuffer.clear();
        for (ZMDWORD key : iKeys)
            Next().keyBuffer.push_back({key, 1, 0});
        return Frame().fired;
    }
    static std::string Text(const std::string &iBytes) { return std::string(iBytes.c_str()); }
    std::string String(ZMBehavior *iBlock) { return Text(GraphOf(iBlock).OutputBytes(iBlock, 0)); }
    // The edit buffer, caret included.
    static std::string Buffer(ZMBehavior *iBlock) {
        const auto *bytes = static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(6));
        return bytes ? bytes : "";
    }
};

using Outs = std::vector<std::string>;

TEST_F(InputString, AFullTextReplacesItsLastCharacter) {
    ZMBehavior *block = NewEntry({.maxSize = 3});
    EXPECT_EQ(Type({kKeyA, kKeyB}), Outs{"Updated String"});
    EXPECT_EQ(Buffer(block), "ab" + kCaret);
    Type({kKeyC});
    // Full: the caret stands before the last character.
    EXPECT_EQ(Buffer(block), "ab" + kCaret + "c");
    EXPECT_EQ(String(block), "abc");
    Type({kKeyD});
    EXPECT_EQ(String(block), "abd");
}

TEST_F(InputString, TheSizeIsKeptWithinItsBounds) {
    for (int size : {0, -7}) {
        ZMBehavior *block = NewEntry({.maxSize = size});
        Type({kKeyA, kKeyB});
        EXPECT_EQ(String(block), "b") << size;
        EXPECT_EQ(Buffer(block), kCaret + "b") << size;
    }
}

TEST_F(InputString, ReturnEndsASingleLineAndLaterKeysAreNotHandled) {
    ZMBehavior *block = NewEntry({});
    EXPECT_EQ(Type({kKeyA, kReturn, kKeyB}), Outs{"Off"});
    EXPECT_EQ(String(block), "a");
    EXPECT_EQ(GraphOf(block).Output<ZMDWORD>(block, 1), kReturn);
    EXPECT_EQ(Result(block), 0);
    // Keypad Enter ends it too, even with the keypad switched off.
    ZMBehavior *other = NewEntry({.sections = 1});
    EXPECT_EQ(Type({kKeyB, kKeypadEnter}), Outs{"Off"});
    EXPECT_EQ(String(other), "b");
}

TEST_F(InputString, SeveralLinesTakeLineFeedsAndHomeGoesToTheLineStartOnce) {
    ZMBehavior *block = NewEntry({.multiline = TRUE});
    EXPECT_EQ(Type({kKeyA, kReturn, kKeyB, kKeyC}), Outs{"Updated String"});
    EXPECT_EQ(String(block), "a\nbc");
    Type({kHome});
    EXPECT_EQ(Buffer(block), "a\n" + kCaret + "bc");
    Type({kHome});
    EXPECT_EQ(Buffer(block), "a\n" + kCaret + "bc");
    Type({kBackspace});
    EXPECT_EQ(Buffer(block), "a" + kCaret + "bc");
    Type({kDelete});
    EXPECT_EQ(Buffer(block), "a" + kCaret + "c");
}

TEST_F(InputString, SectionsSwitchedOffIgnoreTheirKeys) {
    ZMBehavior *block = NewEntry({.sections = 3, .reset = "xy"});
    EXPECT_EQ(Type({kLeft, kKeypad7, kEscape}), Outs{});
    EXPECT_EQ(Buffer(block), "xy" + kCaret);
    ZMBehavior *open = NewEntry({.reset = "xy"});
    Type({kLeft, kKeypad7});
    EXPECT_EQ(Buffer(open), "x7" + kCaret + "y");
}

TEST_F(InputString, ARefusedLineFeedStillCountsAsAChange) {
    ZMBehavior *block = NewEntry({.maxSize = 2, .multiline = TRUE, .reset = "a"});
    EXPECT_EQ(Type({kReturn}), Outs{"Updated String"});
    EXPECT_EQ(Buffer(block), "a" + kCaret);
}

TEST_F(InputString, TheCaretShowsOnlyWhileEditing) {
    ZMBehavior *block = NewEntry({.useCaret = TRUE,
                                  .reset = "a\x08"
                                           "b"});
    // The caret character is taken out of the reset text itself.
    EXPECT_EQ(String(block), "ab" + kCaret);
    Type({kKeyC});
    EXPECT_EQ(String(block), "abc" + kCaret);
    GraphOf(block).Activate(1);
    EXPECT_EQ(Frame().fired, Outs{"Off"});
    EXPECT_EQ(String(block), "abc");
}

} // namespace
