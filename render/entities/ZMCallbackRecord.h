#pragma once
// The render callbacks of a render object, a mesh or a render context:
// plain functions that user code hangs before, instead of, or after the
// drawing of their owner. A record holds callbacks of one kind only: render
// objects and render contexts take (render context, object, argument), meshes
// (render context, entity, mesh, argument). The kind is fixed when the
// record is made; an entry of the other kind is refused, so no function is
// ever called with the arguments of the other kind.

#include "foundation/YxTypes.h"
#include "foundation/containers/XArray.h"

class ZM3dEntity;
class ZMMesh;
class ZMRenderContext;
class ZMRenderManager;
class ZMRenderObject;

typedef void (*ZMRenderCallBackFunction)(ZMRenderContext *iRenderContext, ZMRenderObject *iObject,
                                         void *iArgument);
typedef void (*ZMMeshRenderCallBackFunction)(ZMRenderContext *iRenderContext, ZM3dEntity *iEntity,
                                             ZMMesh *iMesh, void *iArgument);

enum ZM_CALLBACK_FLAGS : ZMDWORD {
    // Removed again by the render manager at its next pre-process step.
    ZM_CALLBACK_TEMPORARY = 1,
    // The owner must not be merged into a render batch.
    ZM_CALLBACK_UNBATCHED = 2,
};

enum class ZMCallbackKind {
    RenderObject,
    Mesh,
};

// One of the two function types; the record's kind says which one is held.
union ZMCallbackFunction {
    ZMRenderCallBackFunction m_Object;
    ZMMeshRenderCallBackFunction m_Mesh;
};

// Three 32-bit words: function, argument, flags.
struct ZMCallbackEntry {
    ZMCallbackFunction m_Function;
    void *m_Argument;
    ZMDWORD m_Flags;
};
static_assert(sizeof(ZMCallbackEntry) == 12);

class ZMCallbackRecord {
public:
    explicit ZMCallbackRecord(ZMCallbackKind iKind = ZMCallbackKind::RenderObject) : m_Kind(iKind) {}
    ~ZMCallbackRecord();
    ZMCallbackRecord(const ZMCallbackRecord &) = delete;
    ZMCallbackRecord &operator=(const ZMCallbackRecord &) = delete;

    ZMCallbackKind GetKind() const { return m_Kind; }

    // FALSE for a null function, a function of the other kind, or a
    // (function, argument) pair already in the list (the existing entry is
    // left as it is). A temporary entry is also registered with the render
    // manager, when there is one, which removes it at its next pre-process step.
    BOOL AddPreCallBack(ZMRenderCallBackFunction iFunction, void *iArgument, ZMDWORD iFlags,
                        ZMRenderManager *iManager);
    BOOL AddPostCallBack(ZMRenderCallBackFunction iFunction, void *iArgument, ZMDWORD iFlags,
                         ZMRenderManager *iManager);
    BOOL AddPreCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument, ZMDWORD iFlags,
                        ZMRenderManager *iManager);
    BOOL AddPostCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument, ZMDWORD iFlags,
                         ZMRenderManager *iManager);
    // Erases the first entry of that pair, keeping the order; FALSE for none.
    BOOL RemovePreCallBack(ZMRenderCallBackFunction iFunction, void *iArgument);
    BOOL RemovePostCallBack(ZMRenderCallBackFunction iFunction, void *iArgument);
    BOOL RemovePreCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument);
    BOOL RemovePostCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument);
    // The render manager's side, whatever the kind.
    BOOL RemovePreCallBack(ZMCallbackFunction iFunction, void *iArgument);
    BOOL RemovePostCallBack(ZMCallbackFunction iFunction, void *iArgument);

    // The entry drawn instead of the owner; it always carries the flags
    // value ZM_CALLBACK_UNBATCHED, which is not merged into the combined flags.
    // FALSE for a null function or one of the other kind: the drawing code
    // calls the entry whenever it exists.
    BOOL SetRenderCallBack(ZMRenderCallBackFunction iFunction, void *iArgument);
    BOOL SetRenderCallBack(ZMMeshRenderCallBackFunction iFunction, void *iArgument);
    // Frees the render callback entry, if any.
    void RemoveRenderCallBack();
    const ZMCallbackEntry *GetRenderCallBack() const { return m_RenderCallBack; }

    // An entry that was added with ZM_CALLBACK_UNBATCHED keeps the record
    // unbatched until the record's last entry is gone.
    BOOL HasUnbatchedCallBacks() const;
    BOOL IsEmpty() const;
    ZMDWORD GetCombinedFlags() const { return m_Flags; }
    int GetPreCallBackCount() const { return m_PreCallBacks.Size(); }
    int GetPostCallBackCount() const { return m_PostCallBacks.Size(); }
    int GetPreCallBackCapacity() const { return m_PreCallBacks.Capacity(); }
    int GetPostCallBackCapacity() const { return m_PostCallBacks.Capacity(); }

    // The walks of the drawing code: every entry in list order, the list's
    // length read again after each call, so an entry appended by a callback
    // runs in the same walk. A record of the other kind calls nothing.
    void CallPreCallBacks(ZMRenderContext *iRenderContext, ZMRenderObject *iObject);
    void CallPostCallBacks(ZMRenderContext *iRenderContext, ZMRenderObject *iObject);
    void CallPreCallBacks(ZMRenderContext *iRenderContext, ZM3dEntity *iEntity, ZMMesh *iMesh);
    void CallPostCallBacks(ZMRenderContext *iRenderContext, ZM3dEntity *iEntity, ZMMesh *iMesh);
    // TRUE when a render callback entry replaced the owner's drawing.
    BOOL CallRenderCallBack(ZMRenderContext *iRenderContext, ZMRenderObject *iObject);
    BOOL CallRenderCallBack(ZMRenderContext *iRenderContext, ZM3dEntity *iEntity, ZMMesh *iMesh);

    // Frees the owner's record, or only empties it while one of its walks is
    // running: a callback that detaches all of its owner's callbacks must not
    // free the record its caller is still walking.
    static void Release(ZMCallbackRecord *&ioRecord);

private:
    enum class Phase { Pre, Post };
    struct Walk;

    void Clear();

    BOOL Add(Phase iPhase, ZMCallbackKind iKind, ZMCallbackFunction iFunction, void *iArgument,
             ZMDWORD iFlags, ZMRenderManager *iManager);
    BOOL Remove(XArray<ZMCallbackEntry> &ioList, ZMCallbackFunction iFunction, void *iArgument);
    BOOL SetRender(ZMCallbackKind iKind, ZMCallbackFunction iFunction, void *iArgument);
    void CallObjects(XArray<ZMCallbackEntry> &iList, ZMRenderContext *iRenderContext,
                     ZMRenderObject *iObject);
    void CallMeshes(XArray<ZMCallbackEntry> &iList, ZMRenderContext *iRenderContext, ZM3dEntity *iEntity,
                    ZMMesh *iMesh);

    XArray<ZMCallbackEntry> m_PreCallBacks;
    ZMCallbackEntry *m_RenderCallBack = nullptr;
    XArray<ZMCallbackEntry> m_PostCallBacks;
    ZMDWORD m_Flags = 0;
    ZMCallbackKind m_Kind;
    int m_Walks = 0;
};
