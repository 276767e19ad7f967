/*
 * Runs short scripts in blocks on a test context and sets their results beside the same calls made
 * from C++ through a second ScriptContextBB on that context. A test builds and compiles a block,
 * clears the console, activates the block and then reads its outputs, the console lines or the
 * objects left in the context. Derived fixtures add object and string parameters, and a fake model
 * reader that records what loads and saves hand to it. The level pointer they share stays null
 * until PlayScene has run, so tests that read scenes call that first.
 */
#include "script/manager/ZSLScriptContext.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMReader.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/ZMTestPlugins.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/containers/XString.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "script/manager/tests/ZSLScriptFixture.h"

#include <cmath>
#include <limits>

namespace {

using Lines = std::vector<std::string>;

// Scripts of blocks on a context with the render classes, and the script
// context's own C++ calls on the same context to compare them with.
class ZSLScriptContextTest : public ZSLScriptFixtureOn<ZMTestRenderEngine> {
protected:
    // Compiles the script in a block with an Integer output "c" and runs it
    // once; the console lines it wrote.
    Lines Run(const char *iScript, ZMBehavior **oBlock = nullptr) {
        // Every script run this way sees a as 1 and b as 2, and can write c.
        ZMBehavior *block = IntegerBlock("Run ZSL", {{"a", 1}, {"b", 2}}, {"c"});
        Compiled(block, iScript);
        // Cleared after the compilation, so that the lines returned come from the activation
        // alone.
        Context().ClearConsole();
        Activate(block);
        if (oBlock)
            *oBlock = block;
        return Context().GetConsoleTexts();
    }
    ScriptContextBB &Services() { return twin; }
    // The console lines of a C++ call of the services.
    template <typename F> Lines Console(F &&iCall) {
        // Drops what earlier scripts or calls wrote, so the result holds the lines of this call
        // only.
        Context().ClearConsole();
        iCall(Services());
        return Context().GetConsoleTexts();
    }
    // A current level with a current scene besides its level scene.
    ZMScene *PlayScene() {
        // The level has to be current and hold the scene before the launch. The launch made on the
        // level itself takes effect at once, which the expectation below checks.
        level = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
        Context().SetCurrentLevel(level);
        ZMScene *scene = static_cast<ZMScene *>(Context().CreateObject(ZMCID_SCENE, "Scene"));
        level->AddScene(scene);
        level->LaunchScene(scene);
        EXPECT_EQ(Context().GetCurrentScene(), scene);
        return scene;
    }

    // Null until PlayScene sets it.
    ZMLevel *level = nullptr;
    // The services on the same context, called from C++.
    ScriptContextBB twin{&Context()};
};

TEST_F(ZSLScriptContextTest, EveryServiceIsDeclaredWithoutARefusal) {
    // Only the parameter types of object classes wait for their classes'
    // script names; the render classes declare the core's scene object again.
    for (const std::string &line : ZSLRefusalsButDuplicateAccessors(*manager))
        if (line != "RegisterClass ZMSceneObject") {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test.
            EXPECT_EQ(line.rfind("MapTypeToParameterGuid ", 0), 0u) << line;
        }
    ZSLType *type = Registry().GetType("BehaviorContext");
    // The lookup is compared with the registry's null type, not with nullptr, and the test stops
    // here if the name is unknown.
    ASSERT_NE(type, Registry().GetNullType());
    EXPECT_EQ(type->GetSize(), 28);
}

TEST_F(ZSLScriptContextTest, ABlockAddsItsInputsAndWritesTheSumOnTheConsole) {
    ZMBehavior *block = nullptr;
    // With a = 1 and b = 2 the script computes 3, which shows up twice: as the value of output c
    // and as the console line.
    EXPECT_EQ(Run("void main(){ c = a + b; bc.OutputToConsole(c); }", &block), Lines{"3"});
    EXPECT_EQ(Output(block, 0), 3);
    // The script activates no output itself, yet output 0 is active after the run.
    EXPECT_EQ(ActiveOutputs(block), std::vector<int>{0});
    EXPECT_EQ(Console([](ScriptContextBB &bc) { bc.OutputToConsole(3, FALSE); }), Lines{"3"});
}

TEST_F(ZSLScriptContextTest, ConsoleAndScreenTextsAreFormedAsTheirCppTwins) {
    struct Case {
        const char *script;
        Lines lines;
    };
    // Floats are written with six decimals, so 1.5 becomes 1.500000. The beep argument adds
    // nothing to the text, and screen output leaves the console empty.
    const Case cases[] = {
        {"void main(){ bc.OutputToConsole(1.5f); }", {"1.500000"}},
        {"void main(){ bc.OutputToConsole(-7); }", {"-7"}},
        {"void main(){ bc.OutputToConsole(\"text\"); }", {"text"}},
        {"void main(){ bc.OutputToConsole(\"beep\", TRUE); }", {"beep"}},
        {"void main(){ bc.OutputToScreen(2); }", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), c.lines);
    }
    EXPECT_EQ(Console([](ScriptContextBB &bc) { bc.OutputToConsole(1.5f, FALSE); }), Lines{"1.500000"});
    // An empty text still writes a line: the result is one empty string, not an empty list.
    EXPECT_EQ(Console([](ScriptContextBB &bc) { bc.OutputToConsole(XString(), FALSE); }), Lines{""});
}

TEST_F(ZSLScriptContextTest, AVariableIsReadOnlyWhenItExists) {
    // The first lookup succeeds and puts the stack size in v, so c is that size. The second fails
    // and leaves w at 5, so c ends as size * 10 + 5. Had the first failed, v would have kept 7 and
    // c would be -7 * 10 + 5 = -65.
    const char *script = "void main(){ int v = 7;\n"
                         "  if (bc.GetVariableValue(\"ZSL/Stack Size\", v)) c = v; else c = -v;\n"
                         "  int w = 5; if (!bc.GetVariableValue(\"No/Such\", w)) c = c * 10 + w; }";
    ZMBehavior *block = nullptr;
    Run(script, &block);
    int size = 0;
    ASSERT_TRUE(Services().GetVariableValue("ZSL/Stack Size", &size));
    EXPECT_EQ(Output(block, 0), size * 10 + 5);
    // Preset so that a failed lookup that wrote to its output would be noticed.
    int unchanged = 5;
    EXPECT_FALSE(Services().GetVariableValue("No/Such", &unchanged));
    EXPECT_EQ(unchanged, 5);
    // Setting a variable that does not exist fails; it is not created on the way.
    EXPECT_FALSE(Services().SetVariableValue("No/Such", 3));
    // The write reaches the manager itself, whose stack size is read back below.
    EXPECT_TRUE(Services().SetVariableValue("ZSL/Stack Size", 2048));
    EXPECT_EQ(manager->GetStackSize(), 2048);
}

TEST_F(ZSLScriptContextTest, OnlyCreateObjectOfClass33MakesAFrame) {
    PlayScene();
    Run("void main(){ bc.CreateObject(33, \"Frame\", TRUE, TRUE); bc.CreateEntity3D(\"Object\", TRUE, TRUE); "
        "}");
    // The script's objects are fetched by name, because Run hands back only console lines and the
    // block.
    ZM3dEntity *frame = static_cast<ZM3dEntity *>(Context().GetObjectByName("Frame"));
    ZM3dEntity *object = static_cast<ZM3dEntity *>(Context().GetObjectByName("Object"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(frame->GetClassID(), ZMCID_3DENTITY);
    // The class alone does not make a frame: the flag has to be set too, and the object from
    // CreateEntity3D must lack it.
    EXPECT_TRUE(frame->GetFlags() & ZM_3DENTITY_FRAME);
    EXPECT_EQ(object->GetClassID(), ZMCID_3DOBJECT);
    EXPECT_FALSE(object->GetFlags() & ZM_3DENTITY_FRAME);
    // This local hides the fixture member of the same name; Services() still returns the member.
    // Comparing the whole flag word shows that script and C++ creation agree beyond the frame bit.
    ZM3dEntity *twin = static_cast<ZM3dEntity *>(Services().CreateObject(ZMCID_3DENTITY, "Twin", TRUE, TRUE));
    EXPECT_EQ(twin->GetFlags(), frame->GetFlags());
    EXPECT_EQ(Services().CreateObject(-5, "Nothing", TRUE, TRUE), nullptr)
        << "a class that cannot be created";
}

TEST_F(ZSLScriptContextTest, ActivateScriptFindsTheScriptIgnoringCase) {
    ZMScene *scene = PlayScene();
    ZMBeObject *owner = static_cast<ZMBeObject *>(Context().CreateObject(ZMCID_3DOBJECT, "Owner"));
    ZMBehavior *walk = ZMAsBehavior(Context().CreateObject(ZMCID_BEHAVIOR, "Walk"));
    walk->UseGraph();
    // The behavior is made a graph of script type before its owner takes it with AddScript, which
    // returns 0 on success.
    walk->SetType(ZMBEHAVIORTYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(walk), 0);
    level->AddObject(owner);
    scene->AddObjectToScene(owner, TRUE);
    // Only the owner was added to the scene, so this shows that its script came along. The
    // activity checks below depend on that.
    ASSERT_TRUE(scene->IsObjectHere(walk));
    // The third argument chooses between activating and deactivating, and both spellings must find
    // "Walk".
    EXPECT_TRUE(Services().ActivateScript(owner, "wALK", TRUE, FALSE));
    EXPECT_TRUE(scene->IsObjectActive(walk));
    EXPECT_TRUE(Services().ActivateScript(owner, "WALK", FALSE, FALSE));
    EXPECT_FALSE(scene->IsObjectActive(walk));
    // An unknown script name and a null owner both give FALSE.
    EXPECT_FALSE(Services().ActivateScript(owner, "Run", TRUE, FALSE));
    EXPECT_FALSE(Services().ActivateScript(nullptr, "Walk", TRUE, FALSE));
}

TEST_F(ZSLScriptContextTest, LaunchSceneOfTheCurrentSceneNeedsAReset) {
    ZMScene *scene = PlayScene();
    // The scene is already the current one, and with the default reset option the call leaves no
    // scene pending.
    Services().LaunchScene(scene, ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_SCENEDEFAULT);
    EXPECT_EQ(level->GetNextActiveScene(), nullptr) << "the current scene is not relaunched";
    // An explicit reset makes the same call count: the scene becomes the pending one, though it is
    // current.
    Services().LaunchScene(scene, ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_RESET);
    EXPECT_EQ(level->GetNextActiveScene(), scene);
    // Carries out the pending launch first, so that the last expectation concerns the call with a
    // null scene alone.
    level->ProcessPendingSceneChange();
    Services().LaunchScene(nullptr, ZM_SCENEOBJECTACTIVITY_SCENEDEFAULT, ZM_SCENEOBJECTRESET_SCENEDEFAULT);
    EXPECT_EQ(level->GetNextActiveScene(), level->GetLevelScene()) << "none means the level scene";
}

TEST_F(ZSLScriptContextTest, ObjectListsNeverHoldPrivateObjects) {
    ZMObject *shown = Context().CreateObject(ZMCID_3DOBJECT, "Shown");
    ZMObject *hidden = Context().CreateObject(ZMCID_3DOBJECT, "Hidden");
    // Both objects have the same class, so the private flag is what separates them in the list.
    hidden->ModifyObjectFlags(ZM_OBJECT_PRIVATE, 0);
    XObjectPointerArray objects;
    Services().FillObjectArrayByType(objects, ZMCID_3DOBJECT, FALSE, nullptr);
    EXPECT_TRUE(objects.IsHere(shown));
    EXPECT_FALSE(objects.IsHere(hidden));
    // Covers the whole list, including objects that other code may have created in this context.
    for (int i = 0; i < objects.Size(); ++i)
        EXPECT_FALSE(objects[i]->IsPrivate());
}

TEST_F(ZSLScriptContextTest, ASleepOfANegativeOrNonFiniteTimeReturnsAtOnce) {
    // There is no expectation on these calls: the test passes by getting past them, since a wait
    // without end would hang it. The last value is an ordinary short time.
    for (float time : {-1.0f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                       -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0.5f})
        Services().Sleep(time);
    EXPECT_EQ(Run("void main(){ bc.Sleep(-1.0f); c = 4; }"), Lines{});
}

TEST_F(ZSLScriptContextTest, ACollectionAttributeSkipsNullElements) {
    ZMAttributeManager *attributes = Context().GetAttributeManager();
    // The attribute type has to be registered with its parameter type before an object can be
    // given a value of it.
    attributes->RegisterAttributeType("Members", GUID_OBJECTARRAY, ZMCID_BEOBJECT);
    ZMBeObject *holder = static_cast<ZMBeObject *>(Context().CreateObject(ZMCID_3DOBJECT, "Holder"));
    ZMObject *first = Context().CreateObject(ZMCID_3DOBJECT, "First");
    ZMObject *second = Context().CreateObject(ZMCID_3DOBJECT, "Second");
    XObjectPointerArray members;
    members.PushBack(first);
    // The null sits between two real objects, so the read must close the gap and keep their order:
    // first, null, second becomes first, second.
    members.PushBack(nullptr);
    members.PushBack(second);
    Services().SetAttribute(holder, "Members", &members);
    EXPECT_TRUE(Services().HasAttribute(holder, "Members"));
    XObjectPointerArray read;
    // Put in beforehand to show that the read replaces the contents: appending would give three
    // elements, not two.
    read.PushBack(holder);
    Services().GetAttributeValue(holder, "Members", &read);
    ASSERT_EQ(read.Size(), 2);
    EXPECT_EQ(read[0], first);
    EXPECT_EQ(read[1], second);
    Services().RemoveAttribute(holder, "Members");
    EXPECT_FALSE(Services().HasAttribute(holder, "Members"));
}

TEST_F(ZSLScriptContextTest, LoadRefusesAUrlAndAMissingName) {
    // Shared by all the refused loads, so the size check at the end shows that none of them put
    // anything in it.
    XObjectPointerArray loaded;
    // The upper-case scheme is there because the check on it must ignore case.
    for (const char *name :
         {"http://example.com/level.cmo", "ftp://example.com/level.cmo", "HTTP://x/y.cmo"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Services().Load(name, &loaded, FALSE));
    }
    EXPECT_FALSE(Services().Load(nullptr, &loaded, FALSE));
    EXPECT_EQ(loaded.Size(), 0);
    // A save needs both a name and an array; each is left out once.
    EXPECT_FALSE(Services().Save(nullptr, &loaded));
    EXPECT_FALSE(Services().Save("out.cmo", nullptr));
}

TEST_F(ZSLScriptContextTest, TheBlockServicesActForTheRunningBlock) {
    ZMBehavior *block = nullptr;
    // Runtime mode gives 1 and a null owner adds 10, so 11 needs both answers to be right.
    Run("void main(){ if (bc.IsRuntimeMode()) c = 1; if (bc.GetOwner() == NULL) c = c + 10; }", &block);
    EXPECT_EQ(Output(block, 0), 11);
    // The shared script context still names the block after its run has ended, which the call from
    // C++ below relies on for its block.
    EXPECT_EQ(manager->GetScriptContext()->block, block);
    // Filled beforehand, because a block outside any script must leave the string as it was, not
    // empty it.
    XString name("kept");
    Services().GetOwnerScriptName(name);
    EXPECT_STREQ(name.CStr(), "kept") << "a block of no script";
}

} // namespace

namespace {

// Object and string parameters bound to block scripts.
class ZSLObjectBindingTest : public ZSLScriptContextTest {
protected:
    // Builds a block whose script can use e, s and o by name. It sets the parameters up one by one
    // because IntegerBlock makes Integer ones only. Objects travel as their ids, with 0 for a null
    // object.
    ZMBehavior *ObjectBlock(ZMObject *iEntity, ZMObject *iOutput) {
        ZMBehavior *block = Block("Objects", {.inputs = 1, .outputs = 0});
        ZMParameterIn *input = block->CreateInputParameter("e", GUID_3DENTITY);
        ZMParameterLocal *source = Context().CreateParameterLocal("e", GUID_3DENTITY);
        const ZM_ID id = iEntity ? iEntity->GetID() : 0;
        source->SetValue(&id, sizeof id);
        input->SetDirectSource(source);
        ZMParameterIn *text = block->CreateInputParameter("s", GUID_STRING);
        ZMParameterLocal *words = Context().CreateParameterLocal("s", GUID_STRING);
        // Five letters and the terminating zero make 6 bytes.
        words->SetValue("hello", 6);
        text->SetDirectSource(words);
        ZMParameterOut *output = block->CreateOutputParameter("o", GUID_OBJECT);
        // The output starts with a known object, so a script that leaves o alone can be told from
        // one that writes NULL.
        const ZM_ID outputId = iOutput ? iOutput->GetID() : 0;
        output->SetValue(&outputId, sizeof outputId);
        // Holds another object until the output notifies it.
        destination = Context().CreateParameterLocal("destination", GUID_OBJECT);
        // This id differs from those of the objects under test and from 0, so the destination can
        // match the output only after being notified.
        const ZM_ID stale = Context().CreateObject(ZMCID_3DOBJECT, "Stale")->GetID();
        destination->SetValue(&stale, sizeof stale);
        EXPECT_EQ(output->AddDestination(destination), ZMERR_OK);
        block->AddOutput("Out");
        return block;
    }
    ZM_ID DestinationId() {
        // Not 0, since 0 is the id of a null object; a read that wrote nothing would otherwise
        // pass for one.
        ZM_ID id = 0xFFFFFFFF;
        destination->GetValue(&id);
        return id;
    }
    static ZM_ID OutputId(ZMBehavior *iBlock) {
        ZM_ID id = 0xFFFFFFFF;
        iBlock->GetOutputParameterValue(0, &id);
        return id;
    }

    // Belongs to the block built last: ObjectBlock replaces it on each call, so DestinationId must
    // be read before the next block is made.
    ZMParameterLocal *destination = nullptr;
};

TEST_F(ZSLObjectBindingTest, ObjectsAndTextsCrossIntoAndOutOfTheScript) {
    ZMObject *entity = Context().CreateObject(ZMCID_3DOBJECT, "Entity");
    ZMObject *previous = Context().CreateObject(ZMCID_3DOBJECT, "Previous");
    struct Case {
        const char *script;
        ZM_ID output;
        Lines console;
    };
    // The first two scripts write o, giving the entity's id and 0. The last two leave it alone,
    // the fourth because e is not null, so the output keeps the previous object while the
    // destination must still move on from its stale one.
    const Case cases[] = {
        {"void main(){ o = e; }", entity->GetID(), {}},
        {"void main(){ o = NULL; }", 0, {}},
        {"void main(){ bc.OutputToConsole(s); }", previous->GetID(), {"hello"}},
        {"void main(){ if (e == NULL) o = NULL; }", previous->GetID(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        // A new block for each case, so no output or destination carries over.
        ZMBehavior *block = ObjectBlock(entity, previous);
        Compiled(block, c.script);
        Context().ClearConsole();
        Activate(block);
        EXPECT_EQ(OutputId(block), c.output);
        EXPECT_EQ(DestinationId(), c.output) << "the output notifies its destinations, a null object too";
        EXPECT_EQ(Context().GetConsoleTexts(), c.console);
    }
}

} // namespace

namespace {

// Compositions as the tests' model reader holds them, by file name:
// "level.zmo" a level with a scene and an object of its level scene,
// "objects.zmo" a scene, an object and a behavior without a level; other
// names fail. What the loads and saves were given is kept.
struct FakeCompositions {
    // One entry for each LoadFile call, failed ones included.
    std::vector<ZMDWORD> loadFlags;
    std::string savedName;
    // The ids of the latest save, in array order; each save starts the list anew.
    std::vector<ZM_ID> savedIds;
    ZMDWORD saveFlags = 0;
};
// Readers are made by a plain function that is given no recorder, so they reach it through this
// pointer. It must be set while a reader can load or save.
FakeCompositions *g_Compositions = nullptr;
// Registering and unregistering the reader must use the same value.
constexpr DWORD kReaderGuid = 0x5A5C0417;

bool EndsWith(const char *iName, const char *iEnd) {
    const size_t name = strlen(iName), end = strlen(iEnd);
    // The length check comes first and keeps the pointer from stepping in front of a name shorter
    // than the ending. The comparison heeds case.
    return name >= end && !strcmp(iName + name - end, iEnd);
}

class FakeCompositionReader : public ZMModelReader {
public:
    // The reader is created with new and deletes itself here, so nothing else may delete it.
    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return &m_Info; }
    // Files and saving only, which matches the stream and memory loads below returning an error.
    ZMDWORD GetCapabilities() override { return ZM_READER_LOADFILE | ZM_READER_CANSAVE; }
    ZMERROR LoadStream(ZMContext *, YxStream *, ZMObjectArray *, ZMDWORD, ZMObject *) override {
        return ZMERR_NOTIMPLEMENTED;
    }
    ZMERROR LoadMemory(ZMContext *, void *, int, ZMObjectArray *, ZMDWORD, ZMObject *) override {
        return ZMERR_NOTIMPLEMENTED;
    }
    ZMERROR LoadFile(ZMContext *iContext, const char *iFileName, ZMObjectArray *oObjects, ZMDWORD iFlags,
                     ZMObject *) override {
        // Recorded before the name is examined, so a load that fails leaves its flags too.
        g_Compositions->loadFlags.push_back(iFlags);
        // Only the end of the name is compared, so a path in front of it does no harm.
        const bool level = EndsWith(iFileName, "level.zmo");
        // Returns before anything is created, so a failed load leaves no objects in the context.
        if (!level && !EndsWith(iFileName, "objects.zmo"))
            return ZMERR_INVALIDFILE;
        ZMScene *scene = static_cast<ZMScene *>(iContext->CreateObject(ZMCID_SCENE, "Loaded Scene"));
        ZMSceneObject *object =
            static_cast<ZMSceneObject *>(iContext->CreateObject(ZMCID_3DOBJECT, "Loaded Object"));
        if (level) {
            ZMLevel *loaded = static_cast<ZMLevel *>(iContext->CreateObject(ZMCID_LEVEL, "Loaded Level"));
            loaded->AddScene(scene);
            loaded->AddObject(object);
            // The level goes into the list ahead of its own scene and object, which are listed as
            // well; the service has to cope with meeting them again after the level.
            oObjects->AppendObject(loaded);
        } else {
            oObjects->AppendObject(iContext->CreateObject(ZMCID_BEHAVIOR, "Loaded Behavior"));
        }
        oObjects->AppendObject(scene);
        oObjects->AppendObject(object);
        return ZMERR_OK;
    }
    ZMERROR Save(ZMContext *, const char *iFileName, ZMObjectArray *iObjects, ZMDWORD iFlags) override {
        // Kept before the result is decided, so a save that fails can be examined as well.
        g_Compositions->savedName = iFileName;
        g_Compositions->saveFlags = iFlags;
        g_Compositions->savedIds.clear();
        for (int i = 0; i < iObjects->Size(); ++i)
            g_Compositions->savedIds.push_back(iObjects->GetIdAtPosition(i));
        // Names ending in "full.zmo" stand for a failing write: "out.zmo" succeeds, while
        // "full.zmo" and names with another extension fail.
        return EndsWith(iFileName, ".zmo") && !EndsWith(iFileName, "full.zmo") ? ZMERR_OK
                                                                               : ZMERR_CANTWRITETOFILE;
    }

private:
    ZMPluginInfo m_Info;
};

ZMReader *CreateFakeCompositionReader(int) {
    return new FakeCompositionReader;
}

class ZSLScriptFileTest : public ZSLScriptContextTest {
protected:
    ZSLScriptFileTest() {
        // Set before the reader is registered and cleared after it is unregistered, so no
        // registered reader finds it null. The destructor's body runs before compositions is
        // destroyed, so the pointer does not outlive it.
        g_Compositions = &compositions;
        ZMRegisterTestReaders(ZM_PLUGIN_MODEL_READER, kReaderGuid, {"zmo"}, CreateFakeCompositionReader);
    }
    ~ZSLScriptFileTest() override {
        ZMUnregisterTestReaders(ZM_PLUGIN_MODEL_READER, kReaderGuid);
        g_Compositions = nullptr;
    }
    // The scenes of the current level.
    std::vector<std::string> SceneNames() {
        // Reads the level, so PlayScene must have run.
        std::vector<std::string> names;
        for (int i = 0; i < level->GetSceneCount(); ++i)
            names.push_back(Name(level->GetScene(i)));
        return names;
    }
    static std::vector<std::string> Names(const XObjectPointerArray &iObjects) {
        std::vector<std::string> names;
        // A null element shows up as "null" and so makes a comparison fail visibly.
        for (int i = 0; i < iObjects.Size(); ++i)
            names.push_back(iObjects[i] ? Name(iObjects[i]) : "null");
        return names;
    }

    FakeCompositions compositions;
};

TEST_F(ZSLScriptFileTest, ALoadedLevelMergesIntoTheCurrentOneAndIsNotListed) {
    PlayScene();
    ZMBehavior *block = nullptr;
    // TRUE * 100 plus two listed objects is 102, and the one element that is the loaded scene adds
    // 10, giving 112. A listed level would raise the size to 3 and the result to 113.
    Run("void main(){ XObjectPointerArray loaded;\n"
        "  c = bc.Load(\"level.zmo\", loaded, FALSE) * 100 + loaded.Size();\n"
        "  for (int i = 0; i < loaded.Size(); ++i) if (loaded[i] == bc.GetObjectByName(\"Loaded Scene\")) c "
        "= c + "
        "10; }",
        &block);
    EXPECT_EQ(Output(block, 0), 112) << "TRUE, the scene and the object, not the level";
    EXPECT_EQ(compositions.loadFlags, std::vector<ZMDWORD>{0x23});
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Scene", "Loaded Scene"}));
    ZMObject *object = Context().GetObjectByName("Loaded Object");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(level->GetLevelScene()->IsObjectHere(object)) << "the loaded level scene merged";
    EXPECT_EQ(Context().GetObjectByName("Loaded Level"), nullptr) << "the loaded level is destroyed";

    // The twin, without an array and dynamic: the walk stops at the level.
    EXPECT_TRUE(Services().Load("level.zmo", nullptr, TRUE));
    // The dynamic argument adds the bit 0x10 to the flags, turning 0x23 into 0x33.
    EXPECT_EQ(compositions.loadFlags, (std::vector<ZMDWORD>{0x23, 0x33}));
    // The second load brings another scene of the same name; neither replaces the other.
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Scene", "Loaded Scene", "Loaded Scene"}));
    EXPECT_EQ(Context().GetObjectByName("Loaded Level"), nullptr);
}

TEST_F(ZSLScriptFileTest, LoadedObjectsWithoutALevelJoinTheCurrentLevel) {
    PlayScene();
    XObjectPointerArray loaded;
    ASSERT_TRUE(Services().Load("objects.zmo", &loaded, FALSE));
    // Without a level, everything the reader gave is listed in the reader's order, the behavior
    // included.
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"Loaded Behavior", "Loaded Scene", "Loaded Object"}));
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Scene", "Loaded Scene"}));
    EXPECT_TRUE(level->GetLevelScene()->IsObjectHere(Context().GetObjectByName("Loaded Object")));
    EXPECT_FALSE(level->GetLevelScene()->IsObjectHere(Context().GetObjectByName("Loaded Behavior")))
        << "behaviors are not added";

    XObjectPointerArray none;
    EXPECT_FALSE(Services().Load("missing.zmo", &none, FALSE));
    EXPECT_EQ(none.Size(), 0);
    ZMBehavior *block = nullptr;
    // FALSE * 10 plus an empty list plus 1 gives 1; a load that succeeded would give at least 11.
    Run("void main(){ XObjectPointerArray l; c = bc.Load(\"missing.zmo\", l, FALSE) * 10 + l.Size() + 1; }",
        &block);
    EXPECT_EQ(Output(block, 0), 1) << "a failed load is FALSE and lists nothing";
}

TEST_F(ZSLScriptFileTest, SaveWritesTheIdsOfTheArrayInOrder) {
    ZMObject *first = Context().CreateObject(ZMCID_3DOBJECT, "First");
    ZMObject *second = Context().CreateObject(ZMCID_3DOBJECT, "Second");
    ZMBehavior *block = nullptr;
    // The second object is pushed first, so the saved ids show the array's order and not the order
    // of creation.
    Run("void main(){ XObjectPointerArray l; ZMObject s = bc.GetObjectByName(\"Second\");\n"
        "  ZMObject f = bc.GetObjectByName(\"First\"); l.PushBack(s); l.PushBack(f);\n"
        "  c = bc.Save(\"out.zmo\", l) * 10 + bc.Save(\"full.zmo\", l); }",
        &block);
    EXPECT_EQ(Output(block, 0), 10) << "TRUE when the save returned 0, else FALSE";
    // The recorder keeps the latest call, so the failed save is the one seen here, with its ids
    // and flags.
    EXPECT_EQ(compositions.savedName, "full.zmo");
    EXPECT_EQ(compositions.savedIds, (std::vector<ZM_ID>{second->GetID(), first->GetID()}));
    EXPECT_EQ(compositions.saveFlags, 0xFFFFFFFFu);

    XObjectPointerArray twin;
    twin.PushBack(first);
    EXPECT_TRUE(Services().Save("twin.zmo", &twin));
    EXPECT_EQ(compositions.savedName, "twin.zmo");
    EXPECT_EQ(compositions.savedIds, std::vector<ZM_ID>{first->GetID()});
}

} // namespace
