#include "engine/core/ZMObjectArrays.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/core/ZMObject.h"
#include "engine/persistence/ZMStateChunk.h"

namespace {

// Compacts the elements that iKeep accepts to the front, in order; returns
// how many are kept.
template <class T, class Keep> int Compact(T *iBegin, T *iEnd, Keep iKeep) {
    T *kept = iBegin;
    for (T *it = iBegin; it != iEnd; ++it)
        if (iKeep(*it))
            *kept++ = *it;
    return static_cast<int>(kept - iBegin);
}

bool IsLeaving(const ZMObject *iObject) {
    return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

template <class Array> BOOL CheckPointers(Array &ioArray) {
    int kept = Compact(ioArray.Begin(), ioArray.End(), [](ZMObject *iObject) { return !IsLeaving(iObject); });
    if (kept == ioArray.Size())
        return FALSE;
    ioArray.Resize(kept);
    return TRUE;
}

template <class Array> BOOL CheckIDs(Array &ioArray, ZMContext *iContext) {
    int kept = Compact(ioArray.Begin(), ioArray.End(),
                       [iContext](ZM_ID iID) { return iContext && iContext->GetObject(iID) != nullptr; });
    if (kept == ioArray.Size())
        return FALSE;
    ioArray.Resize(kept);
    return TRUE;
}

template <class Array> ZMObject *ObjectAt(const Array &iArray, ZMContext *iContext, int iPosition) {
    if (!iContext || iPosition < 0 || iPosition >= iArray.Size())
        return nullptr;
    return iContext->GetObject(iArray[iPosition]);
}

template <class Array> ZMERROR PreparePointers(const Array &iArray, ZMDependencyContext &iContext) {
    ZMERROR result = ZMERR_OK;
    for (ZMObject *const *it = iArray.Begin(); it != iArray.End(); ++it)
        if (*it)
            result = (*it)->PrepareCopyDependencies(iContext, TRUE);
    return result;
}

template <class Array> void RemapPointers(Array &ioArray, ZMDependencyContext &iContext) {
    for (ZMObject **it = ioArray.Begin(); it != ioArray.End(); ++it)
        if (*it)
            *it = iContext.Remap(*it);
}

template <class Array> void SavePointers(const Array &iArray, ZMStateChunk *iChunk) {
    iChunk->StartObjectIDSequence(iArray.Size());
    for (ZMObject *const *it = iArray.Begin(); it != iArray.End(); ++it)
        iChunk->WriteObjectSequence(*it);
}

} // namespace

BOOL XObjectArray::Check(ZMContext *iContext) {
    return CheckIDs(*this, iContext);
}

void XObjectArray::PrepareDependencies(ZMDependencyContext &iContext) const {
    ZMContext *context = iContext.GetContext();
    for (int i = 0; i < Size(); ++i)
        if (ZMObject *object = context->GetObject((*this)[i]))
            object->PrepareCopyDependencies(iContext, TRUE);
}

void XObjectArray::Remap(ZMDependencyContext &iContext) {
    for (ZM_ID *it = Begin(); it != End(); ++it)
        iContext.RemapID(*it);
}

void XObjectArray::Save(ZMStateChunk *iChunk, ZMContext *iContext) const {
    iChunk->StartObjectIDSequence(Size());
    for (const ZM_ID *it = Begin(); it != End(); ++it) {
        if (iContext)
            iChunk->WriteObjectSequence(iContext->GetObject(*it));
        else
            iChunk->WriteObjectIDSequence(*it);
    }
}

void XObjectArray::Load(ZMStateChunk *iChunk) {
    const XArray<ZM_ID> *ids = iChunk->ReadObjectIDArray();
    if (ids)
        XArray<ZM_ID>::operator=(*ids);
    else
        Resize(0);
}

ZMObject *XObjectArray::GetObject(ZMContext *iContext, int iPosition) const {
    return ObjectAt(*this, iContext, iPosition);
}

BOOL XObjectArray::IsObjectHere(ZMObject *iObject) const {
    return IsHere(iObject ? iObject->GetID() : 0);
}

void XObjectArray::RemoveObject(ZMObject *iObject) {
    if (iObject)
        Erase(iObject->GetID());
}

BOOL XSObjectPointerArray::Check() {
    return CheckPointers(*this);
}

ZMERROR XSObjectPointerArray::PrepareCopyDependencies(ZMDependencyContext &iContext) const {
    return PreparePointers(*this, iContext);
}

void XSObjectPointerArray::RemapDependencies(ZMDependencyContext &iContext) {
    RemapPointers(*this, iContext);
}

void XSObjectPointerArray::Save(ZMStateChunk *iChunk) const {
    SavePointers(*this, iChunk);
}

void XSObjectPointerArray::Load(ZMContext *iContext, ZMStateChunk *iChunk) {
    const XObjectPointerArray *objects = iChunk->ReadObjectArrayShared(iContext);
    if (!objects || objects->Size() == 0)
        return;
    Resize(objects->Size());
    for (int i = 0; i < objects->Size(); ++i)
        (*this)[i] = (*objects)[i];
}

BOOL ZMCheckObjects(XObjectPointerArray &ioArray) {
    return CheckPointers(ioArray);
}

void ZMPrepareCopyDependencies(const XObjectPointerArray &iArray, ZMDependencyContext &iContext) {
    PreparePointers(iArray, iContext);
}

void ZMRemapDependencies(XObjectPointerArray &ioArray, ZMDependencyContext &iContext) {
    RemapPointers(ioArray, iContext);
}

void ZMSaveObjects(const XObjectPointerArray &iArray, ZMStateChunk *iChunk) {
    SavePointers(iArray, iChunk);
}

void ZMLoadObjects(XObjectPointerArray &oArray, ZMContext *iContext, ZMStateChunk *iChunk) {
    const XObjectPointerArray *objects = iChunk->ReadObjectArrayShared(iContext);
    if (objects)
        oArray = *objects;
    else
        oArray.Resize(0);
}

ZM_ID ZMGetObjectID(const XObjectPointerArray &iArray, int iPosition) {
    return iArray[iPosition]->GetID();
}

ZMObject *ZMGetObjectAt(const XObjectPointerArray &iArray, int iPosition) {
    return iPosition >= 0 && iPosition < iArray.Size() ? iArray[iPosition] : nullptr;
}

BOOL ZMCheckObjects(XSArray<ZM_ID> &ioArray, ZMContext *iContext) {
    return CheckIDs(ioArray, iContext);
}

ZMObject *ZMGetObjectAt(const XSArray<ZM_ID> &iArray, ZMContext *iContext, int iPosition) {
    return ObjectAt(iArray, iContext, iPosition);
}
