// "Unlimited Controller" frame by frame on a character of the kit: its
// records as the composition stores them, the main and secondary
// animations the messages choose, the turn, the floor, and records that
// the composition holds damaged.

#include "CharacterFixture.h"
#include "blocks/collision/FloorManager.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "render/entities/ZMBodyPart.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Runs the block on a character with four animations and compares the character's state, the
// block's outputs and the raw bytes of its local parameters with what is expected. Controlled
// joins the kit and the block; SetIndexes links the default records to animations, and has to come
// before the block starts where a test wants them played. Tests damage or adjust records by byte
// offset through SetField and SetRecords, then step the kit and read back. A message sent in one
// frame is read in the next, so a test sends and then runs two frames.
enum Local { kAnims, kData, kNbData, kFloor, kRotates, kMsgRot, kData2, kNbData2 };
// The last field starts at byte 150 and takes two bytes, which gives 152. Record i starts at i *
// 152, so the message of record 2 lies at 2 * 152 + 72 = 376.
constexpr int kSize = 152;

// A record laid out as the composition stores it, built by offset.
struct Record {
    // An index into the "Anims" array, not an id; -1 stands for no animation.
    int32_t animation = -1;
    float startFrame = 0;
    std::string animationName;
    // Bit n says that the value number n comes from an input parameter, and overrides[n] then
    // holds that parameter's index. With 0x05, bits 0 and 2 are set, so overrides[0] and
    // overrides[2] count.
    uint16_t overrideFlags = 0;
    std::vector<int8_t> overrides = std::vector<int8_t>(16, -1);
    std::string message;
    int32_t messageType = -1;
    float frameRate = 30;
    float warpLength = 5;
    // 0xAB is 1010 1011 in binary, so it includes 0x20, the bit the turn test clears to forbid
    // turning.
    uint16_t flags = 0xAB;
    uint16_t loopCount = 0;
};

// An iType of -1 leaves the type unregistered: a test that builds such a record with a message has
// to run the reset or load callback before the block can match it.
Record Make(int32_t iAnimation, std::string iAnimationName, std::string iMessage, int32_t iType = -1,
            uint16_t iFlags = 0xAB) {
    Record record;
    record.animation = iAnimation;
    record.animationName = iAnimationName;
    record.message = iMessage;
    record.messageType = iType;
    record.flags = iFlags;
    return record;
}

// Copies bytes instead of casting the pointer, as a string's buffer promises no alignment for T.
// The string must already reach iOffset + sizeof(T), since nothing here makes it longer.
template <class T> void Put(std::string &ioBytes, int iOffset, T iValue) {
    std::memcpy(&ioBytes[iOffset], &iValue, sizeof(T));
}

// Starts from zeros, so whatever no field writes, such as bytes 48 to 53, compares as zero, and
// names shorter than their fields get their ending zero for free.
std::string Bytes(const std::vector<Record> &iRecords) {
    std::string bytes(iRecords.size() * kSize, '\0');
    for (size_t i = 0; i < iRecords.size(); ++i) {
        const Record &r = iRecords[i];
        const int at = int(i) * kSize;
        Put(bytes, at + 0, r.animation);
        Put(bytes, at + 4, r.startFrame);
        // Replaces as many bytes as it inserts, which keeps the string's length and the later
        // offsets in place. A name of 40 characters fills bytes 8 to 47 completely; a longer one
        // would run into the bytes at 48.
        bytes.replace(at + 8, r.animationName.size(), r.animationName);
        Put(bytes, at + 54, r.overrideFlags);
        for (int b = 0; b < 16; ++b)
            bytes[at + 56 + b] = char(r.overrides[b]);
        // The message field ends where the type begins: 72 + 64 = 136. A message of 64 characters
        // therefore leaves no room for an ending zero.
        bytes.replace(at + 72, r.message.size(), r.message);
        Put(bytes, at + 136, r.messageType);
        Put(bytes, at + 140, r.frameRate);
        Put(bytes, at + 144, r.warpLength);
        Put(bytes, at + 148, r.flags);
        Put(bytes, at + 150, r.loopCount);
    }
    return bytes;
}

// Passes the size explicitly, so zero bytes inside the records do not cut the copy short.
std::string LocalBytes(ZMBehavior *iBlock, int iLocal) {
    const int size = iBlock->GetLocalParameter(iLocal)->GetDataSize();
    return std::string(static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(iLocal)), size);
}

template <class T> T Field(ZMBehavior *iBlock, int iLocal, int iRecord, int iOffset) {
    T value;
    // The string from LocalBytes is a temporary that lives until the end of this statement, long
    // enough for the copy but not for a pointer kept afterwards.
    std::memcpy(&value, LocalBytes(iBlock, iLocal).data() + iRecord * kSize + iOffset, sizeof(T));
    return value;
}

// Writes into the block's own buffer without running a callback, so what the block derives from
// the bytes stays as it was until a later callback or frame. The record must already exist in the
// buffer.
template <class T> void SetField(ZMBehavior *iBlock, int iLocal, int iRecord, int iOffset, T iValue) {
    auto *bytes = static_cast<char *>(iBlock->GetLocalParameterWriteDataPtr(iLocal));
    std::memcpy(bytes + iRecord * kSize + iOffset, &iValue, sizeof(T));
}

// A count passed in iCount may differ from the number of records stored, which lets a test claim
// five records over a buffer of two. A negative count means the true number.
void SetRecords(ZMBehavior *iBlock, int iLocal, const std::vector<Record> &iRecords, int iCount = -1) {
    const std::string bytes = Bytes(iRecords);
    iBlock->SetLocalParameterValue(iLocal, bytes.data(), int(bytes.size()));
    const int count = iCount < 0 ? int(iRecords.size()) : iCount;
    iBlock->SetLocalParameterValue(iLocal == kData ? kNbData : kNbData2, &count, sizeof(count));
}

// Hands out the array the block itself uses, so pushing or removing through the pointer changes
// the block's "Anims".
XObjectArray *Anims(ZMBehavior *iBlock) {
    XObjectArray *anims = nullptr;
    iBlock->GetLocalParameterValue(kAnims, &anims);
    return anims;
}

// The order matters: SetIndexes gives Walk, Back and Stand to records 0, 1 and 2. Wave, at index
// 3, belongs to no default record, so tests use it as the starting or the secondary animation.
const std::initializer_list<ZMBlockTestAnimation> kAnimations = {{"Walk", 20, YxVector(0, 0, 1)},
                                                                 {"Back", 20, YxVector(0, 0, -1)},
                                                                 {"Stand", 20, YxVector(0, 0, 0)},
                                                                 {"Wave", 20, YxVector(0, 0, 0)}};

class Controlled {
public:
    explicit Controlled(bool iFloors = false) : m_Kit(kAnimations, iFloors) {
        m_Block = m_Kit.NewBlock("Unlimited Controller");
    }
    // "Anims" holds the kit's animations and the default records take them
    // in order.
    void SetIndexes() {
        for (int i = 0; i < 4; ++i)
            Anims(m_Block)->PushBack(m_Kit.Animation(i)->GetID());
        for (int i = 0; i < 3; ++i)
            SetField<int32_t>(m_Block, kData, i, 0, i);
    }
    // The block starts, and from the next frame on reads the messages sent
    // in the frame before.
    void Start() {
        m_Kit.Start(m_Block);
        m_Kit.Frame();
    }
    // One frame in which the block reads the messages.
    void Receive(std::initializer_list<const char *> iMessages) {
        m_Kit.SendAt(m_Kit.FrameCount(), iMessages);
        // This frame carries the sending and the one after it the reading. With a single frame the
        // checks would still see the state from before the messages.
        m_Kit.Frame();
        m_Kit.Frame();
    }
    // Gives a word instead of null, so a comparison with an expected name also works when no
    // animation is waiting.
    std::string Next() const {
        ZMAnimation *next = m_Kit.Hero()->GetNextActiveAnimation();
        return next ? next->GetName() : "none";
    }
    ZMDWORD Transition() const {
        ZMDWORD mode = 0;
        m_Kit.Hero()->GetWarperParameters(&mode, nullptr, nullptr, nullptr, nullptr);
        return mode;
    }
    float WarpLength() const { return m_Kit.Hero()->GetWarper()->GetLength(); }
    // Output 1 holds the type of the message whose record was chosen, or -1 when the record
    // without a message was.
    int CurrentMsg() { return m_Kit.GraphOf(m_Block).Output<int>(m_Block, 1); }

    CharacterKit m_Kit;
    ZMBehavior *m_Block;
};

TEST(UnlimitedController, AttachWritesTheDefaultRecords) {
    Controlled c;
    ZMMessageManager *messages = c.m_Kit.Context().GetMessageManager();
    const int up = messages->AddMessageType("Joy_Up");
    const int down = messages->AddMessageType("Joy_Down");
    // Compares whole records, so stray bytes between the fields fail as well. The indexes are -1
    // because SetIndexes has not run.
    EXPECT_EQ(LocalBytes(c.m_Block, kData),
              Bytes({Make(-1, "Walk Animation", "Joy_Up", up),
                     Make(-1, "Walkback Animation", "Joy_Down", down), Make(-1, "Stand Animation", "")}));
    EXPECT_EQ(c.m_Kit.GraphOf(c.m_Block).Local<int>(c.m_Block, kNbData), 3);
    EXPECT_EQ(c.m_Kit.GraphOf(c.m_Block).Local<int>(c.m_Block, kNbData2), 0);
    const int32_t turns[] = {messages->AddMessageType("Joy_Left"), messages->AddMessageType("Joy_Right")};
    EXPECT_EQ(LocalBytes(c.m_Block, kMsgRot),
              std::string(reinterpret_cast<const char *>(turns), sizeof(turns)));
    EXPECT_TRUE(c.m_Kit.Hero()->IsWaitingForMessages());
}

TEST(UnlimitedController, TheFirstRecordOfAMessageReceivedChoosesTheMainAnimation) {
    const struct {
        std::vector<const char *> messages;
        const char *next;
        const char *currentMsg;
    } kCases[] = {
        {{"Joy_Up"}, "Walk", "Joy_Up"},
        {{"Joy_Down"}, "Back", "Joy_Down"},
        // Records 2 and 0 both match: the list order decides.
        {{"Joy_Button1", "Joy_Up"}, "Walk", "Joy_Up"},
        {{"Joy_Button1"}, "Stand", "Joy_Button1"},
    };
    for (const auto &k : kCases) {
        Controlled c;
        c.SetIndexes();
        // The stand record answers "Joy_Button1" once its type is registered again.
        char *bytes = static_cast<char *>(c.m_Block->GetLocalParameterWriteDataPtr(kData));
        std::strcpy(bytes + 2 * kSize + 72, "Joy_Button1");
        // The default stand record has an empty message and type -1. Writing the name alone
        // changes no type; the reset callback derives it from the name.
        ASSERT_EQ(c.m_Block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET), 0);
        c.m_Kit.Hero()->SetActiveAnimation(c.m_Kit.Animation(3));
        c.m_Kit.Start(c.m_Block);
        // Sent now, read in the next frame.
        for (const char *message : k.messages)
            c.m_Kit.m_Recorder->SendAt(c.m_Kit.FrameCount(), message, c.m_Kit.Hero());
        c.m_Kit.Frame();
        c.m_Kit.Frame();
        EXPECT_EQ(c.Next(), k.next) << k.messages.size();
        if (std::string(k.next) != "Stand") {
            EXPECT_EQ(c.Transition(), 226u);
            // 5 is the warp length of the default records, at offset 144.
            EXPECT_FLOAT_EQ(c.WarpLength(), 5);
        }
        EXPECT_EQ(c.CurrentMsg(), c.m_Kit.MessageType(k.currentMsg));
    }
}

TEST(UnlimitedController, NoMessageChoosesTheRecordWithoutMessage) {
    Controlled c;
    c.SetIndexes();
    // Skips the extra frame of Controlled::Start, after which Stand would already be the active
    // animation and no longer the next one.
    c.m_Kit.Start(c.m_Block);
    EXPECT_EQ(c.m_Kit.Hero()->GetNextActiveAnimation(), c.m_Kit.Animation(2));
    EXPECT_EQ(c.CurrentMsg(), -1);
}

TEST(UnlimitedController, DefaultRecordsWithoutIndexesAskForNoAnimation) {
    Controlled c;
    c.m_Kit.Hero()->SetActiveAnimation(c.m_Kit.Animation(0));
    c.Start();
    c.Receive({"Joy_Up"});
    EXPECT_EQ(c.Next(), "none");
    // The record still matches, as the message output shows, but its index is -1, so even the Walk
    // that was active before is gone.
    EXPECT_EQ(c.m_Kit.Hero()->GetActiveAnimation(), nullptr);
    EXPECT_EQ(c.CurrentMsg(), c.m_Kit.MessageType("Joy_Up"));
}

TEST(UnlimitedController, TurnsOnlyWhileTheActiveAnimationAllowsIt) {
    const struct {
        std::vector<const char *> messages;
        uint16_t standFlags;
        float turn;
    } kCases[] = {
        {{"Joy_Left"}, 0xAB, 0.036f},
        {{"Joy_Right"}, 0xAB, -0.036f},
        {{"Joy_Left", "Joy_Right"}, 0xAB, 0},
        {{"Joy_Left"}, 0xAB & ~0x20, 0},
    };
    for (const auto &k : kCases) {
        Controlled c;
        c.SetIndexes();
        // Offset 148 holds the flags. 0xAB & ~0x20 gives 0x8B, the case in which the same message
        // must not turn the character.
        SetField<uint16_t>(c.m_Block, kData, 2, 148, k.standFlags);
        c.Start();
        // The block passes the record's flags on to the animation, and the turn depends on the
        // active one, so the test is meaningful only once Stand is active.
        ASSERT_EQ(c.m_Kit.Hero()->GetActiveAnimation(), c.m_Kit.Animation(2));
        EXPECT_EQ((c.m_Kit.Animation(2)->GetFlags() & ZMANIMATION_ALLOWTURN) != 0,
                  (k.standFlags & 0x20) != 0);
        const float before = c.m_Kit.Heading();
        for (const char *message : k.messages)
            c.m_Kit.m_Recorder->SendAt(c.m_Kit.FrameCount(), message, c.m_Kit.Hero());
        c.m_Kit.Frame();
        c.m_Kit.Frame();
        EXPECT_NEAR(c.m_Kit.Heading() - before, k.turn, 1e-5f) << k.messages.size() << " " << k.standFlags;
    }
}

TEST(UnlimitedController, SecondaryRecordsPlayAndStopTheirAnimations) {
    Controlled c;
    c.SetIndexes();
    // Both records name Wave, at index 3: flags 0x10 start it and flags 0 stop it. Their types are
    // -1 until the reset below registers the messages.
    SetRecords(c.m_Block, kData2, {Make(3, "", "Joy_Button2", -1, 0x10), Make(3, "", "Joy_Button3", -1, 0)});
    ASSERT_EQ(c.m_Block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_RESET), 0);
    c.Start();
    ASSERT_EQ(c.m_Kit.Hero()->GetSecondaryAnimationsCount(), 0);
    c.Receive({"Joy_Button2"});
    ASSERT_EQ(c.m_Kit.Hero()->GetSecondaryAnimationsCount(), 1);
    EXPECT_EQ(c.m_Kit.Hero()->GetSecondaryAnimation(0), c.m_Kit.Animation(3));
    // Mode 0 stops it.
    c.Receive({"Joy_Button3"});
    EXPECT_EQ(c.m_Kit.Hero()->GetSecondaryAnimationsCount(), 0);
}

TEST(UnlimitedController, OverrideParametersReplaceTheRecordsValues) {
    Controlled c;
    c.SetIndexes();
    CharacterKit &kit = c.m_Kit;
    // The order of creation gives the indexes that the override bytes refer to: "Warp" becomes 0
    // and "Instead" becomes 1.
    c.m_Block->CreateInputParameter("Warp", GUID_FLOAT);
    c.m_Block->CreateInputParameter("Instead", GUID_ANIMATION);
    kit.GraphOf(c.m_Block).SetInput(c.m_Block, 0, 2.5f);
    kit.GraphOf(c.m_Block).SetObject(c.m_Block, 1, kit.Animation(1));
    // The animation (bit 1) from parameter 1, the warp length (bit 4) from parameter 0.
    SetField<uint16_t>(c.m_Block, kData, 0, 54, 0x05);
    // Byte 56 belongs to bit 0 and byte 58 to bit 2. Record 0 still names Walk, so seeing Back
    // proves that the parameter won.
    SetField<int8_t>(c.m_Block, kData, 0, 56, 1);
    SetField<int8_t>(c.m_Block, kData, 0, 58, 0);
    kit.Hero()->SetActiveAnimation(kit.Animation(3));
    c.Start();
    c.Receive({"Joy_Up"});
    EXPECT_EQ(c.Next(), "Back");
    EXPECT_EQ(c.Transition(), 226u);
    EXPECT_FLOAT_EQ(c.WarpLength(), 2.5f);
}

TEST(UnlimitedController, OffStopsTheAnimationProcessingAndOnAndOffAreHandedOn) {
    Controlled c;
    c.SetIndexes();
    EXPECT_TRUE(CharacterKit::Fired(c.m_Kit.Start(c.m_Block), "Exit On"));
    EXPECT_TRUE(c.m_Kit.Hero()->IsAutomaticProcess());
    EXPECT_EQ(c.m_Kit.Result(c.m_Block), 1);
    // The second argument picks input 1, the one that switches the controller off.
    const ZMFrameRecord &off = c.m_Kit.Start(c.m_Block, 1);
    EXPECT_TRUE(CharacterKit::Fired(off, "exit Off"));
    EXPECT_FALSE(c.m_Kit.Hero()->IsAutomaticProcess());
    EXPECT_EQ(c.m_Kit.Result(c.m_Block), 0);
}

TEST(UnlimitedController, TheOutputsShowTheActiveAnimation) {
    Controlled c;
    c.SetIndexes();
    c.Start();
    c.m_Kit.Frame();
    ZMAnimation *stand = c.m_Kit.Animation(2);
    ASSERT_EQ(c.m_Kit.Hero()->GetActiveAnimation(), stand);
    ZMBlockGraph &graph = c.m_Kit.GraphOf(c.m_Block);
    // Output 0 carries the animation's id, not a pointer, so it is compared with GetID.
    EXPECT_EQ(graph.Output<ZM_ID>(c.m_Block, 0), stand->GetID());
    EXPECT_FLOAT_EQ(graph.Output<float>(c.m_Block, 2), stand->GetStep());
    EXPECT_FLOAT_EQ(graph.Output<float>(c.m_Block, 3), stand->GetFrame());
}

// The floor at y = -2 under the character.
ZM3dEntity *MakeGround(CharacterKit &ioKit) {
    auto *floors = dynamic_cast<FloorManager *>(ioKit.Context().GetManagerByGuid(ZM_FLOORMANAGER_GUID));
    // An EXPECT and not an ASSERT, because an ASSERT needs a function that returns void. The test
    // therefore runs on after a failure, and the check below guards the pointer.
    EXPECT_NE(floors, nullptr);
    ZM3dEntity *ground = ioKit.m_Kit.MakeGridPlane("Ground", 50);
    ground->SetPosition(0, -2, 0);
    if (floors)
        floors->AddFloorObject(ground, ZMFLOOR_FACES, FALSE, 0, FALSE, FALSE);
    return ground;
}

TEST(UnlimitedController, KeepsTheCharacterOnTheFloorBelowWhenThereIsAFloorManager) {
    const struct {
        bool floors;
        bool reference;
        BOOL floor;
        float y;
    } kCases[] = {
        {true, true, TRUE, -2},
        // Without geometry the character's own place stands for its feet.
        {true, false, TRUE, -2},
        {true, true, FALSE, 0},
        {false, true, TRUE, 0},
    };
    for (const auto &k : kCases) {
        Controlled c(k.floors);
        c.SetIndexes();
        if (k.floors)
            MakeGround(c.m_Kit);
        if (k.reference)
            c.m_Kit.Hero()->SetFloorReferenceObject(
                c.m_Kit.m_Kit.MakeEntity("Feet", YxVector(0, 0, 0), c.m_Kit.Hero()));
        c.m_Kit.GraphOf(c.m_Block).SetSetting(c.m_Block, kFloor, k.floor);
        c.Start();
        EXPECT_NEAR(c.m_Kit.Position().y, k.y, 1e-4f) << k.floors << k.reference << k.floor;
        // A second frame shows that the height settles: a block that added the distance again
        // would sink the character from -2 to -4.
        c.m_Kit.Frame();
        EXPECT_NEAR(c.m_Kit.Position().y, k.y, 1e-4f) << k.floors << k.reference << k.floor;
    }
}

TEST(UnlimitedController, CallbacksNeedAnOwner) {
    CharacterKit kit;
    // The block is created but given to no character, so the callbacks that need its owner must
    // answer 0xA004, while pause gets by without one.
    ZMBehavior *block = ZMNewBlock(kit.Context(), FindDeclaration("Unlimited Controller")->GetGuid());
    for (ZMDWORD message : {ZMBEHAVIOR_CALLBACK_ATTACH, ZMBEHAVIOR_CALLBACK_DETACH, ZMBEHAVIOR_CALLBACK_RESET,
                            ZMBEHAVIOR_CALLBACK_LOAD, ZMBEHAVIOR_CALLBACK_READSTATE})
        EXPECT_EQ(block->CallCallbackFunction(message), 0xA004) << message;
    EXPECT_EQ(block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PAUSE), 0);
}

TEST(UnlimitedController, ARecordOfAnotherCharactersAnimationLosesIt) {
    Controlled c;
    c.SetIndexes();
    ZMCharacter *other =
        c.m_Kit.m_Kit.MakeCharacter("Villain", "Pelvis", {}, {{"Sneak", 10, YxVector(0, 0, 1)}});
    // "Anims" already holds four entries, so Sneak lands at index 4, the value written into record
    // 1 next.
    Anims(c.m_Block)->PushBack(other->GetAnimation(0)->GetID());
    SetField<int32_t>(c.m_Block, kData, 1, 0, 4);
    // Emptied first, so that the message found below can come from this start alone.
    c.m_Kit.m_Kit.Context().ClearConsole();
    c.Start();
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 1, 0), -1);
    const std::vector<std::string> console = c.m_Kit.m_Kit.Context().GetConsoleTexts();
    EXPECT_NE(
        std::find(console.begin(), console.end(),
                  "Character Hero : invalid animation in Unlimited Controller (Sneak belongs to a different "
                  "character Villain)"),
        console.end());
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 0, 0), 0);
}

TEST(UnlimitedController, WhenAnimsChangesTheCachedAnimationsAreFoundAgain) {
    Controlled c;
    c.SetIndexes();
    c.Start();
    XObjectArray *anims = Anims(c.m_Block);
    // The array becomes Back, Walk, Back, Stand, Wave. The records follow their animations, not
    // their old numbers: Walk moves from 0 to 1, Stand from 2 to 3, and Back is found at the first
    // of its two places, 0.
    anims->Insert(anims->Begin(), c.m_Kit.Animation(1)->GetID());
    c.m_Kit.Frame();
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 0, 0), 1);
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 1, 0), 0);
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 2, 0), 3);
    // With Stand gone from the array there is nothing left to find, so its record falls back to
    // -1.
    anims->RemoveObject(c.m_Kit.Animation(2));
    c.m_Kit.Frame();
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 2, 0), -1);
}

TEST(UnlimitedController, TheSavedRecordsNeverHoldTheCache) {
    Controlled c;
    c.SetIndexes();
    c.Start();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Field<uint32_t>(c.m_Block, kData, i, 48), 0u) << i;
    // Plants a value in the four bytes at 48, where the cache sits, to show that the pre-save
    // callback clears them itself.
    SetField<uint32_t>(c.m_Block, kData, 1, 48, 0xDEADBEEF);
    EXPECT_EQ(c.m_Block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_PRESAVE), 0);
    EXPECT_EQ(Field<uint32_t>(c.m_Block, kData, 1, 48), 0u);
}

TEST(UnlimitedController, AFirstVersionRecordLosesItsOverridesOnLoad) {
    Controlled c;
    SetField<uint16_t>(c.m_Block, kData, 0, 54, 0x05);
    SetField<int8_t>(c.m_Block, kData, 0, 56, 3);
    // Stands for a type number from another session: loading must replace it with the type
    // registered for the record's message name.
    SetField<int32_t>(c.m_Block, kData, 0, 136, 1234);
    c.m_Block->SetVersion(0x10000);
    EXPECT_EQ(c.m_Block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD), 0);
    EXPECT_EQ(Field<uint16_t>(c.m_Block, kData, 0, 54), 0);
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ(Field<int8_t>(c.m_Block, kData, 0, 56 + b), -1) << b;
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 0, 136), c.m_Kit.MessageType("Joy_Up"));
    // Loading raises the version, which is why the second load below leaves the overrides alone.
    EXPECT_EQ(c.m_Block->GetVersion(), 0x20000u);
    // A current record keeps them.
    SetField<uint16_t>(c.m_Block, kData, 0, 54, 0x05);
    EXPECT_EQ(c.m_Block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD), 0);
    EXPECT_EQ(Field<uint16_t>(c.m_Block, kData, 0, 54), 0x05);
}

TEST(UnlimitedController, RecordsAreReadWithinWhatTheCompositionHolds) {
    Controlled c;
    for (int i = 0; i < 4; ++i)
        Anims(c.m_Block)->PushBack(c.m_Kit.Animation(i)->GetID());
    // Two records though the count says five; names that fill their fields
    // without an ending zero; an index past "Anims".
    const Record unended = Make(99, std::string(40, 'A'), std::string(64, 'M'));
    const Record walk = Make(0, "", "Joy_Up");
    SetRecords(c.m_Block, kData, {unended, walk}, 5);
    SetRecords(c.m_Block, kData2, {unended}, 7);
    ASSERT_EQ(c.m_Block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD), 0);
    // The type must be that of exactly 64 characters, which shows that reading stops at the
    // field's end and does not run on into the type's bytes.
    EXPECT_EQ(Field<int32_t>(c.m_Block, kData, 0, 136), c.m_Kit.MessageType(std::string(64, 'M').c_str()));
    // A message-type buffer too short is registered again.
    const int32_t one = 3;
    // Four bytes where two types need eight.
    c.m_Block->SetLocalParameterValue(kMsgRot, &one, sizeof(one));
    c.m_Kit.Hero()->SetActiveAnimation(c.m_Kit.Animation(3));
    c.Start();
    c.Receive({"Joy_Up", std::string(64, 'M').c_str()});
    // Both messages match, and record 0 comes first; its index 99 lies past the four animations,
    // so nothing is asked for. With "Joy_Up" alone, record 1 matches and Walk follows.
    EXPECT_EQ(c.Next(), "none");
    EXPECT_EQ(c.m_Block->GetLocalParameter(kMsgRot)->GetDataSize(), 8);
    c.Receive({"Joy_Up"});
    EXPECT_EQ(c.Next(), "Walk");
}

} // namespace
