// "Texture Displace": moves each vertex by the colour of the texture under
// its texture coordinates, along its normal or as its height.

#include "blocks/meshes/Deformation_internal.h"
#include "blocks/meshes/Editing_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMScene.h"
#include "foundation/math/YxVector.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMPatchMesh.h"

#include <algorithm>
#include <cmath>

namespace Meshes {
namespace {

// Samples a 32-bit texture at each vertex's texture coordinates and turns the weighted sum of its
// channels into a displacement. TextureDisplace locks the pixels, ReadOptions gathers the inputs
// in the layout that matches the block's version, and Displace writes the vertices in place. The
// source rectangle is reduced to one Span per axis, from which PixelIndex finds the column and
// row. Normals are rebuilt afterwards from the moved vertices.
constexpr ZMDWORD kSecondVersion = 0x00020000;
constexpr ZMDWORD kThirdVersion = 0x00030000;

// What the block's version reads from its inputs.
struct DisplaceOptions {
    // Red, green, blue and alpha, as fractions.
    float scales[4] = {0, 0, 0, 0};
    Yx2DVector minCorner{0, 0};
    // IntoRange turns -1 into size - 1, so on a side of 256 pixels the default rectangle runs from
    // 0 to 255.
    Yx2DVector maxCorner{-1, -1};
    bool reset = false;
    bool rebuildNormals = true;
    // Stays false for versions below the third, which therefore always set the height.
    bool alongNormals = false;
};

DisplaceOptions ReadOptions(ZMBehavior *iBlock) {
    DisplaceOptions options;
    const ZMDWORD version = iBlock->GetVersion();
    // Index of the input holding the first corner: 5 after a texture and four scales, 3 in the
    // first version, which has one scale and a channel number.
    int corners = 5;
    if (version < kSecondVersion) {
        // One scale for the channel that input 2 names.
        const float scale = ReadInput(iBlock, 1, 0.2f);
        const int channel = ReadInput(iBlock, 2, 0);
        // Any other channel number leaves all four scales at 0. The first version never uses
        // alpha.
        if (channel >= 0 && channel < 3)
            options.scales[channel] = scale;
        corners = 3;
    } else {
        for (int c = 0; c < 4; ++c)
            options.scales[c] = ReadInput(iBlock, 1 + c, 0.2f);
    }
    options.minCorner = ReadInput(iBlock, corners, options.minCorner);
    options.maxCorner = ReadInput(iBlock, corners + 1, options.maxCorner);
    // The reset and normal inputs and the setting are read only from this version on; older blocks
    // keep the defaults.
    if (version >= kThirdVersion) {
        options.reset = ReadInput<BOOL>(iBlock, 7, FALSE);
        options.rebuildNormals = ReadInput<BOOL>(iBlock, 8, TRUE);
        options.alongNormals = ReadLocal<BOOL>(iBlock, 0, FALSE);
    }
    return options;
}

// The coordinate brought into [0, size] by whole sizes: in one step, as a
// corner read from a composition may be huge; a non-finite one counts as 0.
double IntoRange(float iCoordinate, int iSize) {
    if (!std::isfinite(iCoordinate))
        return 0;
    const double size = iSize;
    double c = iCoordinate;
    // With a size of 256, -300 gains 2 * 256 and becomes 212, and 600 loses 2 * 256 and becomes
    // 88. A coordinate equal to the size is kept, so that a rectangle can reach the far edge.
    if (c < 0)
        c += size * std::ceil(-c / size);
    else if (c > size)
        c -= size * std::ceil((c - size) / size);
    // Rounding with huge inputs can leave the result slightly outside the range.
    return std::clamp(c, 0.0, size);
}

// The origin and extent of the rectangle along one side of the texture.
struct Span {
    double origin;
    double extent;
};
Span SpanOf(float iMin, float iMax, int iSize) {
    const double lo = IntoRange(iMin, iSize), hi = IntoRange(iMax, iSize);
    return hi < lo ? Span{0, lo - hi} : Span{lo, hi - lo};
}

// The pixel index along a side for a texture coordinate, within the texture.
int PixelIndex(float iCoordinate, const Span &iSpan, int iSize) {
    // Only the fractional part counts, so the texture repeats: 1.25 and 0.25 give the same pixel,
    // and -0.25 acts as 0.75.
    const double fraction = std::isfinite(iCoordinate) ? iCoordinate - std::floor(iCoordinate) : 0;
    const double at = std::trunc(fraction * iSpan.extent + iSpan.origin);
    // The upper bound is needed: a tiny negative coordinate such as -1e-9 rounds to a fraction of
    // exactly 1, which on a full side of 256 gives 256, one past the last pixel.
    return int(std::clamp(at, 0.0, double(iSize - 1)));
}

// Puts back the vertices from the scene's initial state. Patch meshes, and meshes without a
// current scene or a stored state, are left as they are.
void ResetToInitial(const ZMBehaviorContext &iContext, ZMMesh *iMesh, bool iAlongNormals) {
    ZMStateChunk *initial = !ZMPatchMesh::Cast(iMesh) && iContext.CurrentScene
                                ? iContext.CurrentScene->GetObjectInitialValue(iMesh)
                                : nullptr;
    if (!initial)
        return;
    // The normals are rebuilt from the restored shape when the displacement will follow them;
    // otherwise it would follow those of the last displaced shape.
    iMesh->LoadVertices(initial);
    if (iAlongNormals)
        iMesh->BuildNormals();
}

struct Strided {
    unsigned char *data = nullptr;
    ZMDWORD stride = 0;
    // The stride counts bytes from one element to the next, so the pointer is advanced as bytes
    // before it is cast.
    template <class T> T &At(int iIndex) const {
        return *reinterpret_cast<T *>(data + std::size_t(iIndex) * stride);
    }
};

// Moves the vertices by the 32-bit ARGB pixels; false when the mesh lacks
// what that needs.
bool Displace(ZMMesh *iMesh, const ZMDWORD *iPixels, int iWidth, int iHeight,
              const DisplaceOptions &iOptions) {
    Strided uvs, positions, normals;
    uvs.data = static_cast<unsigned char *>(iMesh->GetTextureCoordinatesPtr(&uvs.stride, -1));
    positions.data = static_cast<unsigned char *>(iMesh->GetPositionsPtr(&positions.stride));
    normals.data = static_cast<unsigned char *>(iMesh->GetNormalsPtr(&normals.stride));
    // Normals are required only when the vertices move along them.
    if (!uvs.data || !positions.data || (iOptions.alongNormals && !normals.data))
        return false;
    const Span xSpan = SpanOf(iOptions.minCorner.x, iOptions.maxCorner.x, iWidth);
    const Span ySpan = SpanOf(iOptions.minCorner.y, iOptions.maxCorner.y, iHeight);
    const float *s = iOptions.scales;
    for (int i = 0; i < iMesh->GetVertexCount(); ++i) {
        const Yx2DVector &uv = uvs.At<Yx2DVector>(i);
        const int column = PixelIndex(uv.x, xSpan, iWidth), row = PixelIndex(uv.y, ySpan, iHeight);
        const ZMDWORD p = iPixels[std::size_t(row) * std::size_t(iWidth) + std::size_t(column)];
        // Channels count from 0 to 255, not as fractions: a red of 100 with a red scale of 0.2 and
        // the other scales at 0 moves the vertex by 20 units.
        const float d = float((p >> 16) & 0xFF) * s[0] + float((p >> 8) & 0xFF) * s[1] +
                        float(p & 0xFF) * s[2] + float(p >> 24) * s[3];
        YxVector &position = positions.At<YxVector>(i);
        // Along the normal the displacement is added, so repeated runs accumulate unless the mesh
        // is reset. As a height it replaces y, whatever y was before.
        if (iOptions.alongNormals)
            position += normals.At<YxVector>(i) * d;
        else
            position.y = d;
    }
    return true;
}

int TextureDisplace(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMMesh *mesh = TargetMesh(block);
    if (!mesh)
        return ZMBR_TARGETERROR;
    ZMTexture *texture = ZMTexture::Cast(block->GetInputParameterObject(0));
    YxImageDesc desc;
    // Displace reads each pixel as one 32-bit value, so other depths end the block here with the
    // mesh untouched.
    if (!texture || !texture->GetSystemTextureDesc(desc) || desc.BitsPerPixel != 32)
        return ZMBR_OK;
    ZMBitmapData &bitmap = texture->GetBitmapData();
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    const auto *pixels = reinterpret_cast<const ZMDWORD *>(bitmap.LockSurfacePtr());
    const DisplaceOptions options = ReadOptions(block);
    bool moved = false;
    if (pixels && width > 0 && height > 0 && mesh->GetVertexCount() > 0) {
        // Must precede Displace, which starts from the positions and normals the mesh holds at
        // that moment.
        if (options.reset)
            ResetToInitial(iContext, mesh, options.alongNormals);
        moved = Displace(mesh, pixels, width, height, options);
    }
    // No path returns between the lock and this line, so the surface is released even when nothing
    // moved.
    bitmap.ReleaseSurfacePtr();
    // Without any displacement the block ends before PassOn.
    if (!moved)
        return ZMBR_OK;
    // A prelit mesh is drawn with its stored colours, so only its face normals are renewed. Either
    // rebuild has to follow the displacement, because normals are derived from the positions.
    if (options.rebuildNormals && mesh->GetLitMode() == YX_PRELITMESH)
        mesh->BuildFaceNormals();
    else if (options.rebuildNormals)
        mesh->BuildNormals();
    mesh->VertexMove();
    PassOn(block);
    return ZMBR_OK;
}

// ReadOptions reads these inputs by number, so their order is fixed: texture 0, scales 1 to 4,
// corners 5 and 6, then the two flags. The setting is read as local 0.
ZMERROR CreateTextureDisplacePrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Texture Displace",
                          {"In"},
                          {"Out"},
                          {{kInput, "Texture", GUID_TEXTURE},
                           {kInput, "Red Scale", GUID_PERCENTAGE, "20"},
                           {kInput, "Green Scale", GUID_PERCENTAGE, "20"},
                           {kInput, "Blue Scale", GUID_PERCENTAGE, "20"},
                           {kInput, "Alpha Scale", GUID_PERCENTAGE, "20"},
                           {kInput, "Min Texture Source Rectangle", GUID_2DVECTOR, "0,0"},
                           {kInput, "Max Texture Source Rectangle", GUID_2DVECTOR, "-1,-1"},
                           {kInput, "Reset Mesh", GUID_BOOL, "FALSE"},
                           {kInput, "Normal Recalculation", GUID_BOOL, "TRUE"},
                           {kSetting, "3D Displacement", GUID_BOOL, "TRUE"}},
                          0x00040000,
                          TextureDisplace},
                         oPrototype);
}

} // namespace

// Declares the third version, the one from which ReadOptions takes the full set of inputs.
ZMObjectDeclaration *TextureDisplaceDeclaration() {
    return DeclareDeformer({"Texture Displace", ZMGUID(0x32145678, 0x32145678),
                            "Displaces the vertices of the mesh, according to the luminosity of the texture "
                            "mapped to this vertex.",
                            "Mesh Modifications/Local Deformation", ZMCID_3DOBJECT,
                            CreateTextureDisplacePrototype, kThirdVersion},
                           true);
}

} // namespace Meshes
