/*
 * Takes object animations through state chunks and back, and loads chunks written by hand in data
 * versions 5, 1 and 0. Chunks come from Saved or HandMade as owning pointers and go to Loaded,
 * which reads them into a new animation in the same context. Entities, merge sources and key
 * owners are stored as object references, so the tests compare them by pointer with the live
 * objects. In the hand-written layouts the order of the writes is the format: moving, adding or
 * dropping one value shifts what is read after it.
 */
#include "render/animation/ZMObjectAnimation.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/animation/ZMBezierController.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMMorphController.h"
#include "render/animation/ZMTCBControllers.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Lets unique_ptr release a chunk through the library's delete function, so it is freed even when
// an ASSERT leaves a test early.
struct ChunkDeleter {
    void operator()(ZMStateChunk *iChunk) const { ZMDeleteStateChunk(iChunk); }
};
using Chunk = std::unique_ptr<ZMStateChunk, ChunkDeleter>;

// GoogleTest builds a new fixture for each test, so each starts with its own engine and context,
// and equal object names in different tests do not meet.
class ObjectAnimationChunks : public ::testing::Test {
protected:
    ZMContext &Context() { return m_Engine.Context(); }
    ZMObjectAnimation *NewAnimation(const char *iName = "Animation") {
        return static_cast<ZMObjectAnimation *>(Context().CreateObject(ZMCID_OBJECTANIMATION, iName));
    }
    ZM3dEntity *NewEntity() { return static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DENTITY, "E")); }
    // The second argument has to be nonzero: with 0 the animation writes just its base object
    // part, as the first test shows. The unique_ptr takes over the chunk that Save returns.
    Chunk Saved(ZMObjectAnimation *iAnimation) { return Chunk(iAnimation->Save(nullptr, 1)); }
    // A chunk of the class written by hand.
    Chunk HandMade(int iDataVersion, const std::function<void(ZMStateChunk &)> &iWrite) {
        Chunk chunk(ZMCreateStateChunk(ZMCID_OBJECTANIMATION, nullptr));
        chunk->StartWrite();
        // The data version selects the layout Load expects, so a caller must pass the version that
        // fits the sequence its callback writes.
        chunk->SetDataVersion(BYTE(iDataVersion));
        iWrite(*chunk);
        chunk->CloseChunk();
        return chunk;
    }
    // A failed load is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value. The caller still gets the object and goes on with its own checks.
    ZMObjectAnimation *Loaded(ZMStateChunk *iChunk) {
        ZMObjectAnimation *animation = NewAnimation("Loaded");
        EXPECT_EQ(animation->Load(iChunk, nullptr), ZMERR_OK);
        return animation;
    }
    // Every kind of controller with keys.
    ZMObjectAnimation *FullyKeyed() {
        ZMObjectAnimation *animation = NewAnimation("Full");
        animation->SetLength(40);
        auto *position =
            static_cast<ZMBezierController *>(animation->CreateController(ZMCONTROLLER_BEZIERPOSITION));
        ZMBezierKey b0, b1;
        b0.modes = 0x200020;
        b0.inTangent = YxVector(1, 2, 3);
        b1.time = 10;
        b1.value = YxVector(4, 5, 6);
        position->AddKey(&b0);
        position->AddKey(&b1);
        ZMKeyController *rotation = animation->CreateController(ZMCONTROLLER_TCBROTATION);
        ZMTCBRotationKey r{5, YxQuaternion(YxVector(0, 1, 0), 1), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}};
        rotation->AddKey(&r);
        const YxVector s(2, 2, 2);
        animation->AddScaleKey(3, &s);
        const YxQuaternion axis(YxVector(1, 0, 0), 0.5f);
        animation->AddScaleAxisKey(7, &axis);
        auto *morph = static_cast<ZMMorphController *>(animation->CreateController(16));
        morph->SetMorphVertexCount(2);
        YxVector p[2] = {{1, 2, 3}, {4, 5, 6}};
        // Pitch comes first and heading second in each pair; the round trip later looks for 40 as
        // the heading of the second normal.
        ZMCompressedNormal n[2] = {{10, 20}, {30, 40}};
        ZMMorphKey key{0, p, n};
        morph->AddKey(&key, FALSE);
        // The same arrays serve again, so the two morph keys differ in time alone. The second one
        // lies at the animation's length.
        key.time = 40;
        morph->AddKey(&key, FALSE);
        animation->SetFlags(ZM_OBJECTANIMATION_IGNORESCALE);
        animation->Set3dEntity(NewEntity());
        return animation;
    }

    ZMTestRenderEngine m_Engine;
};

// The loaded root offset waits for the keyed animation, once, and leaves the
// application's own data alone.
void ExpectRootOffset(ZMObjectAnimation *iLoaded, const YxVector &iExpected) {
    // Application data must be null when this is called, or the first check fails. ASSERT_TRUE
    // returns from this helper alone, so the calling test continues after a missing offset.
    EXPECT_EQ(iLoaded->GetAppData(), nullptr);
    YxVector offset;
    ASSERT_TRUE(iLoaded->TakeLoadedRootOffset(offset));
    EXPECT_EQ(offset, iExpected);
    EXPECT_FALSE(iLoaded->TakeLoadedRootOffset(offset));
}

// Writes bare floats without a count in front; where the layout wants a byte size or a key count,
// the caller writes it first.
void WriteRaw(ZMStateChunk &c, std::initializer_list<float> iFloats) {
    for (float f : iFloats)
        c.WriteFloat(f);
}

} // namespace

// The class ID tells the two results apart: flags of 0 give a plain object chunk even though the
// animation is full of keys. Loading from a null chunk is reported as -1.
TEST_F(ObjectAnimationChunks, WithoutFileOrFlagsOnlyTheObjectPartIsSaved) {
    ZMObjectAnimation *animation = FullyKeyed();
    Chunk bare(animation->Save(nullptr, 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetChunkClassID(), ZMCID_OBJECT);
    Chunk full = Saved(animation);
    EXPECT_EQ(full->GetChunkClassID(), ZMCID_OBJECTANIMATION);
    EXPECT_EQ(NewAnimation()->Load(nullptr, nullptr), -1);
}

TEST_F(ObjectAnimationChunks, TheOwnFormCarriesEveryController) {
    ZMObjectAnimation *source = FullyKeyed();
    Chunk chunk = Saved(source);
    ZMObjectAnimation *loaded = Loaded(chunk.get());
    EXPECT_EQ(loaded->Shared(), loaded);
    // The key sets must be different objects before the comparison means anything, since two
    // animations that share one set would match without a key having been loaded.
    EXPECT_NE(loaded->GetKeySet(), source->GetKeySet());
    // Comparing in both directions also catches a controller or key that just one side has.
    EXPECT_TRUE(loaded->Compare(source, 0));
    EXPECT_TRUE(source->Compare(loaded, 0));
    EXPECT_EQ(loaded->GetLength(), 40);
    EXPECT_EQ(loaded->GetFlags(), ZMDWORD(ZM_OBJECTANIMATION_IGNORESCALE));
    EXPECT_EQ(loaded->Get3dEntity(), source->Get3dEntity());
    EXPECT_EQ(loaded->GetPositionController()->GetClassIdentifier(), ZMCONTROLLER_BEZIERPOSITION);
    EXPECT_EQ(loaded->GetPositionController()->GetLength(), 40) << "the length reaches the controllers";
    EXPECT_EQ(loaded->GetMorphController()->Keys()[1].normals[1].heading, 40);
    YxVector offset;
    EXPECT_FALSE(loaded->TakeLoadedRootOffset(offset)) << "a zero root offset is none";
}

TEST_F(ObjectAnimationChunks, SharedKeysAreSavedAsAReferenceToTheirOwner) {
    ZMObjectAnimation *owner = FullyKeyed();
    ZMObjectAnimation *user = NewAnimation("User");
    user->ShareDataFrom(owner);
    Chunk chunk = Saved(user);
    ZMObjectAnimation *loaded = Loaded(chunk.get());
    EXPECT_EQ(loaded->GetKeySet(), owner->GetKeySet());
    // The three users are the owner, the animation that shares with it and the loaded one. The
    // load therefore joined the existing set and made no copy of the keys.
    EXPECT_EQ(owner->GetKeySet()->GetUserCount(), 3);
    EXPECT_EQ(loaded->Shared(), owner);
    // The owner itself saves its keys.
    Chunk own = Saved(owner);
    ZMObjectAnimation *copy = Loaded(own.get());
    EXPECT_NE(copy->GetKeySet(), owner->GetKeySet());
    EXPECT_TRUE(copy->Compare(owner, 0));
}

TEST_F(ObjectAnimationChunks, MergeDataAndTheRootOffsetComeBack) {
    ZMObjectAnimation *a = NewAnimation("A"), *b = NewAnimation("B");
    ZMObjectAnimation *merged = a->CreateMergedAnimation(b, FALSE);
    merged->SetMergeFactor(0.3f);
    // The root offset belongs to the keyed animation, not to the object animation. Saving can find
    // it because the merged animation is the parent's root and has the parent set.
    ZMKeyedAnimation parent;
    parent.SetRootAnimation(merged);
    parent.SetRootOffset(YxVector(1, -2, 3));
    merged->SetParentKeyedAnimation(&parent);
    Chunk chunk = Saved(merged);
    ZMObjectAnimation *loaded = Loaded(chunk.get());
    EXPECT_TRUE(loaded->IsMerged());
    EXPECT_EQ(loaded->GetMergeFactor(), 0.3f);
    EXPECT_EQ(loaded->GetSourceA(), a);
    EXPECT_EQ(loaded->GetSourceB(), b);
    ExpectRootOffset(loaded, YxVector(1, -2, 3));
}

// The application's data is its own; two loads in a row must not leak or
// keep an offset the later chunk does not have.
TEST_F(ObjectAnimationChunks, ALoadLeavesTheApplicationDataAndKeepsOnlyItsOwnRootOffset) {
    ZMObjectAnimation *root = NewAnimation("Root");
    ZMKeyedAnimation parent;
    parent.SetRootAnimation(root);
    parent.SetRootOffset(YxVector(4, 5, 6));
    root->SetParentKeyedAnimation(&parent);
    Chunk withOffset = Saved(root);
    Chunk withoutOffset = Saved(NewAnimation("Plain"));
    ZMObjectAnimation *loaded = NewAnimation("Loaded");
    int mine = 0;
    loaded->SetAppData(&mine);
    ASSERT_EQ(loaded->Load(withOffset.get(), nullptr), ZMERR_OK);
    // The same chunk is loaded twice on purpose: the second load meets an offset that nobody has
    // taken yet and has to replace it.
    ASSERT_EQ(loaded->Load(withOffset.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetAppData(), &mine);
    // ExpectRootOffset wants null application data, so the test's own pointer is removed once it
    // has been checked.
    loaded->SetAppData(nullptr);
    ExpectRootOffset(loaded, YxVector(4, 5, 6));
    ASSERT_EQ(loaded->Load(withOffset.get(), nullptr), ZMERR_OK);
    // The offset of the load before is still waiting here. The chunk without one has to clear it,
    // or the animation would hand out (4, 5, 6) as if it came from this chunk.
    ASSERT_EQ(loaded->Load(withoutOffset.get(), nullptr), ZMERR_OK);
    YxVector offset;
    EXPECT_FALSE(loaded->TakeLoadedRootOffset(offset)) << "the later load has none";
}

// After the length, version 5 holds controller records: an identifier, a size in dwords, then that
// many dwords. The size lets the loader step over an identifier it does not know and find the next
// record.
TEST_F(ObjectAnimationChunks, UnknownAndOversizedControllerRecordsAreSkipped) {
    ZM3dEntity *entity = NewEntity();
    Chunk chunk = HandMade(5, [&](ZMStateChunk &c) {
        c.WriteIdentifier(0x4000000);
        WriteRaw(c, {0, 0, 0, 0, 0, 0, 0});
        c.WriteDword(0);
        c.WriteObject(entity);
        c.WriteFloat(12);
        c.WriteDword(0x12345601); // no such controller: its 2 dwords are skipped
        c.WriteDword(2);
        c.WriteDword(7);
        c.WriteDword(7);
        c.WriteDword(ZMCONTROLLER_LINEARSCALE);
        // Five dwords: the key count, then one key of time, x, y and z.
        c.WriteDword(5);
        c.WriteDword(1);
        WriteRaw(c, {4, 1, 2, 3});
        c.WriteDword(ZMCONTROLLER_LINEARPOSITION);
        // Only one dword follows. The record has to be dropped without harm to the scale
        // controller read before it, and the load still returns ZMERR_OK.
        c.WriteDword(1000); // more words than the chunk holds
        c.WriteDword(100);
    });
    ZMObjectAnimation *loaded = Loaded(chunk.get());
    EXPECT_EQ(loaded->Get3dEntity(), entity);
    EXPECT_EQ(loaded->GetLength(), 12);
    ASSERT_TRUE(loaded->HasScaleInfo());
    YxVector scale;
    loaded->EvaluateScale(4, &scale);
    EXPECT_EQ(scale, YxVector(1, 2, 3));
    EXPECT_FALSE(loaded->HasPositionInfo());
}

// Version 1 has a fixed order: header, morph positions for each key, then positions, scales,
// rotations and scale axes, with the morph normals in a section of their own. The controller
// sections carry no identifier, so an empty one still has to be written.
TEST_F(ObjectAnimationChunks, TheOlderFormLoads) {
    Chunk chunk = HandMade(1, [&](ZMStateChunk &c) {
        c.WriteIdentifier(0x1000);
        WriteRaw(c, {0, 0, 5}); // root offset
        WriteRaw(c, {0, 0, 0, 0});
        c.WriteInt(2); // morph vertices
        c.WriteInt(2); // morph keys
        c.WriteDword(ZM_OBJECTANIMATION_IGNOREMORPH);
        c.WriteObject(nullptr);
        c.WriteFloat(20);
        for (float t : {0.0f, 20.0f}) {
            c.WriteFloat(t);
            // Bytes of positions for this key: 2 vertices of 3 floats, 2 * 12 = 24.
            c.WriteInt(24);
            WriteRaw(c, {t, 1, 2, 3, 4, t});
        }
        // The size counts the key count as well: 4 + 2 keys * 16 bytes = 36. By the same rule the
        // empty scale section is 4 and the single rotation key gives 4 + 20 = 24.
        c.WriteDword(36); // positions
        c.WriteInt(2);
        WriteRaw(c, {0, 0, 0, 0, 20, 20, 0, 0});
        c.WriteDword(4); // no scales
        c.WriteInt(0);
        c.WriteDword(24); // rotations
        c.WriteInt(1);
        WriteRaw(c, {3, 0, 0, 0, 1});
        c.WriteDword(28); // scale axes, 24-byte records
        c.WriteInt(1);
        c.WriteFloat(6);
        // An extra dword between time and quaternion makes this record 24 bytes, not 20. Its value
        // must not reach the axis; read as a component, it would spoil the comparison below.
        c.WriteDword(0xDEAD);
        WriteRaw(c, {0, 1, 0, 0});
        c.WriteIdentifier(0x1000000);
        for (int k = 0; k < 2; ++k) {
            c.WriteInt(8);
            // A normal is one dword with the pitch in the low half and the heading in the high
            // half. For k = 1 the first vertex gets 0x00070006, that is pitch 6 and heading 7.
            c.WriteDword(0x00070005 + k);
            c.WriteDword(0x00090008);
        }
    });
    ZMObjectAnimation *loaded = Loaded(chunk.get());
    EXPECT_EQ(loaded->GetFlags(), ZMDWORD(ZM_OBJECTANIMATION_IGNOREMORPH));
    EXPECT_EQ(loaded->GetLength(), 20);
    EXPECT_EQ(loaded->Shared(), loaded);
    YxVector out;
    // Frame 10 lies halfway between the keys at 0 and 20, so x is 10.
    ASSERT_TRUE(loaded->EvaluatePosition(10, &out));
    EXPECT_EQ(out, YxVector(10, 0, 0));
    EXPECT_FALSE(loaded->HasScaleInfo()) << "a count of 0 makes no controller";
    EXPECT_EQ(loaded->GetRotationController()->GetKeyCount(), 1);
    YxQuaternion axis;
    ASSERT_TRUE(loaded->EvaluateScaleAxis(6, &axis));
    EXPECT_EQ(axis, YxQuaternion(0, 1, 0, 0));
    ZMMorphController *morph = loaded->GetMorphController();
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(morph->GetKeyCount(), 2);
    EXPECT_EQ(morph->Keys()[1].positions[1], YxVector(3, 4, 20));
    ASSERT_NE(morph->Keys()[1].normals, nullptr);
    EXPECT_EQ(morph->Keys()[1].normals[0].pitch, 6);
    EXPECT_EQ(morph->Keys()[1].normals[0].heading, 7);
    EXPECT_EQ(morph->Keys()[0].normals[1].pitch, 8);
    ExpectRootOffset(loaded, YxVector(0, 0, 5));
}

// With 2 vertices, 24 position bytes and 8 normal bytes fit. A wrong position size leaves the
// controller without keys, while a wrong normal size keeps the key and drops just its normals.
TEST_F(ObjectAnimationChunks, OlderMorphSectionsOfTheWrongSizeAreRefused) {
    const struct {
        int positionBytes;
        int normalBytes;
        BOOL normalsRead;
    } cases[] = {{25, 8, FALSE}, {36, 8, FALSE}, {24, 12, FALSE}, {24, 8, TRUE}, {0, 4, FALSE}};
    for (const auto &c : cases) {
        Chunk chunk = HandMade(1, [&](ZMStateChunk &w) {
            w.WriteIdentifier(0x1000);
            WriteRaw(w, {0, 0, 0, 0, 0, 0, 0});
            w.WriteInt(2);
            w.WriteInt(1);
            w.WriteDword(0);
            w.WriteObject(nullptr);
            w.WriteFloat(20);
            w.WriteFloat(0);
            w.WriteInt(c.positionBytes);
            // Rounds up to whole dwords, so the 25-byte case writes 7 floats and the 0-byte case
            // none.
            for (int i = 0; i < (c.positionBytes + 3) / 4; ++i)
                w.WriteFloat(1);
            w.WriteIdentifier(0x1000000);
            w.WriteInt(c.normalBytes);
            for (int i = 0; i < c.normalBytes / 4; ++i)
                w.WriteDword(0x00010001);
        });
        ZMObjectAnimation *loaded = Loaded(chunk.get());
        ZMMorphController *morph = loaded->GetMorphController();
        ASSERT_NE(morph, nullptr);
        EXPECT_EQ(morph->GetKeyCount(), c.positionBytes == 24 || c.positionBytes == 0 ? 1 : 0)
            << c.positionBytes;
        if (c.positionBytes == 0) {
            EXPECT_EQ(morph->Keys()[0].positions, nullptr) << "a key without positions takes no normals";
        }
        // The key count is tested first because the cases with 25 and 36 bytes have no key 0 to
        // look at.
        EXPECT_EQ(morph->GetKeyCount() && morph->Keys()[0].normals != nullptr, c.normalsRead)
            << c.positionBytes;
    }
}

// This section spends a whole dword on each pitch and each heading, of which the low 16 bits
// count: 0xAAAA0011 becomes 0x11. The 16 bytes therefore hold two normals for four vertices, and
// the other two stay zero.
TEST_F(ObjectAnimationChunks, TheOlderNormalRecordsFillHalfTheirNormals) {
    Chunk chunk = HandMade(1, [&](ZMStateChunk &c) {
        c.WriteIdentifier(0x1000);
        WriteRaw(c, {0, 0, 0, 0, 0, 0, 0});
        c.WriteInt(4);
        c.WriteInt(1);
        c.WriteDword(0);
        c.WriteObject(nullptr);
        c.WriteFloat(20);
        c.WriteFloat(0);
        c.WriteInt(48);
        for (int i = 0; i < 12; ++i)
            c.WriteFloat(float(i));
        c.WriteIdentifier(0x800000);
        c.WriteInt(16);
        for (DWORD v : {0xAAAA0011u, 0xBBBB0022u, 0xCCCC0033u, 0xDDDD0044u})
            c.WriteDword(v);
    });
    ZMObjectAnimation *loaded = Loaded(chunk.get());
    const ZMCompressedNormal *normals = loaded->GetMorphController()->Keys()[0].normals;
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals[0].pitch, 0x11);
    EXPECT_EQ(normals[0].heading, 0x22);
    EXPECT_EQ(normals[1].pitch, 0x33);
    EXPECT_EQ(normals[1].heading, 0x44);
    EXPECT_EQ(normals[2].pitch, 0);
    EXPECT_EQ(normals[3].heading, 0);
    // More normals than the morph has vertices are refused.
    Chunk tooMany = HandMade(1, [&](ZMStateChunk &c) {
        c.WriteIdentifier(0x1000);
        WriteRaw(c, {0, 0, 0, 0, 0, 0, 0});
        c.WriteInt(1);
        c.WriteInt(1);
        c.WriteDword(0);
        c.WriteObject(nullptr);
        c.WriteFloat(20);
        c.WriteFloat(0);
        c.WriteInt(12);
        WriteRaw(c, {1, 2, 3});
        c.WriteIdentifier(0x800000);
        // Sixteen bytes are two normals, but the morph has a single vertex. The key stays and its
        // normals pointer is null.
        c.WriteInt(16);
        for (int i = 0; i < 4; ++i)
            c.WriteDword(1);
    });
    EXPECT_EQ(Loaded(tooMany.get())->GetMorphController()->Keys()[0].normals, nullptr);
}

// In version 0 each section starts with its own identifier. They are written out of numeric order
// here, so the loader has to find them by identifier, not by place.
TEST_F(ObjectAnimationChunks, TheOldestFormLoadsBySection) {
    ZMObjectAnimation *a = NewAnimation("A");
    ZM3dEntity *entity = NewEntity();
    Chunk chunk = HandMade(0, [&](ZMStateChunk &c) {
        c.WriteIdentifier(0x4000);
        c.WriteDword(36);
        c.WriteInt(2);
        WriteRaw(c, {0, 1, 1, 1, 10, 3, 3, 3});
        c.WriteIdentifier(0x20000);
        c.WriteDword(4);
        c.WriteInt(0);
        c.WriteIdentifier(0x40000);
        c.WriteDword(ZM_OBJECTANIMATION_IGNOREROT);
        c.WriteIdentifier(0x80000);
        c.WriteObject(entity);
        c.WriteIdentifier(0x2000);
        c.WriteFloat(10);
        c.WriteIdentifier(0x100000);
        // Merge section: the factor, an int, then the two sources, of which the second may be
        // null. The flags written above do not include ZM_OBJECTANIMATION_MERGED; loading this
        // section is what adds it.
        c.WriteFloat(0.25f);
        c.WriteInt(1);
        c.WriteObject(a);
        c.WriteObject(nullptr);
        c.WriteIdentifier(0x1000);
        WriteRaw(c, {0, 7, 0});
    });
    ZMObjectAnimation *loaded = Loaded(chunk.get());
    EXPECT_EQ(loaded->GetFlags(), ZMDWORD(ZM_OBJECTANIMATION_IGNOREROT | ZM_OBJECTANIMATION_MERGED));
    EXPECT_EQ(loaded->Get3dEntity(), entity);
    EXPECT_EQ(loaded->GetLength(), 10);
    EXPECT_EQ(loaded->GetMergeFactor(), 0.25f);
    EXPECT_EQ(loaded->GetSourceA(), a);
    EXPECT_EQ(loaded->GetSourceB(), nullptr);
    // Clearing the flags also removes the merged one, so the evaluation below reads the keys
    // loaded here and not source A, which has none. Frame 5 is midway between (1, 1, 1) and (3, 3,
    // 3).
    loaded->SetFlags(0);
    YxVector out;
    ASSERT_TRUE(loaded->EvaluatePosition(5, &out));
    EXPECT_EQ(out, YxVector(2, 2, 2));
    EXPECT_FALSE(loaded->HasScaleInfo());
    ExpectRootOffset(loaded, YxVector(0, 7, 0));
}
