#pragma once
// The result of a pick or ray query: what was hit, where, and at which face.

#include "foundation/math/YxVector.h"

#include <cstddef>

class ZMRenderObject;
class ZM2dEntity;

struct YxIntersectionDesc {
    // On entry to a ray query it may hold the entity the ray is expressed in.
    ZMRenderObject *Object = nullptr;
    ZM2dEntity *Entity2d = nullptr;
    YxVector IntersectionPoint;
    YxVector IntersectionNormal;
    float TexU = 0.0f;
    float TexV = 0.0f;
    float Distance = 0.0f;
    int FaceIndex = 0;
};

// The script type binds the members at these offsets.
static_assert(sizeof(YxIntersectionDesc) == 48);
static_assert(offsetof(YxIntersectionDesc, Object) == 0);
static_assert(offsetof(YxIntersectionDesc, Entity2d) == 4);
static_assert(offsetof(YxIntersectionDesc, IntersectionPoint) == 8);
static_assert(offsetof(YxIntersectionDesc, IntersectionNormal) == 20);
static_assert(offsetof(YxIntersectionDesc, TexU) == 32);
static_assert(offsetof(YxIntersectionDesc, TexV) == 36);
static_assert(offsetof(YxIntersectionDesc, Distance) == 40);
static_assert(offsetof(YxIntersectionDesc, FaceIndex) == 44);
