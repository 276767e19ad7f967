#pragma once
// The test, synchronisation, string and attribute blocks: their prototypes,
// and the bounded text reads they share.

#include "engine/behavior/ZMBehaviorPrototype.h"

#include <optional>
#include <string>

class ZMParameter;

namespace Logics {

// The text a parameter holds, up to its first zero byte and never past its
// value's size; none for a null parameter or one without a value.
std::optional<std::string> ParameterText(ZMParameter *iParameter);
// The text of the input parameter's real source; none without one.
std::optional<std::string> InputText(ZMBehavior *iBlock, int iPosition);
// The text written with its zero byte, so the parameter takes its size.
void WriteOutputText(ZMBehavior *iBlock, int iPosition, const std::string &iText);

#define LOGICS_BLOCK(Name) ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);
LOGICS_BLOCK(HasAttribute)
LOGICS_BLOCK(ObjectsWithAttributeIterator)
LOGICS_BLOCK(RemoveAttribute)
LOGICS_BLOCK(SetAttribute)
LOGICS_BLOCK(HasAttributeObsolete)
LOGICS_BLOCK(RemoveAttributeObsolete)
LOGICS_BLOCK(SetAttributeObsolete)
LOGICS_BLOCK(CreateString)
LOGICS_BLOCK(ScanString)
LOGICS_BLOCK(GetSubString)
LOGICS_BLOCK(LoadString)
LOGICS_BLOCK(ReverseString)
LOGICS_BLOCK(EnterCriticalSection)
LOGICS_BLOCK(LeaveCriticalSection)
LOGICS_BLOCK(Rendezvous)
LOGICS_BLOCK(WaitForAll)
LOGICS_BLOCK(IsInViewFrustum)
LOGICS_BLOCK(ObjectBetween)
LOGICS_BLOCK(Proximity)
LOGICS_BLOCK(RayIntersection)
LOGICS_BLOCK(RayBoxIntersection)
LOGICS_BLOCK(Test)
#undef LOGICS_BLOCK

} // namespace Logics
