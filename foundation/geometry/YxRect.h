#pragma once
// YxRect: a float screen rectangle (y grows downwards). Widths and heights
// may be negative; nothing here normalises the sides.

#include "foundation/math/YxVector.h"

struct YxRect {
    float left, top, right, bottom;

    YxRect() : left(0.0f), top(0.0f), right(0.0f), bottom(0.0f) {}
    YxRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    float GetWidth() const { return right - left; }
    float GetHeight() const { return bottom - top; }
    void SetWidth(float w) { right = left + w; }
    void SetHeight(float h) { bottom = top + h; }

    float GetHCenter() const { return left + (right - left) * 0.5f; }
    float GetVCenter() const { return top + (bottom - top) * 0.5f; }
    Yx2DVector GetCenter() const { return {GetHCenter(), GetVCenter()}; }
    Yx2DVector GetSize() const { return {GetWidth(), GetHeight()}; }
    Yx2DVector GetHalfSize() const { return {GetWidth() * 0.5f, GetHeight() * 0.5f}; }

    // The (left, top) and (right, bottom) pairs seen as vectors.
    Yx2DVector &GetTopLeft() { return *reinterpret_cast<Yx2DVector *>(&left); }
    const Yx2DVector &GetTopLeft() const { return *reinterpret_cast<const Yx2DVector *>(&left); }
    Yx2DVector &GetBottomRight() { return *reinterpret_cast<Yx2DVector *>(&right); }
    const Yx2DVector &GetBottomRight() const { return *reinterpret_cast<const Yx2DVector *>(&right); }

    void SetTopLeft(const Yx2DVector &v);
    void SetBottomRight(const Yx2DVector &v);
    void SetSize(const Yx2DVector &size);
    void SetCorners(const Yx2DVector &topLeft, const Yx2DVector &bottomRight);
    void SetCorners(float l, float t, float r, float b);
    void SetDimension(const Yx2DVector &position, const Yx2DVector &size);
    void SetDimension(float x, float y, float w, float h);
    void SetCenter(const Yx2DVector &center, const Yx2DVector &halfSize);
    void SetCenter(float cx, float cy, float hw, float hh);
    void Bounding(const Yx2DVector &p1, const Yx2DVector &p2);

    void Move(const Yx2DVector &pos);
    void Translate(const Yx2DVector &t);
    void HTranslate(float h);
    void VTranslate(float v);
    void HMove(float h);
    void VMove(float v);
    void Scale(const Yx2DVector &s);
    void Inflate(const Yx2DVector &pt);
    void Interpolate(float value, const YxRect &a);
    void Merge(const YxRect &a);

    // 0 when the rectangle lies outside clip, 2 when it crosses clip's
    // border, 1 when it lies inside. The tests are deliberately asymmetric:
    // a left side on clip's right side is outside, a right side on clip's
    // left side is crossing.
    int IsInside(const YxRect &clip) const;
    // Whether the point lies on the rectangle or inside it.
    BOOL IsInside(const Yx2DVector &point) const;
    BOOL IsNull() const { return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f; }
    // Intersects in place; FALSE when nothing remains.
    BOOL Clip(const YxRect &clip);

    // Maps the rectangle by the affine map taking srcScreen onto destScreen.
    void Transform(const YxRect &destScreen, const YxRect &srcScreen);
    // Scales the horizontal sides by destSize.x / srcSize.x and the vertical
    // ones by destSize.y / srcSize.y.
    void Transform(const Yx2DVector &destSize, const Yx2DVector &srcSize);
    // From pixels of screen to coordinates where screen spans [0, 1].
    void TransformToHomogeneous(const YxRect &screen);
    void TransformFromHomogeneous(const YxRect &screen);
};
