// The context's typed parameter services, which the behavior library
// carries out through its link.

#include "engine/core/ZMBehaviorLibraryLink.h"
#include "engine/core/ZMContext.h"

namespace {

// Null when the library gave no link or no such service.
template <class Member> Member Service(Member ZMBehaviorLibraryLink::*iMember) {
    // The link is fetched on each call and not kept, so a service is found as soon as the library
    // provides it. Member is deduced as the type of the chosen function pointer, which lets
    // callers test and call the result directly.
    const ZMBehaviorLibraryLink *link = ZMGetBehaviorLibraryLink();
    return link ? link->*iMember : nullptr;
}

// Yields the library's number for the GUID, or -1 when there is no lookup service.
int TypeOf(ZMContext *iContext, ZMGUID iType) {
    auto lookup = Service(&ZMBehaviorLibraryLink::GuidToType);
    return lookup ? lookup(iContext, iType) : -1;
}

// The overload for type names follows the same rule, -1 included.
int TypeOf(ZMContext *iContext, const char *iTypeName) {
    auto lookup = Service(&ZMBehaviorLibraryLink::NameToType);
    return lookup ? lookup(iContext, iTypeName) : -1;
}

} // namespace

// The other ways to create an input parameter end here, once their type has become a number. The
// result is null when the library offers no such service.
ZMParameterIn *ZMContext::CreateParameterInByType(const char *iName, int iType, BOOL iDynamic) {
    auto create = Service(&ZMBehaviorLibraryLink::CreateParameterIn);
    return create ? create(this, iName, iType, iDynamic) : nullptr;
}

// The type is resolved first and handed on unchecked, so a -1 from TypeOf reaches the library's
// creation function, if there is one.
ZMParameterIn *ZMContext::CreateParameterIn(const char *iName, ZMGUID iType, BOOL iDynamic) {
    return CreateParameterInByType(iName, TypeOf(this, iType), iDynamic);
}

ZMParameterIn *ZMContext::CreateParameterInByName(const char *iName, const char *iTypeName, BOOL iDynamic) {
    return CreateParameterInByType(iName, TypeOf(this, iTypeName), iDynamic);
}

// Output parameters follow the pattern of the inputs: the GUID and name variants turn their type
// into a number and meet here.
ZMParameterOut *ZMContext::CreateParameterOutByType(const char *iName, int iType, BOOL iDynamic) {
    auto create = Service(&ZMBehaviorLibraryLink::CreateParameterOut);
    return create ? create(this, iName, iType, iDynamic) : nullptr;
}

ZMParameterOut *ZMContext::CreateParameterOut(const char *iName, ZMGUID iType, BOOL iDynamic) {
    return CreateParameterOutByType(iName, TypeOf(this, iType), iDynamic);
}

ZMParameterOut *ZMContext::CreateParameterOutByName(const char *iName, const char *iTypeName, BOOL iDynamic) {
    return CreateParameterOutByType(iName, TypeOf(this, iTypeName), iDynamic);
}

// Local parameters meet here in the same way, with null for a missing service.
ZMParameterLocal *ZMContext::CreateParameterLocalByType(const char *iName, int iType, BOOL iDynamic) {
    auto create = Service(&ZMBehaviorLibraryLink::CreateParameterLocal);
    return create ? create(this, iName, iType, iDynamic) : nullptr;
}

ZMParameterLocal *ZMContext::CreateParameterLocal(const char *iName, ZMGUID iType, BOOL iDynamic) {
    return CreateParameterLocalByType(iName, TypeOf(this, iType), iDynamic);
}

ZMParameterLocal *ZMContext::CreateParameterLocalByName(const char *iName, const char *iTypeName,
                                                        BOOL iDynamic) {
    return CreateParameterLocalByType(iName, TypeOf(this, iTypeName), iDynamic);
}

// The GUIDs go to the library as they are, without passing through TypeOf.
ZMParameterOperation *ZMContext::CreateParameterOperation(const char *iName, ZMGUID iOperation,
                                                          ZMGUID iResultType, ZMGUID iInput1Type,
                                                          ZMGUID iInput2Type) {
    auto create = Service(&ZMBehaviorLibraryLink::CreateParameterOperation);
    return create ? create(this, iName, iOperation, iResultType, iInput1Type, iInput2Type) : nullptr;
}

ZMParameterVariable *ZMContext::CreateParameterVariable(const char *iVariable, BOOL iDynamic) {
    auto create = Service(&ZMBehaviorLibraryLink::CreateParameterVariable);
    return create ? create(this, iVariable, iDynamic) : nullptr;
}

// Does nothing for a null context or when the library has no such service, and the caller gets no
// sign of it.
void ZMReplaceObjectReferences(ZMContext *iContext, ZM_ID iOld, ZM_ID iNew, ZM_CLASSID iClass,
                               BOOL iDerived) {
    auto replace = Service(&ZMBehaviorLibraryLink::ReplaceObjectReferences);
    if (iContext && replace)
        replace(iContext, iOld, iNew, iClass, iDerived);
}
