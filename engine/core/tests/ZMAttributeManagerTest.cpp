/*
 * Exercises the attribute manager of a test context: type slots, categories, lists of holders,
 * callbacks, clearing, and the chunk that carries types between compositions. Tests register
 * types, set attributes on objects made in the context, and compare the manager's lists, flags and
 * recorded callback calls with exact values. Type and category indices are the shared thread:
 * freed type slots are reused, removed categories shift later ones, and a load maps the file's
 * indices to the manager's own. The save and load tests write or read chunks value by value, so
 * they also pin down the stored layout.
 */
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestFileLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Serves as a parameter GUID that differs from the null one; no test needs it to name a known
// parameter type.
constexpr ZMGUID kFloat(0x47884C3F, 0x432C2C20);

struct CallbackCall {
    int type;
    BOOL set;
    ZMBeObject *object;
};

// Records every call; throws when told to.
struct CallbackRecorder {
    std::vector<CallbackCall> calls;
    BOOL throwing = FALSE;

    // The recorder travels through the callback's argument pointer, so it must outlive the calls.
    // The call is stored before the throw, so throwing calls are counted too.
    static void Callback(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument) {
        CallbackRecorder *recorder = static_cast<CallbackRecorder *>(iArgument);
        recorder->calls.push_back({iType, iSet, iObject});
        if (recorder->throwing)
            throw std::runtime_error("callback");
    }
};

// Gives each test its own registry, context and manager, so indices start from 0 every time.
class AttributeManager : public ::testing::Test {
protected:
    AttributeManager() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        m_Context = std::make_unique<ZMTestContext>();
        m_Attributes = m_Context->GetAttributeManager();
    }

    // The cast is unchecked and relies on the class id asked for. No test deletes these objects
    // itself.
    ZMBeObject *Make(const char *iName = nullptr) {
        return static_cast<ZMBeObject *>(m_Context->CreateObject(ZMCID_BEOBJECT, iName));
    }
    ZMScene *MakeScene(const char *iName = nullptr) {
        return static_cast<ZMScene *>(m_Context->CreateObject(ZMCID_SCENE, iName));
    }
    // Changes only the field in the behavior context. Lists that already exist are not rebuilt by
    // this; a test that switches scenes calls RebuildSceneLists as well.
    void SetCurrentScene(ZMScene *iScene) { m_Context->GetBehaviorContext().CurrentScene = iScene; }
    int Register(const char *iName, ZMDWORD iFlags = 0) {
        return m_Attributes->RegisterAttributeType(iName, ZMGUID(), ZMCID_BEOBJECT, iFlags);
    }
    // Copies the list so that comparisons cover order and duplicates as well as membership.
    std::vector<ZMObject *> List(const XObjectPointerArray &iList) {
        return std::vector<ZMObject *>(iList.Begin(), iList.End());
    }

    // Declared before the context, so it is destroyed after it: members go in reverse order of
    // declaration.
    ZMTestClassRegistry m_Registry;
    std::unique_ptr<ZMTestContext> m_Context;
    // Borrowed from the context, which has to stay alive while this is used.
    ZMAttributeManager *m_Attributes;
};

TEST_F(AttributeManager, IsACoreManagerOfTheContext) {
    // Fatal on null, because the following checks dereference the pointer.
    ASSERT_NE(m_Attributes, nullptr);
    EXPECT_EQ(m_Context->GetManagerByGuid(ZM_ATTRIBUTEMANAGER_GUID), m_Attributes);
    EXPECT_STREQ(m_Attributes->GetName(), "Attribute Manager");
    EXPECT_EQ(m_Context->GetBehaviorContext().AttributeManager, m_Attributes);
    EXPECT_EQ(m_Attributes->GetValidFunctionsMask(), 0xC8010u);
}

TEST_F(AttributeManager, RegistrationKeepsOneTypePerExactName) {
    int quit = Register("Quit");
    // A repeated name returns the existing index and its new flags are dropped: the last check of
    // this test still finds 0x10, not 0x20.
    EXPECT_EQ(Register("Quit", 0x20), quit);
    EXPECT_NE(Register("quit"), quit);
    EXPECT_EQ(Register(nullptr), -1);
    EXPECT_EQ(m_Attributes->GetAttributeTypeByName("Quit"), quit);
    EXPECT_EQ(m_Attributes->GetAttributeTypeByName("QUIT"), -1);
    EXPECT_EQ(m_Attributes->GetAttributeTypeByName(nullptr), -1);
    // Registered flags: a type is a composition's own unless it says it is permanent.
    struct Case {
        ZMDWORD given, stored;
    };
    // Flags without 0x20 gain 0x10 and flags with it are stored as given. So 0x88 becomes 0x98,
    // while 0x20 and 0x30 stay unchanged.
    const Case cases[] = {{0, 0x10}, {0x20, 0x20}, {0x01, 0x11}, {0x30, 0x30}, {0x88, 0x98}};
    for (const Case &c : cases) {
        // The number in the name keeps the cases apart; with one shared name, later cases would
        // get the first type back with its flags.
        int type = Register(("flags" + std::to_string(c.given)).c_str(), c.given);
        EXPECT_EQ(m_Attributes->GetAttributeFlags(type), c.stored) << c.given;
    }
    EXPECT_EQ(m_Attributes->GetAttributeFlags(quit), 0x10u);
}

TEST_F(AttributeManager, FreedSlotsAreReusedFromTheLast) {
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Register(("t" + std::to_string(i)).c_str()), i);
    m_Attributes->UnregisterAttributeType(3);
    EXPECT_FALSE(m_Attributes->IsAttributeIndexValid(3));
    // The count covers freed slots too, so it is the upper bound for indices and not the number of
    // live types.
    EXPECT_EQ(m_Attributes->GetAttributeCount(), 6);
    EXPECT_EQ(Register("new"), 3);
    m_Attributes->UnregisterAttributeTypeByName("t1");
    m_Attributes->UnregisterAttributeTypeByName("t4");
    // Slot 4 is both the last one freed and the highest free index, so it goes first. Slot 1
    // follows, and only when no slot is free does the table grow to index 6.
    EXPECT_EQ(Register("newer"), 4);
    EXPECT_EQ(Register("newest"), 1);
    EXPECT_EQ(Register("appended"), 6);
}

TEST_F(AttributeManager, InvalidIndicesAnswerTheirDefaults) {
    int kept = Register("kept");
    int freed = Register("freed");
    m_Attributes->UnregisterAttributeType(freed);
    // Covers the three ways to be invalid: below the range, a freed slot inside it (index 1), and
    // beyond the end.
    for (int type : {-1, freed, 7}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(m_Attributes->IsAttributeIndexValid(type));
        EXPECT_EQ(m_Attributes->GetAttributeNameByType(type), nullptr);
        EXPECT_TRUE(m_Attributes->GetAttributeParameterGUID(type).IsNull());
        EXPECT_EQ(m_Attributes->GetAttributeParameterType(type), -1);
        EXPECT_EQ(m_Attributes->GetAttributeCompatibleClassId(type), -1);
        // An invalid type answers category 0, which is also the index of the first category. A
        // valid type without a category answers -1, as checked below, so validity has to be tested
        // first.
        EXPECT_EQ(m_Attributes->GetAttributeCategory(type), 0);
        EXPECT_EQ(m_Attributes->GetAttributeCategoryName(type), nullptr);
        EXPECT_EQ(m_Attributes->GetAttributeFlags(type), 0u);
        EXPECT_EQ(m_Attributes->ModifyAttributeFlags(type, 1, 0), 0u);
        EXPECT_EQ(m_Attributes->GetAttributeDefaultValue(type), nullptr);
        EXPECT_EQ(m_Attributes->GetAttributeCreatorPlugin(type), nullptr);
        EXPECT_EQ(m_Attributes->GetAttributeListPtr(type).Size(), 0);
        EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(type).Size(), 0);
        // Setters on an invalid index must do nothing. In particular SetAttributeCategory must not
        // create the category "x", which the category count after the loop confirms.
        m_Attributes->SetAttributeNameByType(type, "x");
        m_Attributes->SetAttributeDefaultValue(type, "x");
        m_Attributes->SetAttributeCategory(type, "x");
        m_Attributes->UnregisterAttributeType(type);
    }
    EXPECT_EQ(m_Attributes->GetCategoryCount(), 0);
    EXPECT_TRUE(m_Attributes->IsAttributeIndexValid(kept));
    EXPECT_EQ(m_Attributes->GetAttributeCategory(kept), -1);
    // A null name is stored as an empty string, so a null answer from the name getter stays the
    // sign of an invalid index.
    m_Attributes->SetAttributeNameByType(kept, nullptr);
    EXPECT_STREQ(m_Attributes->GetAttributeNameByType(kept), "");
}

TEST_F(AttributeManager, TypeAccessors) {
    int type = m_Attributes->RegisterAttributeType("Speed", kFloat, ZMCID_3DENTITY, 0x40);
    EXPECT_EQ(m_Attributes->GetAttributeParameterGUID(type), kFloat);
    ZMGUID out;
    m_Attributes->GetAttributeParameterGUID(out, type);
    EXPECT_EQ(out, kFloat);
    EXPECT_EQ(m_Attributes->GetAttributeCompatibleClassId(type), ZMCID_3DENTITY);
    // Registration turned 0x40 into 0x50. Removing 0x40 and adding 0x01 leaves 0x11, and the
    // result is returned.
    EXPECT_EQ(m_Attributes->ModifyAttributeFlags(type, 0x01, 0x40), 0x11u);
    // What is added wins over what is removed.
    EXPECT_EQ(m_Attributes->ModifyAttributeFlags(type, 0x02, 0x02), 0x13u);
    m_Attributes->SetAttributeDefaultValue(type, "1.5");
    EXPECT_STREQ(m_Attributes->GetAttributeDefaultValue(type), "1.5");
    // Passes back the pointer the manager just returned. The setter therefore has to work when its
    // input may be the very string it is about to replace.
    m_Attributes->SetAttributeDefaultValue(type, m_Attributes->GetAttributeDefaultValue(type));
    EXPECT_STREQ(m_Attributes->GetAttributeDefaultValue(type), "1.5");
    // Null removes the default value, after which the getter answers null and not an empty string.
    m_Attributes->SetAttributeDefaultValue(type, nullptr);
    EXPECT_EQ(m_Attributes->GetAttributeDefaultValue(type), nullptr);
    m_Attributes->SetAttributeNameByType(type, "Velocity");
    // Lookup by name must follow the rename.
    EXPECT_EQ(m_Attributes->GetAttributeTypeByName("Velocity"), type);
    // The behavior library knows no parameter types here.
    EXPECT_EQ(m_Attributes->GetAttributeParameterType(type), -1);
}

TEST_F(AttributeManager, Categories) {
    EXPECT_EQ(m_Attributes->AddCategory("Floors", 0x10), 0);
    // Adding a known category returns its index and keeps the first flags, 0x10. Unlike types,
    // categories get no flag added on their own: those made with 0 stay at 0.
    EXPECT_EQ(m_Attributes->AddCategory("Floors", 0x08), 0);
    EXPECT_EQ(m_Attributes->GetCategoryFlags(0), 0x10u);
    EXPECT_EQ(m_Attributes->AddCategory(nullptr, 0), -1);
    int a = Register("a"), b = Register("b"), c = Register("c");
    m_Attributes->SetAttributeCategory(a, "Floors");
    // Naming a category that does not exist creates it with flags 0, so the count reaches 3
    // without further AddCategory calls.
    m_Attributes->SetAttributeCategory(b, "Lights");
    m_Attributes->SetAttributeCategory(c, "Sounds");
    EXPECT_EQ(m_Attributes->GetCategoryCount(), 3);
    EXPECT_EQ(m_Attributes->GetCategoryFlagsByName("Lights"), 0u);
    EXPECT_EQ(m_Attributes->GetCategoryFlagsByName("Floors"), 0x10u);
    // Null gives 0, the same answer as a category without flags, so this result does not tell
    // whether a category exists.
    EXPECT_EQ(m_Attributes->GetCategoryFlagsByName(nullptr), 0u);
    EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(c), "Sounds");
    // Removing a category: its types lose it, later ones move down.
    EXPECT_EQ(m_Attributes->RemoveCategory("Lights"), 0);
    EXPECT_EQ(m_Attributes->RemoveCategory("Lights"), -1);
    EXPECT_EQ(m_Attributes->GetAttributeCategory(a), 0);
    EXPECT_EQ(m_Attributes->GetAttributeCategory(b), -1);
    // "Sounds" moved from index 2 to 1 and the type's stored index moved with it. Category indices
    // kept outside the manager do not survive a removal.
    EXPECT_EQ(m_Attributes->GetAttributeCategory(c), 1);
    EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(c), "Sounds");
    m_Attributes->SetAttributeCategory(a, nullptr);
    EXPECT_EQ(m_Attributes->GetAttributeCategory(a), -1);
    m_Attributes->SetCategoryName(1, "Noises");
    // A null name is ignored, and so is the index 5 below, which is out of range; "Noises" is
    // still found afterwards.
    m_Attributes->SetCategoryName(1, nullptr);
    m_Attributes->SetCategoryName(5, "Nothing");
    EXPECT_EQ(m_Attributes->GetCategoryByName("Noises"), 1);
    EXPECT_EQ(m_Attributes->GetCategoryName(5), nullptr);
    EXPECT_EQ(m_Attributes->GetCategoryFlags(-1), 0u);
}

TEST_F(AttributeManager, HoldersAreListedAndTheCallbackToldOnce) {
    CallbackRecorder recorder;
    int type = Register("Tag");
    m_Attributes->SetAttributeCallbackFunction(type, CallbackRecorder::Callback, &recorder);
    ZMBeObject *first = Make("first");
    ZMBeObject *second = Make("second");
    EXPECT_EQ(first->SetAttribute(type), 1);
    // The return value says whether something changed: 1 for a new attribute, 0 when the object
    // already has it.
    EXPECT_EQ(first->SetAttribute(type), 0);
    EXPECT_EQ(second->SetAttribute(type), 1);
    // Adding an object that is already listed neither lists it twice nor calls the callback, so
    // two calls remain in all.
    m_Attributes->AddObjectToAttributeList(type, first);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].object, first);
    EXPECT_TRUE(recorder.calls[0].set);
    EXPECT_EQ(List(m_Attributes->GetGlobalAttributeListPtr(type)), (std::vector<ZMObject *>{first, second}));
    // Without a current scene the plain list is every holder.
    EXPECT_EQ(List(m_Attributes->GetAttributeListPtr(type)), (std::vector<ZMObject *>{first, second}));
    EXPECT_EQ(first->RemoveAttribute(type), 1);
    EXPECT_EQ(first->RemoveAttribute(type), 0);
    // The object has already left the list, so this makes no fourth call.
    m_Attributes->RemoveObjectFromAttributeList(type, first);
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_FALSE(recorder.calls[2].set);
    EXPECT_EQ(List(m_Attributes->GetGlobalAttributeListPtr(type)), (std::vector<ZMObject *>{second}));
}

TEST_F(AttributeManager, OnlyCompatibleObjectsCarryAType) {
    // A ZMBeObject is not a 3D entity and is refused, while a type made for ZMCID_OBJECT accepts
    // it as a derived class.
    int entities = m_Attributes->RegisterAttributeType("Floor", ZMGUID(), ZMCID_3DENTITY);
    int any = m_Attributes->RegisterAttributeType("Any", ZMGUID(), ZMCID_OBJECT);
    ZMBeObject *object = Make();
    EXPECT_EQ(object->SetAttribute(entities), 0);
    EXPECT_EQ(object->SetAttribute(-1), 0);
    EXPECT_EQ(object->SetAttribute(9), 0);
    EXPECT_EQ(object->SetAttribute(any), 1);
    // A refused attribute must leave no trace, neither on the object nor in the type's list.
    EXPECT_FALSE(object->HasAttribute(entities));
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(entities).Size(), 0);
}

TEST_F(AttributeManager, SceneListsFollowTheCurrentScene) {
    int type = Register("Tag");
    ZMScene *first = MakeScene("first");
    ZMScene *second = MakeScene("second");
    ZMBeObject *inFirst = Make("in first");
    ZMBeObject *inSecond = Make("in second");
    ZMBeObject *hidden = Make("private");
    // A private object is listed for the current scene although it was added to none.
    hidden->ModifyObjectFlags(ZM_OBJECT_PRIVATE, 0);
    first->AddObject(inFirst);
    second->AddObject(inSecond);
    // The scene is made current before the attributes are set, so the scene list fills as they are
    // set and needs no rebuild.
    SetCurrentScene(first);
    for (ZMBeObject *object : {inFirst, inSecond, hidden})
        object->SetAttribute(type);
    // The third holder is only in the other scene, so it is missing here but still in the global
    // list.
    EXPECT_EQ(List(m_Attributes->GetAttributeListPtr(type)), (std::vector<ZMObject *>{inFirst, hidden}));
    // Entering the current scene joins the scene list, and leaving it leaves it.
    first->AddObject(inSecond);
    // A holder that enters the scene is appended at the end, whatever its place in the global
    // list.
    EXPECT_EQ(List(m_Attributes->GetAttributeListPtr(type)),
              (std::vector<ZMObject *>{inFirst, hidden, inSecond}));
    first->RemoveObject(inFirst);
    EXPECT_EQ(List(m_Attributes->GetAttributeListPtr(type)), (std::vector<ZMObject *>{hidden, inSecond}));
    // Another scene's changes are not the current scene's.
    second->RemoveObject(inSecond);
    // The object left the second scene but is still in the first, the current one, so both entries
    // stay.
    EXPECT_EQ(m_Attributes->GetAttributeListPtr(type).Size(), 2);
    // A new current scene: its members and the private holders.
    second->AddObject(inFirst);
    SetCurrentScene(second);
    // Needed after the switch, since setting the current scene writes only a field. The object
    // that left the second scene earlier is not listed again.
    m_Attributes->RebuildSceneLists(second);
    EXPECT_EQ(List(m_Attributes->GetAttributeListPtr(type)), (std::vector<ZMObject *>{inFirst, hidden}));
    // Rebuilding for no scene empties the list while the behavior context still names a current
    // scene. That differs from having no current scene at all, where the plain list is every
    // holder.
    m_Attributes->RebuildSceneLists(nullptr);
    EXPECT_EQ(m_Attributes->GetAttributeListPtr(type).Size(), 0);
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(type).Size(), 3);
}

TEST_F(AttributeManager, ListsOfSeveralTypes) {
    int a = Register("a"), b = Register("b");
    ZMBeObject *both = Make(), *onlyB = Make();
    both->SetAttribute(a);
    both->SetAttribute(b);
    onlyB->SetAttribute(b);
    // Indices 42 and -1 are not registered and add nothing. The result joins the lists in the
    // order given: b yields both and onlyB, then a yields both again, so an object with two of the
    // types appears twice.
    const int types[] = {b, 42, a, -1};
    EXPECT_EQ(List(m_Attributes->GetGlobalAttributeListOfTypes(types, 4)),
              (std::vector<ZMObject *>{both, onlyB, both}));
    // No current scene is set, so this gives the same result as the global version.
    EXPECT_EQ(List(m_Attributes->GetAttributeListOfTypes(types, 4)),
              (std::vector<ZMObject *>{both, onlyB, both}));
    // A null array gives an empty list even with a count of 3.
    EXPECT_EQ(m_Attributes->GetAttributeListOfTypes(nullptr, 3).Size(), 0);
}

TEST_F(AttributeManager, UnregisteringTakesTheAttributeFromEveryHolder) {
    CallbackRecorder recorder;
    int type = Register("Tag");
    m_Attributes->SetAttributeCallbackFunction(type, CallbackRecorder::Callback, &recorder);
    ZMBeObject *first = Make(), *second = Make();
    first->SetAttribute(type);
    second->SetAttribute(type);
    // Listed by hand without carrying the attribute: unregistering still ends.
    ZMBeObject *listedOnly = Make();
    m_Attributes->AddObjectToAttributeList(type, listedOnly);
    m_Attributes->UnregisterAttributeType(type);
    EXPECT_FALSE(first->HasAttribute(type));
    EXPECT_FALSE(second->HasAttribute(type));
    // Three calls for adding, the hand-listed object included, then three for removal at indices 3
    // to 5.
    ASSERT_EQ(recorder.calls.size(), 6u);
    EXPECT_FALSE(recorder.calls[3].set);
    EXPECT_FALSE(recorder.calls[5].set);
    EXPECT_FALSE(m_Attributes->IsAttributeIndexValid(type));
}

TEST_F(AttributeManager, AThrowingCallbackIsReportedAndTheOperationGoesOn) {
    CallbackRecorder recorder;
    recorder.throwing = TRUE;
    int type = Register("Tag");
    m_Attributes->SetAttributeCallbackFunction(type, CallbackRecorder::Callback, &recorder);
    ZMBeObject *named = Make("Cube");
    ZMBeObject *unnamed = Make();
    // The recorder throws on each call, yet the exception must not get out of the manager: it ends
    // as a console text and the attribute is still set.
    named->SetAttribute(type);
    unnamed->SetAttribute(type);
    // Removal also completes and reports a change, although its callback threw.
    EXPECT_EQ(unnamed->RemoveAttribute(type), 1);
    EXPECT_EQ(
        m_Context->GetConsoleTexts(),
        (std::vector<std::string>{"Error Add Attribute Cbk on Cube", "Error Add Attribute Cbk on Unnamed",
                                  "Error Remove Attribute Cbk on Unnamed"}));
    // Only the removed object is gone; the throwing callback undid nothing for the other.
    EXPECT_EQ(List(m_Attributes->GetGlobalAttributeListPtr(type)), (std::vector<ZMObject *>{named}));
    EXPECT_TRUE(named->HasAttribute(type));
}

TEST_F(AttributeManager, ClearingAllKeepsOnlyPermanentTypes) {
    CallbackRecorder recorder;
    int permanent = Register("Quit", ZM_ATTRIBUTE_PERMANENT);
    int own = Register("Own");
    m_Attributes->SetAttributeCategory(permanent, "Player");
    m_Attributes->SetAttributeCategory(own, "Game");
    m_Attributes->SetAttributeDefaultValue(own, "1");
    m_Attributes->SetAttributeCallbackFunction(permanent, CallbackRecorder::Callback, &recorder);
    ZMBeObject *object = Make();
    object->SetAttribute(permanent);
    object->SetAttribute(own);
    // Clearing takes the attributes off their holders but keeps permanent types, with their
    // category and callback. The composition's own type goes, and its category with it.
    EXPECT_EQ(m_Attributes->PreClearAll(), ZMERR_OK);
    // Only the permanent type has a callback: one call for setting it, one for the removal during
    // the clearing.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_FALSE(recorder.calls[1].set);
    EXPECT_TRUE(m_Attributes->IsAttributeIndexValid(permanent));
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(permanent).Size(), 0);
    EXPECT_FALSE(m_Attributes->IsAttributeIndexValid(own));
    EXPECT_EQ(m_Attributes->GetCategoryCount(), 1);
    EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(permanent), "Player");
    // The callback stays with the kept type.
    Make()->SetAttribute(permanent);
    EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(AttributeManager, PlayerAttributesAreRegisteredOnce) {
    // Registered beforehand to show that an existing type with this name is adopted: it keeps its
    // index and is put into the common category.
    int existing = Register("Switch Resolution");
    m_Context->RegisterPlayerAttributes();
    m_Context->RegisterPlayerAttributes();
    const char *const names[] = {"Quit",
                                 "Switch Fullscreen",
                                 "Switch Resolution",
                                 "Windowed Resolution",
                                 "Fullscreen Resolution",
                                 "Fullscreen Bpp"};
    // Five new types and the existing one; the second registration call adds none.
    EXPECT_EQ(m_Attributes->GetAttributeCount(), 6);
    EXPECT_EQ(m_Attributes->GetCategoryCount(), 1);
    EXPECT_EQ(m_Attributes->GetCategoryFlagsByName("Brevane"), 0x20u);
    EXPECT_EQ(m_Attributes->GetAttributeTypeByName("Switch Resolution"), existing);
    for (const char *name : names) {
        int type = m_Attributes->GetAttributeTypeByName(name);
        ASSERT_GE(type, 0) << name;
        EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(type), "Brevane") << name;
        EXPECT_EQ(m_Attributes->GetAttributeCompatibleClassId(type), ZMCID_BEOBJECT) << name;
    }
    int bpp = m_Attributes->GetAttributeTypeByName("Fullscreen Bpp");
    EXPECT_STREQ(m_Attributes->GetAttributeDefaultValue(bpp), "32");
    EXPECT_EQ(m_Attributes->GetAttributeParameterGUID(bpp), ZMGUID(0x5A5716FD, 0x44E276D7));
    int windowed = m_Attributes->GetAttributeTypeByName("Windowed Resolution");
    EXPECT_STREQ(m_Attributes->GetAttributeDefaultValue(windowed), "640.0,480.0");
    EXPECT_EQ(m_Attributes->GetAttributeParameterGUID(windowed), ZMGUID(0x4EFCB34A, 0x6079E42F));
    // Exactly 0x20: the type is permanent and so does not get the 0x10 of a composition's own
    // types.
    EXPECT_EQ(m_Attributes->GetAttributeFlags(m_Attributes->GetAttributeTypeByName("Quit")), 0x20u);
    // They survive a clearing of all.
    m_Attributes->PreClearAll();
    // The index is unchanged as well, so indices of permanent types stay usable after a clearing.
    EXPECT_EQ(m_Attributes->GetAttributeTypeByName("Fullscreen Bpp"), bpp);
}

class AttributeManagerData : public AttributeManager {
protected:
    ZMTestFileLink m_Link;
    // Stands in for the composition file and records in remaps each renumbering that a load asks
    // for.
    ZMTestFile m_File;
};

TEST_F(AttributeManagerData, ASaveWritesTheTypesInUseAndTheCompositionsOwn) {
    int used = Register("Used", ZM_ATTRIBUTE_PERMANENT);
    int unused = Register("Unused", ZM_ATTRIBUTE_PERMANENT);
    int own = Register("Own");
    int never = Register("Never", ZM_ATTRIBUTE_NOTSAVED);
    // Permanent and without holders like "Unused", but its extra flag has it saved all the same.
    int named = Register("Named", ZM_ATTRIBUTE_PERMANENT | ZM_ATTRIBUTE_SAVEDANYWAY);
    m_Attributes->SetAttributeCategory(used, "Kept");
    m_Attributes->SetAttributeCategory(unused, "Unused");
    m_Attributes->AddCategory("Hidden", ZM_ATTRIBUTECATEGORY_NOTSAVED);
    m_Attributes->SetAttributeCategory(own, "Hidden");
    ZMBeObject *object = Make();
    object->SetAttribute(used);
    object->SetAttribute(never);
    // The caller owns the returned chunk.
    std::unique_ptr<ZMStateChunk> chunk(m_Attributes->SaveData(m_File.AsFile()));
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), 82);
    // A permanent type is saved only when an object holds it or its flag asks for it. The
    // composition's own type is saved without any holder, and a type marked as not saved is left
    // out even though an object holds it.
    const XBitArray &saved = m_Attributes->GetSavedTypes();
    EXPECT_TRUE(saved.IsSet(used));
    EXPECT_FALSE(saved.IsSet(unused));
    EXPECT_TRUE(saved.IsSet(own));
    EXPECT_FALSE(saved.IsSet(never));
    EXPECT_TRUE(saved.IsSet(named));

    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(82));
    // Category count first, then type count, both including the entries left out of the save.
    EXPECT_EQ(chunk->ReadInt(), 3);
    EXPECT_EQ(chunk->ReadInt(), 5);
    // Each category entry starts with 1 when it is present, followed by name and flags. A category
    // that is left out is a lone 0.
    EXPECT_EQ(chunk->ReadDword(), 1u);
    EXPECT_EQ(chunk->ReadString(), "Kept");
    EXPECT_EQ(chunk->ReadDword(), 0u);
    // The unused category and the one never saved.
    EXPECT_EQ(chunk->ReadDword(), 0u);
    // The lone 0 keeps the place of the skipped category, so an entry's position in the file still
    // equals its index in the manager.
    EXPECT_EQ(chunk->ReadDword(), 0u);
    EXPECT_EQ(chunk->ReadDword(), 1u);
    EXPECT_EQ(chunk->ReadString(), "Used");
    EXPECT_TRUE(chunk->ReadGuid().IsNull());
    // Index of the type's category in the list above; 0 is "Kept".
    EXPECT_EQ(chunk->ReadInt(), 0);
    EXPECT_EQ(chunk->ReadInt(), ZMCID_BEOBJECT);
    EXPECT_EQ(chunk->ReadDword(), 0x20u);
    // Slot 1, the unused permanent type, is again a lone 0, so "Own" follows as slot 2.
    EXPECT_EQ(chunk->ReadDword(), 0u);
    EXPECT_EQ(chunk->ReadDword(), 1u);
    EXPECT_EQ(chunk->ReadString(), "Own");
}

// A file with three type slots: a type new to the manager in a category new
// to it, a slot not saved, and a type the manager already has at index 0.
TEST_F(AttributeManagerData, ALoadMergesTypesAndRenumbersThem) {
    // Takes index 0, while the file below lists the same name in slot 2.
    int known = Register("Known", ZM_ATTRIBUTE_PERMANENT);
    m_Attributes->AddCategory("Code", 0);
    m_Attributes->SetAttributeCategory(known, "Code");
    std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(82, nullptr));
    chunk->StartWrite();
    chunk->WriteIdentifier(82);
    chunk->WriteInt(2);
    chunk->WriteInt(3);
    chunk->WriteDword(1);
    chunk->WriteString("FromFile");
    chunk->WriteDword(0x20);
    chunk->WriteDword(1);
    chunk->WriteString("Code");
    // Differs from the manager's flags for "Code", which are 0; the checks below expect 0 to win.
    chunk->WriteDword(0x08);
    chunk->WriteDword(1);
    chunk->WriteString("Fresh");
    chunk->WriteGuid(kFloat);
    chunk->WriteInt(0);
    chunk->WriteInt(ZMCID_BEOBJECT);
    chunk->WriteDword(0x20);
    chunk->WriteDword(0);
    chunk->WriteDword(1);
    chunk->WriteString("Known");
    chunk->WriteGuid(ZMGUID());
    chunk->WriteInt(1);
    // Another class than the one registered, again to show that the manager's data wins over the
    // file's.
    chunk->WriteInt(ZMCID_OBJECT);
    chunk->WriteDword(0x10);
    chunk->CloseChunk();

    ASSERT_EQ(m_Attributes->LoadData(chunk.get(), m_File.AsFile()), ZMERR_OK);
    int fresh = m_Attributes->GetAttributeTypeByName("Fresh");
    ASSERT_EQ(fresh, 1);
    // Indexed by the file's slot and holding the manager's index, or -1 for a slot not saved. Here
    // it is {1, -1, 0}.
    const XArrayInt &table = m_Attributes->GetLoadConversionTable();
    ASSERT_EQ(table.Size(), 3);
    EXPECT_EQ(table[0], fresh);
    EXPECT_EQ(table[1], -1);
    EXPECT_EQ(table[2], known);
    // New types and categories are the composition's own and kept after the load.
    EXPECT_EQ(m_Attributes->GetAttributeFlags(fresh), 0x13u);
    // The file says 0x20 but the result is 0x13: the permanent flag from a file is not taken over,
    // for new types as well as new categories.
    EXPECT_EQ(m_Attributes->GetCategoryFlagsByName("FromFile"), 0x13u);
    EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(fresh), "FromFile");
    // Known ones keep what they had.
    EXPECT_EQ(m_Attributes->GetCategoryFlagsByName("Code"), 0u);
    // The known type keeps 0x20 although the file lists it with 0x10.
    EXPECT_EQ(m_Attributes->GetAttributeFlags(known), 0x20u);
    EXPECT_EQ(m_Attributes->GetAttributeCompatibleClassId(known), ZMCID_BEOBJECT);
    EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(known), "Code");
    // The file renumbers what its objects recorded before they read it.
    ASSERT_EQ(m_File.remaps.size(), 1u);
    EXPECT_EQ(m_File.remaps[0].manager, ZM_ATTRIBUTEMANAGER_GUID);
    EXPECT_EQ(m_File.remaps[0].table, (std::vector<int>{fresh, -1, known}));

    // After the load, categories that code made and no type uses go.
    m_Attributes->AddCategory("Unused", 0);
    // Takes away the only use of "Code", so PostLoad drops it together with "Unused". "FromFile"
    // stays because the loaded type uses it.
    m_Attributes->SetAttributeCategory(known, nullptr);
    EXPECT_EQ(m_Attributes->PostLoad(), ZMERR_OK);
    EXPECT_EQ(m_Attributes->GetCategoryByName("Unused"), -1);
    EXPECT_EQ(m_Attributes->GetCategoryByName("Code"), -1);
    EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(fresh), "FromFile");
}

// The types a file lists, each without category, against a manager that
// holds "A" at 0 and "Y" at 1: only a numbering other than the manager's
// has the file renumber its objects.
TEST_F(AttributeManagerData, AFileRenumbersOnlyWhatTheManagerNumbersOtherwise) {
    struct Case {
        std::vector<const char *> types;
        // The expected conversion table, one entry for each slot in the file.
        std::vector<int> table;
        BOOL renumbers;
    };
    // In the fifth case "Z" is new and takes index 2, so slot 1 has to be renumbered. In the last,
    // the first two slots agree, but the unsaved third maps to -1, and that alone calls for
    // renumbering.
    const Case cases[] = {
        {{}, {}, FALSE},
        {{"A"}, {0}, FALSE},
        {{"A", "Y"}, {0, 1}, FALSE},
        {{"Y", "A"}, {1, 0}, TRUE},
        {{"A", "Z"}, {0, 2}, TRUE},
        {{"A", "Y", nullptr}, {0, 1, -1}, TRUE},
    };
    for (const Case &c : cases) {
        // A new context for each case keeps the types of one load out of the next, where they
        // would shift the indices.
        ZMTestContext context;
        ZMAttributeManager *attributes = context.GetAttributeManager();
        attributes->RegisterAttributeType("A", kFloat, ZMCID_BEOBJECT);
        attributes->RegisterAttributeType("Y", kFloat, ZMCID_BEOBJECT);
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(82, nullptr));
        chunk->StartWrite();
        chunk->WriteIdentifier(82);
        chunk->WriteInt(0);
        chunk->WriteInt(static_cast<int>(c.types.size()));
        for (const char *name : c.types) {
            // A null name stands for a slot that was not saved: the 0 is all that is written for
            // it.
            chunk->WriteDword(name ? 1 : 0);
            if (!name)
                continue;
            chunk->WriteString(name);
            chunk->WriteGuid(kFloat);
            // -1 means no category.
            chunk->WriteInt(-1);
            chunk->WriteInt(ZMCID_BEOBJECT);
            chunk->WriteDword(0);
        }
        chunk->CloseChunk();
        ZMTestFile file;
        ASSERT_EQ(attributes->LoadData(chunk.get(), file.AsFile()), ZMERR_OK);
        ASSERT_EQ(file.remaps.size(), c.renumbers ? 1u : 0u) << c.table.size() << " types";
        if (c.renumbers) {
            EXPECT_EQ(file.remaps[0].table, c.table);
        }
        // The table is filled even when the numbering agrees and the file is not asked to
        // renumber.
        const XArrayInt &table = attributes->GetLoadConversionTable();
        EXPECT_EQ(std::vector<int>(table.Begin(), table.End()), c.table);
    }
}

TEST_F(AttributeManagerData, ASaveLoadsBackIntoAnotherContext) {
    int type = m_Attributes->RegisterAttributeType("Speed", kFloat, ZMCID_BEOBJECT);
    m_Attributes->SetAttributeCategory(type, "Motion");
    std::unique_ptr<ZMStateChunk> chunk(m_Attributes->SaveData(m_File.AsFile()));
    ZMTestContext other;
    ZMAttributeManager *loaded = other.GetAttributeManager();
    // Occupies index 0, so the loaded type, saved from index 0, has to move to 1.
    loaded->RegisterAttributeType("First", ZMGUID(), ZMCID_BEOBJECT);
    // Without a file there is nothing to renumber, but the types and the conversion table are
    // still loaded.
    ASSERT_EQ(loaded->LoadData(chunk.get(), nullptr), ZMERR_OK);
    int speed = loaded->GetAttributeTypeByName("Speed");
    EXPECT_EQ(speed, 1);
    EXPECT_EQ(loaded->GetAttributeParameterGUID(speed), kFloat);
    EXPECT_STREQ(loaded->GetAttributeCategoryName(speed), "Motion");
    EXPECT_EQ(loaded->GetLoadConversionTable()[type], speed);
    // Also empties the conversion table. The loaded type goes too, since types from a file are not
    // permanent.
    loaded->PreClearAll();
    EXPECT_EQ(loaded->GetLoadConversionTable().Size(), 0);
    EXPECT_FALSE(loaded->IsAttributeIndexValid(speed));
}

TEST_F(AttributeManagerData, MissingOrDamagedDataRegistersNothing) {
    EXPECT_EQ(m_Attributes->LoadData(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    std::unique_ptr<ZMStateChunk> other(ZMCreateStateChunk(82, nullptr));
    other->StartWrite();
    other->WriteIdentifier(5);
    other->WriteInt(1);
    other->CloseChunk();
    // A chunk without the expected identifier counts as holding no attribute data, which is not an
    // error.
    EXPECT_EQ(m_Attributes->LoadData(other.get(), nullptr), ZMERR_OK);
    // Counts far beyond the data.
    std::unique_ptr<ZMStateChunk> damaged(ZMCreateStateChunk(82, nullptr));
    damaged->StartWrite();
    damaged->WriteIdentifier(82);
    damaged->WriteInt(0);
    damaged->WriteInt(0x10000000);
    damaged->CloseChunk();
    // The count is checked against the data before anything is registered or the table is sized,
    // so both stay empty.
    EXPECT_EQ(m_Attributes->LoadData(damaged.get(), nullptr), ZMERR_INVALIDFILE);
    EXPECT_EQ(m_Attributes->GetAttributeCount(), 0);
    EXPECT_EQ(m_Attributes->GetLoadConversionTable().Size(), 0);
    // Slots that run past the data stop reading.
    std::unique_ptr<ZMStateChunk> cut(ZMCreateStateChunk(82, nullptr));
    cut->StartWrite();
    cut->WriteIdentifier(82);
    cut->WriteInt(0);
    cut->WriteInt(3);
    cut->WriteDword(1);
    cut->CloseChunk();
    // The count of 3 is accepted here, but the first slot announces a type and the data ends
    // before its name. The load still reports success.
    EXPECT_EQ(m_Attributes->LoadData(cut.get(), nullptr), ZMERR_OK);
    // Leaves open whether the slot that was cut off becomes a type; no further ones may appear.
    EXPECT_LE(m_Attributes->GetAttributeCount(), 1);
}

} // namespace
