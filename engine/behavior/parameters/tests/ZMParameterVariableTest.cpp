/*
 * Checks parameters bound by name to engine variables, where the value lives in the variable and
 * the parameter gives access to it. The fixture binds its own members as variables and watches one
 * of them, so tests can compare a member such as m_Count directly with what the parameter reports.
 * Writes must reach the variable and its watcher, unless the variable is read only or already
 * unbound. The last tests cover saving, which stores no value, and types whose values are objects,
 * which must stay out of the variable's memory.
 */
#include "engine/behavior/parameters/ZMParameterVariable.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMRecordingVariableWatcher.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One test below compares this pointer and not the text, so pass the constant itself and not an
// equal literal.
const char *const kCount = "Test/Count";
const char *const kScale = "Test/Scale";
const char *const kLabel = "Test/Label";
const char *const kMode = "Test/Mode";
const char *const kLocked = "Test/Locked";

class ParameterVariableTest : public ::testing::Test {
protected:
    ParameterVariableTest() {
        // Binding stores the default in the member, so the count goes from 0 to 3 here.
        Variables()->Bind(kCount, &m_Count, 3, 0, "a count");
        Variables()->Bind(kScale, &m_Scale, 1.5f, 0, "a scale");
        Variables()->Bind(kLabel, &m_Label, XString("label"), 0, "a label");
        // The extra string describes the integer as an enum, which gives the bound parameter an
        // enum type that reads and writes "Ignore" for 0.
        Variables()->Bind(kMode, &m_Mode, 1, 0, "enum:0=Ignore;1=Replace", "a mode");
        // Assigned before binding, because a read-only variable keeps the value it finds: the
        // tests read 9 and not the default 0.
        m_Locked = 9;
        Variables()->Bind(kLocked, &m_Locked, 0, ZM_VARIABLE_READONLY, "read only");
        Variables()->RegisterWatcher(kCount, &m_Watcher);
    }
    // The watcher and the bound members are declared after the context and so are destroyed before
    // it. The manager must let go of them here, while both sides still exist. A test may already
    // have unbound one of the names.
    ~ParameterVariableTest() override {
        Variables()->RemoveWatcher(kCount);
        for (const char *name : {kCount, kScale, kLabel, kMode, kLocked})
            Variables()->UnBind(name);
    }
    ZMVariableManager *Variables() { return m_Params.Context().GetVariableManager(); }
    // A failed binding is reported but the parameter is still returned, so the test goes on with
    // an unbound one.
    ZMParameterVariable *Bound(const char *iName) {
        ZMParameterVariable *p = m_Params.Make<ZMParameterVariable>();
        EXPECT_EQ(p->SetVariable(iName), ZMERR_OK) << iName;
        return p;
    }
    std::string TextOf(ZMParameter *iParameter) {
        std::string text(iParameter->GetStringValue(nullptr, FALSE), '\0');
        iParameter->GetStringValue(text.data(), FALSE);
        // Going through a C string drops the terminator that the length counts, and a length of 0
        // becomes an empty string.
        return text.c_str();
    }

    ZMTestParameterContext m_Params;
    int m_Count = 0;
    float m_Scale = 0.0f;
    XString m_Label;
    int m_Mode = 0;
    int m_Locked = 0;
    ZMRecordingVariableWatcher m_Watcher;
};

TEST_F(ParameterVariableTest, BindingTakesTheVariablesTypeAndName) {
    ZMParameterVariable *p = m_Params.Make<ZMParameterVariable>(ZMGUID(), "Old Name");
    // Neither an unknown name nor null binds anything, and the parameter can still be bound
    // afterwards.
    EXPECT_EQ(p->SetVariable("Test/Nothing"), ZMERR_NOTFOUND);
    EXPECT_EQ(p->SetVariable(nullptr), ZMERR_NOTFOUND);
    ASSERT_EQ(p->SetVariable(kCount), ZMERR_OK);
    EXPECT_EQ(p->GetGUID(), GUID_INT);
    EXPECT_STREQ(p->GetName(), kCount);
    // Binding again to the same variable is accepted.
    EXPECT_EQ(p->SetVariable(kCount), ZMERR_OK);
    EXPECT_EQ(Bound(kScale)->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(Bound(kLabel)->GetGUID(), GUID_STRING);
    ZMParameterVariable *mode = Bound(kMode);
    EXPECT_NE(m_Params.Manager()->GetEnumDescByType(mode->GetType()), nullptr)
        << "an enum representation gets an enum type";
    EXPECT_EQ(p->GetClassID(), ZMCID_PARAMETERVARIABLE);
}

TEST_F(ParameterVariableTest, ValuesAreTheVariablesAndWatchersHearOfThem) {
    ZMParameterVariable *count = Bound(kCount);
    // Forgets what was noted during setup, so that the comparison below covers exactly one read
    // and one write.
    m_Watcher.calls.clear();
    int value = 0;
    ASSERT_EQ(count->GetValue(&value), ZMERR_OK);
    EXPECT_EQ(value, 3);
    int five = 5;
    ASSERT_EQ(count->SetValue(&five), ZMERR_OK);
    // Looking at the member directly bypasses the manager, so this check adds no entry to the
    // watcher's calls.
    EXPECT_EQ(m_Count, 5);
    EXPECT_EQ(m_Watcher.calls, (std::vector<std::string>{"PreRead Test/Count", "PostWrite Test/Count"}));
    ASSERT_EQ(count->SetStringValue("12"), ZMERR_OK);
    EXPECT_EQ(m_Count, 12);
    EXPECT_EQ(TextOf(count), "12");

    ZMParameterOut *source = m_Params.Make<ZMParameterOut>(GUID_INT);
    int forty = 40;
    source->SetValue(&forty);
    // The value copied from another parameter ends up in the variable. A vector is refused as
    // unrelated to the integer type.
    ASSERT_EQ(count->CopyValue(source), ZMERR_OK);
    EXPECT_EQ(m_Count, 40);
    EXPECT_EQ(count->CopyValue(m_Params.Make<ZMParameterOut>(GUID_VECTOR)), ZMERR_INVALIDARGUMENT);
    EXPECT_EQ(count->CopyValue(nullptr), ZMERR_INVALIDPARAMETER);

    ZMParameterVariable *scale = Bound(kScale);
    EXPECT_EQ(*static_cast<float *>(scale->GetReadDataPtr()), 1.5f);
    ASSERT_EQ(scale->SetStringValue("0.25"), ZMERR_OK);
    EXPECT_EQ(m_Scale, 0.25f);

    ZMParameterVariable *mode = Bound(kMode);
    ASSERT_EQ(mode->SetStringValue("Ignore"), ZMERR_OK);
    EXPECT_EQ(m_Mode, 0);
    EXPECT_EQ(TextOf(mode), "Ignore");
}

TEST_F(ParameterVariableTest, TextVariablesFollowTheirText) {
    ZMParameterVariable *label = Bound(kLabel);
    // Five letters and the terminator. The size is not fixed at binding: the 14 characters set
    // below make it 15.
    EXPECT_EQ(label->GetDataSize(), 6);
    char text[32];
    ASSERT_EQ(label->GetValue(text), ZMERR_OK);
    EXPECT_STREQ(text, "label");
    ASSERT_EQ(label->SetStringValue("a longer label"), ZMERR_OK);
    EXPECT_STREQ(m_Label.CStr(), "a longer label");
    EXPECT_EQ(label->GetDataSize(), 15);
    // Of the 4 bytes given, the last is taken as the terminator's place, so 'd' is lost and "abc"
    // remains.
    ASSERT_EQ(label->SetValue("abcdef", 4), ZMERR_OK);
    EXPECT_STREQ(m_Label.CStr(), "abc") << "a size counts the terminator";
    ZMParameterOut *source = m_Params.Make<ZMParameterOut>(GUID_STRING);
    source->SetStringValue("copied");
    ASSERT_EQ(label->CopyValue(source), ZMERR_OK);
    EXPECT_STREQ(m_Label.CStr(), "copied");
    EXPECT_EQ(TextOf(label), "copied");
}

TEST_F(ParameterVariableTest, ReadOnlyVariablesRefuseWrites) {
    ZMParameterVariable *locked = Bound(kLocked);
    int one = 1;
    EXPECT_EQ(locked->SetValue(&one), ZMERR_INVALIDPARAMETER);
    EXPECT_EQ(locked->SetStringValue("2"), ZMERR_INVALIDPARAMETER);
    ZMParameterOut *source = m_Params.Make<ZMParameterOut>(GUID_INT);
    EXPECT_EQ(locked->CopyValue(source), ZMERR_INVALIDPARAMETER);
    // A null pointer closes the one way of writing that has no error code of its own.
    EXPECT_EQ(locked->GetWriteDataPtr(), nullptr);
    EXPECT_EQ(m_Locked, 9);
    int value = 0;
    ASSERT_EQ(locked->GetValue(&value), ZMERR_OK);
    EXPECT_EQ(value, 9);
}

TEST_F(ParameterVariableTest, AVariableThatGoesLeavesNoValue) {
    ZMParameterVariable *scale = Bound(kScale);
    // The member still exists after this, but the parameter may no longer reach it: reads and
    // writes both report that there is no value.
    Variables()->UnBind(kScale);
    float value = 0.0f;
    EXPECT_EQ(scale->GetValue(&value), ZMERR_NOTINITIALIZED);
    EXPECT_EQ(scale->GetReadDataPtr(), nullptr);
    EXPECT_EQ(scale->SetValue(&value), ZMERR_NOTINITIALIZED);
}

TEST_F(ParameterVariableTest, SavesOnlyItsNameAndBindsOnLoad) {
    ZMParameterVariable *count = Bound(kCount);
    // The caller owns the chunk that Save returns.
    std::unique_ptr<ZMStateChunk> chunk(count->Save(nullptr, 0));
    EXPECT_EQ(chunk->GetChunkClassID(), ZMCID_PARAMETERVARIABLE);
    chunk->StartRead();
    EXPECT_EQ(chunk->SeekIdentifier(0x40), 0) << "no value section";
    // Named after the variable but never bound by a call to SetVariable, so the variable name
    // found after Load shows that loading did the binding.
    ZMParameterVariable *loaded = m_Params.Make<ZMParameterVariable>(ZMGUID(), kCount);
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_STREQ(loaded->GetVariableName(), kCount);
    // Changed after loading, so reading 77 proves a live link to the variable and not a value
    // copied at load time.
    m_Count = 77;
    EXPECT_EQ(*static_cast<int *>(loaded->GetReadDataPtr()), 77);
}

TEST_F(ParameterVariableTest, AValueSectionInItsChunkIsNotTaken) {
    // What a damaged file may hold: a variable parameter's chunk with the
    // value section of a parameter holding a curve or a collection.
    for (ZMGUID type : {GUID_2DCURVE, GUID_OBJECTARRAY, GUID_FLOAT}) {
        // An ordinary parameter of the given type is saved to get a chunk with a value section,
        // which is then loaded into a variable parameter.
        ZMParameter *holder = m_Params.Make<ZMParameter>(type);
        std::unique_ptr<ZMStateChunk> chunk(holder->Save(nullptr, 0));
        // The holder goes before its chunk is read, so the chunk must not depend on it.
        m_Params.Context().DestroyObject(holder);
        for (const char *name : {kCount, "No/Such/Variable"}) {
            SCOPED_TRACE(name);
            ZMParameterVariable *loaded = m_Params.Make<ZMParameterVariable>(ZMGUID(), name);
            // Covers a parameter that is already bound when it loads; the other name belongs to no
            // variable and stays unbound.
            if (name == kCount) {
                ASSERT_EQ(loaded->SetVariable(kCount), ZMERR_OK);
            }
            // Taken after the binding. Loading must leave this type alone, whatever type the
            // holder had.
            ZMGUID before = loaded->GetGUID();
            m_Count = 5;
            ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
            EXPECT_EQ(loaded->GetGUID(), before);
            EXPECT_EQ(m_Count, 5) << "the variable keeps its value";
            m_Params.Context().DestroyObject(loaded);
        }
    }
}

// Types whose values are objects keep them in the parameter itself, never in
// the variable, and the parameter releases them (the sanitizer run checks
// the release).
TEST_F(ParameterVariableTest, ObjectValuedTypesNeverWriteIntoTheVariable) {
    const ZMGUID kHeldTypes[] = {GUID_2DCURVE, GUID_OBJECTARRAY, GUID_COPYDEPENDENCIES,
                                 GUID_DELETEDEPENDENCIES, GUID_STATECHUNK};
    for (ZMGUID type : kHeldTypes) {
        // Both states matter: a bound parameter could write into the variable, while an unbound
        // one has only its own storage.
        for (BOOL bound : {FALSE, TRUE}) {
            SCOPED_TRACE(bound ? "bound" : "unbound");
            m_Count = 5;
            ZMParameterVariable *p = bound ? Bound(kCount) : m_Params.Make<ZMParameterVariable>();
            p->SetGUID(type);
            EXPECT_EQ(m_Count, 5) << "the variable keeps its value";
            void *held = nullptr;
            // The stored value is a pointer, so its bytes are copied out to be examined without
            // casting the storage. Had they gone into the variable, the count of 5 would have
            // changed.
            memcpy(&held, p->GetOwnValuePointer(), sizeof(held));
            EXPECT_NE(held, nullptr) << "the parameter holds the new value";
            // Returning to an integer makes the parameter release the held object on a type
            // change. Taking the type again and destroying the parameter covers the release at
            // destruction.
            p->SetGUID(GUID_INT);
            EXPECT_EQ(m_Count, 5);
            p->SetGUID(type);
            m_Params.Context().DestroyObject(p);
            EXPECT_EQ(m_Count, 5);
        }
    }
}

} // namespace
