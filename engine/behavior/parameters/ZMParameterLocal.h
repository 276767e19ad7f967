#pragma once
// A behavior's private value or setting; as its owner's "myself" local it
// holds the owner's id and refuses writes.

#include "engine/behavior/parameters/ZMParameter.h"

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
