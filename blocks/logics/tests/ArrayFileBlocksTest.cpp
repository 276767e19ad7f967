// The array blocks that save arrays as tab-separated text and load them.

#include "ArrayFixture.h"
#include "platform/testing/ScratchFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

using Fired = std::vector<std::string>;

// What Python's csv module writes for the cells of RoundTrip() with a tab
// delimiter, "\n" line ends, no quoting and floats as '%g'
// (array_save_reference.py prints it).
const char kSaved[] = "7\t1.5\talpha\tOwner\n-3\t-0.25\ttwo words\t\n0\t1e+08\t\tOwner\n";

// Gives the tests an array with integer, float, string and object columns, so that one save and
// one load pass through each of these cell types. A test runs a block with Frame, compares the
// names of the outputs fired, then the bytes of the file or the cells of the array.
class ArrayFiles : public ArrayFixture {
protected:
    // The column order matters: RoundTrip() and the load check address the cells by the indices 0
    // to 3.
    ZMDataArray *Empty(const char *iName) {
        return MakeArray({{"N", ZMARRAYTYPE_INT},
                          {"F", ZMARRAYTYPE_FLOAT},
                          {"T", ZMARRAYTYPE_STRING},
                          {"O", ZMARRAYTYPE_OBJECT}},
                         iName);
    }
    ZMDataArray *RoundTrip() {
        ZMDataArray *array = Empty("Saved");
        const int owner = int(m_Owner->GetID());
        // AddRow writes integers only, so columns 1 and 2 get a placeholder 0 here and their
        // values below. The object column takes the ID of the owner, which is saved as its name; 0
        // is saved as an empty field. Row 2 never gets a text and so covers the empty string
        // field.
        AddRow(array, {7, 0, 0, owner});
        AddRow(array, {-3, 0, 0, 0});
        AddRow(array, {0, 0, 0, owner});
        SetFloat(array, 0, 1, 1.5f);
        SetFloat(array, 1, 1, -0.25f);
        SetFloat(array, 2, 1, 1e8f);
        SetText(array, 0, 2, "alpha");
        SetText(array, 1, 2, "two words");
        return array;
    }
    ZMBehavior *Saver(ZMDataArray *iArray, const std::string &iFile) {
        ZMBehavior *block = NewArrayBlock("Array Save", iArray);
        SetText(block, 0, iFile.c_str());
        // "Number of Column" is 1 by default, which would save only the first column.
        SetInput<int>(block, 2, 4);
        return block;
    }

    ScratchFolder m_Folder;
};

TEST_F(ArrayFiles, SavedCellsAreWhatCsvWritesAndLoadBack) {
    ZMDataArray *saved = RoundTrip();
    const std::string file = m_Folder / "cells.txt";
    EXPECT_EQ(Frame(Saver(saved, file), {"In"}), Fired{"Out"});
    EXPECT_EQ(ScratchFolder::Read(file), kSaved);

    ZMDataArray *loaded = Empty("Loaded");
    ZMBehavior *load = NewArrayBlock("Array Load", loaded);
    SetText(load, 0, file.c_str());
    EXPECT_EQ(Frame(load, {"In"}), Fired{"Out"});
    ASSERT_EQ(loaded->GetRowCount(), 3);
    // Text is compared by content, the other columns by raw cell value. That is exact for the
    // floats too, since 1.5, -0.25 and 1e8 lose nothing in '%g'.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        if (c == 2) {
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(Text(loaded, r, c), Text(saved, r, c));
        } else {
            EXPECT_EQ(Cells(loaded, c), Cells(saved, c));
        }
    }
}

// A process locale whose decimal separator is ','; compiled for the test,
// since machines often have none installed. False when none could be made.
bool UseDecimalComma(const ScratchFolder &iFolder) {
    const std::string source =
        iFolder.Write("comma.src", "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                                   "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                   "grouping 3;3\nEND LC_NUMERIC\n");
    // With -c localedef writes its output even when it has warnings.
    const std::string command =
        "localedef -c -i '" + source + "' -f UTF-8 '" + (iFolder / "comma") + "' >/dev/null 2>&1";
    // The exit status is not looked at beyond -1, because setlocale fails anyway if nothing was
    // compiled. LOCPATH must be set first, as it tells the C library where to find "comma".
    if (std::system(command.c_str()) == -1 || setenv("LOCPATH", iFolder.Path().c_str(), 1) != 0 ||
        !std::setlocale(LC_NUMERIC, "comma"))
        return false;
    char text[16];
    std::snprintf(text, sizeof text, "%g", 1.5);
    return std::string(text) == "1,5";
}

TEST_F(ArrayFiles, NumbersIgnoreTheProcessLocale) {
    // Copied into a string, because a later setlocale call may overwrite the text it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ScratchFolder locales;
    const bool comma = UseDecimalComma(locales);
    ZMDataArray *saved = RoundTrip();
    const std::string file = m_Folder / "locale.txt";
    Frame(Saver(saved, file), {"In"});
    ZMDataArray *loaded = Empty("Loaded");
    ZMBehavior *load = NewArrayBlock("Array Load", loaded);
    SetText(load, 0, file.c_str());
    Frame(load, {"In"});
    // Restored before the skip and the checks, since GTEST_SKIP leaves the test at once and later
    // tests would inherit the comma.
    std::setlocale(LC_NUMERIC, previous.c_str());
    unsetenv("LOCPATH");
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    EXPECT_EQ(ScratchFolder::Read(file), kSaved);
    EXPECT_EQ(Cells(loaded, 1), Cells(saved, 1));
}

TEST_F(ArrayFiles, APlainNameIsWrittenNextToTheLastComposition) {
    // A file name without a folder is resolved against the folder of this path. The array has one
    // column while Saver() asks for four, so the count is also cut to the columns there are.
    Context().SetLastZcoLoaded((m_Folder / "game.zco").c_str());
    EXPECT_EQ(Frame(Saver(MakeNumbers({5, 6}), "plain.txt"), {"In"}), Fired{"Out"});
    EXPECT_EQ(ScratchFolder::Read(m_Folder / "plain.txt"), "5\n6\n");
}

TEST_F(ArrayFiles, AppendingAndColumnRangesShapeTheFile) {
    ZMDataArray *array = MakeArray({{"A", ZMARRAYTYPE_INT}, {"B", ZMARRAYTYPE_INT}, {"C", ZMARRAYTYPE_INT}});
    AddRow(array, {1, 2, 3});
    const std::string file = m_Folder / "range.txt";
    ZMBehavior *block = Saver(array, file);
    SetInput<int>(block, 1, 1);
    // Five columns from column 1 reach past the third, so only B and C are written: "2\t3". The
    // second run appends the same line.
    SetInput<int>(block, 2, 5);
    Frame(block, {"In"});
    SetInput<BOOL>(block, 3, TRUE);
    Frame(block, {"In"});
    EXPECT_EQ(ScratchFolder::Read(file), "2\t3\n2\t3\n");
}

TEST_F(ArrayFiles, FilesThatCannotBeOpenedFireTheErrorOutputs) {
    ZMBehavior *save = Saver(MakeNumbers({1}), m_Folder / "missing/folder/out.txt");
    EXPECT_EQ(Frame(save, {"In"}), Fired{"Write Error"});
    // The error also consumes the activation, so the block does not retry each frame.
    EXPECT_FALSE(save->IsInputActive(0));

    ZMDataArray *array = MakeNumbers({1});
    ZMBehavior *load = NewArrayBlock("Array Load", array);
    SetText(load, 0, (m_Folder / "none.txt").c_str());
    EXPECT_EQ(Frame(load, {"In"}), Fired{"File Error"});
    EXPECT_EQ(Cells(array, 0), std::vector<int>{1});
}

TEST_F(ArrayFiles, LoadingWithoutAppendOverwritesTheRowsThatExist) {
    // The blank line takes no row and the "\r" does not disturb the number. 8 and 9 fill the two
    // rows, and 10 is dropped because there is no third row.
    const std::string file = m_Folder.Write("rows.txt", "8\r\n\n9\n10\n");
    ZMDataArray *array = MakeNumbers({1, 2});
    ZMBehavior *load = NewArrayBlock("Array Load", array);
    SetText(load, 0, file.c_str());
    SetInput<BOOL>(load, 1, FALSE);
    EXPECT_EQ(Frame(load, {"In"}), Fired{"Out"});
    EXPECT_EQ(Cells(array, 0), (std::vector<int>{8, 9}));
}

} // namespace
