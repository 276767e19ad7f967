// "Billboard" against a turned camera of a render context: the axes it
// gives (from numpy over the camera's matrix), the matrix it reports
// instead of applying, the frame of a face past the mesh's, and a sprite
// resized to keep its texture's ratio.

#include "Transfo3DFixture.h"
#include "engine/core/ZMContext.h"
#include "platform/testing/PythonOracle.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

#include <cmath>
#include <sstream>

namespace {

// Fixture for the billboard tests: one turned camera serves as the thing to face, and numpy works
// out the expected axes from that camera's own matrix. A test builds an entity, wires a block with
// NewBillboard, runs it, then compares the entity's world matrix or the block's output 0 with
// FacingAxes.
class Billboard : public Transfo3DFixture {
protected:
    Billboard() : Transfo3DFixture(ZMBlockTestRender::OpenGL) {
        m_Camera = m_Kit.MakeCamera("Eye", YxVector(3, 2, -8), true);
        // The tilted axis leaves no camera row along a world axis, so a swapped row or a wrong
        // sign in the result shows up as a difference.
        m_Camera->Rotate(0.3f, 1, 0.2f, 0.5f);
    }
    // iFlags pairs an input position with its BOOL. Inputs not listed are left unfed, which is how
    // the tests reach the block's defaults. A null target is accepted for the failure test.
    ZMBehavior *NewBillboard(ZM3dEntity *iTarget, std::initializer_list<std::pair<int, BOOL>> iFlags = {}) {
        ZMBehavior *block = NewBlock("Billboard", iTarget);
        for (auto [position, value] : iFlags)
            SetInput(block, position, value);
        return block;
    }
    // Rows -cR, cU, -cD of the camera's matrix, normalized by numpy.
    std::vector<double> FacingAxes() {
        // Nine significant digits are enough to carry a float through text and back without loss.
        std::ostringstream input;
        input.precision(9);
        const YxMatrix &m = m_Camera->GetWorldMatrix();
        for (int r = 0; r < 3; ++r)
            input << m[r].x << " " << m[r].y << " " << m[r].z << "\n";
        const char *script = R"(
import sys, numpy as np
m = np.array(sys.stdin.read().split(), dtype=float).reshape(3, 3)
m = m / np.linalg.norm(m, axis=1)[:, None]
print(" ".join("%.9f" % e for e in np.vstack([-m[0], m[1], -m[2]]).flatten()))
)";
        const PythonOracleResult oracle = RunPythonOracle(script, input.str());
        // A fatal assertion needs a void function, so a failed oracle is only recorded here. The
        // size check in ExpectAxes then stops before a short list is indexed.
        EXPECT_TRUE(oracle.ok) << oracle.output;
        return ParseOracleNumbers(oracle.output);
    }
    // iAxes holds the three rows one after the other, so row 1, column 2 is element 5. The fourth
    // column and the translation row are not compared.
    static void ExpectAxes(const YxMatrix &iMatrix, const std::vector<double> &iAxes) {
        ASSERT_EQ(iAxes.size(), 9u);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(iMatrix[r][c], iAxes[r * 3 + c], 1e-4) << r << " " << c;
    }

    ZMCamera *m_Camera = nullptr;
};

TEST_F(Billboard, DefaultsTurnTheEntityToFaceTheCameraInPlace) {
    ZM3dEntity *panel = m_Kit.MakeEntity("Panel", YxVector(1, 2, 3));
    Run(NewBillboard(panel));
    ExpectAxes(panel->GetWorldMatrix(), FacingAxes());
    EXPECT_NEAR((Position(panel) - YxVector(1, 2, 3)).Magnitude(), 0, 1e-5f);
}

TEST_F(Billboard, WithoutApplyingItOnlyReportsTheMatrix) {
    ZM3dEntity *panel = m_Kit.MakeEntity("Panel", YxVector(1, 2, 3));
    ZMBehavior *block = NewBillboard(panel, {{4, FALSE}});
    Run(block);
    // The panel was created unrotated, so identity axes mean the block left it alone.
    ExpectAxes(panel->GetWorldMatrix(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const YxMatrix reported = GraphOf(block).Output<YxMatrix>(block, 0);
    ExpectAxes(reported, FacingAxes());
    EXPECT_NEAR(reported[3].x, 1, 1e-5f);
    EXPECT_NEAR(reported[3].z, 3, 1e-5f);
}

TEST_F(Billboard, ALocalUpAlongTheDirectionKeepsTheDefaultUp) {
    ZM3dEntity *panel = m_Kit.MakeEntity("Panel");
    ZMBehavior *block = NewBillboard(panel);
    // This up is parallel to the local z direction and has no part across it, so it cannot fix the
    // roll. The result must equal that of an unfed input.
    SetInput(block, 2, YxVector(0, 0, 2));
    Run(block);
    ExpectAxes(panel->GetWorldMatrix(), FacingAxes());
}

TEST_F(Billboard, AFacePastTheMeshGivesTheDefaultFrame) {
    ZM3dEntity *panel = m_Kit.MakeEntity("Panel");
    panel->SetCurrentMesh(m_Kit.MakeQuadMesh("Quad", 1));
    ZMBehavior *block = NewBillboard(panel);
    // Faces count from 0, so the face count itself is the first index out of range.
    SetInput(block, 0, panel->GetCurrentMesh()->GetFaceCount());
    // Not read for a face index past the faces.
    SetInput(block, 1, YxVector(1, 0, 0));
    Run(block);
    ExpectAxes(panel->GetWorldMatrix(), FacingAxes());
}

TEST_F(Billboard, ASpriteScaledInsteadOfMovedChangesSizeEvenWithoutApplying) {
    ZMSprite3D *sprite = m_Kit.MakeSprite3D("Sprite", Yx2DVector(1, 1));
    auto *material = dynamic_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Paint"));
    auto *texture = dynamic_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Picture"));
    // A square texture has ratio 1, which is why the sprite's width and height must come out equal
    // below.
    ASSERT_NE(texture->Create(16, 16), 0);
    material->SetTexture(texture);
    sprite->SetMaterial(material);
    sprite->SetPosition(3, 2, 2);
    const YxVector before = Position(sprite);
    ZMBehavior *block = NewBillboard(sprite, {{4, FALSE}, {5, TRUE}});
    Run(block);
    Yx2DVector size;
    sprite->GetSize(size);
    EXPECT_GT(std::fabs(size.x - 1), 1e-3f);
    EXPECT_FLOAT_EQ(size.x, size.y);
    // Resizing stands in for moving, so the position has to stay while the size changes.
    EXPECT_NEAR((Position(sprite) - before).Magnitude(), 0, 1e-5f);

    // Moved instead: the reported position lies on the line from the camera.
    ZMSprite3D *other = m_Kit.MakeSprite3D("Other", Yx2DVector(1, 1));
    other->SetMaterial(material);
    other->SetPosition(3, 2, 2);
    ZMBehavior *mover = NewBillboard(other, {{4, FALSE}, {5, FALSE}});
    Run(mover);
    const YxMatrix reported = GraphOf(mover).Output<YxMatrix>(mover, 0);
    const YxVector moved(reported[3].x, reported[3].y, reported[3].z);
    // The value in before was taken from the first sprite but holds for this one too, as both
    // stand at (3, 2, 2).
    EXPECT_GT((moved - before).Magnitude(), 1e-3f);
    YxVector local;
    // In the camera's space a shift along its viewing axis alters z alone, so equal x and y prove
    // the direction of the move.
    m_Camera->InverseTransform(&local, &moved);
    YxVector was;
    m_Camera->InverseTransform(&was, &before);
    EXPECT_NEAR(local.x, was.x, 1e-3f);
    EXPECT_NEAR(local.y, was.y, 1e-3f);
    // The moving mode must leave the size at its initial 1.
    other->GetSize(size);
    EXPECT_FLOAT_EQ(size.x, 1);
}

TEST_F(Billboard, AFaceWithoutTextureDirectionsKeepsItsPlace) {
    auto *material = dynamic_cast<ZMMaterial *>(m_Kit.Context().CreateObject(ZMCID_MATERIAL, "Paint"));
    auto *texture = dynamic_cast<ZMTexture *>(m_Kit.Context().CreateObject(ZMCID_TEXTURE, "Picture"));
    ASSERT_NE(texture->Create(16, 16), 0);
    material->SetTexture(texture);
    for (bool mapped : {true, false}) {
        // Each pass gets its own quad because the loop below overwrites the mesh's texture
        // coordinates.
        ZMMesh *quad = m_Kit.MakeQuadMesh("Quad", 1, 0xFFFFFFFF, material);
        // Mapped: v grows downwards over the square; otherwise every vertex has one (u, v).
        for (int i = 0; i < quad->GetVertexCount(); ++i) {
            YxVector p;
            quad->GetVertexPosition(i, &p);
            // For the mapped quad, x from -1 to 1 gives u from 0 to 1, and y from 1 to -1 gives v
            // from 0 to 1. With 0.5 everywhere the coordinates have no extent, so no texture
            // direction or ratio can be derived from them.
            quad->SetVertexTextureCoordinates(i, mapped ? (p.x + 1) / 2 : 0.5f,
                                              mapped ? (1 - p.y) / 2 : 0.5f);
        }
        ZM3dEntity *panel = m_Kit.MakeEntity("Panel", YxVector(1, 2, 3));
        panel->SetCurrentMesh(quad);
        ZMBehavior *block = NewBillboard(panel, {{5, FALSE}});
        SetInput(block, 0, 0);
        Run(block);
        SCOPED_TRACE(mapped ? "mapped" : "degenerate");
        const YxMatrix &world = panel->GetWorldMatrix();
        // A division by that missing extent would leave infinities or NaN in the matrix, and a NaN
        // would also make the distance comparison below false, passing for a panel that stayed.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(std::isfinite(world[r][c])) << r << " " << c;
        // Only a mapped face gives a ratio to keep, by moving along the camera's axis.
        EXPECT_EQ((Position(panel) - YxVector(1, 2, 3)).Magnitude() > 1e-3f, mapped);
    }
}

TEST_F(Billboard, ATargetThatIsNoEntityFails) {
    ZMBehavior *block = NewBillboard(nullptr);
    // Out fires even on failure, so a graph goes on past the block; the error shows only in the
    // result, read after the run.
    EXPECT_TRUE(Fired(Run(block), "Out"));
    EXPECT_EQ(ZMBlockGraph::Result(block), 0xA004);
}

} // namespace
