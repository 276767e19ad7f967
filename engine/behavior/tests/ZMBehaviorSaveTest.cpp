/*
 * Checks that a behavior comes back from a save as it should, through a file chunk and through an
 * in-memory state. Tests either save a live behavior or write a chunk by hand in a given layout,
 * load it into another behavior and compare. Fields under one identifier are told apart by
 * position alone, so the order of reads and writes must match the loader's. The other tests cover
 * copies, the objects gathered before a save, replaced object references and the wiring after a
 * load.
 */
#include "engine/behavior/tests/ZMBehaviorTestSupport.h"

#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/testing/ZMTestFileLink.h"

#include <algorithm>

namespace {

constexpr ZMGUID kBlockPrototype(0x7777, 0x1);

} // namespace

class BehaviorSaveTest : public BehaviorFixture {
protected:
    // The behavior's file chunk, read from its start.
    ZMStateChunk *SaveToFile(ZMBehavior *iBehavior) {
        // The chunk passes to the caller, who frees it with ZMDeleteStateChunk.
        ZMStateChunk *chunk = iBehavior->Save(m_File.AsFile(), 0);
        chunk->StartRead();
        return chunk;
    }
    ZMTestFileLink m_Link;
    ZMTestFile m_File;
};

TEST_F(BehaviorSaveTest, AGraphWithDefaultsWritesNeitherPriorityNorClassNorArrays) {
    ZMBehavior *graph = NewGraph("graph");
    ZMStateChunk *chunk = SaveToFile(graph);
    ASSERT_TRUE(chunk->SeekIdentifier(0x20));
    ZMDWORD flags = chunk->ReadDword();
    // 0x14 joins the bits 0x10 and 0x04. The block saved further down with its own priority and
    // class has both set; with both clear, neither field follows.
    EXPECT_EQ(flags & 0x14, 0u);
    EXPECT_EQ(chunk->ReadDword(), 0u); // no content
    // A priority missing from the chunk must load as 0, not leave the old value standing. Setting
    // 5 first makes the difference visible.
    graph->SetPriority(5);
    graph->Load(chunk, m_File.AsFile());
    EXPECT_EQ(graph->GetPriority(), 0);
    EXPECT_EQ(graph->GetCompatibleClassID(), ZMCID_BEOBJECT);
    EXPECT_EQ(graph->GetType(), ZMBEHAVIORTYPE_GRAPH);
    ZMDeleteStateChunk(chunk);
}

// A file that records scenes writes a behavior's entry flags, marked by
// 0x80 while the entry holds an initial value.
TEST_F(BehaviorSaveTest, TheSceneRecordMarksAnInitialValue) {
    // Builds the class chain link by link, each class under the id of its base: scene object under
    // object, ZMBeObject under scene object, ZMScene under ZMBeObject. The hierarchy is updated
    // once all three are registered, and before the first object of these classes is created.
    ZMClassRegisterOf<ZMSceneObject>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMBeObject>(ZMCID_SCENEOBJECT);
    ZMClassRegisterOf<ZMScene>(ZMCID_BEOBJECT);
    ZMUpdateClassHierarchy();
    ZMBehavior *script = NewGraph("script");
    script->SetType(ZMBEHAVIORTYPE_SCRIPT);
    auto *owner = static_cast<ZMBeObject *>(Context()->CreateObject(ZMCID_BEOBJECT));
    ASSERT_EQ(owner->AddScript(script), ZMERR_OK);
    ZMScene *scene = static_cast<ZMScene *>(Context()->CreateObject(ZMCID_SCENE));
    ASSERT_NE(scene, nullptr);
    scene->AddObject(script);
    scene->SetObjectFlags(script, 0x09);
    // Save takes no scene as an argument; the entry flags it records are those held by the current
    // scene.
    Context()->GetBehaviorContext().CurrentScene = scene;
    // Saves the script afresh and returns the word under 0x200000, or ~0u if that identifier is
    // missing. ~0u cannot be mistaken for the words expected here, 0x09 and 0x89. The word is read
    // before its chunk is deleted.
    const auto record = [&](BOOL iSaves) {
        m_File.savesSceneRecords = iSaves;
        ZMStateChunk *chunk = SaveToFile(script);
        const ZMDWORD found = chunk->SeekIdentifier(0x200000) ? chunk->ReadDword() : ~0u;
        ZMDeleteStateChunk(chunk);
        return found;
    };
    EXPECT_EQ(record(FALSE), ~0u);
    EXPECT_EQ(record(TRUE), 0x09u);
    // Once the entry holds this state, the recorded word becomes 0x09 | 0x80 = 0x89.
    scene->SetObjectInitialValue(script, script->Save(nullptr, 0));
    EXPECT_EQ(record(TRUE), 0x09u | ZM_SCENEENTRY_TAKESTATE);
    EXPECT_EQ(scene->GetObjectFlags(script), 0x09u) << "the entry itself is left as it was";
    // The context outlives this test body, so the scene is withdrawn before the teardown.
    Context()->GetBehaviorContext().CurrentScene = nullptr;
}

TEST_F(BehaviorSaveTest, PriorityClassAndBlockReadBackAndABlockLoadsInactive) {
    ZMBehavior *block = NewBehavior("block");
    block->SetPrototypeGuid(kBlockPrototype);
    block->SetVersion(3);
    // A priority other than 0 and a class other than ZMCID_BEOBJECT are what make the save write
    // these two fields.
    block->SetPriority(-7);
    block->SetCompatibleClassID(ZMCID_LEVEL);
    // The block is saved while active and marked as reset, two run-time states that must not
    // return with a load.
    block->ModifyFlags(ZMBEHAVIOR_ACTIVE | ZMBEHAVIOR_WASRESET, 0);
    ZMStateChunk *chunk = SaveToFile(block);
    ASSERT_TRUE(chunk->SeekIdentifier(0x20));
    // The mask also lets ZMBEHAVIOR_WASRESET through, so equality with 0x14 says two things: both
    // optional fields are present, and the reset mark was left out of the file.
    EXPECT_EQ(chunk->ReadDword() & (0x14 | ZMBEHAVIOR_WASRESET), 0x14u);
    ZMBehavior *loaded = NewBehavior();
    // Made a graph on purpose, so that the load itself has to turn it into a building block.
    loaded->UseGraph();
    ASSERT_EQ(loaded->Load(chunk, m_File.AsFile()), ZMERR_OK);
    EXPECT_EQ(loaded->GetType(), ZMBEHAVIORTYPE_BUILDINGBLOCK);
    EXPECT_EQ(loaded->GetPrototypeGuid(), kBlockPrototype);
    EXPECT_EQ(loaded->GetVersion(), 3u);
    EXPECT_EQ(loaded->GetPriority(), -7);
    EXPECT_EQ(loaded->GetCompatibleClassID(), ZMCID_LEVEL);
    EXPECT_FALSE(loaded->IsActive());
    EXPECT_EQ(loaded->Load(nullptr, m_File.AsFile()), ZMERR_INVALIDPARAMETER);
    ZMDeleteStateChunk(chunk);
}

TEST_F(BehaviorSaveTest, OlderLayoutsReadTheirOwnFields) {
    ZMObject *owner = NewOwner();
    // Data version 4 under identifier 0x20: the owner is in the chunk.
    ZMStateChunk *old = ZMCreateStateChunk(ZMCID_BEHAVIOR);
    old->StartWrite();
    old->SetDataVersion(4);
    old->WriteIdentifier(0x20);
    // The order is fixed: GUID, flags, class, type, priority, owner, then the content word. If
    // priority and type changed places, 12 would be read as the type.
    old->WriteGuid(ZMGUID());
    // The reset request is saved along with the script flag so that the load can be seen to drop
    // it.
    old->WriteDword(ZMBEHAVIOR_SCRIPT | ZMBEHAVIOR_RESETNEXTFRAME);
    old->WriteInt(ZMCID_LEVEL);
    old->WriteInt(ZMBEHAVIORTYPE_SCRIPT);
    old->WriteInt(12);
    old->WriteObject(owner);
    old->WriteDword(0);
    old->WriteObjectID(0);
    old->CloseChunk();
    ZMBehavior *behavior = NewBehavior();
    ASSERT_EQ(behavior->Load(old, m_File.AsFile()), ZMERR_OK);
    EXPECT_EQ(behavior->GetOwner(), owner);
    EXPECT_EQ(behavior->GetPriority(), 12);
    EXPECT_EQ(behavior->GetCompatibleClassID(), ZMCID_LEVEL);
    EXPECT_EQ(behavior->GetType(), ZMBEHAVIORTYPE_SCRIPT);
    EXPECT_FALSE(behavior->GetFlags() & ZMBEHAVIOR_RESETNEXTFRAME);
    ZMDeleteStateChunk(old);

    // No identifier 0x20: each field under its own identifier.
    ZMStateChunk *oldest = ZMCreateStateChunk(ZMCID_BEHAVIOR);
    oldest->StartWrite();
    // In this layout the identifiers tell the fields apart: GUID under 0x40000, flags under 0x40,
    // priority under 0x800000. No type is written, so ZMBEHAVIOR_USEFUNCTION in the flags has to
    // make the behavior a building block.
    oldest->WriteIdentifier(0x40000);
    oldest->WriteGuid(kBlockPrototype);
    oldest->WriteIdentifier(0x40);
    oldest->WriteDword(ZMBEHAVIOR_USEFUNCTION);
    oldest->WriteIdentifier(0x800000);
    oldest->WriteInt(4);
    oldest->CloseChunk();
    ZMBehavior *block = NewBehavior();
    block->UseGraph();
    ASSERT_EQ(block->Load(oldest, m_File.AsFile()), ZMERR_OK);
    EXPECT_EQ(block->GetType(), ZMBEHAVIORTYPE_BUILDINGBLOCK);
    EXPECT_EQ(block->GetPrototypeGuid(), kBlockPrototype);
    EXPECT_EQ(block->GetPriority(), 4);
    ZMDeleteStateChunk(oldest);
}

// A damaged type word is no type: the behavior loads as its flags say.
TEST_F(BehaviorSaveTest, OlderLayoutsTakeADamagedTypeWordAsNoType) {
    for (const int word : {3211264, -1, 2, 7}) {
        SCOPED_TRACE(word);
        ZMStateChunk *old = ZMCreateStateChunk(ZMCID_BEHAVIOR);
        old->StartWrite();
        old->SetDataVersion(4);
        old->WriteIdentifier(0x20);
        old->WriteGuid(ZMGUID());
        old->WriteDword(0);
        old->WriteInt(ZMCID_BEOBJECT);
        // Stands where version 4 keeps the type. The flags written above are 0 and name neither a
        // script nor a function, so each of the four words must end in a graph.
        old->WriteInt(word);
        old->WriteInt(0);
        old->WriteObjectID(0);
        old->WriteDword(0);
        old->WriteObjectID(0);
        old->CloseChunk();
        ZMBehavior *behavior = NewBehavior();
        behavior->UseGraph();
        ASSERT_EQ(behavior->Load(old, m_File.AsFile()), ZMERR_OK);
        EXPECT_FALSE(behavior->GetFlags() & ZMBEHAVIOR_SCRIPT);
        EXPECT_EQ(behavior->GetType(), ZMBEHAVIORTYPE_GRAPH);
        ZMDeleteStateChunk(old);
    }
}

TEST_F(BehaviorSaveTest, TheInMemoryStateRestoresLocalsAndSubBehaviors) {
    ZMBehavior *graph = NewGraph("graph");
    ZMBehavior *sub = NewGraph("sub");
    graph->AddSubBehavior(sub);
    ZMParameterLocal *local = graph->CreateLocalParameter("count", GUID_INT);
    ZMParameterLocal *subLocal = sub->CreateLocalParameter("inner", GUID_INT);
    int value = 5;
    local->SetValue(&value);
    subLocal->SetValue(&value);
    // Only the graph is saved, yet the one state must also take in the sub-graph and its local
    // parameter, since both values are restored from it.
    ZMStateChunk *state = graph->Save(nullptr, 0x20100);
    // Overwrites both values, so a 5 read after the load can come only from the state.
    int other = 9;
    local->SetValue(&other);
    subLocal->SetValue(&other);
    // The load writes into the existing parameters and does not replace them: the checks read
    // through pointers taken before the save.
    ASSERT_EQ(graph->Load(state, nullptr), ZMERR_OK);
    int read = 0;
    local->GetValue(&read);
    EXPECT_EQ(read, 5);
    subLocal->GetValue(&read);
    EXPECT_EQ(read, 5);
    ZMDeleteStateChunk(state);
    // Without class data only the object's part is saved.
    ZMStateChunk *plain = graph->Save(nullptr, 0);
    EXPECT_EQ(plain->GetChunkClassID(), ZMCID_OBJECT);
    ZMDeleteStateChunk(plain);
}

TEST_F(BehaviorSaveTest, MemoryOccupationCountsTheArraysInUse) {
    ZMBehavior *block = NewBehavior();
    const int empty = block->GetMemoryOccupation();
    block->AddInput("In");
    // One more input costs 4 bytes, a single array entry; the pin object itself is not in the sum.
    EXPECT_EQ(block->GetMemoryOccupation(), empty + 4);
    ZMBehavior *graph = NewGraph();
    // A graph has no block data but graph data.
    EXPECT_EQ(graph->GetMemoryOccupation(), empty);
}

TEST_F(BehaviorSaveTest, ACopiedGraphHoldsCopiesOfItsPartsAndDropsAnOwnerLeftBehind) {
    ZMObject *owner = NewOwner();
    ZMBehavior *graph = NewGraph("graph");
    ZMBehavior *sub = NewBehavior("sub");
    graph->AddSubBehavior(sub);
    graph->SetPriority(4);
    ZMParameterLocal *local = graph->CreateLocalParameter("count", GUID_INT);
    ASSERT_EQ(graph->SetOwner(owner, FALSE), ZMERR_OK);
    // Only the graph is handed over, so the copy has to bring the sub-behavior and the local
    // parameter along. The owner is not copied with it, and the copy must then have none instead
    // of sharing the original's.
    ZMBehavior *copy = ZMAsBehavior(Context()->CopyObject(graph));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPriority(), 4);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    ASSERT_EQ(copy->GetSubBehaviorCount(), 1);
    EXPECT_NE(copy->GetSubBehavior(0), sub);
    // The links back must lead to the copy. A part still pointing at the original would belong to
    // one graph and name another as its parent.
    EXPECT_EQ(copy->GetSubBehavior(0)->GetParent(), copy);
    ASSERT_EQ(copy->GetLocalParameterCount(), 1);
    EXPECT_NE(copy->GetLocalParameter(0), local);
    EXPECT_EQ(copy->GetLocalParameter(0)->GetOwner(), copy);
    EXPECT_EQ(graph->GetSubBehavior(0), sub);
}

TEST_F(BehaviorSaveTest, PinsAndParametersAddWhatTheyReferToTheSave) {
    ZMBehavior *graph = NewGraph("graph");
    ZMBehavior *block = NewBehavior("block");
    graph->AddSubBehavior(block);
    ZMParameterIn *input = block->CreateInputParameter("in", GUID_INT);
    ZMParameterLocal *local = graph->CreateLocalParameter("source", GUID_INT);
    input->SetDirectSource(local);
    ZMParameterOut *output = block->CreateOutputParameter("out", GUID_INT);
    ZMParameterLocal *destination = graph->CreateLocalParameter("destination", GUID_INT);
    output->AddDestination(destination);
    // Gathering goes one step at a time: a graph adds its blocks, a block its pins, and a pin its
    // source or its destinations.
    block->PreSave(m_File.AsFile(), 0);
    // Held by reference, so has also sees what the later PreSave calls add.
    const std::vector<ZMObject *> &saved = m_File.savedObjects;
    auto has = [&](ZMObject *iObject) {
        return std::find(saved.begin(), saved.end(), iObject) != saved.end();
    };
    EXPECT_TRUE(has(input));
    EXPECT_TRUE(has(output));
    // The test file does not recurse: the pins' own PreSave runs in the real file.
    input->PreSave(m_File.AsFile(), 0);
    output->PreSave(m_File.AsFile(), 0);
    EXPECT_TRUE(has(local));
    EXPECT_TRUE(has(destination));
    graph->PreSave(m_File.AsFile(), 0);
    EXPECT_TRUE(has(block));
}

TEST_F(BehaviorSaveTest, ObjectReferencesAreReplacedInParametersOfTheClass) {
    ZMObject *level = NewOwner(ZMCID_LEVEL);
    ZMObject *other = NewOwner(ZMCID_LEVEL);
    ZMBehavior *graph = NewGraph();
    ZMParameterLocal *exact = graph->CreateLocalParameter("level", GUID_LEVEL);
    ZMParameterLocal *base = graph->CreateLocalParameter("object", GUID_BEOBJECT);
    ZMParameterLocal *number = graph->CreateLocalParameter("number", GUID_INT);
    ZM_ID id = level->GetID();
    // All three parameters get the same raw id. In the integer it is a mere number, so it must
    // survive both replacements although the value matches.
    for (ZMParameter *parameter : {static_cast<ZMParameter *>(exact), static_cast<ZMParameter *>(base),
                                   static_cast<ZMParameter *>(number)})
        parameter->SetValue(&id, sizeof(id));
    auto value = [](ZMParameter *iParameter) {
        ZM_ID held = 0;
        iParameter->GetValue(&held, FALSE);
        return held;
    };
    // With FALSE only parameters typed for exactly ZMCID_BEOBJECT are touched: "object" changes
    // and "level" keeps its id. TRUE in the second call takes in derived classes too, which
    // reaches "level".
    ZMReplaceObjectReferences(Context(), id, other->GetID(), ZMCID_BEOBJECT, FALSE);
    EXPECT_EQ(value(exact), id);
    EXPECT_EQ(value(base), other->GetID());
    ZMReplaceObjectReferences(Context(), id, other->GetID(), ZMCID_BEOBJECT, TRUE);
    EXPECT_EQ(value(exact), other->GetID());
    EXPECT_EQ(value(number), id);
}

// The post-load wiring of a graph meets each behavior once, however the
// lists repeat one (a list not repaired by a file load), in a small graph
// and in one too large for a short search.
TEST_F(BehaviorSaveTest, PostLoadWiresEachSubBehaviorOnceWhateverTheListsRepeat) {
    for (int subs : {2, 40}) {
        SCOPED_TRACE(subs);
        ZMBehavior *graph = NewGraph("graph");
        ZMBehavior *inner = NewGraph("inner");
        std::vector<ZMBehavior *> listed = {inner};
        for (int i = 1; i < subs; ++i)
            listed.push_back(NewGraph());
        // The array is filled directly, without AddSubBehavior, so the parents are left for
        // PostLoad to set.
        XSArray<ZMBehavior *> &list = graph->GetGraphData()->m_SubBehaviors;
        for (ZMBehavior *sub : listed)
            list.PushBack(sub);
        // With two subs the graph ends up listing inner, last, inner, graph, while inner lists
        // graph, last. That gives a repeat, a loop back to the top and a behavior claimed by two
        // graphs.
        list.PushBack(inner);
        list.PushBack(graph);
        inner->GetGraphData()->m_SubBehaviors.PushBack(graph);
        inner->GetGraphData()->m_SubBehaviors.PushBack(listed.back());
        inner->AddInput("In");
        graph->ModifyFlags(ZMBEHAVIOR_TOPMOST, 0);
        graph->PostLoad();
        for (ZMBehavior *sub : listed) {
            // The first meeting decides. Inner stands first in the graph's list and its own list
            // is walked before the graph's next entries, so the last sub gets inner as its parent
            // although the graph lists it too. With 40 subs, the 38 in between go to the graph.
            EXPECT_EQ(sub->GetParent(), sub == listed.back() && subs > 1 ? inner : graph);
            EXPECT_FALSE(sub->GetFlags() & ZMBEHAVIOR_TOPMOST);
        }
        EXPECT_EQ(inner->GetInput(0)->GetOwner(), inner);
        EXPECT_TRUE(graph->GetFlags() & ZMBEHAVIOR_TOPMOST) << "the top graph, met again, stays as it is";
        // Both lists are emptied before the objects are destroyed; otherwise they would hold
        // pointers to objects already gone, besides the loop between the two graphs.
        list.Clear();
        inner->GetGraphData()->m_SubBehaviors.Clear();
        for (ZMBehavior *sub : listed)
            Context()->DestroyObject(sub);
        Context()->DestroyObject(graph);
    }
}

// The saved arrays keep, in their order, only the objects that still exist
// and are of the array's class; a second load replaces what the first left.
TEST_F(BehaviorSaveTest, LoadedArraysKeepOnlyLiveObjectsOfTheirClass) {
    ZMBehavior *pins = NewGraph("pins");
    ZMBehaviorIO *first = pins->GetInput(pins->AddInput("first"));
    ZMBehaviorIO *second = pins->GetInput(pins->AddInput("second"));
    ZMBehavior *subA = NewGraph("a");
    ZMBehavior *subB = NewGraph("b");
    ZMObject *gone = NewOwner();
    // The id has to be read while the object lives. After the destruction it refers to nothing,
    // which is the case wanted.
    const ZM_ID goneID = gone->GetID();
    Context()->DestroyObject(gone);
    auto layout = [&](const std::vector<ZM_ID> &iSubs, const std::vector<ZM_ID> &iInputs) {
        ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_BEHAVIOR);
        chunk->StartWrite();
        chunk->SetDataVersion(5);
        chunk->WriteIdentifier(0x20);
        // Version 5 starts with the flags. They are 0, so no optional field comes between them and
        // the content word, whose two bits announce the two sequences below.
        chunk->WriteDword(0);
        chunk->WriteDword(0x100 | 0x800);
        // Sub-behaviors come before inputs. An empty list is still written, as a sequence of
        // length 0, because the content word announces both each time.
        for (const std::vector<ZM_ID> *ids : {&iSubs, &iInputs}) {
            chunk->StartObjectIDSequence(int(ids->size()));
            for (ZM_ID id : *ids)
                chunk->WriteObjectIDSequence(id);
        }
        chunk->CloseChunk();
        chunk->StartRead();
        return chunk;
    };
    ZMBehavior *loaded = NewGraph("loaded");
    // Each list holds two good ids, one of a live object of the wrong class, one of a destroyed
    // object and a 0. Five go in and two come out, in their saved order.
    ZMStateChunk *mixed = layout({subA->GetID(), first->GetID(), goneID, 0, subB->GetID()},
                                 {first->GetID(), subA->GetID(), goneID, second->GetID(), 0});
    ASSERT_EQ(loaded->Load(mixed, m_File.AsFile()), ZMERR_OK);
    ASSERT_EQ(loaded->GetSubBehaviorCount(), 2);
    EXPECT_EQ(loaded->GetSubBehavior(0), subA);
    EXPECT_EQ(loaded->GetSubBehavior(1), subB);
    ASSERT_EQ(loaded->GetInputCount(), 2);
    EXPECT_EQ(loaded->GetInput(0), first);
    EXPECT_EQ(loaded->GetInput(1), second);
    // An empty sequence must empty the array, and the single input must replace the two loaded
    // before, not join them.
    ZMStateChunk *single = layout({}, {second->GetID()});
    ASSERT_EQ(loaded->Load(single, m_File.AsFile()), ZMERR_OK);
    EXPECT_EQ(loaded->GetSubBehaviorCount(), 0);
    ASSERT_EQ(loaded->GetInputCount(), 1);
    EXPECT_EQ(loaded->GetInput(0), second);
    loaded->GetGraphData()->m_SubBehaviors.Clear();
    ZMDeleteStateChunk(mixed);
    ZMDeleteStateChunk(single);
}
