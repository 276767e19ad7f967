#pragma once
// What the render-class binders share: the choice of one overload of an
// engine method and the keeping of results that scripts take by reference.

#include "script/bindings/ZSLMathBindings.h"
#include "script/manager/ZSLManager_internal.h"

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
