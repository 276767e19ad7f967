/*
 * Checks how a block's script record keeps its text, compiled code, program, name and run function
 * in step through edits, renames, sharing and removal. The fixture's Script makes a record, gives
 * it the text and then registers it with the manager. A later block with the same name, shape and
 * text becomes a sharer of the first, its main, and uses the main's program. The tests then change
 * one record and look at the others, because an edit or removal on one side shows on the other.
 */
#include "script/compiler/ZSLProgram.h"
#include "script/manager/ZSLScriptContext.h"
#include "script/manager/tests/ZSLScriptFixture.h"

#include <zlib.h>

namespace {

using ZSLScriptRecordTest = ZSLScriptFixture;

const char kEmpty[] = "void main() { }";
// The static variable is what gives this program a global range; the empty script has none.
const char kCounting[] = "static int counter;\nvoid main() { counter = counter + 1; }";

TEST_F(ZSLScriptRecordTest, AnEqualTextKeepsTheCodeAndAnotherDiscardsIt) {
    ZSLBlockScript *record = Script("Block", kEmpty);
    Compile({record});
    ASSERT_TRUE(record->HasCode());
    EXPECT_EQ(record->GetBlock()->GetFunction(), ZSLRunDirect);
    // An equal text reports no change and costs no compilation; only a different one drops the
    // code and puts the block back on the function for uncompiled scripts.
    EXPECT_FALSE(record->SetText(kEmpty));
    EXPECT_TRUE(record->HasCode());
    EXPECT_TRUE(record->SetText("void main() { int a; }"));
    EXPECT_FALSE(record->HasCode());
    EXPECT_EQ(record->GetBlock()->GetFunction(), ZSLRunNotCompiled);
    record->SetFlags(record->GetFlags() | ZSL_RECORD_INDIRECT);
    // With the indirect flag set, discarding the code installs ZSLRunIndirect instead of
    // ZSLRunNotCompiled.
    record->DiscardCode();
    EXPECT_EQ(record->GetBlock()->GetFunction(), ZSLRunIndirect);
}

TEST_F(ZSLScriptRecordTest, ASharerReadsItsMainsTextRefusesItsOwnAndCompilesItsMain) {
    ZSLBlockScript *main = Script("Alike", kEmpty);
    ZSLBlockScript *sharer = Script("Alike", kEmpty);
    ASSERT_EQ(sharer->GetMain(), main);
    EXPECT_EQ(sharer->GetProgram(), main->GetProgram());
    ASSERT_NE(main->GetSharers(), nullptr);
    EXPECT_EQ(main->GetSharers()->Size(), 1);
    // A sharer has no text of its own to change, so the call is refused and the shared text stays.
    EXPECT_FALSE(sharer->SetText("void main() { int b; }"));
    EXPECT_EQ(Text(sharer), kEmpty);
    ASSERT_TRUE(main->SetText("void main() { int c; }"));
    EXPECT_EQ(Text(sharer), "void main() { int c; }");
    // The main's new text had dropped the code. Compiling through the sharer compiles the main's
    // program, and both blocks get the direct run function.
    EXPECT_TRUE(sharer->Compile());
    EXPECT_TRUE(main->HasCode());
    EXPECT_EQ(main->GetBlock()->GetFunction(), ZSLRunDirect);
    EXPECT_EQ(sharer->GetBlock()->GetFunction(), ZSLRunDirect);
}

TEST_F(ZSLScriptRecordTest, RenamingASharerRenamesTheProgramAndEveryBlock) {
    ZSLBlockScript *records[] = {Script("Alike", kEmpty), Script("Alike", kEmpty), Script("Alike", kEmpty)};
    // Renames through the last sharer, not the main, to show that the name travels up to the
    // program and on to every block that uses it.
    records[2]->SetName("Renamed");
    EXPECT_STREQ(records[0]->GetProgram()->GetName().CStr(), "Renamed");
    for (ZSLBlockScript *record : records) {
        EXPECT_EQ(Name(record->GetBlock()), "Renamed");
        EXPECT_STREQ(record->GetName(), "Renamed");
    }
}

TEST_F(ZSLScriptRecordTest, RemovingTheMainOfThreePromotesTheFirstSharerWithTheCompiledProgram) {
    ZSLBlockScript *main = Script("Alike", kEmpty);
    ZSLBlockScript *first = Script("Alike", kEmpty);
    ZSLBlockScript *second = Script("Alike", kEmpty);
    Compile({main});
    // Kept by pointer, since removing the main gives that record another program.
    ZSLProgram *compiled = main->GetProgram();
    ASSERT_TRUE(main->HasCode());

    EXPECT_TRUE(manager->RemoveBlockScript(main));
    // The same program object passes to the first sharer with its code, so nothing needs compiling
    // again. The second sharer must then point to the new main.
    EXPECT_EQ(first->GetProgram(), compiled);
    EXPECT_EQ(compiled->GetOwner(), first);
    EXPECT_EQ(first->GetMain(), nullptr);
    ASSERT_NE(first->GetSharers(), nullptr);
    EXPECT_EQ(first->GetSharers()->Size(), 1);
    EXPECT_EQ((*first->GetSharers())[0], second);
    EXPECT_EQ(second->GetMain(), first);
    EXPECT_EQ(second->GetProgram(), compiled);
    EXPECT_TRUE(first->HasCode());

    // The removed record does not end up empty-handed: it owns a new program with its old name,
    // but without code.
    EXPECT_NE(main->GetProgram(), compiled);
    EXPECT_EQ(main->GetProgram()->GetOwner(), main);
    EXPECT_FALSE(main->HasCode());
    EXPECT_STREQ(main->GetName(), "Alike");
    EXPECT_EQ(main->GetSharers(), nullptr);
    EXPECT_FALSE(manager->RemoveBlockScript(main)) << "no longer registered";
    // Removal only takes the record out of the manager's lists; it still exists and has to be
    // destroyed separately.
    manager->DestroyBlockScript(main);
    EXPECT_EQ(manager->FindBlockScript(first->GetBlock()), first);
}

TEST_F(ZSLScriptRecordTest, LeavingAMainKeepsAPrivateTextAndNoCode) {
    ZSLBlockScript *main = Script("Alike", kEmpty);
    ZSLBlockScript *sharer = Script("Alike", kEmpty);
    Compile({main});
    EXPECT_TRUE(manager->RemoveBlockScript(sharer));
    EXPECT_EQ(sharer->GetMain(), nullptr);
    EXPECT_NE(sharer->GetProgram(), main->GetProgram());
    EXPECT_EQ(Text(sharer), kEmpty);
    EXPECT_FALSE(sharer->HasCode());
    // When the last sharer leaves, the list itself is gone: the getter gives null, not an empty
    // array.
    EXPECT_EQ(main->GetSharers(), nullptr);
    EXPECT_TRUE(main->HasCode());
}

TEST_F(ZSLScriptRecordTest, OnlyAProgramWithStaticVariablesGetsGlobalRanges) {
    struct Case {
        const char *text;
        bool ranges;
    };
    const Case cases[] = {{kEmpty, false}, {kCounting, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The records of the first case stay registered during the second, so each case uses its
        // own name.
        ZSLBlockScript *main = Script(c.ranges ? "Counting" : "Plain", c.text);
        ZSLBlockScript *sharer = Script(c.ranges ? "Counting" : "Plain", c.text);
        ASSERT_EQ(sharer->GetMain(), main);
        int errors = -1;
        Compile({main}, 0, &errors);
        EXPECT_EQ(errors, 0);
        ASSERT_EQ(main->GetGlobalRanges() != nullptr, c.ranges);
        // Only the main was compiled, and code that needs the ranges from a sharer has to go
        // through GetMain.
        EXPECT_EQ(sharer->GetGlobalRanges(), nullptr) << "ranges live on the main only";
        if (c.ranges) {
            const ZSLGlobalRanges &ranges = *main->GetGlobalRanges();
            ASSERT_EQ(ranges.ranges.Size(), 1);
            // One static int takes 4 bytes.
            EXPECT_EQ(ranges.ranges[0].size, 4);
            const ZSLProgramEntry *counter = nullptr;
            for (const ZSLProgramEntry &entry : main->GetProgram()->GetEntries())
                if (entry.kind == ZSL_ENTRY_STATIC)
                    counter = &entry;
            ASSERT_NE(counter, nullptr);
            // The range must point at the very place the program's static entry names by its data
            // offset.
            EXPECT_EQ(ranges.ranges[0].address, Data(counter->dataOffset));
        }
    }
}

TEST_F(ZSLScriptRecordTest, AParameterTextIsWrittenToItsSourceWithItsChecksumStored) {
    ZSLBlockScript *record = Script("Texted", nullptr, {.textParameter = true});
    ASSERT_TRUE(record->TextFromParameter());
    // Each text differs from the one before it, so every first SetText reports a change, and the
    // repeated call at the end of the loop reports none.
    for (const char *text : {"void main() { }", "void main() { int x; x = 3; }", ""}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(record->SetText(text));
        EXPECT_EQ(Text(record), text);
        // The sum starts from 0 and not from 1, the usual starting value of adler32, so a checksum
        // computed the usual way would not match.
        const uLong expected = adler32(0, reinterpret_cast<const Bytef *>(text), uInt(strlen(text)));
        const XString &stored = record->GetStoredText();
        // For a parameter text the record stores no script but four checksum bytes, lowest first,
        // and a zero byte. A checksum of 0x12345678 would be stored as 78 56 34 12 00. The length
        // counts them all, even when a checksum byte is zero.
        ASSERT_EQ(stored.Length(), 5);
        const unsigned char bytes[5] = {(unsigned char)stored[0], (unsigned char)stored[1],
                                        (unsigned char)stored[2], (unsigned char)stored[3],
                                        (unsigned char)stored[4]};
        // The top byte is widened before the shift, because shifting a value of 0x80 or more by 24
        // would not fit a signed int.
        EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uLong(bytes[3]) << 24, expected);
        EXPECT_EQ(bytes[4], 0);
        EXPECT_TRUE(record->RefreshChecksum(nullptr)) << "the source holds that text";
        EXPECT_FALSE(record->SetText(text)) << "unchanged";
    }
}

TEST_F(ZSLScriptRecordTest, AParameterTextWithoutSourceGivesNoText) {
    ZMBehavior *block = Block("Texted", {.textParameter = true});
    // Block connects a source to the text parameter; taking it away leaves the record with nowhere
    // to read or write its text.
    block->GetInputParameter(0)->SetDirectSource(nullptr);
    ZSLBlockScript *record = Record(block);
    XString text;
    EXPECT_FALSE(record->GetText(text));
    EXPECT_FALSE(record->SetText("void main() { }"));
}

TEST_F(ZSLScriptRecordTest, OnlyBlocksOfOneNameAndShapeShareAnEqualText) {
    ZSLBlockScript *first = Script("Alike", kEmpty);
    ZSLBlockScript *second = Script("Alike", kEmpty);
    // One more Integer parameter changes the shape, so the equal name and text are not enough to
    // share. The block then needs a name of its own and becomes "Alike2".
    ZSLBlockScript *wider = Script("Alike", kEmpty, {.parameters = 1});
    ZSLBlockScript *other = Script("Other", kEmpty);
    EXPECT_EQ(second->GetMain(), first);
    EXPECT_EQ(wider->GetMain(), nullptr);
    EXPECT_EQ(Name(wider->GetBlock()), "Alike2");
    EXPECT_EQ(other->GetMain(), nullptr);
    // Sharers are listed like other records, in the order they were registered.
    EXPECT_EQ(manager->GetRecords(), (std::vector<ZSLScriptRecord *>{first, second, wider, other}));
}

TEST_F(ZSLScriptRecordTest, TheFirstBlockScriptMakesTheSharedScriptContext) {
    // Before the first script the manager has no script context and its no-script flag is set;
    // creating a block script changes both.
    EXPECT_EQ(manager->GetScriptContext(), nullptr);
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_NO_SCRIPT, ZSL_FLAG_NO_SCRIPT);
    ZSLBlockScript *first = Script("A", kEmpty);
    ZSLBlockScript *second = Script("B", kEmpty);
    ASSERT_NE(manager->GetScriptContext(), nullptr);
    EXPECT_EQ(first->GetContext(), manager->GetScriptContext());
    EXPECT_EQ(second->GetContext(), manager->GetScriptContext());
    EXPECT_EQ(manager->GetScriptContext()->context, &Context());
    EXPECT_EQ(manager->GetScriptContext()->block, nullptr);
    EXPECT_EQ(first->GetFlags(), ZSL_RECORD_COMPILE_ON_LOAD);
    // This record is created without being registered or named, and so reports the placeholder
    // name.
    EXPECT_STREQ(manager->CreateBlockScript(Block("C"))->GetName(), "Unnamed");
    EXPECT_EQ(*manager->GetFlags() & ZSL_FLAG_NO_SCRIPT, 0u);
}

TEST_F(ZSLScriptRecordTest, DefaultTextBlocksNeverShareAndAreNumberedInRegistrationOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // No text is given, so the three records all hold the default text. Equal name, shape and
        // text would otherwise make them share.
        ZSLBlockScript *record = Script("Run ZSL", nullptr);
        EXPECT_EQ(record->GetMain(), nullptr);
        EXPECT_EQ(Text(record), ZSL_DEFAULT_SCRIPT_TEXT);
        names.push_back(Name(record->GetBlock()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Run ZSL", "Run ZSL2", "Run ZSL3"}));
    ASSERT_EQ(manager->GetRootFolder(ZSL_ROOT_BLOCKS)->children.size(), 3u);
}

TEST_F(ZSLScriptRecordTest, UniqueNamesCountTheirLastNumberUp) {
    struct Case {
        const char *taken;
        const char *asked;
        const char *given;
    };
    // The trailing number is counted up as a whole, so 9 becomes 10 and 19 becomes 20. A taken
    // name without a number gets 2, and a free name is returned unchanged.
    const Case cases[] = {
        {"Run ZSL9", "Run ZSL9", "Run ZSL10"},
        {"Script", "Script", "Script2"},
        {"A19", "A19", "A20"},
        {"Free", "Other", "Other"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        XString taken(c.taken);
        // Asking for a name also reserves it, so no record is needed to make the second request
        // collide.
        manager->MakeUniqueScriptName(taken);
        XString asked(c.asked);
        manager->MakeUniqueScriptName(asked);
        EXPECT_STREQ(asked.CStr(), c.given);
    }
}

} // namespace
