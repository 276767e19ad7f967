/*
 * Checks how a block declared under a GUID becomes a prototype, and how that prototype shapes a
 * behavior. Declare puts a declaration into the registry; the first lookup by GUID runs its
 * creation function, and behaviors initialised from the result are compared with what that
 * function declared. Other tests cover loose and run-time prototypes, removal, and the choice of
 * unused GUIDs. The registry is process-wide and s_Creations is static, so both outlive a test:
 * the counter is reset on construction, the registry emptied on destruction.
 */
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/tests/ZMBehaviorTestSupport.h"
#include "engine/core/ZMContext.h"
#include "foundation/math/YxRandom.h"

#include <string>

namespace {

constexpr ZMGUID kBlockGuid(0x1234, 0x5678);
constexpr ZMGUID kOtherGuid(0x4321, 0x8765);
constexpr ZMGUID kManyGuid(0x2222, 0x3333);

int Function(const ZMBehaviorContext &) {
    return ZMBR_OK;
}

// Empties the process-wide registry once the test's context is gone: the
// behaviors' names point into the prototypes.
struct RegistryCleaner {
    ~RegistryCleaner() { ZMClearObjectDeclarations(); }
};

// The order of the bases matters. C++ destroys them in the reverse of the order listed, so
// BehaviorFixture goes first and RegistryCleaner empties the registry last. Swapped, the
// prototypes would go while behaviors still point at their names.
class PrototypeTest : public RegistryCleaner, public BehaviorFixture {
protected:
    PrototypeTest() { s_Creations = 0; }

    // Returns the declaration although it is registered by then, so that a test can still change
    // its class or version before the first lookup builds the prototype. A refused insertion fails
    // the test but does not stop it.
    static ZMObjectDeclaration *Declare(ZMGUID iGuid, ZMPROTOTYPECREATIONFCT iCreate,
                                        const char *iName = "Block") {
        ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration(iName);
        declaration->SetGuid(iGuid);
        declaration->SetCreationFunction(iCreate);
        declaration->SetCompatibleClassId(ZMCID_BEOBJECT);
        EXPECT_EQ(ZMInsertObjectDeclaration(declaration), ZMERR_OK);
        return declaration;
    }

    // Two inputs, one output, one input parameter and one setting.
    static ZMERROR CreateBlock(ZMBehaviorPrototype **oPrototype) {
        // Counts calls, so a test can tell a prototype that was kept from one built anew.
        ++s_Creations;
        ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Block");
        prototype->DeclareInput("On");
        prototype->DeclareInput("Off");
        prototype->DeclareOutput("Out");
        prototype->DeclareInParameter("Speed", GUID_FLOAT, "2.5");
        // This default is passed by address and size, the others as text. The local is gone once
        // the function returns, yet a behavior built later must still read 10.
        int ten = 10;
        prototype->DeclareSetting("Count", GUID_INT, &ten, sizeof(ten));
        prototype->DeclareOutParameter("Result", GUID_INT, "7");
        prototype->SetFunction(Function);
        prototype->SetBehaviorFlags(ZMBEHAVIOR_TARGETABLE);
        prototype->SetCallbackFunction(Record, 0x40, 1);
        *oPrototype = prototype;
        return ZMERR_OK;
    }

    static ZMERROR CreateMany(ZMBehaviorPrototype **oPrototype) {
        ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Many");
        for (int i = 0; i < 40; ++i) {
            // The inputs all share one name. Repeats are not merged: the size test expects 40 of
            // them.
            prototype->DeclareInput("In");
            prototype->DeclareLocalParameter("Local", GUID_INT);
        }
        *oPrototype = prototype;
        return ZMERR_OK;
    }

    static ZMERROR Fail(ZMBehaviorPrototype **oPrototype) {
        // Failed calls count too, which is how a second attempt becomes visible.
        ++s_Creations;
        *oPrototype = nullptr;
        return ZMERR_INVALIDPARAMETER;
    }

    static int s_Creations;
};

int PrototypeTest::s_Creations;

TEST_F(PrototypeTest, APrototypeIsBuiltOnceOnFirstUse) {
    ZMObjectDeclaration *declaration = Declare(kBlockGuid, CreateBlock);
    // Set after registration but before the first lookup. CreateBlock gives the prototype neither
    // a class nor a GUID, so both must reach it from the declaration, and the class must be this
    // one, not the ZMCID_BEOBJECT that Declare set.
    declaration->SetCompatibleClassId(ZMCID_LEVEL);
    EXPECT_EQ(s_Creations, 0) << "registration builds nothing";
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(kBlockGuid);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(ZMGetPrototypeFromGuid(kBlockGuid), prototype);
    EXPECT_EQ(s_Creations, 1);
    EXPECT_EQ(declaration->GetPrototype(), prototype);
    EXPECT_EQ(prototype->GetGuid(), kBlockGuid);
    EXPECT_EQ(prototype->GetCompatibleClassID(), ZMCID_LEVEL);
    EXPECT_EQ(ZMGetPrototypeFromGuid(kOtherGuid), nullptr);
}

TEST_F(PrototypeTest, AFailedCreationIsTriedAgain) {
    ZMObjectDeclaration *declaration = Declare(kBlockGuid, Fail);
    // A failure is not remembered: each lookup that finds no prototype calls the creation function
    // again, so two lookups take the counter from 0 to 2.
    EXPECT_EQ(ZMGetPrototypeFromGuid(kBlockGuid), nullptr);
    EXPECT_EQ(ZMGetPrototypeFromGuid(kBlockGuid), nullptr);
    EXPECT_EQ(s_Creations, 2);
    EXPECT_EQ(declaration->GetPrototype(), nullptr);
    Declare(kOtherGuid, nullptr);
    EXPECT_EQ(ZMGetPrototypeFromGuid(kOtherGuid), nullptr) << "no creation function";
}

TEST_F(PrototypeTest, APrototypeAfterALargerOneHasArraysOfItsOwnSize) {
    Declare(kManyGuid, CreateMany);
    Declare(kBlockGuid, CreateBlock);
    // Prototypes are built at lookup, so the order of these two calls counts, not that of the
    // declarations. The one with 40 inputs is built first; room left over from it would show in
    // the capacities of the second.
    ZMBehaviorPrototype *many = ZMGetPrototypeFromGuid(kManyGuid);
    ZMBehaviorPrototype *block = ZMGetPrototypeFromGuid(kBlockGuid);
    ASSERT_TRUE(many && block);
    EXPECT_EQ(many->GetInIOCount(), 40);
    EXPECT_EQ(many->GetDeclarations().m_Inputs.Capacity(), 40);
    EXPECT_EQ(block->GetInIOCount(), 2);
    EXPECT_EQ(block->GetDeclarations().m_Inputs.Capacity(), 2);
    EXPECT_EQ(block->GetDeclarations().m_Locals.Capacity(), 1);
    EXPECT_STREQ(block->GetInIOName(1), "Off");
    // The valid indices are 0 and 1; one past the end must give null.
    EXPECT_EQ(block->GetInIOName(2), nullptr);
}

TEST_F(PrototypeTest, LookupsByNameAndIndex) {
    Declare(kBlockGuid, CreateBlock);
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(kBlockGuid);
    EXPECT_EQ(prototype->GetInIOIndex("Off"), 1);
    EXPECT_EQ(prototype->GetOutIOIndex("Out"), 0);
    EXPECT_EQ(prototype->GetInParamIndex("Speed"), 0);
    EXPECT_EQ(prototype->GetInParamIndex("Count"), -1) << "a setting is no input parameter";
    EXPECT_EQ(prototype->GetInParamIndex(nullptr), -1);
    // Settings are kept among the local parameters, so "Count" has index 0 here.
    EXPECT_EQ(prototype->GetLocalParamIndex("Count"), 0);
    EXPECT_EQ(prototype->GetOutParamIndex("Result"), 0);
    EXPECT_EQ(ZMGetObjectDeclarationCount(), 1);
    EXPECT_NE(ZMGetObjectDeclaration(0), nullptr);
    EXPECT_EQ(ZMGetObjectDeclaration(1), nullptr);
    EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kBlockGuid), ZMGetObjectDeclaration(0));
    EXPECT_EQ(ZMInsertObjectDeclaration(ZMCreateObjectDeclaration("Twin")), ZMERR_OK);
    ZMObjectDeclaration *twin = ZMCreateObjectDeclaration("Twin");
    EXPECT_EQ(ZMInsertObjectDeclaration(twin), ZMERR_ALREADYPRESENT) << "the zero GUID is taken now";
    // A refused declaration stays with the caller, who has to free it. The first Twin was accepted
    // and is left to the registry.
    delete twin;
}

TEST_F(PrototypeTest, ABehaviorIsBuiltFromItsPrototype) {
    Declare(kBlockGuid, CreateBlock);
    ZMBehavior *graph = NewGraph();
    ZMBehavior *behavior = NewBehavior();
    graph->AddSubBehavior(behavior);
    ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(kBlockGuid);
    // Drops whatever the setup has recorded, so the next check can demand exactly one message.
    s_Messages.clear();
    ASSERT_EQ(behavior->InitFromPrototype(prototype), ZMERR_OK);
    EXPECT_EQ(s_Messages, (std::vector<ZMDWORD>{ZMBEHAVIOR_CALLBACK_CREATE}));
    EXPECT_STREQ(behavior->GetName(), "Block");
    EXPECT_EQ(behavior->GetPrototype(), prototype);
    EXPECT_STREQ(behavior->GetPrototypeName(), "Block");
    EXPECT_EQ(behavior->GetPrototypeGuid(), kBlockGuid);
    EXPECT_EQ(behavior->GetVersion(), 0xFFFFFFFFu) << "the declaration gave no version";
    EXPECT_EQ(behavior->GetFunction(), &Function);
    EXPECT_TRUE(behavior->GetFlags() & ZMBEHAVIOR_TARGETABLE);
    EXPECT_TRUE(behavior->GetFlags() & ZMBEHAVIOR_BUILDINGBLOCK);
    ASSERT_EQ(behavior->GetInputCount(), 2);
    EXPECT_STREQ(behavior->GetInput(1)->GetName(), "Off");
    // Both sides are char pointers, so EXPECT_EQ compares addresses and not texts.
    EXPECT_EQ(behavior->GetInput(0)->GetName(), prototype->GetInIOName(0)) << "names are shared";
    EXPECT_EQ(behavior->GetInput(0)->GetType(), ZMDWORD(ZM_BEHAVIORIO_IN));
    ASSERT_EQ(behavior->GetOutputCount(), 1);
    EXPECT_EQ(behavior->GetOutput(0)->GetType(), ZMDWORD(ZM_BEHAVIORIO_OUT));
    ASSERT_EQ(behavior->GetInputParameterCount(), 1);
    EXPECT_STREQ(behavior->GetInputParameter(0)->GetName(), "Speed");
    ASSERT_EQ(behavior->GetLocalParameterCount(), 1);
    EXPECT_TRUE(behavior->IsLocalParameterSetting(0));
    int count = 0;
    EXPECT_EQ(behavior->GetLocalParameterValue(0, &count), ZMERR_OK);
    EXPECT_EQ(count, 10) << "the buffer default";
    int result = 0;
    EXPECT_EQ(behavior->GetOutputParameterValue(0, &result), ZMERR_OK);
    EXPECT_EQ(result, 7) << "the text default";

    // The default of an input parameter is applied to a separate parameter of the matching type,
    // which turns the text "2.5" into a float. 2.5 has an exact binary form, so the plain
    // comparison holds.
    ZMParameterLocal *destination = m_Params.Make<ZMParameterLocal>(GUID_FLOAT);
    ZMBehavior::SetInputParameterDefaultValue(behavior->GetInputParameter(0), destination);
    float speed = 0;
    destination->GetValue(&speed);
    EXPECT_EQ(speed, 2.5f);
}

TEST_F(PrototypeTest, VersionsComeFromTheDeclaration) {
    ZMObjectDeclaration *declaration = Declare(kBlockGuid, CreateBlock);
    declaration->SetVersion(0x20003);
    ZMBehavior *declared = NewBehavior();
    declared->InitFromGuid(kBlockGuid);
    EXPECT_EQ(declared->GetVersion(), 0x20003u);

    // This prototype is never registered. A behavior built from it gets version 0x10000, where a
    // declaration without a version gives 0xFFFFFFFF, and its GetPrototype returns null although
    // it was initialised from a prototype a moment before.
    ZMBehaviorPrototype *loose = ZMCreateBehaviorPrototype(nullptr);
    loose->SetGuid(kOtherGuid);
    ZMBehavior *undeclared = NewBehavior();
    EXPECT_EQ(undeclared->InitFromPrototype(loose), ZMERR_OK);
    EXPECT_EQ(undeclared->GetVersion(), 0x10000u);
    EXPECT_STREQ(undeclared->GetName(), "");
    EXPECT_EQ(undeclared->GetPrototype(), nullptr);
    EXPECT_EQ(undeclared->InitFromGuid(kOtherGuid), ZMERR_OK) << "nothing registered: nothing done";
    EXPECT_EQ(undeclared->InitFromPrototype(nullptr), ZMERR_INVALIDPARAMETER);
    ZMBehavior *graph = NewGraph();
    EXPECT_EQ(graph->InitFromPrototype(loose), ZMERR_INVALIDOBJECT);
    delete loose;
}

TEST_F(PrototypeTest, ExclusionFromCopiesReachesTheGraphsAbove) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Excluded");
    prototype->SetBehaviorFlags(ZMBEHAVIOR_EXCLUDEFROMCOPY);
    ZMBehavior *top = NewGraph();
    ZMBehavior *middle = NewGraph();
    ZMBehavior *block = NewBehavior();
    top->AddSubBehavior(middle);
    middle->AddSubBehavior(block);
    // The parents must be in place before this call, because it carries the flag upwards: from
    // block to middle, then to top.
    block->InitFunctionsFromPrototype(prototype);
    EXPECT_TRUE(block->GetFlags() & ZMBEHAVIOR_EXCLUDEFROMCOPY);
    EXPECT_TRUE(middle->GetFlags() & ZMBEHAVIOR_EXCLUDEFROMCOPY);
    EXPECT_TRUE(top->GetFlags() & ZMBEHAVIOR_EXCLUDEFROMCOPY);

    ZMBehaviorPrototype plain("Plain");
    // A second initialisation takes the flag away again when the new prototype lacks it. Only the
    // block is checked here, not the graphs above it.
    block->InitFunctionsFromPrototype(&plain);
    EXPECT_FALSE(block->GetFlags() & ZMBEHAVIOR_EXCLUDEFROMCOPY);
    delete prototype;
}

TEST_F(PrototypeTest, ARunTimePrototypeDeclaresNothing) {
    ZMBehaviorPrototype *prototype = ZMCreateRuntimeBehaviorPrototype("Dynamic");
    // The returned index 0 does not mean that a pin exists: nothing is stored and the counts below
    // stay 0.
    EXPECT_EQ(prototype->DeclareInput("In"), 0);
    EXPECT_EQ(prototype->DeclareOutParameter("P", GUID_INT), 0);
    EXPECT_EQ(prototype->GetInIOCount(), 0);
    EXPECT_EQ(prototype->GetOutParamCount(), 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(prototype->IsRunTimePrototype(), 0);
    ZMBehaviorPrototype ordinary("Ordinary");
    EXPECT_EQ(ordinary.IsRunTimePrototype(), 0);
    delete prototype;
}

TEST_F(PrototypeTest, RemovingADeclarationLeavesItsBehaviorsWithoutFunctions) {
    Declare(kBlockGuid, CreateBlock);
    ZMTestContext second;
    ZMBehavior *first = NewBehavior("First");
    first->InitFromGuid(kBlockGuid);
    // InitFromGuid names the behavior after its prototype, "Block", so its own name has to be set
    // again afterwards. The warnings checked below quote it.
    first->SetName("First");
    ZMBehavior *other = static_cast<ZMBehavior *>(second.CreateObject(ZMCID_BEHAVIOR, "Other"));
    other->InitFromGuid(kBlockGuid);
    other->SetName("Other");
    // Behaviors of one declaration can live in several contexts, so the removal is handed each
    // context concerned. Every console must then hold the warning about its own behavior and no
    // other.
    ZMContext *contexts[] = {Context(), &second};
    Context()->ClearConsole();
    EXPECT_EQ(ZMRemoveObjectDeclaration(ZMGetObjectDeclarationFromGuid(kBlockGuid), contexts, 2), ZMERR_OK);
    EXPECT_EQ(ZMGetObjectDeclarationFromGuid(kBlockGuid), nullptr);
    EXPECT_EQ(ZMGetObjectDeclarationCount(), 0);
    EXPECT_EQ(first->GetFunction(), nullptr);
    EXPECT_EQ(other->GetFunction(), nullptr);
    EXPECT_EQ(Context()->GetConsoleTexts(),
              (std::vector<std::string>{"Warning : Behavior First has no more a valid prototype !"}));
    EXPECT_EQ(second.GetConsoleTexts(),
              (std::vector<std::string>{"Warning : Behavior Other has no more a valid prototype !"}));
    EXPECT_STREQ(first->GetInput(1)->GetName(), "Off") << "the pins keep their names";
    // The pin's name was shared with the prototype. With the prototype gone it needs a string of
    // its own, and the cleared flag shows that it no longer shares one.
    EXPECT_FALSE(first->GetInput(1)->GetObjectFlags() & ZM_OBJECT_NAMESHARED);
    EXPECT_EQ(ZMRemoveObjectDeclaration(nullptr), ZMERR_INVALIDPARAMETER);
}

TEST_F(PrototypeTest, UnusedGuidsAvoidDeclaredBlocks) {
    YxSrand(77);
    ZMGUID first = Context()->GenerateUnusedGuid();
    ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration("Taken");
    declaration->SetGuid(first);
    ZMInsertObjectDeclaration(declaration);
    // The same seed repeats the same random sequence, so the generator would arrive at first
    // again. The declaration registered in between is what must make it move on to another GUID.
    YxSrand(77);
    EXPECT_NE(Context()->GenerateUnusedGuid(), first);
}

} // namespace
