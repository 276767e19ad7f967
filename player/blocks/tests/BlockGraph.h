#pragma once
// A building block created by its declaration's name inside a graph of a
// test context: the graph's inputs and outputs mirror the block's and are
// linked to them, so that a frame activates graph inputs, runs the graph
// and reports which outputs fired. Input parameters read from locals the
// harness owns.

#include "engine/behavior/ZMBehavior.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <initializer_list>
#include <string>
#include <vector>

class BlockGraph {
public:
    BlockGraph(ZMTestParameterContext &ioParameters, const char *iDeclarationName);

    ZMBehavior *Block() const { return m_Block; }
    ZMBehavior *Graph() const { return m_Graph; }
    // Feeds the input parameter from a local of its type holding the value.
    void SetInput(int iPosition, const void *iValue, int iSize);
    template <class T> void SetInput(int iPosition, const T &iValue) {
        SetInput(iPosition, &iValue, sizeof(T));
    }
    void SetText(int iPosition, const char *iText);
    // Activates the inputs of those positions, runs one frame and gives the
    // names of the outputs that fired in it.
    std::vector<std::string> Frame(std::initializer_list<int> iInputs = {});

    template <class T> T Output(int iPosition) const {
        T value{};
        m_Block->GetOutputParameterValue(iPosition, &value);
        return value;
    }
    // The output's bytes as the parameter holds them.
    std::string OutputBytes(int iPosition) const;

private:
    ZMTestParameterContext &m_Parameters;
    ZMBehavior *m_Graph = nullptr;
    ZMBehavior *m_Block = nullptr;
};

// The declaration of that name among the filed ones; null when none.
ZMObjectDeclaration *FindDeclaration(const char *iName);
// The names of the behavior's inputs, outputs, input and output
// parameters, each list joined with ',' and the lists with '|'.
std::string DescribePins(ZMBehavior *iBehavior);
