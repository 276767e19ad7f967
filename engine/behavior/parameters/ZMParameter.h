#pragma once
// The typed values that behaviors read, write and exchange. A parameter's
// type (a descriptor of the parameter manager) decides its value's size and
// how the value is created, released, copied, saved and converted to text.
//
//  ZMParameter          a plain value
//  ZMParameterOut       pushes its value to its destinations on every set and copy
//  ZMParameterLocal     a behavior's private value or setting
//  ZMParameterVariable  a local whose storage is an engine variable
//  ZMParameterIn        holds no value: reads the parameter it is plugged into
//
// Each class has its own header.
//
// Values of in-place types (valid, 4 bytes, not variable-sized) live inside
// the parameter; every other value lives in a buffer the parameter owns.

#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMObject.h"

class ZMParameterManager;

class ZMParameter : public ZMObject {
public:
    explicit ZMParameter(ZMContext *iContext, const char *iName = nullptr);
    // Releases the value through the type's delete function.
    ~ZMParameter() override;

    ZM_DECLARE_CLASS(ZMParameter)
    // Adds the state, critical section or synchronization object the value names.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Copies the value into iBuffer (4 bytes at least for in-place types):
    // ZMERR_INVALIDPARAMETER for a null buffer, ZMERR_NOTINITIALIZED without
    // a value.
    virtual ZMERROR GetValue(void *oBuffer, BOOL iUpdate = TRUE);
    // A positive iSize different from the value size replaces the buffer by
    // one of that size; then copies the value size from iBuffer (nothing for
    // null). ZMERR_NOTINITIALIZED without a value. In-place values take 4
    // bytes, whatever the size.
    virtual ZMERROR SetValue(const void *iBuffer, int iSize = 0);
    // Through the type's copy function: ZMERR_INVALIDPARAMETER for a null
    // source, ZMERR_INVALIDARGUMENT for an incompatible one. With iUpdate an operation's result is computed
    // first.
    virtual ZMERROR CopyValue(ZMParameter *iSource, BOOL iUpdate = TRUE);
    virtual void *GetReadDataPtr(BOOL iUpdate = TRUE);
    virtual void *GetWriteDataPtr();
    // The type's text function, parsing: ZMERR_INVALIDPARAMETER without one.
    virtual ZMERROR SetStringValue(const char *iText);
    // The type's text function, formatting: the length plus one; without one
    // the buffer (when given) receives "" and the result is 0.
    virtual int GetStringValue(char *oBuffer, BOOL iUpdate = TRUE);
    virtual void SetOwner(ZMObject *iOwner) { m_Owner = iOwner; }
    // Switches between in-place and buffer values before a type change.
    virtual void SelectValueAccess(ZMParameterTypeDesc *iNewType);

    // The type index, -1 without a type.
    int GetType() const { return m_ParamType ? m_ParamType->m_Index : -1; }
    ZMGUID GetGUID() const { return m_ParamType ? m_ParamType->m_Guid : ZMGUID(); }
    ZMParameterTypeDesc *GetTypeDesc() const { return m_ParamType; }
    ZM_CLASSID GetParameterClassID() const { return m_ParamType ? m_ParamType->m_Cid : 0; }
    int GetDataSize() const { return m_Size; }
    // The parameter's own value, whatever the derived classes read and
    // write through: types whose values are objects keep their pointer there.
    void *GetOwnValuePointer() { return ValuePointer(); }
    ZMObject *GetOwner() const { return m_Owner; }

    // An invalid index leaves the parameter without type and value.
    void SetType(int iType);
    void SetGUID(ZMGUID iGuid);
    BOOL IsCompatibleWith(ZMParameter *iParameter);
    // The object whose id the value holds.
    ZMObject *GetValueObject(BOOL iUpdate = TRUE);
    // Runs the parameter operation owning the parameter, so that its value is current.
    void ExecuteOwnerOperation();
    // The type's create function on the current value; ZMERR_INVALIDPARAMETER
    // without one.
    ZMERROR CreateDefaultValue();
    void SetDeleteAfterUse(BOOL iDelete);
    // Forgets the type without touching the value (its type was unregistered).
    void LoseType() { m_ParamType = nullptr; }

protected:
    ZMParameterManager *GetParameterManager() const;
    BOOL IsInPlace() const { return m_InPlace; }
    // The value operations of the plain parameter, which the derived
    // classes wrap.
    ZMERROR WriteValue(const void *iBuffer, int iSize);
    ZMERROR ReadValue(void *oBuffer);
    void *ValuePointer() { return m_InPlace ? static_cast<void *>(&m_Value) : m_Buffer; }
    void FreeValue();
    // The value part of a save and of a load.
    void SaveValue(ZMStateChunk *iChunk, ZMFile *iFile);
    ZMERROR LoadValue(ZMStateChunk *iChunk);
    ZMERROR LoadBuffer(ZMStateChunk *iChunk, ZMGUID iSavedGuid);

    ZMObject *m_Owner = nullptr;
    ZMParameterTypeDesc *m_ParamType = nullptr;
    int m_Size = 0;
    union {
        BYTE *m_Buffer;
        DWORD m_Value;
    };
    BOOL m_InPlace = FALSE;
};
