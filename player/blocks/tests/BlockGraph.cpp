/*
 * Test support that puts one block into a graph of its own and runs it frame by frame. The
 * constructor finds the block's declaration by name, sets the block up from it and repeats its
 * inputs and outputs on the graph, joined by links. A test then gives values with SetInput or
 * SetText, calls Frame to activate inputs and learn which outputs fired, and reads results with
 * OutputBytes.
 */
#include "BlockGraph.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Link(ZMContext &iContext, ZMBehavior *iGraph, ZMBehaviorIO *iFrom, ZMBehaviorIO *iTo) {
    auto *link = static_cast<ZMBehaviorLink *>(iContext.CreateObject(ZMCID_BEHAVIORLINK));
    // Zero delay and countdown, so that the link itself does not put an activation off to a later
    // frame.
    link->SetActivationDelay(0);
    link->SetCountdown(0);
    // The names are seen from the link: its "in" end is where the activation comes from and its
    // "out" end is where it goes.
    link->SetInBehaviorIO(iFrom);
    link->SetOutBehaviorIO(iTo);
    iGraph->AddSubBehaviorLink(link);
}

template <class Name> std::string Join(int iCount, Name iName) {
    std::string text;
    for (int i = 0; i < iCount; ++i)
        text += (i ? "," : "") + std::string(iName(i));
    return text;
}

} // namespace

ZMObjectDeclaration *FindDeclaration(const char *iName) {
    // The registry has no count here; the first null declaration ends the search.
    for (int i = 0; ZMObjectDeclaration *declaration = ZMGetObjectDeclaration(i); ++i)
        if (std::strcmp(declaration->GetName(), iName) == 0)
            return declaration;
    return nullptr;
}

// Lists inputs, outputs, input parameters and output parameters, in that order, with a bar between
// the groups. An empty group keeps its bar: input "In", output "Out" and no parameters give
// "In|Out||".
std::string DescribePins(ZMBehavior *iBehavior) {
    ZMBehavior *b = iBehavior;
    return Join(b->GetInputCount(), [b](int i) { return b->GetInput(i)->GetName(); }) + "|" +
           Join(b->GetOutputCount(), [b](int i) { return b->GetOutput(i)->GetName(); }) + "|" +
           Join(b->GetInputParameterCount(), [b](int i) { return b->GetInputParameter(i)->GetName(); }) +
           "|" +
           Join(b->GetOutputParameterCount(), [b](int i) { return b->GetOutputParameter(i)->GetName(); });
}

BlockGraph::BlockGraph(ZMTestParameterContext &ioParameters, const char *iDeclarationName)
    : m_Parameters(ioParameters) {
    ZMContext &context = ioParameters.Context();
    ZMObjectDeclaration *declaration = FindDeclaration(iDeclarationName);
    // The ASSERT macros return from the function and cannot be used in a constructor. The failure
    // is recorded and construction goes on, which is why the declaration is tested again below.
    EXPECT_NE(declaration, nullptr) << iDeclarationName;
    m_Block = static_cast<ZMBehavior *>(context.CreateObject(ZMCID_BEHAVIOR, iDeclarationName));
    if (declaration) {
        EXPECT_EQ(m_Block->InitFromGuid(declaration->GetGuid()), ZMERR_OK);
    }
    m_Graph = static_cast<ZMBehavior *>(context.CreateObject(ZMCID_BEHAVIOR, "Graph"));
    m_Graph->UseGraph();
    m_Graph->AddSubBehavior(m_Block);
    for (int i = 0; i < m_Block->GetInputCount(); ++i) {
        // The graph's input i is added just before it is fetched by the same index, so positions
        // on the graph equal those on the block and Frame can take the block's numbers.
        m_Graph->AddInput(m_Block->GetInput(i)->GetName());
        Link(context, m_Graph, m_Graph->GetInput(i), m_Block->GetInput(i));
    }
    for (int i = 0; i < m_Block->GetOutputCount(); ++i) {
        m_Graph->AddOutput(m_Block->GetOutput(i)->GetName());
        // Outputs are linked the other way round, from the block out to the graph.
        Link(context, m_Graph, m_Block->GetOutput(i), m_Graph->GetOutput(i));
    }
}

void BlockGraph::SetInput(int iPosition, const void *iValue, int iSize) {
    ZMParameterIn *input = m_Block->GetInputParameter(iPosition);
    // A failed ASSERT leaves only this method; the calling test carries on.
    ASSERT_NE(input, nullptr) << iPosition;
    // Made with the input's own type, so a test passes raw bytes and need not name the type.
    ZMParameterLocal *source = m_Parameters.Make<ZMParameterLocal>(input->GetGUID());
    source->SetValue(iValue, iSize);
    EXPECT_EQ(input->SetDirectSource(source), ZMERR_OK);
}

void BlockGraph::SetText(int iPosition, const char *iText) {
    SetInput(iPosition, iText, int(std::strlen(iText)) + 1);
}

std::vector<std::string> BlockGraph::Frame(std::initializer_list<int> iInputs) {
    for (int input : iInputs)
        m_Graph->ActivateInput(input);
    m_Graph->Execute(20);
    // Names are gathered in pin order, which says nothing about the order in which the outputs
    // fired.
    std::vector<std::string> fired;
    for (int i = 0; i < m_Graph->GetOutputCount(); ++i)
        if (m_Graph->IsOutputActive(i)) {
            fired.push_back(m_Graph->GetOutput(i)->GetName());
            // Cleared so that the next Frame does not report this activation again.
            m_Graph->ActivateOutput(i, FALSE);
        }
    return fired;
}

std::string BlockGraph::OutputBytes(int iPosition) const {
    ZMParameterOut *output = m_Block->GetOutputParameter(iPosition);
    const char *data = static_cast<const char *>(output->GetReadDataPtr(FALSE));
    // The size is given, so the copy does not stop at a zero byte: a text comes back with its
    // terminating zero, which an expected value has to include. No data gives an empty string.
    return data ? std::string(data, output->GetDataSize()) : std::string();
}
