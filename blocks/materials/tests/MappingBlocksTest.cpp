// The mapping blocks on a sphere mesh, against numpy: spherical, cylindrical
// and planar coordinates in the referential's frame, the faces a planar
// mapping keeps on a clamped channel, and the copy from a smaller mesh.

#include "blocks/materials/tests/MaterialsFixture.h"
#include "engine/testing/render/ZMTestEntities.h"
#include "foundation/math/YxVector.h"
#include "platform/testing/PythonOracle.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Compares the coordinates the mapping blocks write to a sphere with the same formulas worked out
// in numpy. A typical test builds a block with Mapping, runs a frame, and hands ExpectCoordinates
// the result of Reference, which sends matrices and vertex positions to the script. The mesh is
// shared by all steps of a test, so a later run overwrites the coordinates of an earlier one. The
// planar test on a clamped channel also works out the kept faces itself, and Copy Mapping is
// checked against a small table. The enumerators are input positions of the projection blocks.
enum ProjectionInput { kChannel, kReferential, kTile, kWrapCorrection };

// Reads the entity's and the referential's world matrices (rows, points as
// row vectors), then "vertex x y z" lines, and prints u v per vertex for
// the mapping named on the first line.
const char *kMappingScript = R"(
import sys
import numpy as np
lines = sys.stdin.read().split('\n')
kind, tu, tv, wrap = lines[0].split()
tu, tv, wrap = float(tu), float(tv), wrap == '1'
W = np.array([float(x) for x in lines[1].split()]).reshape(4, 4)
R = np.array([float(x) for x in lines[2].split()]).reshape(4, 4)
M = W @ np.linalg.inv(R)
for line in lines[3:]:
    if not line.strip():
        continue
    p = np.append(np.array([float(x) for x in line.split()]), 1.0) @ M
    x, y, z = p[0], p[1], p[2]
    if kind == 'planar':
        u, v = tu * 0.5 * x + 0.5, 0.5 - tv * 0.5 * y
    else:
        if kind == 'spherical':
            n = np.array([x, y, z]) / np.linalg.norm([x, y, z])
            v = (np.pi / 2 - np.arcsin(np.clip(n[1], -1, 1))) * tv / np.pi
        else:
            v = 0.5 - tv * 0.5 * y
            n = np.array([x, 0, z]) / np.linalg.norm([x, 0, z])
        a = (np.pi / 2 - np.arctan2(n[0], n[2])) * tu / (2 * np.pi)
        u = a - np.trunc(a) if wrap else a
    print('%.9g %.9g' % (u, v))
)";

// Writes the matrix as sixteen numbers on one line, since the script takes each matrix from a line
// of its own. Nine significant digits are enough to bring a float back unchanged.
std::string Row(const YxMatrix &iMatrix) {
    std::ostringstream text;
    text.precision(9);
    for (const YxVector4 &row : iMatrix.rows)
        text << row.x << ' ' << row.y << ' ' << row.z << ' ' << row.w << ' ';
    return text.str();
}

class MappingBlocksTest : public MaterialsFixture {
protected:
    MappingBlocksTest()
        : m_Sphere(ZMCreateTestSphereMesh(&Context(), "Sphere", 2, 6, 8)),
          m_Entity(Object("Ball", YxVector(1, 2, 3), m_Sphere)),
          m_Referential(m_Kit.MakeEntity("Referential", YxVector(-1, 0.5f, 0))) {
        // Entity and referential are turned about different axes and stand apart, so a mapping
        // done in the wrong frame misses the reference values.
        m_Entity->Rotate(1, 0, 0, 0.3f);
        m_Referential->Rotate(0, 1, 0, 0.5f);
    }

    // What the mapping blocks are compatible with: a 3D object showing the mesh.
    ZM3dEntity *Object(const char *iName, const YxVector &iPosition, ZMMesh *iMesh) {
        auto *object = static_cast<ZM3dEntity *>(Context().CreateObject(ZMCID_3DOBJECT, iName));
        object->SetPosition(&iPosition);
        object->AddMesh(iMesh);
        object->SetCurrentMesh(iMesh, FALSE);
        return object;
    }
    // The numpy coordinates of every vertex, u and v in turn.
    std::vector<double> Reference(const char *iKind, float iTu, float iTv, bool iWrap,
                                  ZM3dEntity *iReferential) {
        std::ostringstream input;
        input.precision(9);
        // The order is fixed by the script: the mapping with its tiling and wrap flag, the
        // entity's matrix, the referential's, then the vertices. Without a referential the
        // identity takes its place, which makes the frame the world.
        input << iKind << ' ' << iTu << ' ' << iTv << ' ' << (iWrap ? 1 : 0) << '\n'
              << Row(m_Entity->GetWorldMatrix()) << '\n'
              << Row(iReferential ? iReferential->GetWorldMatrix() : YxMatrix::Identity()) << '\n';
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
            YxVector position;
            m_Sphere->GetVertexPosition(i, &position);
            input << position.x << ' ' << position.y << ' ' << position.z << '\n';
        }
        const PythonOracleResult oracle = RunPythonOracle(kMappingScript, input.str());
        // An ASSERT is not possible in a function that returns a value; if numbers are missing,
        // the size check in ExpectCoordinates stops the comparison.
        EXPECT_TRUE(oracle.ok) << oracle.output;
        return ParseOracleNumbers(oracle.output);
    }
    void ExpectCoordinates(const std::vector<double> &iExpected, int iChannel = -1) {
        // Guards the indexing below. ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_EQ(iExpected.size(), std::size_t(2 * m_Sphere->GetVertexCount()));
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
            float u = 0, v = 0;
            m_Sphere->GetVertexTextureCoordinates(i, &u, &v, iChannel);
            EXPECT_NEAR(u, iExpected[std::size_t(2 * i)], 1e-5) << "u " << i;
            EXPECT_NEAR(v, iExpected[std::size_t(2 * i + 1)], 1e-5) << "v " << i;
        }
    }
    ZMBehavior *Mapping(const char *iBlock, ZM3dEntity *iReferential, Yx2DVector iTile) {
        ZMBehavior *block = Graph(iBlock, m_Entity);
        if (iReferential)
            m_Graph->SetObject(block, kReferential, iReferential);
        m_Graph->SetInput(block, kTile, iTile);
        return block;
    }

    ZMMesh *m_Sphere;
    ZM3dEntity *m_Entity;
    ZM3dEntity *m_Referential;
};

TEST_F(MappingBlocksTest, SphericalAndCylindricalMappingFollowTheirFormulasInTheReferentialsFrame) {
    struct Case {
        const char *block;
        const char *kind;
        bool wrap;
        bool referential;
    };
    // Cylindrical Mapping has no case without a referential because it refuses to run without one,
    // as the last test checks; Spherical Mapping falls back to the world.
    const Case cases[] = {
        {"Spherical Mapping", "spherical", true, true},
        {"Spherical Mapping", "spherical", false, true},
        {"Spherical Mapping", "spherical", true, false},
        {"Cylindrical Mapping", "cylindrical", true, true},
        {"Cylindrical Mapping", "cylindrical", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.block) + (c.wrap ? " wrapped" : "") +
                     (c.referential ? " in a referential" : ""));
        ZM3dEntity *referential = c.referential ? m_Referential : nullptr;
        ZMBehavior *block = Mapping(c.block, referential, Yx2DVector(3.0f, 2.0f));
        // Naming BOOL keeps the template from deducing bool from c.wrap.
        m_Graph->SetInput<BOOL>(block, kWrapCorrection, c.wrap);
        EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
        ExpectCoordinates(Reference(c.kind, 3, 2, c.wrap, referential));
    }
}

TEST_F(MappingBlocksTest, WithoutWrapCorrectionSphericalCoordinatesLeaveTheUnitRange) {
    // The centre stands where the ball does, so the vertices lie all round it and the angle runs
    // through its whole range.
    ZM3dEntity *centre = m_Kit.MakeEntity("Centre", YxVector(1, 2, 3));
    for (BOOL wrap : {FALSE, TRUE}) {
        // With a tiling of 3, u is (pi/2 - angle) * 3 / (2 pi) for an angle from -pi to pi, so it
        // can run from -0.75 to 2.25. The correction drops the whole part towards zero: 2.25
        // becomes 0.25 while -0.75 stays, hence the limits -1 and 1 below instead of 0 and 1.
        ZMBehavior *block = Mapping("Spherical Mapping", centre, Yx2DVector(3.0f, 1.0f));
        m_Graph->SetInput<BOOL>(block, kWrapCorrection, wrap);
        m_Graph->Frame({0});
        float smallest = 0, largest = 0;
        for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
            float u = 0, v = 0;
            m_Sphere->GetVertexTextureCoordinates(i, &u, &v);
            smallest = std::min(smallest, u);
            largest = std::max(largest, u);
        }
        if (wrap) {
            EXPECT_GT(smallest, -1.0f);
            EXPECT_LT(largest, 1.0f);
        } else {
            EXPECT_LT(smallest, 0.0f);
            EXPECT_GT(largest, 1.0f);
        }
    }
}

TEST_F(MappingBlocksTest, PlanarMappingProjectsAlongTheReferentialsZ) {
    // The cast gives both elements the same type, without which the type of the list could not be
    // deduced.
    for (ZM3dEntity *referential : {m_Referential, static_cast<ZM3dEntity *>(nullptr)}) {
        SCOPED_TRACE(referential ? "in the referential" : "in the world");
        ZMBehavior *block = Mapping("Planar Mapping", referential, Yx2DVector(0.5f, 1.5f));
        m_Graph->Frame({0});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
        ExpectCoordinates(Reference("planar", 0.5f, 1.5f, false, referential));
    }
}

TEST_F(MappingBlocksTest, PlanarMappingOnAClampedChannelKeepsTheFacesInsideAndFacingTheReferential) {
    ZMMaterial *clamped = NewMaterial("Clamped");
    clamped->SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
    ASSERT_EQ(m_Sphere->AddChannel(clamped), 0);
    // In front of the ball, its square a little narrower than the ball.
    m_Referential = m_Kit.MakeEntity("Front", YxVector(1.5f, 2, -5));
    // With a tiling of 0.6, u is 0.3 x + 0.5, which leaves [0, 1] once x passes 5/3 on either
    // side.
    ZMBehavior *block = Mapping("Planar Mapping", m_Referential, Yx2DVector(0.6f, 0.6f));
    m_Graph->SetInput(block, kChannel, 0);
    // The setting alone does not drop faces: the next test turns it on as well, with a texture
    // that wraps, and expects them all to stay.
    m_Graph->SetSetting<BOOL>(block, 0, TRUE);
    m_Graph->Frame({0});
    const std::vector<double> uvs = Reference("planar", 0.6f, 0.6f, false, m_Referential);
    ASSERT_EQ(uvs.size(), std::size_t(2 * m_Sphere->GetVertexCount()));

    // The rule: a face stays when its corners share no outcode bit and it
    // faces against the referential's z axis.
    YxVector axis(0, 0, 1);
    // Face normals are in the mesh's frame, so the axis is brought there from the referential
    // instead of turning every normal.
    m_Entity->InverseTransformVector(&axis, &axis, m_Referential);
    std::vector<WORD> expected;
    for (int face = 0; face < m_Sphere->GetFaceCount(); ++face) {
        int corners[3];
        m_Sphere->GetFaceVertexIndex(face, corners[0], corners[1], corners[2]);
        // Starts with all five outcode bits set, 0x10 to 0x100, and each corner clears those it
        // does not have. Three corners with u below 0 leave 0x10 and the face goes; if one of them
        // lies inside, the result is 0 and the face can stay.
        unsigned shared = 0x1F0;
        for (int corner : corners) {
            YxVector p;
            m_Sphere->GetVertexPosition(corner, &p);
            m_Entity->Transform(&p, &p, m_Referential);
            const double u = uvs[std::size_t(2 * corner)], v = uvs[std::size_t(2 * corner + 1)];
            shared &= (p.z < 0 ? 0x100u : 0) | (u < 0 ? 0x10u : 0) | (u > 1 ? 0x20u : 0) |
                      (v < 0 ? 0x40u : 0) | (v > 1 ? 0x80u : 0);
        }
        const YxVector &normal = m_Sphere->GetFaceNormal(face);
        if (shared == 0 && normal.x * axis.x + normal.y * axis.y + normal.z * axis.z < 0)
            expected.insert(expected.end(), {WORD(corners[0]), WORD(corners[1]), WORD(corners[2])});
    }
    // Some faces must stay and some must go, or the comparison would prove nothing about the
    // selection. The list holds three indices per face.
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), std::size_t(3 * m_Sphere->GetFaceCount()));
    // The channel keeps its faces by its own list of the mesh's vertices.
    const ZMMeshChannel *channel = m_Sphere->GetChannel(0);
    ASSERT_NE(channel->FaceIndices, nullptr);
    ASSERT_NE(channel->Vertices, nullptr);
    std::vector<WORD> kept;
    // FaceIndices counts within the channel's own vertex list: with Vertices {5, 9, 12}, a local 2
    // means mesh vertex 12. Order matters too, since the vectors are compared element by element.
    for (const WORD *local = channel->FaceIndices->Begin(); local != channel->FaceIndices->End(); ++local)
        kept.push_back((*channel->Vertices)[*local]);
    EXPECT_EQ(kept, expected);
}

TEST_F(MappingBlocksTest, PlanarMappingWithoutExclusionKeepsEveryFace) {
    ASSERT_EQ(m_Sphere->AddChannel(NewMaterial("Wrapped")), 0);
    ZMBehavior *block = Mapping("Planar Mapping", m_Referential, Yx2DVector(1.0f, 1.0f));
    m_Graph->SetInput(block, kChannel, 0);
    m_Graph->SetSetting<BOOL>(block, 0, TRUE);
    m_Graph->Frame({0});
    // A null list means that the channel has no face selection of its own.
    EXPECT_EQ(m_Sphere->GetChannel(0)->FaceIndices, nullptr) << "the texture wraps: nothing to leave out";
    ExpectCoordinates(Reference("planar", 1, 1, false, m_Referential), 0);
}

TEST_F(MappingBlocksTest, CopyMappingFromASmallerMeshCopiesOnlyItsCount) {
    ZMMesh *quad = m_Kit.MakeQuadMesh("Quad", 1);
    const float source[4][2] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    for (int i = 0; i < 4; ++i)
        quad->SetVertexTextureCoordinates(i, source[i][0], source[i][1]);
    // The 9 marks the vertices that the copy must not reach.
    for (int i = 0; i < m_Sphere->GetVertexCount(); ++i)
        m_Sphere->SetVertexTextureCoordinates(i, 9, 9);
    ZMBehavior *block = Graph("Copy Mapping", m_Sphere);
    // Copy Mapping has its own input layout, so ProjectionInput does not apply: the source mesh is
    // input 1 and the tiling input 3.
    m_Graph->SetObject(block, 1, quad);
    m_Graph->SetInput(block, 3, Yx2DVector(2.0f, 0.5f));
    EXPECT_EQ(m_Graph->Frame({0}), Fired{"Out"});
    for (int i = 0; i < m_Sphere->GetVertexCount(); ++i) {
        float u = 0, v = 0;
        m_Sphere->GetVertexTextureCoordinates(i, &u, &v);
        // Vertex 1 gets (2 * 0.3, 0.5 * 0.4) = (0.6, 0.2). The condition also keeps source from
        // being indexed past its four rows.
        EXPECT_FLOAT_EQ(u, i < 4 ? 2 * source[i][0] : 9.0f) << i;
        EXPECT_FLOAT_EQ(v, i < 4 ? 0.5f * source[i][1] : 9.0f) << i;
    }
}

TEST_F(MappingBlocksTest, TheMappingsRefuseAMissingTargetReferentialOrSource) {
    const std::pair<const char *, int> cases[] = {
        {"Spherical Mapping", ZMBR_TARGETERROR},
        {"Cylindrical Mapping", ZMBR_TARGETERROR},
        {"Planar Mapping", ZMBR_TARGETERROR},
        {"Copy Mapping", ZMBR_TARGETERROR},
    };
    for (const auto &[name, result] : cases) {
        ZMBehavior *block = Graph(name, nullptr);
        m_Graph->Frame({0});
        EXPECT_EQ(ZMBlockGraph::Result(block), result) << name;
    }
    ZMBehavior *cylinder = Graph("Cylindrical Mapping", m_Entity);
    m_Graph->Frame({0});
    EXPECT_EQ(ZMBlockGraph::Result(cylinder), ZMBR_TARGETERROR) << "no referential";
    ZMBehavior *copy = Graph("Copy Mapping", m_Sphere);
    m_Graph->Frame({0});
    EXPECT_EQ(ZMBlockGraph::Result(copy), ZMBR_PARAMETERERROR) << "no source mesh";
    ZMBehavior *channel = Mapping("Spherical Mapping", nullptr, Yx2DVector(1.0f, 1.0f));
    // The sphere has no channels in this test, so index 4 names none, and the block is still
    // expected to end with ZMBR_OK.
    m_Graph->SetInput(channel, kChannel, 4);
    m_Graph->Frame({0});
    EXPECT_EQ(ZMBlockGraph::Result(channel), ZMBR_OK) << "a channel the mesh lacks: nothing mapped";
}

} // namespace
