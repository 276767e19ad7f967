/*
 * Checks that attributes set on behavioral objects get, keep, copy, save and lose the parameters
 * that hold their values. The fixture registers the class hierarchy and borrows the attribute
 * manager of the test context; tests register a type, set it on an object and look at the
 * resulting parameter. Saved states are covered in three forms: the object's own Save, an older
 * attribute block under identifier 0x10, and a hand-written block under 0x11. The older block is
 * also fed in damaged, where the load must keep what it read and report the rest on the console.
 */
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Behavioral objects whose attributes hold values in the behavior library's parameters.
class BeObjectAttributes : public ::testing::Test {
protected:
    // Each class is registered under its parent's class id, and the hierarchy is updated only
    // after the last registration so that it covers them all. Attribute types name a compatible
    // class, so the parent chain has to be in place before a test sets an attribute.
    BeObjectAttributes() {
        ZMClassRegisterOf<ZMSceneObject>(ZMCID_OBJECT);
        ZMClassRegisterOf<ZMBeObject>(ZMCID_SCENEOBJECT);
        ZMClassRegisterOf<ZMScene>(ZMCID_BEOBJECT);
        ZMClassRegisterOf<ZMGroup>(ZMCID_BEOBJECT);
        ZMUpdateClassHierarchy();
        m_Attributes = m_Params.Context().GetAttributeManager();
    }

    // The object is created in the context and looked up there by id; tests end its life through
    // DestroyObject or leave it to the fixture. iOptions takes creation flags such as
    // ZM_CREATION_DYNAMIC.
    ZMBeObject *Make(ZMDWORD iOptions = 0) {
        return static_cast<ZMBeObject *>(m_Params.Context().CreateObject(ZMCID_BEOBJECT, nullptr, iOptions));
    }
    // Returns the index of the type, which the other calls use to name the attribute. Without
    // iDefault the default is set to null, and the value parameter is still made.
    int Register(const char *iName, ZMGUID iType, const char *iDefault = nullptr) {
        int type = m_Attributes->RegisterAttributeType(iName, iType, ZMCID_BEOBJECT);
        m_Attributes->SetAttributeDefaultValue(type, iDefault);
        return type;
    }
    // The cast is unchecked, and the result is null for an attribute that has no value. Tests that
    // must rule out a non-parameter object therefore compare GetAttributeParameter itself before
    // they use this.
    static ZMParameter *Value(ZMBeObject *iObject, int iType) {
        return static_cast<ZMParameter *>(iObject->GetAttributeParameter(iType));
    }
    static std::string Text(ZMParameter *iParameter) {
        // The buffer starts as an empty string, so a parameter that writes nothing reads as empty.
        // Values used with this helper have to fit in 256 characters with their terminator.
        char text[256] = "";
        iParameter->GetStringValue(text);
        return text;
    }

    ZMTestParameterContext m_Params;
    ZMAttributeManager *m_Attributes;
};

TEST_F(BeObjectAttributes, AValueParameterIsMadeWithTheDefault) {
    int speed = Register("Speed", GUID_FLOAT, "1.5");
    EXPECT_EQ(m_Attributes->GetAttributeParameterType(speed), m_Params.Manager()->GuidToType(GUID_FLOAT));
    ZMBeObject *object = Make();
    ASSERT_EQ(object->SetAttribute(speed), 1);
    ZMParameter *value = Value(object, speed);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetClassID(), ZMCID_PARAMETEROUT);
    EXPECT_EQ(value->GetGUID(), GUID_FLOAT);
    EXPECT_EQ(value->GetOwner(), object);
    EXPECT_EQ(value->GetName(), nullptr);
    EXPECT_FALSE(value->IsDynamic());
    EXPECT_EQ(Text(value), "1.5");
    EXPECT_EQ(object->GetAttributeParameterByIndex(0), value);
    // A dynamic object's values are dynamic.
    ZMBeObject *dynamic = Make(ZM_CREATION_DYNAMIC);
    dynamic->SetAttribute(speed);
    EXPECT_TRUE(Value(dynamic, speed)->IsDynamic());
}

TEST_F(BeObjectAttributes, AnExistingParameterIsTakenAsTheValue) {
    int speed = Register("Speed", GUID_FLOAT);
    ZMParameterOut *given = m_Params.Make<ZMParameterOut>(GUID_FLOAT, "given");
    ZMBeObject *object = Make();
    // The second argument is the id of the parameter to use. The attribute then holds that very
    // parameter, not a copy of it.
    object->SetAttribute(speed, given->GetID());
    EXPECT_EQ(Value(object, speed), given);
    // An id that names no object gets a new parameter.
    ZMBeObject *other = Make();
    other->SetAttribute(speed, 9999);
    ASSERT_NE(Value(other, speed), nullptr);
    EXPECT_NE(Value(other, speed)->GetID(), 9999u);
}

TEST_F(BeObjectAttributes, RemovingAnAttributeDestroysItsValue) {
    int speed = Register("Speed", GUID_FLOAT);
    ZMBeObject *object = Make();
    object->SetAttribute(speed);
    // The id is kept instead of the pointer, because the parameter is gone after the removal and
    // only a lookup by id can still be asked about it.
    ZM_ID value = Value(object, speed)->GetID();
    EXPECT_EQ(object->RemoveAttribute(speed), 1);
    EXPECT_EQ(m_Params.Context().GetObject(value), nullptr);
    // Setting the attribute again makes a new parameter, so the id is read afresh before
    // RemoveAllAttributes is checked in the same way.
    object->SetAttribute(speed);
    value = Value(object, speed)->GetID();
    object->RemoveAllAttributes();
    EXPECT_EQ(m_Params.Context().GetObject(value), nullptr);
    // A destroyed object takes its values along, as dependencies.
    object->SetAttribute(speed);
    value = Value(object, speed)->GetID();
    m_Params.Context().DestroyObject(object);
    EXPECT_EQ(m_Params.Context().GetObject(value), nullptr);
    // The manager's list of objects that carry the attribute must also forget the destroyed
    // object, or it would keep a pointer to freed memory.
    EXPECT_EQ(m_Attributes->GetGlobalAttributeListPtr(speed).Size(), 0);
}

TEST_F(BeObjectAttributes, PlayerAttributesGetTheirDefaults) {
    m_Params.Context().RegisterPlayerAttributes();
    ZMBeObject *level = Make();
    int bpp = m_Attributes->GetAttributeTypeByName("Fullscreen Bpp");
    int windowed = m_Attributes->GetAttributeTypeByName("Windowed Resolution");
    int quit = m_Attributes->GetAttributeTypeByName("Quit");
    level->SetAttribute(bpp);
    level->SetAttribute(windowed);
    level->SetAttribute(quit);
    EXPECT_EQ(Text(Value(level, bpp)), "32");
    EXPECT_EQ(Text(Value(level, windowed)), "640,480");
    EXPECT_TRUE(level->HasAttribute(quit));
    // An attribute can be present without a value: this type has no parameter, so HasAttribute is
    // true while the parameter is null.
    EXPECT_EQ(Value(level, quit), nullptr);
}

TEST_F(BeObjectAttributes, CopiedAttributesCarryTheValue) {
    int speed = Register("Speed", GUID_FLOAT, "1");
    ZMBeObject *source = Make(), *target = Make();
    source->SetAttribute(speed);
    // 4.25 differs from the default of 1, so the checks can tell a copied value from a parameter
    // freshly made with the default.
    Value(source, speed)->SetStringValue("4.25");
    ASSERT_EQ(ZMCopyAttributes(source, target), ZMERR_OK);
    // The two objects must not share one parameter, since removing the attribute from either would
    // destroy the value of the other.
    EXPECT_NE(Value(target, speed), Value(source, speed));
    EXPECT_EQ(Text(Value(target, speed)), "4.25");
    // A copy of the object copies its value parameter.
    ZMBeObject *copy = static_cast<ZMBeObject *>(m_Params.Context().CopyObject(source));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(Value(copy, speed), nullptr);
    EXPECT_NE(Value(copy, speed), Value(source, speed));
    EXPECT_EQ(Text(Value(copy, speed)), "4.25");
}

// An object's state saved without a file (an initial value) brings its
// attribute values back.
TEST_F(BeObjectAttributes, ValuesComeBackFromTheirSavedStates) {
    int speed = Register("Speed", GUID_FLOAT, "1");
    int label = Register("Label", GUID_STRING, "none");
    ZMBeObject *object = Make();
    object->SetAttribute(speed);
    object->SetAttribute(label);
    Value(object, speed)->SetStringValue("2.5");
    Value(object, label)->SetStringValue("hero");
    std::unique_ptr<ZMStateChunk> chunk(object->Save(nullptr, 0xFF0));
    // After the save one value is changed and the other attribute removed, so the load has to
    // overwrite an existing value in one case and recreate the attribute in the other.
    Value(object, speed)->SetStringValue("9");
    object->RemoveAttribute(label);
    ASSERT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(Text(Value(object, speed)), "2.5");
    ASSERT_NE(Value(object, label), nullptr);
    EXPECT_EQ(Text(Value(object, label)), "hero");
    // A type whose parameter type changed meanwhile retypes the restored value.
    object->RemoveAttribute(speed);
    m_Attributes->UnregisterAttributeType(speed);
    // The freed index must be handed out again. The saved state then meets a type with the same
    // index but GUID_INT instead of GUID_FLOAT, and the restored value has to follow the type as
    // registered now.
    ASSERT_EQ(m_Attributes->RegisterAttributeType("Speed", GUID_INT, ZMCID_BEOBJECT), speed);
    // The same chunk is loaded a second time, so a load must leave it readable from its start.
    ASSERT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_NE(Value(object, speed), nullptr);
    EXPECT_EQ(Value(object, speed)->GetGUID(), GUID_INT);
}

// A chunk of an earlier engine: its attributes under identifier 0x10, each
// record naming its attribute, category, parameter type and value.
struct OldRecord {
    ZM_CLASSID compatible;
    const char *name;
    const char *category;
    ZMGUID type;
    ZM_ID parameter;
};

// iCount is written as given and is not derived from iRecords, so the caller has to keep the two
// in step for a well-formed block.
std::unique_ptr<ZMStateChunk> OldAttributeChunk(const std::vector<OldRecord> &iRecords, BOOL iClasses,
                                                int iCount) {
    std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_BEOBJECT, nullptr));
    chunk->StartWrite();
    chunk->WriteIdentifier(0x10);
    chunk->WriteInt(iCount);
    for (const OldRecord &record : iRecords) {
        // The two layouts differ only by this leading int in each record. Nothing else written
        // here tells them apart, so the loader has to work out the layout from the records
        // themselves.
        if (iClasses)
            chunk->WriteInt(record.compatible);
        chunk->WriteString(record.name);
        chunk->WriteString(record.category);
        chunk->WriteGuid(record.type);
        chunk->WriteObjectID(record.parameter);
    }
    chunk->CloseChunk();
    return chunk;
}

TEST_F(BeObjectAttributes, TheOlderAttributeBlockRegistersAndSetsItsAttributes) {
    for (BOOL classes : {TRUE, FALSE}) {
        SCOPED_TRACE(classes ? "with class ids" : "without class ids");
        // Both passes run in one context. Clearing the types first makes \"Tag\" and \"Floor\" new
        // again in the second pass, and \"Speed\" has to be registered after it.
        m_Attributes->PreClearAll();
        int speed = Register("Speed", GUID_FLOAT);
        ZMParameterOut *given = m_Params.Make<ZMParameterOut>(GUID_FLOAT, "given");
        ZMBeObject *notAParameter = Make();
        // The records cover three cases: a type already registered with a real parameter, a new
        // type without a value, and a new type whose reference leads to an object that is not a
        // parameter.
        const std::vector<OldRecord> records = {
            {ZMCID_BEOBJECT, "Speed", "Motion", GUID_FLOAT, given->GetID()},
            {ZMCID_BEOBJECT, "Tag", "Markers", ZMGUID(), 0},
            {ZMCID_SCENEOBJECT, "Floor", "", GUID_FLOAT, notAParameter->GetID()},
        };
        std::unique_ptr<ZMStateChunk> chunk = OldAttributeChunk(records, classes, 3);
        ZMBeObject *object = Make();
        ASSERT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
        // A well-formed block in either layout must load without a console message; a wrong guess
        // of the layout would show up here.
        EXPECT_TRUE(m_Params.Context().GetConsoleTexts().empty());
        ASSERT_EQ(object->GetAttributeCount(), 3);
        // A known type keeps its index, flags and category.
        EXPECT_EQ(m_Attributes->GetAttributeTypeByName("Speed"), speed);
        EXPECT_EQ(m_Attributes->GetAttributeFlags(speed), ZMDWORD(ZM_ATTRIBUTE_COMPOSITION));
        // The record places \"Speed\" in \"Motion\", but a type that is already registered wins
        // over the file, so it stays without a category (-1).
        EXPECT_EQ(m_Attributes->GetAttributeCategory(speed), -1);
        EXPECT_EQ(Value(object, speed), given);
        // A new one is the file's, in its category.
        int tag = m_Attributes->GetAttributeTypeByName("Tag");
        ASSERT_GE(tag, 0);
        EXPECT_TRUE(object->HasAttribute(tag));
        EXPECT_EQ(m_Attributes->GetAttributeFlags(tag), 0x13u);
        ASSERT_NE(m_Attributes->GetAttributeCategoryName(tag), nullptr);
        EXPECT_STREQ(m_Attributes->GetAttributeCategoryName(tag), "Markers");
        EXPECT_EQ(m_Attributes->GetCategoryFlagsByName("Markers"), 0x13u);
        EXPECT_EQ(Value(object, tag), nullptr);
        // The class of compatible objects comes from the record when it has
        // one; a reference to anything but a parameter gets a value of its own.
        int floor = m_Attributes->GetAttributeTypeByName("Floor");
        EXPECT_EQ(m_Attributes->GetAttributeCompatibleClassId(floor),
                  classes ? ZMCID_SCENEOBJECT : ZMCID_BEOBJECT);
        EXPECT_EQ(m_Attributes->GetAttributeCategory(floor), -1);
        ASSERT_NE(Value(object, floor), nullptr);
        EXPECT_NE(object->GetAttributeParameter(floor), notAParameter);
        EXPECT_EQ(Value(object, floor)->GetGUID(), GUID_FLOAT);
    }
}

TEST_F(BeObjectAttributes, ADamagedOlderAttributeBlockIsReportedAndEndsWhereItBreaks) {
    // This one complete record opens the block in each case, so the cases differ only in the count
    // and in what follows the record.
    const OldRecord tag{ZMCID_BEOBJECT, "Tag", "", ZMGUID(), 0};
    struct Case {
        const char *what;
        int count;
        // A second record that runs past the end of the block.
        bool truncated;
        int attributes;
    };
    // A count of 1000 or -1 is rejected before any record is read, so even the good first record
    // gives no attribute. With a count of 2 the first record is read and kept, and the second one
    // breaks, which leaves 1.
    const Case cases[] = {
        {"a count beyond the block", 1000, false, 0},
        {"a negative count", -1, false, 0},
        {"a record that stops short", 2, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_Attributes->PreClearAll();
        // The console is emptied for each case, since the check below wants exactly one message,
        // not one per record or those of earlier cases.
        m_Params.Context().ClearConsole();
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_BEOBJECT, nullptr));
        chunk->StartWrite();
        chunk->WriteIdentifier(0x10);
        chunk->WriteInt(c.count);
        chunk->WriteString(tag.name);
        chunk->WriteString(tag.category);
        chunk->WriteGuid(tag.type);
        chunk->WriteObjectID(tag.parameter);
        if (c.truncated) {
            // A name of 8 bytes, then a category of 40 of which the block holds 12.
            chunk->WriteInt(8);
            chunk->WriteDword(0x656E6F4E);
            chunk->WriteDword(0x656E6F4E);
            chunk->WriteInt(40);
            for (int i = 0; i < 3; ++i)
                chunk->WriteDword(0);
            // Another section follows the broken record. The category lacks 28 of its 40 bytes and
            // the 48 bytes written here would supply them, so the loader must stop at the end of
            // the block and not merely at the end of the chunk.
            chunk->WriteIdentifier(0x400);
            for (int i = 0; i < 12; ++i)
                chunk->WriteDword(0);
        }
        chunk->CloseChunk();
        ZMBeObject *object =
            static_cast<ZMBeObject *>(m_Params.Context().CreateObject(ZMCID_BEOBJECT, "Old"));
        // The load as a whole still succeeds: damage in this block is told only through the
        // console, under the object's name.
        ASSERT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
        EXPECT_EQ(object->GetAttributeCount(), c.attributes);
        // The type is registered only when its record was read, so a rejected count leaves no
        // trace in the manager either.
        EXPECT_EQ(m_Attributes->GetAttributeTypeByName("Tag") >= 0, c.attributes > 0);
        EXPECT_EQ(m_Params.Context().GetConsoleTexts(),
                  (std::vector<std::string>{"Load:Old :Invalid Attribute Data"}));
    }
}

TEST_F(BeObjectAttributes, ASavedReferenceToSomethingElseThanAParameterIsNoValue) {
    int speed = Register("Speed", GUID_FLOAT);
    ZMBeObject *notAParameter = Make();
    std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_BEOBJECT, nullptr));
    chunk->StartWrite();
    // This layout uses parallel sequences with one entry per attribute: the parameter's id, its
    // saved sub-chunk (none here) and the attribute type under the manager's GUID. Their lengths
    // have to agree.
    chunk->WriteIdentifier(0x11);
    chunk->StartObjectIDSequence(1);
    chunk->WriteObjectIDSequence(notAParameter->GetID());
    chunk->StartSubChunkSequence(1);
    chunk->WriteSubChunkSequence(nullptr);
    chunk->StartManagerSequence(ZM_ATTRIBUTEMANAGER_GUID, 1);
    chunk->WriteManagerSequence(speed);
    chunk->CloseChunk();
    ZMBeObject *object = Make();
    ASSERT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_TRUE(object->HasAttribute(speed));
    // The saved id leads to a plain object. Accepting it would let later code treat that object as
    // a parameter, so the attribute must get a new one of the type's own GUID.
    EXPECT_NE(object->GetAttributeParameter(speed), notAParameter);
    ASSERT_NE(Value(object, speed), nullptr);
    EXPECT_EQ(Value(object, speed)->GetGUID(), GUID_FLOAT);
}

} // namespace
