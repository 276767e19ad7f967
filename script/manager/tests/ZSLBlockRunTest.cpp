/*
 * Runs block scripts through the behavior system and checks what the host sees afterwards: output
 * values, active outputs, console lines and the installed block function. A typical case builds a
 * block, records and compiles its script, activates it and reads the results back; the callback
 * cases send messages to ZSLRunBlockCallback by hand instead. Blocks with the same name and text
 * share one compiled program held by a main record, while a sharer keeps its own copy of the
 * globals. Recording must come before compiling, and the order of activations matters wherever a
 * script counts its runs.
 */
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBehaviorContext.h"
#include "platform/system/system.h"
#include "script/compiler/ZSLProgram.h"
#include "script/manager/ZSLBindings.h"
#include "script/manager/ZSLScriptContext.h"
#include "script/manager/tests/ZSLScriptFixture.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

class ZSLBlockRunTest : public ZSLScriptFixture {};

TEST_F(ZSLBlockRunTest, AScriptComputesFromItsInputsIntoItsOutput) {
    ZMBehavior *block = IntegerBlock("Sum", {{"a", 1}, {"b", 2}}, {"c"});
    Compiled(block, "void main() { c = a + b; }");
    // Compiling also installs the block's function: ZSLRunDirect for a script whose text sits in
    // the record. Blocks without code have ZSLRunNotCompiled, and those fed by a text parameter
    // get ZSLRunIndirect.
    EXPECT_EQ(block->GetFunction(), ZSLRunDirect);
    Activate(block);
    EXPECT_EQ(Output(block, 0), 3);
    EXPECT_EQ(ActiveOutputs(block), std::vector<int>{0}) << "a single output is active unless set to 0";
    EXPECT_FALSE(block->IsInputActive(0)) << "inputs are inactive after the run";
}

TEST_F(ZSLBlockRunTest, OutputsAreActiveExactlyWhenTheirVariablesAreSet) {
    struct Case {
        const char *script;
        std::vector<const char *> pins;
        std::vector<int> active;
    };
    // A lone output starts active and goes inactive only when set to 0; with two outputs, one is
    // active only if the script sets it. In the last row the input In is active during the run, so
    // First becomes 1 and Second becomes 0, which leaves {0}.
    const Case cases[] = {
        {"void main() { Out = 0; }", {"Out"}, {}},
        {"void main() { }", {"Out"}, {0}},
        {"void main() { Second = 1; }", {"First", "Second"}, {1}},
        {"void main() { }", {"First", "Second"}, {}},
        {"void main() { First = In; Second = !In; }", {"First", "Second"}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        ZMBehavior *block = IntegerBlock("Pins", {}, {}, c.pins);
        Compiled(block, c.script);
        Activate(block);
        EXPECT_EQ(ActiveOutputs(block), c.active);
        EXPECT_FALSE(block->IsInputActive(0));
    }
}

TEST_F(ZSLBlockRunTest, BlocksSharingAProgramCountTheirOwnGlobals) {
    const char *script = "static int counter;\nvoid main() { counter = counter + 1; c = counter; }";
    ZMBehavior *first = IntegerBlock("Counter", {}, {"c"});
    ZMBehavior *second = IntegerBlock("Counter", {}, {"c"});
    ZSLBlockScript *main = Record(first, script);
    ZSLBlockScript *sharer = Record(second, script);
    // The second record found the same name and text, so it points at the first as its main
    // instead of holding a program of its own.
    ASSERT_EQ(sharer->GetMain(), main);
    // Only the main is compiled, yet the sharer must come out of it with a globals copy too, as
    // the checks below require.
    Compile({main});
    ASSERT_NE(main->GetGlobalsCopy(), nullptr);
    ASSERT_NE(sharer->GetGlobalsCopy(), nullptr);
    // The runs are interleaved so that mixed-up globals would show: first counts 1, 2, then 3 on
    // its last run, and second counts 1. With one common counter, first would end at 4 and second
    // at 3.
    Activate(first);
    Activate(first);
    Activate(second);
    Activate(first);
    EXPECT_EQ(Output(first, 0), 3);
    EXPECT_EQ(Output(second, 0), 1);
    Activate(second);
    EXPECT_EQ(Output(second, 0), 2);

    // The main goes: its first sharer runs on with the program.
    manager->RemoveBlockScript(main);
    // The record is taken out of the manager before it is destroyed. Afterwards the check accepts
    // a counter that carried on at 3 as well as one that restarted at 1; it only demands that the
    // block still runs.
    manager->DestroyBlockScript(main);
    Activate(second);
    EXPECT_GE(Output(second, 0), 1);
}

TEST_F(ZSLBlockRunTest, ASharersGlobalsSurviveARecompilationOnlyWhilePlaying) {
    const char *script = "static int counter;\nvoid main() { counter = counter + 1; c = counter; }";
    ZMBehavior *first = IntegerBlock("Counter", {}, {"c"});
    ZMBehavior *second = IntegerBlock("Counter", {}, {"c"});
    ZSLBlockScript *main = Record(first, script);
    Record(second, script);
    Compile({main});
    Activate(second);
    Activate(second);
    ASSERT_EQ(Output(second, 0), 2);
    // Play comes before the forced compilation, so the sharer's counter of 2 is carried into the
    // new program and the next run gives 3.
    Context().Play();
    Compile({main}, ZSL_COMPILE_FORCE);
    Activate(second);
    EXPECT_EQ(Output(second, 0), 3) << "kept while playing";
    // Once paused, the same compilation gives fresh globals: the counter goes from 3 back to 0 and
    // the next run gives 1, not 4.
    Context().Pause();
    Compile({main}, ZSL_COMPILE_FORCE);
    Activate(second);
    EXPECT_EQ(Output(second, 0), 1) << "made anew when stopped";
}

TEST_F(ZSLBlockRunTest, AResetRunsTheInitialisersOfEveryBlocksGlobalsAgain) {
    // A static text keeps its value from run to run; its constructor is its initialiser.
    const char *script = "static String log;\nvoid main() { log += \"x\"; c = log.Length() + 10; }";
    // Each run appends one character, so the output is 10 plus the number of runs since the text
    // was last constructed: 12 after two runs, 11 after one.
    ZMBehavior *first = IntegerBlock("Counter", {}, {"c"});
    ZMBehavior *second = IntegerBlock("Counter", {}, {"c"});
    ZSLBlockScript *main = Record(first, script);
    ASSERT_EQ(Record(second, script)->GetMain(), main);
    Compile({main});
    Activate(first);
    Activate(first);
    Activate(second);
    ASSERT_EQ(Output(first, 0), 12);
    ASSERT_EQ(Output(second, 0), 11);
    // The sharer's values are the current ones when the reset comes.
    ASSERT_EQ(manager->OnReset(), ZMERR_OK);
    // Without the reset this run would give 13, as the first block had already run twice.
    Activate(first);
    EXPECT_EQ(Output(first, 0), 11) << "the main's globals start again";
    Activate(second);
    EXPECT_EQ(Output(second, 0), 11) << "and so do the sharer's";
    // The second round runs in the opposite order. If both blocks appended to one text, the four
    // runs after the reset would give 11, 12, 13 and 14 instead of 11 and 12 for each.
    Activate(second);
    EXPECT_EQ(Output(second, 0), 12);
    Activate(first);
    EXPECT_EQ(Output(first, 0), 12) << "each still counts its own";
}

// Operations that feed the inputs: twice the first operand, or its object.
void TwiceTheFirst(ZMContext *, ZMParameterOut *oResult, ZMParameterIn *iFirst, ZMParameterIn *) {
    int value = 0;
    iFirst->GetValue(&value);
    value *= 2;
    oResult->SetValue(&value, sizeof value);
}
// An object parameter carries the object's ID, not a pointer, so copying the ID is enough to pass
// the object on.
void TheFirstObject(ZMContext *, ZMParameterOut *oResult, ZMParameterIn *iFirst, ZMParameterIn *) {
    ZM_ID id = 0;
    iFirst->GetValue(&id);
    oResult->SetValue(&id, sizeof id);
}

TEST_F(ZSLBlockRunTest, AnInputFedByAnOperationIsRecomputedBeforeEachRun) {
    ZMObject *before = Context().CreateObject(ZMCID_OBJECT, "Before");
    ZMObject *after = Context().CreateObject(ZMCID_OBJECT, "After");
    struct Case {
        const char *name;
        // One type serves for the result and both operands of the operation.
        ZMGUID type;
        ZMParameterOperationFunction function;
        // The object row stores IDs as ints so that one table fits both rows; writing them to the
        // operand with the size of an int relies on an ID having that size.
        int first, changed, expected;
        const char *script;
    };
    // The expected values can only come from the changed operand. In the first row a stale input
    // would give 2 * 1 = 2 instead of 2 * 5 = 10; in the second it would give the ID of Before,
    // and a lost object would give 0.
    const Case cases[] = {
        {"Twice", GUID_INT, TwiceTheFirst, 1, 5, 10, "void main() { c = a; }"},
        {"First Object", GUID_OBJECT, TheFirstObject, int(before->GetID()), int(after->GetID()),
         int(after->GetID()), "void main() { if (a == NULL) c = 0; else c = a.GetID(); }"},
    };
    const ZMGUID operationGuid(0x0B5E4A11, 0x2C0FFEE1);
    ZMParameterManager *parameters = Context().GetParameterManager();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        parameters->RegisterOperationType(operationGuid, "Test Operation");
        ASSERT_EQ(parameters->RegisterOperationFunction(operationGuid, c.type, c.type, c.type, c.function),
                  ZMERR_OK);
        ZMParameterOperation *operation =
            Context().CreateParameterOperation(c.name, operationGuid, c.type, c.type, c.type);
        ASSERT_NE(operation, nullptr);
        ZMParameterLocal *operand = Context().CreateParameterLocal("operand", c.type);
        operand->SetValue(&c.first, sizeof c.first);
        operation->GetInParameter1()->SetDirectSource(operand);
        // The input is added by hand because its type changes with the row. It must exist, with
        // its source connected, before the compilation that binds the script's variable a to it.
        ZMBehavior *block = IntegerBlock("Fed", {}, {"c"});
        block->CreateInputParameter("a", c.type)->SetDirectSource(operation->GetOutParameter());
        Compiled(block, c.script);
        // The binding read the operation's result once; the run must read it anew.
        operand->SetValue(&c.changed, sizeof c.changed);
        Activate(block);
        EXPECT_EQ(Output(block, 0), c.expected);
        // The next round registers the same GUID for another type, so the registration ends with
        // each round.
        parameters->UnregisterOperationType(operationGuid);
    }
}

TEST_F(ZSLBlockRunTest, ARunEndedByAFaultStillWritesItsOutputs) {
    ZMBehavior *block = IntegerBlock("Faulty", {{"a", 1}, {"b", 2}}, {"c"});
    // The divisor is 1 - 1 = 0, computed from an input while the script runs. The division faults
    // before its result reaches c, so c keeps the 5 set earlier.
    Compiled(block, "void main() { c = 5; int z = a - a; c = b / z; }");
    // The console is emptied first so that the count below covers this run alone: one fault, one
    // line.
    Context().ClearConsole();
    Activate(block);
    EXPECT_EQ(Output(block, 0), 5) << "the variables set before the fault are written";
    EXPECT_EQ(Context().GetConsoleTexts().size(), 1u);
    EXPECT_FALSE(block->IsInputActive(0));
    // A fault must not leave the block or its program unusable: the input is inactive again and
    // another activation runs from the start.
    Activate(block);
    EXPECT_EQ(Output(block, 0), 5) << "the block runs again";
}

TEST_F(ZSLBlockRunTest, ARunPastTheTimeLimitEndsAsAFaultDoes) {
    ZMBehavior *block = IntegerBlock("Endless", {{"a", 1}}, {"c"});
    // The input a stays at 1, so the loop has no end of its own and only the time limit can stop
    // it.
    Compiled(block, "void main() { c = 5; while (a) { c = c + 1; } }");
    Context().ClearConsole();
    // The limit is set through the system layer, not on the block, so it is in force only around
    // the activation and goes back to 0 before anything is checked.
    sys::SetGuardTimeLimit(30);
    Activate(block);
    sys::SetGuardTimeLimit(0);
    const Lines lines = Context().GetConsoleTexts();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 makes this a prefix test; the address after 0x may
    // differ from run to run and is left out.
    EXPECT_EQ(lines[0].rfind("ZSL Script 'Endless' : time limit reached at 0x", 0), 0u) << lines[0];
    // How often the loop turns depends on the machine's speed, so the output is only known to have
    // passed 5.
    EXPECT_GT(Output(block, 0), 5) << "the variables set before the end are written";
    EXPECT_FALSE(block->IsInputActive(0));
}

TEST_F(ZSLBlockRunTest, ABlockWithoutCodeSaysSo) {
    // A null text gives a record and a block but nothing to compile, and activating the block
    // reports that instead of failing silently.
    ZSLBlockScript *record = Script("Run ZSL", nullptr);
    Context().ClearConsole();
    Activate(record->GetBlock());
    EXPECT_EQ(Context().GetConsoleTexts(), (Lines{"ZSL Script 'Run ZSL' is not compiled."}));
}

TEST_F(ZSLBlockRunTest, AParameterTextCompilesTwiceThenOnlyWhenItChanges) {
    // The script text arrives here through the block's input parameter 0 rather than through the
    // record.
    ZMBehavior *block = Block("Texted", {.textParameter = true});
    ZSLBlockScript *record = Record(block);
    ZMParameter *source = block->GetInputParameter(0)->GetRealSource();
    const char text[] = "void main() { }";
    // The size of the array includes the terminating zero, so the parameter holds a complete C
    // string.
    source->SetValue(text, sizeof text);
    EXPECT_EQ(record->RecompileIfChanged(), ZSL_RUN_RECOMPILED);
    EXPECT_EQ(block->GetFunction(), ZSLRunIndirect);
    // The second call recompiles although the text is the same; only from the third call on does
    // unchanged text answer 0. A later change costs a single recompilation, as the checks below
    // show.
    EXPECT_EQ(record->RecompileIfChanged(), ZSL_RUN_RECOMPILED);
    EXPECT_EQ(record->RecompileIfChanged(), 0u);
    const char changed[] = "void main() { int a; }";
    source->SetValue(changed, sizeof changed);
    EXPECT_EQ(record->RecompileIfChanged(), ZSL_RUN_RECOMPILED);
    EXPECT_EQ(record->RecompileIfChanged(), 0u);
    const char broken[] = "void main() { a = ; }";
    source->SetValue(broken, sizeof broken);
    // Text that fails to compile leaves the block without a program: the old one is not kept
    // running, and an activation says so on the console.
    EXPECT_EQ(record->RecompileIfChanged(), ZSL_RUN_NOT_COMPILED);
    Context().ClearConsole();
    Activate(block);
    EXPECT_EQ(Context().GetConsoleTexts(), (Lines{"ZSL Script 'Texted' is not compiled."}));
}

TEST_F(ZSLBlockRunTest, TheScriptContextHoldsTheRunningBlock) {
    ZMBehavior *block = IntegerBlock("Context", {}, {});
    ZSLBlockScript *record = Compiled(block, "void main() { }");
    Activate(block);
    // The context is read after the run has returned, so the block stays recorded there beyond the
    // end of its script.
    EXPECT_EQ(record->GetContext()->block, block);
}

TEST(ZSLRunBlockDeclarationTest, TheLibraryDeclaresRunZsl) {
    XObjectDeclarationArray declarations;
    ZSL::RegisterBehaviorDeclarations(&declarations);
    ASSERT_EQ(declarations.Size(), 1);
    ZMObjectDeclaration *declaration = declarations[0];
    EXPECT_STREQ(declaration->GetName(), "Run ZSL");
    EXPECT_STREQ(declaration->GetDescription(), "Run a ZSL script");
    EXPECT_STREQ(declaration->GetCategory(), "ZSL");
    EXPECT_EQ(declaration->GetGuid(), ZMGUID(0x021E6FA7, 0x6FE74610));
    EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C));
    EXPECT_EQ(declaration->GetVersion(), 0x10000u);
    EXPECT_EQ(declaration->GetCompatibleClassId(), ZMCID_BEOBJECT);
    ZMBehaviorPrototype *prototype = nullptr;
    // The creation function hands the prototype over to the caller, which deletes it below, as it
    // does the declarations in the array.
    ASSERT_EQ(declaration->GetCreationFunction()(&prototype), ZMERR_OK);
    EXPECT_TRUE(prototype->IsRunTimePrototype());
    EXPECT_EQ(prototype->GetBehaviorFlags(), 0x4F040000u);
    // New blocks start with the function that reports missing code; a successful compilation
    // replaces it.
    EXPECT_EQ(prototype->GetFunction(), ZSLRunNotCompiled);
    EXPECT_EQ(prototype->GetCallbackFunction(), ZSLRunBlockCallback);
    // With all bits set the callback gets every message, including ones it has no work for, and
    // must answer those too.
    EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu);
    delete prototype;
    for (ZMObjectDeclaration *made : declarations)
        delete made;
}

} // namespace

namespace {

// Sends messages straight to ZSLRunBlockCallback, so that each step in a block's life can be
// checked separately and in an order the test chooses.
class ZSLRunBlockCallbackTest : public ZSLBlockRunTest {
protected:
    int Call(ZMBehavior *iBlock, ZMDWORD iMessage) {
        ZMBehaviorContext context;
        context.Behavior = iBlock;
        context.Context = &Context();
        context.CallbackMessage = iMessage;
        return ZSLRunBlockCallback(context);
    }
    // Created and attached, with the text.
    ZMBehavior *Attached(const char *iName, const char *iText) {
        ZMBehavior *block = Block(iName);
        EXPECT_EQ(Call(block, ZMBEHAVIOR_CALLBACK_CREATE), 0);
        ZSLBlockScript *record = ZSLBlockRecord(block);
        EXPECT_NE(record, nullptr);
        // The text is in place before the attach message. Two blocks attached with the same name
        // and text thus end up as main and sharer, which the detach test builds on.
        record->SetText(iText);
        EXPECT_EQ(Call(block, ZMBEHAVIOR_CALLBACK_ATTACH), 0);
        EXPECT_TRUE(record->GetFlags() & ZSL_RECORD_ATTACHED);
        return block;
    }
};

TEST_F(ZSLRunBlockCallbackTest, DetachingOneOfTwoSharersLeavesTheOtherRunningTheProgram) {
    ZMBehavior *first = Attached("Shared", "void main() { }");
    ZMBehavior *second = Attached("Shared", "void main() { }");
    ZSLBlockScript *main = ZSLBlockRecord(first);
    ZSLBlockScript *sharer = ZSLBlockRecord(second);
    ASSERT_EQ(sharer->GetMain(), main);
    Compile({main});

    // The leaving block owns the main record. Rather than moving the program, the two blocks
    // exchange records: the registered main passes to the second block, and the former sharer, now
    // unregistered and without a main, goes to the first.
    EXPECT_EQ(Call(first, ZMBEHAVIOR_CALLBACK_DETACH), 0);
    EXPECT_EQ(ZSLBlockRecord(second), main) << "the record others share serves the other block";
    EXPECT_EQ(main->GetBlock(), second);
    EXPECT_EQ(manager->FindBlockScript(second), main);
    EXPECT_TRUE(manager->IsRegistered(main));
    EXPECT_EQ(ZSLBlockRecord(first), sharer);
    EXPECT_EQ(sharer->GetBlock(), first);
    EXPECT_FALSE(manager->IsRegistered(sharer));
    EXPECT_EQ(sharer->GetMain(), nullptr);
    // The second block keeps its direct function without another compilation, because the program
    // stayed with the main record.
    EXPECT_EQ(second->GetFunction(), ZSLRunDirect);
    Context().ClearConsole();
    Activate(second);
    EXPECT_EQ(Context().GetConsoleTexts(), Lines{});

    // Deleting now frees only the record the first block received in the exchange; the main stays
    // registered for the second block.
    EXPECT_EQ(Call(first, ZMBEHAVIOR_CALLBACK_DELETE), 0);
    EXPECT_EQ(ZSLBlockRecord(first), nullptr);
    EXPECT_EQ(manager->FindBlockScript(first), nullptr);
    EXPECT_EQ(manager->GetRecords(), (std::vector<ZSLScriptRecord *>{main}));
}

TEST_F(ZSLRunBlockCallbackTest, DeletingAnAttachedBlockDetachesItFirst) {
    ZMBehavior *block = Attached("Alone", "void main() { }");
    ZMBehavior *other = Attached("Other", "void main() { }");
    // No detach message was sent, so the deletion itself has to take the record out of the list,
    // the folder and the names in use.
    EXPECT_EQ(Call(block, ZMBEHAVIOR_CALLBACK_DELETE), 0);
    EXPECT_EQ(manager->GetRecords(), (std::vector<ZSLScriptRecord *>{ZSLBlockRecord(other)}));
    EXPECT_EQ(manager->GetRootFolder(ZSL_ROOT_BLOCKS)->children.size(), 1u);
    XString name("Alone");
    manager->MakeUniqueScriptName(name);
    EXPECT_STREQ(name.CStr(), "Alone") << "the name was released";
}

TEST_F(ZSLRunBlockCallbackTest, DetachOrDeleteWithoutRecordAnswers0xA000) {
    ZMBehavior *block = Block("Bare");
    EXPECT_EQ(Call(block, ZMBEHAVIOR_CALLBACK_DETACH), 0xA000);
    EXPECT_EQ(Call(block, ZMBEHAVIOR_CALLBACK_DELETE), 0xA000);
    // Attaching a block that has no record succeeds but does not create one, as the empty list at
    // the end confirms.
    EXPECT_EQ(Call(block, ZMBEHAVIOR_CALLBACK_ATTACH), 0);
    EXPECT_EQ(Call(block, ZMBEHAVIOR_CALLBACK_PAUSE), 0);
    EXPECT_TRUE(manager->GetRecords().empty());
}

} // namespace

namespace {

TEST(ZSLBindingTest, ABlockBindingCopiesTheSmallerSizeAndZeroesTheRest) {
    struct Case {
        int storage, value;
    };
    // The rows cover a value too long, too short, equal and empty. For {16, 4}, bytes 0 to 3 are
    // copied and 4 to 15 become zero; for {4, 0}, all four become zero.
    for (const Case &c : {Case{8, 16}, Case{16, 4}, Case{12, 12}, Case{4, 0}}) {
        SCOPED_TRACE(std::to_string(c.storage) + " from " + std::to_string(c.value));
        // One word for the reference precedes 32 bytes of storage. The fill of 0xCC shows which
        // bytes were left untouched.
        std::vector<ZMDWORD> words(1 + 8, 0xCCCCCCCC);
        ZMDWORD *storage = words.data() + 1;
        // The extra byte keeps the data pointer valid for the row whose value has size 0.
        std::vector<unsigned char> value(size_t(c.value) + 1, 0xAB);
        ZSLBlockInBinding(storage, c.storage, value.data(), c.value).Read();
        // The word just before the storage must hold the storage's own address, cut to the width
        // of a ZMDWORD.
        EXPECT_EQ(words[0], ZMDWORD(reinterpret_cast<uintptr_t>(storage))) << "the reference word";
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(storage);
        for (int i = 0; i < c.storage; ++i)
            EXPECT_EQ(bytes[i], i < c.value ? 0xAB : 0) << i;
        for (int i = c.storage; i < 32; ++i)
            EXPECT_EQ(bytes[i], 0xCC) << "nothing beyond the storage, " << i;
    }
}

} // namespace

namespace {

class ZSLManagerCallbackTest : public ZSLScriptFixture {};

TEST_F(ZSLManagerCallbackTest, ACopiedRunZslBlockSharesItsSourcesProgram) {
    ZMBehaviorPrototype *prototype = nullptr;
    ASSERT_EQ(ZSLCreateRunBlockPrototype(&prototype), ZMERR_OK);
    ZMBehavior *source = ZMAsBehavior(Context().CreateObject(ZMCID_BEHAVIOR, "Copied"));
    // Blocks and their records keep the prototype's names: it lives as long
    // as the registry's would, to the end of the process.
    static std::unique_ptr<ZMBehaviorPrototype> kept;
    kept.reset(prototype);
    ASSERT_EQ(source->InitFromPrototype(prototype), ZMERR_OK);
    source->SetPrototypeGuid(ZSL_RUN_BLOCK_GUID);
    source->CreateOutputParameter("c", GUID_INT);
    ZSLBlockScript *record = ZSLBlockRecord(source);
    ASSERT_NE(record, nullptr) << "made by the creation callback";
    record->SetText("static int n;\nvoid main() { n = n + 1; c = n * 10; }");
    manager->AddBlockScript(record, FALSE);
    int errors = -1;
    // The count starts at -1, so a result of 0 proves that the compilation wrote it.
    Compile({record}, 0, &errors);
    ASSERT_EQ(errors, 0);
    Activate(source);

    // The source has run once, so its n is 1 at this point. The copy is not compiled: its record
    // takes the source's as main and uses that program.
    ZMBehavior *copy = ZMAsBehavior(Context().CopyObject(source));
    ASSERT_NE(copy, nullptr);
    ZSLBlockScript *copied = manager->FindBlockScript(copy);
    ASSERT_NE(copied, nullptr) << "the copy made its record when it was created";
    EXPECT_EQ(copied->GetMain(), record);
    EXPECT_EQ(ZSLBlockRecord(copy), copied);
    EXPECT_TRUE(manager->IsRegistered(record));
    // The copy's n starts at 0, so its first run gives 1 * 10. Had it taken over the source's
    // value, the output would be 20.
    Activate(copy);
    EXPECT_EQ(Output(copy, 0), 10) << "the copy counts its own globals";
    // The source goes on from 1 to 2 and gives 20; a counter common to both blocks would give 30.
    Activate(source);
    EXPECT_EQ(Output(source, 0), 20);
}

} // namespace
