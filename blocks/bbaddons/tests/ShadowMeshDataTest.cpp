// The shadow data of a mesh against a brute-force search: every face's
// neighbour across each edge is the other face holding the same two
// positions; the facing follows the light; deferred and oversized meshes.

#include "BBAddonsFixture.h"
#include "blocks/bbaddons/ZMShadowMeshData.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/persistence/file/ZMFile.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

namespace {

// Steps through the position stream by the byte stride the mesh reports, so it works whether or
// not positions are tightly packed. The index is not range-checked. The result is a copy, so it
// stays valid when the mesh changes later.
YxVector Position(ZMMesh *iMesh, int iVertex) {
    ZMDWORD stride = 0;
    const auto *positions = static_cast<const BYTE *>(iMesh->GetPositionsPtr(&stride));
    return *reinterpret_cast<const YxVector *>(positions + iVertex * stride);
}

// Compares exactly, with no tolerance: two positions are one only when their floats are equal. A
// NaN component makes a position differ even from itself.
bool Same(const YxVector &a, const YxVector &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The last other face (in face order) holding the edge's two positions; 0xFFFF for none.
WORD BruteNeighbour(ZMMesh *iMesh, int iFace, int iEdge) {
    // Slow on purpose: it goes over every face and compares positions instead of indices, so it
    // shares no shortcut with the data it checks.
    int v[3];
    iMesh->GetFaceVertexIndex(iFace, v[0], v[1], v[2]);
    const YxVector a = Position(iMesh, v[iEdge]);
    // The modulo closes the triangle: edge 2 runs from corner 2 back to corner 0.
    const YxVector b = Position(iMesh, v[(iEdge + 1) % 3]);
    WORD found = ZM_SHADOW_NONEIGHBOUR;
    for (int g = 0; g < iMesh->GetFaceCount(); ++g) {
        // A face holds its own edges, so without this skip it would be found as its own neighbour
        // and no border would show.
        if (g == iFace)
            continue;
        int w[3];
        iMesh->GetFaceVertexIndex(g, w[0], w[1], w[2]);
        for (int k = 0; k < 3; ++k) {
            const YxVector c = Position(iMesh, w[k]);
            const YxVector d = Position(iMesh, w[(k + 1) % 3]);
            // Both directions count. Two faces wound the same way run along their shared edge in
            // opposite directions, while faces wound differently run along it in the same one.
            if ((Same(a, c) && Same(b, d)) || (Same(a, d) && Same(b, c)))
                found = WORD(g);
        }
    }
    return found;
}

// Lists three entries per face in face order, so comparing two lists also compares which edge each
// neighbour belongs to.
std::vector<WORD> Neighbours(const ZMShadowMeshData &iData) {
    std::vector<WORD> neighbours;
    for (int f = 0; f < iData.m_Faces.Size(); ++f)
        for (WORD n : iData.m_Faces[f].neighbour)
            neighbours.push_back(n);
    return neighbours;
}

class ShadowMeshData : public ::testing::Test {
protected:
    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}}};
    const YxBbox m_Unit{YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f)};
};

TEST_F(ShadowMeshData, NeighboursAreTheFacesSharingEachEdgesPositions) {
    struct Case {
        const char *name;
        ZMMesh *mesh;
        bool closed;
    };
    // The first two meshes are cubes that differ in how corners are stored; the quad adds edges
    // with no second face.
    const Case cases[] = {{"8 shared corners", MakeSharedCornerCube(m_Kit, "Shared"), true},
                          {"24 face corners", m_Kit.MakeBoxMesh("Separate", m_Unit), true},
                          {"open quad", m_Kit.MakeQuadMesh("Quad", 1), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZMShadowMeshData data;
        // Build returns 1 when the data is ready. The assertion stops here otherwise, because the
        // loop below indexes m_Faces.
        ASSERT_EQ(data.Build(c.mesh), 1);
        ASSERT_EQ(data.m_Faces.Size(), c.mesh->GetFaceCount());
        EXPECT_EQ(data.m_VertexCount, c.mesh->GetVertexCount());
        int borders = 0;
        for (int f = 0; f < c.mesh->GetFaceCount(); ++f) {
            // Until ComputeFacing has run for a light, a freshly built face counts as lit.
            EXPECT_EQ(data.m_Faces[f].facing, ZM_SHADOW_LIT);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(data.m_Faces[f].neighbour[k], BruteNeighbour(c.mesh, f, k)) << f << " " << k;
                borders += data.m_Faces[f].neighbour[k] == ZM_SHADOW_NONEIGHBOUR;
            }
        }
        // A closed mesh has a neighbour on each edge. The quad's two triangles have 6 edge slots,
        // of which 2 are the shared diagonal, leaving 4 borders.
        EXPECT_EQ(borders, c.closed ? 0 : 4);
        // The position stored before any light is given differs even from itself, so it cannot be
        // taken for a light whose facing is already computed.
        EXPECT_TRUE(ZMShadowLightDiffers(data.m_LightPosition, data.m_LightPosition)) << "the unset light";
    }
}

TEST_F(ShadowMeshData, SeparateFaceCornersWeldToTheSharedCornersNeighbours) {
    ZMShadowMeshData shared;
    ZMShadowMeshData separate;
    ASSERT_EQ(shared.Build(MakeSharedCornerCube(m_Kit, "Shared")), 1);
    ASSERT_EQ(separate.Build(m_Kit.MakeBoxMesh("Separate", m_Unit)), 1);
    // The lists can only match if corners are joined by position, since the separate mesh shares
    // no vertex between its sides. It also relies on both builders listing faces and their corners
    // in the same order.
    EXPECT_EQ(Neighbours(separate), Neighbours(shared));
}

TEST_F(ShadowMeshData, ALightOnPlusXFacesOnlyThePlusXSide) {
    ZMMesh *cube = MakeSharedCornerCube(m_Kit, "Shared");
    ZMShadowMeshData data;
    ASSERT_EQ(data.Build(cube), 1);
    // The light lies beyond the plane x = 0.5 but between the planes of the other sides (y = 0 and
    // z = 0 are within +-0.5), so it is in front of one side only.
    const YxVector light(10, 0, 0);
    data.ComputeFacing(cube, light);
    // ComputeFacing also stores the light it worked with, which lets a caller skip the work while
    // the light stays put.
    EXPECT_FALSE(ZMShadowLightDiffers(data.m_LightPosition, light));
    ZMDWORD stride = 0;
    const auto *normals = static_cast<const BYTE *>(cube->GetFaceNormalsPtr(&stride));
    int lit = 0;
    for (int f = 0; f < cube->GetFaceCount(); ++f) {
        const YxVector &n = *reinterpret_cast<const YxVector *>(normals + f * stride);
        // The normals of an axis-aligned cube have x of 1, 0 or -1, so 0.5 picks out the +x side.
        // Its two triangles give the count of 2 below.
        EXPECT_EQ(data.m_Faces[f].facing, n.x > 0.5f ? ZM_SHADOW_LIT : ZM_SHADOW_UNLIT) << f;
        lit += data.m_Faces[f].facing == ZM_SHADOW_LIT;
    }
    EXPECT_EQ(lit, 2);
}

TEST_F(ShadowMeshData, ANaNLightTurnsEveryFaceAway) {
    ZMMesh *cube = MakeSharedCornerCube(m_Kit, "Shared");
    ZMShadowMeshData data;
    ASSERT_EQ(data.Build(cube), 1);
    const float nan = std::nanf("");
    // One NaN component is enough: it spreads through the plane distance, and no ordered
    // comparison with NaN holds.
    data.ComputeFacing(cube, YxVector(nan, 0, 0));
    for (int f = 0; f < data.m_Faces.Size(); ++f)
        EXPECT_EQ(data.m_Faces[f].facing, ZM_SHADOW_UNLIT) << f;
    // Even the same NaN light counts as changed, so such a light is never taken as already
    // handled.
    EXPECT_TRUE(ZMShadowLightDiffers(data.m_LightPosition, YxVector(nan, 0, 0)));
}

TEST_F(ShadowMeshData, ProceduralPositionsAreBuiltOnTheSecondTry) {
    ZMMesh *cube = MakeSharedCornerCube(m_Kit, "Procedural");
    cube->SetFlags(cube->GetFlags() | YXMESH_PROCEDURALPOS);
    ZMShadowMeshData data;
    // The first call only defers: it returns 0 and leaves the stored counts untouched. The second
    // succeeds although nothing in the mesh has changed in between.
    EXPECT_EQ(data.Build(cube), 0);
    EXPECT_EQ(data.m_FaceCount, 0) << "the counts differ, so the next frame builds it";
    EXPECT_EQ(data.Build(cube), 1);
    EXPECT_EQ(data.m_FaceCount, 12);
}

// Its volume's 16-bit indices would wrap: such a mesh casts nothing, and is not tried every frame.
TEST_F(ShadowMeshData, AMeshBeyondSixteenBitVolumeIndicesIsKeptEmpty) {
    auto *mesh = static_cast<ZMMesh *>(m_Kit.Context().CreateObject(ZMCID_MESH, "Large"));
    // One vertex above the limit. The single face uses vertices 0 to 2, so it is the vertex count
    // that decides, not the indices in use.
    mesh->SetVertexCount(ZM_SHADOW_MAXVERTICES + 1);
    mesh->SetFaceCount(1);
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    ZMShadowMeshData data;
    EXPECT_EQ(data.Build(mesh), 0);
    EXPECT_FALSE(data.IsUsable());
    // Unlike the deferred case, the counts are stored although nothing was built. They then match
    // the mesh, and a check by counts finds no reason to build again.
    EXPECT_EQ(data.m_VertexCount, mesh->GetVertexCount());
    EXPECT_EQ(data.m_FaceCount, 1);
}

// The weld bucket of a NaN or huge position is INT_MIN masked, never an undefined conversion.
TEST_F(ShadowMeshData, NonFinitePositionsWeldOnlyWithThemselves) {
    auto *mesh = static_cast<ZMMesh *>(m_Kit.Context().CreateObject(ZMCID_MESH, "Odd"));
    const float nan = std::nanf("");
    // 3e38 is still finite, but close to the largest float, about 3.4e38. Corners 0 and 3 are
    // written alike and differ only because of their NaN.
    const YxVector corners[4] = {YxVector(nan, 0, 0), YxVector(3e38f, 3e38f, 0), YxVector(0, 1, 0),
                                 YxVector(nan, 0, 0)};
    mesh->SetVertexCount(4);
    for (int i = 0; i < 4; ++i)
        mesh->SetVertexPosition(i, &corners[i]);
    mesh->SetFaceCount(2);
    mesh->SetFaceVertexIndex(0, 0, 1, 2);
    // Face 0 has the edges 0-1, 1-2, 2-0 and face 1 has 3-2, 2-1, 1-3, so the shared pair is edge
    // 1 of both.
    mesh->SetFaceVertexIndex(1, 3, 2, 1);
    ZMShadowMeshData data;
    ASSERT_EQ(data.Build(mesh), 1);
    // NaN never equals NaN: vertices 0 and 3 stay apart, the faces share the edge 1-2 only.
    EXPECT_EQ(data.m_Faces[0].neighbour[1], 1);
    // If vertices 0 and 3 were joined, edge 0-1 would meet edge 1-3 of face 1, and the next
    // expectation would fail.
    EXPECT_EQ(data.m_Faces[1].neighbour[1], 0);
    EXPECT_EQ(data.m_Faces[0].neighbour[0], ZM_SHADOW_NONEIGHBOUR);
}

TEST_F(ShadowMeshData, TheCasterAttributeGivesEachMeshItsDataUntilItGoes) {
    ZMMesh *first = MakeSharedCornerCube(m_Kit, "First");
    ZMMesh *second = m_Kit.MakeBoxMesh("Second", m_Unit);
    ZM3dEntity *caster = MakeObject3D(m_Kit, "Caster", first);
    caster->AddMesh(second);
    const int casterType = AttributeType(m_Kit, "Shadow Stencil Caster");
    const int dataType = AttributeType(m_Kit, "SSCMesh");
    // Both meshes are already on the entity, so setting this one attribute has to reach each of
    // them. No frame runs before the check.
    caster->SetAttribute(casterType);
    for (ZMMesh *mesh : {first, second}) {
        ASSERT_TRUE(mesh->HasAttribute(dataType)) << mesh->GetName();
        ZMShadowMeshData *data = nullptr;
        // The attribute's value is itself a pointer, so GetValue is given the address of one to
        // fill in.
        static_cast<ZMParameter *>(mesh->GetAttributeParameter(dataType))->GetValue(&data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_FaceCount, 12);
    }
    // Taking the attribute off the entity clears both meshes again; a data pointer read above must
    // not be used after this.
    caster->RemoveAttribute(casterType);
    EXPECT_FALSE(first->HasAttribute(dataType));
    EXPECT_FALSE(second->HasAttribute(dataType));
}

// Each data is freed once (the sanitized build sees a double free or a leak).
TEST_F(ShadowMeshData, TheModuleExitFreesTheDataOfEveryCarrier) {
    ZM3dEntity *caster = MakeObject3D(m_Kit, "Caster", MakeSharedCornerCube(m_Kit, "First"));
    caster->AddMesh(m_Kit.MakeBoxMesh("Second", m_Unit));
    caster->SetAttribute(AttributeType(m_Kit, "Shadow Stencil Caster"));
    // The caster attribute is still set here, so the exit itself has to clean up the meshes, which
    // outlive the module.
    m_Kit.ExitModules();
    // A negative type means the name is no longer registered.
    EXPECT_LT(AttributeType(m_Kit, "SSCMesh"), 0);
    EXPECT_EQ(caster->GetMesh(0)->GetAttributeCount(), 0);
}

// Returns null when the mesh lacks the attribute or when its parameter is of another class, since
// the cast yields null for both. The caller gets a borrowed pointer and must not delete it.
ZMShadowMeshData *DataOf(ZMMesh *iMesh, int iType) {
    auto *value = dynamic_cast<ZMParameter *>(iMesh->GetAttributeParameter(iType));
    ZMShadowMeshData *data = nullptr;
    if (value)
        value->GetValue(&data);
    return data;
}

// The address is run-time data: a loaded mesh gets data of its own, never the saved one.
TEST_F(ShadowMeshData, ASavedCompositionHoldsNoMeshDataAddress) {
    ZMMesh *mesh = MakeSharedCornerCube(m_Kit, "Cube");
    ZM3dEntity *caster = MakeObject3D(m_Kit, "Caster", mesh);
    caster->SetAttribute(AttributeType(m_Kit, "Shadow Stencil Caster"));
    const int dataType = AttributeType(m_Kit, "SSCMesh");
    // Kept to compare with what the loaded mesh holds; the original mesh stays alive meanwhile, so
    // the two addresses cannot coincide by reuse.
    ZMShadowMeshData *original = DataOf(mesh, dataType);
    ASSERT_NE(original, nullptr);

    ScratchFolder folder;
    const std::string path = folder / "casters.zmo";
    ZMFile *save = m_Kit.Context().CreateZMFile();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->StartSave(path.c_str(), 0), ZMERR_OK);
    EXPECT_EQ(save->SaveObject(caster, 0), ZMERR_OK);
    EXPECT_EQ(save->EndSave(), ZMERR_OK);
    // The saving file object is deleted before the same path is opened for loading.
    m_Kit.Context().DeleteZMFile(save);

    ZMFile *load = m_Kit.Context().CreateZMFile();
    ZMObjectArray loaded;
    EXPECT_EQ(load->LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
    m_Kit.Context().DeleteZMFile(load);
    int meshes = 0;
    for (int i = 0; i < loaded.Size(); ++i) {
        // The loaded list holds other objects besides the mesh, and the cast filters those out.
        auto *copy = dynamic_cast<ZMMesh *>(m_Kit.Context().GetObject(loaded.GetIdAtPosition(i)));
        if (!copy || copy == mesh)
            continue;
        ++meshes;
        ZMShadowMeshData *data = DataOf(copy, dataType);
        // Also holds when the loaded mesh has no data at all; only if there is some must it be
        // complete.
        EXPECT_NE(data, original);
        if (data) {
            EXPECT_EQ(data->m_FaceCount, 12) << "built for the loaded mesh";
        }
    }
    // Without this count the loop could find no mesh and pass without checking anything.
    EXPECT_EQ(meshes, 1);
}

} // namespace
