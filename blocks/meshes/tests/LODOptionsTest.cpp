// The text form of "LOD Options", read and written through an entity's
// attribute value.

#include "blocks/meshes/tests/MeshesFixture.h"
#include "engine/behavior/parameters/ZMParameter.h"

#include <clocale>
#include <string>

namespace {

// Checks how a block of LOD options turns into text and back. Each test writes a string through
// the parameter of the entity's attribute, then reads the result two ways: as the record the
// manager holds and as the text the parameter prints. The text is four TRUE or FALSE words and six
// numbers, joined by colons; the numbers are percentages, while the record keeps fractions, so 40
// becomes 0.4.
class LODOptionsText : public MeshesFixture {
protected:
    LODOptionsText()
        : m_Entity(LODEntity("Object", YxVector(0, 0, 10), Box("Box"))),
          m_Value(
              static_cast<ZMParameter *>(m_Entity->GetAttributeParameter(Manager()->GetAttributeType()))) {}
    LODOptions Options() { return *Manager()->GetOptions(m_Entity); }
    std::string Text() {
        char text[128] = {};
        // A null buffer asks only for the length, which counts the terminating zero; the second
        // call must report the same length while filling the buffer.
        const int size = m_Value->GetStringValue(nullptr);
        EXPECT_EQ(m_Value->GetStringValue(text), size);
        EXPECT_EQ(size, int(std::string(text).size()) + 1) << "the length with its end";
        return text;
    }

    // Declared before m_Value because members are initialised in this order and m_Value is
    // obtained from the entity.
    ZM3dEntity *m_Entity;
    ZMParameter *m_Value;
};

// The fractions are listed in the order of the six numbers in the text.
void ExpectOptions(const LODOptions &iOptions, ZMDWORD iFlags, const float (&iFractions)[6]) {
    EXPECT_EQ(iOptions.flags, iFlags);
    const float got[6] = {iOptions.screenMag, iOptions.screenMin,      iOptions.facesMag,
                          iOptions.facesMin,  iOptions.screenAlphaMag, iOptions.screenAlphaMin};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(got[i], iFractions[i]) << i;
}

TEST_F(LODOptionsText, ATextGivesItsRecordAndTheRecordTheSameText) {
    EXPECT_EQ(Text(), "FALSE:FALSE:FALSE:FALSE:40:1:100:2:10:5") << "the default record";
    const char *text = "FALSE:TRUE:FALSE:TRUE:40:1:100:3:10:5";
    ASSERT_EQ(m_Value->SetStringValue(text), ZMERR_OK);
    ExpectOptions(Options(), LOD_CHARACTERANIMATION | LOD_ALPHA, {0.4f, 0.01f, 1.0f, 0.03f, 0.1f, 0.05f});
    EXPECT_EQ(Text(), text);
    ASSERT_EQ(m_Value->SetStringValue("TRUE:FALSE:TRUE:FALSE:12.5:0.5:80:4:20:7.5"), ZMERR_OK);
    ExpectOptions(Options(), LOD_MULTIPLEMESHES | LOD_PATCHMESH, {0.125f, 0.005f, 0.8f, 0.04f, 0.2f, 0.075f});
    EXPECT_EQ(Text(), "TRUE:FALSE:TRUE:FALSE:12.5:0.5:80:4:20:7.5");
}

TEST_F(LODOptionsText, FewerThanSixNumbersLeaveTheDefaultsDividedByAHundred) {
    ASSERT_EQ(m_Value->SetStringValue("TRUE:TRUE:TRUE:TRUE:50:2"), ZMERR_OK);
    // Parsing starts from the default record, and all six values are then divided by 100, read or
    // not: the default facesMag of 1.0 ends as 0.01.
    ExpectOptions(Options(), 15, {0.5f, 0.02f, 0.01f, 0.0002f, 0.001f, 0.0005f});
    ASSERT_EQ(m_Value->SetStringValue("FALSE:FALSE:FALSE:TRUE:"), ZMERR_OK);
    // screenMag is 0.4 / 100 = 0.004, not 0.5 / 100, so nothing carries over from the previous
    // text.
    ExpectOptions(Options(), LOD_ALPHA, {0.004f, 0.0001f, 0.01f, 0.0002f, 0.001f, 0.0005f});
}

TEST_F(LODOptionsText, AnUnparsableTextLeavesTheValue) {
    ASSERT_EQ(m_Value->SetStringValue("FALSE:TRUE:FALSE:TRUE:40:1:100:3:10:5"), ZMERR_OK);
    const std::string before = Text();
    // The words are case-sensitive, and a colon must follow the fourth one even when no number
    // does.
    for (const char *text : {"", "MAYBE:TRUE:FALSE:TRUE:1:2:3:4:5:6", "TRUE:TRUE:TRUE",
                             "true:TRUE:TRUE:TRUE:1", "TRUE;TRUE:TRUE:TRUE:1"}) {
        m_Value->SetStringValue(text);
        EXPECT_EQ(Text(), before) << '"' << text << '"';
    }
}

TEST_F(LODOptionsText, NumbersUseAPointWhateverTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the returned storage.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char *comma = nullptr;
    for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (!comma && std::setlocale(LC_ALL, name))
            comma = name;
    ASSERT_EQ(m_Value->SetStringValue("FALSE:FALSE:FALSE:FALSE:12.5:0.5:80:4:20:7.5"), ZMERR_OK);
    EXPECT_EQ(Text(), "FALSE:FALSE:FALSE:FALSE:12.5:0.5:80:4:20:7.5")
        << (comma ? comma : "no comma locale here");
    EXPECT_FLOAT_EQ(Options().screenMag, 0.125f);
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
