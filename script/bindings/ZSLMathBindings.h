#pragma once
// What the math binders share: the registration of float members and the
// component-wise arithmetic of the vector-like value types.

#include "script/manager/ZSLDeclarationRows.h"

#include <span>
#include <stdexcept>

void ZSLRegisterFloatMembers(ZSLManager &iManager, const char *iClass, std::span<const char *const> iNames);

// Element i of a value of iCount elements. Scripts index without a bound
// check of their own, so an index outside the value ends the script run
// instead of reaching memory beside it.
template <typename E, typename V> E &ZSLElement(V &ioValue, int i, int iCount) {
    if (i < 0 || i >= iCount)
        throw std::out_of_range("index outside the value's elements");
    return reinterpret_cast<E *>(&ioValue)[i];
}

namespace zslmath {

template <typename V> constexpr int kFloats = int(sizeof(V) / sizeof(float));

template <typename V> float *Floats(V &v) {
    return reinterpret_cast<float *>(&v);
}
template <typename V> const float *Floats(const V &v) {
    return reinterpret_cast<const float *>(&v);
}

struct Add {
    float operator()(float a, float b) const { return a + b; }
};
struct Subtract {
    float operator()(float a, float b) const { return a - b; }
};
struct Multiply {
    float operator()(float a, float b) const { return a * b; }
};
struct Divide {
    float operator()(float a, float b) const { return a / b; }
};

// The first kFloats<W> components of a combined with those of b.
template <typename Op, typename V, typename W> V &Combine(V &a, const W &b) {
    for (int i = 0; i < kFloats<W>; ++i)
        Floats(a)[i] = Op()(Floats(a)[i], Floats(b)[i]);
    return a;
}
// Every component of a combined with the scalar.
template <typename Op, typename V> V &CombineScalar(V &a, float s) {
    for (int i = 0; i < kFloats<V>; ++i)
        Floats(a)[i] = Op()(Floats(a)[i], s);
    return a;
}

// Global operators on two values or a value and a scalar, by value.
template <typename V> V Plus(const V &v) {
    return v;
}
template <typename V> V Negate(const V &v) {
    V r = v;
    for (int i = 0; i < kFloats<V>; ++i)
        Floats(r)[i] = -Floats(v)[i];
    return r;
}
template <typename Op, typename V> V Binary(const V &a, const V &b) {
    V r = a;
    return Combine<Op>(r, b);
}
template <typename V> V Scale(const V &v, float s) {
    V r = v;
    return CombineScalar<Multiply>(r, s);
}
template <typename V> V ScaleFirst(float s, const V &v) {
    return Scale(v, s);
}
// Division by a scalar: one reciprocal, then products.
template <typename V> V DivideScalar(const V &v, float s) {
    return Scale(v, 1.0f / s);
}
template <typename V> int Equal(const V &a, const V &b) {
    for (int i = 0; i < kFloats<V>; ++i)
        if (Floats(a)[i] != Floats(b)[i])
            return 0;
    return 1;
}
template <typename V> int NotEqual(const V &a, const V &b) {
    return !Equal(a, b);
}
template <typename V> int Less(const V &a, const V &b) {
    for (int i = 0; i < kFloats<V>; ++i)
        if (!(Floats(a)[i] < Floats(b)[i]))
            return 0;
    return 1;
}
template <typename V> int LessOrEqual(const V &a, const V &b) {
    for (int i = 0; i < kFloats<V>; ++i)
        if (!(Floats(a)[i] <= Floats(b)[i]))
            return 0;
    return 1;
}

// The compound operators as methods of the value, W the right operand.
template <typename V> struct Compound : V {
    template <typename W> V &AddAssign(const W &w) { return Combine<Add>(Self(), w); }
    template <typename W> V &SubtractAssign(const W &w) { return Combine<Subtract>(Self(), w); }
    template <typename W> V &MultiplyAssign(const W &w) { return Combine<Multiply>(Self(), w); }
    template <typename W> V &DivideAssign(const W &w) { return Combine<Divide>(Self(), w); }
    V &ScaleAssign(float s) { return CombineScalar<Multiply>(Self(), s); }
    V &DivideScalarAssign(float s) { return CombineScalar<Multiply>(Self(), 1.0f / s); }
    V PlusScalar(float s) const {
        V r = *this;
        return CombineScalar<Add>(r, s);
    }
    V MinusScalar(float s) const {
        V r = *this;
        return CombineScalar<Subtract>(r, s);
    }
    V &Self() { return *this; }
};

} // namespace zslmath
