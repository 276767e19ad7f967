#pragma once
// "Skin Join" and the nearest-vertex search its table comes from.

#include "blocks/meshes/Meshes_internal.h"
#include "foundation/math/YxVector.h"

#include <cstdint>
#include <vector>

class ZMRenderContext;
class ZMRenderObject;

namespace Meshes {

// One vertex of the owner's mesh: the joined vertex it follows, and the
// joined object's position in the block's list (-1 for none).
struct SkinJoinEntry {
    std::int32_t vertex;
    std::int32_t object;
    bool operator==(const SkinJoinEntry &) const = default;
};
static_assert(sizeof(SkinJoinEntry) == 8);

struct JoinedVertex {
    YxVector world;
    int object;
    int vertex;
};

// For each vertex, the joined vertex at the smallest squared distance
// strictly below the threshold's square, the first of equal ones.
std::vector<SkinJoinEntry> NearestJoinedVertices(const std::vector<YxVector> &iVertices,
                                                 const std::vector<JoinedVertex> &iJoined, float iThreshold);

ZMObjectDeclaration *SkinJoinDeclaration();
int ZMSkinJoin(const ZMBehaviorContext &iContext);
int SkinJoinCallback(const ZMBehaviorContext &iContext);
void SkinJoinPreRender(ZMRenderContext *iRenderContext, ZMRenderObject *iObject, void *iArgument);

} // namespace Meshes
