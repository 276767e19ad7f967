/*
 * Keeps the link from an owner to its target as an object id that is looked up afresh on each use,
 * so a deleted target reads as none instead of leaving a dangling pointer. Get does the lookup and
 * the class test, and the methods that reach the target go through it. Set and Release keep the
 * flags in step with the id: a target carries the marker in place of the plain frame flag.
 */
#include "render/entities/ZMEntityTarget.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMFileLink.h"
#include "render/entities/ZM3dEntity.h"

namespace {

// The dependency option that copies the target with its owner.
constexpr ZMDWORD kTargetOption = 1;

} // namespace

ZM3dEntity *ZMEntityTarget::Get(ZMContext *iContext) const {
    ZMObject *object = iContext && m_ID ? iContext->GetObject(m_ID) : nullptr;
    return ZMIsChildClassOf(object, ZMCID_3DENTITY) ? static_cast<ZM3dEntity *>(object) : nullptr;
}

void ZMEntityTarget::Set(ZM3dEntity *iOwner, ZM3dEntity *iTarget) {
    // An owner named as its own target changes nothing: the earlier target stays, whereas null
    // clears it.
    if (iTarget == iOwner)
        return;
    // The previous target is restored first, so setting the same entity again still ends with the
    // marker on and the frame flag off.
    if (ZM3dEntity *previous = Get(iOwner->GetContext()))
        previous->SetFlags((previous->GetFlags() & ~m_Marker) | ZM_3DENTITY_FRAME);
    m_ID = 0;
    if (!iTarget)
        return;
    iTarget->SetFlags((iTarget->GetFlags() & ~ZMDWORD(ZM_3DENTITY_FRAME)) | m_Marker);
    m_ID = iTarget->GetID();
}

void ZMEntityTarget::Release(ZMContext *iContext) {
    if (ZM3dEntity *target = Get(iContext))
        target->SetFlags((target->GetFlags() & ~m_Marker) | ZM_3DENTITY_FRAME);
    m_ID = 0;
}

void ZMEntityTarget::Check(ZMContext *iContext) {
    if (m_ID && !Get(iContext))
        m_ID = 0;
}

BOOL ZMEntityTarget::IsTarget(ZMContext *iContext, ZMObject *iObject) const {
    // Without the first test a null object would equal a missing target, for which Get also
    // returns null.
    return iObject && iObject == Get(iContext);
}

void ZMEntityTarget::PreSave(ZMContext *iContext, ZMFile *iFile, ZMDWORD iFlags) const {
    if (ZM3dEntity *target = Get(iContext))
        ZMFileSaveObject(iFile, target, iFlags);
}

void ZMEntityTarget::PrepareCopy(ZMContext *iContext, ZMDependencyContext &iDependencies,
                                 ZM_CLASSID iClass) const {
    if (!(iDependencies.GetClassDependencies(iClass) & kTargetOption))
        return;
    if (ZM3dEntity *target = Get(iContext))
        target->PrepareCopyDependencies(iDependencies, TRUE);
}

void ZMEntityTarget::Remap(ZMDependencyContext &iDependencies) {
    iDependencies.RemapID(m_ID);
}

void ZMEntityTarget::AddToScene(ZMContext *iContext, ZMScene *iScene, BOOL iDependencies) const {
    // Without dependencies the lookup is skipped and the scene is left alone.
    ZM3dEntity *target = iDependencies ? Get(iContext) : nullptr;
    if (target)
        target->AddToScene(iScene, TRUE);
}

void ZMEntityTarget::RemoveFromScene(ZMContext *iContext, ZMScene *iScene, BOOL iDependencies) const {
    ZM3dEntity *target = iDependencies ? Get(iContext) : nullptr;
    if (target)
        target->RemoveFromScene(iScene, TRUE);
}
