#pragma once
// Shared pieces of the point cloud tests: a cloud made through the test
// render engine's context, seeded random points, and the points as the octree
// holds them (decoded positions and indices, from the iterator), which the
// brute-force scans of the query tests run over.

#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMPointCloud.h"

#include <random>
#include <set>
#include <vector>

struct ZMStoredPoint {
    YxVector position;
    int index;
};

inline ZM3dPointCloud *ZMNewTestCloud(ZMContext &iContext, const char *iName = "Cloud") {
    return static_cast<ZM3dPointCloud *>(iContext.CreateObject(ZMCID_3DPOINTCLOUD, iName));
}

// Uniform in [iMin, iMax) on every axis; a seed always gives the same points.
inline std::vector<YxVector> ZMRandomPoints(int iCount, float iMin, float iMax, unsigned iSeed = 1) {
    std::vector<YxVector> points(iCount);
    std::minstd_rand generator(iSeed);
    const auto coordinate = [&] { return iMin + (iMax - iMin) * ((generator() >> 15) / 65536.0f); };
    for (YxVector &p : points) {
        p.x = coordinate();
        p.y = coordinate();
        p.z = coordinate();
    }
    return points;
}

inline std::vector<ZMStoredPoint> ZMStoredPoints(ZM3dPointCloud *iCloud) {
    std::vector<ZMStoredPoint> points;
    CloudIterator *it = iCloud->GetRootIterator();
    if (it->IsLeaf())
        points.push_back({it->GetCurrentPointPosition(), it->GetCurrentPointIndex()});
    while (it->NextPoint())
        points.push_back({it->GetCurrentPointPosition(), it->GetCurrentPointIndex()});
    return points;
}

inline std::multiset<int> ZMSelectedIndices(const CloudSelection *iSelection) {
    std::multiset<int> indices;
    for (int i = 0; i < iSelection->GetPointCount(); ++i)
        indices.insert(iSelection->GetPointOriginalIndex(i));
    return indices;
}
