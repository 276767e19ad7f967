#pragma once
// A recording render context for the tests of the debug drawing, and the
// draws its log holds, read back as positions, colours and indices.

#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "foundation/containers/YxStrided.h"
#include "render/engine/ZMRenderManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

struct RecordedDraw {
    DWORD type = 0;
    DWORD flags = 0;
    std::vector<YxVector4> positions;
    std::vector<DWORD> colors;
    std::vector<WORD> indices;
    YxMatrix world;

    // The vertices in the order they are drawn: through the indices when
    // there are any.
    std::vector<YxVector> Sequence() const {
        std::vector<YxVector> sequence;
        auto add = [&](int i) { sequence.emplace_back(positions[i].x, positions[i].y, positions[i].z); };
        if (indices.empty())
            for (int i = 0; i < int(positions.size()); ++i)
                add(i);
        for (WORD i : indices)
            add(i);
        return sequence;
    }
};

// The draws of the log, in order, each with the world matrix last set before it.
inline std::vector<RecordedDraw> RecordedDraws(const ZMRasterizerCallLog &iLog) {
    std::vector<RecordedDraw> draws;
    YxMatrix world = YxMatrix::Identity();
    for (const ZMRasterizerCall &call : iLog.GetCalls()) {
        if (call.name == "SetTransformMatrix" && call.args[0] == YXTRANSFORM_WORLD)
            world = call.matrix;
        if (call.name != "DrawPrimitive")
            continue;
        RecordedDraw draw;
        draw.type = call.args[0];
        draw.flags = call.vertices.flags;
        draw.indices = call.vertices.indices;
        draw.world = world;
        const YxPrimitiveData data = call.vertices.Data();
        for (int i = 0; i < call.vertices.count; ++i) {
            YxVector4 p(0, 0, 0, 1);
            if (data.Flags & YXVD_POSITIONS) {
                const YxVector v = YxStridedRead<YxVector>(data.Positions.Ptr, data.Positions.Stride, i);
                p = YxVector4(v.x, v.y, v.z, 1.0f);
            } else {
                p = YxStridedRead<YxVector4>(data.Positions.Ptr, data.Positions.Stride, i);
            }
            draw.positions.push_back(p);
            draw.colors.push_back(YxStridedRead<DWORD>(data.Colors.Ptr, data.Colors.Stride, i));
        }
        draws.push_back(draw);
    }
    return draws;
}

// A point rounded so that equal points computed in two ways compare equal.
using PointKey = std::tuple<long, long, long>;
inline PointKey KeyOf(const YxVector &iPoint) {
    return {std::lround(iPoint.x * 1000.0f), std::lround(iPoint.y * 1000.0f),
            std::lround(iPoint.z * 1000.0f)};
}
using Edge = std::pair<PointKey, PointKey>;
inline Edge EdgeOf(const YxVector &iA, const YxVector &iB) {
    const PointKey a = KeyOf(iA), b = KeyOf(iB);
    return a < b ? Edge{a, b} : Edge{b, a};
}

// The segments of line lists and line strips, without direction.
inline std::set<Edge> EdgesOf(const std::vector<RecordedDraw> &iDraws) {
    std::set<Edge> edges;
    for (const RecordedDraw &draw : iDraws) {
        const std::vector<YxVector> s = draw.Sequence();
        if (draw.type == YXPRIMITIVE_LINELIST)
            for (size_t i = 0; i + 1 < s.size(); i += 2)
                edges.insert(EdgeOf(s[i], s[i + 1]));
        if (draw.type == YXPRIMITIVE_LINESTRIP)
            for (size_t i = 0; i + 1 < s.size(); ++i)
                edges.insert(EdgeOf(s[i], s[i + 1]));
    }
    return edges;
}

inline void ExpectNear(const YxVector &iActual, const YxVector &iExpected, const char *iWhat) {
    EXPECT_NEAR(iActual.x, iExpected.x, 1e-4f) << iWhat;
    EXPECT_NEAR(iActual.y, iExpected.y, 1e-4f) << iWhat;
    EXPECT_NEAR(iActual.z, iExpected.z, 1e-4f) << iWhat;
}

// YxMatrix's own comparison compares addresses.
inline bool SameMatrix(const YxMatrix &iA, const YxMatrix &iB) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (iA[r][c] != iB[r][c])
                return false;
    return true;
}

inline YxMatrix Translation(float iX, float iY, float iZ) {
    YxMatrix m = YxMatrix::Identity();
    m[3] = YxVector4(iX, iY, iZ, 1.0f);
    return m;
}

class DebugDrawTest : public ::testing::Test {
protected:
    ZMRenderManager *Manager() { return m_Recording.Manager(); }
    ZM2_3D::ZMRenderContext *Context() { return m_Recording.RenderContext(); }
    ZMRasterizerCallLog &Log() { return m_Recording.Log(); }
    std::vector<RecordedDraw> Draws() { return RecordedDraws(Log()); }

    ZMRecordingRenderContext m_Recording;
};
