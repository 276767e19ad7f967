// The string blocks in small graphs: cutting, splitting, reversing, loading
// and building texts.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMUtilities.h"
#include "foundation/testing/YxArchiveTestSupport.h"
#include "platform/testing/ScratchFolder.h"

#include <climits>
#include <fstream>

namespace {

// Runs each string block for a frame from a named input and checks both the output that fires and
// the text or values left in its parameters. The base fixture reads and writes texts; the fixtures
// derived from it prepare value outputs for scanning, a folder on the data paths for loading, and
// formatted elements for building. Texts are set before the frame runs, and many tests run one
// block repeatedly, so what it leaves in its output also counts.
class StringBlocks : public LogicsFixture {
protected:
    std::string Text(ZMParameter *iParameter) {
        const char *data = static_cast<const char *>(iParameter->GetReadDataPtr(TRUE));
        return data ? std::string(data, strnlen(data, size_t(iParameter->GetDataSize()))) : "<none>";
    }
    std::string OutputText(ZMBehavior *iBlock, int iPosition) {
        return Text(iBlock->GetOutputParameter(iPosition));
    }
    void SetText(ZMBehavior *iBlock, int iPosition, const char *iText) {
        GraphOf(iBlock).SetText(iBlock, iPosition, iText);
    }
};

// The cut is the part of the requested range that lies inside the text, and a length of 0 means up
// to the end. One block serves all the cases, so an earlier result must not show through in a
// later one.
TEST_F(StringBlocks, GetSubStringCutsWithinTheText) {
    // Start -1 with length 3 covers positions -1, 0 and 1, which leaves "ab". Start 6 lies just
    // past the last of the six characters and gives nothing, as does a negative length. The
    // INT_MAX rows would overflow an int if start and length were simply added.
    const struct {
        int start, length;
        const char *expected;
    } cases[] = {
        {2, 0, "cdef"},   {-1, 3, "ab"},     {10, 1, ""}, {0, 1, "a"},           {2, 100, "cdef"},
        {5, 1, "f"},      {6, 1, ""},        {3, -2, ""}, {1, INT_MAX, "bcdef"}, {INT_MAX, INT_MAX, ""},
        {INT_MIN, 5, ""}, {-2, 0, "abcdef"},
    };
    ZMBehavior *block = NewBlock("Get SubString");
    SetText(block, 0, "abcdef");
    for (const auto &c : cases) {
        SetInput(block, 1, c.start);
        SetInput(block, 2, c.length);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        EXPECT_EQ(OutputText(block, 0), c.expected) << c.start << " " << c.length;
    }
}

TEST_F(StringBlocks, GetSubStringWithoutATextOnlyPassesOn) {
    ZMBehavior *block = NewBlock("Get SubString");
    // Five bytes are the four letters and the terminator. The value must survive the frame, since
    // without a source text the block writes no result.
    block->SetOutputParameterValue(0, "kept", 5);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(OutputText(block, 0), "kept");
}

class ScanString : public StringBlocks {
protected:
    // Output 0 is the block's element count, so the values added here begin at output 1: element n
    // goes to output n, converted to the type given for it.
    ZMBehavior *Scanner(std::initializer_list<ZMGUID> iValues) {
        return NewBlock("Scan String", [&](ZMBehavior *b) {
            int n = 0;
            for (ZMGUID type : iValues)
                b->CreateOutputParameter(NumberedName(++n).c_str(), type);
        });
    }
    static std::string NumberedName(int iIndex) { return "Value " + std::to_string(iIndex); }
};

TEST_F(ScanString, WritesEachElementThroughItsOutputsTextConversion) {
    ZMBehavior *block = Scanner({GUID_INT, GUID_INT, GUID_INT});
    // No delimiter is set, so the text splits at spaces, and the two spaces before the 3 do not
    // make an empty element.
    SetText(block, 0, "1 2  3");
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    ZMBlockGraph &graph = GraphOf(block);
    EXPECT_EQ(graph.Output<int>(0), 3);
    EXPECT_EQ(graph.Output<int>(1), 1);
    EXPECT_EQ(graph.Output<int>(2), 2);
    EXPECT_EQ(graph.Output<int>(3), 3);
}

TEST_F(ScanString, TooFewOutputsLeaveElementsFoundUnwritten) {
    ZMBehavior *block = Scanner({GUID_INT, GUID_INT});
    const int untouched = 42;
    // Presets the count so that the test can tell "not written" from "written as 0". Three
    // elements meet two value outputs: the first two are stored, but the count stays at 42.
    block->SetOutputParameterValue(0, &untouched, sizeof(untouched));
    SetText(block, 0, "1 2  3");
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    ZMBlockGraph &graph = GraphOf(block);
    EXPECT_EQ(graph.Output<int>(0), 42);
    EXPECT_EQ(graph.Output<int>(1), 1);
    EXPECT_EQ(graph.Output<int>(2), 2);
}

TEST_F(ScanString, ADelimiterOfSeveralCharactersAndTypedValues) {
    ZMBehavior *block = Scanner({GUID_STRING, GUID_FLOAT, GUID_STRING});
    // The delimiters at both ends and the doubled one in the middle yield no empty elements, so
    // the count is 3 and not 6.
    SetText(block, 0, "::left::2.5::::right::");
    SetText(block, 1, "::");
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 3);
    EXPECT_EQ(OutputText(block, 1), "left");
    EXPECT_FLOAT_EQ(GraphOf(block).Output<float>(2), 2.5f);
    EXPECT_EQ(OutputText(block, 3), "right");
}

TEST_F(ScanString, ATextWithoutDelimiterIsOneElement) {
    ZMBehavior *block = Scanner({GUID_STRING});
    SetText(block, 0, "whole");
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    EXPECT_EQ(GraphOf(block).Output<int>(0), 1);
    EXPECT_EQ(OutputText(block, 1), "whole");
}

// The block has no text output to check; it writes back into the parameter that feeds it. The
// cases cover even and odd lengths, where the middle character stays put, and the empty text.
TEST_F(StringBlocks, ReverseStringReversesItsSourceInPlace) {
    const struct {
        const char *text, *reversed;
    } cases[] = {{"abc", "cba"}, {"ab", "ba"}, {"a", "a"}, {"", ""}, {"abcd", "dcba"}};
    for (const auto &c : cases) {
        ZMBehavior *block = NewBlock("Reverse String");
        SetText(block, 0, c.text);
        EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
        // Follows the input to the parameter that really holds the data, since that is where the
        // reversed text must appear.
        EXPECT_EQ(Text(block->GetInputParameter(0)->GetRealSource()), c.reversed) << c.text;
    }
    ZMBehavior *unfed = NewBlock("Reverse String");
    EXPECT_EQ(Frame(unfed, {"In"}), Names{"Out"}) << "without a text it only passes on";
}

TEST_F(StringBlocks, ReverseStringStopsAtTheEndOfAnUnterminatedSource) {
    ZMBehavior *block = NewBlock("Reverse String");
    // Passes exactly three bytes without a terminator, so the block has to take the end of the
    // text from the data size.
    GraphOf(block).SetInput(block, 0, "xyz", 3);
    EXPECT_EQ(Frame(block, {"In"}), Names{"Out"});
    const ZMParameter *source = block->GetInputParameter(0)->GetRealSource();
    // The length is given explicitly because the source still has no terminator to stop at.
    EXPECT_EQ(
        std::string(static_cast<const char *>(const_cast<ZMParameter *>(source)->GetReadDataPtr(TRUE)), 3),
        "zyx");
}

class LoadString : public StringBlocks {
protected:
    // Members are built before this body runs, so the folder exists when its path is added. From
    // then on a bare file name finds what a test writes there.
    LoadString() {
        ZMPathManager *paths = Context().GetPathManager();
        paths->AddPath(paths->GetCategoryIndex(XString("Data Paths")), XString(m_Folder.Path().c_str()));
    }
    Names Load(ZMBehavior *iBlock, const char *iName) {
        SetText(iBlock, 0, iName);
        return Frame(iBlock, {"In"});
    }
    ScratchFolder m_Folder;
};

TEST_F(LoadString, ReadsAFileOfTheDataPathsAsText) {
    // In "\r\n" the carriage return is dropped. In "\n\r" it follows the line feed and stands
    // before a letter, so it stays.
    m_Folder.Write("notes.txt", "first\r\nsecond\n\rthird");
    ZMBehavior *block = NewBlock("Load String");
    EXPECT_EQ(Load(block, "notes.txt"), Names{"Out"});
    EXPECT_EQ(OutputText(block, 0), "first\nsecond\n\rthird") << "only a line end loses its carriage return";
    // An empty file is a success, not an error, and has to replace the text of the previous load.
    m_Folder.Write("empty.txt", "");
    EXPECT_EQ(Load(block, "empty.txt"), Names{"Out"});
    EXPECT_EQ(OutputText(block, 0), "");
}

TEST_F(LoadString, ReadsAnArchiveEntry) {
    // The stream is a temporary, closed at the end of this statement, so the archive is complete
    // on disk before it is added. Binary mode keeps its bytes unchanged.
    std::ofstream(m_Folder / "texts.yxb", std::ios::binary)
        << YxArchiveBytes({{"hello.txt", "hello\r\narchive"}, {"other.txt", "x"}});
    ASSERT_EQ(Context().GetPathManager()->AddArchive((m_Folder / "texts.yxb").c_str()), ZMERR_OK);
    ZMBehavior *block = NewBlock("Load String");
    EXPECT_EQ(Load(block, "hello.txt"), Names{"Out"});
    EXPECT_EQ(OutputText(block, 0), "hello\r\narchive") << "an entry is read as it lies";
    // The number between the percent signs selects the archive by its index; 0 is the one added
    // above.
    EXPECT_EQ(Load(block, "%0%other.txt"), Names{"Out"});
    EXPECT_EQ(OutputText(block, 0), "x");
}

TEST_F(LoadString, AnEntryBeyondTheLargestTextIsRefused) {
    // The entry is one byte larger than 16 MiB. The small entry beside it shows that the archive
    // itself is readable, so the later error is due to the size.
    std::ofstream(m_Folder / "big.yxb", std::ios::binary)
        << YxArchiveBytes({{"big.txt", std::string(16 * 1024 * 1024 + 1, 'a')}, {"fits.txt", "ok"}});
    ASSERT_EQ(Context().GetPathManager()->AddArchive((m_Folder / "big.yxb").c_str()), ZMERR_OK);
    ZMBehavior *block = NewBlock("Load String");
    // Loaded first so that the output holds "ok" when the refused entry is tried; the text must
    // still be there afterwards.
    EXPECT_EQ(Load(block, "fits.txt"), Names{"Out"});
    EXPECT_EQ(Load(block, "big.txt"), Names{"File Error"});
    EXPECT_EQ(OutputText(block, 0), "ok") << "a failure leaves the text";
}

TEST_F(LoadString, AnythingElseIsAFileError) {
    ZMBehavior *block = NewBlock("Load String");
    EXPECT_EQ(Load(block, "missing.txt"), Names{"File Error"});
    // This test adds no archive, so index 0 leads nowhere.
    EXPECT_EQ(Load(block, "%0%missing.txt"), Names{"File Error"}) << "no such archive";
    EXPECT_EQ(Load(block, ""), Names{"File Error"});
    ZMBehavior *unfed = NewBlock("Load String");
    EXPECT_EQ(Frame(unfed, {"In"}), Names{"File Error"});
}

class CreateString : public StringBlocks {
protected:
    // Elements of those types after "Delimiter", their formats made by the
    // editing message.
    ZMBehavior *Builder(std::initializer_list<ZMGUID> iElements) {
        // Element n becomes input parameter n, behind the delimiter at 0, and its format becomes
        // local n - 1. The message is sent during the setup, so the locals exist once the block is
        // returned and SetFormat can be used at once.
        return NewBlock("Create String", [&](ZMBehavior *b) {
            int n = 0;
            for (ZMGUID type : iElements)
                b->CreateInputParameter(("Element " + std::to_string(++n)).c_str(), type);
            b->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
        });
    }
    // Elements count from 1 while locals count from 0. The stored size includes the terminator.
    void SetFormat(ZMBehavior *iBlock, int iElement, const char *iFormat) {
        iBlock->SetLocalParameterValue(iElement - 1, iFormat, int(std::strlen(iFormat) + 1));
    }
    std::string Create(ZMBehavior *iBlock) {
        EXPECT_EQ(Frame(iBlock, {"Create"}), Names{"Create Out"});
        return OutputText(iBlock, 0);
    }
};

TEST_F(CreateString, JoinsFormattedElementsAndAddsLines) {
    ZMBehavior *block = Builder({GUID_INT, GUID_FLOAT});
    SetText(block, 0, ",");
    SetInput(block, 1, 1);
    SetInput(block, 2, 2.5f);
    EXPECT_EQ(Create(block), "1,2.5");
    // Adding a line keeps the old text and puts a line break before the new one.
    EXPECT_EQ(Frame(block, {"Add Line"}), Names{"Add Line Out"});
    EXPECT_EQ(OutputText(block, 0), "1,2.5\n1,2.5");
    EXPECT_EQ(Frame(block, {"Clear"}), Names{"Clear Out"});
    EXPECT_EQ(OutputText(block, 0), "");
    EXPECT_EQ(Frame(block, {"Add Line"}), Names{"Add Line Out"});
    EXPECT_EQ(OutputText(block, 0), "1,2.5") << "an empty text takes no line break";
    // Both inputs are active in one frame. The outputs are reported with "Create Out" first, yet
    // the clearing takes effect first: the other order would leave an empty text.
    EXPECT_EQ(Frame(block, {"Clear", "Create"}), (Names{"Create Out", "Clear Out"}));
    EXPECT_EQ(OutputText(block, 0), "1,2.5") << "cleared, then created";
}

TEST_F(CreateString, ElementsWithoutSourceOrFormat) {
    ZMBehavior *block = Builder({GUID_INT, GUID_VECTOR, GUID_STRING});
    SetText(block, 0, "|");
    SetInput(block, 2, YxVector(1, 2, 3));
    SetText(block, 3, "end");
    // The first element is left out together with its delimiter; otherwise the text would begin
    // with "|".
    EXPECT_EQ(Create(block), "1,2,3|end") << "the first element has no source";
    SetFormat(block, 2, "");
    SetFormat(block, 3, "");
    EXPECT_EQ(Create(block), "1,2,3|end") << "without a format the text form";
    SetFormat(block, 3, "<%s");
    EXPECT_EQ(Create(block), "1,2,3|<end");
    // Characters after the conversion make a text's format unsuitable. The whole format is then
    // dropped, so the opening "<" that worked just before disappears as well.
    SetFormat(block, 3, "<%s>");
    EXPECT_EQ(Create(block), "1,2,3|end") << "a text's format must end in its conversion";
}

// A format is used when it has exactly one conversion that suits the element's type; otherwise the
// value appears in its plain form: 42, 42.5 or text. Doubled percent signs are literal and do not
// count, so "%%%d%%" gives "%42%".
TEST_F(CreateString, OnlyAFormatWithOneSuitableConversionIsUsed) {
    // Among the refused formats, "%n" would write through a pointer, "%*d" would take a second
    // argument and "%ld" expects a wider integer than the one passed. A width of three digits, as
    // in "%123d", is refused, as is such a precision in "%.100f".
    const struct {
        ZMGUID type;
        const char *format;
        const char *expected;
    } cases[] = {
        {GUID_INT, "%5d", "   42"},
        {GUID_INT, "%x", "2a"},
        {GUID_INT, "[%-4d]", "[42  ]"},
        {GUID_INT, "%%%d%%", "%42%"},
        {GUID_INT, "%.3u", "042"},
        {GUID_INT, "%n", "42"},
        {GUID_INT, "%d%n", "42"},
        {GUID_INT, "%*d", "42"},
        {GUID_INT, "%1$d", "42"},
        {GUID_INT, "%d %d", "42"},
        {GUID_INT, "%s", "42"},
        {GUID_INT, "%123d", "42"},
        {GUID_INT, "%ld", "42"},
        {GUID_INT, "no conversion", "42"},
        {GUID_INT, "%", "42"},
        {GUID_FLOAT, "%.2f", "42.50"},
        {GUID_FLOAT, "%e", "4.250000e+01"},
        {GUID_FLOAT, "%d", "42.5"},
        {GUID_FLOAT, "%.100f", "42.5"},
        {GUID_FLOAT, "%6.1f", "  42.5"},
        {GUID_FLOAT, "%+g", "+42.5"},
        {GUID_STRING, "|%-6s", "|text  "},
        {GUID_STRING, "%.2s", "te"},
        {GUID_STRING, "%d", "text"},
        {GUID_STRING, "%#s", "text"},
        {GUID_STRING, "%s%s", "text"},
    };
    for (const auto &c : cases) {
        ZMBehavior *block = Builder({c.type});
        // The literals' types matter, because the value is stored with the type it is passed in:
        // 42 is an int and 42.5f a float, matching the element.
        if (c.type == GUID_INT)
            SetInput(block, 1, 42);
        else if (c.type == GUID_FLOAT)
            SetInput(block, 1, 42.5f);
        else
            SetText(block, 1, "text");
        SetFormat(block, 1, c.format);
        EXPECT_EQ(Create(block), c.expected) << c.format;
    }
}

// The first 40000 characters fit, but 30000 more would make 70000. The second piece is then
// dropped whole and not cut to fill the remaining room.
TEST_F(CreateString, ATextThatWouldGrowTooLongLeavesThePieceOut) {
    ZMBehavior *block = Builder({GUID_STRING, GUID_STRING});
    SetText(block, 1, std::string(40000, 'a').c_str());
    SetText(block, 2, std::string(30000, 'b').c_str());
    EXPECT_EQ(Create(block), std::string(40000, 'a'));
}

// Each element has one local for its format, with the element's name. An edit drops surplus
// locals, keeps formats that suit their element and resets the others to the default of the type.
TEST_F(CreateString, EditingKeepsOneSuitableFormatPerElement) {
    ZMBehavior *block = Builder({GUID_INT, GUID_FLOAT, GUID_VECTOR});
    ASSERT_EQ(block->GetLocalParameterCount(), 3);
    // Defaults by element type: an integer, a float, and a vector, which is printed through its
    // text form.
    const char *defaults[] = {"%d", "%g", "%s"};
    for (int i = 0; i < 3; ++i) {
        ZMParameterLocal *format = block->GetLocalParameter(i);
        EXPECT_STREQ(format->GetName(), block->GetInputParameter(i + 1)->GetName());
        EXPECT_EQ(format->GetGUID(), GUID_STRING);
        EXPECT_TRUE(format->GetObjectFlags() & 0x00400000);
        EXPECT_EQ(Text(format), defaults[i]);
    }
    // "%4x" suits an integer and must survive, whereas "%d" does not suit a float and must fall
    // back to "%g". The third format goes with its element.
    SetFormat(block, 1, "%4x");
    SetFormat(block, 2, "%d");
    SetFormat(block, 3, "%5.1f");
    // Removing only detaches the parameter and hands it back, so the test has to destroy it.
    ZMDestroyObject(block->RemoveInputParameter(3));
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    ASSERT_EQ(block->GetLocalParameterCount(), 2) << "the local past the elements goes";
    EXPECT_EQ(Text(block->GetLocalParameter(0)), "%4x") << "a suitable format stays";
    EXPECT_EQ(Text(block->GetLocalParameter(1)), "%g") << "one that does not suit its element is reset";
}

TEST_F(CreateString, LoadingShowsTheFormatsAsSettings) {
    ZMBehavior *block = Builder({GUID_INT});
    // Takes the flag away first, so that only the load message can have put it back when it is
    // checked.
    block->GetLocalParameter(0)->ModifyObjectFlags(0, 0x00400000);
    GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_TRUE(block->GetLocalParameter(0)->GetObjectFlags() & 0x00400000);
}

TEST_F(CreateString, AnOlderBlockFiresCreateOutOnEveryActivation) {
    ZMBehavior *block = Builder({GUID_INT});
    // The version is stamped on the live block and no load is needed for it to count. A current
    // block answers "Clear" with "Clear Out" alone.
    block->SetVersion(0x00010000);
    EXPECT_EQ(Frame(block, {"Clear"}), (Names{"Create Out", "Clear Out"}));
}

} // namespace
