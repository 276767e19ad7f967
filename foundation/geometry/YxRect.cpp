/*
 * Sets, moves, combines and remaps a rectangle held as four independent sides. The vector
 * overloads unpack their arguments for the float versions, and most absolute setters end in
 * SetCorners. The sides are stored as given, so the containment, clipping and merging methods
 * expect left <= right and top <= bottom from the caller.
 */
#include "foundation/geometry/YxRect.h"

#include <cmath>

void YxRect::SetTopLeft(const Yx2DVector &v) {
    left = v.x;
    top = v.y;
}

void YxRect::SetBottomRight(const Yx2DVector &v) {
    right = v.x;
    bottom = v.y;
}

// Moves only the right and bottom sides, so the top left corner must already be in place.
void YxRect::SetSize(const Yx2DVector &size) {
    right = left + size.x;
    bottom = top + size.y;
}

void YxRect::SetCorners(const Yx2DVector &topLeft, const Yx2DVector &bottomRight) {
    SetCorners(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void YxRect::SetCorners(float l, float t, float r, float b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void YxRect::SetDimension(const Yx2DVector &position, const Yx2DVector &size) {
    SetDimension(position.x, position.y, size.x, size.y);
}

void YxRect::SetDimension(float x, float y, float w, float h) {
    SetCorners(x, y, x + w, y + h);
}

void YxRect::SetCenter(const Yx2DVector &center, const Yx2DVector &halfSize) {
    SetCenter(center.x, center.y, halfSize.x, halfSize.y);
}

void YxRect::SetCenter(float cx, float cy, float hw, float hh) {
    SetCorners(cx - hw, cy - hh, cx + hw, cy + hh);
}

// The two points may be any opposite corners: (5, 1) and (2, 8) give the sides 2, 1, 5, 8.
void YxRect::Bounding(const Yx2DVector &p1, const Yx2DVector &p2) {
    SetCorners(std::fmin(p1.x, p2.x), std::fmin(p1.y, p2.y), std::fmax(p1.x, p2.x), std::fmax(p1.y, p2.y));
}

void YxRect::Move(const Yx2DVector &pos) {
    HMove(pos.x);
    VMove(pos.y);
}

void YxRect::Translate(const Yx2DVector &t) {
    HTranslate(t.x);
    VTranslate(t.y);
}

void YxRect::HTranslate(float h) {
    left += h;
    right += h;
}

void YxRect::VTranslate(float v) {
    top += v;
    bottom += v;
}

// The right side is set first because GetWidth still needs the old left: 10 to 30 moved to 50
// becomes 50 to 70. In the other order the width would come out as -20. VMove follows the same
// rule.
void YxRect::HMove(float h) {
    right = h + GetWidth();
    left = h;
}

void YxRect::VMove(float v) {
    bottom = v + GetHeight();
    top = v;
}

void YxRect::Scale(const Yx2DVector &s) {
    right = left + GetWidth() * s.x;
    bottom = top + GetHeight() * s.y;
}

// Each side moves by the full amount, so the width grows by twice pt.x; negative values shrink the
// rectangle.
void YxRect::Inflate(const Yx2DVector &pt) {
    left -= pt.x;
    right += pt.x;
    top -= pt.y;
    bottom += pt.y;
}

// A value of 0 keeps this rectangle, 1 gives a, and values outside that range extrapolate.
void YxRect::Interpolate(float value, const YxRect &a) {
    left += (a.left - left) * value;
    top += (a.top - top) * value;
    right += (a.right - right) * value;
    bottom += (a.bottom - bottom) * value;
}

// An all-zero rectangle is not treated as empty: merging with it stretches the result to include
// the origin.
void YxRect::Merge(const YxRect &a) {
    left = std::fmin(left, a.left);
    top = std::fmin(top, a.top);
    right = std::fmax(right, a.right);
    bottom = std::fmax(bottom, a.bottom);
}

int YxRect::IsInside(const YxRect &clip) const {
    if (left >= clip.right || right < clip.left || top >= clip.bottom || bottom < clip.top)
        return 0;
    if (left < clip.left || right > clip.right || top < clip.top || bottom > clip.bottom)
        return 2;
    return 1;
}

BOOL YxRect::IsInside(const Yx2DVector &point) const {
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

// The sides are overwritten even when the result is FALSE, and may then be crossed: 0 to 10
// clipped to 20 to 30 leaves left = 20, right = 10.
BOOL YxRect::Clip(const YxRect &clip) {
    left = left > clip.left ? left : clip.left;
    top = top > clip.top ? top : clip.top;
    right = right < clip.right ? right : clip.right;
    bottom = bottom < clip.bottom ? bottom : clip.bottom;
    return left < right && top < bottom;
}

// srcScreen must have a non-zero width and height, as both are divisors. Mapping 0-100 onto
// 200-400 doubles the size, so a left side of 25 lands on 250.
void YxRect::Transform(const YxRect &destScreen, const YxRect &srcScreen) {
    const float sx = destScreen.GetWidth() / srcScreen.GetWidth();
    const float sy = destScreen.GetHeight() / srcScreen.GetHeight();
    SetCorners(destScreen.left + (left - srcScreen.left) * sx, destScreen.top + (top - srcScreen.top) * sy,
               destScreen.left + (right - srcScreen.left) * sx,
               destScreen.top + (bottom - srcScreen.top) * sy);
}

void YxRect::Transform(const Yx2DVector &destSize, const Yx2DVector &srcSize) {
    const float sx = destSize.x / srcSize.x;
    const float sy = destSize.y / srcSize.y;
    SetCorners(left * sx, top * sy, right * sx, bottom * sy);
}

// On a screen from 100 to 300, sides 150 and 250 become 0.25 and 0.75. The old width and height
// are read before SetCorners changes the sides.
void YxRect::TransformToHomogeneous(const YxRect &screen) {
    const float w = screen.GetWidth();
    const float h = screen.GetHeight();
    const float l = (left - screen.left) / w;
    const float t = (top - screen.top) / h;
    SetCorners(l, t, l + GetWidth() / w, t + GetHeight() / h);
}

// Undoes TransformToHomogeneous for the same screen, up to rounding: 0.25 and 0.75 on a screen
// from 100 to 300 return to 150 and 250.
void YxRect::TransformFromHomogeneous(const YxRect &screen) {
    const float w = screen.GetWidth();
    const float h = screen.GetHeight();
    const float l = screen.left + left * w;
    const float t = screen.top + top * h;
    SetCorners(l, t, l + GetWidth() * w, t + GetHeight() * h);
}
