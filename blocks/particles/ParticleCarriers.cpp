// Attribute values of the interactors and deflectors, member by member.

#include "blocks/particles/ParticleCarriers.h"

#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"

namespace {

// Copies the member's value when there is one of that size; false otherwise.
template <class T> bool ReadMember(const ZMStructHelper &iMembers, int iIndex, T &oValue) {
    ZMParameterOut *member = iMembers.GetMember(iIndex);
    // The size must match exactly because GetValue fills oValue through a bare pointer. A member
    // of another size is refused, and oValue keeps the default it came with.
    if (!member || member->GetDataSize() != static_cast<int>(sizeof(T)))
        return false;
    return member->GetValue(&oValue, FALSE) == ZMERR_OK;
}

} // namespace

float ReadFloat(ZMParameter *iValue) {
    float value = 0;
    // A null value, a size other than a float's and a failed read all end as 0, so callers cannot
    // tell them from a stored 0.
    if (!iValue || iValue->GetDataSize() != static_cast<int>(sizeof(float)) ||
        iValue->GetValue(&value) != ZMERR_OK)
        return 0;
    return value;
}

// Members are read by position. ReadMember's results are not checked: a member that is absent or
// of another size keeps its default, and the rest are still read.
MutationElements ReadMutationElements(ZMParameter *iValue) {
    MutationElements elements;
    if (!iValue)
        return elements;
    const ZMStructHelper members(iValue);
    ReadMember(members, 0, elements.size);
    ReadMember(members, 1, elements.sizeSpeed);
    ReadMember(members, 2, elements.colour);
    ReadMember(members, 3, elements.colourSpeed);
    return elements;
}

TunnelValues ReadTunnelValues(ZMParameter *iValue) {
    TunnelValues values;
    if (!iValue)
        return values;
    const ZMStructHelper members(iValue);
    // Entry i of this table receives member i, so its order must stay that of the attribute's
    // members.
    float *fields[] = {&values.velocity, &values.radius, &values.attractionShape, &values.attractionSpeed,
                       &values.attractionDirection};
    for (int i = 0; i < 5; ++i)
        ReadMember(members, i, *fields[i]);
    return values;
}

DeflectorValues ReadDeflectorValues(ZMParameter *iValue) {
    DeflectorValues values;
    if (!iValue)
        return values;
    const ZMStructHelper members(iValue);
    ReadMember(members, 0, values.response);
    ReadMember(members, 1, values.friction);
    ReadMember(members, 2, values.density);
    ReadMember(members, 3, values.smoothedNormal);
    return values;
}
