#pragma once
// What the vertex deformers share: the positions they move in place, the
// return to the undeformed mesh, the working frame of an axis and their
// declarations.

#include "blocks/meshes/Meshes_internal.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxMatrix.h"

class ZMMesh;

namespace Meshes {

// The first version that restores from the scene's initial value rather
// than from a vertex copy in a local.
constexpr ZMDWORD kSceneResetVersion = 0x00020000;

// A mesh's modifier positions with their stride in bytes.
class ModifierPositions {
public:
    explicit ModifierPositions(ZMMesh *iMesh);
    int Count() const { return m_Count; }
    YxVector &operator[](int iIndex) const {
        return *reinterpret_cast<YxVector *>(m_Data + std::size_t(iIndex) * m_Stride);
    }
    YxStridedData Strided() const { return YxStridedData(m_Data, int(m_Stride)); }

private:
    unsigned char *m_Data = nullptr;
    ZMDWORD m_Stride = 0;
    int m_Count = 0;
};

// The current mesh of the block's target; null without either.
ZMMesh *TargetMesh(ZMBehavior *iBlock);
// Back to the undeformed vertices: the scene's initial value of the mesh
// for recent versions (its vertices, or the whole mesh), else the vertex
// copy held in that local.
void ResetMesh(const ZMBehaviorContext &iContext, ZMBehavior *iBlock, ZMMesh *iMesh, int iCopyLocal,
               bool iWholeMesh = false);
// Version 1's copy, three floats a vertex, into as many positions as both
// hold; false when the local holds none.
bool RestoreVertexCopy(ZMBehavior *iBlock, ZMMesh *iMesh, int iCopyLocal);
// The box in local 1, the empty box when it cannot be read.
YxBbox StoredBox(ZMBehavior *iBlock);
// The index of the first non-zero component; -1 for the zero vector.
int AxisIndex(const YxVector &iAxis);
// The extent of the box along that axis.
inline float Extent(const YxBbox &iBox, int iAxis) {
    return iBox.Max[iAxis] - iBox.Min[iAxis];
}

// The rotation turning the chosen axis into the working z axis, with its
// inverse; vertices are row vectors.
struct WorkingFrame {
    YxMatrix to;
    YxMatrix back;
    // False for the mesh's own frame.
    bool turned;
};
// The rotations for x and y (z works in the mesh's own frame).
struct FrameTurns {
    YxVector xAxis;
    float xAngle;
    YxVector yAxis;
    float yAngle;
};
WorkingFrame MakeWorkingFrame(const FrameTurns &iTurns, int iAxis);
// Every position through p = v·to, changed by the function, v = p·back;
// the frames turn the whole array at once.
template <class F>
void DeformInFrame(const ModifierPositions &iPositions, const WorkingFrame &iFrame, F iChange) {
    const YxStridedData positions = iPositions.Strided();
    if (iFrame.turned)
        Yx3DMultiplyMatrixVectorStrided(positions, positions, iFrame.to, iPositions.Count());
    for (int i = 0; i < iPositions.Count(); ++i)
        iChange(iPositions[i]);
    if (iFrame.turned)
        Yx3DMultiplyMatrixVectorStrided(positions, positions, iFrame.back, iPositions.Count());
}

// A deformer's declaration: the library's author, or the zero author.
ZMObjectDeclaration *DeclareDeformer(const BlockDescription &iBlock, bool iZeroAuthor);

int DeformerCallback(const ZMBehaviorContext &iContext);
int SineDeformCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *BendDeclaration();
ZMObjectDeclaration *NoiseDeclaration();
ZMObjectDeclaration *SineDeformDeclaration();
ZMObjectDeclaration *StretchDeclaration();
ZMObjectDeclaration *TaperDeclaration();
ZMObjectDeclaration *TwistDeclaration();
ZMObjectDeclaration *VertexTranslateDeclaration();

int ZMTwist(const ZMBehaviorContext &iContext);
int ZMTaper(const ZMBehaviorContext &iContext);
int ZMStretch(const ZMBehaviorContext &iContext);
int ZMBend(const ZMBehaviorContext &iContext);
int ZMNoise(const ZMBehaviorContext &iContext);
int ZMSineDeform(const ZMBehaviorContext &iContext);
int ZMVertexTranslate(const ZMBehaviorContext &iContext);

} // namespace Meshes
