#pragma once
// What a target camera and a target light add to their class: a target
// entity, saved in a section of their own, copied, remapped, added to
// scenes and released with them. Traits give the class id, the marker flag
// the target carries, the section identifier and the class's save flags,
// and whether naming the current target again does nothing.

#include "engine/core/ZMFileLink.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/entities/ZMEntityTarget.h"

template <class Base, class Traits> class ZMTargetedEntity : public Base {
public:
    // Option 1 "Target" in the copy, delete and save modes; copies take it.
    static const char *GetDependencies(int iOption, int iMode) {
        return iOption == 0 && GetDependenciesCount(iMode) ? "Target" : nullptr;
    }
    static int GetDependenciesCount(int iMode) {
        return iMode == ZM_DEPENDENCIES_COPY || iMode == ZM_DEPENDENCIES_DELETE ||
               iMode == ZM_DEPENDENCIES_SAVE;
    }
    // The class's registration work: notices of deleted entities, the copy default.
    static void RegisterTargetedClass() {
        ZMClassNeedNotificationFrom(Traits::kClassID, ZMCID_3DENTITY);
        ZMClassRegisterDefaultDependencies(Traits::kClassID, 1, ZM_DEPENDENCIES_COPY);
    }

    explicit ZMTargetedEntity(ZMContext *iContext, const char *iName) : Base(iContext, iName) {}
    // The target becomes a plain frame again.
    ~ZMTargetedEntity() override { m_Target.Release(this->m_Context); }

    void PreSave(ZMFile *iFile, ZMDWORD iFlags) override {
        Base::PreSave(iFile, iFlags);
        m_Target.PreSave(this->m_Context, iFile, iFlags);
    }
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override {
        ZMStateChunk *base = Base::Save(iFile, iFlags);
        if (!iFile && !(iFlags & Traits::kSaveFlags))
            return base;
        ZMStateChunk *chunk = ZMWrapStateChunk(base, Traits::kClassID, iFile, FALSE);
        if (!chunk)
            return nullptr;
        chunk->WriteIdentifier(Traits::kChunkTarget);
        chunk->WriteObject(GetTarget());
        return ZMFinishStateChunk(chunk, this->GetClassID() == Traits::kClassID);
    }
    // The target's flags are not touched.
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override {
        if (!iChunk)
            return ZMERR_INVALIDPARAMETER;
        Base::Load(iChunk, iFile);
        if (iChunk->SeekIdentifier(Traits::kChunkTarget))
            m_Target.SetID(iChunk->ReadObjectID());
        return ZMERR_OK;
    }
    void CheckPostDeletion() override {
        Base::CheckPostDeletion();
        m_Target.Check(this->m_Context);
    }
    int GetMemoryOccupation() override { return Base::GetMemoryOccupation() + int(sizeof(ZM_ID)); }
    BOOL IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) override {
        return m_Target.IsTarget(this->m_Context, iObject) || Base::IsObjectUsed(iObject, iClass);
    }
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext, BOOL iCaller = TRUE) override {
        ZMERROR result = Base::PrepareCopyDependencies(iContext, iCaller);
        if (result == ZMERR_OK)
            m_Target.PrepareCopy(this->m_Context, iContext, Traits::kClassID);
        return result;
    }
    ZMERROR RemapDependencies(ZMDependencyContext &iContext) override {
        ZMERROR result = Base::RemapDependencies(iContext);
        if (result == ZMERR_OK)
            m_Target.Remap(iContext);
        return result;
    }
    // The copy points to the source's target; the target's flags stay.
    ZMERROR CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) override {
        ZMERROR result = Base::CopyFrom(iSource, iContext);
        if (result == ZMERR_OK && ZMIsChildClassOf(iSource, Traits::kClassID))
            m_Target.SetID(static_cast<ZMTargetedEntity *>(iSource)->m_Target.GetID());
        return result;
    }
    void AddToScene(ZMScene *iScene, BOOL iDependencies = TRUE) override {
        Base::AddToScene(iScene, iDependencies);
        m_Target.AddToScene(this->m_Context, iScene, iDependencies);
    }
    ZMERROR RemoveFromScene(ZMScene *iScene, BOOL iDependencies = TRUE) override {
        ZMERROR result = Base::RemoveFromScene(iScene, iDependencies);
        m_Target.RemoveFromScene(this->m_Context, iScene, iDependencies);
        return result;
    }
    ZM3dEntity *GetTarget() const override { return m_Target.Get(this->m_Context); }
    // The previous target becomes a plain frame and the new one carries
    // the marker; nothing for the entity itself.
    void SetTarget(ZM3dEntity *iTarget) override {
        if (Traits::kKeepsCurrentTarget && iTarget && iTarget->GetID() == m_Target.GetID())
            return;
        m_Target.Set(this, iTarget);
    }

private:
    ZMEntityTarget m_Target{Traits::kMarker};
};
