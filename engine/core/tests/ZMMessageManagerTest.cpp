/*
 * Checks message delivery from posting to release, together with the waits that let a behavior
 * react to a message. The fixture registers the classes, then creates a context with a current
 * scene, and its helpers make listeners and behaviors with one output. Most tests post messages or
 * register waits, call PostProcess to stand for the end of a frame, and then look at the objects'
 * last-frame messages, the wait lists or the output flags. Others cover type names, deletion of
 * the objects involved, reset, and loading the type names of a file.
 */
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMBehaviorIterator.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestBehavior.h"
#include "engine/testing/ZMTestBehaviorLibrary.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestEntity.h"
#include "engine/testing/ZMTestFileLink.h"
#include "engine/testing/ZMTestObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bit in a behavior's m_Flags that is set while the behavior has a wait and cleared when that wait
// ends.
constexpr ZMDWORD kWaiting = 0x40;
// Bit set in the m_Flags of the parent graph when a message activates an output of one of its
// behaviors.
constexpr ZMDWORD kInputsActivated = 0x10;

class MessageTest : public ::testing::Test {
protected:
    // Order matters: the classes are registered first, the hierarchy is updated after the last of
    // them, and only then are the context and its objects created. Broadcasts depend on that
    // hierarchy to tell which objects belong to a class.
    MessageTest() {
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        ZMTestBehavior::RegisterClass();
        ZMClassRegister(ZMCID_BODYPART, ZMCID_OBJECT, nullptr, nullptr, ZMReleaseObjectInstance,
                        ZMTestCoreClassName, nullptr, nullptr);
        ZMUpdateClassHierarchy();
        m_Context = std::make_unique<ZMTestContext>();
        m_Messages = m_Context->GetMessageManager();
        m_Scene = static_cast<ZMScene *>(m_Context->CreateObject(ZMCID_SCENE));
        // Delivery asks the current scene whether a recipient is active. Without one, no listener
        // would keep a message.
        m_Context->GetBehaviorContext().CurrentScene = m_Scene;
    }

    // The cast is unchecked, so T has to fit iClass: a caller asking for a ZMGroup must pass
    // ZMCID_GROUP too.
    template <class T = ZMBeObject> T *Make(ZM_CLASSID iClass = ZMCID_BEOBJECT) {
        return static_cast<T *>(m_Context->CreateObject(iClass));
    }
    // Waiting for messages and active in the current scene.
    template <class T = ZMBeObject> T *Listener(ZM_CLASSID iClass = ZMCID_BEOBJECT) {
        T *object = Make<T>(iClass);
        object->SetAsWaitingForMessages(TRUE);
        Activate(object);
        return object;
    }
    // Adding an object does not make it active; the flag set on its scene entry does. The entry
    // has to exist first, hence the order.
    void Activate(ZMBeObject *iObject) {
        m_Scene->AddObject(iObject);
        m_Scene->SetObjectFlags(iObject, ZM_SCENEENTRY_ACTIVE);
    }
    // A script of the object with one output.
    ZMTestBehavior *Waiter(ZMBeObject *iOwner) {
        ZMTestBehavior *behavior = Make<ZMTestBehavior>(ZMCID_BEHAVIOR);
        // The owner is stored by ID, with 0 standing for a behavior without owner.
        behavior->m_Owner = iOwner ? iOwner->GetID() : 0;
        // The tests register their waits on output 0, which is the one created here.
        behavior->m_Outputs.push_back(ZMTestObject::Create(m_Context.get(), ZMCID_BEHAVIORIO));
        return behavior;
    }
    BOOL OutputActive(ZMTestBehavior *iBehavior) {
        return (iBehavior->m_Outputs[0]->GetObjectFlags() & ZM_BEHAVIORIO_ACTIVE) != 0;
    }

    // Declared before the context so that the registered classes outlive it and the objects it
    // destroys. The manager and scene pointers below belong to the context.
    ZMTestClassRegistry m_Registry;
    ZMTestBehaviorLibrary m_Behaviors;
    std::unique_ptr<ZMTestContext> m_Context;
    ZMMessageManager *m_Messages;
    ZMScene *m_Scene;
};

TEST_F(MessageTest, TypesAreNamedCaseSensitively) {
    EXPECT_EQ(m_Context->GetManagerByGuid(ZM_MESSAGEMANAGER_GUID), m_Messages);
    EXPECT_STREQ(m_Messages->GetName(), "Message Manager");
    EXPECT_EQ(m_Messages->GetValidFunctionsMask(), 0x4019u);
    struct Case {
        const char *name;
        int type;
    };
    // Two types exist from the start, so new names begin at 2. The word NULL in any case, an empty
    // name and a null pointer are refused with -1, while other names are case sensitive: "onclick"
    // is a new type beside "OnClick". Repeating "Hit" gives 3 again.
    const Case cases[] = {{"OnClick", 0}, {"OnDblClick", 1}, {"NULL", -1}, {"nUlL", -1}, {"", -1},
                          {nullptr, -1},  {"onclick", 2},    {"Hit", 3},   {"Hit", 3}};
    for (const Case &c : cases)
        EXPECT_EQ(m_Messages->AddMessageType(c.name), c.type) << (c.name ? c.name : "null");
    // The refused names took no slot: two built-in types plus "onclick" and "Hit".
    EXPECT_EQ(m_Messages->GetMessageTypeCount(), 4);
    EXPECT_EQ(m_Messages->GetMessageTypeName(4), nullptr);
    EXPECT_EQ(m_Messages->GetMessageTypeName(-1), nullptr);
    m_Messages->RenameMessageType("Hit", "Struck");
    EXPECT_STREQ(m_Messages->GetMessageTypeName(3), "Struck");
    // A null name empties the slot but does not remove it, so later types keep their index and the
    // name reads as an empty string.
    m_Messages->SetMessageTypeName(3, nullptr);
    EXPECT_STREQ(m_Messages->GetMessageTypeName(3), "");
    // Clearing drops the added types and keeps the two built-in ones.
    m_Messages->PreClearAll();
    EXPECT_EQ(m_Messages->GetMessageTypeCount(), 2);
    EXPECT_STREQ(m_Messages->GetMessageTypeName(1), "OnDblClick");
}

// Posted in frame N, delivered at the end of N, read during N+1 and
// released at the end of N+1, with the parameters it was to destroy.
TEST_F(MessageTest, AMessageLivesFromOneDeliveryToTheNext) {
    ZMBeObject *target = Listener(), *sender = Make();
    ZMObject *kept = ZMTestObject::Create(m_Context.get(), ZMCID_PARAMETEROUT);
    ZMObject *dropped = ZMTestObject::Create(m_Context.get(), ZMCID_PARAMETEROUT);
    // The ID is taken now because the object will be gone when it is needed, and its pointer may
    // not be used then.
    ZM_ID droppedID = dropped->GetID();
    EXPECT_EQ(m_Messages->SendMessageSingle(-1, target), nullptr);
    ZMMessage *message = m_Messages->SendMessageSingle(0, target, sender);
    ASSERT_NE(message, nullptr);
    // A null parameter is refused and not stored, so the count below is 2.
    EXPECT_EQ(message->AddParameter(nullptr, FALSE), ZMERR_INVALIDPARAMETER);
    message->AddParameter(kept, FALSE);
    message->AddParameter(dropped, TRUE);
    EXPECT_EQ(message->GetParameterCount(), 2);
    EXPECT_EQ(message->GetParameter(1), dropped);
    EXPECT_EQ(message->GetRecipient(), target);
    EXPECT_EQ(message->GetSenderID(), sender->GetID());
    EXPECT_EQ(target->GetLastFrameMessageCount(), 0);

    m_Messages->PostProcess(); // end of frame N
    ASSERT_EQ(target->GetLastFrameMessageCount(), 1);
    EXPECT_EQ(target->GetLastFrameMessage(0), message);
    // The queue has let go of the message, and the single reference left is that of the
    // recipient's list.
    EXPECT_EQ(message->GetRefCount(), 1);
    EXPECT_EQ(m_Messages->GetQueuedMessageCount(), 0);

    // This second delivery releases the message, so its pointer is not used from here on. The
    // parameter added with TRUE goes with it, while the one added with FALSE stays and was never
    // marked for deletion.
    m_Messages->PostProcess(); // end of frame N+1
    EXPECT_EQ(target->GetLastFrameMessageCount(), 0);
    EXPECT_EQ(m_Context->GetObject(droppedID), nullptr);
    EXPECT_EQ(m_Context->GetObject(kept->GetID()), kept);
    EXPECT_FALSE(kept->GetObjectFlags() & ZM_PARAMETEROUT_DELETEAFTERUSE);
}

// While a debugger steps through a behavior frame, the host is shown each
// message as it is posted; otherwise it hears nothing of them.
TEST_F(MessageTest, TheHostSeesMessagesPostedWhileSteppingThroughBehaviors) {
    ZMBeObject *target = Listener();
    ZMGroup *group = Make<ZMGroup>(ZMCID_GROUP);
    ZMBehaviorIterator *stepping = m_Context->GetDebugStepState();
    m_Messages->SendMessageSingle(0, target);
    EXPECT_TRUE(m_Context->GetUIRequests().empty());

    stepping->Start(XArray<ZMObject *>(), 20);
    // A braced list is evaluated from left to right, so posted[i] belongs to the i-th request.
    std::vector<ZMMessage *> posted = {m_Messages->SendMessageSingle(0, target),
                                       m_Messages->SendMessageToGroup(1, group),
                                       m_Messages->BroadcastMessage(0, ZMCID_BEOBJECT)};
    // A refused message must not be announced, which leaves three requests.
    EXPECT_EQ(m_Messages->SendMessageSingle(-1, target), nullptr);
    ASSERT_EQ(m_Context->GetUIRequests().size(), posted.size());
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(m_Context->GetUIRequests()[i].Reason, ZMDWORD(ZM_UICALLBACK_MESSAGEPOSTED));
        // Param1 is compared as a ZMDWORD, so where that type is narrower than a pointer just the
        // low bits are checked.
        EXPECT_EQ(m_Context->GetUIRequests()[i].Param1,
                  static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(posted[i])));
    }

    stepping->Reset();
    m_Messages->SendMessageSingle(0, target);
    EXPECT_EQ(m_Context->GetUIRequests().size(), posted.size()) << "the stepped frame is over";
}

TEST_F(MessageTest, OnlyWaitingObjectsActiveInTheSceneKeepMessages) {
    // Each of the first two lacks one condition: inactive waits for messages but its scene entry
    // is not active, and deaf is active but does not wait. Only listening meets both.
    ZMBeObject *inactive = Make(), *deaf = Make(), *listening = Listener();
    inactive->SetAsWaitingForMessages(TRUE);
    m_Scene->AddObject(inactive);
    Activate(deaf);
    for (ZMBeObject *object : {inactive, deaf, listening})
        m_Messages->SendMessageSingle(1, object);
    m_Messages->PostProcess();
    EXPECT_EQ(inactive->GetLastFrameMessageCount(), 0);
    EXPECT_EQ(deaf->GetLastFrameMessageCount(), 0);
    EXPECT_EQ(listening->GetLastFrameMessageCount(), 1);
    // Without a current scene nothing is active.
    m_Context->GetBehaviorContext().CurrentScene = nullptr;
    m_Messages->SendMessageSingle(1, listening);
    m_Messages->PostProcess();
    // Zero also shows that the message of the previous frame was released, since the count was 1
    // before.
    EXPECT_EQ(listening->GetLastFrameMessageCount(), 0);
}

TEST_F(MessageTest, GroupSendsReachNestedMembers) {
    ZMGroup *group = Listener<ZMGroup>(ZMCID_GROUP), *inner = Listener<ZMGroup>(ZMCID_GROUP);
    ZMBeObject *member = Listener(), *deep = Listener(), *outside = Listener();
    // The nesting is group, then inner, then deep. A send to the outer group reaches the groups
    // themselves as well as their members.
    group->AddObject(member);
    group->AddObject(inner);
    inner->AddObject(deep);
    m_Messages->SendMessageToGroup(0, group);
    EXPECT_EQ(m_Messages->SendMessageToGroup(0, nullptr), nullptr);
    m_Messages->PostProcess();
    for (ZMBeObject *object : std::vector<ZMBeObject *>{group, inner, member, deep})
        EXPECT_EQ(object->GetLastFrameMessageCount(), 1);
    EXPECT_EQ(outside->GetLastFrameMessageCount(), 0);
    // Sent to the group as one object, only the group gets it.
    m_Messages->SendMessageSingle(0, group);
    m_Messages->PostProcess();
    // One and not two: the message of the group send was released by this same PostProcess.
    EXPECT_EQ(group->GetLastFrameMessageCount(), 1);
    EXPECT_EQ(member->GetLastFrameMessageCount(), 0);
}

TEST_F(MessageTest, BroadcastsReachEveryObjectOfTheClassOnce) {
    ZMBeObject *plain = Listener();
    ZMGroup *group = Listener<ZMGroup>(ZMCID_GROUP);
    // Membership must not add a second delivery: plain is reached as an object of the class, not
    // once more through its group.
    group->AddObject(plain);
    // The scene is itself an object of the broadcast class, so it receives the message once it
    // waits for messages.
    m_Scene->SetAsWaitingForMessages(TRUE);
    ZMMessage *message = m_Messages->BroadcastMessage(0, ZMCID_BEOBJECT);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetRecipient(), nullptr);
    m_Messages->PostProcess();
    EXPECT_EQ(plain->GetLastFrameMessageCount(), 1);
    EXPECT_EQ(group->GetLastFrameMessageCount(), 1);
    EXPECT_EQ(m_Scene->GetLastFrameMessageCount(), 1);
    // To groups only.
    m_Messages->BroadcastMessage(0, ZMCID_GROUP);
    m_Messages->PostProcess();
    EXPECT_EQ(plain->GetLastFrameMessageCount(), 0);
    EXPECT_EQ(group->GetLastFrameMessageCount(), 1);
    // A class that is no behavioral object's reaches nobody.
    EXPECT_EQ(message->SetBroadcastClass(ZMCID_SCENEOBJECT), ZMERR_INVALIDPARAMETER);
}

TEST_F(MessageTest, WaitsActivateTheirOutputOnce) {
    ZMBeObject *target = Make();
    ZMTestBehavior *waiter = Waiter(target);
    ZMTestBehavior *graph = Make<ZMTestBehavior>(ZMCID_BEHAVIOR);
    waiter->m_Parent = graph;
    // With two built-in types the valid indices are 0 and 1, so 2 and -1 are both refused.
    EXPECT_EQ(m_Messages->RegisterWait(2, waiter, 0, target), ZMERR_INVALIDMESSAGE);
    EXPECT_EQ(m_Messages->RegisterWait(-1, waiter, 0, target), ZMERR_INVALIDMESSAGE);
    EXPECT_EQ(m_Messages->RegisterWait(0, nullptr, 0, target), ZMERR_INVALIDPARAMETER);
    // Registering by name adds the type if it is new. The AddMessageType call below then returns
    // the index of that same type.
    EXPECT_EQ(m_Messages->RegisterWait("Hit", waiter, 0, target), ZMERR_OK);
    // The same type, behavior, output and object make the same wait, which is kept once.
    EXPECT_EQ(m_Messages->RegisterWait("Hit", waiter, 0, target), ZMERR_ALREADYPRESENT);
    EXPECT_TRUE(waiter->m_Flags & kWaiting);
    int hit = m_Messages->AddMessageType("Hit");
    // Other types and other objects leave the wait as it is.
    m_Messages->SendMessageSingle(0, target);
    m_Messages->SendMessageSingle(hit, Make());
    m_Messages->PostProcess();
    EXPECT_FALSE(OutputActive(waiter));
    ASSERT_EQ(m_Messages->GetWaitList(hit)->Size(), 1);

    // The target waits for nothing and is not in the scene: the wait still ends.
    m_Messages->SendMessageSingle(hit, target);
    m_Messages->PostProcess();
    EXPECT_TRUE(OutputActive(waiter));
    EXPECT_FALSE(waiter->m_Flags & kWaiting);
    // The parent graph is marked as well as the output, so the activation is visible at the level
    // above the waiting behavior.
    EXPECT_TRUE(graph->m_Flags & kInputsActivated);
    EXPECT_EQ(m_Messages->GetWaitList(hit)->Size(), 0);
    // The target meets neither condition for keeping messages, but a message that ended a wait is
    // kept for it all the same.
    EXPECT_EQ(target->GetLastFrameMessageCount(), 1);
    EXPECT_EQ(m_Messages->UnRegisterWait(hit + 1, waiter, 0), ZMERR_INVALIDMESSAGE);
    // The wait already ended with the delivery. Removing it again is no error as long as the type
    // exists.
    EXPECT_EQ(m_Messages->UnRegisterWait(hit, waiter, 0), ZMERR_OK);
}

TEST_F(MessageTest, AWaitWhoseScriptIsInactiveDoesNotMatch) {
    ZMBeObject *target = Make();
    ZMTestBehavior *waiter = Waiter(target);
    // The wait can still be registered. While the behavior is inactive a matching message passes
    // by, and the wait stays in its list instead of being used up.
    waiter->m_Flags &= ~ZM_BEHAVIOR_ACTIVE;
    m_Messages->RegisterWait(0, waiter, 0, target);
    m_Messages->SendMessageSingle(0, target);
    m_Messages->PostProcess();
    EXPECT_FALSE(OutputActive(waiter));
    EXPECT_EQ(m_Messages->GetWaitList(0)->Size(), 1);
    // Taking out the behavior's one wait also clears its waiting flag.
    m_Messages->UnRegisterWait(0, waiter, 0);
    EXPECT_EQ(m_Messages->GetWaitList(0)->Size(), 0);
    EXPECT_FALSE(waiter->m_Flags & kWaiting);
}

TEST_F(MessageTest, WaitsOnGroupsAndBroadcasts) {
    ZMGroup *group = Make<ZMGroup>(ZMCID_GROUP);
    ZMBeObject *member = Make(), *other = Make();
    group->AddObject(member);
    ZMTestBehavior *onMember = Waiter(member), *onOther = Waiter(other);
    m_Messages->RegisterWait(0, onMember, 0, member);
    m_Messages->RegisterWait(0, onOther, 0, other);
    // The wait names the member and the message names the group: the match is made through the
    // membership. The wait on other, which is outside the group, has to survive until the
    // broadcast.
    m_Messages->SendMessageToGroup(0, group);
    m_Messages->PostProcess();
    EXPECT_TRUE(OutputActive(onMember));
    EXPECT_FALSE(OutputActive(onOther));
    m_Messages->BroadcastMessage(0, ZMCID_BEOBJECT);
    m_Messages->PostProcess();
    EXPECT_TRUE(OutputActive(onOther));
}

TEST_F(MessageTest, BodyPartsPassMessagesToTheirCharacter) {
    ZMTestEntityLibrary entities;
    ZMBeObject *character = Listener();
    ZMTestEntity *part = ZMTestEntity::Create(m_Context.get(), nullptr, ZMCID_BODYPART);
    part->m_Character = character;
    ZMTestBehavior *waiter = Waiter(character);
    m_Messages->RegisterWait(1, waiter, 0, character);
    // The message is sent to the part but handled as if sent to its character, which keeps it and
    // whose wait it ends.
    m_Messages->SendMessageSingle(1, part);
    m_Messages->PostProcess();
    EXPECT_EQ(character->GetLastFrameMessageCount(), 1);
    EXPECT_TRUE(OutputActive(waiter));
}

TEST_F(MessageTest, DeletedObjectsLeaveWaitsAndRecipients) {
    ZMBeObject *target = Listener(), *other = Make();
    ZMTestBehavior *waiter = Waiter(target), *kept = Waiter(other);
    m_Messages->RegisterWait(0, waiter, 0, target);
    m_Messages->RegisterWait(0, kept, 0, other);
    // A message of type 1 makes the target a recipient without ending its wait on type 0, so the
    // deletion below has both to clean up.
    m_Messages->SendMessageSingle(1, target);
    m_Messages->PostProcess();
    m_Context->DestroyObject(target);
    ASSERT_EQ(m_Messages->GetWaitList(0)->Size(), 1);
    EXPECT_EQ((*m_Messages->GetWaitList(0))[0].m_Behavior, kept);
    // The next delivery does not reach the deleted recipient.
    m_Messages->PostProcess();
    // The wait also depends on its output object. Deleting that alone removes the wait, although
    // the behavior and the object waited on still exist.
    m_Context->DestroyObject(kept->m_Outputs[0]);
    EXPECT_EQ(m_Messages->GetWaitList(0)->Size(), 0);
}

// However earlier waits ended, the waits registered before and after still
// leave with their objects.
TEST_F(MessageTest, WaitsLeaveWithTheirObjectsHoweverOthersEnded) {
    // Receives the object waited on and the waiting behavior. Each entry uses whichever of the two
    // its way of ending a wait needs.
    typedef std::function<void(ZMBeObject *, ZMTestBehavior *)> End;
    const std::vector<std::pair<const char *, End>> ends = {
        {"delivered",
         [&](ZMBeObject *iObject, ZMTestBehavior *) {
             m_Messages->SendMessageSingle(0, iObject);
             m_Messages->PostProcess();
         }},
        {"unregistered",
         [&](ZMBeObject *, ZMTestBehavior *iWaiter) { m_Messages->UnRegisterWait(0, iWaiter, 0); }},
        {"object deleted", [&](ZMBeObject *iObject, ZMTestBehavior *) { m_Context->DestroyObject(iObject); }},
        {"output deleted",
         [&](ZMBeObject *, ZMTestBehavior *iWaiter) { m_Context->DestroyObject(iWaiter->m_Outputs[0]); }},
        {"reset", [&](ZMBeObject *, ZMTestBehavior *) { m_Messages->OnReset(); }},
        {"cleared", [&](ZMBeObject *, ZMTestBehavior *) { m_Messages->PreClearAll(); }},
    };
    for (const auto &[name, end] : ends) {
        SCOPED_TRACE(name);
        // The middle wait ends in the way under test, with one wait registered before it and one
        // after. Reset and clearing end the first wait too, so destroying its object afterwards
        // must find nothing left and do no harm.
        ZMBeObject *before = Make(), *ended = Make(), *after = Make();
        m_Messages->RegisterWait(0, Waiter(before), 0, before);
        ZMTestBehavior *waiter = Waiter(ended);
        m_Messages->RegisterWait(0, waiter, 0, ended);
        end(ended, waiter);
        m_Messages->RegisterWait(0, Waiter(after), 0, after);
        m_Context->DestroyObject(before);
        m_Context->DestroyObject(after);
        // Type 0 is used throughout because it is built in: its list still exists after the
        // clearing in the last round.
        EXPECT_EQ(m_Messages->GetWaitList(0)->Size(), 0);
    }
}

// A deletion that left the manager nothing to do does not make it miss the
// waits registered after it.
TEST_F(MessageTest, AWaitRegisteredAfterAnIdleDeletionLeavesWithItsObject) {
    // At this point the manager holds neither waits nor recipients. The wait that follows must
    // still be noticed when its object is destroyed.
    m_Context->DestroyObject(Make());
    ZMBeObject *object = Make();
    m_Messages->RegisterWait(0, Waiter(object), 0, object);
    m_Context->DestroyObject(object);
    EXPECT_EQ(m_Messages->GetWaitList(0)->Size(), 0);
}

// Nor the recipients it keeps after it: the next frame releases only live
// ones (a destroyed one left among them would be touched after its end).
TEST_F(MessageTest, ARecipientKeptAfterAnIdleDeletionLeavesWithItsObject) {
    m_Context->DestroyObject(Make());
    ZMBeObject *target = Listener(), *other = Listener();
    m_Messages->SendMessageSingle(0, target);
    m_Messages->SendMessageSingle(0, other);
    m_Messages->PostProcess();
    ASSERT_EQ(target->GetLastFrameMessageCount(), 1);
    // Destroyed between delivery and release, while the manager still lists it as a recipient. The
    // other recipient has to be released normally in the next frame.
    m_Context->DestroyObject(target);
    m_Messages->PostProcess();
    EXPECT_EQ(other->GetLastFrameMessageCount(), 0);
}

TEST_F(MessageTest, ResetEndsWaitsAndMessagesButKeepsTypes) {
    ZMBeObject *target = Listener();
    m_Messages->AddMessageType("Kept");
    m_Messages->RegisterWait(0, Waiter(target), 0, target);
    m_Messages->SendMessageSingle(0, target);
    m_Messages->PostProcess();
    // The first message is already delivered and this one is still queued, so the reset has to
    // drop both kinds.
    m_Messages->SendMessageSingle(0, target);
    m_Messages->OnReset();
    EXPECT_EQ(m_Messages->GetQueuedMessageCount(), 0);
    EXPECT_EQ(target->GetLastFrameMessageCount(), 0);
    EXPECT_EQ(m_Messages->GetWaitList(0)->Size(), 0);
    // The two built-in types plus "Kept".
    EXPECT_EQ(m_Messages->GetMessageTypeCount(), 3);
}

// Known names keep their index, new ones are appended, empty slots become -1,
// and the file renumbers the message values it loaded through that table.
TEST_F(MessageTest, LoadingRenumbersTheFilesTypes) {
    ZMTestFileLink link;
    ZMTestFile file;
    // Takes index 2, so that a new name from the file cannot land on the index it had there.
    m_Messages->AddMessageType("Third");
    // The layout that LoadData reads is the identifier, the number of names, then one string for
    // each type in the order of the file's indices. A null string stands for an empty slot.
    ZMStateChunk *chunk = ZMCreateStateChunk(83, nullptr);
    chunk->StartWrite();
    chunk->WriteIdentifier(83);
    chunk->WriteInt(3);
    chunk->WriteString("OnClick");
    chunk->WriteString(nullptr);
    chunk->WriteString("Fresh");
    chunk->CloseChunk();
    EXPECT_EQ(m_Messages->LoadData(nullptr, file.AsFile()), ZMERR_INVALIDPARAMETER);
    ASSERT_EQ(m_Messages->LoadData(chunk, file.AsFile()), ZMERR_OK);
    ASSERT_EQ(file.remaps.size(), 1u);
    EXPECT_EQ(file.remaps[0].manager, ZM_MESSAGEMANAGER_GUID);
    // Read by the file's index: 0 is "OnClick" and stays 0, 1 is the empty slot and becomes -1,
    // and 2 is "Fresh", which goes to 3 behind "Third".
    EXPECT_EQ(file.remaps[0].table, (std::vector<int>{0, -1, 3}));
    EXPECT_STREQ(m_Messages->GetMessageTypeName(3), "Fresh");
    // Loading does not take the chunk over, so the test deletes it.
    ZMDeleteStateChunk(chunk);
    // A file whose objects hold no message value gets no chunk.
    EXPECT_EQ(m_Messages->SaveData(file.AsFile()), nullptr);
}

TEST_F(MessageTest, ACountBeyondTheDataStopsTheLoad) {
    ZMStateChunk *chunk = ZMCreateStateChunk(83, nullptr);
    chunk->StartWrite();
    chunk->WriteIdentifier(83);
    // The count promises far more names than the single one that follows. The load has to stop at
    // the end of the data rather than add a type for each promised entry.
    chunk->WriteInt(0x7FFFFFFF);
    chunk->WriteString("Only");
    chunk->CloseChunk();
    // With no file there is nothing to renumber, and the load still succeeds. The one name present
    // is kept, which makes three types.
    EXPECT_EQ(m_Messages->LoadData(chunk, nullptr), ZMERR_OK);
    EXPECT_EQ(m_Messages->GetMessageTypeCount(), 3);
    ZMDeleteStateChunk(chunk);
}

} // namespace
