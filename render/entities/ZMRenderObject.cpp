/*
 * Manages an object's render callbacks and answers which render contexts hold it. The callback
 * record is created by the first attachment that needs it, and every other method accepts its
 * absence. Pre- and post-render attachments also pass the render manager, which has to be told to
 * forget temporary entries before the record is destroyed; DetachAllCallBacks does both in that
 * order.
 */
#include "render/entities/ZMRenderObject.h"

#include "engine/core/ZMRenderContext.h"
#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"

namespace {

// The mask and the record pointer.
constexpr int kRenderObjectSize = 8;

ZMDWORD EntryFlags(BOOL iTemporary, BOOL iUnbatched) {
    ZMDWORD flags = 0;
    if (iTemporary)
        flags |= ZM_CALLBACK_TEMPORARY;
    if (iUnbatched)
        flags |= ZM_CALLBACK_UNBATCHED;
    return flags;
}

} // namespace

ZM_DEFINE_CLASS(ZMRenderObject, ZMCID_RENDEROBJECT, "Render Object");

void ZMRenderObject::Register() {}

ZMRenderObject::ZMRenderObject(ZMContext *iContext, const char *iName) : ZMBeObject(iContext, iName) {}

// A virtual call made here reaches this class's version even if a derived class overrides it, and
// it runs while the base object and its context pointer still exist.
ZMRenderObject::~ZMRenderObject() {
    DetachAllCallBacks();
}

int ZMRenderObject::GetMemoryOccupation() {
    return ZMBeObject::GetMemoryOccupation() + kRenderObjectSize;
}

void ZMRenderObject::CallTimedCallBacks(ZM2_3D::ZMRenderContext *iContext, BOOL iPost) {
    if (!m_CallBacks)
        return;
    YxCycleProfiler &profiler = iContext->GetCallbackProfiler();
    // Reset just before the walk, so that the time added afterwards covers this object's callbacks
    // alone.
    profiler.Reset();
    if (iPost)
        m_CallBacks->CallPostCallBacks(iContext, this);
    else
        m_CallBacks->CallPreCallBacks(iContext, this);
    iContext->AddCallbackTime(profiler.Current());
}

ZMStateChunk *ZMRenderObject::Save(ZMFile *iFile, ZMDWORD iFlags) {
    // The last argument is TRUE only for an object of exactly this class, not of a derived one.
    return ZMWrapStateChunk(ZMBeObject::Save(iFile, iFlags), m_ClassID, iFile, GetClassID() == m_ClassID);
}

BOOL ZMRenderObject::BelongsToRenderContext(ZMRenderContext *iRenderContext) {
    return iRenderContext ? m_RenderContextMask & iRenderContext->GetRenderContextMask() : 0;
}

// Creates the record on demand, so only attaching may use it; the detaching methods test the
// pointer and allocate nothing.
ZMCallbackRecord &ZMRenderObject::CallBacks() {
    if (!m_CallBacks)
        m_CallBacks = new ZMCallbackRecord(ZMCallbackKind::RenderObject);
    return *m_CallBacks;
}

BOOL ZMRenderObject::AttachPreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                             BOOL iTemporary, BOOL iUnbatched) {
    return CallBacks().AddPreCallBack(iFunction, iArgument, EntryFlags(iTemporary, iUnbatched),
                                      ZMGetRenderManager(m_Context));
}

BOOL ZMRenderObject::DetachPreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    return m_CallBacks ? m_CallBacks->RemovePreCallBack(iFunction, iArgument) : FALSE;
}

// The function is tested first, so a null one does not leave an empty record behind.
BOOL ZMRenderObject::AttachRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    return iFunction ? CallBacks().SetRenderCallBack(iFunction, iArgument) : FALSE;
}

BOOL ZMRenderObject::DetachRenderCallBack() {
    if (!m_CallBacks)
        return FALSE;
    m_CallBacks->RemoveRenderCallBack();
    return TRUE;
}

BOOL ZMRenderObject::AttachPostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                              BOOL iTemporary, BOOL iUnbatched) {
    return CallBacks().AddPostCallBack(iFunction, iArgument, EntryFlags(iTemporary, iUnbatched),
                                       ZMGetRenderManager(m_Context));
}

BOOL ZMRenderObject::DetachPostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument) {
    return m_CallBacks ? m_CallBacks->RemovePostCallBack(iFunction, iArgument) : FALSE;
}

void ZMRenderObject::DetachAllCallBacks() {
    if (!m_CallBacks)
        return;
    // Must precede the release, or the manager could keep referring to a destroyed record.
    if (ZMRenderManager *manager = ZMGetRenderManager(m_Context))
        manager->RemoveTemporaryCallBacks(m_CallBacks);
    ZMCallbackRecord::Release(m_CallBacks);
}
