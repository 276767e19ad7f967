// The module head: its two records, its declarations in their order,
// its nine types, the "Is Physicalized" operation and the run-time
// prototypes.

#include "PhysicsBlocksFixture.h"

#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

namespace {

// Shared by the seven flag types of the table. The collision filter is a hidden enumeration and
// the object type an enumeration without the hidden bit, so those two spell out their flags.
constexpr ZMDWORD kHiddenFlags = ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;

// The order of the rows is tested: each type must get a higher index than the one before. In the
// flag types the values are single bits that add up, so "Fixed" with "Mass" is 1 + 8 = 9, while in
// the two enumerations each value is one choice.
const ZMExpectedType kTypes[] = {
    {"", PHYSICS_IMPULSEFLAGS_GUID, kHiddenFlags,
     "2 pos instead of dir=1,Constant Force=2,Apply at Center=4"},
    {"", PHYSICS_TORQUEFLAGS_GUID, kHiddenFlags, "Constant Force=1"},
    {"", PHYSICS_PROPERTYFLAGS_GUID, kHiddenFlags,
     "Fixed=1,Friction=2,Elasticity=4,Mass=8,Collision_Group=16,Enable Different X Friction=32,Different X "
     "Friction=64"},
    {"Collision Filter", PHYSICS_COLLISIONFILTER_GUID, ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_HIDDEN,
     "Single Object=1,A Group of Objects=2,Every Objects=3"},
    {"", PHYSICS_PHYSICALIZEOPTIONS_GUID, kHiddenFlags,
     "Use Ball=1,Auto Mass Center=2,Rebuild Surface=4,Use Convex Hull=8"},
    {"", PHYSICS_DEBUGFLAGS_GUID, kHiddenFlags, "Physics Springs=1,Physics Surfaces=2"},
    {"Car_OFF_Flags", PHYSICS_CAROFFFLAGS_GUID, kHiddenFlags, "Body=1,Wheels=2"},
    {"Car_Settings_Flags", PHYSICS_CARSETTINGSFLAGS_GUID, kHiddenFlags,
     "Analogical Inputs=1,Raycast Car=2,Ackerman Steering=4,Manual Gearbox=8"},
    {"Physics Object Type", PHYSICS_OBJECTTYPE_GUID, ZM_PARAMETERTYPE_ENUMS,
     "Not Physicalized=0,Solid Physics Object=1,Pure Phantom=2,Forcefield=3,Buoyancy=4"},
};

// One row holds what both the declaration and the prototype of a block must report. The last two
// fields have defaults, so a row may end after the callback field: "Motion Controller" does, and
// so expects version 0x10000 and no locals.
struct Declared {
    // RegisteredRows matches this text exactly against the registered names, so a changed name
    // shows up there first, as a block missing from the table.
    const char *name;
    // The key by which the test finds both the declaration and the prototype, so the two must be
    // registered under the same identifier.
    ZMGUID guid;
    const char *category;
    ZM_CLASSID compatibleClass;
    ZMDWORD behaviorFlags;
    const char *description;
    // Whether the prototype must have a callback function. Where it is true the callback mask is
    // checked too, and must have all 32 bits set.
    bool callback;
    // "Physics Car" is the one row that states another version, 0x40000. Rows that list locals
    // have to repeat the default, since the fields are filled by position.
    ZMDWORD version = 0x10000;
    // What the prototype records: the locals and settings the block cannot
    // do without; every other pin comes from the composition.
    std::vector<ZMExpectedParameter> locals = {};
};

// Every block of the library, in the module's order.
const Declared kDeclared[] = {
    {"Physics Car",
     ZMGUID(0x1B744037, 0x7F455BFF),
     "Physics/Special",
     41,
     0x5000000,
     "Creates a physics car system",
     true,
     0x40000,
     {{nullptr, GUID_VOIDBUF}, {"Use", PHYSICS_CARSETTINGSFLAGS_GUID, "", true}}},
    {"Physicalize",
     ZMGUID(0x210657D4, 0x52BE1084),
     "Physics/Creation",
     33,
     0x4040000,
     "Makes an object part of the physics world",
     true,
     0x10000,
     {{"Convex Count", GUID_INT, "1", true},
      {"Concave Count", GUID_INT, "0", true},
      {"Physicallize Options", PHYSICS_PHYSICALIZEOPTIONS_GUID, "Auto Mass Center,Use Convex Hull", true}}},
    {"Set Physics Spring",
     ZMGUID(0x243D2287, 0x09C21271),
     "Physics/Creation",
     33,
     0x8040000,
     "Creates a Physics Springs between two objects",
     true,
     0x10000,
     {{"Retrieve Spring", GUID_BOOL, "FALSE", true}, {"Use Stiff Spring", GUID_BOOL, "TRUE", true}}},
    {"Set Physics Ball Joint",
     ZMGUID(0x378B5544, 0x6C320AB3),
     "Physics/Creation",
     33,
     0xC040000,
     "Creates a Ball and Socket joint betwen two objects",
     true,
     0x10000,
     {{"Specify 2 Points", GUID_BOOL, "FALSE", true}, {"Retrieve Constraint", GUID_BOOL, "FALSE", true}}},
    {"Set Physics Hinge",
     ZMGUID(0x251C02D5, 0x7C1F6232),
     "Physics/Creation",
     33,
     0x8040000,
     "Creates a Hinge joint betwen two objects",
     true,
     0x10000,
     {{"Retrieve Constraint", GUID_BOOL, "FALSE", true}}},
    {"Physics Impulse",
     ZMGUID(0x6FD01A14, 0x5B700E34),
     "Physics/Control",
     33,
     0x4040000,
     "Gives an impulse (or apply a constant force) to a physics object",
     true,
     0x10000,
     {{"Physics Impulse Settings:", PHYSICS_IMPULSEFLAGS_GUID, nullptr, true}}},
    {"Physics Torque",
     ZMGUID(0x6970424E, 0x7A3E2C54),
     "Physics/Control",
     33,
     0x40000,
     "Gives an rotation impulse (or apply a constant rotation impulse) to the object",
     false,
     0x10000,
     {{"Physics Torque Settings:", PHYSICS_TORQUEFLAGS_GUID, nullptr, true}}},
    {"Motion Controller", ZMGUID(0x0D9832AE, 0x21F56337), "Physics/Control", 33, 0x4040000,
     "Controls a physics object by trying to make it follow another 3d entity", false},
    {"Modify Physics Globals", ZMGUID(0x38A15C52, 0x581B7B9E), "Physics/Modification", 19, 0,
     "Modifies globals settings of the physics world", false},
    {"UnPhysicalize", ZMGUID(0x342E1060, 0x589765A3), "Physics/Destruction", 33, 0x40000,
     "Remove a physics object from the physics simulation.", false},
    {"Modify Physics Properties",
     ZMGUID(0x5C5F42AA, 0x13264894),
     "Physics/Modification",
     33,
     0x40000,
     "Change dynamic properties of the physicallized object",
     true,
     0x10000,
     {{"Just Change", PHYSICS_PROPERTYFLAGS_GUID,
       "Fixed,Friction,Elasticity,Mass,Collision_Group,Enable Different X Friction,Different X Friction",
       true}}},
    {"Modify Physics Spring", ZMGUID(0x4FDE04BA, 0x0D32133D), "Physics/Modification", 19, 0,
     "Change dynamically the properties of the given physics spring", false},
    {"Modify Physics Motor", ZMGUID(0x243F77D4, 0x04142877), "Physics/Modification", 19, 0,
     "Change the properties of the given physics motor...", false},
    {"Destroy Physics Spring",
     ZMGUID(0x02B43613, 0x69EC5545),
     "Physics/Destruction",
     19,
     0,
     "Destroy the given physics spring",
     false,
     0x10000,
     {{"Update Spring Parameters", GUID_BOOL, "TRUE", true}}},
    {"Destroy Physics Constraint",
     ZMGUID(0x119B5AED, 0x5C56662C),
     "Physics/Destruction",
     19,
     0,
     "Destroy the given physics constraint",
     false,
     0x10000,
     {{"Update Constraint Parameters", GUID_BOOL, "TRUE", true}}},
    {"Destroy Physics Motor",
     ZMGUID(0x0BE872B0, 0x0B294E5A),
     "Physics/Destruction",
     19,
     0,
     "Destroy the given physics motor",
     false,
     0x10000,
     {{"Update Motors Parameters", GUID_BOOL, "TRUE", true}}},
    {"Set Physics Constraint",
     ZMGUID(0x7D540A69, 0x2AE25A0D),
     "Physics/Creation",
     33,
     0x8040000,
     "Sets a generic physics constraint between two physics objects.",
     true,
     0x10000,
     {{"Retrieve Constraint", GUID_BOOL, "FALSE", true}}},
    {"Convert To Buoyancy", ZMGUID(0x288A6E40, 0x132B4BFB), "Physics/Special", 33, 0x40000,
     "Converts a physics objects to buoyancy volume...", false},
    {"Convert To ForceField", ZMGUID(0x1F58746A, 0x2CC96EAC), "Physics/Special", 33, 0x40000,
     "Converts a physics objects to ForceField volume...", false},
    {"Convert To Phantom", ZMGUID(0x70E3704A, 0x71F3624A), "Physics/Special", 33, 0x40000,
     "Converts a physics objects to Phantom volume...", false},
    {"Physics Collision Event",
     ZMGUID(0x655645E2, 0x003F6620),
     "Physics/Control",
     19,
     0x4000000,
     "Reacts on a collision between one object and some other...",
     true,
     0x10000,
     {{nullptr, GUID_POINTER},
      {"Collision Between", PHYSICS_COLLISIONFILTER_GUID, "Single Object", true},
      {"and", PHYSICS_COLLISIONFILTER_GUID, "Single Object", true},
      {"Inside Group Collision", GUID_BOOL, "TRUE", true}}},
    {"Phantom Event",
     ZMGUID(0x45D81EAC, 0x00330159),
     "Physics/Control",
     19,
     0x40000,
     "Reacts each time a physics objects penetrate the phantom object.",
     true,
     0x10000,
     {{nullptr, GUID_POINTER}}},
    {"Physics Is Contact", ZMGUID(0x469200FE, 0x63BC7EF0), "Physics/Control", 33, 0x40000,
     "TRUE if Object 1 is in contact with Object 2", false},
    {"Set Physics Motor",
     ZMGUID(0x12957109, 0x0E683EEB),
     "Physics/Creation",
     33,
     0x8040000,
     "Creates a Physics Motor on an object (doesn't create any constraint)",
     true,
     0x10000,
     {{"Retrieve Motor", GUID_BOOL, "FALSE", true}}},
    {"Get Physics Properties", ZMGUID(0x19C263A9, 0x60D524CD), "Physics/Control", 33, 0x40000,
     "Get dynamic properties of the physicallized object", false},
    {"Get Physics Speed", ZMGUID(0x1D8247D7, 0x337C720B), "Physics/Control", 33, 0x40000,
     "Get the speed of the physicallized object", false},
    {"Beam Physics Object", ZMGUID(0x6C0034AF, 0x1BED746E), "Physics/Control", 33, 0x40000,
     "Beam a physics object to a new position/orientation", false},
    {"Physics Debug Rendering", ZMGUID(0x5EAB4916, 0x440E3E54), "Physics/Special", 19, 0,
     "Enables/Disables the rendering of physics stuffs", false},
    {"Is Inside Phantom", ZMGUID(0x70B950B6, 0x5025770E), "Physics/Control", 33, 0x40000,
     "TRUE if Object is inside Phantom", false},
    {"Get Physics Spring Properties", ZMGUID(0x61ED6392, 0x6DB07CEB), "Physics/Modification", 19, 0,
     "Get properties of a Physics Spring", false},
};

// The rows of the registered blocks, in the table's order; empty when a
// block is not in the table or out of its order.
std::vector<const Declared *> RegisteredRows() {
    std::vector<const Declared *> rows;
    // Index of the first table row not yet passed. It only grows, which is what turns a lookup by
    // name into a check of the order.
    size_t next = 0;
    for (const std::string &name : ZMRegisteredBlockNames(Physics::RegisterBehaviorDeclarations)) {
        // Rows whose block is not registered are stepped over without a failure. If "Physicalize"
        // came first, the row of "Physics Car" would be skipped; were "Physics Car" to come later,
        // the search would run to the end of the table and be reported as out of order.
        while (next < std::size(kDeclared) && name != kDeclared[next].name)
            ++next;
        if (next == std::size(kDeclared)) {
            // An ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded and an empty list returned. The caller's size check then stops the test.
            ADD_FAILURE() << name << " is not in the table, or out of its order";
            return {};
        }
        // Moving past the row as it is taken means a name registered twice finds no second match.
        // The pointers stay valid because the table is static.
        rows.push_back(&kDeclared[next++]);
    }
    return rows;
}

// Texts are compared by their characters, since two equal records may keep them at different
// addresses. The two functions are compared as pointers, so the same functions must be given on
// each call.
void ExpectSameRecord(const ZMPluginInfo &iA, const ZMPluginInfo &iB) {
    EXPECT_EQ(iA.m_GUID, iB.m_GUID);
    EXPECT_STREQ(iA.m_Description.CStr(), iB.m_Description.CStr());
    EXPECT_STREQ(iA.m_Author.CStr(), iB.m_Author.CStr());
    EXPECT_STREQ(iA.m_Summary.CStr(), iB.m_Summary.CStr());
    EXPECT_EQ(iA.m_Version, iB.m_Version);
    EXPECT_EQ(iA.m_Type, iB.m_Type);
    EXPECT_EQ(iA.m_InitInstanceFct, iB.m_InitInstanceFct);
    EXPECT_EQ(iA.m_ExitInstanceFct, iB.m_ExitInstanceFct);
}

TEST(PhysicsLibrary, ItsTwoRecordsAreTheLibraryAndTheManagerAndStayTheSame) {
    ASSERT_EQ(Physics::ZMGetPluginInfoCount(), 2);
    ZMExpectPluginRecord(*Physics::ZMGetPluginInfo(0),
                         {PHYSICS_LIBRARY_GUID, "Physics Building Blocks", "Physics", 4, false});
    // These are copies, not pointers. The test writes into the records further down, and a kept
    // pointer would show the changed values and make the comparison meaningless.
    const ZMPluginInfo first[2] = {*Physics::ZMGetPluginInfo(0), *Physics::ZMGetPluginInfo(1)};
    // The manager's record has an initialisation and no exit.
    const ZMPluginInfo &manager = first[1];
    EXPECT_EQ(manager.m_GUID, PHYSICS_MANAGER_GUID);
    EXPECT_STREQ(manager.m_Description.CStr(), "IVP Physics Manager");
    EXPECT_STREQ(manager.m_Summary.CStr(), "Physics Manager");
    EXPECT_STREQ(manager.m_Author.CStr(), "Zormanel");
    EXPECT_STREQ(manager.m_Extension.CStr(), "");
    EXPECT_EQ(manager.m_Version, 1u);
    EXPECT_EQ(manager.m_Type, 3);
    EXPECT_EQ(manager.m_InitInstanceFct, Physics::InitManager);
    EXPECT_EQ(manager.m_ExitInstanceFct, nullptr);
    // A caller may have written into a record: the next call fills it again.
    Physics::ZMGetPluginInfo(1)->m_Description = "changed";
    // Both records are damaged, each in a different field, before either is fetched again, so the
    // loop below checks the refilling for the two of them.
    Physics::ZMGetPluginInfo(0)->m_Type = 99;
    for (int i = 0; i < 2; ++i)
        ExpectSameRecord(*Physics::ZMGetPluginInfo(i), first[i]);
}

TEST(PhysicsLibrary, ItsInitialisationMakesTheManagerAndTheNineTypesInOrder) {
    // The module is brought up with this context, and the manager, the types and the operation are
    // then looked up in it, so it has to live until the end of the test.
    ZMBlockTestContext kit({.modules = {kPhysicsModule}});
    EXPECT_NE(kit.Context().GetManagerByGuid(PHYSICS_MANAGER_GUID), nullptr);
    ZMParameterManager *types = kit.Context().GetParameterManager();
    ZMExpectParameterTypes(types, kTypes);
    // Starting at -1 lets a first type at index 0 pass, while a negative index from the lookup
    // fails.
    int previous = -1;
    for (const ZMExpectedType &type : kTypes) {
        const int index = types->GuidToType(type.guid);
        // The indexes must rise but need not be adjacent, so other types registered in between do
        // no harm. The value list serves as the label because it differs for each row.
        EXPECT_GT(index, previous) << type.values;
        previous = index;
        // Being derived from the integer type is required of the flag types and the enumerations
        // alike.
        EXPECT_TRUE(types->IsDerivedFromGuid(type.guid, GUID_INT)) << type.values;
    }
    // The lookup needs the whole signature: a boolean result, an entity as first operand and no
    // second one. IsPhysicalized::Run uses the same four identifiers to call the operation.
    EXPECT_NE(types->GetOperationFunction(PHYSICS_ISPHYSICALIZED_GUID, GUID_BOOL, GUID_3DENTITY, GUID_NONE),
              nullptr);
}

// Defaults are compared as raw bytes. The expected text is turned into a value by a temporary
// parameter of the same type, so the table can keep readable defaults while the test compares what
// is stored.
class PhysicsDeclarations : public PhysicsBlocksFixture {
protected:
    // The bytes a parameter of the type holds for the text.
    std::vector<char> ValueOf(ZMGUID iType, const char *iText) {
        auto *parameter =
            static_cast<ZMParameterLocal *>(Context().CreateObject(ZMCID_PARAMETERLOCAL, "Value"));
        // The type is set before the text, because the text can only be read according to a type.
        parameter->SetGUID(iType);
        parameter->SetStringValue(iText);
        // The bytes are copied out before the parameter is destroyed, as they are read from its
        // own storage.
        const std::vector<char> bytes = Bytes(parameter);
        Context().DestroyObject(parameter);
        return bytes;
    }
    static std::vector<char> Bytes(ZMParameter *iParameter) {
        const char *data = static_cast<const char *>(iParameter->GetReadDataPtr());
        // A parameter without data gives an empty vector. A null pointer is never used as the
        // start of a range.
        return data ? std::vector<char>(data, data + iParameter->GetDataSize()) : std::vector<char>();
    }
    // The block's locals are the expected ones, in order, each holding its default.
    void ExpectLocals(ZMBehavior *iBlock, const std::vector<ZMExpectedParameter> &iExpected) {
        // Ends this helper when the counts differ, which keeps the index into the expected list
        // within range below. It does not end the calling test, which goes on to the next block.
        ASSERT_EQ(iBlock->GetLocalParameterCount(), int(iExpected.size())) << iBlock->GetName();
        for (int i = 0; i < iBlock->GetLocalParameterCount(); ++i) {
            ZMParameterLocal *local = iBlock->GetLocalParameter(i);
            const ZMExpectedParameter &expected = iExpected[size_t(i)];
            SCOPED_TRACE(std::string(iBlock->GetName()) + " local " + std::to_string(i));
            // A missing name counts as an empty one on both sides, since a std::string must not be
            // built from a null pointer. This is how the unnamed locals of the car and event
            // blocks are matched.
            EXPECT_EQ(std::string(local->GetName() ? local->GetName() : ""),
                      std::string(expected.name ? expected.name : ""));
            EXPECT_EQ(local->GetGUID(), expected.type);
            // Tells a setting from a plain local by one bit; the other object flags are not looked
            // at.
            EXPECT_EQ((local->GetObjectFlags() & ZM_PARAMETEROUT_SETTINGS) != 0, expected.setting);
            // A null default means the value is not checked, as for "Physics Impulse Settings:".
            if (expected.defaultText) {
                // For "Physicallize Options" the text "Auto Mass Center,Use Convex Hull" stands
                // for 2 + 8 = 10, and the block's local must hold the same bytes as a parameter
                // given that text.
                EXPECT_EQ(Bytes(local), ValueOf(expected.type, expected.defaultText));
            }
        }
    }
};

TEST_F(PhysicsDeclarations, TheBlocksInTheirOrderEachAsItsTableSays) {
    const std::vector<const Declared *> rows = RegisteredRows();
    // RegisteredRows returns an empty list on failure, and the loop would then pass without
    // checking anything. The exact number is left to EveryBlockOfTheTableIsRegistered.
    ASSERT_GE(rows.size(), 25u);
    for (const Declared *row : rows) {
        const Declared &d = *row;
        ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(d.guid);
        // Stops the test here, because the lines below use the pointer. The prototype is guarded
        // in the same way.
        ASSERT_NE(declaration, nullptr) << d.name;
        EXPECT_STREQ(declaration->GetName(), d.name);
        EXPECT_STREQ(declaration->GetDescription(), d.description) << d.name;
        EXPECT_STREQ(declaration->GetCategory(), d.category) << d.name;
        EXPECT_EQ(declaration->GetType(), 4) << d.name;
        EXPECT_EQ(declaration->GetVersion(), d.version) << d.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), d.compatibleClass) << d.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C)) << d.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << d.name;
        EXPECT_EQ(declaration->GetManagerNeededCount(), 0) << d.name;

        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(d.guid);
        ASSERT_NE(prototype, nullptr) << d.name;
        EXPECT_NE(prototype->IsRunTimePrototype(), 0) << d.name;
        EXPECT_EQ(prototype->GetFlags(), 1u) << d.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), d.behaviorFlags) << d.name;
        EXPECT_NE(prototype->GetFunction(), nullptr) << d.name;
        EXPECT_EQ(prototype->GetCallbackFunction() != nullptr, d.callback) << d.name;
        if (d.callback) {
            EXPECT_EQ(prototype->GetCallbackMask(), 0xFFFFFFFFu) << d.name;
        }
        // The four empty lists are part of the check: the prototype itself must record no inputs,
        // outputs or parameters, only the locals of the row.
        ZMExpectPrototypeLists(prototype, {}, {}, {}, {}, d.locals, d.name);
        ZMBehavior *block = ZMNewBlock(Context(), d.guid, d.name);
        // Counts are not negative, so a sum of 0 means that each of the four is 0. A block made
        // from the prototype starts without pins, and the composition adds them.
        EXPECT_EQ(block->GetInputCount() + block->GetOutputCount() + block->GetInputParameterCount() +
                      block->GetOutputParameterCount(),
                  0)
            << d.name;
        // The prototype's list has been checked above; this looks at the locals of a real block,
        // with their stored default values.
        ExpectLocals(block, d.locals);
    }
}

TEST_F(PhysicsDeclarations, EveryBlockOfTheTableIsRegistered) {
    // The table has 30 rows and RegisteredRows takes each at most once, so a size of 30 means that
    // no row was skipped and the registered order is the table's.
    EXPECT_EQ(RegisteredRows().size(), 30u);
}

class IsPhysicalized : public PhysicsBlocksFixture {
protected:
    // The cast is unchecked, so the class id and T must name the same class, as in
    // ZMCID_PARAMETERIN with ZMParameterIn.
    template <class T> T *Make(ZM_CLASSID iClass, const char *iName, ZMGUID iType) {
        auto *parameter = static_cast<T *>(Context().CreateObject(iClass, iName));
        parameter->SetGUID(iType);
        return parameter;
    }
    BOOL Run(ZMParameterIn *iOperand) {
        ZMParameterOperationFunction function = Context().GetParameterManager()->GetOperationFunction(
            PHYSICS_ISPHYSICALIZED_GUID, GUID_BOOL, GUID_3DENTITY, GUID_NONE);
        EXPECT_NE(function, nullptr);
        // 7 is neither TRUE nor FALSE. It is written into the result first, so an operation that
        // returned without setting its result would be seen as 7 and fail either expectation.
        BOOL value = 7;
        m_Result->SetValue(&value, sizeof(value));
        // The operation is called directly, with null as the second operand because it is
        // registered without one.
        function(&Context(), m_Result, iOperand, nullptr);
        m_Result->GetValue(&value);
        return value;
    }

    // This initialiser runs right after the base fixture's constructor and before SetUp, so
    // Context() has to be usable from construction on.
    ZMParameterOut *m_Result = Make<ZMParameterOut>(ZMCID_PARAMETEROUT, "Result", GUID_BOOL);
};

TEST_F(IsPhysicalized, IsOneOnlyForAPhysicalizedEntityFollowingSharedInputs) {
    ZM3dEntity *cube = Cube("Cube", YxVector(0, 0, 0));
    auto *local = Make<ZMParameterLocal>(ZMCID_PARAMETERLOCAL, "Entity", GUID_3DENTITY);
    auto *shared = Make<ZMParameterIn>(ZMCID_PARAMETERIN, "Shared", GUID_3DENTITY);
    auto *operand = Make<ZMParameterIn>(ZMCID_PARAMETERIN, "Operand", GUID_3DENTITY);
    shared->SetDirectSource(local);
    // The operand has no direct source of its own. The operation must go from operand to shared
    // and on to local to find the entity, and the tests below change only what lies at the end of
    // that chain.
    operand->ShareSourceWith(shared);
    Context().ClearConsole();

    EXPECT_EQ(Run(nullptr), FALSE);
    EXPECT_EQ(Run(Make<ZMParameterIn>(ZMCID_PARAMETERIN, "Unlinked", GUID_3DENTITY)), FALSE) << "no source";
    // Linked this time, but no entity has been put into the local yet.
    EXPECT_EQ(Run(operand), FALSE) << "no object";
    // An entity parameter holds the object's id and not its address, so the id is what is written.
    const ZM_ID id = cube->GetID();
    local->SetValue(&id, sizeof(id));
    EXPECT_EQ(Run(operand), FALSE) << "never physicalized";
    // The four FALSE answers above, from a null operand to a cube without a body, must all come
    // without a console message.
    EXPECT_TRUE(Console().empty());

    ASSERT_EQ(PhysicalizeWithBlock(cube), 0);
    // The operand and its sources are the same as in the last FALSE case. Only the cube has gained
    // a body, so the change of answer comes from that.
    EXPECT_EQ(Run(operand), TRUE);
    EXPECT_TRUE(Console().empty());
}

} // namespace
