/*
 * Moves values between a block and its script's variables around a run. BeginRun calls Read on the
 * bindings, which first runs a source operation where there is one and then fills the variable;
 * EndRun calls Write, which stores the results and tells output parameters through DataChanged.
 * Strings and object lists live inside the binding and the script's variable only holds their
 * address, so such a binding must outlive the run.
 */
#include "script/manager/ZSLBindings.h"

#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMUtilities.h"

#include <algorithm>
#include <cstring>

void ZSLInBinding::Compute() {
    if (m_Operation)
        m_Operation->ExecuteOwnerOperation();
}

void ZSLWordInBinding::Read() {
    Compute();
    memcpy(m_Variable, m_Value, 4);
}

ZSLBlockInBinding::ZSLBlockInBinding(ZMDWORD *iStorage, int iStorageSize, void *iValue, int iValueSize,
                                     ZMParameter *iOperation)
    : ZSLInBinding(iOperation), m_Storage(iStorage), m_StorageSize(std::max(iStorageSize, 0)),
      m_Value(iValue), m_ValueSize(std::max(iValueSize, 0)) {}

void ZSLBlockInBinding::Read() {
    Compute();
    // The word in front of the storage is the script's reference to it, set again before each run.
    m_Storage[-1] = ZMDWORD(reinterpret_cast<uintptr_t>(m_Storage));
    const int copied = std::min(m_StorageSize, m_ValueSize);
    memcpy(m_Storage, m_Value, size_t(copied));
    // With 16 bytes of storage and a 12-byte value, 12 bytes are copied and the last 4 zeroed, so
    // nothing from an earlier run remains.
    memset(reinterpret_cast<char *>(m_Storage) + copied, 0, size_t(m_StorageSize - copied));
}

void ZSLBlockOutBinding::Write() {
    memcpy(m_Value, m_Storage, size_t(std::min(m_StorageSize, m_ValueSize)));
    m_Parameter->DataChanged();
}

void ZSLObjectInBinding::Read() {
    Compute();
    ZM_ID id;
    memcpy(&id, m_Value, sizeof id);
    *m_Variable = ZMDWORD(reinterpret_cast<uintptr_t>(ZMGetObject(m_Context, id)));
}

void ZSLObjectOutBinding::Write() {
    const ZMObject *object = reinterpret_cast<const ZMObject *>(uintptr_t(*m_Variable));
    const ZM_ID id = object ? object->GetID() : 0;
    memcpy(const_cast<void *>(m_Value), &id, sizeof id);
    m_Parameter->DataChanged();
}

void ZSLWordOutBinding::Write() {
    memcpy(m_Value, m_Variable, 4);
    m_Parameter->DataChanged();
}

void ZSLStringBinding::Read() {
    const void *text = m_Parameter->GetReadDataPtr(m_Update);
    m_Text = text ? static_cast<const char *>(text) : "";
    *m_Variable = ZMDWORD(reinterpret_cast<uintptr_t>(&m_Text));
}

void ZSLStringBinding::Write() {
    m_Parameter->SetValue(m_Text.CStr(), m_Text.Length() + 1);
}

ZSLCollectionBinding::ZSLCollectionBinding(ZMDWORD *iVariable, ZMContext *iContext, XArray<ZM_ID> *iList,
                                           ZMParameterOut *iOutput)
    : m_Variable(iVariable), m_Context(iContext), m_List(iList), m_Output(iOutput) {}

void ZSLCollectionBinding::Read() {
    *m_Variable = ZMDWORD(reinterpret_cast<uintptr_t>(&m_Objects));
    m_Objects.Clear();
    if (m_Output || !m_List)
        return;
    for (ZM_ID id : *m_List)
        m_Objects.PushBack(ZMGetObject(m_Context, id));
}

// An input list is written back too, so the script's changes reach it, but only an output notifies
// its destinations. A null object is stored as id 0.
void ZSLCollectionBinding::Write() {
    if (!m_List)
        return;
    m_List->Clear();
    for (ZMObject *object : m_Objects)
        m_List->PushBack(object ? object->GetID() : 0);
    if (m_Output)
        m_Output->DataChanged();
}

void ZSLFlagBinding::Read() {
    switch (m_Kind) {
    case INPUT:
        *m_Variable = *m_Flags & ZM_BEHAVIORIO_ACTIVE;
        break;
    case OUTPUT:
        *m_Variable = 0;
        break;
    case SINGLE_OUTPUT:
        *m_Variable = 1;
        break;
    }
}

// Clearing the input's bit whatever the variable holds uses up the activation, so that one signal
// does not count twice; the other flag bits stay untouched.
void ZSLFlagBinding::Write() {
    if (m_Kind == INPUT || !*m_Variable)
        *m_Flags &= ~ZMDWORD(ZM_BEHAVIORIO_ACTIVE);
    else
        *m_Flags |= ZM_BEHAVIORIO_ACTIVE;
}
