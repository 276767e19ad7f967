#pragma once
// Makes the bindings of a block script's external variables, in the order
// they were declared: each takes the program's next external entry.

#include "script/manager/ZSLBindings.h"

#include <vector>

class ZMBehaviorIO;
class ZMParameter;
class ZMParameterIn;
struct ZSLProgramEntry;

struct ZSLBindingMaker {
    ZSLBlockScript *record;
    const std::vector<const ZSLProgramEntry *> &entries;
    size_t next = 0;

    void Input(ZMParameterIn *iParameter);
    // "bc": the record's context field.
    void Context(ScriptContextBB *const *iContext);
    void Output(ZMParameter *iParameter);
    void Flag(ZMBehaviorIO *iIO, ZSLFlagBinding::Kind iKind);

private:
    const ZSLProgramEntry &Take() { return *entries[next++]; }
    // The variable word, or for a value held by reference its storage.
    ZMDWORD *Variable(const ZSLProgramEntry &iEntry, bool iStorage) const;
    int StorageSize(const ZSLProgramEntry &iEntry) const;
    void Add(ZSLBinding *iBinding);
};
