/*
 * Implements a parameter that stores the name of an engine variable and resolves it again at each
 * access through Variable(). SetVariable establishes the binding: it takes over the variable's
 * parameter type, name and size, and Load and CopyFrom end by calling it. Reads pass through
 * ReadStorage, which notifies the watcher and refreshes m_Size for strings; SetValue writes
 * through the variable manager. m_Size has to follow the text length plus one, because GetValue
 * copies that many bytes.
 */
#include "engine/behavior/parameters/ZMParameterVariable.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/persistence/ZMStateChunk.h"

#include <algorithm>
#include <cstring>

namespace {

ZMVariableManager *VariablesOf(ZMContext *iContext) {
    return iContext ? iContext->GetVariableManager() : nullptr;
}

// The cast is unchecked: callers test for ZM_VARIABLE_STRING first.
XString *TextOf(ZMVariable *iVariable) {
    return static_cast<ZMStringVariable *>(iVariable)->GetValuePointer();
}

// The 32-bit storage of an integer or float variable.
void *WordOf(ZMVariable *iVariable) {
    // Whatever is not an integer is treated as a float, so strings must be handled before this is
    // called.
    if (iVariable->GetType() == ZM_VARIABLE_INT)
        return static_cast<ZMIntVariable *>(iVariable)->GetValuePointer();
    return static_cast<ZMFloatVariable *>(iVariable)->GetValuePointer();
}

} // namespace

ZM_DEFINE_CLASS(ZMParameterVariable, ZMCID_PARAMETERVARIABLE, "Variable Parameter");

void ZMParameterVariable::Register() {}

ZMParameterVariable::ZMParameterVariable(ZMContext *iContext, const char *iName)
    : ZMParameterLocal(iContext, iName) {}

ZMVariable *ZMParameterVariable::Variable() const {
    ZMVariableManager *variables = VariablesOf(m_Context);
    return variables && m_VariableName.Length() ? variables->GetVariable(m_VariableName.CStr()) : nullptr;
}

BOOL ZMParameterVariable::IsReadOnly() const {
    ZMVariable *variable = Variable();
    // Unbound counts as read-only, so one test is enough to refuse a write.
    return !variable || (variable->GetFlags() & ZM_VARIABLE_READONLY);
}

ZMERROR ZMParameterVariable::SetVariable(const char *iName) {
    ZMVariableManager *variables = VariablesOf(m_Context);
    ZMVariable *variable = variables && iName ? variables->GetVariable(iName) : nullptr;
    if (!variable)
        return ZMERR_NOTFOUND;
    // Like the lookup above and the type check below, this returns before anything changes, so a
    // failed call keeps the previous binding.
    if (m_VariableName == iName)
        return ZMERR_OK;
    ZMGUID type;
    variables->GetVariableParameterType(type, iName);
    if (type.IsNull())
        return ZMERR_INVALIDPARAMETER;
    // Unbound while the type changes, so that nothing is kept from the old
    // variable nor written into either.
    m_VariableName = XString();
    SetGUID(type);
    FreeValue();
    m_VariableName = iName;
    // Text "abc" gives 4, its terminator included; integers and floats are also 4 bytes.
    m_Size = variable->GetType() == ZM_VARIABLE_STRING ? TextOf(variable)->Length() + 1 : sizeof(DWORD);
    // Save writes no variable name of its own and Load binds by the parameter's name, so the two
    // names must agree.
    if (!GetName() || strcmp(GetName(), iName) != 0)
        SetName(iName);
    return ZMERR_OK;
}

void *ZMParameterVariable::ReadStorage() {
    ZMVariable *variable = Variable();
    if (!variable)
        return nullptr;
    VariablesOf(m_Context)->NotifyWatcherRead(m_VariableName.CStr());
    if (variable->GetType() == ZM_VARIABLE_STRING) {
        // The text may have changed through the variable itself since the last access, so the size
        // is taken anew.
        m_Size = TextOf(variable)->Length() + 1;
        return TextOf(variable)->Str();
    }
    return WordOf(variable);
}

ZMERROR ZMParameterVariable::GetValue(void *oBuffer, BOOL) {
    if (!oBuffer)
        return ZMERR_INVALIDPARAMETER;
    // Must precede the copy, since it refreshes m_Size. The caller's buffer has to hold that many
    // bytes.
    const void *storage = ReadStorage();
    if (!storage)
        return ZMERR_NOTINITIALIZED;
    memcpy(oBuffer, storage, m_Size);
    return ZMERR_OK;
}

void *ZMParameterVariable::GetReadDataPtr(BOOL) {
    return ReadStorage();
}

void *ZMParameterVariable::GetWriteDataPtr() {
    // Null for an unbound or read-only variable makes copy functions such as ZMFixedCopy leave it
    // untouched.
    ZMVariable *variable = IsReadOnly() ? nullptr : Variable();
    if (!variable)
        return nullptr;
    return variable->GetType() == ZM_VARIABLE_STRING ? static_cast<void *>(TextOf(variable)->Str())
                                                     : WordOf(variable);
}

// Writes go through the variable manager, which tells the watcher.
ZMERROR ZMParameterVariable::SetValue(const void *iBuffer, int iSize) {
    ZMVariable *variable = Variable();
    if (!variable)
        return ZMERR_NOTINITIALIZED;
    if (IsReadOnly() || !iBuffer)
        return ZMERR_INVALIDPARAMETER;
    ZMVariableManager *variables = VariablesOf(m_Context);
    const char *name = m_VariableName.CStr();
    if (variable->GetType() == ZM_VARIABLE_STRING) {
        // iSize counts the terminator, and 0 falls back to the current length as the limit. With
        // iSize 10 and a buffer holding "hi", length is 9, strnlen stops at 2 and m_Size becomes
        // 3.
        int length = iSize > 0 ? iSize - 1 : m_Size - 1;
        const char *text = static_cast<const char *>(iBuffer);
        XString value = length > 0 ? XString(text, static_cast<int>(strnlen(text, length))) : XString();
        variables->SetValue(name, value.CStr());
        m_Size = value.Length() + 1;
        return ZMERR_OK;
    }
    if (variable->GetType() == ZM_VARIABLE_INT)
        variables->SetValue(name, *static_cast<const int *>(iBuffer));
    else
        variables->SetValue(name, *static_cast<const float *>(iBuffer));
    return ZMERR_OK;
}

ZMERROR ZMParameterVariable::CopyValue(ZMParameter *iSource, BOOL iUpdate) {
    // The types' copy functions return no result, so the refusal is reported here.
    if (!iSource || IsReadOnly())
        return ZMERR_INVALIDPARAMETER;
    return ZMParameterLocal::CopyValue(iSource, iUpdate);
}

ZMERROR ZMParameterVariable::SetStringValue(const char *iText) {
    ZMVariable *variable = Variable();
    if (!variable || IsReadOnly() || !iText)
        return ZMERR_INVALIDPARAMETER;
    // Text is stored as it stands, with its terminator counted; other types leave the parsing to
    // the base class.
    if (variable->GetType() == ZM_VARIABLE_STRING)
        return SetValue(iText, static_cast<int>(strlen(iText)) + 1);
    return ZMParameterLocal::SetStringValue(iText);
}

ZMStateChunk *ZMParameterVariable::Save(ZMFile *iFile, ZMDWORD iFlags) {
    ZMStateChunk *chunk = ZMCreateStateChunk(ZMCID_PARAMETERVARIABLE, iFile);
    chunk->StartWrite();
    // Calls ZMObject::Save directly, passing over ZMParameterLocal, so no value is written. The
    // chunk is closed just for this exact class; a derived class can still add its data and must
    // close it itself.
    chunk->AddChunkAndDelete(ZMObject::Save(iFile, iFlags));
    if (GetClassID() == ZMCID_PARAMETERVARIABLE)
        chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMParameterVariable::Load(ZMStateChunk *iChunk, ZMFile *iFile) {
    ZMERROR result = ZMParameterLocal::Load(iChunk, iFile);
    // The result of the binding is not returned: a missing variable does not fail the load.
    if (result == ZMERR_OK && GetName())
        SetVariable(GetName());
    return result;
}

ZMERROR ZMParameterVariable::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZMObject::CopyFrom(iSource, iContext);
    // The exact class is tested before the cast; from another kind of source only the object part
    // is copied.
    if (result == ZMERR_OK && iSource && iSource->GetClassID() == ZMCID_PARAMETERVARIABLE)
        SetVariable(static_cast<ZMParameterVariable *>(iSource)->GetVariableName());
    return result;
}
