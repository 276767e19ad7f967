// The library's blocks: every row of its declaration table, the rows
// declared so far in that order, and the streaming blocks' prototypes.

#include "LogicsFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"

#include <map>

namespace {

// One expected declaration. The values are literals written out here, not read back from the
// library, so a change to a block's GUID, category, version or class on the library side fails
// until its row is changed too.
struct Row {
    // The key that pairs a row with a declaration. It is compared as text with strcmp, so it must
    // match exactly, case and spaces included, and must stay unique within the table for the
    // forward search to land on the right row.
    const char *name;
    const char *category;
    ZMGUID guid;
    // Compared as the whole 32-bit number. Most rows hold 0x00010000, but some differ, such as
    // 0x00010005 for "Timer" and 0x00000005 for "Trigger Event", so a new row needs the block's
    // own value, not its neighbour's.
    ZMDWORD version;
    // Follows the block, not the category: the "Logics/Groups" rows mix 19 and 23, and "Hierarchy
    // Parser" has 33 among loop blocks that otherwise have 19.
    ZM_CLASSID compatibleClass;
};

// The library's 128 blocks in declaration order.
const Row kRows[] = {
    {"Add Row", "Logics/Array", ZMGUID(0x1C7E5DC6, 0x3F6423C2), 0x00010000, 52},
    {"Change Value If", "Logics/Array", ZMGUID(0x07253EDB, 0x4D1237ED), 0x00010000, 52},
    {"Clear Array", "Logics/Array", ZMGUID(0x35C9352F, 0x7B1A193B), 0x00010000, 52},
    {"Column Product", "Logics/Array", ZMGUID(0x39F64A9A, 0x682B721C), 0x00010000, 52},
    {"Column Sum", "Logics/Array", ZMGUID(0x49124252, 0x1BE909A4), 0x00010000, 52},
    {"Column Transform", "Logics/Array", ZMGUID(0x4F8F0DFE, 0x7C517321), 0x00010000, 52},
    {"Column Operation", "Logics/Array", ZMGUID(0x32351C65, 0x4F6916BE), 0x00010000, 52},
    {"Create Group From Array", "Logics/Array", ZMGUID(0x22C71529, 0x6BB265D2), 0x00010000, 52},
    {"Get Key Row", "Logics/Array", ZMGUID(0x49064205, 0x10E72F7A), 0x00010000, 52},
    {"Set Cell", "Logics/Array", ZMGUID(0x30ED1C6D, 0x4A3B7067), 0x00010000, 52},
    {"Get Cell", "Logics/Array", ZMGUID(0x33B99F51, 0x07D95C45), 0x00010000, 52},
    {"Get Highest", "Logics/Array", ZMGUID(0x46F71E13, 0x13D26F61), 0x00010000, 52},
    {"Get Lowest", "Logics/Array", ZMGUID(0x71B25ED7, 0x3C365A30), 0x00010000, 52},
    {"Get Nearest", "Logics/Array", ZMGUID(0x0FAC60AD, 0x1BD31AC9), 0x00010000, 52},
    {"Get Row", "Logics/Array", ZMGUID(0x33B77F41, 0x07B95C45), 0x00010000, 52},
    {"Get Column Name", "Logics/Array", ZMGUID(0x33B7FF41, 0x07B95C44), 0x00010000, 52},
    {"Iterator", "Logics/Array", ZMGUID(0x198F0AF9, 0x0268249F), 0x00010000, 52},
    {"Iterator If", "Logics/Array", ZMGUID(0x6BEC4BE6, 0x12D64C7C), 0x00010000, 52},
    {"Array Load", "Logics/Array", ZMGUID(0x13BD2C64, 0x62DB38E1), 0x00010000, 52},
    {"Remove Key Row", "Logics/Array", ZMGUID(0x0F8334EA, 0x279A40CD), 0x00010000, 52},
    {"Remove Row", "Logics/Array", ZMGUID(0x1FA57136, 0x14310857), 0x00010000, 52},
    {"Remove Row If", "Logics/Array", ZMGUID(0x57865622, 0x662D2FEE), 0x00010000, 52},
    {"Reverse Order", "Logics/Array", ZMGUID(0x3B7D3DB7, 0x519F015B), 0x00010000, 52},
    {"Row Search", "Logics/Array", ZMGUID(0x78863443, 0x45AF59B6), 0x00010000, 52},
    {"Test Cell", "Logics/Array", ZMGUID(0x4E6C6DA8, 0x636904FC), 0x00010000, 52},
    {"Set Key Row", "Logics/Array", ZMGUID(0x2FFF4C63, 0x4FCB1B94), 0x00010000, 52},
    {"Set Row", "Logics/Array", ZMGUID(0x62E87901, 0x2DF007DD), 0x00010000, 52},
    {"Shuffle Order", "Logics/Array", ZMGUID(0x270F177A, 0x4CA20023), 0x00010000, 52},
    {"Sort Rows", "Logics/Array", ZMGUID(0x6F623E68, 0x62BB5A98), 0x00010000, 52},
    {"Swap Rows", "Logics/Array", ZMGUID(0x2ED72740, 0x406B5027), 0x00010000, 52},
    {"Make Rows Unique", "Logics/Array", ZMGUID(0x2B175818, 0x2C270B20), 0x00010000, 52},
    {"Value Count", "Logics/Array", ZMGUID(0x534377DE, 0x75FD478A), 0x00010000, 52},
    {"Array Save", "Logics/Array", ZMGUID(0x15185846, 0x41014A45), 0x00010000, 52},
    {"Remove Column", "Logics/Array", ZMGUID(0x3F377888, 0x128A7767), 0x00010000, 52},
    {"Insert Column", "Logics/Array", ZMGUID(0x05CB7802, 0x04A64A58), 0x00010000, 52},
    {"Move Row", "Logics/Array", ZMGUID(0x101A62F4, 0x6E2D25F6), 0x00010000, 52},
    {"Move Column", "Logics/Array", ZMGUID(0x1ACE1319, 0x66B112B1), 0x00010000, 52},
    {"Has Attribute", "Logics/Attribute", ZMGUID(0x25B54079, 0x6FF90545), 0x00010000, 19},
    {"Objects With Attribute Iterator", "Logics/Attribute", ZMGUID(0x6BC1494C, 0x0C816AD3), 0x00010000, 19},
    {"Remove Attribute", "Logics/Attribute", ZMGUID(0x6B6340C4, 0x61E94A41), 0x00010000, 19},
    {"Set Attribute", "Logics/Attribute", ZMGUID(0x373040F2, 0x05E01B34), 0x00010000, 19},
    {"Has Attribute Obsolete", "Logics/Attribute", ZMGUID(0x321E41C4, 0x006E41D5), 0x00010000, 19},
    {"Remove Attribute Obsolete", "Logics/Attribute", ZMGUID(0x321D56C4, 0x006D56D5), 0x00010000, 19},
    {"Set Attribute Obsolete", "Logics/Attribute", ZMGUID(0x321F32C4, 0x006F32D5), 0x00010000, 19},
    {"Create String", "Logics/Strings", ZMGUID(0x4BCD2F9D, 0x382652E2), 0x00020000, 19},
    {"Scan String", "Logics/Strings", ZMGUID(0x4AFA2F11, 0x034872E2), 0x00010000, 19},
    {"Get SubString", "Logics/Strings", ZMGUID(0x10B16051, 0x26173B39), 0x00010000, 19},
    {"Load String", "Logics/Strings", ZMGUID(0x391555D6, 0x42F2500E), 0x00010000, 19},
    {"Reverse String", "Logics/Strings", ZMGUID(0x72B17C2E, 0x644E2563), 0x00010000, 19},
    {"Modify Component", "Logics/Calculator", ZMGUID(0xE5B234F3, 0x35FBACF7), 0x00010000, 19},
    {"Calculator", "Logics/Calculator", ZMGUID(0x4BC209B8, 0x5B3679B0), 0x00020000, 19},
    {"Get Component", "Logics/Calculator", ZMGUID(0x2689057B, 0x1A1A446A), 0x00010005, 19},
    {"Get Delta Time", "Logics/Calculator", ZMGUID(0x47DC3232, 0x64BF203A), 0x00020000, 19},
    {"Identity", "Logics/Calculator", ZMGUID(0x15151652, 0xAEEFFFD5), 0x00010000, 19},
    {"Mini Calculator", "Logics/Calculator", ZMGUID(0x55BC3115, 0x1DFE1E40), 0x00010000, 19},
    {"Op", "Logics/Calculator", ZMGUID(0x2D5D6D01, 0x6A353EB0), 0x00020000, 19},
    {"Per Second", "Logics/Calculator", ZMGUID(0x448E54CE, 0x75A655C5), 0x00010000, 19},
    {"Random", "Logics/Calculator", ZMGUID(0x0C622386, 0x1C3054F7), 0x00010000, 19},
    {"Set Component", "Logics/Calculator", ZMGUID(0x6E800755, 0x57B64ACB), 0x00020000, 19},
    {"Threshold", "Logics/Calculator", ZMGUID(0x655E6AF4, 0x08C0596F), 0x00010000, 19},
    {"Variation", "Logics/Calculator", ZMGUID(0x3E7335D9, 0x29687F36), 0x00010000, 19},
    {"Bezier Transform", "Logics/Calculator", ZMGUID(0x6D433E1B, 0x191954B4), 0x00010000, 19},
    {"Add Object To Group", "Logics/Groups", ZMGUID(0x69AA320B, 0x023829C7), 0x00010000, 19},
    {"Add To Group", "Logics/Groups", ZMGUID(0x00024125, 0x785420AB), 0x00010000, 19},
    {"Fill Group By Class", "Logics/Groups", ZMGUID(0x4445257B, 0x70016C57), 0x00010000, 23},
    {"Group Operator", "Logics/Groups", ZMGUID(0x7B377625, 0x16DA3BDA), 0x00010000, 23},
    {"Group Clear", "Logics/Groups", ZMGUID(0x1D12662E, 0x42687A3C), 0x00010000, 23},
    {"Get Nearest In Group", "Logics/Groups", ZMGUID(0x085207EB, 0x584950D8), 0x00010000, 19},
    {"Group Iterator", "Logics/Groups", ZMGUID(0x6050252F, 0x3AA82D40), 0x00010000, 19},
    {"Is In Group", "Logics/Groups", ZMGUID(0x58A1210B, 0x14E5715C), 0x00010000, 19},
    {"Remove From Group", "Logics/Groups", ZMGUID(0xD0147412, 0x0258520D), 0x00010000, 19},
    {"Remove Object From Group", "Logics/Groups", ZMGUID(0x3C94747A, 0x50882825), 0x00010000, 19},
    {"Bezier Interpolator", "Logics/Interpolator", ZMGUID(0x71570E39, 0x5B37428A), 0x00010000, 19},
    {"Interpolator HSV Color", "Logics/Interpolator", ZMGUID(0x778400BB, 0x1A480D35), 0x00010000, 19},
    {"Interpolator Color", "Logics/Interpolator", ZMGUID(0x17171703, 0x17171703), 0x00010000, 19},
    {"Interpolator Float", "Logics/Interpolator", ZMGUID(0x17171700, 0x17171700), 0x00010000, 19},
    {"Interpolator Int", "Logics/Interpolator", ZMGUID(0x17171701, 0x17171701), 0x00010000, 19},
    {"Interpolator Matrix", "Logics/Interpolator", ZMGUID(0x03184D55, 0x7D7A0509), 0x00010000, 19},
    {"Interpolator Object Orientation", "Logics/Interpolator", ZMGUID(0x17171704, 0x17171704), 0x00010000,
     19},
    {"Interpolator Vector", "Logics/Interpolator", ZMGUID(0x17171702, 0x17171702), 0x00010000, 19},
    {"Interpolator", "Logics/Interpolator", ZMGUID(0x35503950, 0x2DDE7A65), 0x00010000, 19},
    {"Time Bezier Interpolator", "Logics/Interpolator", ZMGUID(0x034B2E0E, 0x0CBF75E9), 0x00010000, 19},
    {"Bezier Progression", "Logics/Loops", ZMGUID(0x6BB8699A, 0x29FB6A4B), 0x00010005, 19},
    {"Counter", "Logics/Loops", ZMGUID(0x998F000F, 0xF000F899), 0x00020000, 19},
    {"IBCQ", "Logics/Loops", ZMGUID(0xF5F22514, 0x123FFFEE), 0x00010000, 19},
    {"Linear Progression", "Logics/Loops", ZMGUID(0xFFF45680, 0xAA512A39), 0x00010005, 19},
    {"Noise Progression", "Logics/Loops", ZMGUID(0x9424FF80, 0x9751BC39), 0x00010005, 19},
    {"Timer", "Logics/Loops", ZMGUID(0xA2A5A63A, 0xE4E7E8E5), 0x00010005, 19},
    {"Delayer", "Logics/Loops", ZMGUID(0x15D472A5, 0x3BEA409F), 0x00020000, 19},
    {"While", "Logics/Loops", ZMGUID(0x010015A6, 0xEF597665), 0x00010000, 19},
    {"Hierarchy Parser", "Logics/Loops", ZMGUID(0x5F4A214B, 0x6817452C), 0x00010000, 33},
    {"Chrono", "Logics/Loops", ZMGUID(0x5E2F1788, 0x4F965A44), 0x00010000, 19},
    {"Collection Iterator", "Logics/Loops", ZMGUID(0x419602EC, 0x7822779E), 0x00010000, 19},
    {"Broadcast Message", "Logics/Message", ZMGUID(0x3D6C4AE1, 0x72AE2CD6), 0x00020000, 19},
    {"Check For Message", "Logics/Message", ZMGUID(0x61226639, 0x6D390CB7), 0x00010000, 19},
    {"Get Message Data", "Logics/Message", ZMGUID(0x45875FEE, 0x45875FDD), 0x00010000, 19},
    {"Send Message", "Logics/Message", ZMGUID(0xA20E8D5B, 0xDF002150), 0x00010000, 19},
    {"Send Message To Group", "Logics/Message", ZMGUID(0x5F906952, 0x6DF11649), 0x00020000, 19},
    {"Switch On Message", "Logics/Message", ZMGUID(0x1BB23F1D, 0x17FF14B9), 0x00010000, 19},
    {"Wait Message", "Logics/Message", ZMGUID(0x4587FFEE, 0x4587FFDD), 0x00010000, 19},
    {"All But One", "Logics/Streaming", ZMGUID(0x7EBC16CE, 0x75BA1301), 0x00010000, 19},
    {"Binary Memory", "Logics/Streaming", ZMGUID(0xD02D67DD, 0x10211FDD), 0x00010000, 19},
    {"Binary Switch", "Logics/Streaming", ZMGUID(0xEB506901, 0x984AFCCC), 0x00010000, 19},
    {"Bool Event", "Logics/Streaming", ZMGUID(0xFEFEFEFE, 0xFEFEFEFE), 0x00010000, 19},
    {"FIFO", "Logics/Streaming", ZMGUID(0x7242794C, 0x98C2B340), 0x00010000, 19},
    {"LIFO", "Logics/Streaming", ZMGUID(0x7D037385, 0x12D62259), 0x00010000, 19},
    {"One At A Time", "Logics/Streaming", ZMGUID(0x271B61AF, 0x41B44D43), 0x00010000, 19},
    {"Parameter Selector", "Logics/Streaming", ZMGUID(0x63EB2B0C, 0x27E2767E), 0x00010000, 19},
    {"Priority", "Logics/Streaming", ZMGUID(0xFFB40D68, 0x45455444), 0x00010000, 19},
    {"Random Switch", "Logics/Streaming", ZMGUID(0x79D72FDE, 0x2E9D0912), 0x00010000, 19},
    {"Sequencer", "Logics/Streaming", ZMGUID(0x42530844, 0x257B6053), 0x00020000, 19},
    {"Specific Bool Event", "Logics/Streaming", ZMGUID(0xE5F22514, 0x12DFFFEE), 0x00010000, 19},
    {"Stop & Go", "Logics/Streaming", ZMGUID(0x78A667F0, 0x5A3C0323), 0x00010000, 19},
    {"Streaming Event", "Logics/Streaming", ZMGUID(0x1F0B52BF, 0x4C3342DD), 0x00020000, 19},
    {"Switch On Parameter", "Logics/Streaming", ZMGUID(0x4C42AACE, 0x1DA45635), 0x00010000, 19},
    {"Keep Active", "Logics/Streaming", ZMGUID(0x7160133A, 0x1F2532FE), 0x00010000, 19},
    {"Nop", "Logics/Streaming", ZMGUID(0x302561C4, 0x0D282980), 0x00010000, 19},
    {"Trigger Event", "Logics/Streaming", ZMGUID(0x3C3F7044, 0x0E917D1A), 0x00000005, 19},
    {"Enter Critical Section", "Logics/Synchro", ZMGUID(0x3C442002, 0x5988257C), 0x00010000, 19},
    {"Leave Critical Section", "Logics/Synchro", ZMGUID(0x45DB3138, 0x4DB80F47), 0x00010000, 19},
    {"Rendezvous", "Logics/Synchro", ZMGUID(0x3A1A16C7, 0x20095C45), 0x00010000, 19},
    {"Wait For All", "Logics/Synchro", ZMGUID(0xC044A999, 0xFDFEFAF7), 0x00010000, 19},
    {"Is In View Frustum", "Logics/Test", ZMGUID(0x45542A7F, 0x4C2F01A6), 0x00030000, 19},
    {"Object Between", "Logics/Test", ZMGUID(0x45484B53, 0x08EB1FAB), 0x00020000, 19},
    {"Proximity", "Logics/Test", ZMGUID(0x5321CACB, 0xDCDC5213), 0x00010000, 19},
    {"Ray Intersection", "Logics/Test", ZMGUID(0x671E4A87, 0x383B2912), 0x00010000, 19},
    {"Ray Box Intersection", "Logics/Test", ZMGUID(0x671E5A87, 0x383B2372), 0x00010000, 19},
    {"Test", "Logics/Test", ZMGUID(0x17D66D26, 0x726B7DEC), 0x00010000, 19},
};

// Walks the declarations and the table together with a cursor that only moves forward. Rows may be
// skipped, but a declaration that belongs before the cursor can't be found again. For example,
// after "Add Row" and then "Clear Array" the cursor stands at row 3, so a later "Change Value If",
// which is row 1, runs off the end and fails.
TEST(LogicsDeclarations, TheDeclaredRowsKeepTheTableOrderAndValues) {
    XObjectDeclarationArray declarations;
    Logics::RegisterBehaviorDeclarations(&declarations);
    // Pins the table's own length first, so that a row dropped from or added to the table by
    // mistake is reported as such and not as a puzzling mismatch further down.
    ASSERT_EQ(std::size(kRows), 128u);
    // Reading a missing key through operator[] creates it with 0, so a category with no
    // declarations at all shows up below as a count of 0 against the expected number.
    std::map<std::string, int> perCategory;
    // Lives outside the loop on purpose: it carries the position from one declaration to the next,
    // and that is what turns a name lookup into a check of the order.
    size_t row = 0;
    for (int i = 0; i < declarations.Size(); ++i) {
        ZMObjectDeclaration *declaration = declarations[i];
        // The bound is tested before the name, and && stops there, so kRows[128] is never read
        // when no row matches.
        while (row < std::size(kRows) && std::strcmp(kRows[row].name, declaration->GetName()) != 0)
            ++row;
        // Has to be an ASSERT: when the search has run out, row equals 128 and the next line would
        // index past the table. The message names the declaration that could not be placed.
        ASSERT_LT(row, std::size(kRows)) << declaration->GetName() << " out of the table's order";
        // The increment steps past the matched row, so each row can be used once. A block declared
        // twice finds nothing the second time and fails on the line above.
        const Row &expected = kRows[row++];
        // Adds the block's name to the failures reported in the rest of this pass, since the
        // checks below print only the two values that differ.
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(declaration->GetGuid(), expected.guid);
        EXPECT_STREQ(declaration->GetCategory(), expected.category);
        EXPECT_EQ(declaration->GetVersion(), expected.version);
        EXPECT_EQ(declaration->GetCompatibleClassId(), expected.compatibleClass);
        // From here to the manager count, the expected values are the same for all blocks, so they
        // stand here as constants and not as columns of the table. A block that needs another
        // value would need a new column in Row.
        EXPECT_EQ(declaration->GetType(), 4);
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel");
        EXPECT_EQ(declaration->GetManagerNeededCount(), 0);
        // Only the presence of the creation function is checked here; calling it is not part of
        // this test. Building real blocks is left to the tests on the fixture below.
        EXPECT_NE(declaration->GetCreationFunction(), nullptr);
        ++perCategory[expected.category];
    }
    // The forward search accepts missing rows, so these counts catch them by category: without
    // "Nop", for instance, the streaming count would be 17. The nine counts add up to 108. The
    // other 20 rows, 10 for groups and 10 for interpolators, are covered by the total of 128 in
    // the next test. Adding a block means updating its row, its category count and the totals.
    EXPECT_EQ(perCategory["Logics/Streaming"], 18) << "every streaming block is declared";
    EXPECT_EQ(perCategory["Logics/Loops"], 11) << "every loop block is declared";
    EXPECT_EQ(perCategory["Logics/Message"], 7) << "every message block is declared";
    EXPECT_EQ(perCategory["Logics/Calculator"], 13) << "every calculator block is declared";
    EXPECT_EQ(perCategory["Logics/Attribute"], 7) << "every attribute block is declared";
    EXPECT_EQ(perCategory["Logics/Strings"], 5) << "every string block is declared";
    EXPECT_EQ(perCategory["Logics/Synchro"], 4) << "every synchronisation block is declared";
    EXPECT_EQ(perCategory["Logics/Test"], 6) << "every test block is declared";
    EXPECT_EQ(perCategory["Logics/Array"], 37) << "every array block is declared";
    // The array holds plain pointers and the test deletes the declarations itself. This comes last
    // because the checks above read names and categories through them.
    for (int i = 0; i < declarations.Size(); ++i)
        delete declarations[i];
}

// Complements the order test. There, each declaration uses up a different row; with 128
// declarations for 128 rows, no row can be left over. Neither test proves that alone: this one
// looks at the number only and would accept wrong names.
TEST(LogicsDeclarations, EveryBlockOfTheTableIsDeclared) {
    XObjectDeclarationArray declarations;
    Logics::RegisterBehaviorDeclarations(&declarations);
    EXPECT_EQ(declarations.Size(), 128);
    for (int i = 0; i < declarations.Size(); ++i)
        delete declarations[i];
}

// Checks the one version in the table that is below 0x00010000, apart from the table itself, so
// that bringing the row and the library into line with the other blocks still fails here.
TEST(LogicsDeclarations, TriggerEventKeepsItsOwnVersion) {
    XObjectDeclarationArray declarations;
    Logics::RegisterBehaviorDeclarations(&declarations);
    // The version check sits inside the name match, so with no match it would never run and the
    // test would pass without testing anything. Counting the matches and expecting exactly 1 rules
    // that out, and also rejects a second block of that name.
    int found = 0;
    for (int i = 0; i < declarations.Size(); ++i) {
        if (std::strcmp(declarations[i]->GetName(), "Trigger Event") == 0) {
            EXPECT_EQ(declarations[i]->GetVersion(), 5u);
            ++found;
        }
        // One pass is enough here because each declaration is finished with once its name and
        // version are read. The delete must stay below the comparison, which still reads the name
        // from the declaration.
        delete declarations[i];
    }
    EXPECT_EQ(found, 1);
}

// One expected parameter. A null name or default is itself an expected value, not a field to
// ignore: the prototype must then hold null there too.
struct Parameter {
    const char *name;
    ZMGUID type;
    // The default as text, not as a parsed value, so "0.001f" and "0.001" would count as different
    // even though they mean the same number.
    const char *defaultText;
};

// Plain locals and settings share one list and one run of indices in the prototype, so they are
// listed together here in declaration order. "Random Switch", for example, has a setting at index
// 0 and a plain local at index 1.
struct Local {
    Parameter parameter;
    // Selects the kind expected from the prototype: true for ZM_DECLARED_SETTING, false for
    // ZM_DECLARED_LOCAL.
    bool setting;
};

// The expected shape of one block. Position in each vector is the slot index in the prototype, so
// swapping two entries is a failure even if the names are all present. An empty vector demands
// that the prototype has no slot of that sort.
struct Prototype {
    const char *name;
    const char *description;
    ZMDWORD behaviorFlags;
    std::vector<const char *> inputs;
    std::vector<const char *> outputs;
    std::vector<Parameter> inParameters;
    std::vector<Parameter> outParameters;
    std::vector<Local> locals;
    // Whether a callback function must be present. False is checked as strictly as true: a block
    // such as "Nop" fails if it gains a callback.
    bool callback;
};

// Shared by "Bool Event" and "Specific Bool Event", so an edit here changes what is expected of
// both.
const Parameter kValue = {"Value", GUID_BOOL, "FALSE"};
// An unnamed Boolean local that starts as "FALSE", used by the two Boolean event blocks and by
// "Trigger Event".
const Local kPrevious = {{nullptr, GUID_BOOL, "FALSE"}, false};
// An unnamed integer local with no default text. "Keep Active" can't use it, because its integer
// local is declared with the default "0", and null and "0" are different expectations.
const Local kLevel = {{nullptr, GUID_INT, nullptr}, false};
// The locals of both "FIFO" and "LIFO", in slot order: a buffer, an integer, then the size. Only
// the last is a setting, and only it has a name and a default.
const std::vector<Local> kStack = {{{nullptr, GUID_VOIDBUF, nullptr}, false},
                                   {{nullptr, GUID_INT, nullptr}, false},
                                   {{"Stack Size", GUID_INT, "8"}, true}};

// In declaration order.
const Prototype kStreaming[] = {
    {"All But One",
     "Activates all the Outputs but not the one corresponding to the activated input.",
     0x02000080,
     {"In 0", "In 1"},
     {"Out 0", "Out 1"},
     {},
     {},
     {},
     true},
    {"Binary Memory",
     "Memorizes in a 'State Memory' whether the behavior was triggered by 'In 0' or 'In 1'.",
     0,
     {"In 0", "In 1"},
     {"Out 0", "Out 1"},
     {},
     {{"State", GUID_BOOL, "FALSE"}},
     {},
     false},
    {"Binary Switch",
     "Activates the appropriate output, according to a Boolean condition.",
     0,
     {"In"},
     {"True", "False"},
     {{"Condition", GUID_BOOL, "TRUE"}},
     {},
     {},
     false},
    {"Bool Event",
     "Detects a boolean value change.",
     0,
     {"In", "Reset"},
     {"Change Detected", "No Change"},
     {kValue},
     {},
     {kPrevious},
     false},
    {"FIFO",
     "First In First Out",
     0x02000080,
     {"Unstack", "In 1", "In 2"},
     {"Out Unstack", "Out 1", "Out 2"},
     {},
     {},
     kStack,
     true},
    {"LIFO",
     "Last In First Out",
     0x02000080,
     {"Unstack", "In 1", "In 2"},
     {"Out Unstack", "Out 1", "Out 2"},
     {},
     {},
     kStack,
     true},
    {"One At A Time",
     "When reseted, this building block activates a Output corresponding to the last activated Input.",
     0x02000080,
     {"Reset", "In 1", "In 2"},
     {"Out Reset", "Out 1", "Out 2"},
     {},
     {},
     {kLevel},
     true},
    {"Parameter Selector",
     "According to the Input activated, routes the corresponding Input Parameter to the Output Parameter.",
     0x04000480,
     {"In 0", "In 1"},
     {"Out"},
     {{"pIn 0", GUID_FLOAT, nullptr}, {"pIn 1", GUID_FLOAT, nullptr}},
     {{"Selected", GUID_FLOAT, nullptr}},
     {},
     true},
    {"Priority",
     "Sets priorities between several signals (Inputs Activation).",
     0x02000080,
     {"Reset", "In 1", "In 2"},
     {"OutReset", "Out 1", "Out 2"},
     {},
     {},
     {kLevel},
     true},
    {"Random Switch",
     "Switches the sequential stream to a randomly chosen ouput according to each coef.",
     0x04000100,
     {"In"},
     {"Out 1", "Out 2"},
     {{"Coef 1", GUID_FLOAT, "1"}, {"Coef 2", GUID_FLOAT, "1"}},
     {},
     {{{"Forbid twice the same", GUID_BOOL, "FALSE"}, true}, kLevel},
     true},
    {"Sequencer",
     "When 'In' is activated for the nth time, exits by the nth output.",
     0x00000100,
     {"Reset", "In"},
     {"Exit Reset", "Out 1"},
     {},
     {{"Current", GUID_INT, nullptr}},
     {},
     true},
    {"Specific Bool Event",
     "Detects a boolean value change. Same as 'BoolEvent', but with specific outputs.",
     0,
     {"In", "Reset"},
     {"True -> False", "False -> True", "Still True", "STill False"},
     {kValue},
     {},
     {kPrevious},
     true},
    {"Stop & Go",
     "Activates the output only when the input stops being active.",
     0,
     {"In"},
     {"Out"},
     {},
     {},
     {},
     false},
    {"Streaming Event",
     "Activates outputs on the input activation change.",
     0x02000080,
     {"In 0", "In 1"},
     {"Out 0", "Out 1"},
     {},
     {{"Last Activated Output", GUID_INT, "-1"}},
     {{{"", GUID_INT, "0"}, false}},
     true},
    {"Switch On Parameter",
     "Switches the sequential stream to the corresponding ouput, following the result of comparison between "
     "'Test' and the others input parameters",
     0x04000300,
     {"In"},
     {"None", "Out 1"},
     {{"Test", GUID_FLOAT, nullptr}, {"Pin 1", GUID_FLOAT, nullptr}},
     {},
     {{{"Float epsilon", GUID_FLOAT, "0.001f"}, true}},
     true},
    {"Keep Active",
     "Keeps streaming activated even if inputs has been activate only once.",
     0x02000080,
     {"Reset", "In 1"},
     {"Out Reset", "Out 1"},
     {},
     {},
     {{{"One at a time ?", GUID_BOOL, "FALSE"}, true}, {{nullptr, GUID_INT, "0"}, false}},
     true},
    {"Nop",
     "Join several links and dispatch the stream to all the outputs.",
     0x00000180,
     {"In 0"},
     {"Out 0"},
     {},
     {},
     {},
     false},
    {"Trigger Event",
     "activates 'Activated' output when 'In' begins to be activated / activates 'Deactivated' output when "
     "'In' stops being activated.",
     0,
     {"In"},
     {"Activate", "Deactivate"},
     {},
     {},
     {kPrevious},
     true},
};

// A null name stays null; the empty text stays the empty text.
void ExpectName(const char *iActual, const char *iExpected, const std::string &iWhere) {
    // EXPECT_STREQ compares the characters, so equal names stored at different addresses match.
    // The null case has its own branch, where an empty string fails: the local of "Streaming
    // Event" expects "", while the second local of "Keep Active" expects null, and one may not
    // stand in for the other.
    if (iExpected)
        EXPECT_STREQ(iActual, iExpected) << iWhere;
    else
        EXPECT_EQ(iActual, nullptr) << iWhere;
}

// Uses EXPECT checks throughout, so one wrong parameter reports its name, type and default
// together. iWhere labels the slot, such as "in 0", because an unnamed parameter could not be
// identified otherwise.
void ExpectParameter(const ZMParameterDeclaration *iActual, const Parameter &iExpected,
                     const std::string &iWhere) {
    ExpectName(iActual->m_Name, iExpected.name, iWhere);
    EXPECT_EQ(iActual->m_Type, iExpected.type) << iWhere;
    // The suffix tells a wrong default from a wrong name, since both go through the same helper
    // and would print the same label.
    ExpectName(iActual->m_DefaultText, iExpected.defaultText, iWhere + " default");
}

// Compares the slots list by list: the count first, then each entry by index. A wrong count ends
// this helper, so the remaining lists of that block are not compared, but the calling test goes on
// to the next block.
void ExpectPrototype(const ZMBehaviorPrototype *iPrototype, const Prototype &iBlock) {
    // The count must be an ASSERT, here and for the lists below: the loops run up to the
    // prototype's count but index the expected vector, so a prototype with one slot too many would
    // read past its end. The cast avoids comparing a signed with an unsigned number.
    ASSERT_EQ(iPrototype->GetInIOCount(), int(iBlock.inputs.size()));
    for (int i = 0; i < iPrototype->GetInIOCount(); ++i)
        EXPECT_STREQ(iPrototype->GetInIOName(i), iBlock.inputs[i]);
    ASSERT_EQ(iPrototype->GetOutIOCount(), int(iBlock.outputs.size()));
    for (int i = 0; i < iPrototype->GetOutIOCount(); ++i)
        EXPECT_STREQ(iPrototype->GetOutIOName(i), iBlock.outputs[i]);
    ASSERT_EQ(iPrototype->GetInParamCount(), int(iBlock.inParameters.size()));
    // Parameters get a label made of the list and the index, so a failure in the shared helper
    // still shows which slot it came from, such as "out 0".
    for (int i = 0; i < iPrototype->GetInParamCount(); ++i)
        ExpectParameter(iPrototype->GetInParamDeclaration(i), iBlock.inParameters[i],
                        "in " + std::to_string(i));
    ASSERT_EQ(iPrototype->GetOutParamCount(), int(iBlock.outParameters.size()));
    for (int i = 0; i < iPrototype->GetOutParamCount(); ++i)
        ExpectParameter(iPrototype->GetOutParamDeclaration(i), iBlock.outParameters[i],
                        "out " + std::to_string(i));
    ASSERT_EQ(iPrototype->GetLocalParamCount(), int(iBlock.locals.size()));
    for (int i = 0; i < iPrototype->GetLocalParamCount(); ++i) {
        const ZMParameterDeclaration *local = iPrototype->GetLocalParamDeclaration(i);
        const std::string where = "local " + std::to_string(i);
        ExpectParameter(local, iBlock.locals[i].parameter, where);
        // The kind is checked here and not in ExpectParameter, because only locals come in two
        // kinds. A setting declared as a plain local keeps its name, type and default and would be
        // caught by this line alone.
        EXPECT_EQ(local->m_Kind, iBlock.locals[i].setting ? ZM_DECLARED_SETTING : ZM_DECLARED_LOCAL) << where;
    }
}

using LogicsPrototypes = LogicsFixture;

// Goes from a declaration's name to a working block: the name finds the filed declaration, its
// GUID creates the block, and the block must report that same GUID. This covers all the declared
// blocks, while the detailed prototype test below covers just the streaming ones.
TEST_F(LogicsPrototypes, EveryDeclaredBlockCanBeCreatedByName) {
    XObjectDeclarationArray declarations;
    Logics::RegisterBehaviorDeclarations(&declarations);
    for (int i = 0; i < declarations.Size(); ++i) {
        const char *name = declarations[i]->GetName();
        SCOPED_TRACE(name);
        // Looks the block up again by name instead of using declarations[i], so the test also
        // shows that the lookup can find it. The GUID used from here on is that of the filed
        // declaration.
        ZMObjectDeclaration *filed = FindDeclaration(name);
        // A fatal check, since the next line reads the GUID through this pointer. It ends the
        // whole test, so the blocks after a failing one are not tried.
        ASSERT_NE(filed, nullptr);
        ZMBehavior *block = ZMNewBlock(Context(), filed->GetGuid(), name);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetPrototypeGuid(), filed->GetGuid());
        EXPECT_NE(block->GetFunction(), nullptr);
        // Must stay at the end of the pass: name points to text obtained from this declaration and
        // is still used when the block is created.
        delete declarations[i];
    }
}

// Follows each entry of kStreaming from its name to its declaration and on to the prototype found
// by GUID, then compares the header fields here and the slots in ExpectPrototype. A new streaming
// block is not checked until it has an entry in that table.
TEST_F(LogicsPrototypes, EveryStreamingBlockIsBuiltAsItsTableSays) {
    for (const Prototype &b : kStreaming) {
        SCOPED_TRACE(b.name);
        ZMObjectDeclaration *declaration = FindDeclaration(b.name);
        ASSERT_NE(declaration, nullptr);
        // The description belongs to the declaration and not to the prototype, so it is checked
        // before the prototype is fetched. It is compared character for character, so any
        // rewording has to be made on both sides.
        EXPECT_STREQ(declaration->GetDescription(), b.description);
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(declaration->GetGuid());
        ASSERT_NE(prototype, nullptr);
        EXPECT_STREQ(prototype->GetName(), b.name);
        // The same for all streaming blocks, unlike the behavior flags on the next line, which
        // come from the table. The two are separate fields and should not be mixed up.
        EXPECT_EQ(prototype->GetFlags(), 1u);
        EXPECT_EQ(prototype->GetBehaviorFlags(), b.behaviorFlags);
        EXPECT_NE(prototype->GetFunction(), nullptr);
        // Compares presence as a Boolean, so both a missing and an unexpected callback fail,
        // without naming the function itself.
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, b.callback);
        // The mask is checked only for blocks with a callback, and must then have all 32 bits set.
        // For the others this test demands nothing of the mask.
        if (b.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
        }
        // Comes last because a count mismatch in the helper cuts its comparison short; by then the
        // fields above have already been reported.
        ExpectPrototype(prototype, b);
    }
}

} // namespace
