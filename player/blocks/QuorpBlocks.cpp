/*
 * Turns rows of a block table into what the engine needs: a plug-in record, a declaration and a
 * prototype. QuorpDeclare registers the declaration with a creation function, and
 * QuorpBuildPrototype does the work of such a function, adding the row's pins, function and flags.
 * ReadInputParameterText is a separate helper for reading parameters as text.
 */
#include "player/blocks/QuorpBlocks_internal.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterIn.h"

#include <vector>

void QuorpFillRecord(ZMPluginInfo &oInfo, const QuorpLibrary &iLibrary, const QuorpBlock &iBlock) {
    oInfo = {iBlock.m_Guid,     ZMFileExtension(""),    iBlock.m_RecordDescription,
             iLibrary.m_Author, iBlock.m_RecordSummary, 1,
             nullptr,           ZM_PLUGIN_BEHAVIOR_DLL, nullptr};
}

void QuorpDeclare(XObjectDeclarationArray *oDeclarations, const QuorpLibrary &iLibrary,
                  const QuorpBlock &iBlock, ZMPROTOTYPECREATIONFCT iCreate) {
    ZMObjectDeclaration *declaration = ZMCreateBlockDeclaration(
        {iLibrary.m_AuthorGuid, iLibrary.m_Author, iLibrary.m_DeclarationVersion}, iBlock.m_DeclarationName,
        iBlock.m_Description, iBlock.m_Category, iBlock.m_Guid, ZMCID_BEOBJECT, iCreate);
    if (iLibrary.m_NeededManager)
        declaration->NeedManager(*iLibrary.m_NeededManager);
    ZMRegisterBehavior(*oDeclarations, declaration);
}

ZMERROR QuorpBuildPrototype(const QuorpLibrary &iLibrary, const QuorpBlock &iBlock,
                            ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype(iBlock.m_PrototypeName);
    // Null places are skipped, so a pin's position counts only the named pins before it, in table
    // order.
    for (const char *input : iBlock.m_Inputs)
        if (input)
            prototype->DeclareInput(input);
    for (const char *output : iBlock.m_Outputs)
        if (output)
            prototype->DeclareOutput(output);
    for (const QuorpParameterPin &pin : iBlock.m_InParameters)
        if (pin.m_Name)
            prototype->DeclareInParameter(pin.m_Name, pin.m_Type);
    for (const QuorpParameterPin &pin : iBlock.m_OutParameters)
        if (pin.m_Name)
            prototype->DeclareOutParameter(pin.m_Name, pin.m_Type, iLibrary.m_OutputDefault);
    prototype->SetFlags(1);
    prototype->SetFunction(iBlock.m_Function);
    // The callback is optional; a row without one leaves the prototype's callback unset here.
    if (iBlock.m_Callback)
        prototype->SetCallbackFunction(iBlock.m_Callback, 0xFFFFFFFF);
    prototype->SetBehaviorFlags(iBlock.m_BehaviorFlags);
    *oPrototype = prototype;
    return ZMERR_OK;
}

void ReadInputParameterText(ZMBehavior *iBehavior, int iPosition, XString &ioText) {
    ZMParameterIn *input = iBehavior->GetInputParameter(iPosition);
    ZMParameter *source = input ? input->GetRealSource() : nullptr;
    if (!source)
        return;
    // The first call, without a buffer, only asks for the length.
    const int length = source->GetStringValue(nullptr);
    if (length <= 0)
        return;
    // One extra zeroed byte keeps the text terminated even if the length leaves out the
    // terminator. The append stops at the first zero and keeps what ioText already held.
    std::vector<char> text(length + 1, '\0');
    source->GetStringValue(text.data());
    ioText += text.data();
}
