#pragma once
// The base of every object a render context draws: 2D and 3D entities. It
// keeps the render contexts the object is present in, as a mask of their
// bits, and an optional record of render callbacks hung before, instead of,
// or after its drawing.

#include "engine/core/ZMBeObject.h"
#include "render/entities/ZMCallbackRecord.h"

namespace ZM2_3D {
class ZMRenderContext;
}

class ZMRenderObject : public ZMBeObject {
public:
    // The object typed as this class when it is one or derives from it, else null.
    static ZMRenderObject *Cast(ZMObject *iO) {
        return ZMIsChildClassOf(iO, ZMCID_RENDEROBJECT) ? static_cast<ZMRenderObject *>(iO) : nullptr;
    }
    ZM_DECLARE_CLASS(ZMRenderObject)
    // No dependency options of its own.
    static const char *GetDependencies(int, int) { return nullptr; }
    static int GetDependenciesCount(int) { return 0; }

    explicit ZMRenderObject(ZMContext *iContext = nullptr, const char *iName = nullptr);
    // Detaches every callback first.
    ~ZMRenderObject() override;

    // Hidden together with its hierarchy: ZMHIERARCHICALHIDE.
    int CanBeHide() override { return ZMHIERARCHICALHIDE; }
    int GetMemoryOccupation() override;
    // The behavioral object's chunk inside one of this class.
    ZMStateChunk *Save(ZMFile *iFile, ZMDWORD iFlags) override;

    // The masked value, not 1: non-zero when the context's bit is set.
    virtual BOOL BelongsToRenderContext(ZMRenderContext *iRenderContext);
    virtual BOOL IsRenderRoot() { return TRUE; }
    virtual BOOL NeedsRendering() { return TRUE; }
    virtual void SetZOrder(int) {}
    virtual int GetZOrder() { return 0; }
    // TRUE draws the object with the transparent objects.
    virtual BOOL RendersLast() { return FALSE; }
    // FALSE for a null function or a (function, argument) pair already in
    // the list. A temporary entry goes at the render manager's next
    // pre-process step.
    virtual BOOL AttachPreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                         BOOL iTemporary = FALSE, BOOL iUnbatched = FALSE);
    // FALSE without a record or for a pair not attached.
    virtual BOOL DetachPreRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument);
    // Drawn instead of the object while attached; FALSE for a null function.
    virtual BOOL AttachRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument);
    // FALSE without a record, else TRUE.
    virtual BOOL DetachRenderCallBack();
    virtual BOOL AttachPostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument,
                                          BOOL iTemporary = FALSE, BOOL iUnbatched = FALSE);
    virtual BOOL DetachPostRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument);
    // Withdraws the record's temporary entries from the render manager and
    // destroys the record.
    virtual void DetachAllCallBacks();

    // Null until the first callback is attached.
    ZMCallbackRecord *GetCallBacks() const { return m_CallBacks; }
    // The render contexts set and clear their bits as they add and remove the object.
    ZMDWORD GetRenderContextMask() const { return m_RenderContextMask; }
    void ModifyRenderContextMask(ZMDWORD iAdd, ZMDWORD iRemove) {
        m_RenderContextMask = (m_RenderContextMask | iAdd) & ~iRemove;
    }

protected:
    // The record's pre- or post-render walk, timed with the render context's
    // callback profiler into its callback time; nothing without a record.
    void CallTimedCallBacks(ZM2_3D::ZMRenderContext *iContext, BOOL iPost);

private:
    ZMCallbackRecord &CallBacks();

    ZMDWORD m_RenderContextMask = 0;
    ZMCallbackRecord *m_CallBacks = nullptr;
};
