#pragma once
// A short-lived view of a structure value: the ids of its member parameters
// (one ZMParameterOut per member, owned by the value) with the structure's
// member types and names.

#include "engine/behavior/parameters/ZMParameterManager.h"

class ZMParameter;
class ZMParameterOut;

class ZMStructHelper {
public:
    // The parameter's value read with iUpdate; empty for a parameter that is
    // not a structure.
    explicit ZMStructHelper(ZMParameter *iParameter, BOOL iUpdate = FALSE);
    // A value of the type at iIds, which holds one id per member.
    ZMStructHelper(ZMContext *iContext, int iType, ZM_ID *iIds);
    ZMStructHelper(ZMContext *iContext, ZMGUID iType, ZM_ID *iIds);

    int GetMemberCount() const { return m_Count; }
    // The zero GUID out of range.
    ZMGUID GetMemberGUID(int iIndex) const;
    // 0 out of range.
    ZM_ID GetMemberID(int iIndex) const;
    // The member parameter, or null.
    ZMParameterOut *GetMember(int iIndex) const;
    const ZMStructDesc *GetDesc() const { return m_Desc; }

private:
    void Bind(ZMContext *iContext, int iType, ZM_ID *iIds, int iCapacity);

    ZMContext *m_Context = nullptr;
    ZMStructDesc *m_Desc = nullptr;
    ZM_ID *m_Ids = nullptr;
    int m_Count = 0;
};
