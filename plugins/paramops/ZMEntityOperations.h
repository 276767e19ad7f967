#pragma once
// The operation functions that read 3D and 2D entities, cameras, lights and
// curves (positions, axes, matrices, boxes, screen extents, lengths,
// tangents), test them (visibility, hierarchy, collisions, containment) and
// project points between the screen and the world through the player render
// context, in the contract of ZMParamOpContract.h. An entity that does not
// resolve leaves the output as it was.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Floats of entities, lights, cameras and curves.
ZM_PARAMOP_FUNCTION(EntityGetX);
ZM_PARAMOP_FUNCTION(EntityGetY);
ZM_PARAMOP_FUNCTION(EntityGetZ);
ZM_PARAMOP_FUNCTION(EntityGetDistance);
ZM_PARAMOP_FUNCTION(EntityGetRadius);
ZM_PARAMOP_FUNCTION(Entity2DGetDistance);
ZM_PARAMOP_FUNCTION(LightGetRange);
ZM_PARAMOP_FUNCTION(CameraGetNearClip);
ZM_PARAMOP_FUNCTION(CameraGetFarClip);
ZM_PARAMOP_FUNCTION(CameraGetFieldOfView);
ZM_PARAMOP_FUNCTION(CameraGetOrthographicZoom);
ZM_PARAMOP_FUNCTION(CurveGetLength);
ZM_PARAMOP_FUNCTION(CurvePointGetLength);
ZM_PARAMOP_FUNCTION(CurveGetCount);
// Vectors of entities and curves, world space unless a reference is given.
ZM_PARAMOP_FUNCTION(EntityGetScale);
ZM_PARAMOP_FUNCTION(EntityGetPosition);
ZM_PARAMOP_FUNCTION(EntityGetRelativePosition);
ZM_PARAMOP_FUNCTION(EntityGetDistanceVector);
ZM_PARAMOP_FUNCTION(EntityGetGeometricCenter);
ZM_PARAMOP_FUNCTION(EntityGetDir);
ZM_PARAMOP_FUNCTION(EntityGetUp);
ZM_PARAMOP_FUNCTION(EntityGetRight);
ZM_PARAMOP_FUNCTION(EntityTransform);
ZM_PARAMOP_FUNCTION(EntityTransformVector);
ZM_PARAMOP_FUNCTION(EntityInverseTransform);
ZM_PARAMOP_FUNCTION(EntityInverseTransformVector);
ZM_PARAMOP_FUNCTION(CurveGetPosition);
ZM_PARAMOP_FUNCTION(CurveGetTangent);
ZM_PARAMOP_FUNCTION(CurvePointGetInTangent);
ZM_PARAMOP_FUNCTION(CurvePointGetOutTangent);
// Matrices and angles.
ZM_PARAMOP_FUNCTION(EntityGetWorldMatrix);
ZM_PARAMOP_FUNCTION(EntityGetLocalMatrix);
ZM_PARAMOP_FUNCTION(EntityGetEulerAngles);
// Rectangles and 2D vectors.
ZM_PARAMOP_FUNCTION(EntityGetRenderExtents);
ZM_PARAMOP_FUNCTION(Entity2DGetRect);
ZM_PARAMOP_FUNCTION(Entity2DGetPosition);
ZM_PARAMOP_FUNCTION(Entity2DGetSize);
ZM_PARAMOP_FUNCTION(Entity2DGetWidth);
ZM_PARAMOP_FUNCTION(Entity2DGetHeight);
ZM_PARAMOP_FUNCTION(CameraGetAspectRatio);
// Colours and boxes.
ZM_PARAMOP_FUNCTION(LightGetColor);
ZM_PARAMOP_FUNCTION(EntityGetBoundingBox);
ZM_PARAMOP_FUNCTION(EntityGetHierarchicalBox);
// Tests.
ZM_PARAMOP_FUNCTION(EntityIsVisible);
ZM_PARAMOP_FUNCTION(Entity2DIsVisible);
ZM_PARAMOP_FUNCTION(EntityIsChildOf);
ZM_PARAMOP_FUNCTION(EntityIsCollision);
ZM_PARAMOP_FUNCTION(BoxIsCollisionEntity);
ZM_PARAMOP_FUNCTION(VectorIsInEntity);
// Between the screen and the world, through the player render context.
ZM_PARAMOP_FUNCTION(ScreenPointToWorld);
ZM_PARAMOP_FUNCTION(WorldPointToScreen);
// The object under a screen point, of the kind the output's type asks for;
// 0 without one or without a player render context.
ZM_PARAMOP_FUNCTION(PickObjectAtIntegers);
ZM_PARAMOP_FUNCTION(PickObjectAtVector);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp
