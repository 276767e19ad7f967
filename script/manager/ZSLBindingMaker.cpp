/*
 * Turns a block's parameters, context and activation flags into binding objects and adds them to
 * the script's record. ZSLBlockScript::Link calls the methods in the order in which
 * DeclareParameters declared the variables, and each call uses up exactly one program entry,
 * whatever binding it ends up making. The entry's category and reference flag, the presence of
 * data and the kind of source select the binding class. No value is copied here: the bindings keep
 * addresses and do their work in BeginRun and EndRun.
 */
#include "script/manager/ZSLBindingMaker.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/manager/ZSLManager.h"

#include <cstring>

namespace {

// Script type categories.
constexpr ZMDWORD kOther = 0;
constexpr ZMDWORD kObjectArray = 1;
constexpr ZMDWORD kObject = 2;
constexpr ZMDWORD kString = 3;

// The parameter's data holds a pointer to the list, not the list itself, so one pointer is copied
// out of it; missing data gives a null list.
XArray<ZM_ID> *ListOf(void *iValue) {
    XArray<ZM_ID> *list = nullptr;
    if (iValue)
        memcpy(&list, iValue, sizeof list);
    return list;
}

} // namespace

ZMDWORD *ZSLBindingMaker::Variable(const ZSLProgramEntry &iEntry, bool iStorage) const {
    return record->GetManager()->GetMachine()->SlotAddress(iEntry.dataOffset, iStorage ? 1 : 2);
}

int ZSLBindingMaker::StorageSize(const ZSLProgramEntry &iEntry) const {
    return iEntry.type.GetValueSize();
}

void ZSLBindingMaker::Add(ZSLBinding *iBinding) {
    record->m_Bindings.PushBack(iBinding);
}

void ZSLBindingMaker::Input(ZMParameterIn *iParameter) {
    // The entry is taken before the early return below, so that an input without a source still
    // uses up its variable and the later ones keep their places.
    const ZSLProgramEntry &entry = Take();
    ZMParameter *source = iParameter->GetRealSource();
    // A source owned by a parameter operation holds a computed result, so it gets one of the Op
    // bindings, which have the operation run before each read.
    const bool operation =
        source && source->GetOwner() && source->GetOwner()->GetClassID() == ZMCID_PARAMETEROPERATION;
    ZMContext *context = record->GetBlock()->GetContext();
    void *value = source ? source->GetReadDataPtr(TRUE) : nullptr;
    const bool byReference = entry.objectFlag != 0;
    if (!source || !value) {
        if (byReference && entry.value == kOther)
            Add(new ZSLNullReferenceBinding(Variable(entry, true)));
        else
            Add(new ZSLZeroBinding(Variable(entry, byReference)));
        return;
    }
    // Only a by-reference value of category kOther is copied into storage; every other one goes
    // through the variable word.
    ZMDWORD *variable = Variable(entry, byReference && entry.value == kOther);
    if (entry.value == kObject)
        Add(operation ? new ZSLObjectInOpBinding(variable, context, value, source)
                      : new ZSLObjectInBinding(variable, context, value));
    else if (entry.value == kString)
        Add(operation ? new ZSLStringOpBinding(variable, source)
                      : new ZSLStringBinding(variable, source, FALSE));
    else if (byReference && entry.value == kOther)
        Add(operation
                ? new ZSLBlockInOpBinding(variable, StorageSize(entry), value, source->GetDataSize(), source)
                : new ZSLBlockInBinding(variable, StorageSize(entry), value, source->GetDataSize()));
    else if (operation)
        Add(new ZSLWordInOpBinding(variable, value, source));
    else if (source->GetGUID() == GUID_OBJECTARRAY)
        Add(new ZSLCollectionInBinding(variable, context, ListOf(value)));
    else
        Add(new ZSLWordInBinding(variable, value));
}

void ZSLBindingMaker::Context(ScriptContextBB *const *iContext) {
    // The binding gets the address of the record's field, so every run copies the context pointer
    // held there at that moment.
    Add(new ZSLWordInBinding(Variable(Take(), false), iContext));
}

void ZSLBindingMaker::Output(ZMParameter *iParameter) {
    const ZSLProgramEntry &entry = Take();
    // Link passes only output parameters here, which is what makes this cast valid.
    ZMParameterOut *output = static_cast<ZMParameterOut *>(iParameter);
    ZMContext *context = record->GetBlock()->GetContext();
    void *value = iParameter->GetReadDataPtr(TRUE);
    const bool byReference = entry.objectFlag != 0;
    if (!value)
        Add(new ZSLZeroBinding(Variable(entry, byReference)));
    else if (entry.value == kObject)
        Add(new ZSLObjectOutBinding(Variable(entry, false), context, value, output));
    else if (entry.value == kString)
        Add(new ZSLStringBinding(Variable(entry, false), iParameter, FALSE));
    else if (entry.value == kOther && byReference)
        Add(new ZSLBlockOutBinding(Variable(entry, true), StorageSize(entry), value,
                                   iParameter->GetDataSize(), output));
    else if (entry.value == kObjectArray && iParameter->GetGUID() == GUID_OBJECTARRAY)
        Add(new ZSLCollectionOutBinding(Variable(entry, false), context, ListOf(value), output));
    else
        Add(new ZSLWordOutBinding(Variable(entry, false), value, output));
}

void ZSLBindingMaker::Flag(ZMBehaviorIO *iIO, ZSLFlagBinding::Kind iKind) {
    ZMDWORD *variable = Variable(Take(), false);
    ZMDWORD *flags = iIO->GetFlagsWord();
    if (iKind == ZSLFlagBinding::INPUT)
        Add(new ZSLInputFlagBinding(variable, flags));
    else if (iKind == ZSLFlagBinding::SINGLE_OUTPUT)
        Add(new ZSLSingleOutputFlagBinding(variable, flags));
    else
        Add(new ZSLOutputFlagBinding(variable, flags));
}
