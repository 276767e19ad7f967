#pragma once
// The engine's operations on the arrays that classes hold references in:
// checking after deletions, collecting dependencies, remapping after a
// copy, saving and loading. XObjectArray and XSObjectPointerArray carry them
// as members; for the foundation's XObjectPointerArray and for small id
// arrays (XSArray<ZM_ID>) they are the free functions below.

#include "engine/core/ZMErrors.h"
#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XSArray.h"

// Object ids; an id whose object was deleted reads as missing, not dangling.
class XObjectArray : public XArray<ZM_ID> {
public:
    // Removes, keeping the order, the ids whose object no longer exists (an
    // object only flagged for deletion still exists); TRUE when one went.
    BOOL Check(ZMContext *iContext);
    // Collects every existing object's dependencies.
    void PrepareDependencies(ZMDependencyContext &iContext) const;
    // Every id of a copied object becomes its copy's.
    void Remap(ZMDependencyContext &iContext);
    // An object-id sequence; with a context a missing object is written as 0.
    void Save(ZMStateChunk *iChunk, ZMContext *iContext) const;
    // Replaces the content by the chunk's object-id sequence.
    void Load(ZMStateChunk *iChunk);
    // Null past the end or for a missing object.
    ZMObject *GetObject(ZMContext *iContext, int iPosition) const;
    BOOL IsObjectHere(ZMObject *iObject) const;
    // The first occurrence; nothing for none.
    void RemoveObject(ZMObject *iObject);
};

// Object pointers in storage of exactly their size.
class XSObjectPointerArray : public XSArray<ZMObject *> {
public:
    // Removes, keeping the order, the objects flagged ZM_OBJECT_TOBEDELETED.
    BOOL Check();
    // The last element's result, 0 for an empty array.
    ZMERROR PrepareCopyDependencies(ZMDependencyContext &iContext) const;
    void RemapDependencies(ZMDependencyContext &iContext);
    void Save(ZMStateChunk *iChunk) const;
    // Takes the objects of the chunk's sequence that exist; a sequence with
    // none of them leaves the array as it was.
    void Load(ZMContext *iContext, ZMStateChunk *iChunk);
};

// XObjectPointerArray.
// Removes, keeping the order, the objects flagged ZM_OBJECT_TOBEDELETED.
BOOL ZMCheckObjects(XObjectPointerArray &ioArray);
void ZMPrepareCopyDependencies(const XObjectPointerArray &iArray, ZMDependencyContext &iContext);
// Every object that was copied becomes its copy.
void ZMRemapDependencies(XObjectPointerArray &ioArray, ZMDependencyContext &iContext);
void ZMSaveObjects(const XObjectPointerArray &iArray, ZMStateChunk *iChunk);
// Replaces the content by the objects of the chunk's sequence that exist.
void ZMLoadObjects(XObjectPointerArray &oArray, ZMContext *iContext, ZMStateChunk *iChunk);
// Unchecked position.
ZM_ID ZMGetObjectID(const XObjectPointerArray &iArray, int iPosition);
// Null outside the array.
ZMObject *ZMGetObjectAt(const XObjectPointerArray &iArray, int iPosition);

// XSArray<ZM_ID>: as XObjectArray::Check and GetObject.
BOOL ZMCheckObjects(XSArray<ZM_ID> &ioArray, ZMContext *iContext);
ZMObject *ZMGetObjectAt(const XSArray<ZM_ID> &iArray, ZMContext *iContext, int iPosition);
