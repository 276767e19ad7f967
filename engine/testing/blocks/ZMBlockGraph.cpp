/*
 * Builds a graph behavior and wires blocks into it with activation links and direct parameter
 * sources. NewBlock is the common path for adding blocks: it creates one through ZMNewBlock, puts
 * it in the graph and records it in m_Blocks. A test then either calls Frame, which executes the
 * graph on the spot, or calls AttachTo once and Activate before the frames that should start
 * something. In both cases fired graph outputs stay active until TakeFired clears them.
 */
#include "engine/testing/blocks/ZMBlockGraph.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/ZMBehaviorManager.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMBeObject.h"
#include "engine/testing/blocks/ZMBlockDriver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Puts commas only between names: three names give "a,b,c" and a count of 0 gives an empty string.
// The names must not be null, since each is turned into a std::string.
template <class Name> std::string Join(int iCount, Name iName) {
    std::string text;
    for (int i = 0; i < iCount; ++i)
        text += (i ? "," : "") + std::string(iName(i));
    return text;
}

} // namespace

ZMObjectDeclaration *FindDeclaration(const char *iName) {
    // The walk stops at the first position that yields no declaration. If two share a name, the
    // one filed first is returned.
    for (int i = 0; ZMObjectDeclaration *declaration = ZMGetObjectDeclaration(i); ++i)
        if (std::strcmp(declaration->GetName(), iName) == 0)
            return declaration;
    return nullptr;
}

std::string DescribePins(ZMBehavior *iBehavior) {
    ZMBehavior *b = iBehavior;
    // The bars are written even around empty lists, so the position of a list tells what it holds:
    // one input "In", one output "Out" and no parameters give "In|Out||".
    return Join(b->GetInputCount(), [b](int i) { return b->GetInput(i)->GetName(); }) + "|" +
           Join(b->GetOutputCount(), [b](int i) { return b->GetOutput(i)->GetName(); }) + "|" +
           Join(b->GetInputParameterCount(), [b](int i) { return b->GetInputParameter(i)->GetName(); }) +
           "|" +
           Join(b->GetOutputParameterCount(), [b](int i) { return b->GetOutputParameter(i)->GetName(); });
}

ZMBlockGraph::ZMBlockGraph(ZMContext &ioContext, const char *iDeclarationName) : m_Context(ioContext) {
    m_Graph = static_cast<ZMBehavior *>(m_Context.CreateObject(ZMCID_BEHAVIOR, "Graph"));
    m_Graph->UseGraph();
    // Only this first block is mirrored automatically; blocks added later get graph pins only
    // through a call to Mirror.
    if (iDeclarationName)
        Mirror(AddBlock(iDeclarationName));
}

ZMBehavior *ZMBlockGraph::NewBlock(ZMGUID iDeclaration, const char *iName) {
    ZMBehavior *block = ZMNewBlock(m_Context, iDeclaration, iName);
    m_Graph->AddSubBehavior(block);
    m_Blocks.push_back(block);
    return block;
}

ZMBehavior *ZMBlockGraph::AddBlock(ZMGUID iDeclaration) {
    ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(iDeclaration);
    EXPECT_NE(declaration, nullptr);
    return NewBlock(iDeclaration, declaration ? declaration->GetName() : "Block");
}

ZMBehavior *ZMBlockGraph::AddBlock(const char *iDeclarationName) {
    ZMObjectDeclaration *declaration = FindDeclaration(iDeclarationName);
    EXPECT_NE(declaration, nullptr) << iDeclarationName;
    // An unknown name fails the expectation above, yet a block is still made, from the zero GUID,
    // so callers get a pointer to work with.
    return NewBlock(declaration ? declaration->GetGuid() : ZMGUID(), iDeclarationName);
}

ZMBehavior *ZMBlockGraph::AddBlock(ZMGUID iDeclaration, ZMObject *iTarget) {
    ZMBehavior *block = AddBlock(iDeclaration);
    ZMSetBlockTarget(m_Context, block, iTarget);
    return block;
}

ZMBehavior *ZMBlockGraph::AddBlock(const char *iDeclarationName, ZMObject *iTarget) {
    ZMBehavior *block = AddBlock(iDeclarationName);
    ZMSetBlockTarget(m_Context, block, iTarget);
    return block;
}

void ZMBlockGraph::Mirror(ZMBehavior *iBlock) {
    for (int i = 0; i < iBlock->GetInputCount(); ++i) {
        // The position AddInput returns is used instead of i, because the graph may already have
        // inputs, for instance from mirroring another block.
        const int input = m_Graph->AddInput(iBlock->GetInput(i)->GetName());
        Link(m_Graph->GetInput(input), iBlock->GetInput(i));
    }
    for (int i = 0; i < iBlock->GetOutputCount(); ++i) {
        const int output = m_Graph->AddOutput(iBlock->GetOutput(i)->GetName());
        // Outputs are linked the other way round from inputs: from the block out to the graph.
        Link(iBlock->GetOutput(i), m_Graph->GetOutput(output));
    }
}

void ZMBlockGraph::Link(ZMBehaviorIO *iFrom, ZMBehaviorIO *iTo, int iDelay) {
    ASSERT_TRUE(iFrom && iTo);
    auto *link = static_cast<ZMBehaviorLink *>(m_Context.CreateObject(ZMCID_BEHAVIORLINK));
    link->SetActivationDelay(iDelay);
    // The countdown starts at the full delay, so a delay of 2 sets both values to 2.
    link->SetCountdown(iDelay);
    // The link's "in" side is the pin it comes from and its "out" side the pin it leads to.
    link->SetInBehaviorIO(iFrom);
    link->SetOutBehaviorIO(iTo);
    m_Graph->AddSubBehaviorLink(link);
}

void ZMBlockGraph::Link(ZMBehavior *iFrom, int iOutput, ZMBehavior *iTo, int iInput, int iDelay) {
    Link(iFrom->GetOutput(iOutput), iTo->GetInput(iInput), iDelay);
}

void ZMBlockGraph::LinkParameter(ZMBehavior *iFrom, int iOutputParameter, ZMBehavior *iTo,
                                 int iInputParameter) {
    ZMParameterIn *input = iTo->GetInputParameter(iInputParameter);
    ZMParameterOut *output = iFrom->GetOutputParameter(iOutputParameter);
    ASSERT_TRUE(input && output);
    EXPECT_EQ(input->SetDirectSource(output), ZMERR_OK);
}

void ZMBlockGraph::SetInput(ZMBehavior *iBlock, int iPosition, const void *iValue, int iSize) {
    ZMFeedInput(m_Context, iBlock, iPosition, iValue, iSize);
}

void ZMBlockGraph::SetText(ZMBehavior *iBlock, int iPosition, const char *iText) {
    // The size includes the terminating zero: "abc" is passed as 4 bytes and an empty text as 1.
    SetInput(iBlock, iPosition, iText, int(std::strlen(iText)) + 1);
}

void ZMBlockGraph::SetObject(ZMBehavior *iBlock, int iPosition, ZMObject *iObject) {
    // Naming ZM_ID fixes the size passed to that of an ID, whatever type the conditional has. A
    // null object is fed as 0.
    SetInput<ZM_ID>(iBlock, iPosition, iObject ? iObject->GetID() : 0);
}

void ZMBlockGraph::AttachTo(ZMBeObject *iOwner) {
    m_Graph->SetType(ZMBEHAVIORTYPE_SCRIPT);
    // If the owner refuses the script, the helper returns here and the manager is never given the
    // owner.
    ASSERT_EQ(iOwner->AddScript(m_Graph), ZMERR_OK);
    ZMGetBehaviorManager(&m_Context)->AddObject(iOwner);
}

// Executes nothing itself, unlike Frame; the activation takes effect when the graph is next run.
void ZMBlockGraph::Activate(int iInput) {
    m_Graph->ActivateInput(iInput);
    m_Graph->Activate(TRUE);
    // The manager lets go of an owner whose scripts all came to rest; it
    // runs them again only once the owner is handed back, as a scene does.
    if (ZMObject *owner = m_Graph->GetOwner())
        ZMGetBehaviorManager(&m_Context)->AddObject(owner);
}

std::vector<std::string> ZMBlockGraph::Frame(std::initializer_list<int> iInputs) {
    // All inputs are activated before the single execution, so they arrive in the same frame.
    for (int input : iInputs)
        m_Graph->ActivateInput(input);
    m_Graph->Execute(20);
    return TakeFired();
}

std::vector<std::string> ZMBlockGraph::TakeFired() {
    std::vector<std::string> fired;
    // Names come in the order of the graph's outputs, not in the order they fired.
    for (int i = 0; i < m_Graph->GetOutputCount(); ++i)
        if (m_Graph->IsOutputActive(i)) {
            fired.push_back(m_Graph->GetOutput(i)->GetName());
            m_Graph->ActivateOutput(i, FALSE);
        }
    return fired;
}

std::string ZMBlockGraph::OutputBytes(ZMBehavior *iBlock, int iPosition) const {
    ZMParameterOut *output = iBlock->GetOutputParameter(iPosition);
    const char *data = static_cast<const char *>(output->GetReadDataPtr(FALSE));
    // The length comes from the parameter, so zero bytes, including a text's terminator, stay in
    // the string. No data gives an empty string.
    return data ? std::string(data, output->GetDataSize()) : std::string();
}

int ZMBlockGraph::Result(ZMBehavior *iBlock) {
    const ZMBehaviorBlockData *data = iBlock->GetBlockData();
    // Without block data the answer is 0, the same as for a block whose last result was 0.
    return data ? data->m_LastResult : 0;
}
