// The profiling displays over each render: a bar of the ten parts of a
// frame, smoothed over frames, and a histogram of the slowest frame of each
// sample period with the frame-rate curve over it.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMTimeManager.h"
#include "render/engine/ZMRenderDebugDraw.h"
#include "render/engine/ZMRenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ZMDebugDraw::ScreenVertex;

namespace {

// Colour k belongs to component k in the order ComputeProfileComponents writes them. The bar and
// the histogram columns share this table, so reordering the components means reordering the
// colours.
constexpr DWORD kComponentColors[ZM_PROFILE_COMPONENTCOUNT] = {0xFF00AEEF, 0xFFBA1319, 0xFFEC7828, 0xFFEC3C28,
                                                               0xFFFFF200, 0xFF00A651, 0xFF78A651, 0xFFD7DF23,
                                                               0xFF39B54A, 0xFF007951};
constexpr DWORD kCurveColor = 0xFF000000;
constexpr float kBarOffset = 4.0f;
constexpr float kBarHeight = 8.0f;
constexpr float kBarWidth = 200.0f;
// Weight of the old value in each update. From 0, a steady input of 10 gives 1, then 1.9, then
// 2.71, closing in on 10.
constexpr float kBarSmoothing = 0.9f;
constexpr float kColumnOffset = 4.0f;
constexpr float kColumnWidth = 8.0f;
constexpr float kColumnTop = 28.0f;
constexpr float kColumnHeight = 100.0f;
// Half a column width past the column offset (4 + 8 / 2), so the curve's points sit in the middle
// of their columns. With its base at 128 and a height of 100, the curve spans the same 28 to 128
// as the columns.
constexpr float kCurveOffset = 8.0f;
constexpr float kCurveBottom = 128.0f;
constexpr float kCurveHeight = 100.0f;
// Placeholder rate of a fresh sample, high enough for the first measured frame to count as slower
// and replace it. That holds for frames longer than 0.1 ms.
constexpr float kNewSampleRate = 10000.0f;
// Component 4 (index 3) is what is left of the frame; it never goes below 0.
constexpr int kRemainderComponent = 3;

float Sum(const float (&iComponents)[ZM_PROFILE_COMPONENTCOUNT]) {
    float sum = 0.0f;
    for (float c : iComponents)
        sum += c;
    return sum;
}

// One quad of the colour, as two triangles.
void AddQuad(std::vector<ScreenVertex> &ioVertices, std::vector<WORD> &ioIndices, float iLeft, float iTop,
             float iRight, float iBottom, DWORD iColor) {
    // Taken before the insertion, so the indices point at the four new vertices: the second quad
    // gets 4, 5, 6, 4, 6, 7. Indices are WORDs, so one batch must stay within 65536 vertices, and
    // each full histogram column uses 40 of them.
    const WORD first = WORD(ioVertices.size());
    ioVertices.insert(
        ioVertices.end(),
        {{iLeft, iTop, iColor}, {iRight, iTop, iColor}, {iRight, iBottom, iColor}, {iLeft, iBottom, iColor}});
    for (WORD i : {0, 1, 2, 0, 2, 3})
        ioIndices.push_back(WORD(first + i));
}

} // namespace

// oComponents must have room for ZM_PROFILE_COMPONENTCOUNT floats. Both update methods pass an
// array of that size.
void ZMRenderManager::ComputeProfileComponents(ZM2_3D::ZMRenderContext *iContext, float *oComponents) const {
    ZM2_3D::ZMRenderStats stats;
    iContext->GetStats(&stats);
    // The statistics are read as a flat array of floats, so the indices below depend on the order
    // and type of the members of ZMRenderStats. A member inserted or moved there shifts the
    // meaning of these indices without a compile error.
    float rc[sizeof(stats) / sizeof(float)];
    std::memcpy(rc, &stats, sizeof(rc));
    ZMProfileStats profile;
    m_Context->GetProfileStats(profile);
    const float *cx = profile.values;
    const float batches = rc[16] + rc[8] + rc[15] + rc[12];
    // Parts measured inside a larger one are subtracted from it so that time is not counted twice.
    // As long as the clamp does not act, the ten values add up to cx[1] + cx[2] + cx[3] - rc[13].
    const float c[ZM_PROFILE_COMPONENTCOUNT] = {
        cx[1],          cx[8],
        cx[4],          std::max(0.0f, cx[2] - cx[6] - cx[8] - cx[4] - rc[13]),
        rc[13] + cx[6], rc[9],
        rc[11],         rc[14],
        batches,        cx[3] - rc[9] - rc[11] - rc[14] - batches - rc[13],
    };
    std::copy(std::begin(c), std::end(c), oComponents);
}

void ZMRenderManager::UpdateProfilingBar(ZM2_3D::ZMRenderContext *iContext) {
    float c[ZM_PROFILE_COMPONENTCOUNT];
    ComputeProfileComponents(iContext, c);
    ZMProfileRecord &bar = m_Debug.Profiling.Bar;
    bar.FrameRate = m_Settings.AverageFps;
    for (int k = 0; k < ZM_PROFILE_COMPONENTCOUNT; ++k)
        bar.Components[k] = kBarSmoothing * bar.Components[k] + (1.0f - kBarSmoothing) * c[k];
}

void ZMRenderManager::UpdateProfilingHistogram(ZM2_3D::ZMRenderContext *iContext) {
    ZMProfilingState &p = m_Debug.Profiling;
    const ZMTimeManager *time = m_Context->GetTimeManager();
    p.SampleTime += time ? time->m_LastRawDelta : 0.0f;
    const float rate = m_Settings.ProfilingHistogramRate;
    // Written as a negation so that a rate of zero, below zero or not a number also starts a new
    // sample. With a rate of 100 and a time of 250, ceil(2.5) is 3, so 200 is taken off and 50
    // carries over; the histogram still moves by one column, not two.
    if (!(rate > 0.0f) || p.SampleTime > rate) {
        // Whole periods go at once; without a rate every frame is a sample.
        p.SampleTime = rate > 0.0f ? p.SampleTime - rate * (std::ceil(p.SampleTime / rate) - 1.0f) : 0.0f;
        // Source and destination overlap with the destination higher, so the copy has to run from
        // the end. The oldest record drops out, and slot 0 is then reset because it still holds
        // the previous sample.
        std::copy_backward(p.Histogram, p.Histogram + ZM_PROFILE_HISTOGRAMSIZE - 1,
                           p.Histogram + ZM_PROFILE_HISTOGRAMSIZE);
        p.Histogram[0] = ZMProfileRecord();
        p.Histogram[0].FrameRate = kNewSampleRate;
    }
    ZMProfileStats profile;
    m_Context->GetProfileStats(profile);
    // A frame of unknown duration (the first one) has no rate.
    if (!(profile.values[0] > 0.0f))
        return;
    // The duration is in milliseconds: 20 gives 50 frames per second.
    const float fps = 1000.0f / profile.values[0];
    // The range is widened by each timed frame, before the test for the slowest one, and does not
    // shrink when old samples leave the histogram. ZMDebugDrawState::Reset starts it afresh.
    p.SmallestRate = std::min(p.SmallestRate, fps);
    p.LargestRate = std::max(p.LargestRate, fps);
    ZMProfileRecord &newest = p.Histogram[0];
    // Slot 0 keeps the lowest rate seen in the current period, so a frame at least as fast changes
    // nothing more.
    if (!(fps < newest.FrameRate))
        return;
    float c[ZM_PROFILE_COMPONENTCOUNT];
    ComputeProfileComponents(iContext, c);
    newest.FrameRate = fps;
    for (int k = 0; k < ZM_PROFILE_COMPONENTCOUNT; ++k)
        newest.Components[k] += c[k];
    newest.Components[kRemainderComponent] = std::max(0.0f, newest.Components[kRemainderComponent]);
}

void ZMRenderManager::DrawProfilingBar(ZM2_3D::ZMRenderContext *iContext) {
    const ZMProfileRecord &bar = m_Debug.Profiling.Bar;
    const float sum = Sum(bar.Components);
    // Guards the division by the sum below; the negated form also turns away a sum that is not a
    // number.
    if (!(sum > 0.0f))
        return;
    YxRect view;
    iContext->GetViewRect(view);
    const float top = view.top + kBarOffset;
    float left = view.left + kBarOffset;
    std::vector<ScreenVertex> vertices;
    std::vector<WORD> indices;
    for (int k = 0; k < ZM_PROFILE_COMPONENTCOUNT; ++k) {
        // Each part gets its share of the 200 units of width: 1 out of a sum of 4 takes 50. The
        // next part starts where this one ends, so no gaps appear.
        const float right = left + kBarWidth * bar.Components[k] / sum;
        AddQuad(vertices, indices, left, top, right, top + kBarHeight, kComponentColors[k]);
        left = right;
    }
    ZMDebugDraw::DrawScreen(iContext, YXPRIMITIVE_TRIANGLELIST, vertices, indices);
}

void ZMRenderManager::DrawProfilingHistogram(ZM2_3D::ZMRenderContext *iContext) {
    const ZMProfilingState &p = m_Debug.Profiling;
    YxRect view;
    iContext->GetViewRect(view);
    std::vector<ScreenVertex> vertices;
    std::vector<WORD> indices;
    for (int i = 0; i < ZM_PROFILE_HISTOGRAMSIZE; ++i) {
        const ZMProfileRecord &record = p.Histogram[i];
        const float sum = Sum(record.Components);
        if (!(sum > 0.0f))
            continue;
        const float left = view.left + kColumnOffset + kColumnWidth * float(i);
        float top = view.top + kColumnTop;
        for (int k = 0; k < ZM_PROFILE_COMPONENTCOUNT; ++k) {
            // Shares are relative to the record's own sum, so each column fills the full height
            // whatever the frame took. How slow the frame was shows in the curve alone.
            const float bottom = top + kColumnHeight * record.Components[k] / sum;
            AddQuad(vertices, indices, left, top, left + kColumnWidth, bottom, kComponentColors[k]);
            top = bottom;
        }
    }
    ZMDebugDraw::DrawScreen(iContext, YXPRIMITIVE_TRIANGLELIST, vertices, indices);
    // Equal rates (or none yet) lie on the curve's base line.
    const float range = p.LargestRate - p.SmallestRate;
    std::vector<ScreenVertex> curve;
    for (int i = 0; i < ZM_PROFILE_HISTOGRAMSIZE; ++i) {
        // Maps the smallest rate to the base line and the largest to the top. With a range of 30
        // to 60, a rate of 45 gives a height of 50, which is 78 below the top of the view.
        const float height =
            range > 0.0f ? kCurveHeight * (p.Histogram[i].FrameRate - p.SmallestRate) / range : 0.0f;
        curve.push_back({view.left + kCurveOffset + kColumnWidth * float(i), view.top + kCurveBottom - height,
                         kCurveColor});
    }
    // Comes after the columns so that the curve lies over them.
    ZMDebugDraw::DrawScreen(iContext, YXPRIMITIVE_LINESTRIP, curve);
}
