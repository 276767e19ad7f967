#pragma once
// The bindings between a block script's variables and its block: each
// copies a parameter, an input's or an output's state into its variable
// before a run and, for the block's results, back after it.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"
#include "script/manager/ZSLScriptRecord.h"

class ZMContext;
class ZMObject;
class ZMParameter;
class ZMParameterOut;

// Sets the variable to 0.
class ZSLZeroBinding : public ZSLBinding {
public:
    explicit ZSLZeroBinding(ZMDWORD *iVariable) : m_Variable(iVariable) {}
    void Read() override { *m_Variable = 0; }
    void Write() override {}

private:
    ZMDWORD *m_Variable;
};

// Clears the reference word in front of a value's storage.
class ZSLNullReferenceBinding : public ZSLBinding {
public:
    explicit ZSLNullReferenceBinding(ZMDWORD *iStorage) : m_Storage(iStorage) {}
    void Read() override { m_Storage[-1] = 0; }
    void Write() override {}

private:
    ZMDWORD *m_Storage;
};

// The parameter's owning operation, when it has one, runs before the read.
class ZSLInBinding : public ZSLBinding {
public:
    ZSLInBinding(ZMParameter *iOperationSource) : m_Operation(iOperationSource) {}
    void Write() override {}

protected:
    void Compute();

private:
    ZMParameter *m_Operation;
};

class ZSLWordInBinding : public ZSLInBinding {
public:
    ZSLWordInBinding(ZMDWORD *iVariable, const void *iValue, ZMParameter *iOperation = nullptr)
        : ZSLInBinding(iOperation), m_Variable(iVariable), m_Value(iValue) {}
    void Read() override;

private:
    ZMDWORD *m_Variable;
    const void *m_Value;
};

// A value copied into storage whose size the script type gives: the
// smaller of the two sizes is copied and the rest zeroed.
class ZSLBlockInBinding : public ZSLInBinding {
public:
    ZSLBlockInBinding(ZMDWORD *iStorage, int iStorageSize, void *iValue, int iValueSize,
                      ZMParameter *iOperation = nullptr);
    void Read() override;

protected:
    ZMDWORD *m_Storage;
    int m_StorageSize;
    void *m_Value;
    int m_ValueSize;
};

class ZSLObjectInBinding : public ZSLInBinding {
public:
    ZSLObjectInBinding(ZMDWORD *iVariable, ZMContext *iContext, const void *iValue,
                       ZMParameter *iOperation = nullptr)
        : ZSLInBinding(iOperation), m_Variable(iVariable), m_Context(iContext), m_Value(iValue) {}
    void Read() override;

protected:
    ZMDWORD *m_Variable;
    ZMContext *m_Context;
    const void *m_Value;
};

// The script works on its own copy of the text, which goes back after the run.
class ZSLStringBinding : public ZSLBinding {
public:
    ZSLStringBinding(ZMDWORD *iVariable, ZMParameter *iParameter, BOOL iUpdate)
        : m_Variable(iVariable), m_Parameter(iParameter), m_Update(iUpdate) {}
    void Read() override;
    void Write() override;

private:
    ZMDWORD *m_Variable;
    ZMParameter *m_Parameter;
    BOOL m_Update;
    XString m_Text;
};

// An object list, as objects for the script and as ids for the parameter.
class ZSLCollectionBinding : public ZSLBinding {
public:
    // Input lists are read into the script's array; output ones start empty
    // and notify their destinations.
    ZSLCollectionBinding(ZMDWORD *iVariable, ZMContext *iContext, XArray<ZM_ID> *iList,
                         ZMParameterOut *iOutput);
    void Read() override;
    void Write() override;

private:
    ZMDWORD *m_Variable;
    ZMContext *m_Context;
    XArray<ZM_ID> *m_List;
    ZMParameterOut *m_Output;
    XArray<ZMObject *> m_Objects;
};

class ZSLWordOutBinding : public ZSLWordInBinding {
public:
    ZSLWordOutBinding(ZMDWORD *iVariable, void *iValue, ZMParameterOut *iParameter)
        : ZSLWordInBinding(iVariable, iValue), m_Variable(iVariable), m_Value(iValue),
          m_Parameter(iParameter) {}
    void Write() override;

private:
    ZMDWORD *m_Variable;
    void *m_Value;
    ZMParameterOut *m_Parameter;
};

class ZSLBlockOutBinding : public ZSLBlockInBinding {
public:
    ZSLBlockOutBinding(ZMDWORD *iStorage, int iStorageSize, void *iValue, int iValueSize,
                       ZMParameterOut *iParameter)
        : ZSLBlockInBinding(iStorage, iStorageSize, iValue, iValueSize), m_Parameter(iParameter) {}
    void Write() override;

private:
    ZMParameterOut *m_Parameter;
};

class ZSLObjectOutBinding : public ZSLObjectInBinding {
public:
    ZSLObjectOutBinding(ZMDWORD *iVariable, ZMContext *iContext, void *iValue, ZMParameterOut *iParameter)
        : ZSLObjectInBinding(iVariable, iContext, iValue), m_Parameter(iParameter) {}
    void Write() override;

private:
    ZMParameterOut *m_Parameter;
};

// The activation bit of an input (read, then cleared) or an output (set
// from the variable; a single output starts active).
class ZSLFlagBinding : public ZSLBinding {
public:
    enum Kind { INPUT, OUTPUT, SINGLE_OUTPUT };
    ZSLFlagBinding(ZMDWORD *iVariable, ZMDWORD *iFlags, Kind iKind)
        : m_Variable(iVariable), m_Flags(iFlags), m_Kind(iKind) {}
    void Read() override;
    void Write() override;

private:
    ZMDWORD *m_Variable;
    ZMDWORD *m_Flags;
    Kind m_Kind;
};

// The forms whose source is an operation's output, recomputed before each read.
class ZSLWordInOpBinding : public ZSLWordInBinding {
public:
    ZSLWordInOpBinding(ZMDWORD *iVariable, const void *iValue, ZMParameter *iSource)
        : ZSLWordInBinding(iVariable, iValue, iSource) {}
};
class ZSLBlockInOpBinding : public ZSLBlockInBinding {
public:
    ZSLBlockInOpBinding(ZMDWORD *iStorage, int iStorageSize, void *iValue, int iValueSize,
                        ZMParameter *iSource)
        : ZSLBlockInBinding(iStorage, iStorageSize, iValue, iValueSize, iSource) {}
};
class ZSLObjectInOpBinding : public ZSLObjectInBinding {
public:
    ZSLObjectInOpBinding(ZMDWORD *iVariable, ZMContext *iContext, const void *iValue, ZMParameter *iSource)
        : ZSLObjectInBinding(iVariable, iContext, iValue, iSource) {}
};
class ZSLStringOpBinding : public ZSLStringBinding {
public:
    ZSLStringOpBinding(ZMDWORD *iVariable, ZMParameter *iSource)
        : ZSLStringBinding(iVariable, iSource, TRUE) {}
};

class ZSLCollectionInBinding : public ZSLCollectionBinding {
public:
    ZSLCollectionInBinding(ZMDWORD *iVariable, ZMContext *iContext, XArray<ZM_ID> *iList)
        : ZSLCollectionBinding(iVariable, iContext, iList, nullptr) {}
};
class ZSLCollectionOutBinding : public ZSLCollectionBinding {
public:
    ZSLCollectionOutBinding(ZMDWORD *iVariable, ZMContext *iContext, XArray<ZM_ID> *iList,
                            ZMParameterOut *iOutput)
        : ZSLCollectionBinding(iVariable, iContext, iList, iOutput) {}
};

class ZSLInputFlagBinding : public ZSLFlagBinding {
public:
    ZSLInputFlagBinding(ZMDWORD *iVariable, ZMDWORD *iFlags) : ZSLFlagBinding(iVariable, iFlags, INPUT) {}
};
class ZSLOutputFlagBinding : public ZSLFlagBinding {
public:
    ZSLOutputFlagBinding(ZMDWORD *iVariable, ZMDWORD *iFlags) : ZSLFlagBinding(iVariable, iFlags, OUTPUT) {}
};
class ZSLSingleOutputFlagBinding : public ZSLFlagBinding {
public:
    ZSLSingleOutputFlagBinding(ZMDWORD *iVariable, ZMDWORD *iFlags)
        : ZSLFlagBinding(iVariable, iFlags, SINGLE_OUTPUT) {}
};
