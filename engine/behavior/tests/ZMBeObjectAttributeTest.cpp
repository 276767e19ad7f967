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

namespace {

// Behavioral objects whose attributes hold values in the behavior library's parameters.
class BeObjectAttributes : public ::testing::Test {
protected:
    BeObjectAttributes() {
        ZMClassRegisterOf<ZMSceneObject>(ZMCID_OBJECT);
        ZMClassRegisterOf<ZMBeObject>(ZMCID_SCENEOBJECT);
        ZMClassRegisterOf<ZMScene>(ZMCID_BEOBJECT);
        ZMClassRegisterOf<ZMGroup>(ZMCID_BEOBJECT);
        ZMUpdateClassHierarchy();
        m_Attributes = m_Params.Context().GetAttributeManager();
    }

    ZMBeObject *Make(ZMDWORD iOptions = 0) {
        return static_cast<ZMBeObject *>(m_Params.Context().CreateObject(ZMCID_BEOBJECT, nullptr, iOptions));
    }
    int Register(const char *iName, ZMGUID iType, const char *iDefault = nullptr) {
        int type = m_Attributes->RegisterAttributeType(iName, iType, ZMCID_BEOBJECT);
        m_Attributes->SetAttributeDefaultValue(type, iDefault);
        return type;
    }
    static ZMParameter *Value(ZMBeObject *iObject, int iType) {
        return static_cast<ZMParameter *>(iObject->GetAttributeParameter(iType));
    }
    static std::string Text(ZMParameter *iParameter) {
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
    ZM_ID value = Value(object, speed)->GetID();
    EXPECT_EQ(object->RemoveAttribute(speed), 1);
    EXPECT_EQ(m_Params.Context().GetObject(value), nullptr);
    object->SetAttribute(speed);
    value = Value(object, speed)->GetID();
    object->RemoveAllAttributes();
    EXPECT_EQ(m_Params.Context().GetObject(value), nullptr);
    // A destroyed object takes its values along, as dependencies.
    object->SetAttribute(speed);
    value = Value(object, speed)->GetID();
    m_Params.Context().DestroyObject(object);
    EXPECT_EQ(m_Params.Context().GetObject(value), nullptr);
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
    EXPECT_EQ(Value(level, quit), nullptr);
}

TEST_F(BeObjectAttributes, CopiedAttributesCarryTheValue) {
    int speed = Register("Speed", GUID_FLOAT, "1");
    ZMBeObject *source = Make(), *target = Make();
    source->SetAttribute(speed);
    Value(source, speed)->SetStringValue("4.25");
    ASSERT_EQ(ZMCopyAttributes(source, target), ZMERR_OK);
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
    Value(object, speed)->SetStringValue("9");
    object->RemoveAttribute(label);
    ASSERT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(Text(Value(object, speed)), "2.5");
    ASSERT_NE(Value(object, label), nullptr);
    EXPECT_EQ(Text(Value(object, label)), "hero");
    // A type whose parameter type changed meanwhile retypes the restored value.
    object->RemoveAttribute(speed);
    m_Attributes->UnregisterAttributeType(speed);
    ASSERT_EQ(m_Attributes->RegisterAttributeType("Speed", GUID_INT, ZMCID_BEOBJECT), speed);
    ASSERT_EQ(object->Load(chunk.get(), nullptr), ZMERR_OK);
    ASSERT_NE(Value(object, speed), nullptr);
    EXPECT_EQ(Value(object, speed)->GetGUID(), GUID_INT);
}

} // namespace
