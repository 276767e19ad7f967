#pragma once
// A graph of building blocks made by their declarations, for block tests.
// Either the test runs it itself (Frame: one execution of the graph), or
// the graph becomes a script of a behavioral object (AttachTo) and the
// context's frames run it (ZMFrameLoop). The graph's own inputs and
// outputs can mirror a block's, linked to them, so that activating a graph
// input starts the block and the outputs the block fires stay on the graph
// until the test takes them. Input parameters read from locals the graph
// feeds them from.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMContext.h"
#include "engine/testing/blocks/ZMBlockDriver.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class ZMBeObject;
class ZMObjectDeclaration;

class ZMBlockGraph {
public:
    // With a declaration name, the graph holds that block and mirrors it.
    explicit ZMBlockGraph(ZMContext &ioContext, const char *iDeclarationName = nullptr);
    ZMBlockGraph(const ZMBlockGraph &) = delete;
    ZMBlockGraph &operator=(const ZMBlockGraph &) = delete;

    ZMContext &Context() const { return m_Context; }
    ZMBehavior *Graph() const { return m_Graph; }
    // The first block added; null before.
    ZMBehavior *Block() const { return m_Blocks.empty() ? nullptr : m_Blocks.front(); }
    const std::vector<ZMBehavior *> &Blocks() const { return m_Blocks; }
    // A block the test destroys itself leaves the list the frame loop reads.
    void Forget(ZMBehavior *iBlock) { std::erase(m_Blocks, iBlock); }

    // A block of the declaration (by name or GUID) in the graph, acting on
    // the graph's owner, or with a target on that object (none for null).
    ZMBehavior *AddBlock(const char *iDeclarationName);
    ZMBehavior *AddBlock(const char *iDeclarationName, ZMObject *iTarget);
    ZMBehavior *AddBlock(ZMGUID iDeclaration);
    ZMBehavior *AddBlock(ZMGUID iDeclaration, ZMObject *iTarget);
    // Graph inputs and outputs named and linked as the block's.
    void Mirror(ZMBehavior *iBlock);
    // An activation link of the graph (iDelay frames).
    void Link(ZMBehaviorIO *iFrom, ZMBehaviorIO *iTo, int iDelay = 0);
    void Link(ZMBehavior *iFrom, int iOutput, ZMBehavior *iTo, int iInput, int iDelay = 0);
    // The input parameter reads the other block's output parameter.
    void LinkParameter(ZMBehavior *iFrom, int iOutputParameter, ZMBehavior *iTo, int iInputParameter);

    // Feeds the input parameter from a local of its type holding the value.
    void SetInput(ZMBehavior *iBlock, int iPosition, const void *iValue, int iSize);
    template <class T> void SetInput(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        SetInput(iBlock, iPosition, &iValue, sizeof(T));
    }
    void SetText(ZMBehavior *iBlock, int iPosition, const char *iText);
    void SetObject(ZMBehavior *iBlock, int iPosition, ZMObject *iObject);
    // The same for the first block.
    template <class T> void SetInput(int iPosition, const T &iValue) { SetInput(Block(), iPosition, iValue); }
    void SetText(int iPosition, const char *iText) { SetText(Block(), iPosition, iText); }
    // The local or setting, then the block told its settings were edited.
    template <class T> void SetSetting(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        ZMSetSetting(iBlock, iPosition, iValue);
    }
    // The block's callback answer.
    int SendCallback(ZMBehavior *iBlock, ZMDWORD iMessage) { return iBlock->CallCallbackFunction(iMessage); }

    // The graph becomes a script of the object, which the behavior manager
    // runs from the next frame on.
    void AttachTo(ZMBeObject *iOwner);
    // Activates the graph input, so that the next frame starts what it links
    // to, also after the attached graph came to rest.
    void Activate(int iInput = 0);
    // Activates the inputs of those positions, runs the graph once (20 ms)
    // and gives the names of the graph outputs that fired.
    std::vector<std::string> Frame(std::initializer_list<int> iInputs = {});
    // The names of the graph outputs active now, each deactivated.
    std::vector<std::string> TakeFired();

    template <class T> T Output(ZMBehavior *iBlock, int iPosition) const {
        T value{};
        iBlock->GetOutputParameterValue(iPosition, &value);
        return value;
    }
    template <class T> T Output(int iPosition) const { return Output<T>(Block(), iPosition); }
    // The output's bytes as the parameter holds them.
    std::string OutputBytes(ZMBehavior *iBlock, int iPosition) const;
    std::string OutputBytes(int iPosition) const { return OutputBytes(Block(), iPosition); }
    // A local or setting, as many of its bytes as the type holds (zeros past
    // a shorter value).
    template <class T> T Local(ZMBehavior *iBlock, int iPosition) const {
        T value{};
        const ZMParameterLocal *local = iPosition >= 0 && iPosition < iBlock->GetLocalParameterCount()
                                            ? iBlock->GetLocalParameter(iPosition)
                                            : nullptr;
        if (const void *bytes = local ? iBlock->GetLocalParameterReadDataPtr(iPosition) : nullptr)
            std::memcpy(&value, bytes, std::min<std::size_t>(sizeof(T), std::size_t(local->GetDataSize())));
        return value;
    }
    // The block's latest result.
    static int Result(ZMBehavior *iBlock);

private:
    ZMBehavior *NewBlock(ZMGUID iDeclaration, const char *iName);

    ZMContext &m_Context;
    ZMBehavior *m_Graph = nullptr;
    std::vector<ZMBehavior *> m_Blocks;
};

// The declaration of that name among the filed ones; null when none.
ZMObjectDeclaration *FindDeclaration(const char *iName);
// The names of the behavior's inputs, outputs, input and output
// parameters, each list joined with ',' and the lists with '|'.
std::string DescribePins(ZMBehavior *iBehavior);
