/*
 * Checks the links between behaviors and the inputs and outputs they join. A link is listed by its
 * source IO, held by a graph and, while it counts down, kept in the graph's active list, and the
 * tests follow it through all three as it is added, moved, removed or deleted. Others save links
 * and IOs to state chunks and load them into new objects, including an older layout of the link.
 * After loading, a link knows its source, but the source lists it only once PostLoad has run.
 */
#include "engine/behavior/tests/ZMBehaviorTestSupport.h"
#include "engine/persistence/ZMStateChunk.h"

#include <memory>
#include <vector>

namespace {

// Chunks are freed by the engine's own function, not by delete. Holding them in a unique_ptr also
// frees them when a failed ASSERT leaves the test early.
struct ChunkDeleter {
    void operator()(ZMStateChunk *iChunk) const { ZMDeleteStateChunk(iChunk); }
};
typedef std::unique_ptr<ZMStateChunk, ChunkDeleter> Chunk;

class BehaviorLinkTest : public BehaviorFixture {
protected:
    // The link belongs to no graph and has no ends yet; each test sets what it needs.
    ZMBehaviorLink *NewLink() {
        return static_cast<ZMBehaviorLink *>(Context()->CreateObject(ZMCID_BEHAVIORLINK));
    }
    // Makes an IO directly, so a test can choose its type and then see whether loading replaces
    // it.
    ZMBehaviorIO *NewIO(ZMDWORD iType, ZMBehavior *iOwner) {
        ZMBehaviorIO *io = static_cast<ZMBehaviorIO *>(Context()->CreateObject(ZMCID_BEHAVIORIO));
        io->SetType(iType);
        io->SetOwner(iOwner);
        return io;
    }
};

// The countdown starts equal to the delay.
TEST_F(BehaviorLinkTest, ANewLinkFiresAfterOneFrame) {
    ZMBehaviorLink *link = NewLink();
    EXPECT_EQ(link->GetClassID(), ZMCID_BEHAVIORLINK);
    EXPECT_STREQ(ZMClassIDToString(ZMCID_BEHAVIORLINK), "Behavior Link");
    EXPECT_STREQ(ZMClassIDToString(ZMCID_BEHAVIORIO), "Behavior IO");
    EXPECT_EQ(link->GetActivationDelay(), 1);
    EXPECT_EQ(link->GetCountdown(), 1);
    EXPECT_EQ(link->GetInBehaviorIO(), nullptr);
    EXPECT_EQ(link->GetOutBehaviorIO(), nullptr);
}

// A link to another behavior goes before links back to the source's own behavior and links without
// a target. Here back and loose join first, then away joins and gets its target, and the list
// becomes away, back, loose.
TEST_F(BehaviorLinkTest, SourcesListTheirLinksToOtherBehaviorsFirst) {
    ZMBehavior *a = NewBehavior();
    ZMBehavior *b = NewBehavior();
    ZMBehaviorIO *out = a->CreateOutput("Out");
    ZMBehaviorIO *ownIn = a->CreateInput("In");
    ZMBehaviorIO *otherIn = b->CreateInput("In");
    ZMBehaviorLink *back = NewLink();
    ZMBehaviorLink *loose = NewLink();
    ZMBehaviorLink *away = NewLink();
    back->SetOutBehaviorIO(ownIn);
    back->SetInBehaviorIO(out);
    loose->SetInBehaviorIO(out);
    loose->SetInBehaviorIO(out);
    EXPECT_EQ(out->GetLinkCount(), 2) << "a link joins its source once";
    away->SetInBehaviorIO(out);
    // The target is set after the link has joined its source, so the source has to reorder its
    // list now and not just when a link is added.
    away->SetOutBehaviorIO(otherIn);
    EXPECT_EQ(out->GetLink(0), away);
    EXPECT_EQ(out->GetLink(1), back);
    EXPECT_EQ(out->GetLink(2), loose) << "a link without target stays behind, in its order";
    EXPECT_EQ(out->GetLink(3), nullptr);

    ZMBehaviorIO *elsewhere = b->CreateOutput("Out");
    // A link has one source: setting a new one takes it out of the old list, and the old source no
    // longer counts as used by it.
    away->SetInBehaviorIO(elsewhere);
    EXPECT_EQ(out->GetLinkCount(), 2);
    EXPECT_EQ(elsewhere->GetLink(0), away);
    EXPECT_TRUE(away->IsObjectUsed(otherIn, ZMCID_BEHAVIORIO));
    EXPECT_FALSE(away->IsObjectUsed(out, ZMCID_BEHAVIORIO));
}

// Of 41 links, 14 go to another behavior, 14 return to the own one and 13 have no target. The last
// two kinds rank the same, so the 27 must follow the 14 in the order they were made, which a sort
// that does not keep the order of equals would break.
TEST_F(BehaviorLinkTest, ABusySourceSortsAllItsLinks) {
    ZMBehavior *a = NewBehavior();
    ZMBehavior *b = NewBehavior();
    ZMBehaviorIO *out = a->CreateOutput("Out");
    ZMBehaviorIO *ownIn = a->CreateInput("In");
    ZMBehaviorIO *otherIn = b->CreateInput("In");
    std::vector<ZMBehaviorLink *> away;
    std::vector<ZMBehaviorLink *> back;
    for (int i = 0; i < 41; ++i) {
        ZMBehaviorLink *link = NewLink();
        // The link joins without a target, so for two links out of three the order is settled
        // again when the target arrives.
        link->SetInBehaviorIO(out);
        if (i % 3 == 0) {
            link->SetOutBehaviorIO(otherIn);
            away.push_back(link);
        } else {
            if (i % 3 == 1)
                link->SetOutBehaviorIO(ownIn);
            back.push_back(link);
        }
    }
    std::vector<ZMBehaviorLink *> expected = away;
    expected.insert(expected.end(), back.begin(), back.end());
    ASSERT_EQ(out->GetLinkCount(), 41);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(out->GetLink(i), expected[i]) << "at " << i;
}

// Reads the chunk by hand first, to fix its layout, and then loads it into a second link.
TEST_F(BehaviorLinkTest, LinksSaveTheirDelaysPackedInOneWord) {
    ZMBehavior *behavior = NewBehavior();
    ZMBehaviorIO *out = behavior->CreateOutput("Out");
    ZMBehaviorIO *in = behavior->CreateInput("In");
    ZMBehaviorLink *link = NewLink();
    link->SetActivationDelay(5);
    link->SetCountdown(2);
    link->SetInBehaviorIO(out);
    link->SetOutBehaviorIO(in);

    Chunk chunk(link->Save(nullptr, 0));
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_BEHAVIORLINK);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(0x20));
    // Delay 5 fills the upper 16 bits and countdown 2 the lower: 5 * 65536 + 2 = 0x00050002. The
    // IDs of source and target follow in that order.
    EXPECT_EQ(chunk->ReadDwordRaw(), 0x00050002u) << "delay high, countdown low";
    EXPECT_EQ(chunk->ReadObjectID(), out->GetID());
    EXPECT_EQ(chunk->ReadObjectID(), in->GetID());

    ZMBehaviorLink *loaded = NewLink();
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetActivationDelay(), 5);
    EXPECT_EQ(loaded->GetCountdown(), 2);
    EXPECT_EQ(loaded->GetInBehaviorIO(), out);
    EXPECT_EQ(loaded->GetOutBehaviorIO(), in);
    // The 1 is the link that was saved. Loading sets the new link's source pointer but leaves the
    // source's list alone until PostLoad.
    EXPECT_EQ(out->GetLinkCount(), 1) << "the source learns of it after loading";
    loaded->PostLoad();
    EXPECT_EQ(out->GetLink(1), loaded);

    // Loading again moves the link off its old source first.
    ZMBehaviorIO *other = behavior->CreateOutput("Other");
    // This chunk comes from a link without ends, so loading it must clear the source and also
    // remove the link from the list of that source.
    Chunk otherChunk(NewLink()->Save(nullptr, 0));
    loaded->SetInBehaviorIO(other);
    ASSERT_EQ(loaded->Load(otherChunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(other->GetLinkCount(), 0);
    EXPECT_EQ(loaded->GetInBehaviorIO(), nullptr);
    EXPECT_EQ(loaded->Load(nullptr, nullptr), ZMERR_INVALIDPARAMETER);
}

// Writes the older layout by hand: the countdown under 4, both ends under 8 and the delay under
// 16. The values 3 and 7 differ, so mixing up the two fields would show.
TEST_F(BehaviorLinkTest, OlderLinksKeepTheirFieldsApart) {
    ZMBehavior *behavior = NewBehavior();
    ZMBehaviorIO *out = behavior->CreateOutput("Out");
    ZMBehaviorIO *in = behavior->CreateInput("In");
    Chunk chunk(ZMCreateStateChunk(ZMCID_BEHAVIORLINK));
    chunk->StartWrite();
    chunk->WriteIdentifier(4);
    chunk->WriteDword(3);
    chunk->WriteIdentifier(8);
    chunk->WriteObject(out);
    chunk->WriteObject(in);
    chunk->WriteIdentifier(16);
    chunk->WriteDword(7);
    chunk->CloseChunk();
    ZMBehaviorLink *link = NewLink();
    ASSERT_EQ(link->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(link->GetCountdown(), 3);
    EXPECT_EQ(link->GetActivationDelay(), 7);
    EXPECT_EQ(link->GetInBehaviorIO(), out);
    EXPECT_EQ(link->GetOutBehaviorIO(), in);
}

// The flags passed to Save decide whether the class data is written. With them, type and active
// state share one word; without them, the chunk has just the object part and even carries the
// plain object's class ID.
TEST_F(BehaviorLinkTest, IOsSaveTheirKindAndState) {
    ZMBehavior *behavior = NewBehavior();
    ZMBehaviorIO *in = behavior->CreateInput("In");
    in->Activate();
    Chunk chunk(in->Save(nullptr, 0xF0));
    ASSERT_EQ(chunk->GetChunkClassID(), ZMCID_BEHAVIORIO);
    chunk->StartRead();
    ASSERT_TRUE(chunk->SeekIdentifier(8));
    EXPECT_EQ(chunk->ReadDword(), 0x101u);

    // Starts as an output, so the input type found after loading must come from the chunk.
    ZMBehaviorIO *loaded = NewIO(ZM_BEHAVIORIO_OUT, behavior);
    ASSERT_EQ(loaded->Load(chunk.get(), nullptr), ZMERR_OK);
    EXPECT_EQ(loaded->GetType(), ZM_BEHAVIORIO_IN);
    EXPECT_TRUE(loaded->IsActive());

    Chunk bare(in->Save(nullptr, 0));
    EXPECT_EQ(bare->GetChunkClassID(), ZMCID_OBJECT) << "without class data only the object part";
    ZMBehaviorIO *untouched = NewIO(ZM_BEHAVIORIO_OUT, behavior);
    // Nothing in the chunk speaks of the type, so the IO keeps the one it had.
    untouched->Load(bare.get(), nullptr);
    EXPECT_EQ(untouched->GetType(), ZM_BEHAVIORIO_OUT);
}

// An input wakes its behavior in both cases, but a graph also gets a flag that its inputs were
// activated, which a building block does not.
TEST_F(BehaviorLinkTest, ActivatedInputsActivateTheirBehavior) {
    ZMBehavior *block = NewBehavior();
    ZMBehavior *graph = NewGraph();
    EXPECT_TRUE(block->CreateInput("In")->Activate());
    EXPECT_TRUE(block->IsActive());
    EXPECT_FALSE(block->GetFlags() & ZMBEHAVIOR_INPUTSACTIVATED);
    EXPECT_TRUE(graph->CreateInput("In")->Activate());
    EXPECT_TRUE(graph->GetFlags() & ZMBEHAVIOR_INPUTSACTIVATED);
    ZMBehavior *quiet = NewBehavior();
    ZMBehaviorIO *out = quiet->CreateOutput("Out");
    // FALSE does not mean that the output stayed inactive, as the next check shows.
    EXPECT_FALSE(out->Activate());
    EXPECT_TRUE(out->IsActive());
    EXPECT_FALSE(quiet->IsActive()) << "an output leaves its behavior as it is";
}

// Two links share the input of b, so deleting it must open both. The output goes first, which
// shows that a link can lose one end and keep the other.
TEST_F(BehaviorLinkTest, ADeletedIOLeavesTheLinksThatUsedItOpen) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *a = NewBehavior();
    ZMBehavior *b = NewBehavior();
    graph->AddSubBehavior(a);
    graph->AddSubBehavior(b);
    ZMBehaviorIO *out = a->CreateOutput("Out");
    ZMBehaviorIO *in = b->CreateInput("In");
    ZMBehaviorLink *forward = Link(graph, out, in);
    ZMBehaviorLink *inward = Link(graph, graph->CreateInput("In"), in);
    Context()->DestroyObject(out);
    EXPECT_EQ(forward->GetInBehaviorIO(), nullptr);
    EXPECT_EQ(forward->GetOutBehaviorIO(), in);
    EXPECT_EQ(a->GetOutputCount(), 0);
    Context()->DestroyObject(in);
    EXPECT_EQ(forward->GetOutBehaviorIO(), nullptr);
    EXPECT_EQ(inward->GetOutBehaviorIO(), nullptr);
    EXPECT_EQ(graph->GetSubBehaviorLinkCount(), 2) << "the links stay, open";
}

// The graph that holds a link depends on the source. For an output of a it is the graph above a;
// for the graph's own input it is that graph itself.
TEST_F(BehaviorLinkTest, ADeletedLinkLeavesTheGraphAboveItsSource) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *a = NewBehavior();
    ZMBehavior *b = NewBehavior();
    graph->AddSubBehavior(a);
    graph->AddSubBehavior(b);
    ZMBehaviorLink *between = Link(graph, a->CreateOutput("Out"), b->CreateInput("In"));
    // Nothing is executed here, so the link is put into the active list by hand. If deletion left
    // it there, the list would point to an object that is gone.
    graph->GetGraphData()->m_ActiveLinks.PushBack(between);
    ZMBehaviorLink *fromGraph = Link(graph, graph->CreateInput("In"), a->CreateInput("In"));
    Context()->DestroyObject(between);
    EXPECT_EQ(graph->GetSubBehaviorLinkCount(), 1) << "a link between subs lives in the graph above them";
    EXPECT_EQ(graph->GetGraphData()->m_ActiveLinks.Size(), 0);
    EXPECT_EQ(a->GetOutput(0)->GetLinkCount(), 0);
    Context()->DestroyObject(fromGraph);
    EXPECT_EQ(graph->GetSubBehaviorLinkCount(), 0);
    graph->Reset();
}

// Link has already added the link, so the second add must succeed without listing it twice, in the
// graph or at its source.
TEST_F(BehaviorLinkTest, GraphsTakeLinksOutOfEveryList) {
    ZMBehavior *graph = NewGraph();
    ZMBehavior *a = NewBehavior();
    graph->AddSubBehavior(a);
    ZMBehaviorIO *in = graph->CreateInput("In");
    ZMBehaviorLink *link = Link(graph, in, a->CreateInput("In"));
    link->ModifyObjectFlags(ZMBEHAVIORLINK_RESERVED, 0);
    EXPECT_EQ(graph->AddSubBehaviorLink(link), ZMERR_OK);
    EXPECT_FALSE(link->GetObjectFlags() & ZMBEHAVIORLINK_RESERVED);
    EXPECT_EQ(graph->GetSubBehaviorLinkCount(), 1) << "added once";
    EXPECT_EQ(in->GetLinkCount(), 1);
    EXPECT_TRUE(graph->IsObjectUsed(link, ZMCID_BEHAVIORLINK));
    graph->GetGraphData()->m_ActiveLinks.PushBack(link);
    // Removal returns the link when the graph held it and null otherwise. It does not destroy the
    // link, which is used again below.
    EXPECT_EQ(graph->RemoveSubBehaviorLink(link), link);
    EXPECT_EQ(in->GetLinkCount(), 0);
    EXPECT_EQ(graph->GetGraphData()->m_ActiveLinks.Size(), 0);
    EXPECT_EQ(graph->RemoveSubBehaviorLink(link), nullptr);
    EXPECT_EQ(a->AddSubBehaviorLink(link), ZMERR_INVALIDPARAMETER) << "a building block holds no links";
}

TEST_F(BehaviorLinkTest, CopiedIOsKeepTheirKindButNotTheirLinks) {
    ZMBehavior *behavior = NewBehavior();
    ZMBehaviorIO *out = behavior->CreateOutput("Out");
    out->Activate();
    // Gives the original a link, so a count of 0 on the copy shows that links are left out and not
    // that there were none.
    Link(NewGraph(), out, behavior->CreateInput("In"));
    ZMObject *copy = Context()->CopyObject(out);
    // Checked with ASSERT, because the cast below does no check of its own.
    ASSERT_TRUE(ZMIsChildClassOf(copy, ZMCID_BEHAVIORIO));
    ZMBehaviorIO *io = static_cast<ZMBehaviorIO *>(copy);
    EXPECT_EQ(io->GetType(), ZM_BEHAVIORIO_OUT);
    EXPECT_TRUE(io->IsActive());
    EXPECT_EQ(io->GetOwner(), behavior);
    EXPECT_EQ(io->GetLinkCount(), 0);
}

} // namespace
