// What the generator does with its results: one packed texture per object,
// the static "LM" copies, the drawing over the receivers each frame and the
// results kept in a state chunk.

#include "blocks/bbaddons/ZMLightmapGenerator.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr YX_PIXELFORMAT kLightmapVideoFormat = YX_PIXELFORMAT(2);
// Positions (clipped), colours and one texture coordinate set.
constexpr DWORD kVertexFlags = YXVD_POSITIONS | YXVD_CLIP | YXVD_COLORS | YXVD_TEXCOORDS1;
// Positions, colours and texture coordinates lie interleaved in ZMLightmapVertex, so the same step
// of one whole vertex leads from each of them to the next.
constexpr int kVertexStride = int(sizeof(ZMLightmapVertex));
constexpr int kDepthRow = 3;
constexpr int kDepthColumn = 2;
// Multiplies one term of the projection matrix while the lightmaps are blended. The triangles
// drawn coincide with the receiver's own faces, and the slight change of depth keeps the two from
// competing for the same depth values.
constexpr float kDepthScale = 1.0001f;
constexpr int kVertexWords = int(sizeof(ZMLightmapVertex) / 4);

// Smallest power of two not below the value, or 0 for zero and negative values. A power of two
// comes back unchanged.
int PowerOfTwoAbove(int iValue) {
    if (iValue <= 0)
        return 0;
    // Starting from the lowest set bit saves doublings and can't overshoot: 12 starts at 4 and
    // goes 8, 16, while 64 starts at 64 and skips the loop.
    int side = iValue & -iValue;
    while (side < iValue)
        side *= 2;
    return side;
}

struct Size {
    int w;
    int h;
};

// A missing texture counts as 0 x 0, so it adds nothing to the packed area and sorts behind the
// textures that have texels.
Size SizeOf(ZMTexture *iTexture) {
    if (!iTexture)
        return {0, 0};
    const ZMBitmapData &bitmap = iTexture->GetBitmapData();
    return {bitmap.GetWidth(), bitmap.GetHeight()};
}

uint32_t *Pixels(ZMTexture *iTexture) {
    return reinterpret_cast<uint32_t *>(iTexture->GetBitmapData().LockSurfacePtr(-1));
}

// The texture made w x h again with the top-left part of its old pixels.
void Crop(ZMTexture *ioTexture, int iWidth, int iHeight) {
    const Size old = SizeOf(ioTexture);
    const uint32_t *source = Pixels(ioTexture);
    // The pixels are copied aside because Create replaces the surface they lie in. Texels outside
    // the old picture stay 0, and so does the whole copy if the old surface can't be locked. Rows
    // are copied one at a time since the old and new widths differ.
    std::vector<uint32_t> kept(size_t(iWidth) * size_t(iHeight), 0);
    if (source)
        for (int y = 0; y < std::min(iHeight, old.h); ++y)
            std::memcpy(&kept[size_t(y) * size_t(iWidth)], source + size_t(y) * size_t(old.w),
                        size_t(std::min(iWidth, old.w)) * 4);
    ioTexture->GetBitmapData().ReleaseSurfacePtr();
    if (!ioTexture->Create(iWidth, iHeight, 32, 0))
        return;
    if (uint32_t *target = Pixels(ioTexture))
        std::memcpy(target, kept.data(), kept.size() * 4);
    ioTexture->GetBitmapData().ReleaseSurfacePtr();
}

// The Windows C runtime's rand, on a seed of its own.
int NextColourValue(uint32_t &ioSeed) {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. Seed 1 becomes 2745024,
    // whose bits 16 to 30 give 41. The result lies between 0 and 32767.
    ioSeed = ioSeed * 214013u + 2531011u;
    return int((ioSeed >> 16) & 0x7FFF);
}

std::string NameOf(const ZMObject *iObject) {
    const char *name = iObject->GetName();
    return name ? name : "";
}

} // namespace

// Puts a created object into the current level and, when another scene than the level's own is
// running, into that scene too. Without a current level, or for an object that is no scene object,
// it does nothing.
void ZMLightmapGenerator::AddToComposition(ZMObject *iObject) {
    ZMLevel *level = m_Context->GetCurrentLevel();
    auto *object = dynamic_cast<ZMSceneObject *>(iObject);
    if (!level || !object)
        return;
    level->AddObject(object);
    ZMScene *scene = level->GetCurrentScene();
    if (scene && scene != level->GetLevelScene())
        scene->AddObject(object);
}

// Joins the textures of one object into a single square, then cuts the square down to the powers
// of two really used. Patches are placed widest first at open corners kept on a stack. Those that
// find no place keep their own texture and follow the combined patch in the list. An object with
// one patch has nothing to join, and its texture only enters the composition.
void ZMLightmapGenerator::PackObjectTextures(ZMLightmapObject &ioEntry) {
    auto &patches = ioEntry.patches;
    if (patches.size() == 1)
        AddToComposition(patches[0]->texture);
    if (patches.size() <= 1)
        return;
    int area = 0;
    int maxWidth = 0;
    for (const auto &patch : patches) {
        const Size size = SizeOf(patch->texture);
        area += size.w * size.h;
        maxWidth = std::max(maxWidth, size.w);
    }
    // The square root is truncated, so the side can come out one step too small: an area of 4097
    // gives 64, whose square is 4096, and the check below doubles it to 128.
    int side = PowerOfTwoAbove(int(std::sqrt(double(area))));
    if (side * side < area)
        side *= 2;
    // The widest patch must fit across the square, even where the total area would allow a smaller
    // side.
    const int m = side > maxWidth ? side : maxWidth;

    ZMContext *context = m_Context;
    ZMObject *receiver = context->GetObject(ioEntry.object);
    const std::string name = "LightMap " + (receiver ? NameOf(receiver) : std::string());
    auto *texture = static_cast<ZMTexture *>(context->CreateObject(ZMCID_TEXTURE, name.c_str()));
    // Up to here the patches are untouched, so a failure to create or lock the square leaves the
    // object with its separate textures.
    if (!texture || !texture->Create(m, m, 32, 0))
        return;
    uint32_t *target = Pixels(texture);
    if (!target)
        return;
    std::fill(target, target + size_t(m) * size_t(m), 0u);
    AddToComposition(texture);

    // Equal sort values keep their group order.
    std::stable_sort(patches.begin(), patches.end(), [](const auto &a, const auto &b) {
        const Size sa = SizeOf(a->texture);
        const Size sb = SizeOf(b->texture);
        // Width decides and height breaks ties as long as heights stay below 256: 64 x 32 gives
        // 16416 and goes before 32 x 64 with 8256. A patch placed under another is then never
        // wider than it, so columns don't run into their right neighbour.
        return sa.w * 256 + sa.h > sb.w * 256 + sb.h;
    });
    auto combined = std::make_unique<ZMLightmapPatch>();
    combined->texture = texture;
    // Top-left corners still open, used as a stack. With a side of 128, a first patch of 64 x 64
    // leaves (64, 0) and then (0, 64), so the second goes below it and the third to its right.
    std::vector<std::pair<int, int>> free{{0, 0}};
    int usedW = 0;
    int usedH = 0;
    size_t next = 0;
    while (!free.empty() && next < patches.size()) {
        const auto [x, y] = free.back();
        free.pop_back();
        ZMLightmapPatch &patch = *patches[next];
        const Size size = SizeOf(patch.texture);
        // The corner is given up for good, but next stays as it is, so the same patch is tried at
        // the corner now on top. When no corner is left, the loop ends and the remaining patches
        // stay unpacked.
        if (x + size.w > m || y + size.h > m)
            continue;
        usedW = std::max(usedW, x + size.w);
        usedH = std::max(usedH, y + size.h);
        if (const uint32_t *source = Pixels(patch.texture)) {
            for (int row = 0; row < size.h; ++row)
                std::memcpy(target + size_t(y + row) * size_t(m) + size_t(x),
                            source + size_t(row) * size_t(size.w), size_t(size.w) * 4);
            patch.texture->GetBitmapData().ReleaseSurfacePtr();
        }
        // Must be taken before this patch's vertices are appended: it is the number of vertices
        // already there, which turns the patch's own indices into indices of the combined list.
        const auto offset = uint16_t(combined->vertices.size());
        for (uint16_t index : patch.indices)
            combined->indices.push_back(uint16_t(index + offset));
        combined->faceNumbers.insert(combined->faceNumbers.end(), patch.faceNumbers.begin(),
                                     patch.faceNumbers.end());
        for (ZMLightmapVertex vertex : patch.vertices) {
            // Moves the coordinates from the patch's texture to its place in the square. For a
            // patch 64 wide at x = 64 in a square of 128, u = 0.5 becomes 0.25 + 0.5 = 0.75.
            vertex.u = vertex.u * float(size.w) / float(m) + float(x) / float(m);
            vertex.v = vertex.v * float(size.h) / float(m) + float(y) / float(m);
            combined->vertices.push_back(vertex);
        }
        // The current corner is already off the stack, so this is the leftmost of the others, or
        // the full side if there are none. The space to the right is opened only when it starts
        // left of them all; otherwise it would reach into a column that already has its own
        // corner.
        int minX = m;
        for (const auto &position : free)
            minX = std::min(minX, position.first);
        if (x + size.w < m && x + size.w < minX)
            free.emplace_back(x + size.w, y);
        // Pushed last and therefore tried first, so a column is filled downwards before the
        // packing moves right.
        if (y + size.h < m)
            free.emplace_back(x, y + size.h);
        ++next;
    }
    texture->GetBitmapData().ReleaseSurfacePtr();
    int width = m;
    // With a side of 128 and 60 columns used, the texture is cut to 64 and each u is doubled, so
    // that it still meets the same texel.
    const int shrunkWidth = PowerOfTwoAbove(usedW);
    if (shrunkWidth < m) {
        Crop(texture, shrunkWidth, m);
        for (ZMLightmapVertex &vertex : combined->vertices)
            vertex.u *= float(m) / float(shrunkWidth);
        width = shrunkWidth;
    }
    const int shrunkHeight = PowerOfTwoAbove(usedH);
    if (shrunkHeight < m) {
        // Uses the width left by the first cut. Passing the old side here would widen the texture
        // again and spoil the u values just adjusted.
        Crop(texture, width, shrunkHeight);
        for (ZMLightmapVertex &vertex : combined->vertices)
            vertex.v *= float(m) / float(shrunkHeight);
    }
    texture->GetBitmapData().ReleaseSurfacePtr();
    texture->GetBitmapData().SetDesiredVideoFormat(kLightmapVideoFormat);

    std::vector<std::unique_ptr<ZMLightmapPatch>> list;
    list.push_back(std::move(combined));
    for (size_t i = 0; i < patches.size(); ++i) {
        // Patches were placed strictly in sorted order, so those before next are exactly the ones
        // copied into the square. Their own textures are no longer needed; the others are still
        // drawn from and join the composition.
        if (i < next) {
            DestroyTexture(patches[i]->texture, 3);
            continue;
        }
        AddToComposition(patches[i]->texture);
        list.push_back(std::move(patches[i]));
    }
    patches = std::move(list);
}

void ZMLightmapGenerator::BuildStaticObjects(ZMContext *iContext) {
    for (const auto &entry : m_Results) {
        // Results hold object identifiers, not pointers, so a receiver deleted since the
        // computation is simply skipped here.
        auto *source = dynamic_cast<ZM3dEntity *>(iContext->GetObject(entry->object));
        if (!source || !source->GetCurrentMesh() || entry->patches.empty())
            continue;
        size_t vertices = 0;
        for (const auto &patch : entry->patches)
            vertices += patch->vertices.size();
        // Beyond 16-bit face indices the copy could not address its vertices.
        if (vertices > size_t(ZM_LIGHTMAP_MAXSTATICVERTICES))
            continue;
        BuildStaticObject(iContext, *entry, source);
    }
}

// Builds a separate mesh with the receiver's geometry and materials, and lays the lightmap over it
// as an extra material channel. Vertices are written patch by patch, so a mesh vertex used by
// several patches is repeated, each copy with its own lightmap coordinates.
void ZMLightmapGenerator::BuildStaticObject(ZMContext *iContext, const ZMLightmapObject &iEntry,
                                            ZM3dEntity *iSource) {
    const std::string name = "LM " + NameOf(iSource);
    auto *object = static_cast<ZM3dEntity *>(iContext->CreateObject(ZMCID_3DOBJECT, name.c_str()));
    auto *mesh = static_cast<ZMMesh *>(iContext->CreateObject(ZMCID_MESH, (name + " Mesh").c_str()));
    auto *material =
        static_cast<ZMMaterial *>(iContext->CreateObject(ZMCID_MATERIAL, (name + " Material").c_str()));
    if (!object || !mesh || !material)
        return;
    AddToComposition(object);
    AddToComposition(mesh);
    AddToComposition(material);
    object->SetCurrentMesh(mesh, TRUE);
    object->SetWorldMatrix(iSource->GetWorldMatrix(), FALSE);
    object->SetParent(iSource->GetParent(), TRUE);
    // The single channel has one material and so one texture, that of the first patch. After
    // PackObjectTextures this is the combined one.
    material->SetTexture(iEntry.patches[0]->texture);

    ZMMesh *from = iSource->GetCurrentMesh();
    // A prelit mesh carries its lighting in vertex colours, so these are copied; for other meshes
    // the normals are copied instead, as they are lit when rendered.
    const bool prelit = from->GetLitMode() == YX_PRELITMESH;
    if (prelit)
        mesh->SetLitMode(YX_PRELITMESH);
    int vertexCount = 0;
    int indexCount = 0;
    for (const auto &patch : iEntry.patches) {
        vertexCount += int(patch->vertices.size());
        indexCount += int(patch->indices.size());
    }
    mesh->SetVertexCount(vertexCount);
    mesh->SetFaceCount(indexCount / 3);
    int v = 0;
    for (const auto &patch : iEntry.patches)
        for (const ZMLightmapVertex &vertex : patch->vertices) {
            // Geometry comes from the source mesh through sourceVertex, not from the patch's own
            // x, y and z, which serve the drawing over the receiver.
            YxVector value;
            from->GetVertexPosition(vertex.sourceVertex, &value);
            mesh->SetVertexPosition(v, &value);
            if (prelit) {
                mesh->SetVertexColor(v, from->GetVertexColor(vertex.sourceVertex));
                mesh->SetVertexSpecularColor(v, from->GetVertexSpecularColor(vertex.sourceVertex));
            } else {
                from->GetVertexNormal(vertex.sourceVertex, &value);
                mesh->SetVertexNormal(v, &value);
            }
            float u = 0;
            float t = 0;
            // Channel -1 stands for the mesh's own coordinates, which the original materials need.
            // The lightmap coordinates go to channel 0 further down.
            from->GetVertexTextureCoordinates(vertex.sourceVertex, &u, &t, -1);
            mesh->SetVertexTextureCoordinates(v, u, t, -1);
            ++v;
        }
    int face = 0;
    int offset = 0;
    for (const auto &patch : iEntry.patches) {
        for (size_t k = 0; k + 2 < patch->indices.size(); k += 3, ++face) {
            mesh->SetFaceVertexIndex(face, uint16_t(patch->indices[k] + offset),
                                     uint16_t(patch->indices[k + 1] + offset),
                                     uint16_t(patch->indices[k + 2] + offset));
            // Faces without a recorded number get no material. This is the case for all faces of
            // results read by LoadResults, since the face numbers aren't saved.
            const size_t number = k / 3;
            if (number < patch->faceNumbers.size())
                mesh->SetFaceMaterial(face, from->GetFaceMaterial(patch->faceNumbers[number]));
        }
        // Added after the patch's faces are written, so each patch is shifted by the vertices of
        // those before it: with 4 vertices in the first, index 0 of the second becomes 4.
        offset += int(patch->vertices.size());
    }
    mesh->AddChannel(material, FALSE);
    mesh->ActivateChannel(0, TRUE);
    // With these factors the result is the picture below times the lightmap's colour, so a texel
    // of one half halves the surface's brightness and white leaves it alone. The channel is unlit,
    // or lighting would be applied to the lightmap as well.
    mesh->SetChannelSourceBlend(0, YXBLEND_ZERO);
    mesh->SetChannelDestBlend(0, YXBLEND_SRCCOLOR);
    mesh->LitChannel(0, FALSE);
    // Channel 0 exists only after AddChannel, hence this second pass. It has to walk patches and
    // vertices in the same order as the first, because v is the only link between them.
    v = 0;
    for (const auto &patch : iEntry.patches)
        for (const ZMLightmapVertex &vertex : patch->vertices)
            mesh->SetVertexTextureCoordinates(v++, vertex.u, vertex.v, 0);
    mesh->BuildFaceNormals();
}

void ZMLightmapGenerator::AttachDrawing() {
    for (const auto &entry : m_Results)
        if (auto *object = dynamic_cast<ZMRenderObject *>(m_Context->GetObject(entry->object)))
            object->AttachPostRenderCallBack(ZMLightmapPostRender, this, TRUE, TRUE);
}

// The callback and argument must be the same pair AttachDrawing gave. Receivers are found through
// the current results, so call this while their entries still exist.
void ZMLightmapGenerator::DetachDrawing() {
    for (const auto &entry : m_Results)
        if (auto *object = dynamic_cast<ZMRenderObject *>(m_Context->GetObject(entry->object)))
            object->DetachPostRenderCallBack(ZMLightmapPostRender, this);
}

void ZMLightmapPostRender(ZMRenderContext *iRenderContext, ZMRenderObject *iObject, void *iGenerator) {
    if (iGenerator)
        static_cast<ZMLightmapGenerator *>(iGenerator)->DrawResults(iRenderContext, iObject);
}

// Runs after one receiver has been rendered and draws the patches of its entry on top. Normally
// they multiply the picture by the lightmap; with m_ShowPolygons set they replace it with one flat
// colour per patch.
void ZMLightmapGenerator::DrawResults(ZMRenderContext *iRenderContext, ZMRenderObject *iObject) {
    auto *render = dynamic_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    if (!render)
        return;
    render->SetState(YXRENDERSTATE_ZWRITEENABLE, 0);
    render->SetState(YXRENDERSTATE_CULLMODE, YXCULL_CCW);
    if (m_ShowPolygons) {
        render->SetState(YXRENDERSTATE_SRCBLEND, YXBLEND_ONE);
        render->SetState(YXRENDERSTATE_DESTBLEND, YXBLEND_ZERO);
        render->SetState(YXRENDERSTATE_ALPHABLENDENABLE, 0);
        // Restarting the sequence for each receiver gives its patches the same colours in every
        // frame.
        m_ColourSeed = 1;
    } else {
        render->SetState(YXRENDERSTATE_ALPHABLENDENABLE, 1);
        render->SetState(YXRENDERSTATE_SRCBLEND, YXBLEND_ZERO);
        render->SetState(YXRENDERSTATE_DESTBLEND, YXBLEND_SRCCOLOR);
    }
    const YxMatrix saved = render->GetProjectionTransformationMatrix();
    if (!m_ShowPolygons) {
        YxMatrix projection = saved;
        projection[kDepthRow][kDepthColumn] *= kDepthScale;
        render->SetProjectionTransformationMatrix(projection);
    }
    for (size_t i = 0; i < m_Results.size();) {
        ZMObject *object = m_Context->GetObject(m_Results[i]->object);
        if (!object) {
            // Entries whose object is gone are removed during the search. The index isn't
            // advanced, as the next entry moves into this place. The search stops at the drawn
            // receiver, so later entries wait for another call.
            for (auto &patch : m_Results[i]->patches)
                DestroyTexture(patch->texture, 1);
            m_Results.erase(m_Results.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (object == iObject) {
            DrawEntry(iRenderContext, *m_Results[i]);
            break;
        }
        ++i;
    }
    if (!m_ShowPolygons) {
        // The projection goes back to the saved matrix itself rather than being divided by the
        // scale, so no rounding builds up from frame to frame.
        render->SetProjectionTransformationMatrix(saved);
        render->SetState(YXRENDERSTATE_ZWRITEENABLE, 1);
        render->SetState(YXRENDERSTATE_ALPHABLENDENABLE, 0);
    } else
        render->SetState(YXRENDERSTATE_ZWRITEENABLE, 1);
}

void ZMLightmapGenerator::DrawEntry(ZMRenderContext *iRenderContext, ZMLightmapObject &ioEntry) {
    auto *render = static_cast<ZM2_3D::ZMRenderContext *>(iRenderContext);
    for (auto &patch : ioEntry.patches) {
        if (patch->vertices.empty())
            continue;
        const int count = int(patch->vertices.size());
        YxPrimitiveData *data = render->GetDrawPrimitiveStructure(kVertexFlags, count);
        if (!data)
            return;
        ZMLightmapVertex *first = patch->vertices.data();
        data->VertexCount = count;
        // The structure points straight into the patch's vertices instead of receiving copies, so
        // colours filled in afterwards are seen by the draw call.
        data->Positions = {&first->x, kVertexStride};
        data->Colors = {&first->colour, kVertexStride};
        data->SpecularColors = {&first->specular, kVertexStride};
        const YxStridedData colours = {&first->colour, kVertexStride};
        auto *indices = reinterpret_cast<WORD *>(patch->indices.data());
        const int indexCount = int(patch->indices.size());
        if (m_ShowPolygons) {
            // The order of the three calls fixes the colours. The first patch gets 41, 18467 and
            // 6334, that is blue near 0, green about 0.56 and red about 0.19.
            const float blue = float(NextColourValue(m_ColourSeed)) / 32767.0f;
            const float green = float(NextColourValue(m_ColourSeed)) / 32767.0f;
            const float red = float(NextColourValue(m_ColourSeed)) / 32767.0f;
            const uint32_t colour = YxColorFromFloats(red, green, blue, 1.0f);
            YxFillStridedStructure(count, colours, 4, &colour);
            render->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, indexCount, data);
            // Puts back the default vertex colour, so the random one doesn't stay in the results
            // or get saved with them.
            const uint32_t white = 0xFFFFFFFF;
            YxFillStridedStructure(count, colours, 4, &white);
            continue;
        }
        data->TexCoords[0] = {&first->u, kVertexStride};
        // Each fill gives one colour to the whole patch, so the first vertex stands for all, and
        // the vertices are rewritten only when the opacity has changed.
        if (first->colour != m_Opacity)
            YxFillStridedStructure(count, colours, 4, &m_Opacity);
        if (patch->texture)
            patch->texture->SetAsCurrent(render, FALSE, 0);
        render->SetState(YXRENDERSTATE_ALPHABLENDENABLE, 1);
        render->SetTextureStageState(YXTSS_BLENDMODE, YXTEXTUREBLEND_MODULATE, 0);
        // With linear filtering, wrapping would mix in texels from the opposite edge of the
        // texture at its borders.
        render->SetTextureStageState(YXTSS_ADDRESS, YXTEXTURE_ADDRESSCLAMP, 0);
        render->SetTextureStageState(YXTSS_MAGFILTER, YXTEXTUREFILTER_LINEAR, 0);
        render->SetTextureStageState(YXTSS_MINFILTER, YXTEXTUREFILTER_LINEAR, 0);
        render->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, indices, indexCount, data);
    }
}

void ZMLightmapGenerator::SetTexturesPrivate(BOOL iOn) {
    for (const auto &entry : m_Results)
        for (const auto &patch : entry->patches)
            if (patch->texture)
                patch->texture->ModifyObjectFlags(iOn ? ZMDWORD(ZM_OBJECT_PRIVATE) : 0u,
                                                  iOn ? 0u : ZMDWORD(ZM_OBJECT_PRIVATE));
}

// Writes the object count, then for each object its identifier and patch count, and for each patch
// its texture, indices and vertices, both preceded by their count. ReadResults takes them in
// exactly this order, so the two must change together.
void ZMLightmapGenerator::SaveResults(ZMStateChunk *iChunk) {
    if (!iChunk)
        return;
    iChunk->StartWrite();
    iChunk->WriteIdentifier(ZM_LIGHTMAP_CHUNK_IDENTIFIER);
    iChunk->WriteInt(int(m_Results.size()));
    for (const auto &entry : m_Results) {
        iChunk->WriteObjectID(entry->object);
        iChunk->WriteInt(int(entry->patches.size()));
        for (const auto &patch : entry->patches) {
            iChunk->WriteObject(patch->texture);
            iChunk->WriteInt(int(patch->indices.size()));
            // Sizes are in bytes, and indices go out as 16-bit units, two to a chunk word, while
            // the vertices are written as 32-bit units.
            iChunk->WriteBufferNoSizeWords(int(patch->indices.size() * 2), patch->indices.data());
            iChunk->WriteInt(int(patch->vertices.size()));
            iChunk->WriteBufferNoSizeDwords(int(patch->vertices.size() * sizeof(ZMLightmapVertex)),
                                            patch->vertices.data());
        }
    }
    iChunk->CloseChunk();
}

void ZMLightmapGenerator::LoadResults(ZMStateChunk *iChunk) {
    // The old results go first, so a null chunk or one without the identifier also leaves the
    // generator empty.
    Clear(TRUE);
    if (!iChunk)
        return;
    iChunk->StartRead();
    if (!iChunk->SeekIdentifier(ZM_LIGHTMAP_CHUNK_IDENTIFIER))
        return;
    // A damaged chunk gives no results at all rather than some; its textures stay the composition's.
    if (!ReadResults(iChunk) || iChunk->HasReadError())
        Clear(FALSE);
}

// Each count is checked against the words still in the chunk before it is used.
BOOL ZMLightmapGenerator::ReadResults(ZMStateChunk *iChunk) {
    const int totalWords = iChunk->GetDataSize() / 4;
    auto remaining = [&] { return totalWords - iChunk->GetCurrentPos(); };
    const int objects = iChunk->ReadInt();
    // Each object takes at least two words.
    if (objects < 0 || objects > remaining() / 2)
        return FALSE;
    for (int o = 0; o < objects; ++o) {
        auto entry = std::make_unique<ZMLightmapObject>();
        entry->object = iChunk->ReadObjectID();
        const int patches = iChunk->ReadInt();
        // A patch takes at least three words: its texture, the index count and the vertex count.
        // Dividing the words left, rather than multiplying the count, keeps a huge count from
        // overflowing.
        if (patches < 0 || patches > remaining() / 3)
            return FALSE;
        for (int p = 0; p < patches; ++p) {
            auto patch = std::make_unique<ZMLightmapPatch>();
            // An object that is missing or not a texture gives null. The patch is kept, and
            // DrawEntry then sets no texture for it.
            patch->texture = dynamic_cast<ZMTexture *>(iChunk->ReadObject(m_Context));
            const int indices = iChunk->ReadInt();
            // Two indices share a word and an odd last one takes a whole one: 5 indices need 3
            // words.
            if (indices < 0 || (indices + 1) / 2 > remaining())
                return FALSE;
            patch->indices.resize(size_t(indices));
            iChunk->ReadAndFillBufferNoSizeWords(indices * 2, patch->indices.data());
            const int vertices = iChunk->ReadInt();
            if (vertices < 0 || vertices > remaining() / kVertexWords)
                return FALSE;
            patch->vertices.resize(size_t(vertices));
            iChunk->ReadAndFillBufferNoSizeDwords(vertices * kVertexWords * 4, patch->vertices.data());
            // DrawEntry and the static copies use the indices unchecked, so this is where they are
            // held to the patch's vertices. A patch with indices but no vertices fails too.
            for (uint16_t index : patch->indices)
                if (index >= vertices)
                    return FALSE;
            entry->patches.push_back(std::move(patch));
        }
        m_Results.push_back(std::move(entry));
    }
    return TRUE;
}
