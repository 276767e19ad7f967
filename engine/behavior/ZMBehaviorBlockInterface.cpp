/*
 * Runs a behavior's callback for a message, reports failures to the console and gives access by
 * position to parameter values and to the active state of inputs and outputs. CallCallbackFunction
 * filters messages through the block's mask and a table of message bits and names; the same table
 * supplies the wording of error reports. The parameter accessors look the parameter up first and
 * give null or ZMERR_INVALIDPARAMETER when there is none. Object parameters hold a ZM_ID, which
 * the object getters resolve through m_Context.
 */
#include "engine/behavior/ZMBehavior.h"

#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"

#include <string>

namespace {

// A mask with this value skips the table, so it also lets through messages whose bit is 0 and
// numbers past the table's end.
constexpr ZMDWORD kAllMessages = 0xFFFFFFFF;
// Reports keep to the console line size the engine has always used.
constexpr size_t kReportSize = 512;

struct MessageInfo {
    ZMDWORD bit;
    const char *name;
};

// By message number; 0 for messages no mask selects.
constexpr MessageInfo kMessages[] = {
    {0, "Execution"},
    {0x1, "Pre Save"},
    {0x2, "Execution"},
    {0x4, "Attach"},
    {0x8, "Detach"},
    {0x10, "Pause"},
    {0x20, "Resume"},
    {0x40, "Execution"},
    {0, "Execution"},
    {0x1000, "Reset"},
    {0x100, "Post Save"},
    {0x200, "Load"},
    {0x400, "Parameters Edition"},
    {0x800, "Settings Edition"},
    {0x1000, "Read State"},
    {0x2000, "New Scene"},
    {0x4000, "Activate Script"},
    {0x8000, "Deactivate Script"},
    {0x10000, "Execution"},
};

// Null past the end of the table: its 19 entries cover messages 0 to 18, so message 19 has neither
// bit nor name.
const MessageInfo *Message(ZMDWORD iMessage) {
    return iMessage < sizeof(kMessages) / sizeof(kMessages[0]) ? &kMessages[iMessage] : nullptr;
}

const char *NameOr(const ZMObject *iObject, const char *iFallback) {
    return iObject && iObject->GetName() ? iObject->GetName() : iFallback;
}

// ID 0 stands for no object and is not looked up.
ZMObject *ObjectOf(ZMContext *iContext, ZM_ID iID) {
    return iID && iContext ? iContext->GetObject(iID) : nullptr;
}

} // namespace

// A result of 0 can mean that there is no callback, that the mask kept the message out, that the
// callback threw, or that it returned 0 itself.
int ZMBehavior::CallCallbackFunction(ZMDWORD iMessage) {
    if (!m_BlockData || !m_BlockData->m_Callback || !m_Context)
        return 0;
    ZMDWORD mask = m_BlockData->m_CallbackMask;
    const MessageInfo *message = Message(iMessage);
    // With mask 0x6, messages 2 (bit 0x2) and 3 (bit 0x4) pass, while message 4 (bit 0x8) does
    // not.
    if (mask != kAllMessages && !(message && (mask & message->bit)))
        return 0;
    ZMBehaviorContext &context = m_Context->GetBehaviorContext();
    // The context object belongs to m_Context and is used again for other calls, so its fields
    // must be filled in just before the callback runs.
    context.Behavior = this;
    context.CallbackMessage = iMessage;
    context.CallbackArgument =
        reinterpret_cast<void *>(static_cast<uintptr_t>(m_BlockData->m_CallbackArgument));
    try {
        return m_BlockData->m_Callback(context);
    } catch (...) {
        ReportCallbackError("Error", iMessage, TRUE, TRUE);
        return 0;
    }
}

// Recurses down to the blocks; a graph does not call its own callback here. The last sub result of
// 0 or more wins, so subs giving 4, -1 and 0 yield 0. The result is -1 if no block matched
// iPrototype; a null iPrototype matches every block.
int ZMBehavior::CallSubBehaviorsCallbackFunction(ZMDWORD iMessage, const ZMGUID *iPrototype) {
    if (m_GraphData) {
        int result = -1;
        for (int i = 0; i < m_GraphData->m_SubBehaviors.Size(); ++i) {
            int sub = m_GraphData->m_SubBehaviors[i]->CallSubBehaviorsCallbackFunction(iMessage, iPrototype);
            if (sub >= 0)
                result = sub;
        }
        return result;
    }
    if (!m_BlockData || (iPrototype && *iPrototype != m_BlockData->m_PrototypeGuid))
        return -1;
    return CallCallbackFunction(iMessage);
}

// Builds text such as Name=>Error(Attach), followed by a Script line and an Owner line where asked
// for. Without a context there is no console, so nothing is reported.
void ZMBehavior::ReportError(const char *iLabel, const char *iWhat, BOOL iWithOwner, BOOL iWithScript) {
    if (!m_Context)
        return;
    std::string text = NameOr(this, "Unnamed Behavior");
    text += "=>";
    text += iLabel ? iLabel : "";
    if (iWhat)
        text.append("(").append(iWhat).append(")");
    // The walk overwrites top at each step, so it ends on the outermost behavior, or on this one
    // if nothing is above it.
    ZMBehavior *top = this;
    ZMWalkUpBehaviors(this, [&top](ZMBehavior *iBehavior) { top = iBehavior; });
    if (iWithScript)
        text.append("\nScript:").append(NameOr(top, "Unnamed Script"));
    if (iWithOwner) {
        // With a script line, the owner named is that of the top behavior, otherwise this
        // behavior's own.
        ZMObject *owner = iWithScript ? top->GetOwner() : GetOwner();
        text.append("\nOwner:").append(owner ? NameOr(owner, "Unnamed Owner") : "Not applied to any object");
    }
    // Cuts to 511 characters, so that text and terminator fit in 512.
    if (text.size() >= kReportSize)
        text.resize(kReportSize - 1);
    m_Context->OutputToConsole(text.c_str(), TRUE);
}

void ZMBehavior::ReportCallbackError(const char *iLabel, ZMDWORD iMessage, BOOL iWithOwner,
                                     BOOL iWithScript) {
    const MessageInfo *message = Message(iMessage);
    ReportError(iLabel, message ? message->name : "Execution", iWithOwner, iWithScript);
}

ZMERROR ZMBehavior::GetInputParameterValue(int iPos, void *oBuffer) {
    ZMParameterIn *parameter = GetInputParameter(iPos);
    return parameter ? parameter->GetValue(oBuffer) : ZMERR_INVALIDPARAMETER;
}

void *ZMBehavior::GetInputParameterReadDataPtr(int iPos) {
    ZMParameterIn *parameter = GetInputParameter(iPos);
    return parameter ? parameter->GetReadDataPtr() : nullptr;
}

// The parameter's value is read as an ID; a missing parameter, a failed read or ID 0 gives null.
ZMObject *ZMBehavior::GetInputParameterObject(int iPos) {
    ZM_ID id = 0;
    ZMParameterIn *parameter = GetInputParameter(iPos);
    if (!parameter || parameter->GetValue(&id) != ZMERR_OK)
        return nullptr;
    return ObjectOf(m_Context, id);
}

ZMERROR ZMBehavior::SetOutputParameterValue(int iPos, const void *iBuffer, int iSize) {
    ZMParameterOut *parameter = GetOutputParameter(iPos);
    return parameter ? parameter->SetValue(iBuffer, iSize) : ZMERR_INVALIDPARAMETER;
}

ZMERROR ZMBehavior::GetOutputParameterValue(int iPos, void *oBuffer) {
    ZMParameterOut *parameter = GetOutputParameter(iPos);
    return parameter ? parameter->GetValue(oBuffer, TRUE) : ZMERR_INVALIDPARAMETER;
}

void *ZMBehavior::GetOutputParameterWriteDataPtr(int iPos) {
    ZMParameterOut *parameter = GetOutputParameter(iPos);
    return parameter ? parameter->GetWriteDataPtr() : nullptr;
}

// A null object is stored as ID 0, which GetOutputParameterObject turns back into null.
ZMERROR ZMBehavior::SetOutputParameterObject(int iPos, ZMObject *iObject) {
    ZM_ID id = iObject ? iObject->GetID() : 0;
    return SetOutputParameterValue(iPos, &id, 0);
}

ZMObject *ZMBehavior::GetOutputParameterObject(int iPos) {
    ZM_ID id = 0;
    return GetOutputParameterValue(iPos, &id) == ZMERR_OK ? ObjectOf(m_Context, id) : nullptr;
}

ZMERROR ZMBehavior::SetLocalParameterValue(int iPos, const void *iBuffer, int iSize) {
    ZMParameterLocal *parameter = GetLocalParameter(iPos);
    return parameter ? parameter->SetValue(iBuffer, iSize) : ZMERR_INVALIDPARAMETER;
}

ZMERROR ZMBehavior::GetLocalParameterValue(int iPos, void *oBuffer) {
    ZMParameterLocal *parameter = GetLocalParameter(iPos);
    return parameter ? parameter->GetValue(oBuffer, TRUE) : ZMERR_INVALIDPARAMETER;
}

ZMERROR ZMBehavior::SetLocalParameterObject(int iPos, ZMObject *iObject) {
    ZM_ID id = iObject ? iObject->GetID() : 0;
    return SetLocalParameterValue(iPos, &id, 0);
}

ZMObject *ZMBehavior::GetLocalParameterObject(int iPos) {
    ZM_ID id = 0;
    return GetLocalParameterValue(iPos, &id) == ZMERR_OK ? ObjectOf(m_Context, id) : nullptr;
}

void *ZMBehavior::GetLocalParameterReadDataPtr(int iPos) {
    ZMParameterLocal *parameter = GetLocalParameter(iPos);
    return parameter ? parameter->GetReadDataPtr(TRUE) : nullptr;
}

void *ZMBehavior::GetLocalParameterWriteDataPtr(int iPos) {
    ZMParameterLocal *parameter = GetLocalParameter(iPos);
    return parameter ? parameter->GetWriteDataPtr() : nullptr;
}

// The output is returned whether it was switched on or off; null means there is none at iPos.
ZMBehaviorIO *ZMBehavior::ActivateOutput(int iPos, BOOL iActive) {
    ZMBehaviorIO *output = GetOutput(iPos);
    if (output && iActive)
        output->ModifyObjectFlags(ZM_BEHAVIORIO_ACTIVE, 0);
    else if (output)
        output->ModifyObjectFlags(0, ZM_BEHAVIORIO_ACTIVE);
    return output;
}

BOOL ZMBehavior::IsInputActive(int iPos) const {
    ZMBehaviorIO *input = GetInput(iPos);
    return input && input->IsActive();
}

BOOL ZMBehavior::IsOutputActive(int iPos) const {
    ZMBehaviorIO *output = GetOutput(iPos);
    return output && output->IsActive();
}
