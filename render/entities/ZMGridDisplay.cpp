// The grid's display for authoring: a mesh of the grid's top square and a
// thin frame down its four sides, a textured material on the square that
// shows every layer's values in its type's colour, two texels a cell, and a
// wireframe material on the frame.
#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/math/YxColor.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMGrid.h"
#include "render/entities/ZMGridManager.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the two base vertices at each corner slightly apart, so that the frame's triangles are
// slivers which the wireframe material draws as near-single lines.
constexpr float kFrameInset = 0.0001f;
constexpr int kVertexCount = 12;
constexpr int kFaceCount = 10;
// Faces 2 to 5 rise from the base to a top corner, such as {5, 9, 1} up to (0, 1, l). Faces 6 to 9
// run along the base, such as {4, 5, 9} beside x = 0.
const int kFaces[kFaceCount][3] = {{0, 1, 2}, {0, 2, 3}, {5, 9, 1},  {6, 10, 2}, {7, 11, 3},
                                   {4, 8, 0}, {4, 5, 9}, {5, 6, 10}, {6, 7, 11}, {7, 4, 8}};
// Faces 0 and 1 are the top square, the others the frame.
constexpr int kFirstFrameFace = 2;
constexpr ZMDWORD kBlackSpecular = 0xFF000000;
// The display objects are the grid's own: never listed or saved.
constexpr ZMDWORD kDisplayObjectFlags = ZM_OBJECT_NOTTOBELISTEDANDSAVED;
// The "Linker" values 0 to 3 reach full colour.
constexpr int kLinkerScale = 85;

// The texture side for a number of cells: a power of two of at least two
// texels a cell.
int TextureSide(int iCells) {
    // 20 cells need 40 texels and get 64. The texels left over are kept off the square by the
    // texture coordinates set in BuildDisplayObjects.
    return iCells <= 8 ? 16 : iCells <= 16 ? 32 : iCells <= 32 ? 64 : iCells <= 64 ? 128 : 256;
}

std::string DisplayName(const char *iGrid, const char *iSuffix) {
    return std::string(iGrid ? iGrid : "") + iSuffix;
}

// A cell is one unit wide and the box one unit high. Vertices 0 to 3 go round the top square in
// the order in which BuildDisplayObjects gives them texture coordinates, so the two must change
// together.
void BuildShape(ZMMesh *ioMesh, float iWidth, float iLength, float iOpacity) {
    const float w = iWidth, l = iLength, e = kFrameInset;
    const YxVector vertices[kVertexCount] = {{0, 1, 0}, {0, 1, l},     {w, 1, l},     {w, 1, 0},
                                             {0, 0, e}, {e, 0, l},     {w, 0, l - e}, {w - e, 0, 0},
                                             {e, 0, 0}, {0, 0, l - e}, {w - e, 0, l}, {w, 0, e}};
    ioMesh->SetVertexCount(kVertexCount);
    ioMesh->SetLitMode(YX_PRELITMESH);
    for (int i = 0; i < kVertexCount; ++i) {
        ioMesh->SetVertexPosition(i, &vertices[i]);
        // The top is white so that it does not tint the texture's layer colours.
        ioMesh->SetVertexColor(i, i < 4 ? YxColorFromFloats(1.0f, 1.0f, 1.0f, iOpacity)
                                        : YxColorFromFloats(1.0f, 0.5f, 0.1f, iOpacity));
        ioMesh->SetVertexSpecularColor(i, kBlackSpecular);
    }
    ioMesh->SetFaceCount(kFaceCount);
    for (int f = 0; f < kFaceCount; ++f)
        ioMesh->SetFaceVertexIndex(f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
}

void SetUpCellMaterial(ZMMaterial *ioMaterial, float iOpacity) {
    ioMaterial->EnableAlphaBlend(TRUE);
    // The blended square leaves no depth behind, so it does not hide what is drawn after it.
    ioMaterial->EnableZWrite(FALSE);
    ioMaterial->SetSourceBlend(YXBLEND_SRCALPHA);
    ioMaterial->SetDestBlend(YXBLEND_INVSRCALPHA);
    ioMaterial->SetTwoSided(TRUE);
    ioMaterial->SetDiffuse(YxColor(1.0f, 1.0f, 1.0f, iOpacity));
    // Nearest filtering keeps the border between two cells sharp instead of blending their
    // colours.
    ioMaterial->SetTextureMagMode(YXTEXTUREFILTER_NEAREST);
    ioMaterial->SetTextureMinMode(YXTEXTUREFILTER_NEAREST);
    ioMaterial->SetTextureBlendMode(YXTEXTUREBLEND_MODULATEALPHA);
}

void SetUpFrameMaterial(ZMMaterial *ioMaterial) {
    ioMaterial->SetFillMode(YXFILL_WIREFRAME);
    ioMaterial->SetTwoSided(TRUE);
    ioMaterial->SetDiffuse(YxColor(1.0f, 1.0f, 1.0f, 1.0f));
}

// One colour channel of a cell: the products truncated, the sum clamped.
DWORD Channel(long long iSum) {
    // Without the clamp a sum such as 300 would spill into the neighbouring channel when the texel
    // is packed; a negative sum gives 0.
    return static_cast<DWORD>(std::clamp(iSum, 0LL, 255LL));
}

} // namespace

// An existing display is only made current again: the opacity counts when the mesh is first built.
void ZMGrid::ConstructMeshTexture(float iOpacity) {
    if (m_DisplayMesh) {
        SetCurrentMesh(m_DisplayMesh, TRUE);
        return;
    }
    if (m_Context)
        BuildDisplayObjects(iOpacity);
}

void ZMGrid::BuildDisplayObjects(float iOpacity) {
    ZMMesh *mesh =
        static_cast<ZMMesh *>(m_Context->CreateObject(ZMCID_MESH, DisplayName(GetName(), " mesh").c_str()));
    if (!mesh)
        return;
    // Stored at once, because this field is how ConstructMeshTexture and DestroyMeshTexture find
    // the display; the other objects are reached through the mesh.
    m_DisplayMesh = mesh;
    BuildShape(mesh, static_cast<float>(m_Width), static_cast<float>(m_Length), iOpacity);

    ZMMaterial *cells = static_cast<ZMMaterial *>(
        m_Context->CreateObject(ZMCID_MATERIAL, DisplayName(GetName(), " material").c_str()));
    ZMMaterial *frame = static_cast<ZMMaterial *>(
        m_Context->CreateObject(ZMCID_MATERIAL, DisplayName(GetName(), " material2").c_str()));
    ZMTexture *texture = static_cast<ZMTexture *>(
        m_Context->CreateObject(ZMCID_TEXTURE, DisplayName(GetName(), " texture").c_str()));
    if (!cells || !frame || !texture)
        return;
    SetUpCellMaterial(cells, iOpacity);
    SetUpFrameMaterial(frame);
    // DestroyMeshTexture gets both materials back from these faces, so face 0 must keep the cell
    // material and kFirstFrameFace the frame's.
    for (int f = 0; f < kFaceCount; ++f)
        mesh->SetFaceMaterial(f, f < kFirstFrameFace ? cells : frame);

    const int textureWidth = TextureSide(m_Width), textureLength = TextureSide(m_Length);
    texture->Create(textureWidth, textureLength, 32, 0);
    // The texels are painted as 32-bit values, while the video copy has 16 bits and no alpha; the
    // opacity therefore comes from the vertices and the material.
    texture->GetBitmapData().SetDesiredVideoFormat(_16_BGR565);
    // Stops the square at the last painted texel: 20 cells on a side of 64 give 40 / 64 = 0.625.
    const float u = 2.0f * m_Width / textureWidth, v = 2.0f * m_Length / textureLength;
    mesh->SetVertexTextureCoordinates(0, 0.0f, 0.0f);
    mesh->SetVertexTextureCoordinates(1, 0.0f, v);
    mesh->SetVertexTextureCoordinates(2, u, v);
    mesh->SetVertexTextureCoordinates(3, u, 0.0f);

    // PaintCells uses the manager without testing it, so this test has to come first.
    if (!ZMGetGridManager(m_Context))
        return;
    PaintCells(texture);
    texture->GetBitmapData().ReleaseSurfacePtr();
    ZMLevel *level = m_Context->GetCurrentLevel();
    for (ZMBeObject *object : {static_cast<ZMBeObject *>(mesh), static_cast<ZMBeObject *>(cells),
                               static_cast<ZMBeObject *>(frame), static_cast<ZMBeObject *>(texture)}) {
        object->ModifyObjectFlags(kDisplayObjectFlags, 0);
        if (level)
            level->AddObject(object);
    }
    cells->SetTexture(texture);
    mesh->SetTransparent(TRUE);
    AddMesh(mesh);
    SetCurrentMesh(mesh, TRUE);
}

void ZMGrid::PaintCells(ZMTexture *iTexture) {
    ZMGridManagerBase *manager = ZMGetGridManager(m_Context);
    const int layerCount = m_Layers.Size();
    std::vector<ZMLayer *> layers(layerCount);
    std::vector<YxColor> colors(layerCount);
    std::vector<int> scales(layerCount, 1);
    for (int i = 0; i < layerCount; ++i) {
        layers[i] = GetLayerByIndex(i);
        if (!layers[i])
            continue;
        layers[i]->SetDisplayUpToDate();
        const int type = layers[i]->GetType();
        // A hidden layer is not given its type's colour; its entry stays as constructed.
        if (layers[i]->IsVisible())
            manager->GetLayerTypeColor(type, &colors[i]);
        if (manager->GetLayerTypeGuid(type) == GRIDMANAGER_LINKER_GUID)
            scales[i] = kLinkerScale;
    }
    DWORD *texels = reinterpret_cast<DWORD *>(iTexture->GetBitmapData().LockSurfacePtr(0));
    if (!texels)
        return;
    // The width serves as the row stride counted in texels, which fits the 32 bits a texel asked
    // for in Create.
    const int pitch = iTexture->GetBitmapData().GetWidth();
    for (int y = 0; y < m_Length; ++y)
        for (int x = 0; x < m_Width; ++x) {
            long long red = 0, green = 0, blue = 0;
            for (int i = 0; i < layerCount; ++i) {
                if (!layers[i])
                    continue;
                ZMSquare value = 0;
                layers[i]->GetValue(x, y, &value);
                // A "Linker" value of 3 becomes 255, full colour where the channel is 1.0; 4
                // becomes 340 and is clamped in Channel. Other types keep a scale of 1, so 100 at
                // 0.5 adds 50.
                const double v = static_cast<double>(value) * scales[i];
                red += static_cast<long long>(v * colors[i].r);
                green += static_cast<long long>(v * colors[i].g);
                blue += static_cast<long long>(v * colors[i].b);
            }
            const DWORD texel = 0xFF000000 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
            // The cell fills a block of two by two texels. With a pitch of 32, cell (3, 1) starts
            // at 2 * 1 * 32 + 6 = 70 and fills 70, 71, 102 and 103.
            DWORD *row = texels + 2 * y * pitch + 2 * x;
            row[0] = row[1] = row[pitch] = row[pitch + 1] = texel;
        }
}

ZMERROR ZMGrid::DestroyMeshTexture() {
    if (!m_Context)
        return ZMERR_OK;
    // While the context is clearing everything, nothing is destroyed here and the nonzero flag
    // itself is returned as the result.
    if (m_Context->IsInClearAll())
        return static_cast<ZMERROR>(m_Context->IsInClearAll());
    ZMMesh *mesh = m_DisplayMesh;
    if (!mesh)
        return ZMERR_OK;
    // Cleared before the objects go, so the grid does not keep a pointer to a destroyed mesh.
    m_DisplayMesh = nullptr;
    // The materials are read from the mesh, and the texture from its material, while their holders
    // still exist; hence the order of destruction below.
    ZMMaterial *cells = mesh->GetFaceMaterial(0);
    ZMMaterial *frame = mesh->GetFaceMaterial(kFirstFrameFace);
    if (ZMTexture *texture = cells ? cells->GetTexture(0) : nullptr)
        m_Context->DestroyObject(texture);
    if (cells)
        m_Context->DestroyObject(cells);
    if (frame)
        m_Context->DestroyObject(frame);
    // The mesh goes last: its result is the answer.
    return m_Context->DestroyObject(mesh);
}
