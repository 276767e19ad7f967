// Member lookup and the resolution of calls among overloads.

#include "script/compiler/ZSLRegistry.h"

#include <string>

namespace {

const int kPtrId = 1;

// Searches depth first: the type itself, then each base with its own bases, in declaration order.
// The first hit wins, so a type's own entry hides one inherited under the same name. A type
// without ZSL_TYPE_HAS_MEMBERS ends its branch, and its bases are not visited.
template <class T, class Lookup> T *SearchBases(const ZSLType *iType, Lookup iOwn) {
    if (!iType || !(iType->GetFlags() & ZSL_TYPE_HAS_MEMBERS))
        return nullptr;
    if (T *found = iOwn(iType))
        return found;
    const XArray<ZSLType *> &bases = iType->GetBaseTypes();
    for (int i = 0; i < bases.Size(); ++i)
        if (T *found = SearchBases<T>(bases[i], iOwn))
            return found;
    return nullptr;
}

template <class T> T *FindIn(const XHashTable<const char *, T *> &iTable, const XString &iName) {
    T *const *found = iTable.FindPtr(iName.CStr());
    return found ? *found : nullptr;
}

// How well one candidate fits a call. ResolveCall compares mismatches first and conversions
// second, and lower is better. The match is the verdict reported if this candidate wins.
struct Rating {
    int mismatches = 0;
    int conversions = 0;
    ZSLCallMatch match = ZSL_MATCH_EXACT;
};

int CountDefaults(const XArray<ZSLQualifiedType *> &iParameters) {
    int count = 0;
    for (int i = 0; i < iParameters.Size(); ++i)
        if (iParameters[i]->flags & ZSL_QUAL_HAS_DEFAULT)
            ++count;
    return count;
}

// Compares arguments and parameters position by position as far as both go, then charges for the
// difference in count.
Rating Rate(const ZSLFunction &iCandidate, const XClassArray<ZSLQualifiedType> &iArguments) {
    Rating rating;
    const XArray<ZSLQualifiedType *> &parameters = iCandidate.GetParameters();
    int n = parameters.Size();
    int a = iArguments.Size();
    for (int i = 0; i < a && i < n; ++i) {
        const ZSLQualifiedType &argument = iArguments[i];
        const ZSLQualifiedType &parameter = *parameters[i];
        // A reference meets a pointer type without cost in either direction: the pair adds neither
        // a conversion nor a mismatch.
        if (((argument.flags & ZSL_QUAL_REFERENCE) && parameter.type->GetId() == kPtrId) ||
            ((parameter.flags & ZSL_QUAL_REFERENCE) && argument.type->GetId() == kPtrId))
            continue;
        // Only 0 and 2 count here, as a mismatch and a conversion; other results leave the rating
        // as it is.
        int conversion = argument.type->ConversionTo(*parameter.type);
        if (conversion == 2)
            ++rating.conversions;
        else if (conversion == 0)
            ++rating.mismatches;
    }
    bool countFits = true;
    // Parameters with a default may be left out. With 3 parameters, 1 of them with a default, a
    // call with 2 arguments gives 3 - 2 - 1 = 0 and fits, while one with 1 argument gives 1 and
    // counts as a mismatch.
    if (a < n) {
        int missing = n - a - CountDefaults(parameters);
        if (missing > 0) {
            rating.mismatches += missing;
            countFits = false;
        }
    } else if (a > n) {
        rating.mismatches += a - n;
        countFits = false;
    }
    // A wrong count outranks a wrong type in the verdict, though both add to the same mismatches.
    if (!countFits)
        rating.match = ZSL_MATCH_WRONG_COUNT;
    else if (rating.mismatches > 0)
        rating.match = ZSL_MATCH_TYPE_MISMATCH;
    else if (rating.conversions > 0)
        rating.match = ZSL_MATCH_CONVERTED;
    return rating;
}

} // namespace

ZSLMember *ZSLRegistry::FindMember(const ZSLType *iType, const XString &iName) const {
    return SearchBases<ZSLMember>(iType, [&](const ZSLType *t) { return FindIn(t->m_Members, iName); });
}

// Within one type an instance method hides a static one of that name, but a static method of the
// type still comes before any method of its bases.
ZSLOverloadSet *ZSLRegistry::FindMethods(const ZSLType *iType, const XString &iName) const {
    return SearchBases<ZSLOverloadSet>(iType, [&](const ZSLType *t) {
        ZSLOverloadSet *set = FindIn(t->m_Methods, iName);
        return set ? set : FindIn(t->m_StaticMethods, iName);
    });
}

ZSLOverloadSet *ZSLRegistry::FindStaticMethods(const ZSLType *iType, const XString &iName) const {
    return SearchBases<ZSLOverloadSet>(iType,
                                       [&](const ZSLType *t) { return FindIn(t->m_StaticMethods, iName); });
}

// Looks at the type itself only, not at its bases, unlike FindMethods.
BOOL ZSLRegistry::HasMethod(const ZSLType *iType, const XString &iName) const {
    return iType && (FindIn(iType->m_Methods, iName) || FindIn(iType->m_StaticMethods, iName));
}

ZSLOverloadSet *ZSLRegistry::FindFunctions(const XString &iName) const {
    return FindIn(m_Functions, iName);
}

// Returns the closest candidate even when it does not fit, so a non-null result alone does not
// mean a valid call: the caller has to read oMatch. An empty list gives null with
// ZSL_MATCH_TYPE_MISMATCH.
ZSLFunction *ZSLRegistry::ResolveCall(const XArray<ZSLFunction *> &iCandidates,
                                      const XClassArray<ZSLQualifiedType> &iArguments,
                                      ZSLCallMatch &oMatch) const {
    oMatch = ZSL_MATCH_TYPE_MISMATCH;
    ZSLFunction *best = nullptr;
    int bestMismatches = 2147483647;
    int bestConversions = 2147483647;
    for (int i = 0; i < iCandidates.Size(); ++i) {
        Rating rating = Rate(*iCandidates[i], iArguments);
        // A strictly better candidate also overwrites an earlier ambiguous verdict. Conversions of
        // 1, 1 and 0 without mismatches set oMatch to converted, then ambiguous, then exact, and
        // the third candidate is returned.
        if (rating.mismatches < bestMismatches ||
            (rating.mismatches == bestMismatches && rating.conversions < bestConversions)) {
            best = iCandidates[i];
            bestMismatches = rating.mismatches;
            bestConversions = rating.conversions;
            oMatch = rating.match;
        } else if (rating.mismatches == 0 && rating.conversions == bestConversions) {
            oMatch = ZSL_MATCH_AMBIGUOUS;
        }
    }
    return best;
}

ZSLFunction *ZSLRegistry::ResolveFunctionCall(const XString &iName,
                                              const XClassArray<ZSLQualifiedType> &iArguments,
                                              ZSLCallMatch &oMatch) const {
    ZSLOverloadSet *set = FindFunctions(iName);
    if (!set || set->GetFunctions().Size() == 0) {
        oMatch = ZSL_MATCH_NONE;
        return nullptr;
    }
    // A copy: the candidates stay as they were whatever the caller does next.
    XArray<ZSLFunction *> candidates = set->GetFunctions();
    return ResolveCall(candidates, iArguments, oMatch);
}

ZSLFunction *ZSLRegistry::ResolveMethodCall(const ZSLType *iType, const XString &iName,
                                            const XClassArray<ZSLQualifiedType> &iArguments,
                                            ZSLCallMatch &oMatch, BOOL iStaticOnly) const {
    ZSLOverloadSet *set = iStaticOnly ? FindStaticMethods(iType, iName) : FindMethods(iType, iName);
    // Only an unknown name gives ZSL_MATCH_NONE here; a set that exists but is empty goes on to
    // ResolveCall.
    if (!set) {
        oMatch = ZSL_MATCH_NONE;
        return nullptr;
    }
    return ResolveCall(set->GetFunctions(), iArguments, oMatch);
}

// Finds which part of the type holds the method with this code word. A result of 0 or less is the
// negated offset of that part, and 1 means not found, which no offset can produce.
int ZSLRegistry::GetBaseOffset(const ZMDWORD &iCode, const ZSLType *iType, const XString &iName) const {
    ZSLOverloadSet *set = FindIn(iType->m_Methods, iName);
    if (!set)
        set = FindIn(iType->m_StaticMethods, iName);
    if (set)
        for (int i = 0; i < set->GetFunctions().Size(); ++i)
            if (set->GetFunctions()[i]->CodeWord1() == iCode)
                return 0;
    // Bases lie one after the other in declaration order, each of its size.
    int offset = 0;
    const XArray<ZSLType *> &bases = iType->GetBaseTypes();
    for (int i = 0; i < bases.Size(); ++i) {
        // A base of the pointer type takes no room in the layout and is not searched.
        if (bases[i]->GetId() == kPtrId)
            continue;
        int r = GetBaseOffset(iCode, bases[i], iName);
        // The offset found inside the base is already negated, so this base's own start is
        // subtracted. With a first base of size 8 and the method in the second, the result is 0 -
        // 8 = -8; if it lay 4 further in, -4 - 8 = -12.
        if (r <= 0)
            return r - offset;
        offset += bases[i]->GetSize();
    }
    return 1;
}

const XString *ZSLRegistry::GetNativeName(const ZSLType *iType) const {
    XString *const *native = m_NativeNames.FindPtr(iType->GetName()->CStr());
    return native ? *native : iType->GetName();
}

// Constructors and destructors are plain functions named by a prefix and the type's native name.
// Resolving with no arguments picks the overload with the fewest parameters lacking a default.
ZSLFunction *ZSLRegistry::FindConstructorFunction(const ZSLType *iType, BOOL iConstructor) const {
    std::string name = iConstructor ? "__new" : "__dest";
    name += GetNativeName(iType)->CStr();
    XString key(name.c_str());
    if (!FindFunctions(key))
        return nullptr;
    ZSLCallMatch match;
    return ResolveFunctionCall(key, XClassArray<ZSLQualifiedType>(), match);
}

// The result points into the function object and is valid only as long as that object. The word
// itself may be 0, so callers that want to call it must test both.
ZMDWORD *ZSLRegistry::FindConstructor(const ZSLType *iType, BOOL iConstructor) const {
    ZSLFunction *function = FindConstructorFunction(iType, iConstructor);
    return function ? &function->CodeWord1() : nullptr;
}
