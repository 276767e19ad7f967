#pragma once
// YxDistance: squared and plain distances between points, lines, rays and
// segments (all given as YxRay: a line for any t, a ray for t >= 0, a
// segment for 0 <= t <= 1), with the parameters of the closest points.
// t0 receives the parameter on the first YxRay argument, t1 on the second
// (point = origin + t * direction); a null output is not written. When two
// primitives are (nearly) parallel the closest pair is not unique and a
// fixed one of them is chosen. Zero directions are not guarded.

#include "foundation/geometry/YxGeometry.h"

struct YxDistance {
    static float LineLineSquareDistance(const YxRay &line0, const YxRay &line1, float *t0 = nullptr,
                                        float *t1 = nullptr);
    static float LineRaySquareDistance(const YxRay &line, const YxRay &ray, float *t0 = nullptr,
                                       float *t1 = nullptr);
    static float LineSegmentSquareDistance(const YxRay &line, const YxRay &segment, float *t0 = nullptr,
                                           float *t1 = nullptr);
    static float RayRaySquareDistance(const YxRay &ray0, const YxRay &ray1, float *t0 = nullptr,
                                      float *t1 = nullptr);
    static float RaySegmentSquareDistance(const YxRay &ray, const YxRay &segment, float *t0 = nullptr,
                                          float *t1 = nullptr);
    static float SegmentSegmentSquareDistance(const YxRay &segment0, const YxRay &segment1,
                                              float *t0 = nullptr, float *t1 = nullptr);
    static float PointLineSquareDistance(const YxVector &point, const YxRay &line1, float *t0 = nullptr);
    static float PointRaySquareDistance(const YxVector &point, const YxRay &ray, float *t0 = nullptr);
    static float PointSegmentSquareDistance(const YxVector &point, const YxRay &segment, float *t0 = nullptr);

    // The square roots of the forms above, with the same outputs.
    static float LineLineDistance(const YxRay &line0, const YxRay &line1, float *t0 = nullptr,
                                  float *t1 = nullptr);
    static float LineRayDistance(const YxRay &line, const YxRay &ray, float *t0 = nullptr,
                                 float *t1 = nullptr);
    static float LineSegmentDistance(const YxRay &line, const YxRay &segment, float *t0 = nullptr,
                                     float *t1 = nullptr);
    static float RayRayDistance(const YxRay &ray0, const YxRay &ray1, float *t0 = nullptr,
                                float *t1 = nullptr);
    static float RaySegmentDistance(const YxRay &ray, const YxRay &segment, float *t0 = nullptr,
                                    float *t1 = nullptr);
    static float SegmentSegmentDistance(const YxRay &segment0, const YxRay &segment1, float *t0 = nullptr,
                                        float *t1 = nullptr);
    static float PointLineDistance(const YxVector &point, const YxRay &line, float *t0 = nullptr);
    static float PointRayDistance(const YxVector &point, const YxRay &ray, float *t0 = nullptr);
    static float PointSegmentDistance(const YxVector &point, const YxRay &segment, float *t0 = nullptr);
};
