// Tests and readings of the engine core's objects: behaviors, behavioral
// objects, data arrays, groups, collections and wave sounds.
#include "plugins/paramops/ZMObjectQueries.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMObjectArrays.h"
#include "engine/core/ZMWaveFormat.h"
#include "engine/core/ZMWaveSound.h"
#include "foundation/geometry/YxGeometry.h"
#include "plugins/paramops/ZMParamOpContract.h"

#include <cstring>

namespace ZMParamOp {

namespace {

// Pi divided by 180, so 180 degrees become about 3.14159. SoundGetCone uses it for the two angles.
constexpr float kDegreesToRadians = 0.017453292f;

// Hands WriteResult an int of 1 or 0 and not a bool, so the stored value has the size of an int.
void StoreBoolean(ZMParameterOut *iResult, bool iValue) {
    WriteResult(iResult, iValue ? 1 : 0);
}

ZMWaveSound *Sound(ZMContext *iContext, ZMParameterIn *iOperand) {
    return ReadObjectOf<ZMWaveSound>(iContext, iOperand, ZMCID_WAVESOUND);
}

// Calls the reading on the operand's sound and stores what it gives.
template <class Reading>
void ReadSound(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand, Reading iReading) {
    // If the operand does not resolve to a sound, the reading is not called and the output keeps
    // its value. The lambda's return type is the type written, which is why some of the readings
    // below convert explicitly to int or float.
    if (ZMWaveSound *sound = Sound(iContext, iOperand))
        WriteResult(iResult, iReading(sound));
}

// Where the sound stands relative to the listener.
struct Placement {
    // GetSound3DInformation delivers these three values together, while each operation stores just
    // one of them. Every such operation makes its own call and drops the other two.
    YxVector position, direction;
    float distance = 0.0f;
    static Placement Of(ZMWaveSound *iSound) {
        Placement placement;
        iSound->GetSound3DInformation(placement.position, placement.direction, placement.distance);
        return placement;
    }
};

// Has to succeed before SameCell may run. Equal counts make each row and column of a valid in b as
// well, and equal types allow SameCell to interpret both cells by the type of a's column alone.
// Column names take no part in the comparison.
bool SameColumns(const ZMDataArray &a, const ZMDataArray &b) {
    if (a.GetRowCount() != b.GetRowCount() || a.GetColumnCount() != b.GetColumnCount())
        return false;
    for (int c = 0; c < a.GetColumnCount(); ++c) {
        if (a.GetColumnType(c) != b.GetColumnType(c))
            return false;
        // Two parameter columns can still hold different kinds of parameter, so their guids must
        // agree too. The guid is asked only for columns of that type.
        if (a.GetColumnType(c) == ZMARRAYTYPE_PARAMETER &&
            a.GetColumnParameterGuid(c) != b.GetColumnParameterGuid(c))
            return false;
    }
    return true;
}

// A parameter cell holds its parameter by address, as a text cell its text.
ZMObject *CellParameter(int iCell) {
    return reinterpret_cast<ZMObject *>(iCell);
}

// Parameter cells are equal when their values, read with update, have the
// same size and bytes.
bool SameParameterValues(ZMObject *a, ZMObject *b) {
    // The casts are unchecked and rely on the caller: SameCell comes here only for cells of a
    // parameter column.
    ZMParameter *first = static_cast<ZMParameter *>(a);
    ZMParameter *second = static_cast<ZMParameter *>(b);
    // Two empty cells are equal; an empty and a filled one are not.
    if (!first || !second)
        return first == second;
    // Both values are fetched before the sizes are compared, so that the sizes are those after the
    // update.
    const void *firstValue = first->GetReadDataPtr(TRUE);
    const void *secondValue = second->GetReadDataPtr(TRUE);
    // Reached when the sizes differ or a value is missing, where memcmp cannot be used. The result
    // is then true only if the sizes agree and both pointers are null; one missing value makes the
    // cells different.
    if (first->GetDataSize() != second->GetDataSize() || !firstValue || !secondValue)
        return first->GetDataSize() == second->GetDataSize() && firstValue == secondValue;
    // Compares bytes and not numbers, so 0.0 and -0.0 differ here, although they are equal in a
    // float column.
    return std::memcmp(firstValue, secondValue, first->GetDataSize()) == 0;
}

// strcmp must not receive null, so it runs only with two texts; otherwise null equals null and
// nothing else. The comparison is case-sensitive.
bool SameTexts(const char *a, const char *b) {
    return a && b ? std::strcmp(a, b) == 0 : a == b;
}

bool SameCell(const ZMDataArray &a, const ZMDataArray &b, int iRow, int iColumn) {
    // A cell is stored as an int whose meaning depends on the column type, so it is fetched raw
    // and interpreted in the switch.
    int first = *a.GetElement(iRow, iColumn);
    int second = *b.GetElement(iRow, iColumn);
    switch (a.GetColumnType(iColumn)) {
    case ZMARRAYTYPE_FLOAT:
        // Compared as floats and not as bits: 0.0 equals -0.0, and a NaN is unequal even to
        // itself, so an array containing one does not equal itself.
        return ZMDataArrayCellFloat(first) == ZMDataArrayCellFloat(second);
    case ZMARRAYTYPE_STRING:
        // The cells hold addresses of texts. Comparing the raw ints would ask whether both share
        // one buffer, not whether the words are the same.
        return SameTexts(ZMDataArrayCellText(first), ZMDataArrayCellText(second));
    case ZMARRAYTYPE_PARAMETER:
        return SameParameterValues(CellParameter(first), CellParameter(second));
    default:
        // For the remaining column types the stored int is compared as it stands.
        return first == second;
    }
}

// Both missing count as equal, exactly one as different.
template <class T> bool BothMissingOrCompare(T *a, T *b, bool (*iCompare)(T &, T &)) {
    // Taking references in iCompare spares SameArrays and SameGroups their own null tests; this is
    // the place that guarantees both operands exist.
    if (!a || !b)
        return !a && !b;
    return iCompare(*a, *b);
}

// Ends at the first difference. Arrays without rows are equal as soon as their columns agree,
// since no cell is then compared.
bool SameArrays(ZMDataArray &a, ZMDataArray &b) {
    if (!SameColumns(a, b))
        return false;
    for (int c = 0; c < a.GetColumnCount(); ++c)
        for (int r = 0; r < a.GetRowCount(); ++r)
            if (!SameCell(a, b, r, c))
                return false;
    return true;
}

// Order does not matter: after the counts agree, each member of a is only asked whether it belongs
// to b. Two empty groups are equal, and a null member makes the groups different.
bool SameGroups(ZMGroup &a, ZMGroup &b) {
    if (a.GetObjectCount() != b.GetObjectCount())
        return false;
    for (int i = 0; i < a.GetObjectCount(); ++i) {
        ZMBeObject *member = a.GetObject(i);
        if (!member || !member->IsInGroup(&b))
            return false;
    }
    return true;
}

} // namespace

// An operand that is not a behavior leaves the output unchanged, so "not found" is not reported as
// "inactive".
void ScriptIsActive(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    if (ZMBehavior *script = ReadObjectOf<ZMBehavior>(iContext, iOperand1, ZMCID_BEHAVIOR))
        StoreBoolean(iResult, script->IsActive());
}

// The answer concerns the current scene, not the object on its own. As above, an unresolved object
// writes nothing.
void BeObjectIsActive(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    if (ZMBeObject *object = ReadObjectOf<ZMBeObject>(iContext, iOperand1, ZMCID_BEOBJECT))
        StoreBoolean(iResult, object->IsActiveInCurrentScene());
}

void ObjectIsDerivedFrom(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    // Operand 2 is an object serving as an example: only its class is used. It is read only once
    // operand 1 has resolved, and the output is written only when both exist.
    ZMObject *object = ReadObject(iContext, iOperand1);
    ZMObject *parent = object ? ReadObject(iContext, iOperand2) : nullptr;
    if (object && parent)
        StoreBoolean(iResult, ZMIsChildClassOf(object, parent->GetClassID()));
}

void ArrayIsContentEqual(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    ZMDataArray *a = ReadObjectOf<ZMDataArray>(iContext, iOperand1, ZMCID_DATAARRAY);
    ZMDataArray *b = ReadObjectOf<ZMDataArray>(iContext, iOperand2, ZMCID_DATAARRAY);
    // The output is written even when operands are missing: two unresolved arrays give 1, a single
    // one gives 0.
    StoreBoolean(iResult, BothMissingOrCompare(a, b, SameArrays));
}

void GroupIsContentEqual(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    ZMGroup *a = ReadObjectOf<ZMGroup>(iContext, iOperand1, ZMCID_GROUP);
    ZMGroup *b = ReadObjectOf<ZMGroup>(iContext, iOperand2, ZMCID_GROUP);
    // Follows the same rule for missing operands as the array comparison.
    StoreBoolean(iResult, BothMissingOrCompare(a, b, SameGroups));
}

bool BoxesOverlap(const YxBbox &a, const YxBbox &b) {
    bool overlap = true;
    // Boxes overlap only if their ranges meet on all three axes; one separating axis is enough to
    // make the result false. The limits are inclusive, so touching counts: x from 0 to 1 meets x
    // from 1 to 2, since 0 <= 2 and 1 >= 1, but not x from 1.5 to 2, since 1 >= 1.5 fails.
    for (int axis = 0; axis < 3; ++axis)
        overlap = overlap && a.Min[axis] <= b.Max[axis] && a.Max[axis] >= b.Min[axis];
    return overlap;
}

void BoxIsCollisionBox(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                       ZMParameterIn *iOperand2) {
    // The operands hold the boxes by value, so no object is looked up and the context stays
    // unused.
    YxBbox a = ReadOperand<YxBbox>(iOperand1);
    StoreBoolean(iResult, BoxesOverlap(a, ReadOperand<YxBbox>(iOperand2)));
}

void BoxIsCollisionPoint(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *iOperand2) {
    YxBbox box = ReadOperand<YxBbox>(iOperand1);
    // Whether a point on the surface counts as inside is decided by VectorIn, not here.
    StoreBoolean(iResult, box.VectorIn(ReadOperand<YxVector>(iOperand2)));
}

void SoundGetSamplingRate(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                          ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) {
        // Cleared first, so that the rate reads as 0 if the sound does not fill in the format.
        ZMWaveFormat format = {};
        iSound->GetSoundFormat(format);
        return int(format.nSamplesPerSec);
    });
}

void SoundGetGain(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return iSound->GetGain(); });
}

// Converted to float because the output is a time value and not an integer. Whole numbers stay
// exact up to 16,777,216.
void SoundGetPlayedTime(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                        ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return float(iSound->GetPlayedMs()); });
}

void SoundGetLength(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1,
              [](ZMWaveSound *iSound) { return float(iSound->GetSoundLength()); });
}

// Through the output's string conversion; a sound without a file keeps the text.
void SoundGetFileName(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    // Does not use ReadSound, because a text is written by SetStringValue and not by WriteResult,
    // and because a missing file name must be able to skip the writing.
    ZMWaveSound *sound = Sound(iContext, iOperand1);
    if (sound && sound->GetSoundFileName())
        iResult->SetStringValue(sound->GetSoundFileName());
}

// This and the other state tests below store what the sound's method returns, without
// StoreBoolean, so the return type of that method determines what is written.
void SoundIsLooping(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return iSound->GetLoopMode(); });
}

void SoundIsStreaming(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return iSound->GetFileStreaming(); });
}

void SoundIsPlaying(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return iSound->IsPlaying(); });
}

void SoundIsPaused(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return iSound->IsPaused(); });
}

void SoundGetPitch(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return iSound->GetPitch(); });
}

void SoundGetPan(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) { return iSound->GetPan(); });
}

// Position, direction and distance differ only in the field taken from Placement; a change in how
// the data is obtained belongs in Placement::Of.
void SoundGetRelativePosition(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                              ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1,
              [](ZMWaveSound *iSound) { return Placement::Of(iSound).position; });
}

void SoundGetRelativeDirection(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                               ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1,
              [](ZMWaveSound *iSound) { return Placement::Of(iSound).direction; });
}

void SoundGetDistance(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1,
              [](ZMWaveSound *iSound) { return Placement::Of(iSound).distance; });
}

// The angles in radians, then the outside gain.
void SoundGetCone(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) {
        // Filled through pointers by the sound; the zeros keep the result defined if it writes
        // nothing.
        float inside = 0.0f, outside = 0.0f, gain = 0.0f;
        iSound->GetCone(&inside, &outside, &gain);
        // Only the angles are converted, as the gain is not an angle. A cone of 90 and 180 degrees
        // with gain 0.5 gives about (1.5708, 3.1416, 0.5).
        return YxVector(inside * kDegreesToRadians, outside * kDegreesToRadians, gain);
    });
}

void SoundGetMinMax(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) {
        float minimum = 0.0f, maximum = 0.0f;
        iSound->GetMinMaxDistance(&minimum, &maximum);
        // The minimum goes into the first component and the maximum into the second; users of the
        // output depend on this order.
        return Yx2DVector(minimum, maximum);
    });
}

void SoundGetVelocity(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    ReadSound(iContext, iResult, iOperand1, [](ZMWaveSound *iSound) {
        // Filled by reference and returned by value, so the output does not depend on storage
        // inside the sound.
        YxVector velocity;
        iSound->GetVelocity(velocity);
        return velocity;
    });
}

// Accepts objects of other classes too, since no class id is asked for. Without an object the
// output keeps its value, while BeObjectGetType writes 0.
void ObjectGetType(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    if (ZMObject *object = ReadObject(iContext, iOperand1))
        WriteResult(iResult, object->GetClassID());
}

void CollectionGetCount(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    XObjectArray *collection = ReadOperand<XObjectArray *>(iOperand1);
    // A missing collection counts as empty and writes 0, in contrast to the counts below, which
    // write nothing when their object is missing.
    WriteResult(iResult, collection ? collection->Size() : 0);
}

// An unresolved array leaves the output alone, so an old count can remain there; a result of 0
// always comes from an existing array.
void ArrayGetRowCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                      ZMParameterIn *) {
    if (ZMDataArray *array = ReadObjectOf<ZMDataArray>(iContext, iOperand1, ZMCID_DATAARRAY))
        WriteResult(iResult, array->GetRowCount());
}

void ArrayGetColumnCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                         ZMParameterIn *) {
    if (ZMDataArray *array = ReadObjectOf<ZMDataArray>(iContext, iOperand1, ZMCID_DATAARRAY))
        WriteResult(iResult, array->GetColumnCount());
}

// Gives the same count that SameGroups compares first.
void GroupGetCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1, ZMParameterIn *) {
    if (ZMGroup *group = ReadObjectOf<ZMGroup>(iContext, iOperand1, ZMCID_GROUP))
        WriteResult(iResult, group->GetObjectCount());
}

// The result is the exclusive upper limit for the position that BeObjectGetScriptAt accepts.
void BeObjectGetScriptCount(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,
                            ZMParameterIn *) {
    if (ZMBeObject *object = ReadObjectOf<ZMBeObject>(iContext, iOperand1, ZMCID_BEOBJECT))
        WriteResult(iResult, object->GetScriptCount());
}

} // namespace ZMParamOp
