/*
 * Checks the operations that read meshes, materials, textures, sprites and sprite texts. The
 * fixture builds one small mesh with two materials, and the tests pass the objects by id and
 * compare what comes out with the data put in or with the object's own getters. Outputs are often
 * filled with a marker first, which separates an operation that wrote 0 from one that wrote
 * nothing. Some operations leave the output alone when the object is missing, others write an id
 * of 0, and the tests fix which is which.
 */
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMObjectArrays.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/math/YxColor.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite.h"
#include "render/entities/ZMSpriteText.h"
#include "render/meshes/ZMMesh.h"

#include <cstring>

namespace {

// A value that no expected result contains, so finding it in an output means that the output was
// not touched.
constexpr float kKept = -77.0f;

// Lets boxes and colours be compared as plain lists. The value must hold at least iCount floats in
// a row, as nothing here checks its size.
std::vector<float> FloatsOf(const void *iValue, int iCount) {
    std::vector<float> floats(iCount);
    std::memcpy(floats.data(), iValue, iCount * sizeof(float));
    return floats;
}

class MeshOperationsTest : public ParamOpTest {
protected:
    MeshOperationsTest() {
        m_Mesh = Make<ZMMesh>(ZMCID_MESH, "Mesh");
        m_Red = Make<ZMMaterial>(ZMCID_MATERIAL, "Red");
        m_Blue = Make<ZMMaterial>(ZMCID_MATERIAL, "Blue");
        // The counts are set before the data they make room for; the same holds for the weights
        // and the faces below.
        m_Mesh->SetVertexCount(3);
        const YxVector positions[3] = {YxVector(0, 0, 0), YxVector(2, 0, 0), YxVector(0, 3, -1)};
        for (int i = 0; i < 3; ++i) {
            m_Mesh->SetVertexPosition(i, &positions[i]);
            m_Mesh->SetVertexTextureCoordinates(i, 0.25f * i, 1.0f - 0.5f * i);
        }
        // The colour is packed as alpha, red, green, blue: 0x80 is alpha 128, 0xFF red 255, 0x40
        // green 64 and 0x20 blue 32. The expected colour lists them as red, green, blue, alpha.
        m_Mesh->SetVertexColor(1, 0x80FF4020);
        m_Mesh->SetVertexSpecularColor(2, 0xFF00FF00);
        m_Mesh->SetVertexWeightsCount(3);
        m_Mesh->SetVertexWeight(2, 0.75f);
        m_Mesh->SetFaceCount(2);
        m_Mesh->SetFaceVertexIndex(0, 0, 1, 2);
        // The same triangle as face 0 with its vertices in reverse order, so the two faces can be
        // told apart by their indices.
        m_Mesh->SetFaceVertexIndex(1, 2, 1, 0);
        m_Mesh->SetFaceMaterial(0, m_Red);
        m_Mesh->SetFaceMaterial(1, m_Blue);
        // Comes last because the normals depend on both the positions and the faces.
        m_Mesh->BuildNormals();
    }
    ZMParameterLocal *Index(int iIndex) { return Source(GUID_INT, iIndex); }
    // The first floats of the result of (mesh, index), its output first holding kKept.
    std::vector<float> Indexed(ZMGUID iOperation, ZMGUID iResult, int iIndex, int iCount) {
        // Four floats cover the largest result read this way, a colour.
        std::vector<float> kept(4, kKept);
        ZMParameterOperation *operation = NewOperation(iOperation, iResult, GUID_MESH, GUID_INT);
        EXPECT_NE(operation->GetOperationFunction(), nullptr);
        // Fills the output before the run, so that an index outside the mesh can be seen to leave
        // it as it was.
        operation->GetOutParameter()->SetValue(kept.data());
        operation->GetInParameter1()->SetDirectSource(IdOf(m_Mesh));
        operation->GetInParameter2()->SetDirectSource(Index(iIndex));
        return ResultFloats(operation, iCount);
    }

    ZMMesh *m_Mesh = nullptr;
    ZMMaterial *m_Red = nullptr;
    ZMMaterial *m_Blue = nullptr;
};

TEST_F(MeshOperationsTest, VerticesAndFacesByIndex) {
    YxVector normal;
    m_Mesh->GetVertexNormal(1, &normal);
    const YxVector &faceNormal = m_Mesh->GetFaceNormal(1);
    // The face indices arrive as the floats of a vector, so face 1 is expected as {2, 1, 0}. The
    // normals are taken from the mesh itself, which checks that they are passed on and not how
    // they are computed.
    const struct {
        ZMGUID operation, result;
        int index;
        std::vector<float> expected;
    } cases[] = {
        {ZM_OP_GETVERTEXPOSITION, GUID_VECTOR, 2, {0, 3, -1}},
        {ZM_OP_GETVERTEXNORMAL, GUID_VECTOR, 1, {normal.x, normal.y, normal.z}},
        {ZM_OP_GETVERTEXUVS, GUID_2DVECTOR, 1, {0.25f, 0.5f}},
        {ZM_OP_GETVERTEXWEIGHT, GUID_FLOAT, 2, {0.75f}},
        {ZM_OP_GETVERTEXCOLOR, GUID_COLOR, 1, {1.0f, 64 / 255.0f, 32 / 255.0f, 128 / 255.0f}},
        {ZM_OP_GETVERTEXSPECULARCOLOR, GUID_COLOR, 2, {0, 1, 0, 1}},
        {ZM_OP_GETFACENORMAL, GUID_VECTOR, 1, {faceNormal.x, faceNormal.y, faceNormal.z}},
        {ZM_OP_GETFACEVERTEXINDICES, GUID_VECTOR, 1, {2, 1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Manager()->OperationGuidToName(c.operation));
        int count = int(c.expected.size());
        std::vector<float> read = Indexed(c.operation, c.result, c.index, count);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(read[i], c.expected[i], 1e-6f) << i;
        // Indices come from compositions: outside the mesh nothing is read.
        for (int outside :
             {-1, c.operation == ZM_OP_GETFACENORMAL || c.operation == ZM_OP_GETFACEVERTEXINDICES ? 2 : 3})
            EXPECT_EQ(Indexed(c.operation, c.result, outside, count), std::vector<float>(count, kKept))
                << outside;
    }
    // Rules out a zero normal, with which the face normal row would prove little.
    EXPECT_GT(faceNormal.Magnitude(), 0.5f);
}

TEST_F(MeshOperationsTest, CountsBoxesAndMaterials) {
    // Added before the counts are read, which is why one channel is expected. The returned index
    // is compared again further down.
    int channel = m_Mesh->AddChannel(m_Blue);
    // The 9 expected for the rendered vertices equals the last argument given to Run, the value
    // the output starts with, so this row expects nothing to be written.
    const struct {
        ZMGUID operation;
        int expected;
    } counts[] = {
        {ZM_OP_GETVERTEXCOUNT, 3},
        {ZM_OP_GETFACECOUNT, 2},
        {ZM_OP_GETMATERIALCOUNT, 2},
        {ZM_OP_GETCHANNELCOUNT, 1},
        {ZM_OP_GETPMRENDEREDVERTICESCOUNT, 9},
    };
    for (const auto &c : counts)
        EXPECT_EQ(Run<int>(c.operation, GUID_INT, GUID_MESH, IdOf(m_Mesh), GUID_NONE, nullptr, 9), c.expected)
            << Manager()->OperationGuidToName(c.operation);
    // Without a mesh the count keeps its starting value and does not become 0.
    EXPECT_EQ(Run<int>(ZM_OP_GETVERTEXCOUNT, GUID_INT, GUID_MESH, nullptr, GUID_NONE, nullptr, 9), 9);
    EXPECT_EQ(
        Run<int>(ZM_OP_GETCHANNELBYMATERIAL, GUID_INT, GUID_MESH, IdOf(m_Mesh), GUID_MATERIAL, IdOf(m_Blue)),
        channel);
    EXPECT_EQ(
        Run<int>(ZM_OP_GETCHANNELBYMATERIAL, GUID_INT, GUID_MESH, IdOf(m_Mesh), GUID_MATERIAL, nullptr, 9), 9)
        << "both objects are needed";

    YxBbox box = Run<YxBbox>(ZM_OP_GETBOUNDINGBOX, GUID_BOX, GUID_MESH, IdOf(m_Mesh));
    // The box lists its upper corner first. The vertices (0, 0, 0), (2, 0, 0) and (0, 3, -1) give
    // the maximum (2, 3, 0) and the minimum (0, 0, -1).
    EXPECT_EQ(FloatsOf(&box, 6), (std::vector<float>{2, 3, 0, 0, 0, -1}));

    // Starts the output at 99, so a 0 in the checks below was really written and is not a
    // leftover.
    auto id = [this](ZMGUID iOperation, int iIndex) {
        return Run<ZM_ID>(iOperation, GUID_MATERIAL, GUID_MESH, IdOf(m_Mesh), GUID_INT, Index(iIndex),
                          ZM_ID(99));
    };
    EXPECT_EQ(id(ZM_OP_GETFACEMATERIAL, 1), m_Blue->GetID());
    EXPECT_EQ(id(ZM_OP_GETFACEMATERIAL, 2), 0u) << "a face outside the mesh finds none";
    // The order of the materials is asked from the mesh, so the test does not depend on which one
    // was added first.
    EXPECT_EQ(id(ZM_OP_GETMATERIAL, 1), m_Mesh->GetMaterial(1)->GetID());
    EXPECT_EQ(id(ZM_OP_GETMATERIAL, 2), 0u);
    EXPECT_EQ(id(ZM_OP_GETMATERIAL, -1), 0u);

    // First run without a mesh, to get hold of the array that the output keeps. The same pointer
    // is then read after each later run.
    ZMParameterOperation *list = NewOperation(ZM_OP_GETMATERIALLIST, GUID_OBJECTARRAY, GUID_MESH, GUID_NONE);
    XObjectArray *out = Result<XObjectArray *>(list);
    // Gives the array spare room and a stale entry, so the next run has to replace both the
    // contents and the storage.
    out->Reserve(100);
    out->PushBack(12345);
    list->GetInParameter1()->SetDirectSource(IdOf(m_Mesh));
    list->DoOperation();
    EXPECT_EQ(std::vector<ZM_ID>(out->Begin(), out->End()),
              (std::vector<ZM_ID>{m_Mesh->GetMaterial(0)->GetID(), m_Mesh->GetMaterial(1)->GetID()}));
    EXPECT_EQ(out->Capacity(), 2) << "the old storage is freed first";
    list->GetInParameter1()->SetDirectSource(IdOf(nullptr));
    list->DoOperation();
    // The two ids of the previous run are still there, so an empty source does not clear the list.
    EXPECT_EQ(out->Size(), 2) << "without a mesh nothing is written";
}

TEST_F(MeshOperationsTest, MaterialsTexturesAndSprites) {
    m_Red->SetDiffuse(YxColor(1, 0, 0, 0.5f));
    m_Red->SetAmbient(YxColor(0.1f, 0.2f, 0.3f, 1));
    m_Red->SetSpecular(YxColor(0.4f, 0.5f, 0.6f, 1));
    m_Red->SetEmissive(YxColor(0.7f, 0.8f, 0.9f, 1));
    m_Red->SetPower(12);
    // The specular colour is compared with the very numbers that were set, the other three with
    // what the material's getters return.
    const struct {
        ZMGUID operation;
        YxColor expected;
    } colors[] = {{ZM_OP_GETDIFFUSECOLOR, m_Red->GetDiffuse()},
                  {ZM_OP_GETAMBIENTCOLOR, m_Red->GetAmbient()},
                  {ZM_OP_GETSPECULARCOLOR, YxColor(0.4f, 0.5f, 0.6f, 1)},
                  {ZM_OP_GETEMISSIVECOLOR, m_Red->GetEmissive()}};
    for (const auto &c : colors) {
        YxColor read = Run<YxColor>(c.operation, GUID_COLOR, GUID_MATERIAL, IdOf(m_Red));
        EXPECT_EQ(FloatsOf(&read, 4), FloatsOf(&c.expected, 4))
            << Manager()->OperationGuidToName(c.operation);
    }
    YxColor diffuse = m_Red->GetDiffuse();
    // Ties the getter back to the colour set above within a tolerance; otherwise a getter and an
    // operation that were wrong in the same way would agree.
    EXPECT_NEAR(diffuse.r, 1.0f, 1e-2f);
    EXPECT_FLOAT_EQ(Run<float>(ZM_OP_GETSPECULARCOLORPOWER, GUID_FLOAT, GUID_MATERIAL, IdOf(m_Red)), 12.0f);

    auto *texture = Make<ZMTexture>(ZMCID_TEXTURE, "Texture");
    texture->Create(32, 16, 32, 0);
    texture->Create(32, 16, 32, 1);
    // Selects a slot other than 0, so that the current slot cannot be mistaken for a default.
    texture->GetBitmapData().SetCurrentSlot(1);
    m_Red->SetTexture(texture);
    // The last row passes a material where a texture is expected. The object has the wrong class,
    // so the output must keep its 9.
    const struct {
        ZMGUID operation, type;
        ZMObject *object;
        int expected;
    } integers[] = {
        {ZM_OP_GETWIDTH, GUID_TEXTURE, texture, 32},    {ZM_OP_GETHEIGHT, GUID_TEXTURE, texture, 16},
        {ZM_OP_GETSLOTCOUNT, GUID_TEXTURE, texture, 2}, {ZM_OP_GETCURRENT, GUID_TEXTURE, texture, 1},
        {ZM_OP_GETWIDTH, GUID_TEXTURE, m_Red, 9},
    };
    for (const auto &c : integers)
        EXPECT_EQ(Run<int>(c.operation, GUID_INT, c.type, IdOf(c.object), GUID_NONE, nullptr, 9), c.expected)
            << Manager()->OperationGuidToName(c.operation);
    EXPECT_EQ(Run<ZM_ID>(ZM_OP_GETTEXTURE, GUID_TEXTURE, GUID_MATERIAL, IdOf(m_Red)), texture->GetID());
    // A material without a texture writes 0 over the starting 7, unlike a missing object in the
    // counts, which leaves the output alone.
    EXPECT_EQ(
        Run<ZM_ID>(ZM_OP_GETTEXTURE, GUID_TEXTURE, GUID_MATERIAL, IdOf(m_Blue), GUID_NONE, nullptr, ZM_ID(7)),
        0u);

    auto *sprite = Make<ZMSprite>(ZMCID_SPRITE, "Sprite");
    sprite->Create(8, 8, 32, 0);
    sprite->Create(8, 8, 32, 1);
    sprite->Create(8, 8, 32, 2);
    // Slot 2 of three slots, so the count and the current index give different numbers.
    sprite->SetCurrentSlot(2);
    EXPECT_EQ(Run<int>(ZM_OP_GETSLOTCOUNT, GUID_INT, GUID_SPRITE, IdOf(sprite)), 3);
    EXPECT_EQ(Run<int>(ZM_OP_GETCURRENT, GUID_INT, GUID_SPRITE, IdOf(sprite)), 2);
}

TEST_F(MeshOperationsTest, SpriteTextsGiveTheirTextWithItsTerminator) {
    auto *text = Make<ZMSpriteText>(ZMCID_SPRITETEXT, "Label");
    ZMParameterOperation *operation = NewOperation(ZM_OP_GETTEXT, GUID_STRING, GUID_SPRITETEXT, GUID_NONE);
    // Puts a known text in the output, which must survive the run without a sprite text.
    operation->GetOutParameter()->SetStringValue("kept");
    operation->GetInParameter1()->SetDirectSource(IdOf(nullptr));
    operation->DoOperation();
    EXPECT_STREQ(static_cast<const char *>(operation->GetOutParameter()->GetReadDataPtr()), "kept");
    operation->GetInParameter1()->SetDirectSource(IdOf(text));
    // Set after the source is connected: the text is fetched when the operation runs.
    text->SetText("Score: 12");
    operation->DoOperation();
    EXPECT_STREQ(static_cast<const char *>(operation->GetOutParameter()->GetReadDataPtr()), "Score: 12");
    // Nine characters and the terminating zero. The size also shows that the longer text replaced
    // "kept" in full.
    EXPECT_EQ(operation->GetOutParameter()->GetDataSize(), 10);
}

} // namespace
