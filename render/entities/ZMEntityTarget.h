#pragma once
// The target of a target camera or a target light: the id of an entity
// that carries a marker flag while it is the target. The owner never turns
// toward it; the target is saved, copied and added to scenes with it.

#include "engine/core/ZMTypes.h"

class ZM3dEntity;

class ZMEntityTarget {
public:
    // The flag the target carries: ZM_3DENTITY_TARGETCAMERA or ZM_3DENTITY_TARGETLIGHT.
    explicit ZMEntityTarget(ZMDWORD iMarker) : m_Marker(iMarker) {}

    // Null when none or gone.
    ZM3dEntity *Get(ZMContext *iContext) const;
    ZM_ID GetID() const { return m_ID; }
    // Loading and copying take the id as it is, without touching flags.
    void SetID(ZM_ID iID) { m_ID = iID; }
    // The previous target becomes a plain frame, the new one carries the
    // marker; nothing for the owner itself.
    void Set(ZM3dEntity *iOwner, ZM3dEntity *iTarget);
    // The target that still exists becomes a plain frame; no target after.
    void Release(ZMContext *iContext);
    // Forgets a target that was deleted.
    void Check(ZMContext *iContext);

    BOOL IsTarget(ZMContext *iContext, ZMObject *iObject) const;
    void PreSave(ZMContext *iContext, ZMFile *iFile, ZMDWORD iFlags) const;
    // The target is copied with its owner when the class's options contain bit 1.
    void PrepareCopy(ZMContext *iContext, ZMDependencyContext &iDependencies, ZM_CLASSID iClass) const;
    void Remap(ZMDependencyContext &iDependencies);
    void AddToScene(ZMContext *iContext, ZMScene *iScene, BOOL iDependencies) const;
    void RemoveFromScene(ZMContext *iContext, ZMScene *iScene, BOOL iDependencies) const;

private:
    ZMDWORD m_Marker;
    ZM_ID m_ID = 0;
};
