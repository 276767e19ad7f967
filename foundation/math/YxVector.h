#pragma once
// The vector value types of the math library: YxVector (3D points and
// directions), Yx2DVector (2D points, sizes, texture coordinates) and
// YxVector4 (homogeneous points). Plain floats in field order, no virtual
// table, copied by value; arrays of them are walked with byte strides.

#include "foundation/YxTypes.h"

struct YxMatrix;

// Scalar helpers that scripts see as the global functions "sqrt" and "sin".
float YxSqrt(float f);
float YxSin(float f);

struct YxVector {
    float x, y, z;

    // Only z needs a value for the arrays that build their elements with this
    // constructor; x and y are cleared as well so that no reader ever sees
    // indeterminate floats.
    constexpr YxVector() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr explicit YxVector(float f) : x(f), y(f), z(f) {}
    constexpr YxVector(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {}

    const YxVector &Set(float ix, float iy, float iz);

    float &operator[](int i) { return (&x)[i]; }
    const float &operator[](int i) const { return (&x)[i]; }
    operator float *() { return &x; }
    operator const float *() const { return &x; }

    float Dot(const YxVector &v) const;
    float Magnitude() const;
    float SquareMagnitude() const;
    // Scales to unit length in place. Not guarded: a zero vector becomes NaN.
    void Normalize();
    void Absolute();
    // Turns the vector by the first three rows of m (no translation).
    void Rotate(const YxMatrix &m);
    // The direction of table angle indices a and b (see YxTrigTables.h):
    // (sin b cos a, -sin a, cos b cos a).
    void FromTableAngles(WORD a, WORD b);

    YxVector &operator+=(const YxVector &v);
    YxVector &operator-=(const YxVector &v);
    YxVector &operator*=(const YxVector &v);
    YxVector &operator/=(const YxVector &v);
    YxVector &operator*=(float s);
    YxVector &operator/=(float s);

    // Shared constants; callers must not write through these references.
    static const YxVector &AxisX();
    static const YxVector &AxisY();
    static const YxVector &AxisZ();
    static const YxVector &Zero();
    static const YxVector &One();
};

float SquareMagnitude(const YxVector &v);
float Magnitude(const YxVector &v);
float InvMagnitude(const YxVector &v);
YxVector Normalize(const YxVector &v);
float DotProduct(const YxVector &a, const YxVector &b);
YxVector CrossProduct(const YxVector &a, const YxVector &b);
YxVector Reflect(const YxVector &a, const YxVector &b);
YxVector Interpolate(float step, const YxVector &a, const YxVector &b);
YxVector Absolute(const YxVector &v);
float Min(const YxVector &v);
float Max(const YxVector &v);
YxVector Minimize(const YxVector &a, const YxVector &b);
YxVector Maximize(const YxVector &a, const YxVector &b);

inline YxVector operator+(const YxVector &a, const YxVector &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline YxVector operator-(const YxVector &a, const YxVector &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline YxVector operator-(const YxVector &v) {
    return {-v.x, -v.y, -v.z};
}
inline YxVector operator*(const YxVector &a, const YxVector &b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline YxVector operator*(const YxVector &v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
inline YxVector operator*(float s, const YxVector &v) {
    return v * s;
}
inline bool operator==(const YxVector &a, const YxVector &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const YxVector &a, const YxVector &b) {
    return !(a == b);
}

// may_alias: a rectangle hands out its two corners as references to
// Yx2DVector pairs laid over its four floats.
struct __attribute__((may_alias)) Yx2DVector {
    float x, y;

    constexpr Yx2DVector() : x(0.0f), y(0.0f) {}
    constexpr Yx2DVector(float ix, float iy) : x(ix), y(iy) {}
    Yx2DVector(int ix, int iy) : x(float(ix)), y(float(iy)) {}

    void Set(float ix, float iy) {
        x = ix;
        y = iy;
    }
    void Set(int ix, int iy) {
        x = float(ix);
        y = float(iy);
    }

    float &operator[](int i) { return (&x)[i]; }
    const float &operator[](int i) const { return (&x)[i]; }
    operator float *() { return &x; }
    operator const float *() const { return &x; }

    float Dot(const Yx2DVector &v) const { return x * v.x + y * v.y; }
    float SquareMagnitude() const { return x * x + y * y; }
    float Magnitude() const;

    Yx2DVector operator*(const Yx2DVector &v) const { return {x * v.x, y * v.y}; }
    Yx2DVector operator*(float f) const { return {x * f, y * f}; }
    Yx2DVector operator+(const Yx2DVector &v) const { return {x + v.x, y + v.y}; }
    Yx2DVector operator-(const Yx2DVector &v) const { return {x - v.x, y - v.y}; }

    Yx2DVector &operator+=(const Yx2DVector &v);
    Yx2DVector &operator-=(const Yx2DVector &v);
    Yx2DVector &operator*=(const Yx2DVector &v);
    Yx2DVector &operator/=(const Yx2DVector &v);
    Yx2DVector &operator+=(float s);
    Yx2DVector &operator-=(float s);
    Yx2DVector &operator*=(float s);
    Yx2DVector &operator/=(float s);
};

inline Yx2DVector operator*(float f, const Yx2DVector &v) {
    return v * f;
}
// Both components must be strictly smaller (or no greater): a partial order.
inline BOOL operator<(const Yx2DVector &a, const Yx2DVector &b) {
    return a.x < b.x && a.y < b.y;
}
inline BOOL operator<=(const Yx2DVector &a, const Yx2DVector &b) {
    return a.x <= b.x && a.y <= b.y;
}
inline BOOL operator==(const Yx2DVector &a, const Yx2DVector &b) {
    return a.x == b.x && a.y == b.y;
}
inline BOOL operator!=(const Yx2DVector &a, const Yx2DVector &b) {
    return !(a == b);
}

struct YxVector4 {
    float x, y, z, w;

    constexpr YxVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr explicit YxVector4(float f) : x(f), y(f), z(f), w(f) {}
    constexpr YxVector4(float ix, float iy, float iz, float iw) : x(ix), y(iy), z(iz), w(iw) {}

    void Set(float ix, float iy, float iz, float iw) {
        x = ix;
        y = iy;
        z = iz;
        w = iw;
    }

    float &operator[](int i) { return (&x)[i]; }
    const float &operator[](int i) const { return (&x)[i]; }
    operator float *() { return &x; }
    operator const float *() const { return &x; }

    // Takes x, y and z; w keeps its value.
    YxVector4 &operator=(const YxVector &v);
    // Three-component dot product: w takes no part.
    float Dot(const YxVector4 &v) const { return (z * v.z + y * v.y) + x * v.x; }

    YxVector4 &operator+=(const YxVector4 &v);
    YxVector4 &operator-=(const YxVector4 &v);
    YxVector4 &operator*=(const YxVector4 &v);
    YxVector4 &operator/=(const YxVector4 &v);
    YxVector4 &operator+=(const YxVector &v);
    YxVector4 &operator-=(const YxVector &v);
    YxVector4 &operator*=(const YxVector &v);
    YxVector4 &operator/=(const YxVector &v);
    YxVector4 &operator*=(float s);
    YxVector4 &operator/=(float s);
};

inline YxVector4 operator+(const YxVector4 &a, const YxVector4 &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline YxVector4 operator*(const YxVector4 &a, const YxVector4 &b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
