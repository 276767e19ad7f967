// The animation blocks on characters of the kit: binding object animations
// to body parts by name, blending, placing body parts, and messages sent at
// the frames an animation passes.

#include "CharacterFixture.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMObjectArrays.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMBodyPart.h"

#include <cstdint>
#include <cstring>

namespace {

// Gives null when the object created is not a T, so a class id that does not fit the template
// argument shows up as a null pointer.
template <class T> T *Make(ZMContext &ioContext, ZM_CLASSID iClass, const char *iName) {
    return dynamic_cast<T *>(ioContext.CreateObject(iClass, iName));
}

// Compares whole names, case included, and returns the first match or null when the character has
// no such part.
ZMBodyPart *PartNamed(ZMCharacter *iCharacter, const char *iName) {
    for (int i = 0; i < iCharacter->GetBodyPartCount(); ++i)
        if (std::strcmp(iCharacter->GetBodyPart(i)->GetName(), iName) == 0)
            return iCharacter->GetBodyPart(i);
    return nullptr;
}

// A keyed animation whose object animations carry the names, on no entity.
ZMKeyedAnimation *KeyedNamed(ZMContext &ioContext, std::initializer_list<const char *> iNames) {
    auto *animation = Make<ZMKeyedAnimation>(ioContext, ZMCID_KEYEDANIMATION, "Wave");
    for (const char *name : iNames) {
        auto *keys = Make<ZMObjectAnimation>(ioContext, ZMCID_OBJECTANIMATION, name);
        // Ten frames for the keys and for the whole animation below, so frame 5 is step 0.5.
        keys->SetLength(10);
        animation->AddAnimation(keys);
    }
    animation->SetLength(10);
    return animation;
}

// The hero starts with two animations of 30 frames, "Walk" at index 0 and "Run" at index 1. Tests
// that count the hero's animations start from that 2.
class AnimationBlocks : public ::testing::Test {
protected:
    AnimationBlocks() : m_Kit({{"Walk", 30, YxVector(0, 0, 0)}, {"Run", 30, YxVector(1, 0, 0)}}) {}

    // The animation is set while the block is being built, before the first Start. Its input
    // position differs between blocks: 0 for "Add Animation", but 1 for "Set Animation Frame",
    // whose input 0 is the frame.
    ZMBehavior *NewWithAnimation(const char *iName, ZMObject *iTarget, int iPosition, ZMObject *iAnimation) {
        return m_Kit.NewBlock(iName, iTarget, [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) {
            ioGraph.SetObject(iBlock, iPosition, iAnimation);
        });
    }

    CharacterKit m_Kit;
};

TEST_F(AnimationBlocks, AddAnimationBindsByExactNameThenByNameWithTwoDigitsAndOneCharacter) {
    // "Head" has a part of the same name. "Arm" has none and falls back to names made of "Arm",
    // two digits and one character: "Arm01L" and "Arm02R" fit, "Arm1LL" does not because its
    // second character after "Arm" is a letter. "Tail" fits nothing and stays without an entity.
    ZMCharacter *other = m_Kit.m_Kit.MakeCharacter("Other", "Pelvis", {"Head", "Arm01L", "Arm02R", "Arm1LL"});
    ZMKeyedAnimation *wave = KeyedNamed(m_Kit.Context(), {"Head", "Arm", "Tail"});
    ZMBehavior *block = NewWithAnimation("Add Animation", other, 0, wave);
    EXPECT_TRUE(CharacterKit::Fired(m_Kit.Start(block), "Out"));
    EXPECT_EQ(m_Kit.Result(block), 0);

    EXPECT_EQ(other->GetAnimationCount(), 1);
    EXPECT_EQ(wave->GetAnimation(0)->Get3dEntity(), PartNamed(other, "Head"));
    // Every numbered part took the keys in turn: the last keeps them.
    ZMObjectAnimation *arm = wave->GetAnimation(1);
    EXPECT_EQ(arm->Get3dEntity(), PartNamed(other, "Arm02R"));
    // The part and the keys must agree on the binding: the keys name the last part, and "Arm01L",
    // which held them for a moment, no longer lists them.
    EXPECT_EQ(PartNamed(other, "Arm02R")->GetObjectAnimationCount(), 1);
    EXPECT_EQ(PartNamed(other, "Arm01L")->GetObjectAnimationCount(), 0);
    EXPECT_EQ(PartNamed(other, "Arm1LL")->GetObjectAnimationCount(), 0);
    EXPECT_EQ(wave->GetAnimation(2)->Get3dEntity(), nullptr);
    // The temporary marker is shared by everything that works on these objects, so none may still
    // carry it after the block has run, bound or not.
    for (int i = 0; i < wave->GetAnimationCount(); ++i)
        EXPECT_FALSE(wave->GetAnimation(i)->GetObjectFlags() & ZM_OBJECT_TEMPMARKER) << i;
}

// The wrong target is not reported as an error here: the result is 0, where "Set Animation Frame"
// returns 0xA004 for the same box. Only the untouched keys and the hero's unchanged count show
// that nothing happened.
TEST_F(AnimationBlocks, AddAnimationOnANonCharacterDoesNothing) {
    ZM3dEntity *box = m_Kit.m_Kit.MakeEntity("Box");
    ZMKeyedAnimation *wave = KeyedNamed(m_Kit.Context(), {"Head"});
    ZMBehavior *block = NewWithAnimation("Add Animation", box, 0, wave);
    m_Kit.Start(block);
    EXPECT_EQ(m_Kit.Result(block), 0);
    EXPECT_EQ(wave->GetAnimation(0)->Get3dEntity(), nullptr);
    EXPECT_EQ(m_Kit.Hero()->GetAnimationCount(), 2);
}

TEST_F(AnimationBlocks, SetBodypartAnimationFrameNeedsAKeyedAnimation) {
    ZMBodyPart *head = PartNamed(m_Kit.Hero(), "Head");
    // A plain ZMAnimation has no object animations to look through for the body part. The block
    // reports 0xA008 and still fires "Out", so a graph goes on past the error.
    auto *plain = Make<ZMAnimation>(m_Kit.Context(), ZMCID_ANIMATION, "Plain");
    ASSERT_NE(plain, nullptr);
    ZMBehavior *block = NewWithAnimation("Set Bodypart Animation Frame", head, 1, plain);
    EXPECT_TRUE(CharacterKit::Fired(m_Kit.Start(block), "Out"));
    EXPECT_EQ(m_Kit.Result(block), 0xA008);

    // The keyed one places the body part's object animation.
    ZMKeyedAnimation *wave = KeyedNamed(m_Kit.Context(), {"Head"});
    // Bound by hand, because KeyedNamed leaves its object animations on no entity and the block
    // finds the right one through the body part.
    wave->GetAnimation(0)->Set3dEntity(head);
    ZMBehavior *keyed = NewWithAnimation("Set Bodypart Animation Frame", head, 1, wave);
    // Frame 5 of the 10 that KeyedNamed sets is step 0.5.
    m_Kit.GraphOf(keyed).SetInput(keyed, 0, 5.0f);
    m_Kit.Start(keyed);
    EXPECT_EQ(m_Kit.Result(keyed), 0);
    EXPECT_NEAR(wave->GetAnimation(0)->GetCurrentStep(), 0.5f, 1e-5f);
}

TEST_F(AnimationBlocks, CreateBlendedAnimation2KeepsThePreviousOneWhenAnAnimationIsMissing) {
    ZMAnimation *previous = m_Kit.Animation(1);
    // Only input 0 is given, so one of the two animations to merge is missing in the first run.
    ZMBehavior *block = NewWithAnimation("Create Blended Animation 2", m_Kit.Hero(), 0, m_Kit.Animation(0));
    // The output is filled beforehand so that keeping it can be told from never writing it. The
    // block still fires its exit and returns 0, so a graph cannot see from these that nothing was
    // created.
    block->SetOutputParameterObject(0, previous);
    EXPECT_TRUE(CharacterKit::Fired(m_Kit.Start(block), "Exit Created"));
    EXPECT_EQ(m_Kit.Result(block), 0);
    EXPECT_EQ(block->GetOutputParameterObject(0), previous);
    EXPECT_EQ(m_Kit.Hero()->GetAnimationCount(), 2);

    // With both inputs set the same block makes a new animation, replaces the output and appends
    // the result to the hero, at index 2 after the two of the fixture.
    m_Kit.GraphOf(block).SetObject(block, 1, m_Kit.Animation(1));
    m_Kit.Start(block);
    auto *blended = dynamic_cast<ZMAnimation *>(block->GetOutputParameterObject(0));
    ASSERT_NE(blended, nullptr);
    EXPECT_NE(blended, previous);
    EXPECT_EQ(m_Kit.Hero()->GetAnimationCount(), 3);
    EXPECT_EQ(m_Kit.Hero()->GetAnimation(2), blended);
}

TEST_F(AnimationBlocks, CreateBlendedAnimationWorksOnlyOnTheEditedMessage) {
    // No target is given, yet the blended animation ends up on the hero, whose count goes from 2
    // to 3 further down.
    ZMBehavior *block = NewWithAnimation("Create Blended Animation", nullptr, 0, m_Kit.Animation(0));
    m_Kit.GraphOf(block).SetObject(block, 1, m_Kit.Animation(1));
    ZMBlockGraph &graph = m_Kit.GraphOf(block);
    // Both inputs are already valid at this point, so the empty output shows that the kind of
    // message decides, not the state of the inputs.
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(block->GetOutputParameterObject(0), nullptr);
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    ZMObject *blended = block->GetOutputParameterObject(0);
    ASSERT_NE(blended, nullptr);
    EXPECT_EQ(m_Kit.Hero()->GetAnimationCount(), 3);
    // Once made it stays.
    graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(block->GetOutputParameterObject(0), blended);
    EXPECT_EQ(m_Kit.Hero()->GetAnimationCount(), 3);
}

TEST_F(AnimationBlocks, ShareCharacterAnimationKeysSharesEqualKeysOnTheEditedMessage) {
    // The twin's "Walk" is built from the same values as the hero's, which makes the keys equal
    // while they are still separate objects.
    ZMCharacter *twin =
        m_Kit.m_Kit.MakeCharacter("Twin", "Hips", {"Head"}, {{"Walk", 30, YxVector(0, 0, 0)}});
    ZMGroup *group = m_Kit.m_Kit.MakeGroup("Crowd", {m_Kit.Hero(), twin});
    ZMBehavior *block = m_Kit.NewBlock(
        "Share Character Animation Keys", m_Kit.Hero(),
        [&](ZMBlockGraph &ioGraph, ZMBehavior *iBlock) { ioGraph.SetObject(iBlock, 0, group); });
    auto *walk = static_cast<ZMKeyedAnimation *>(m_Kit.Animation(0));
    auto *twinWalk = static_cast<ZMKeyedAnimation *>(twin->GetAnimation(0));
    // Checked before the callback: if the two already shared their keys, the comparison at the end
    // would prove nothing.
    ASSERT_NE(walk->GetAnimation(0)->Shared(), twinWalk->GetAnimation(0)->Shared());
    m_Kit.GraphOf(block).SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    EXPECT_EQ(m_Kit.GraphOf(block).Output<int>(block, 0), 1);
    EXPECT_EQ(walk->GetAnimation(0)->Shared(), twinWalk->GetAnimation(0)->Shared());
}

TEST_F(AnimationBlocks, StepFrameAndFactorPlaceTheAnimationGiven) {
    ZMAnimation *walk = m_Kit.Animation(0);
    struct Case {
        const char *block;
        float value;
        float step;
    };
    // The step is taken as it is, while the frame is divided by the length: 15 of 30 gives 0.5.
    for (const Case &c : {Case{"Set Animation Step", 0.25f, 0.25f}, Case{"Set Animation Frame", 15, 0.5f}}) {
        ZMBehavior *block = NewWithAnimation(c.block, m_Kit.Hero(), 1, walk);
        m_Kit.GraphOf(block).SetInput(block, 0, c.value);
        EXPECT_TRUE(CharacterKit::Fired(m_Kit.Start(block), "Out")) << c.block;
        EXPECT_NEAR(walk->GetStep(), c.step, 1e-5f) << c.block;
        // Without a character the inputs stay as they are.
        ZMBehavior *elsewhere = NewWithAnimation(c.block, m_Kit.m_Kit.MakeEntity("Box"), 1, walk);
        // On a box the block neither fires "Out" nor returns 0, so here a graph does stop at the
        // wrong target.
        EXPECT_FALSE(CharacterKit::Fired(m_Kit.Start(elsewhere), "Out")) << c.block;
        EXPECT_EQ(m_Kit.Result(elsewhere), 0xA004) << c.block;
    }
    // Starts from 0.9 so that the 0.5 expected next can only have been written by the block.
    walk->SetMergeFactor(0.9f);
    ZMBehavior *factor = NewWithAnimation("Set Blended Animation Factor", nullptr, 0, walk);
    EXPECT_TRUE(CharacterKit::Fired(m_Kit.Start(factor), "Out"));
    // "Factor" unread: one half.
    EXPECT_FLOAT_EQ(walk->GetMergeFactor(), 0.5f);
    m_Kit.GraphOf(factor).SetInput(factor, 1, 0.2f);
    m_Kit.Start(factor);
    EXPECT_FLOAT_EQ(walk->GetMergeFactor(), 0.2f);
}

TEST_F(AnimationBlocks, ExcludeFromAnimationFlagsTheHierarchyUnlessAskedNot) {
    ZMBodyPart *hips = m_Kit.Hero()->GetRootBodyPart();
    ZMBodyPart *head = PartNamed(m_Kit.Hero(), "Head");
    ZMBehavior *block = m_Kit.NewBlock("Exclude From Animation", hips);
    // No input is set, so both "Exclude" and "Hierarchy" hold their default of TRUE and the head
    // is flagged along with the hips above it.
    m_Kit.Start(block);
    EXPECT_TRUE(hips->AreAnimationIgnored());
    EXPECT_TRUE(head->AreAnimationIgnored());
    // Clears the flag without the hierarchy: the hips are freed, while the head keeps what the
    // first run gave it.
    m_Kit.GraphOf(block).SetInput(block, 0, BOOL(FALSE));
    m_Kit.GraphOf(block).SetInput(block, 1, BOOL(FALSE));
    m_Kit.Start(block);
    EXPECT_FALSE(hips->AreAnimationIgnored());
    EXPECT_TRUE(head->AreAnimationIgnored());
}

// The synchronizer's table as the test lays it out.
struct SyncMessage {
    // Stored in a field of 64 bytes. A name of exactly 64 characters fills it and leaves no ending
    // zero, which one of the damaged tables relies on.
    std::string name;
    int type;
    // One byte for each frame, starting at frame 0; a 1 asks for the message when the animation
    // passes that frame.
    std::vector<uint8_t> frames;
};

// Appends the four bytes in the machine's own order, as the block's memory holds them, with no
// padding before them.
void PutWord(std::vector<uint8_t> &ioBytes, int32_t iWord) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(&iWord);
    ioBytes.insert(ioBytes.end(), bytes, bytes + 4);
}

// An entry is its size, the index of its animation and its message count, then the messages: 64
// bytes of name, type, frame count and one byte per frame. The size counts its own 12-byte header,
// so one message with 31 frames gives 12 + 64 + 4 + 4 + 31 = 115.
std::vector<uint8_t> Entry(int iAnimation, const std::vector<SyncMessage> &iMessages) {
    std::vector<uint8_t> records;
    for (const SyncMessage &m : iMessages) {
        std::vector<uint8_t> name(64, 0);
        std::memcpy(name.data(), m.name.data(), std::min<size_t>(m.name.size(), 64));
        records.insert(records.end(), name.begin(), name.end());
        PutWord(records, m.type);
        PutWord(records, int(m.frames.size()));
        records.insert(records.end(), m.frames.begin(), m.frames.end());
    }
    std::vector<uint8_t> entry;
    PutWord(entry, int(12 + records.size()));
    PutWord(entry, iAnimation);
    PutWord(entry, int(iMessages.size()));
    entry.insert(entry.end(), records.begin(), records.end());
    return entry;
}

// The total counts its own 8-byte header too: one entry of 115 bytes gives 123. The second word is
// the number of entries.
std::vector<uint8_t> Table(const std::vector<std::vector<uint8_t>> &iEntries) {
    std::vector<uint8_t> table;
    for (const auto &entry : iEntries)
        table.insert(table.end(), entry.begin(), entry.end());
    std::vector<uint8_t> whole;
    PutWord(whole, int(8 + table.size()));
    PutWord(whole, int(iEntries.size()));
    whole.insert(whole.end(), table.begin(), table.end());
    return whole;
}

// Each frame must be below iCount, since it is used as an index unchecked. An animation of 30
// frames takes 31 bytes so that frame 30 has its own.
std::vector<uint8_t> Flagged(int iCount, std::initializer_list<int> iFrames) {
    std::vector<uint8_t> frames(iCount, 0);
    for (int f : iFrames)
        frames[f] = 1;
    return frames;
}

class Synchronizer : public AnimationBlocks {
protected:
    Synchronizer() {
        m_Walk = m_Kit.Animation(0);
        // At 30 frames per second the animation moves by a fixed 0.6 frames in the kit's 20 ms,
        // which the frame numbers in the tests are chosen for.
        m_Walk->LinkToFrameRate(TRUE, 30);
        m_Kit.Hero()->SetActiveAnimation(m_Walk);
        m_Block = m_Kit.NewBlock("Animation Synchronizer");
        XObjectArray *animations = nullptr;
        // The ids are pushed through the pointer the local hands out. "Run" goes in first, so an
        // entry with index 0 means "Run" and one with index 1 means "Walk", the reverse of the
        // fixture's own order.
        m_Block->GetLocalParameterValue(0, &animations);
        animations->PushBack(m_Kit.Animation(1)->GetID());
        animations->PushBack(m_Walk->GetID());
    }
    void SetTable(const std::vector<uint8_t> &iTable) {
        m_Block->SetLocalParameterValue(1, iTable.data(), int(iTable.size()));
    }
    // The messages the block sent in a frame where the animation stood at
    // the frame given; in the next one nothing is flagged.
    std::vector<std::string> SentAt(float iFrame) {
        m_Walk->SetFrame(iFrame);
        m_Kit.Frame();
        // Moving to 20.5 passes only frame 20, which no table in these tests flags. Two frames
        // have run by the end, so FrameCount() - 2 is the one in which iFrame was set.
        m_Walk->SetFrame(20.5f);
        m_Kit.Frame();
        return m_Kit.MessagesAt(m_Kit.FrameCount() - 2);
    }

    ZMAnimation *m_Walk = nullptr;
    ZMBehavior *m_Block = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(Synchronizer, ANewBlockHoldsAnEmptyTable) {
    const auto *words = static_cast<const int32_t *>(m_Block->GetLocalParameterReadDataPtr(1));
    ASSERT_NE(words, nullptr);
    // The first word is 4 here, not the 8 that Table would write for no entries, so an empty table
    // is recognised by its count of 0.
    EXPECT_EQ(words[0], 4);
    EXPECT_EQ(words[1], 0);
}

TEST_F(Synchronizer, SendsAFlaggedFrameOnceInTheFrameThatPassesIt) {
    const int step = m_Kit.MessageType("Step");
    // Entry 0 belongs to "Run", which is not playing, so its message must stay unsent although
    // frame 10 is flagged there as well.
    SetTable(Table({Entry(0, {{"Never", m_Kit.MessageType("Never"), Flagged(31, {10})}}),
                    Entry(1, {{"Step", step, Flagged(31, {10, 30})}})}));
    m_Kit.Start(m_Block);
    m_Walk->SetFrame(9.0f);
    // 20 ms at 30 frames per second: from 9.6 to 10.2.
    EXPECT_EQ(SentAt(10.2f), Names{"Step"});
    // From 10.2 to 10.8 no whole frame is passed, so frame 10 is not reported a second time.
    EXPECT_EQ(SentAt(10.8f), Names{});
    // The last frame is pushed past the length, so its index still counts.
    EXPECT_EQ(SentAt(30.0f), Names{"Step"});
    EXPECT_EQ(m_Walk->GetObjectFlags() & ZM_OBJECT_TEMPMARKER, 0u);

    // Input 1 is "Off". The frame that follows lets it take effect before the same position is
    // tried again.
    m_Kit.GraphOf(m_Block).Activate(1);
    m_Kit.Frame();
    EXPECT_EQ(SentAt(10.2f), Names{});
}

TEST_F(Synchronizer, LoadingRegistersTheMessageNamesAgain) {
    // 9999 plays the part of a type number from another session. Loading must look the type up by
    // the stored name and write it back into the table.
    SetTable(Table({Entry(1, {{"Jump", 9999, Flagged(31, {10})}})}));
    m_Kit.GraphOf(m_Block).SendCallback(m_Block, ZMBEHAVIOR_CALLBACK_LOAD);
    int32_t type = 0;
    // The type sits after the table header of 8 bytes, the entry header of 12 and the name of 64,
    // so at byte 84.
    std::memcpy(&type, static_cast<const uint8_t *>(m_Block->GetLocalParameterReadDataPtr(1)) + 8 + 12 + 64,
                4);
    EXPECT_EQ(type, m_Kit.MessageType("Jump"));
    m_Kit.Start(m_Block);
    EXPECT_EQ(SentAt(10.2f), Names{"Jump"});
}

TEST_F(Synchronizer, ADamagedTableEndsAtItsFirstBadEntry) {
    const int step = m_Kit.MessageType("Step");
    const std::vector<uint8_t> good = Entry(1, {{"Step", step, Flagged(31, {10})}});
    std::vector<uint8_t> tooLong = good;
    // Turns the size 115 into 0x7FFF, which is 32767 and far more than the table holds.
    tooLong[0] = 0xFF;
    tooLong[1] = 0x7F;
    std::vector<uint8_t> framesPastEntry = good;
    // Byte 80 is the low byte of the frame count, after the header, name and type. It goes from 31
    // to 255, so the flags would run past the entry's 115 bytes.
    framesPastEntry[12 + 68] = 0xFF;
    // "Step" is still expected for this one, because the recorder sees the message type and not
    // the name stored in the table.
    std::vector<uint8_t> unterminated = Entry(1, {{std::string(64, 'x'), step, Flagged(31, {10})}});
    struct Case {
        const char *what;
        std::vector<uint8_t> table;
        Names sent;
    };
    std::vector<uint8_t> totalPastBuffer = Table({good});
    // Raises the total from 123 to 32635 while the buffer keeps its size; the good entry must
    // still be found, with reading held to the real bytes.
    totalPastBuffer[1] = 0x7F;
    std::vector<uint8_t> moreEntriesThanThere = Table({good});
    moreEntriesThanThere[4] = 9;
    const Case cases[] = {
        {"entry size past the total", Table({tooLong, good}), {}},
        {"frames past the entry", Table({framesPastEntry, good}), {}},
        {"a good entry before a bad one", Table({good, tooLong}), {"Step"}},
        {"a name filling its 64 bytes", Table({unterminated}), {"Step"}},
        {"a total past the buffer", totalPastBuffer, {"Step"}},
        {"more entries counted than there are", moreEntriesThanThere, {"Step"}},
        {"a table shorter than its header", {4, 0}, {}},
    };
    // Started once, with the empty table. Each case then swaps the table under the running block,
    // which therefore has to work from the current contents in every frame.
    m_Kit.Start(m_Block);
    for (const Case &c : cases) {
        SetTable(c.table);
        EXPECT_EQ(SentAt(10.2f), c.sent) << c.what;
    }
}

} // namespace
