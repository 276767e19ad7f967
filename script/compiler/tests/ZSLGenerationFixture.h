#pragma once
// The tests play the semantic passes of a script's generation: they open it
// as Generate does, declare and emit through the compiler's services, and
// finish it as Generate does, with a machine and a shared store of small
// areas behind the compiler.

#include "ZSLCompilerFixture.h"

#include "foundation/containers/XRange.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLSharedStore.h"

#include <vector>

class ZSLGenerationFixture : public ZSLCompilerFixture {
protected:
    static constexpr int kDataWords = 4096;

    ZSLGenerationFixture() {
        machine.SetSizes(256, kDataWords);
        compiler.m_SharedStore = &store;
    }

    // Opens the outermost scope with the host variables in it.
    void Begin(ZSLProgram &ioProgram, BOOL iRelease = FALSE, BOOL iGlobalsScript = FALSE) {
        compiler.BeginScript();
        compiler.m_Program = &ioProgram;
        compiler.m_Release = iRelease;
        compiler.m_GlobalsScript = iGlobalsScript;
        ioProgram.SetMode(iRelease ? ZSL_MODE_RELEASE : ZSL_MODE_DEBUG);
        compiler.PushScope(0);
        compiler.DeclareHostVariables();
    }
    void Begin() { Begin(program); }
    // After the global code: the start-up of an ordinary script, or HALT.
    void Startup() {
        if (compiler.m_GlobalsScript) {
            compiler.EmitHalt();
            return;
        }
        compiler.m_StartPosition = compiler.m_Program->CodeSize();
        compiler.m_GlobalsDataSize = compiler.m_DataOffset;
        compiler.EmitStartup();
        compiler.m_DataOffset = 0;
        startedUp_ = true;
    }
    // Closes the outermost scope and finishes the script.
    void Finish() {
        compiler.PopScope();
        // The start-up's frame size is written as Generate writes it.
        if (startedUp_) {
            compiler.m_MainGenerated = TRUE;
            compiler.CheckOrdinaryScript();
        }
        startedUp_ = false;
        if (compiler.m_ErrorCount == 0)
            compiler.Finalise();
        compiler.EndScript();
    }
    void SetFunction(const char *iName) { compiler.m_FunctionName = compiler.Intern(iName); }
    int DataOffset() const { return compiler.m_DataOffset; }
    // The words of the host and global variables of the last script generated.
    int GlobalsDataSize() const { return compiler.m_GlobalsDataSize; }
    int ScopeCount() const { return compiler.m_Scopes.Size(); }
    // The scopes that CollectScopes returns, as indexes from the outermost.
    std::vector<int> CollectedScopes(int iMode) {
        XArray<ZSLScope *> scopes = compiler.CollectScopes(iMode);
        std::vector<int> indexes;
        for (ZSLScope *scope : scopes)
            indexes.push_back(static_cast<int>(scope - compiler.m_Scopes.Begin()));
        return indexes;
    }
    int FixUpCount() const { return compiler.m_FixUps.Size(); }
    int CrossReferencePosition(int iIndex) const { return compiler.m_CrossReferences[iIndex].position; }
    // -1 for a label not defined.
    int LabelPosition(const char *iName) {
        const int *position = compiler.m_LabelPositions.FindPtr(compiler.LabelId(compiler.Intern(iName)));
        return position ? *position : -1;
    }

    ZSLQualifiedType Type(const char *iName, std::initializer_list<int> iDimensions = {}) {
        ZSLQualifiedType type(registry.GetType(iName), 0);
        for (int dimension : iDimensions)
            type.dimensions.PushBack(dimension);
        return type;
    }
    ZSLVariable *Declare(const char *iName, const char *iType = "int", int iStorage = ZSL_NODE_DECLARATION,
                         int iLine = 1) {
        return compiler.DeclareVariable(iName, Type(iType), iLine, FALSE, iStorage);
    }
    std::vector<ZMDWORD> Code(const ZSLProgram &iProgram) const {
        return std::vector<ZMDWORD>(iProgram.GetCode().Begin(), iProgram.GetCode().End());
    }
    std::vector<ZMDWORD> Code() const { return Code(program); }

    ZSLMachine machine;
    ZSLSharedStore store{strings, registry, machine};

private:
    bool startedUp_ = false;
};
