// Drawing the collected batches after the traversal: per group the objects
// that draw by themselves, the multi-material batches, the main channel's
// batches and, slightly nearer the viewer, the additional channels; each
// batch sets its material once and then draws its entries.

#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderBatches.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <cstdio>
#include <cstring>

namespace {

using ZM2_3D::ZMRenderContext;

// Direct objects are rendered with the low eight flag bits set, whatever their group.
constexpr ZMDWORD kDirectObjectFlags = 0xFF;
// Factor on projection[3][2], the term the perspective division divides by the view depth. Where
// that term is -1.0, a point at depth 10 gets -0.10025 from it instead of -0.1, so it comes out
// slightly nearer than the same surface drawn unscaled.
constexpr float kChannelDepthScale = 1.0025f;
// Larger than the channel factor, so an overlay part of the main channel also lies in front of the
// additional channels.
constexpr float kOverlayDepthScale = 1.003f;
constexpr DWORD kPartOverlay = 1;
constexpr int kLastCombinedStage = 7;
// Drivers with hardware vertex processing and per-format dynamic buffers.
constexpr DWORD kCapsHardwareVertexBuffers = 0x40 | 0x4;
constexpr DWORD kCapsColorsRedLow = 0x4000;
constexpr DWORD kLockNoOverwrite = 1;
constexpr DWORD kLockDiscard = 2;

// Exchanges bits 0-7 with bits 16-23 and leaves the other two bytes alone: 0xFF112233 becomes
// 0xFF332211. Applied twice, it gives the first color back.
DWORD SwapRedBlue(DWORD iColor) {
    return (iColor & 0xFF00FF00) | (iColor & 0xFF) << 16 | (iColor >> 16 & 0xFF);
}

// Text beyond 95 characters is cut off by snprintf. The format may use fewer than three integers,
// as printf ignores surplus arguments.
std::string Formatted(const char *iFormat, int iA, int iB = 0, int iC = 0) {
    char line[96];
    snprintf(line, sizeof(line), iFormat, iA, iB, iC);
    return line;
}

// The batches draw after the whole traversal, and each draw of the device
// pushes what came before out of the cache: the draws ahead are fetched
// early, their records furthest ahead, then the material group, then the
// head of the entity (its class, matrices and flags, wherever they start),
// then, closer, the entity's scene-graph node (further into the entity) and
// what the group points to once it has come in: the device's records of its
// vertex and index ranges, which the draw reads first. The group goes
// before the entity as its indices are read two draws ahead. Inlined: the
// compiler takes a function that only prefetches for one without effect
// and drops its calls.
constexpr size_t kFetchRecordAhead = 12;
// At draw 10 the loop fetches record 22, the group of record 16, the entity of record 14 and what
// record 12 refers to. Each step reads pointers that an earlier one brought in, so the distances
// have to keep this descending order.
constexpr size_t kFetchGroupAhead = 6;
constexpr size_t kFetchEntityAhead = 4;
constexpr size_t kFetchReferencedAhead = 2;

[[gnu::always_inline]] inline void FetchEntity(const ZMMeshPartRecord &iPart) {
    const char *entity = reinterpret_cast<const char *>(iPart.Entity);
    if (entity) {
        __builtin_prefetch(entity);
        __builtin_prefetch(entity + 64);
        __builtin_prefetch(entity + 128);
        // The last byte of a 192-byte head rather than offset 192: with 64-byte cache lines, an
        // entity starting 16 bytes into a line spreads over four lines and this reaches the
        // fourth, while for an aligned one it stays in the third.
        __builtin_prefetch(entity + 191);
    }
}

[[gnu::always_inline]] inline void FetchReferenced(ZMRasterizerContext *iRaster,
                                                   const ZMMeshPartRecord &iPart) {
    // Unlike a prefetch, this reads the entity itself, and the group below, so both pointers are
    // tested; a record may carry only a channel and no group.
    if (iPart.Entity)
        __builtin_prefetch(iPart.Entity->GetSceneGraphNode());
    if (iPart.Group)
        iRaster->PrefetchSubBuffers(iPart.Group->m_VertexBufferIndex, iPart.Group->m_IndexBufferIndex);
}

// Draws the groups of one batch list on one render context.
class BatchDrawer {
public:
    // The debug setting is read once, so it stays the same for the whole list. The context must
    // have a rasterizer context, which the methods use untested; Draw checks for it first.
    explicit BatchDrawer(ZMRenderContext *iContext)
        : m_Context(iContext), m_Raster(iContext->GetRasterizerContext()),
          m_Debug(iContext->IsCollectingStatistics()) {}

    void DrawGroup(ZMBatchPriorityGroup &iGroup);
    void Line(const std::string &iLine) {
        if (m_Debug)
            m_Context->AddDebugLine(iLine.c_str());
    }
    // Formatted only when the lines are kept: a frame out of debug mode
    // pays nothing for them.
    void Line(const char *iFormat, int iValue) {
        if (m_Debug)
            Line(Formatted(iFormat, iValue));
    }

private:
    void DrawDirectObjects(ZMBatchPriorityGroup &iGroup);
    void DrawMultiMaterial(ZMMultiMaterialBatch &iMulti);
    void MultiMaterialHeader(const ZMMultiMaterialKey &iKey);
    // Header, entries and batch end of a batch outside a multi-material batch.
    void DrawBatch(ZMMaterialBatch &iBatch);
    void DrawAdditionalChannels(ZMBatchPriorityGroup &iGroup);
    void MaterialHeader(ZMMaterialBatch &iBatch);
    void Entries(ZMMaterialBatch &iBatch);
    void BatchEnd();
    void DrawPart(const ZMMeshPartRecord &iPart);
    void DrawChannel(const ZMMeshPartRecord &iPart);
    void DrawPrimitive(ZMPrimitiveRecord &iRecord);
    void DrawSmallObjects(ZMSmallObjectBuffer &iBuffer);
    BOOL DrawSmallObjectsFromBuffer(ZMSmallObjectBuffer &iBuffer);
    // Clipping, culling and world matrix of the entity; returns the cull
    // mode to restore.
    DWORD BeginObject(ZM3dEntity *iEntity);
    // Just the cull mode is put back. Clipping and world matrix stay as the object left them,
    // since the next BeginObject sets both again.
    void EndObject(DWORD iCull) { m_Raster->SetRenderState(YXRENDERSTATE_CULLMODE, iCull); }
    // The entry's line with its time, presenting when stepping object by object.
    void TimedLine(const char *iName, YxCycleProfiler &iProfiler);
    // The draw, with the mesh's line and time in debug mode.
    template <class Draw> void Timed(const ZMMesh *iMesh, Draw iDraw) {
        if (!m_Debug) {
            iDraw();
            return;
        }
        // Made right before the draw, so that the time covers the draw and not the work of
        // building the line.
        YxCycleProfiler profiler;
        iDraw();
        TimedLine(iMesh->GetName(), profiler);
    }
    // Multiplies the projection in force, so scales add up when nested: an overlay part in an
    // additional channel gets 1.0025 * 1.003. Callers save the matrix beforehand and set it back
    // afterwards, which leaves no rounding error as dividing would.
    void ScaleProjectionDepth(float iScale) {
        YxMatrix projection = m_Context->GetProjectionTransformationMatrix();
        projection[3][2] *= iScale;
        m_Context->SetProjectionTransformationMatrix(projection);
    }

    ZMRenderContext *m_Context;
    ZMRasterizerContext *m_Raster;
    BOOL m_Debug;
};

// Direct objects set up the device on their own, so the texture stages are cleared before the
// first batch; from there on each batch or multi-material batch clears them at its end. Channel 0
// is the main channel.
void BatchDrawer::DrawGroup(ZMBatchPriorityGroup &iGroup) {
    DrawDirectObjects(iGroup);
    m_Raster->DisableTextureStages();
    for (int m = 0; m < iGroup.GetMultiMaterialCount(); ++m)
        DrawMultiMaterial(*iGroup.GetMultiMaterial(m));
    for (int b = 0; b < iGroup.GetBatchCount(0); ++b)
        DrawBatch(*iGroup.GetBatch(0, b));
    DrawAdditionalChannels(iGroup);
}

// The class test has to come before the cast; objects that are not 3D entities are passed over.
void BatchDrawer::DrawDirectObjects(ZMBatchPriorityGroup &iGroup) {
    XArray<ZMRenderObject *> &objects = iGroup.GetDirectObjects();
    for (int i = 0; i < objects.Size(); ++i)
        if (ZMIsChildClassOf(objects[i], ZMCID_3DENTITY))
            static_cast<ZM3dEntity *>(objects[i])->Render(m_Context, kDirectObjectFlags);
}

// The header sets the stages from 1 up once for all the batches, and each batch then sets its own
// material on stage 0. BatchEnd comes after the last batch, because it would switch off the shared
// stages if called between them.
void BatchDrawer::DrawMultiMaterial(ZMMultiMaterialBatch &iMulti) {
    m_Context->KeepDeferredSetups(0, 0);
    MultiMaterialHeader(iMulti.GetKey());
    const int texGens = m_Context->GetDeferredTexGenCount();
    const int dotProducts = m_Context->GetDeferredDotProductCount();
    for (int b = 0; b < iMulti.GetBatchCount(); ++b) {
        // Cuts the deferred setups back to those of the shared header. If the header left 2 and
        // the previous batch added 1, that third one is dropped and the 2 stay for this batch.
        m_Context->KeepDeferredSetups(texGens, dotProducts);
        MaterialHeader(*iMulti.GetBatch(b));
        Entries(*iMulti.GetBatch(b));
    }
    BatchEnd();
}

// The extra stages from the channels' materials, found by id: a material
// deleted since the mesh was queued ends the stages there.
void BatchDrawer::MultiMaterialHeader(const ZMMultiMaterialKey &iKey) {
    m_Context->SetInBatchHeader(TRUE);
    Line("-Multi Material Batch (%d channels)", iKey.Count);
    ZMContext *context = m_Context->GetContext();
    // Stage 0 is left to the material of each batch.
    int stage = 1;
    for (; stage <= iKey.Count && stage <= kLastCombinedStage + 1; ++stage) {
        // The word packs a material id above an 8-bit combine preset: 0x1205 stands for material
        // 18 (0x12) with preset 5.
        const DWORD word = iKey.Words[stage - 1];
        ZMObject *object = context ? context->GetObject(ZM_ID(word / 256)) : nullptr;
        if (!ZMIsChildClassOf(object, ZMCID_MATERIAL))
            break;
        m_Raster->SetTextureStageState(stage, YXTSS_COMBINEPRESET, word & 0xFF);
        m_Raster->SetTextureStageState(stage, YXTSS_TEXCOORDINDEX, DWORD(stage));
        static_cast<ZMMaterial *>(object)->SetAsCurrent(m_Context, FALSE, stage);
    }
    // Closes the chain behind the last channel: with 2 channels the loop ends at stage 3, whose
    // preset is set to 0. With 7 channels there is no further stage to close, and after an early
    // break the condition fails because the stage is still within the count.
    if (stage > iKey.Count && iKey.Count < kLastCombinedStage)
        m_Raster->SetTextureStageState(iKey.Count + 1, YXTSS_COMBINEPRESET, 0);
    m_Context->SetInBatchHeader(FALSE);
}

// A batch on its own starts with no deferred setups, so those of the batch before it do not reach
// its objects.
void BatchDrawer::DrawBatch(ZMMaterialBatch &iBatch) {
    m_Context->KeepDeferredSetups(0, 0);
    MaterialHeader(iBatch);
    Entries(iBatch);
    BatchEnd();
}

void BatchDrawer::DrawAdditionalChannels(ZMBatchPriorityGroup &iGroup) {
    BOOL any = FALSE;
    for (int channel = 1; channel < ZMBatchPriorityGroup::kChannelTables; ++channel)
        any = any || iGroup.GetBatchCount(channel) > 0;
    if (!any)
        return;
    // Saved once and scaled once: all additional channels share the same offset, and it does not
    // grow from channel to channel.
    const YxMatrix projection = m_Context->GetProjectionTransformationMatrix();
    ScaleProjectionDepth(kChannelDepthScale);
    for (int channel = 1; channel < ZMBatchPriorityGroup::kChannelTables; ++channel) {
        if (iGroup.GetBatchCount(channel) == 0)
            continue;
        Line("Additionnal Channel %d", channel);
        for (int b = 0; b < iGroup.GetBatchCount(channel); ++b)
            DrawBatch(*iGroup.GetBatch(channel, b));
    }
    m_Context->SetProjectionTransformationMatrix(projection);
}

void BatchDrawer::MaterialHeader(ZMMaterialBatch &iBatch) {
    ZMMaterial *material = iBatch.GetKey().GetMaterial();
    if (m_Debug) {
        std::string line = "-Material Batch : ";
        if (material && material->GetName())
            line += material->GetName();
        Line(line);
    }
    const DWORD flags = iBatch.GetFlags();
    const BOOL lit = (flags & ZM_BATCHKEY_LIT) != 0;
    // Set for batches without a material too, which otherwise would inherit the lighting of the
    // batch before.
    m_Raster->SetRenderState(YXRENDERSTATE_LIGHTING, lit);
    if (material) {
        m_Context->SetInBatchHeader(TRUE);
        material->SetAsCurrent(m_Context, lit, 0);
        m_Context->SetInBatchHeader(FALSE);
    }
    // These states follow the material's own setup, so the batch key has the last word. Bits 1 and
    // 2 of the flags hold the wrap mode: flags of 5 give 5 >> 1 & 3 = 2.
    m_Raster->SetRenderState(YXRENDERSTATE_WRAP0, flags >> 1 & 3);
    // Without this flag the blending and depth-write states stay as they are at this point. With
    // it, the factors come from two 4-bit fields of the flags, and depth writes go off so that
    // blended faces do not hide what is drawn behind them later.
    if (flags & ZM_BATCHKEY_ALPHABLEND) {
        m_Raster->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, 1);
        m_Raster->SetRenderState(YXRENDERSTATE_SRCBLEND, flags >> ZM_BATCHKEY_SRCBLENDSHIFT & 0xF);
        m_Raster->SetRenderState(YXRENDERSTATE_DESTBLEND, flags >> ZM_BATCHKEY_DESTBLENDSHIFT & 0xF);
        m_Raster->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, 0);
    }
}

void BatchDrawer::Entries(ZMMaterialBatch &iBatch) {
    const std::vector<ZMMeshPartRecord> &parts = iBatch.GetParts();
    const size_t count = parts.size();
    for (size_t p = 0; p < count; ++p) {
        // Tested as a sum because the sizes are unsigned: count - 12 would wrap to a huge number
        // for a list of fewer than 12 records.
        if (p + kFetchRecordAhead < count)
            __builtin_prefetch(&parts[p + kFetchRecordAhead]);
        if (p + kFetchGroupAhead < count)
            __builtin_prefetch(parts[p + kFetchGroupAhead].Group);
        if (p + kFetchEntityAhead < count)
            FetchEntity(parts[p + kFetchEntityAhead]);
        if (p + kFetchReferencedAhead < count)
            FetchReferenced(m_Raster, parts[p + kFetchReferencedAhead]);
        const ZMMeshPartRecord &part = parts[p];
        // A record can hold a group, a channel or both; with both, the channel is drawn over the
        // group.
        if (part.Group)
            DrawPart(part);
        if (part.Channel)
            DrawChannel(part);
    }
    for (ZMPrimitiveRecord &record : iBatch.GetPrimitives())
        DrawPrimitive(record);
    for (int b = 0; b < iBatch.GetSmallObjectBufferCount(); ++b)
        if (iBatch.GetSmallObjectBuffer(b).VertexCount > 0)
            DrawSmallObjects(iBatch.GetSmallObjectBuffer(b));
}

void BatchDrawer::BatchEnd() {
    m_Raster->DisableTextureStages();
    const DWORD stepping = ZM2_3D::ZM_DEBUGRENDER_ON | ZM2_3D::ZM_DEBUGRENDER_STEPBATCH;
    // Both bits are needed: stepping by batch presents nothing while the debug rendering bit is
    // off.
    if ((m_Context->GetDebugState() & stepping) == stepping)
        m_Context->BackToFront(ZM_RENDER_USECURRENTSETTINGS);
}

// Pairs with EndObject, which needs the returned cull mode. A null entity is allowed: it is drawn
// clipped, with the cull mode unchanged and an identity world matrix.
DWORD BatchDrawer::BeginObject(ZM3dEntity *iEntity) {
    ZMSceneGraphNode *node = iEntity ? iEntity->GetSceneGraphNode() : nullptr;
    // An entity wholly inside the view needs no clipping.
    const BOOL inside = node && (node->GetFlags() & ZM_SCENEGRAPHNODE_ALLINSIDE);
    m_Raster->SetRenderState(YXRENDERSTATE_CLIPPING, !inside);
    DWORD cull = YXCULL_CCW;
    m_Raster->GetRenderState(YXRENDERSTATE_CULLMODE, &cull);
    // A mirroring matrix reverses the winding of the faces on screen, so clockwise and
    // counterclockwise culling change places; another mode, such as no culling, passes through
    // unchanged.
    if (iEntity && (iEntity->GetMoveableFlags() & YX_MOVEABLE_INDIRECTMATRIX))
        m_Raster->SetRenderState(YXRENDERSTATE_CULLMODE, cull == YXCULL_CW    ? DWORD(YXCULL_CCW)
                                                         : cull == YXCULL_CCW ? DWORD(YXCULL_CW)
                                                                              : cull);
    m_Raster->SetTransformMatrix(YXTRANSFORM_WORLD,
                                 iEntity ? iEntity->GetWorldMatrix() : YxMatrix::Identity());
    // Applied anew for each object, and after its world matrix is set, so that they run with that
    // matrix in place.
    if (m_Context->GetDeferredTexGenCount() || m_Context->GetDeferredDotProductCount())
        m_Context->ApplyDeferredSetups();
    return cull;
}

void BatchDrawer::TimedLine(const char *iName, YxCycleProfiler &iProfiler) {
    if (!m_Debug)
        return;
    XString line(iName);
    line += " : ";
    line += iProfiler.Current();
    line += " ms ";
    m_Context->AddStatisticsLine(line.CStr());
}

void BatchDrawer::DrawPart(const ZMMeshPartRecord &iPart) {
    Timed(iPart.Mesh, [&] {
        const DWORD cull = BeginObject(iPart.Entity);
        if (iPart.Flags & kPartOverlay) {
            // Inside an additional channel this is the already scaled projection, so setting it
            // back returns to the channel's offset and not to the plain one.
            const YxMatrix projection = m_Context->GetProjectionTransformationMatrix();
            ScaleProjectionDepth(kOverlayDepthScale);
            iPart.Mesh->DrawGroupWithStates(m_Raster, iPart.Entity, *iPart.Group);
            m_Context->SetProjectionTransformationMatrix(projection);
        } else {
            iPart.Mesh->DrawGroupWithStates(m_Raster, iPart.Entity, *iPart.Group);
        }
        EndObject(cull);
    });
}

// Fog is switched off for a channel that is not alpha blended, and the value read beforehand is
// put back after the draw, as later entries of the batch rely on it.
void BatchDrawer::DrawChannel(const ZMMeshPartRecord &iPart) {
    Timed(iPart.Mesh, [&] {
        const DWORD cull = BeginObject(iPart.Entity);
        DWORD fog = 0;
        m_Raster->GetRenderState(YXRENDERSTATE_FOGENABLE, &fog);
        const ZMMeshChannel &channel = *iPart.Channel;
        if (!(channel.Flags & YXCHANNEL_ALPHABLEND))
            m_Raster->SetRenderState(YXRENDERSTATE_FOGENABLE, 0);
        // A channel with its own index list draws just those faces; otherwise the whole mesh is
        // drawn, with three indices per face, so 12 faces give 36.
        XArray<WORD> *own = channel.FaceIndices;
        m_Raster->DrawPrimitiveSubVB(YXPRIMITIVE_TRIANGLELIST, channel.VertexBufferIndex, 0,
                                     DWORD(channel.VertexCount),
                                     own ? own->Begin() : iPart.Mesh->GetFacesIndices(),
                                     own ? own->Size() : 3 * iPart.Mesh->GetFaceCount());
        m_Raster->SetRenderState(YXRENDERSTATE_FOGENABLE, fog);
        EndObject(cull);
    });
}

void BatchDrawer::DrawPrimitive(ZMPrimitiveRecord &iRecord) {
    const DWORD cull = BeginObject(iRecord.Entity);
    m_Raster->DrawPrimitive(iRecord.Type, iRecord.Indices.data(), int(iRecord.Indices.size()), &iRecord.Data);
    EndObject(cull);
}

void BatchDrawer::DrawSmallObjects(ZMSmallObjectBuffer &iBuffer) {
    YxCycleProfiler profiler;
    m_Raster->SetTransformMatrix(YXTRANSFORM_WORLD, YxMatrix::Identity());
    ZMRasterizerDriver *driver = m_Raster->GetDriver();
    // Without a driver the caps are 0 and the test below fails, so DrawSmallObjectsFromBuffer is
    // entered only when there is a driver, which it uses untested.
    const DWORD caps = driver ? driver->m_3DCaps.RasterizerCaps : 0;
    // Both caps bits must be present: 0x40 alone is not enough. The draw from memory serves as the
    // way out whenever the buffer path is not available or returns FALSE.
    if ((caps & kCapsHardwareVertexBuffers) != kCapsHardwareVertexBuffers ||
        !DrawSmallObjectsFromBuffer(iBuffer))
        m_Raster->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, iBuffer.Indices.data(), int(iBuffer.Indices.size()),
                                &iBuffer.Describe());
    if (!m_Debug)
        return;
    const std::string name = Formatted("%d Small objects (%d faces,%d vertices)", iBuffer.ObjectCount,
                                       int(iBuffer.Indices.size()) / 3, iBuffer.VertexCount);
    TimedLine(name.c_str(), profiler);
}

// Appended behind what the dynamic buffer holds while it fits, else from
// its start with the old contents discarded, so that the device never
// waits for vertices it may still be reading.
BOOL BatchDrawer::DrawSmallObjectsFromBuffer(ZMSmallObjectBuffer &iBuffer) {
    const DWORD count = DWORD(iBuffer.VertexCount);
    const DWORD index = m_Raster->GetDynamicVertexBuffer(iBuffer.Format, count, DWORD(iBuffer.VertexSize));
    ZMVertexBufferDesc *buffer = index ? m_Raster->GetVertexBufferData(index) : nullptr;
    // Refusing a count above the whole capacity here guarantees that a restart at 0 fits. Each
    // FALSE is returned before anything is drawn, so the caller's fallback does not draw twice.
    if (!buffer || count > buffer->MaxVertexCount)
        return FALSE;
    DWORD start = buffer->CurrentVCount;
    DWORD lockFlags = kLockNoOverwrite;
    // With room for 1000 and 900 in use, 100 more fit exactly and go behind them, while 200 would
    // reach 1100 and so start at 0 with the old contents discarded.
    if (start + count > buffer->MaxVertexCount) {
        start = 0;
        lockFlags = kLockDiscard;
    }
    auto *vertices =
        static_cast<ZMSmallObjectVertex *>(m_Raster->LockVertexBuffer(index, start, count, lockFlags));
    if (!vertices)
        return FALSE;
    memcpy(vertices, iBuffer.Vertices.data(), count * sizeof(ZMSmallObjectVertex));
    // The colors are swapped in the device's copy, so the batch's own vertices keep their order.
    if (m_Raster->GetDriver()->m_3DCaps.RasterizerCaps & kCapsColorsRedLow)
        for (DWORD v = 0; v < count; ++v) {
            vertices[v].Diffuse = SwapRedBlue(vertices[v].Diffuse);
            vertices[v].Specular = SwapRedBlue(vertices[v].Specular);
        }
    m_Raster->UnlockVertexBuffer(index);
    // The next call appends from here; after a restart at 0 this is just the new count.
    buffer->CurrentVCount = start + count;
    // The last object drawn may have switched clipping off, and these vertices belong to many
    // objects.
    m_Raster->SetRenderState(YXRENDERSTATE_CLIPPING, 1);
    m_Raster->DrawPrimitiveVB(YXPRIMITIVE_TRIANGLELIST, index, start, count, iBuffer.Indices.data(),
                              int(iBuffer.Indices.size()));
    return TRUE;
}

} // namespace

// Draws the groups by rising index and then empties the list. Batching is switched off before the
// first draw and is still off on return. Without a rasterizer context nothing is drawn, but the
// list is recycled all the same, so its entries do not pile up into the next frame.
void ZMRenderBatchList::Draw(ZM2_3D::ZMRenderContext *iContext) {
    iContext->SetBatchingActive(FALSE);
    iContext->SetDrawingBatches(TRUE);
    if (iContext->GetRasterizerContext()) {
        BatchDrawer drawer(iContext);
        for (int g = 0; g < GetGroupCount(); ++g) {
            drawer.Line("Batch Priority Group: %d", g);
            drawer.DrawGroup(*GetGroup(g));
        }
    }
    // Has to follow the loop, since the drawer works on the groups and records in place.
    Recycle();
    iContext->KeepDeferredSetups(0, 0);
    iContext->SetDrawingBatches(FALSE);
}
