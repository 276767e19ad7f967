#pragma once
// What a stencil shadow caster's mesh keeps between frames: its faces'
// neighbours across each edge (vertices welded by position) and which faces
// the light is in front of. The data hangs on the mesh as the value of its
// "SSCMesh" attribute.

#include "foundation/containers/XArray.h"
#include "foundation/math/YxVector.h"

class ZMMesh;

constexpr WORD ZM_SHADOW_NONEIGHBOUR = 0xFFFF;
// Faces of one mesh are 16-bit indices with 0xFFFF kept for "none".
constexpr int ZM_SHADOW_MAXFACES = 65534;
// A volume emits two vertices per mesh vertex, indexed by 16 bits.
constexpr int ZM_SHADOW_MAXVERTICES = 32767;

enum ZMShadowFacing : WORD {
    ZM_SHADOW_LIT = 1,
    ZM_SHADOW_UNLIT = 2,
};

struct ZMShadowFace {
    // Across the edges corner 0-1, 1-2 and 2-0.
    WORD neighbour[3];
    WORD facing;
};

class ZMShadowMeshData {
public:
    // Flags bit: the facing is computed again even if the light did not move.
    static constexpr DWORD kRecomputeFacing = 1;

    // 1 when built; 0 for a mesh with procedural positions the first time,
    // for a mesh without positions, and for one too large for 16-bit indices
    // (whose counts are kept so that it is not tried every frame).
    int Build(ZMMesh *iMesh);
    // iLight is in the mesh's space.
    void ComputeFacing(ZMMesh *iMesh, const YxVector &iLight);
    // The faces match the counts the data was built for.
    bool IsUsable() const { return m_FaceCount > 0 && m_Faces.Size() == m_FaceCount; }

    XArray<ZMShadowFace> m_Faces;
    int m_FaceCount = 0;
    int m_VertexCount = 0;
    int m_Deferrals = 0;
    DWORD m_Flags = 0;
    YxVector m_LightPosition;
};

// The "SSCMesh" value is the data's address in a 32-bit "Pointer".
static_assert(sizeof(void *) == sizeof(DWORD), "the attribute holds 4-byte addresses");

// The light position after a build: every bit set, never equal to a real one.
YxVector ZMShadowUnsetLight();
// Any component differs (a NaN component always does).
bool ZMShadowLightDiffers(const YxVector &iKept, const YxVector &iLight);
