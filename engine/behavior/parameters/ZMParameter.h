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
// Values of in-place types (valid, 4 bytes, not variable-sized) live inside
// the parameter; every other value lives in a buffer the parameter owns.

#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/core/ZMObject.h"
#include "foundation/containers/XSArray.h"

class ZMParameterManager;

class ZMParameter : public ZMObject {
public:
    explicit ZMParameter(ZMContext *iContext, const char *iName = nullptr);
    // Releases the value through the type's delete function.
    ~ZMParameter() override;

    ZM_DECLARE_CLASS(ZMParameter)
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void CheckPostDeletion() override;
    int GetMemoryOccupation() override;
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    // Copies the value into iBuffer (4 bytes at least for in-place types):
    // -1 for a null buffer, -24 without a value.
    virtual ZMERROR GetValue(void *oBuffer, BOOL iUpdate = TRUE);
    // A positive iSize different from the value size replaces the buffer by
    // one of that size; then copies the value size from iBuffer (nothing for
    // null). -24 without a value. In-place values take 4 bytes, whatever the size.
    virtual ZMERROR SetValue(const void *iBuffer, int iSize = 0);
    // Through the type's copy function: -1 for a null source, -2 for an
    // incompatible one. With iUpdate an operation's result is computed first.
    virtual ZMERROR CopyValue(ZMParameter *iSource, BOOL iUpdate = TRUE);
    virtual void *GetReadDataPtr(BOOL iUpdate = TRUE);
    virtual void *GetWriteDataPtr();
    // The type's text function, parsing: -1 without one.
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
    ZMObject *GetOwner() const { return m_Owner; }

    // An invalid index leaves the parameter without type and value.
    void SetType(int iType);
    void SetGUID(ZMGUID iGuid);
    BOOL IsCompatibleWith(ZMParameter *iParameter);
    // The object whose id the value holds.
    ZMObject *GetValueObject(BOOL iUpdate = TRUE);
    // Runs the parameter operation owning the parameter, so that its value is current.
    void ExecuteOwnerOperation();
    // The type's create function on the current value; -1 without one.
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

class ZMParameterOut : public ZMParameter {
public:
    explicit ZMParameterOut(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterOut)
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void PreDelete() override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    ZMERROR GetValue(void *oBuffer, BOOL iUpdate = TRUE) override;
    ZMERROR SetValue(const void *iBuffer, int iSize = 0) override;
    ZMERROR CopyValue(ZMParameter *iSource, BOOL iUpdate = TRUE) override;
    void *GetReadDataPtr(BOOL iUpdate = TRUE) override;
    ZMERROR SetStringValue(const char *iText) override;
    int GetStringValue(char *oBuffer, BOOL iUpdate = TRUE) override;

    // Copies the value into every destination, in order; the last result.
    ZMERROR DataChanged();
    // -1 for null or for an output that feeds this one already, -40 for a
    // myself local or (with iCheckType) an incompatible type, -17 when present.
    ZMERROR AddDestination(ZMParameter *iDestination, BOOL iCheckType = TRUE);
    void RemoveDestination(ZMParameter *iDestination);
    void RemoveAllDestinations() { m_Destinations.Clear(); }
    int GetDestinationCount() const { return m_Destinations.Size(); }
    // Null out of range.
    ZMParameter *GetDestination(int iIndex) const;

private:
    BOOL Feeds(ZMParameter *iParameter) const;

    XSArray<ZMParameter *> m_Destinations;
    // Set while a copy or a text writes the value through SetValue: a copy
    // pushes once, after the type's copy function, and a text not at all.
    BOOL m_Silent = FALSE;
    // Set while the value is being pushed: a loop of outputs that feed one
    // another (a composition may hold one) ends instead of recursing.
    BOOL m_Pushing = FALSE;
};

class ZMParameterLocal : public ZMParameter {
public:
    explicit ZMParameterLocal(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterLocal)
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Leaves its behavior's locals (unless the behavior goes too).
    void PreDelete() override;

    ZMERROR SetValue(const void *iBuffer, int iSize = 0) override;
    ZMERROR CopyValue(ZMParameter *iSource, BOOL iUpdate = TRUE) override;
    void *GetWriteDataPtr() override;
    ZMERROR SetStringValue(const char *iText) override;
    void SetOwner(ZMObject *iOwner) override;

    // Makes the local hold its owner object's id (the type of that object's
    // class), refusing writes; 0 only clears the flag. The owner object of
    // a behavior's local is the object the behavior is applied to.
    void SetAsMyselfParameter(BOOL iEnable);
    BOOL IsMyselfParameter() const { return (GetObjectFlags() & ZM_PARAMETERIN_THIS) != 0; }
};

class ZMParameterIn : public ZMObject {
public:
    explicit ZMParameterIn(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterIn)
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override;
    void PreDelete() override;
    void CheckPreDeletion() override;
    int GetMemoryOccupation() override;
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override;
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override;
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override;

    int GetType() const { return m_ParamType ? m_ParamType->m_Index : -1; }
    ZMGUID GetGUID() const { return m_ParamType ? m_ParamType->m_Guid : ZMGUID(); }
    ZMParameterTypeDesc *GetTypeDesc() const { return m_ParamType; }
    ZMObject *GetOwner() const { return m_Owner; }
    void SetOwner(ZMObject *iOwner) { m_Owner = iOwner; }
    void Enable(BOOL iEnable);
    BOOL IsEnabled() const { return !(GetObjectFlags() & ZM_PARAMETERIN_DISABLED); }

    // With iUpdateSource, a local of the owner's parent graph that feeds the
    // input, directly or through inputs of that graph it shares, changes
    // type too; a given name renames the input (and that local).
    void SetType(int iType, BOOL iUpdateSource = FALSE, const char *iName = nullptr);
    void SetGUID(ZMGUID iGuid, BOOL iUpdateSource = FALSE, const char *iName = nullptr);
    // -40 for a source of an unrelated type; null unplugs the input.
    ZMERROR SetDirectSource(ZMParameter *iSource);
    ZMERROR ShareSourceWith(ZMParameterIn *iInput);
    // The direct source, or the input shared (when shared).
    ZMObject *GetSourceField() const { return m_Source; }
    BOOL IsShared() const { return (GetObjectFlags() & ZM_PARAMETERIN_SHARED) != 0; }
    // The parameter read at the end of the chain of shared inputs; null when it breaks.
    ZMParameter *GetRealSource() const;
    ZMParameter *GetDirectSource() const { return IsShared() ? nullptr : static_cast<ZMParameter *>(m_Source); }
    ZMParameterIn *GetSharedSource() const { return IsShared() ? static_cast<ZMParameterIn *>(m_Source) : nullptr; }
    // The real source's value, read with update: -24 without a source.
    ZMERROR GetValue(void *oBuffer);
    void *GetReadDataPtr();
    // Forgets the type (it was unregistered).
    void LoseType() { m_ParamType = nullptr; }

private:
    BOOL AcceptsSourceType(const ZMParameterTypeDesc *iType) const;

    ZMObject *m_Owner = nullptr;
    ZMObject *m_Source = nullptr;
    ZMParameterTypeDesc *m_ParamType = nullptr;
};

// Registers the parameter classes with the class registry (the hierarchy
// is to be updated afterwards).
void ZMRegisterParameterClasses();
