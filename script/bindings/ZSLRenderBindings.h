#pragma once
// What the render-class binders share: a method row tied at compile time to
// the engine method it binds (one text per argument of its C++ signature),
// the choice of one overload of an engine method, and the keeping of
// results that scripts take by reference.

#include "script/bindings/ZSLMathBindings.h"
#include "script/manager/ZSLManager_internal.h"

namespace zsl {

template <typename A> struct Count;
template <typename... A> struct Count<TypeList<A...>> { static constexpr int value = int(sizeof...(A)); };

} // namespace zsl

// A method row: the class's operation of that name, called through the
// object's own dispatch table; C is the class bound when M is a base's.
template <auto M, typename C = typename zsl::MethodTraits<decltype(M)>::Class, typename... T>
ZSLBinding ZSLMethodRow(const char *iName, const char *iResult, T... iArguments) {
    static_assert(sizeof...(T) == zsl::Count<typename zsl::MethodTraits<decltype(M)>::Arguments>::value,
                  "one argument text per argument of the bound method");
    return {iName, ZSLMethodThunk<M, C>(), iResult, {iArguments...}};
}

// One overload of an engine method, by its signature: Sig is the function
// type, with "const" for a const method.
template <typename Sig, typename C> constexpr Sig C::*ZSLOverload(Sig C::*iMethod) {
    return iMethod;
}

// A value returned by value that scripts take by reference: kept in a small
// ring of slots, each valid until as many later calls have reused the ring.
template <typename T> const T &ZSLKeepResult(const T &iValue) {
    static thread_local T slots[8];
    static thread_local int next = 0;
    T &slot = slots[next];
    next = (next + 1) % 8;
    slot = iValue;
    return slot;
}
