/*
 * Checks how a body part keeps its joint limits, carries them through state chunks in the current
 * and an older layout, clamps its rotation to them and forgets a destroyed character. Limits go in
 * through SetJointLimits or Load and come out through GetJointLimits. The chunk tests either save
 * one part and load the result into another, or write the sections by hand for Load to read. The
 * objects are made in the context of the fixture's engine.
 */
#include "render/entities/ZMBodyPart.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/math/YxQuaternion.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCharacter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// gtest builds this fixture anew for each test, so the engine and its context are new too, and
// objects called "Hero" in different tests never meet. The tests hold plain pointers and leave the
// objects to the context.
class BodyParts : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    ZMBodyPart *NewPart(const char *iName = "Bone") {
        return static_cast<ZMBodyPart *>(Context().CreateObject(ZMCID_BODYPART, iName));
    }
    // The words of the body part's own section.
    static int OwnSectionSize(ZMStateChunk *iChunk) {
        // Reading has to be started before a section can be sought. The size counts bytes: the
        // tests expect 4 for a lone reference and 44 with the joint.
        iChunk->StartRead();
        return iChunk->SeekIdentifierAndReturnSize(0x04000000);
    }

    ZMTestRenderEngine m_Engine;
};

// Takes the first three elements of a row and drops the fourth. Rows 0 to 2 hold the axes and row
// 3 the position.
YxVector Row(const YxMatrix &m, int i) {
    return YxVector(m[i].x, m[i].y, m[i].z);
}

} // namespace

TEST_F(BodyParts, ANewBodyPartTurnsFreelyWithoutLimits) {
    ZMBodyPart *part = NewPart();
    EXPECT_TRUE(ZMIsChildClassOf(part, ZMCID_3DOBJECT));
    EXPECT_EQ(part->GetOwnerCharacter(), nullptr);
    EXPECT_EQ(part->GetClaimingAnimation(), nullptr);
    ZMBodyPartJoint joint;
    // Filled with 0xFF first, so that the zeros below can only come from GetJointLimits writing
    // these fields.
    memset(static_cast<void *>(&joint), 0xFF, sizeof(joint));
    part->GetJointLimits(&joint);
    EXPECT_EQ(joint.m_Flags, 7u);
    EXPECT_EQ(joint.m_Min, YxVector(0, 0, 0));
    EXPECT_EQ(joint.m_Max, YxVector(0, 0, 0));
    EXPECT_EQ(joint.m_Extra, YxVector(0, 0, 0));
}

TEST_F(BodyParts, TheJointIsSavedOnlyWhenMarkedValid) {
    ZMCharacter *character = static_cast<ZMCharacter *>(Context().CreateObject(ZMCID_CHARACTER, "Hero"));
    ZMBodyPart *part = NewPart();
    character->AddBodyPart(part);
    ZMBodyPartJoint joint;
    joint.m_Flags = 0x231;
    joint.m_Min = YxVector(-1, -2, -3);
    joint.m_Max = YxVector(1, 2, 3);
    joint.m_Extra = YxVector(4, 5, 6);
    part->SetJointLimits(&joint);
    // The caller owns the chunk that Save returns, hence the unique_ptr.
    std::unique_ptr<ZMStateChunk> plain(part->Save(nullptr, 0xFFFFFFFF));
    ASSERT_EQ(plain->GetChunkClassID(), ZMCID_BODYPART);
    EXPECT_EQ(OwnSectionSize(plain.get()), 4) << "the character reference only";

    // Setting limits does not raise this flag, so the first chunk went without them. The 40 bytes
    // it adds match 4 of flags and three vectors of 12.
    part->SetFlags(part->GetFlags() | ZM_3DENTITY_IKJOINTVALID);
    std::unique_ptr<ZMStateChunk> chunk(part->Save(nullptr, 0xFFFFFFFF));
    EXPECT_EQ(OwnSectionSize(chunk.get()), 4 + 40);
    ZMBodyPart *loaded = NewPart("Loaded");
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    ZMBodyPartJoint back;
    loaded->GetJointLimits(&back);
    EXPECT_EQ(memcmp(&back, &joint, sizeof(joint)), 0);
    EXPECT_EQ(loaded->GetOwnerCharacter(), character);
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
    std::unique_ptr<ZMStateChunk> entityOnly(part->Save(nullptr, 0x00200000));
    EXPECT_EQ(entityOnly->GetChunkClassID(), ZMCID_3DENTITY) << "none of its own flags: the entity's chunk";
}

TEST_F(BodyParts, AnOlderJointReadsItsBooleansAndVectors) {
    // The booleans come in threes, one triple for each hexadecimal digit of the flags. The first
    // of a triple does not reach the flags, the second gives 1 and the third gives 2. In the third
    // case, entry 1 gives 0x001 and entry 8 gives 0x200, together 0x201.
    struct Case {
        DWORD booleans[9];
        ZMDWORD flags;
    } cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 0x333},
        {{1, 0, 0, 1, 0, 0, 1, 0, 0}, 0x000},
        {{0, 1, 0, 0, 0, 0, 0, 0, 1}, 0x201},
        {{0, 0, 1, 0, 1, 1, 0, 0, 0}, 0x032},
    };
    ZMCharacter *character = static_cast<ZMCharacter *>(Context().CreateObject(ZMCID_CHARACTER, "Hero"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        DWORD values[18] = {};
        memcpy(values, c.booleans, sizeof(c.booleans));
        const float vectors[9] = {-1, -2, -3, 1, 2, 3, 7, 8, 9};
        // The floats are copied bit for bit behind the nine booleans, which makes one section of
        // 18 words.
        memcpy(values + 9, vectors, sizeof(vectors));
        ZMStateChunk chunk(ZMCID_BODYPART, nullptr);
        chunk.StartWrite();
        chunk.WriteIdentifier(0x01000000);
        chunk.WriteBufferDwords(sizeof(values), values);
        chunk.WriteIdentifier(0x04000000);
        chunk.WriteObject(character);
        chunk.CloseChunk();
        // Version 4 makes Load look for the joint in a section of its own, apart from the
        // character reference.
        chunk.SetDataVersion(4);
        ZMBodyPart *part = NewPart();
        ASSERT_EQ(part->Load(&chunk, nullptr), ZMERR_OK);
        ZMBodyPartJoint joint;
        part->GetJointLimits(&joint);
        EXPECT_EQ(joint.m_Flags, c.flags);
        EXPECT_EQ(joint.m_Min, YxVector(-1, -2, -3));
        EXPECT_EQ(joint.m_Max, YxVector(1, 2, 3));
        EXPECT_EQ(joint.m_Extra, YxVector(7, 8, 9));
        EXPECT_EQ(part->GetOwnerCharacter(), character);
    }
}

TEST_F(BodyParts, ClampingReplacesOnlyTheRotationOfTheLimitedAxes) {
    ZMBodyPart *part = NewPart();
    ZMBodyPartJoint joint;
    // The range is left as the structure's constructor sets it. The angles of 0 expected for Y and
    // Z rest on both ends being zero.
    joint.m_Flags = ZMJOINT_LIMITY | ZMJOINT_LIMITZ;
    part->SetJointLimits(&joint);
    YxMatrix local;
    Yx3DMatrixFromEulerAngles(local, 0.4f, 0.3f, -0.5f);
    const YxVector scale(2, 3, 0.5f);
    // Each axis gets a different length, so that a clamp which rebuilt the rotation without the
    // scale, or mixed up the axes, would show.
    for (int row = 0; row < 3; ++row) {
        local[row].x *= scale[row];
        local[row].y *= scale[row];
        local[row].z *= scale[row];
    }
    local[3].x = 5;
    local[3].y = -6;
    local[3].z = 7;
    part->SetLocalMatrix(local);
    EXPECT_EQ(part->ClampToJointLimits(), ZMERR_OK);
    const YxMatrix &clamped = part->GetLocalMatrix();
    EXPECT_EQ(Row(clamped, 3), YxVector(5, -6, 7)) << "the position stays";
    float x, y, z;
    Yx3DMatrixToEulerAngles(clamped, &x, &y, &z);
    EXPECT_NEAR(x, 0.4f, 1e-5f);
    EXPECT_NEAR(y, 0.0f, 1e-5f);
    EXPECT_NEAR(z, 0.0f, 1e-5f);
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(Row(clamped, row).Magnitude(), scale[row], 1e-5f)
            << "axis " << row << " keeps its length";
    EXPECT_EQ(Row(part->GetWorldMatrix(), 3), YxVector(5, -6, 7)) << "the world matrix follows";

    // With Y alone limited to -0.1 to 0.1, the angle of 0.3 stops at 0.1, while Z keeps its -0.5
    // although its range is still 0 to 0.
    joint.m_Flags = ZMJOINT_LIMITY;
    joint.m_Min = YxVector(0, -0.1f, 0);
    joint.m_Max = YxVector(0, 0.1f, 0);
    part->SetJointLimits(&joint);
    Yx3DMatrixFromEulerAngles(local, 0.0f, 0.3f, -0.5f);
    part->SetLocalMatrix(local);
    part->ClampToJointLimits();
    Yx3DMatrixToEulerAngles(part->GetLocalMatrix(), &x, &y, &z);
    EXPECT_NEAR(y, 0.1f, 1e-5f);
    EXPECT_NEAR(z, -0.5f, 1e-5f) << "Z not limited";
}

TEST_F(BodyParts, ADeletedCharacterIsForgotten) {
    ZMCharacter *character = static_cast<ZMCharacter *>(Context().CreateObject(ZMCID_CHARACTER, "Hero"));
    ZMBodyPart *part = NewPart();
    // Not in the character's list: its deletion would take the part along.
    part->SetOwnerCharacter(character);
    Context().DestroyObject(character);
    ASSERT_EQ(Context().GetObject(part->GetID()), part);
    EXPECT_EQ(part->GetOwnerCharacter(), nullptr);
}
