#pragma once
// What the render manager keeps for its debug drawing: the queued shapes,
// each with its colour and the milliseconds it stays, the records of the
// profiling bar and histogram, and the debug font. Also how the debug
// drawing reads the edges of patch meshes.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XString.h"
#include "foundation/geometry/YxFrustum.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxMatrix.h"

class ZMMesh;

// A queued shape: drawn at the end of every render until its remaining
// time, lowered by each frame's duration, is no longer above 0.
template <class T> struct ZMDebugEntry {
    T Shape;
    DWORD Color = 0;
    float Time = 0.0f;
};
template <class T> using ZMDebugQueue = XClassArray<ZMDebugEntry<T>>;

// The 3D shapes carry the matrix they are drawn with.
struct ZMDebugBox {
    YxBbox Box;
    YxMatrix Transform;
};
struct ZMDebugRay {
    YxRay Ray;
    YxMatrix Transform;
};
struct ZMDebugPoint {
    YxVector Point;
    YxMatrix Transform;
};
struct ZMDebugPlane {
    YxPlane Plane;
    YxVector Point;
    YxMatrix Transform;
};
struct ZMDebugFrustum {
    YxFrustum Frustum;
    YxMatrix Transform;
};
struct ZMDebugSphere {
    YxSphere Sphere;
    int Subdivisions = 0;
    YxMatrix Transform;
};
// Start + speed t + acceleration t² / 2 for t from 0 to the drawing time.
struct ZMDebugTrajectory {
    YxVector Start;
    YxVector Speed;
    YxVector Acceleration;
    float DrawingTime = 0.0f;
    int Subdivisions = 0;
    YxMatrix Transform;
};

constexpr int ZM_PROFILE_COMPONENTCOUNT = 10;
constexpr int ZM_PROFILE_HISTOGRAMSIZE = 25;

// A frame rate and the milliseconds of the ten parts of a frame.
struct ZMProfileRecord {
    float FrameRate = 0.0f;
    float Components[ZM_PROFILE_COMPONENTCOUNT] = {};
};

struct ZMProfilingState {
    ZMProfileRecord Bar;
    // Record 0 is the newest sample.
    ZMProfileRecord Histogram[ZM_PROFILE_HISTOGRAMSIZE];
    float SampleTime = 0.0f;
    float SmallestRate = 100000.0f;
    float LargestRate = 0.0f;
};

struct ZMDebugDrawState {
    ZMDebugQueue<ZMDebugBox> Boxes;
    ZMDebugQueue<ZMDebugRay> Rays;
    ZMDebugQueue<ZMDebugPoint> Points;
    ZMDebugQueue<ZMDebugPlane> Planes;
    ZMDebugQueue<ZMDebugFrustum> Frustums;
    ZMDebugQueue<ZMDebugSphere> Spheres;
    ZMDebugQueue<ZMDebugTrajectory> Trajectories;
    ZMDebugQueue<Yx2DVector> ScreenPoints;
    ZMDebugQueue<YxRect> Rectangles;
    ZMDebugQueue<YxRect> FilledRectangles;
    ZMDebugQueue<XString> Texts;
    ZMProfilingState Profiling;
    // The font manager's handle of the debug font, -1 until it is made, and
    // the texture it is made from.
    int FontHandle = -1;
    ZM_ID FontTexture = 0;

    // Every queue emptied and the profiling records started again; the
    // debug font stays.
    void Reset();
};

// What the debug drawing reads of a patch mesh (an object of
// ZMCID_PATCHMESH or derived): its edge count and the two control vertices
// of each edge. The patch meshes install it; until then none is drawn.
struct ZMPatchEdgeReader {
    int (*GetEdgeCount)(ZMMesh *iPatchMesh) = nullptr;
    void (*GetEdge)(ZMMesh *iPatchMesh, int iEdge, YxVector &oStart, YxVector &oEnd) = nullptr;
};
void ZMSetPatchEdgeReader(const ZMPatchEdgeReader &iReader);
const ZMPatchEdgeReader &ZMGetPatchEdgeReader();
