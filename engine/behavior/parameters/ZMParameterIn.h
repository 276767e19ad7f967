#pragma once
// A behavior's input parameter: it holds no value and reads the parameter it
// is plugged into, directly or through the inputs it shares a source with.

#include "engine/behavior/parameters/ZMParameter.h"

class ZMParameterIn : public ZMObject {
public:
    explicit ZMParameterIn(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterIn)
    // Adds its real source.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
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
    // ZMERR_INCOMPATIBLEPARAMETERS for a source of an unrelated type; null
    // unplugs the input.
    ZMERROR SetDirectSource(ZMParameter *iSource);
    ZMERROR ShareSourceWith(ZMParameterIn *iInput);
    // The direct source, or the input shared (when shared).
    ZMObject *GetSourceField() const { return m_Source; }
    BOOL IsShared() const { return (GetObjectFlags() & ZM_PARAMETERIN_SHARED) != 0; }
    // The parameter read at the end of the chain of shared inputs; null when it breaks.
    ZMParameter *GetRealSource() const;
    ZMParameter *GetDirectSource() const {
        return IsShared() ? nullptr : static_cast<ZMParameter *>(m_Source);
    }
    ZMParameterIn *GetSharedSource() const {
        return IsShared() ? static_cast<ZMParameterIn *>(m_Source) : nullptr;
    }
    // The real source's value, read with update: ZMERR_NOTINITIALIZED
    // without a source.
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
