#pragma once
// The result of a pick or ray query: what was hit, where, and at which face.

#include "foundation/math/YxVector.h"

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
