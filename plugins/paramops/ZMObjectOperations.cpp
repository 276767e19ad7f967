// Objects, classes and collections. Object operands are ids resolved in the
// context; an object result stores the found object's id, 0 for none.
#include "plugins/paramops/ZMObjectOperations.h"

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMObjectArrays.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cstring>

namespace ZMParamOp {

namespace {

// The collection the operand's value refers to; null without one.
XObjectArray *Collection(ZMParameterIn *iOperand) {
    // The value of the operand is itself a pointer to the collection, so the caller works on the
    // collection the parameter refers to and not on a copy. CollectionAddObject and
    // CollectionRemoveObject depend on this to change it in place.
    return ReadOperand<XObjectArray *>(iOperand);
}

// Passes an int and not a bool to WriteResult, so that the stored value has the size of an int.
void StoreBoolean(ZMParameterOut *iResult, bool iValue) {
    WriteResult(iResult, iValue ? 1 : 0);
}

// A missing collection contains nothing. Filter and CollectionOr lean on this to treat a null b
// like an empty one.
bool Contains(const XObjectArray *iArray, ZM_ID iID) {
    return iArray && iArray->IsHere(iID);
}

// The output's collection receives the elements of a kept by the test. The
// operands are other parameters' collections, never the output's own.
template <class Keep>
void Filter(ZMParameterOut *iResult, const XObjectArray *a, const XObjectArray *b, Keep iKeep) {
    // The comparison with a and b has to come before Resize(0): if the output shared its
    // collection with an operand, emptying it would destroy the elements about to be read. In that
    // case, or without an output collection, nothing is changed.
    XObjectArray *out = OutputCollection(iResult);
    if (!out || out == a || out == b)
        return;
    // Old contents are dropped, so the result does not accumulate from one evaluation to the next.
    out->Resize(0);
    // Walks a in order and tells the test only whether the element is also in b. A null a gives an
    // empty result. Duplicates in a are judged one by one and kept: with a = {1, 1, 2} and b =
    // {2}, subtraction gives {1, 1}.
    for (const ZM_ID *id = a ? a->Begin() : nullptr; a && id != a->End(); ++id)
        if (iKeep(Contains(b, *id)))
            out->PushBack(*id);
}

} // namespace

// An unresolved group writes class id 0, where the mesh readings would leave the output alone. The
// result of an earlier evaluation therefore cannot linger.
void GroupGetType(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ZMGroup *group = ReadObjectOf<ZMGroup>(iContext, iOperand1, ZMCID_GROUP);
    WriteResult(iResult, group ? group->GetCommonClassID() : ZM_CLASSID(0));
}

// Writes 0 when no object is found; ObjectGetType differs in that it then keeps the previous
// output.
void BeObjectGetType(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    ZMObject *object = ReadObjectOf<ZMObject>(iContext, iOperand1, ZMCID_BEOBJECT);
    WriteResult(iResult, object ? object->GetClassID() : ZM_CLASSID(0));
}

// The collection operand itself changes; the output only tells whether it did.
void CollectionAddObject(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    XObjectArray *collection = Collection(iOperand1);
    ZMObject *object = ReadObject(iContext, iOperand2);
    // The tests run from left to right, so GetID is called only on an object that exists. The
    // membership test keeps this function from adding a duplicate: adding the same object twice
    // stores 1 the first time and 0 the second.
    bool added = collection && object && !collection->IsHere(object->GetID());
    if (added)
        collection->PushBack(object->GetID());
    StoreBoolean(iResult, added);
}

void CollectionRemoveObject(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *iOperand2) {
    XObjectArray *collection = Collection(iOperand1);
    ZMObject *object = ReadObject(iContext, iOperand2);
    // Tested before the removal, because afterwards the collection could no longer tell whether
    // the object had been there.
    bool removed = collection && object && collection->IsHere(object->GetID());
    if (removed)
        collection->RemoveObject(object);
    StoreBoolean(iResult, removed);
}

// Only reads the collection. A missing object or a missing collection gives 0, so the output is
// written in every case.
void CollectionIsIn(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                    ZMParameterIn *iOperand2) {
    XObjectArray *collection = Collection(iOperand1);
    ZMObject *object = ReadObject(iContext, iOperand2);
    StoreBoolean(iResult, object && Contains(collection, object->GetID()));
}

// Same counts and every element of a found in b: duplicates are not counted.
void CollectionEqual(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    XObjectArray *a = Collection(iOperand1);
    XObjectArray *b = Collection(iOperand2);
    // A null collection counts as size 0, which makes it equal to an empty one. With a count of 0
    // the loop does not run, so a null a is never dereferenced.
    int count = a ? a->Size() : 0;
    bool equal = count == (b ? b->Size() : 0);
    // Checks membership and not position, so {1, 2} equals {2, 1}. The loop stops at the first
    // element that b lacks.
    for (int i = 0; equal && i < count; ++i)
        equal = Contains(b, (*a)[i]);
    StoreBoolean(iResult, equal);
}

void GetObjectByName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *) {
    const char *name = ReadText(iOperand1);
    // The class to search for is taken from the output, so the same name may find different
    // objects for outputs of different types. Without a name or a context the search is skipped
    // and id 0 is stored.
    ZMObject *object = name && iContext
                           ? iContext->GetObjectByNameAndParentClass(name, OutputClass(iContext, iResult))
                           : nullptr;
    StoreID(iResult, object);
}

void CollectionGetElement(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *iOperand2) {
    XObjectArray *collection = Collection(iOperand1);
    int position = ReadOperand<int>(iOperand2);
    // A negative position is refused here before the collection is asked; it stores id 0, as a
    // missing collection does.
    StoreID(iResult, collection && position >= 0 ? collection->GetObject(iContext, position) : nullptr);
}

void GroupGetElement(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                     ZMParameterIn *iOperand2) {
    ZMGroup *group = ReadObjectOf<ZMGroup>(iContext, iOperand1, ZMCID_GROUP);
    int position = ReadOperand<int>(iOperand2);
    // Without a group, id 0 is stored, so an earlier element does not stay in the output.
    StoreID(iResult, group ? group->GetObject(position) : nullptr);
}

// The position comes from the composition: one outside the scripts finds none.
void BeObjectGetScriptAt(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    ZMBeObject *object = ReadObjectOf<ZMBeObject>(iContext, iOperand1, ZMCID_BEOBJECT);
    int position = ReadOperand<int>(iOperand2);
    // The order of the tests matters: the script count is asked only once the object is known to
    // exist. With 3 scripts, positions 0 to 2 are inside, while -1 and 3 store id 0.
    bool inside = object && position >= 0 && position < object->GetScriptCount();
    StoreID(iResult, inside ? object->GetScript(position) : nullptr);
}

// Without a matching script the output keeps its value.
void BeObjectGetScriptByName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                             ZMParameterIn *iOperand2) {
    ZMBeObject *object = ReadObjectOf<ZMBeObject>(iContext, iOperand1, ZMCID_BEOBJECT);
    const char *name = ReadText(iOperand2);
    // Scripts are tried in index order and the first match ends the search, so among scripts of
    // the same name the lowest index wins. A missing object ends the loop before its first pass.
    for (int i = 0; object && i < object->GetScriptCount(); ++i) {
        if (NameMatches(object->GetScript(i), name)) {
            StoreID(iResult, object->GetScript(i));
            return;
        }
    }
}

void DynamicCast(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ZMObject *object = ReadObject(iContext, iOperand1);
    // The target class comes from the output, not from operand 2. The object itself is not
    // converted: its own id is stored if the class fits, otherwise 0. A null object stores 0
    // whichever way the test goes.
    StoreID(iResult, ZMIsChildClassOf(object, OutputClass(iContext, iResult)) ? object : nullptr);
}

// b's elements, then a's elements that b lacks, in a's order.
void CollectionOr(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    XObjectArray *a = Collection(iOperand1);
    XObjectArray *b = Collection(iOperand2);
    XObjectArray *out = OutputCollection(iResult);
    // The same guard as in Filter, for the same reason: the next step empties the output's
    // collection.
    if (!out || out == a || out == b)
        return;
    out->Resize(0);
    // b goes in at once, which sizes new storage to both plus one.
    if (b)
        *out += *b;
    // Elements of a are tested against b, not against the growing output, so duplicates within a
    // survive. With a = {1, 1, 3} and b = {3, 4} the result is {3, 4, 1, 1}.
    for (const ZM_ID *id = a ? a->Begin() : nullptr; a && id != a->End(); ++id)
        if (!Contains(b, *id))
            out->PushBack(*id);
}

// Keeps what b lacks: a = {1, 2, 3} and b = {2} give {1, 3}. Without b the whole of a is copied.
void CollectionSubtraction(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                           ZMParameterIn *iOperand2) {
    Filter(iResult, Collection(iOperand1), Collection(iOperand2), [](bool iInB) { return !iInB; });
}

// The order follows a and not b: a = {3, 1, 2} and b = {2, 3} give {3, 2}. Without b the result is
// empty.
void CollectionAnd(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *iOperand2) {
    Filter(iResult, Collection(iOperand1), Collection(iOperand2), [](bool iInB) { return iInB; });
}

} // namespace ZMParamOp
