#pragma once
// Saving of the render classes: each class puts its parent's chunk into a
// chunk of its own class, which it closes only when the object is exactly
// of that class.

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMTypes.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/containers/XArray.h"

// A new chunk of iClass holding iBase (deleted), closed when iClose is set;
// null when none can be made (iBase is deleted then too).
ZMStateChunk *ZMWrapStateChunk(ZMStateChunk *iBase, ZM_CLASSID iClass, ZMFile *iFile, BOOL iClose);
// Ends the chunk of a class whose Save appended its sections: closed when
// the object is exactly of that class, else only its data size is updated
// (the derived class goes on writing). The chunk.
ZMStateChunk *ZMFinishStateChunk(ZMStateChunk *iChunk, BOOL iExactClass);

// The next object reference of the chunk when its object is of iClass (or
// derived), else null.
template <class T> T *ZMReadObjectOfClass(ZMStateChunk *iChunk, ZMContext *iContext, ZM_CLASSID iClass) {
    ZMObject *object = iChunk->ReadObject(iContext);
    return ZMIsChildClassOf(object, iClass) ? static_cast<T *>(object) : nullptr;
}

// Destroys, as one batch and without what they depend on, the objects a
// load replaced.
void ZMDestroyReplacedObjects(ZMContext *iContext, const XArray<ZM_ID> &iIDs);

// A word from a file that is to name one of the values iFirst to iLast of
// an enumeration: the word, or, when it names none (a damaged file),
// iDefault, reported on the console with the owner's name and iWhat.
DWORD ZMStoredChoice(const ZMObject *iOwner, const char *iWhat, DWORD iStored, DWORD iFirst, DWORD iLast,
                     DWORD iDefault);
