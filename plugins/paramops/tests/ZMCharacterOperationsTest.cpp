/*
 * Checks the operations that answer questions about characters, body parts, animations and sprites
 * by running them on a small set of objects. The fixture builds that set, and its helpers create
 * the id operands, run an operation and return what its output holds. Outputs are first filled
 * with a marker value, because the operations differ on failure: some write 0 and others leave the
 * output alone. The tests are mostly tables of operands with their expected results, covering
 * objects of the wrong class, deleted objects and unconnected operands next to the normal ones.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMObjectArrays.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"
#include "render/entities/ZMSprite3D.h"

#include <string>
#include <vector>

namespace {

// Marks an output that was not written. It must differ from 0, which means that nothing was found,
// and from the ids of the objects the tests create.
constexpr ZM_ID kKept = 4242;

// A character of two body parts (the pelvis its root, the arm under it) and
// two keyed animations, another character, an entity outside both and a
// material, which is no entity at all.
class CharacterOperationsTest : public ParamOpTest {
protected:
    // The checks in here are EXPECT and not ASSERT, since a fatal assertion returns from its
    // function and cannot be used in a constructor.
    CharacterOperationsTest() {
        m_Hero = Make<ZMCharacter>(ZMCID_CHARACTER, "Hero");
        m_Pelvis = Make<ZMBodyPart>(ZMCID_BODYPART, "Hero Pelvis");
        m_Arm = Make<ZMBodyPart>(ZMCID_BODYPART, "Hero Left Arm");
        EXPECT_EQ(m_Hero->AddBodyPart(m_Pelvis), ZMERR_OK);
        // The arm already hangs under the pelvis when the character receives it, so it reaches the
        // character as a part below the root. The check of GetRootBodyPart further down confirms
        // that the pelvis stayed the root.
        m_Arm->SetParent(m_Pelvis);
        EXPECT_EQ(m_Hero->AddBodyPart(m_Arm), ZMERR_OK);
        m_Walk = Animation("Hero Walk", 40.0f);
        m_Run = Animation("Hero Run", 25.0f);
        // Walk goes in before Run, and later tests depend on it: a search for "Hero" must find
        // Walk, and the collection must list Walk first.
        EXPECT_EQ(m_Hero->AddAnimation(m_Walk), ZMERR_OK);
        EXPECT_EQ(m_Hero->AddAnimation(m_Run), ZMERR_OK);
        EXPECT_EQ(m_Hero->GetRootBodyPart(), m_Pelvis);

        m_Villain = Make<ZMCharacter>(ZMCID_CHARACTER, "Villain");
        m_VillainPelvis = Make<ZMBodyPart>(ZMCID_BODYPART, "Villain Pelvis");
        EXPECT_EQ(m_Villain->AddBodyPart(m_VillainPelvis), ZMERR_OK);
        // The crate and the paint also carry "Hero" in their names, so a name search given one of
        // them must fail because of its class and not for lack of a matching text.
        m_Crate = Make<ZM3dEntity>(ZMCID_3DENTITY, "Hero Crate");
        m_Paint = Make<ZMMaterial>(ZMCID_MATERIAL, "Hero Paint");
    }
    ZMKeyedAnimation *Animation(const char *iName, float iLength) {
        auto *animation = Make<ZMKeyedAnimation>(ZMCID_KEYEDANIMATION, iName);
        animation->SetLength(iLength);
        return animation;
    }
    // An id that resolved once and no longer does.
    ZMParameterLocal *DeletedId() {
        ZM3dEntity *gone = Make<ZM3dEntity>(ZMCID_3DENTITY, "Gone");
        // The parameter is made while the entity still exists, so it keeps an id that was valid.
        // Taking it after DestroyObject would read a deleted object.
        ZMParameterLocal *id = IdOf(gone);
        Context().DestroyObject(gone);
        return id;
    }
    ZMParameterLocal *Text(const char *iText) {
        ZMParameterLocal *local = NewLocal(GUID_STRING);
        local->SetStringValue(iText);
        return local;
    }
    // The object result, its output first holding kKept.
    ZM_ID Found(ZMGUID iOperation, ZMGUID iResult, ZMGUID iType1, ZMParameter *iFirst,
                ZMGUID iType2 = GUID_NONE, ZMParameter *iSecond = nullptr) {
        // A returned kKept means the operation left its output alone, and a returned 0 means that
        // it wrote 0. A caller can therefore tell the two failures apart.
        return Run<ZM_ID>(iOperation, iResult, iType1, iFirst, iType2, iSecond, kKept);
    }
    // A collection result whose output first holds three stale ids.
    std::vector<ZM_ID> Listed(ZMGUID iOperation, ZMParameter *iCharacter) {
        ZMParameterOperation *operation =
            NewOperation(iOperation, GUID_OBJECTARRAY, GUID_CHARACTER, GUID_NONE);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        // This first run has no source connected and serves to get hold of the output's array,
        // which is then filled with stale ids before the run that counts.
        XObjectArray *out = Result<XObjectArray *>(operation);
        for (int i = 0; i < 3; ++i)
            out->PushBack(kKept);
        // A null iCharacter leaves the operand without a source, which is how the unconnected case
        // is made.
        operation->GetInParameter1()->SetDirectSource(iCharacter);
        out = Result<XObjectArray *>(operation);
        // The ids are copied out because the array belongs to the operation's output.
        return std::vector<ZM_ID>(out->Begin(), out->End());
    }
    // Null maps to 0, the same value the operations give when they find nothing.
    static ZM_ID Id(ZMObject *iObject) { return iObject ? iObject->GetID() : ZM_ID(0); }

    ZMCharacter *m_Hero = nullptr;
    ZMBodyPart *m_Pelvis = nullptr;
    ZMBodyPart *m_Arm = nullptr;
    ZMKeyedAnimation *m_Walk = nullptr;
    ZMKeyedAnimation *m_Run = nullptr;
    ZMCharacter *m_Villain = nullptr;
    ZMBodyPart *m_VillainPelvis = nullptr;
    ZM3dEntity *m_Crate = nullptr;
    ZMMaterial *m_Paint = nullptr;
};

// This operation writes 0 on failure, so no case expects kKept. The operand type also varies: a
// body part must lead to its character when it is passed as a plain entity too.
TEST_F(CharacterOperationsTest, TheCharacterOfABodyPartOrOfItself) {
    ZMBodyPart *loose = Make<ZMBodyPart>(ZMCID_BODYPART, "Loose");
    const struct {
        const char *what;
        ZMGUID type;
        ZMParameter *operand;
        ZM_ID expected;
    } cases[] = {
        {"root body part", GUID_BODYPART, IdOf(m_Pelvis), Id(m_Hero)},
        {"body part under the root", GUID_3DENTITY, IdOf(m_Arm), Id(m_Hero)},
        {"other character's part", GUID_BODYPART, IdOf(m_VillainPelvis), Id(m_Villain)},
        {"a character", GUID_CHARACTER, IdOf(m_Hero), Id(m_Hero)},
        {"a body part of no character", GUID_BODYPART, IdOf(loose), 0},
        {"a plain entity", GUID_3DENTITY, IdOf(m_Crate), 0},
        {"not an entity", GUID_3DENTITY, IdOf(m_Paint), 0},
        {"deleted", GUID_3DENTITY, DeletedId(), 0},
        {"unconnected", GUID_3DENTITY, nullptr, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Found(ZM_OP_GETCHARACTER, GUID_CHARACTER, c.type, c.operand), c.expected) << c.what;
}

TEST_F(CharacterOperationsTest, TheRootBodyPart) {
    ZMCharacter *empty = Make<ZMCharacter>(ZMCID_CHARACTER, "Empty");
    EXPECT_EQ(Found(ZM_OP_GETROOT, GUID_3DENTITY, GUID_CHARACTER, IdOf(m_Hero)), Id(m_Pelvis));
    EXPECT_EQ(Found(ZM_OP_GETROOT, GUID_BODYPART, GUID_CHARACTER, IdOf(m_Villain)), Id(m_VillainPelvis))
        << "an output of a derived type";
    EXPECT_EQ(Found(ZM_OP_GETROOT, GUID_3DENTITY, GUID_CHARACTER, IdOf(empty)), 0u);
    // The operand is declared as a character but holds the id of a body part, so the class of the
    // object itself has to decide, not the declared type.
    EXPECT_EQ(Found(ZM_OP_GETROOT, GUID_3DENTITY, GUID_CHARACTER, IdOf(m_Pelvis)), 0u) << "not a character";
    EXPECT_EQ(Found(ZM_OP_GETROOT, GUID_3DENTITY, GUID_CHARACTER, DeletedId()), 0u);
}

// Names match when they hold the text; the first in the character's order wins.
TEST_F(CharacterOperationsTest, BodyPartsAndAnimationsByName) {
    // The texts cover a match inside the name ("lvis"), a difference in case ("arm") and a text
    // that two parts share ("Hero", where the pelvis comes first). "Villain" fits a part of the
    // other character and must not be found from this one. Failures expect kKept here, not 0.
    const struct {
        ZMGUID operation, result;
        ZMParameter *character;
        const char *text;
        ZM_ID expected;
    } cases[] = {
        {ZM_OP_GETBODYPART, GUID_BODYPART, IdOf(m_Hero), "Arm", Id(m_Arm)},
        {ZM_OP_GETBODYPART, GUID_BODYPART, IdOf(m_Hero), "lvis", Id(m_Pelvis)},
        {ZM_OP_GETBODYPART, GUID_BODYPART, IdOf(m_Hero), "Hero", Id(m_Pelvis)},
        {ZM_OP_GETBODYPART, GUID_BODYPART, IdOf(m_Hero), "arm", kKept},
        {ZM_OP_GETBODYPART, GUID_BODYPART, IdOf(m_Hero), "Villain", kKept},
        {ZM_OP_GETBODYPART, GUID_BODYPART, IdOf(m_Hero), nullptr, kKept},
        {ZM_OP_GETBODYPART, GUID_BODYPART, IdOf(m_Crate), "Hero", kKept},
        {ZM_OP_GETBODYPART, GUID_BODYPART, DeletedId(), "Hero", kKept},
        {ZM_OP_GETANIMATION, GUID_ANIMATION, IdOf(m_Hero), "Run", Id(m_Run)},
        {ZM_OP_GETANIMATION, GUID_ANIMATION, IdOf(m_Hero), "Hero", Id(m_Walk)},
        {ZM_OP_GETANIMATION, GUID_ANIMATION, IdOf(m_Hero), "Jump", kKept},
        {ZM_OP_GETANIMATION, GUID_ANIMATION, IdOf(m_Villain), "Hero", kKept},
        {ZM_OP_GETANIMATION, GUID_ANIMATION, IdOf(m_Hero), nullptr, kKept},
        {ZM_OP_GETANIMATION, GUID_ANIMATION, IdOf(m_Paint), "Hero", kKept},
    };
    for (const auto &c : cases) {
        // A null text gives a null source and so an unconnected second operand, which is a
        // different case from an empty text.
        ZMParameter *text = c.text ? Text(c.text) : nullptr;
        EXPECT_EQ(Found(c.operation, c.result, GUID_CHARACTER, c.character, GUID_STRING, text), c.expected)
            << Manager()->OperationGuidToName(c.operation) << " " << (c.text ? c.text : "unconnected");
    }
}

TEST_F(CharacterOperationsTest, CollectionsOfBodyPartsAndAnimationsReplaceTheOutput) {
    // The expected content when the operand is no character: the three ids planted by Listed must
    // survive, so the array may not be cleared before the character is found.
    const std::vector<ZM_ID> stale(3, kKept);
    EXPECT_EQ(Listed(ZM_OP_GETBODYPARTS, IdOf(m_Hero)), (std::vector<ZM_ID>{Id(m_Pelvis), Id(m_Arm)}));
    EXPECT_EQ(Listed(ZM_OP_GETANIMATION, IdOf(m_Hero)), (std::vector<ZM_ID>{Id(m_Walk), Id(m_Run)}));
    EXPECT_EQ(Listed(ZM_OP_GETBODYPARTS, IdOf(m_Villain)), std::vector<ZM_ID>{Id(m_VillainPelvis)});
    // A character without animations does clear the array, unlike an operand that is no character.
    EXPECT_EQ(Listed(ZM_OP_GETANIMATION, IdOf(m_Villain)), std::vector<ZM_ID>{});
    for (ZMGUID operation : {ZM_OP_GETBODYPARTS, ZM_OP_GETANIMATION}) {
        EXPECT_EQ(Listed(operation, IdOf(m_Crate)), stale) << "not a character";
        EXPECT_EQ(Listed(operation, DeletedId()), stale);
        EXPECT_EQ(Listed(operation, nullptr), stale);
    }
    // Fatal on failure because the next line is meaningless if the arm is still there. That line
    // shows the collection follows the character's present parts.
    ASSERT_EQ(m_Hero->RemoveBodyPart(m_Arm), ZMERR_OK);
    EXPECT_EQ(Listed(ZM_OP_GETBODYPARTS, IdOf(m_Hero)), std::vector<ZM_ID>{Id(m_Pelvis)});
}

// Only exactly a body part, and exactly the character that owns it, count.
TEST_F(CharacterOperationsTest, IsBodyPartOfNeedsThePartOfThatCharacter) {
    // Neither 0 nor 1, so an output left alone cannot pass for an answer.
    constexpr int kLeft = 7;
    // Two kinds of failure are kept apart. An existing object of the wrong class or the wrong
    // owner is answered with 0, while an operand that leads to no object leaves the output at
    // kLeft.
    const struct {
        const char *what;
        ZMParameter *part;
        ZMParameter *character;
        int expected;
    } cases[] = {
        {"the root", IdOf(m_Pelvis), IdOf(m_Hero), 1},
        {"a part under the root", IdOf(m_Arm), IdOf(m_Hero), 1},
        {"another character's part", IdOf(m_VillainPelvis), IdOf(m_Hero), 0},
        {"the part against another character", IdOf(m_Pelvis), IdOf(m_Villain), 0},
        {"a character as the part", IdOf(m_Hero), IdOf(m_Hero), 0},
        {"a plain entity as the part", IdOf(m_Crate), IdOf(m_Hero), 0},
        {"a body part as the character", IdOf(m_Arm), IdOf(m_Pelvis), 0},
        {"the part deleted", DeletedId(), IdOf(m_Hero), kLeft},
        {"the character deleted", IdOf(m_Pelvis), DeletedId(), kLeft},
        {"the character unconnected", IdOf(m_Pelvis), nullptr, kLeft},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Run<int>(ZM_OP_ISBODYPARTOF, GUID_BOOL, GUID_BODYPART, c.part, GUID_CHARACTER, c.character,
                           kLeft),
                  c.expected)
            << c.what;
}

TEST_F(CharacterOperationsTest, TheLengthOfAnAnimation) {
    // A negative value that none of the animations has as its length, so an unwritten output
    // shows.
    constexpr float kLeft = -77.0f;
    // Its class is ZMObjectAnimation, not ZMKeyedAnimation, so the length query must leave the
    // output alone even though the name says nothing of the difference.
    auto *objectAnimation = Make<ZMObjectAnimation>(ZMCID_OBJECTANIMATION, "Hero Crate Spin");
    const struct {
        const char *what;
        ZMParameter *animation;
        float expected;
    } cases[] = {
        {"walk", IdOf(m_Walk), 40.0f},
        {"run", IdOf(m_Run), 25.0f},
        {"an object animation is no animation", IdOf(objectAnimation), kLeft},
        {"a character", IdOf(m_Hero), kLeft},
        {"deleted", DeletedId(), kLeft},
        {"unconnected", nullptr, kLeft},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            Run<float>(ZM_OP_GETLENGTH, GUID_FLOAT, GUID_ANIMATION, c.animation, GUID_NONE, nullptr, kLeft),
            c.expected)
            << c.what;
    // The length is changed after it was read once, so the operation must ask the animation again.
    // 12.5 is exact in binary, which allows the exact comparison.
    m_Walk->SetLength(12.5f);
    EXPECT_EQ(Run<float>(ZM_OP_GETLENGTH, GUID_FLOAT, GUID_ANIMATION, IdOf(m_Walk)), 12.5f);
}

// A 3D sprite's scale is its size, whatever its matrix; other entities give
// their own scale, not the one their parents add.
TEST_F(CharacterOperationsTest, SpritesGiveTheirMaterialAndTheirSizeAsScale) {
    auto *sprite = Make<ZMSprite3D>(ZMCID_SPRITE3D, "Flare");
    sprite->SetSize(Yx2DVector(4.0f, 6.0f));
    // The scale is set to something other than the size on purpose: a result of (5, 5, 5) would
    // show that the matrix was read instead of the size. The expected value is (4, 6, 0), with no
    // depth.
    sprite->SetScale(5.0f, 5.0f, 5.0f);
    sprite->SetMaterial(m_Paint);
    // Gets neither a size nor a material, so it shows the defaults: a scale of (2, 2, 0) and a
    // material of 0.
    auto *bare = Make<ZMSprite3D>(ZMCID_SPRITE3D, "Bare");
    ZM3dEntity *parent = Make<ZM3dEntity>(ZMCID_3DENTITY, "Parent");
    parent->SetScale(10.0f, 10.0f, 10.0f);
    // With the parent's factor of 10 included, the crate's scale would read (20, 30, 40). The
    // expected (2, 3, 4) proves that its own scale is returned.
    m_Crate->SetParent(parent);
    m_Crate->SetScale(2.0f, 3.0f, 4.0f);

    const YxVector kLeft(-7.0f, -7.0f, -7.0f);
    const struct {
        const char *what;
        ZMGUID type;
        ZMParameter *entity;
        YxVector expected;
    } scales[] = {
        {"sprite", GUID_SPRITE3D, IdOf(sprite), YxVector(4.0f, 6.0f, 0.0f)},
        {"sprite as an entity", GUID_3DENTITY, IdOf(sprite), YxVector(4.0f, 6.0f, 0.0f)},
        {"default sprite", GUID_SPRITE3D, IdOf(bare), YxVector(2.0f, 2.0f, 0.0f)},
        {"entity under a scaled parent", GUID_3DENTITY, IdOf(m_Crate), YxVector(2.0f, 3.0f, 4.0f)},
        {"body part", GUID_BODYPART, IdOf(m_Arm), YxVector(1.0f, 1.0f, 1.0f)},
        {"not an entity", GUID_3DENTITY, IdOf(m_Paint), kLeft},
        {"deleted", GUID_3DENTITY, DeletedId(), kLeft},
        {"unconnected", GUID_3DENTITY, nullptr, kLeft},
    };
    for (const auto &c : scales) {
        YxVector scale =
            Run<YxVector>(ZM_OP_GETSCALE, GUID_VECTOR, c.type, c.entity, GUID_NONE, nullptr, kLeft);
        // Compared component by component with a small tolerance, so rounding is accepted and a
        // failure names its axis.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(scale[i], c.expected[i], 1e-5f) << c.what << " component " << i;
    }

    // The material query writes 0 for a wrong or deleted object, whereas the scale query above
    // keeps the output in the same situations.
    EXPECT_EQ(Found(ZM_OP_GETMATERIAL, GUID_MATERIAL, GUID_SPRITE3D, IdOf(sprite)), Id(m_Paint));
    EXPECT_EQ(Found(ZM_OP_GETMATERIAL, GUID_MATERIAL, GUID_SPRITE3D, IdOf(bare)), 0u);
    EXPECT_EQ(Found(ZM_OP_GETMATERIAL, GUID_MATERIAL, GUID_SPRITE3D, IdOf(m_Crate)), 0u) << "not a sprite";
    EXPECT_EQ(Found(ZM_OP_GETMATERIAL, GUID_MATERIAL, GUID_SPRITE3D, DeletedId()), 0u);
}

} // namespace
