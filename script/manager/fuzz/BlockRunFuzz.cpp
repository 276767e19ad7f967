// Fuzzes block scripts from source to run: each input is the text of two
// "Run ZSL" blocks in a context of its own with the render classes (so that
// what one input leaves cannot decide the next); the second shares the
// first one's program (but for the text a new block holds). The text is
// compiled as the manager compiles block scripts (machine code) and, when
// it compiles, the blocks run in turn, each with its own globals; then the
// first block is deleted, which hands the program to the second, and the
// second runs once more. Each block has Integer inputs a and b, a 3D
// entity e, a String s, outputs c (Integer), o (Object) and list
// (Collection), the input In and the outputs Out and Second, and "bc".
// Script errors and the faults the guard catches end a run and are
// results; a run is bounded in time, so a script that loops forever is one
// too. What must hold: no crash and no sanitizer report, every activation
// answers 0 and, when the block has code, leaves its input inactive.
//
// Not run, only compiled: a text that names Sleep (it blocks the thread
// outside generated code, where no time bound reaches) and a program left
// in word code (its interpreter runs outside code pages too). The context
// has no composition reader, so Load and Save touch no file.
//
// Input: the script text (up to its first zero byte).

#include "foundation/testing/YxFuzzSeeds.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMLevel.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "platform/system/system.h"
#include "render/engine/ZMRenderClassIds.h"
#include "script/compiler/ZSLProgram.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLPlugin.h"
#include "script/manager/ZSLRunBlock.h"
#include "script/manager/ZSLScriptRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ZSL_FUZZ_LSAN 1
#endif
#endif

namespace {

// Each run's bound: far below the fuzzer's own time limit for an input.
constexpr uint32_t kRunMilliseconds = 300;

void Fail(const char *iWhat) {
    std::fprintf(stderr, "%s\n", iWhat);
    std::abort();
}

// The scripts of the block services and of block binding and execution.
const char *const kBlockScripts[] = {
    "void main(){ c = a + b; bc.OutputToConsole(c); }",
    "void main() { Out = 0; }",
    "void main() { Second = 1; }",
    "void main() { Out = In; Second = !In; }",
    "static int counter;\nvoid main() { counter = counter + 1; c = counter; }",
    "int n = 10;\nvoid main() { n = n + 1; c = n; }",
    "void main() { c = 5; int z = a - a; c = b / z; }",
    "void main() { c = 5; while (1) { c = c + 1; } }",
    "int f(int k) { return f(k + 1) + 1; }\nvoid main() { c = f(a); }",
    "void main(){ bc.OutputToConsole(1.5f); bc.OutputToConsole(-7); bc.OutputToConsole(\"text\"); "
    "bc.OutputToConsole(\"beep\", TRUE); bc.OutputToScreen(2); bc.OutputToConsole(s); }",
    "void main(){ int v = 7;\n"
    "  if (bc.GetVariableValue(\"ZSL/Stack Size\", v)) c = v; else c = -v;\n"
    "  int w = 5; if (!bc.GetVariableValue(\"No/Such\", w)) c = c * 10 + w;\n"
    "  bc.SetVariableValue(\"No/Such\", 3); }",
    "void main(){ bc.CreateObject(33, \"Frame\", TRUE, TRUE); bc.CreateEntity3D(\"Object\", TRUE, TRUE); "
    "o = bc.CreateObject(-5, \"Nothing\", TRUE, TRUE); }",
    "void main(){ if (bc.IsRuntimeMode()) c = 1; if (bc.GetOwner() == NULL) c = c + 10; "
    "XString n; bc.GetOwnerScriptName(n); }",
    "void main(){ o = e; }",
    "void main(){ if (e == NULL) o = NULL; else o = bc.Copy(e, TRUE, FALSE); }",
    "void main(){ XObjectPointerArray found; bc.FillObjectArrayByType(found, 41, TRUE, NULL);\n"
    "  c = found.Size(); list = found; bc.GetUnusedObjects(found); }",
    "void main(){ XObjectPointerArray loaded; c = bc.Load(\"level.zmo\", loaded, FALSE) + "
    "bc.Load(\"http://example.com/level.zmo\", loaded, TRUE);\n"
    "  loaded.PushBack(e); c = c + bc.Save(\"out.zmo\", loaded); list = loaded; }",
    "void main(){ c = bc.ActivateScript(e, \"wALK\", TRUE, FALSE); bc.ActivateObject(e, FALSE, TRUE);\n"
    "  bc.LaunchScene(NULL); bc.LaunchScene(bc.GetCurrentScene(), ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT,"
    " ZM_SCENEOBJECTRESET_RESET); }",
    "void main(){ bc.SetAttribute(e, \"Members\", list); c = bc.HasAttribute(e, \"Members\");\n"
    "  bc.GetAttributeValue(e, \"Members\", list); bc.RemoveAttribute(e, \"Members\"); }",
    "void main(){ bc.UserProfileStart(3); bc.UserProfileEnd(3); bc.UserProfileStart(-1); "
    "bc.UserProfileEnd(99);\n  c = bc.GetDeltaTime(); bc.SendMessage(\"Hello\", e); bc.DestroyObject(o, "
    "TRUE); }",
    "void main(){ ZMObject x = bc.GetObjectByName(\"Entity\"); o = bc.GetObject(a); "
    "if (o == NULL) o = bc.GetObjectByNameAndClass(\"Entity\", 41); }",
    "void main(){ char t[4]; memset(t, 65, 8); memcpy(t, s, 2); }",
};

FuzzInput Bytes(const std::string &iText) {
    return FuzzInput(iText.begin(), iText.end());
}

std::vector<FuzzInput> MakeSeeds() {
    std::vector<FuzzInput> seeds;
    seeds.push_back(Bytes(ZSL_DEFAULT_SCRIPT_TEXT));
    for (const char *script : kBlockScripts)
        seeds.push_back(Bytes(script));
    return seeds;
}

// Runs kept apart from the leak check: one that an error, a fault or the
// time bound ends leaves the storage of its constructed locals to the
// process (the machine has no unwinding), and which runs end so shows only
// after them.
class UncheckedLeaks {
public:
    UncheckedLeaks() {
#if ZSL_FUZZ_LSAN
        __lsan_disable();
#endif
    }
    ~UncheckedLeaks() {
#if ZSL_FUZZ_LSAN
        __lsan_enable();
#endif
    }
    UncheckedLeaks(const UncheckedLeaks &) = delete;
    UncheckedLeaks &operator=(const UncheckedLeaks &) = delete;
};

ZMBehaviorPrototype *Prototype() {
    // Blocks keep the prototype's names: it lives to the end of the process.
    static ZMBehaviorPrototype *prototype = [] {
        ZMBehaviorPrototype *made = nullptr;
        if (ZSLCreateRunBlockPrototype(&made) != ZMERR_OK)
            Fail("no prototype");
        return made;
    }();
    return prototype;
}

class BlockWorld {
public:
    BlockWorld() {
        ZMContext &context = Context();
        if (ZSL::InitInstance(&context) != ZMERR_OK)
            Fail("no script manager");
        m_Manager = static_cast<ZSLManager *>(context.GetManagerByGuid(ZSL_MANAGER_GUID));
        m_Level = static_cast<ZMLevel *>(context.CreateObject(ZMCID_LEVEL, "Level"));
        context.SetCurrentLevel(m_Level);
        m_Entity = context.CreateObject(ZMCID_3DOBJECT, "Entity");
        m_Level->AddObject(static_cast<ZMSceneObject *>(m_Entity));
        context.Play();
    }
    ~BlockWorld() { ZSL::ExitInstance(&Context()); }
    BlockWorld(const BlockWorld &) = delete;
    BlockWorld &operator=(const BlockWorld &) = delete;

    ZMContext &Context() { return m_Engine.Context(); }
    ZSLManager *Manager() const { return m_Manager; }

    // A "Run ZSL" block made from its prototype and attached, with the text.
    ZMBehavior *Block(const std::string &iText) {
        ZMBehavior *block = ZMAsBehavior(Context().CreateObject(ZMCID_BEHAVIOR, "Run ZSL"));
        if (block->InitFromPrototype(Prototype()) != ZMERR_OK)
            Fail("the block did not take its prototype");
        block->SetPrototypeGuid(ZSL_RUN_BLOCK_GUID);
        Feed(block, "a", GUID_INT, 1);
        Feed(block, "b", GUID_INT, 2);
        Feed(block, "e", GUID_3DENTITY, int(m_Entity->GetID()));
        ZMParameterIn *text = block->CreateInputParameter("s", GUID_STRING);
        ZMParameterLocal *words = Context().CreateParameterLocal("s", GUID_STRING);
        words->SetValue("Entity", 7);
        text->SetDirectSource(words);
        block->CreateOutputParameter("c", GUID_INT);
        block->CreateOutputParameter("o", GUID_OBJECT);
        block->CreateOutputParameter("list", GUID_OBJECTARRAY);
        // Its prototype, a run-time one, gives it no inputs or outputs.
        block->AddInput("In");
        block->AddOutput("Out");
        block->AddOutput("Second");
        ZSLBlockScript *record = ZSLBlockRecord(block);
        if (!record)
            Fail("the block made no record");
        record->SetText(iText.c_str());
        if (Callback(block, ZMBEHAVIOR_CALLBACK_ATTACH) != 0)
            Fail("the attachment was refused");
        return block;
    }
    int Callback(ZMBehavior *iBlock, ZMDWORD iMessage) {
        ZMBehaviorContext context = Behavior(iBlock);
        context.CallbackMessage = iMessage;
        return ZSLRunBlockCallback(context);
    }
    void Activate(ZMBehavior *iBlock) {
        iBlock->ActivateInput(0);
        const int answer = iBlock->GetFunction()(Behavior(iBlock));
        if (answer != 0)
            Fail("an activation answered other than 0");
        // A block without code reports that and runs nothing.
        if (ZSLBlockRecord(iBlock)->HasCode() && iBlock->IsInputActive(0))
            Fail("the input stayed active after the run");
    }

private:
    void Feed(ZMBehavior *iBlock, const char *iName, ZMGUID iType, int iValue) {
        ZMParameterIn *input = iBlock->CreateInputParameter(iName, iType);
        ZMParameterLocal *source = Context().CreateParameterLocal(iName, iType);
        source->SetValue(&iValue, sizeof iValue);
        input->SetDirectSource(source);
    }
    ZMBehaviorContext Behavior(ZMBehavior *iBlock) {
        ZMBehaviorContext context;
        context.Behavior = iBlock;
        context.Context = &Context();
        return context;
    }

    ZMTestRenderEngine m_Engine;
    ZSLManager *m_Manager = nullptr;
    ZMLevel *m_Level = nullptr;
    ZMObject *m_Entity = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    FuzzWriteSeedsWhenAsked(MakeSeeds);
    sys::SetGuardTimeLimit(kRunMilliseconds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *iData, size_t iSize) {
    const std::string text(reinterpret_cast<const char *>(iData),
                           strnlen(reinterpret_cast<const char *>(iData), iSize));
    BlockWorld world;
    ZMBehavior *first = world.Block(text);
    ZMBehavior *second = world.Block(text);
    // It shares the first one's program, but for the text of a new block.
    ZSLBlockScript *record = ZSLBlockRecord(first);
    int errors = -1, warnings = -1;
    world.Manager()->CompileScripts(errors, warnings, &record, 1, nullptr, 0);
    if (record->HasCode() != (errors == 0))
        Fail("a compilation's errors and code disagree");
    if (!record->HasCode() || !record->GetProgram()->GetMachineCode() ||
        text.find("Sleep") != std::string::npos)
        return 0;
    UncheckedLeaks unchecked;
    world.Activate(first);
    world.Activate(second);
    world.Activate(first);
    if (world.Callback(first, ZMBEHAVIOR_CALLBACK_DELETE) != 0)
        Fail("the deletion was refused");
    world.Activate(second);
    return 0;
}
