#pragma once
// A parameter that pushes its value to its destinations on every set and copy.

#include "engine/behavior/parameters/ZMParameter.h"
#include "foundation/containers/XSArray.h"

class ZMParameterOut : public ZMParameter {
public:
    explicit ZMParameterOut(ZMContext *iContext, const char *iName = nullptr);

    ZM_DECLARE_CLASS(ZMParameterOut)
    // Also adds every destination.
    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override;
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
    // ZMERR_INVALIDPARAMETER for null or for an output that feeds this one
    // already, ZMERR_INCOMPATIBLEPARAMETERS for a myself local or (with
    // iCheckType) an incompatible type, ZMERR_ALREADYPRESENT when present.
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
