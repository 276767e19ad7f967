#pragma once
// Blocks that carry a script record as "Run ZSL" blocks do: the record in
// the local parameter "MultiLocal", the text their own or, for blocks made
// with a text parameter, the value of their first input parameter.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "script/manager/ZSLRunBlock.h"
#include "script/manager/ZSLScriptRecord.h"
#include "script/manager/ZSLScriptTree.h"
#include "script/manager/tests/ZSLManagerFixture.h"

#include <string>
#include <vector>

struct ZSLBlockShape {
    int inputs = 1;
    int outputs = 1;
    // Integer input parameters besides the text parameter.
    int parameters = 0;
    bool textParameter = false;
};

template <class Engine> class ZSLScriptFixtureOn : public ZSLManagerFixtureOn<Engine> {
protected:
    using ZSLManagerFixtureOn<Engine>::Context;
    using ZSLManagerFixtureOn<Engine>::manager;

    // A block with Integer inputs and outputs, each input fed by a local.
    ZMBehavior *IntegerBlock(const char *iName, std::vector<std::pair<const char *, int>> iInputs,
                             std::vector<const char *> iOutputs, std::vector<const char *> iPins = {"Out"}) {
        ZMBehavior *block = Block(iName, {.inputs = 1, .outputs = 0});
        for (const auto &[name, value] : iInputs) {
            ZMParameterIn *input = block->CreateInputParameter(name, GUID_INT);
            ZMParameterLocal *source = Context().CreateParameterLocal(name, GUID_INT);
            source->SetValue(&value, sizeof value);
            input->SetDirectSource(source);
        }
        for (const char *name : iOutputs)
            block->CreateOutputParameter(name, GUID_INT);
        for (const char *pin : iPins)
            block->AddOutput(pin);
        return block;
    }
    ZSLBlockScript *Compiled(ZMBehavior *iBlock, const char *iText) {
        ZSLBlockScript *record = Record(iBlock, iText);
        int errors = -1;
        Compile({record}, 0, &errors);
        EXPECT_EQ(errors, 0) << iText;
        EXPECT_TRUE(record->HasCode());
        return record;
    }
    // One activation of input 0, through the block's function.
    void Activate(ZMBehavior *iBlock) {
        iBlock->ActivateInput(0);
        ZMBehaviorContext context;
        context.Behavior = iBlock;
        context.Context = &Context();
        EXPECT_EQ(iBlock->GetFunction()(context), 0);
    }
    static int Output(ZMBehavior *iBlock, int iPosition) {
        int value = -1;
        iBlock->GetOutputParameterValue(iPosition, &value);
        return value;
    }
    static std::vector<int> ActiveOutputs(ZMBehavior *iBlock) {
        std::vector<int> active;
        for (int i = 0; i < iBlock->GetOutputCount(); ++i)
            if (iBlock->IsOutputActive(i))
                active.push_back(i);
        return active;
    }
    ZMBehavior *Block(const char *iName, const ZSLBlockShape &iShape = {}) {
        ZMBehavior *block = ZMAsBehavior(Context().CreateObject(ZMCID_BEHAVIOR, iName));
        block->CreateLocalParameter("MultiLocal", GUID_POINTER);
        // As the prototype of "Run ZSL" makes it.
        block->SetFunction(ZSLRunNotCompiled);
        if (iShape.textParameter) {
            ZMParameterIn *text = block->CreateInputParameter("Script", ZSL_SCRIPT_PARAMETER_GUID);
            ZMParameterLocal *source = Context().CreateParameterLocal("Text", ZSL_SCRIPT_PARAMETER_GUID);
            text->SetDirectSource(source);
        }
        for (int i = 0; i < iShape.parameters; ++i)
            block->CreateInputParameter(("p" + std::to_string(i)).c_str(), GUID_INT);
        for (int i = 0; i < iShape.inputs; ++i)
            block->AddInput("In");
        for (int i = 0; i < iShape.outputs; ++i)
            block->AddOutput("Out");
        return block;
    }
    // A new record for the block, given the text when one is given, and
    // registered as an attached block's is.
    ZSLBlockScript *Record(ZMBehavior *iBlock, const char *iText = nullptr, bool iRegister = true) {
        ZSLBlockScript *record = manager->CreateBlockScript(iBlock);
        ZSLSetBlockRecord(iBlock, record);
        if (iText)
            record->SetText(iText);
        if (iRegister)
            manager->AddBlockScript(record, FALSE);
        return record;
    }
    ZSLBlockScript *Script(const char *iName, const char *iText, const ZSLBlockShape &iShape = {}) {
        return Record(Block(iName, iShape), iText);
    }
    ZSLGlobalScript *Global(const char *iName, const char *iText) {
        XString name(iName);
        ZSLGlobalScript *record = manager->CreateGlobalScript(name, iText);
        if (record)
            manager->GetRootFolder(ZSL_ROOT_GLOBAL)->AddLeaf(record);
        return record;
    }
    std::string Text(ZSLScriptRecord *iRecord) {
        XString text;
        EXPECT_TRUE(iRecord->GetText(text));
        return text.CStr();
    }
    // Compiles the records (the global scripts first) with the flags; the
    // console lines written.
    std::vector<std::string> Compile(std::vector<ZSLBlockScript *> iRecords, ZMDWORD iFlags = 0,
                                     int *oErrors = nullptr) {
        Context().ClearConsole();
        int errors = -1, warnings = -1;
        manager->CompileScripts(errors, warnings, iRecords.data(), int(iRecords.size()), nullptr, iFlags);
        if (oErrors)
            *oErrors = errors;
        return Context().GetConsoleTexts();
    }
    static std::string Name(const ZMObject *iObject) { return iObject->GetName() ? iObject->GetName() : ""; }
};

using ZSLScriptFixture = ZSLScriptFixtureOn<ZMTestParameterContext>;
