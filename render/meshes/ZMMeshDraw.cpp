// Drawing a mesh for an entity: its render callbacks, the device buffers of
// its groups and channels, the normal pass with its single-pass channels,
// the special passes, the overlay, the channel passes and the lines, drawn
// now or handed to the render context's batch queue.

#include "engine/core/ZMObject.h"
#include "foundation/memory/YxPrefetch.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderBatches.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"
#include "render/meshes/ZMPatchMesh.h"

#include <algorithm>
#include <cstddef>

namespace {

using ZM2_3D::ZMRenderContext;

constexpr DWORD kClip = YXVD_CLIP;
// Mode bits of the special passes.
constexpr DWORD kModeZBufferOnly = 1;
// The bits can be set together. DrawSpecialPass tests them in a fixed order: pass 2, pass 1, depth
// only, then stencil only.
constexpr DWORD kModePass2 = 2;
constexpr DWORD kModeStencilOnly = 4;
constexpr DWORD kModePass1 = 8;
// Number of draws that must be exceeded before UpdateDynamicHint decides again.
constexpr int kDynamicWindow = 20;
constexpr DWORD kOverlayState = 0x12000018;
constexpr DWORD kLineState = 66;
constexpr DWORD kPartOverlay = 1;
// The overlay is scaled more than the channel passes, so it is shifted further in depth than they
// are.
constexpr float kOverlayDepthScale = 1.003f;
constexpr float kChannelDepthScale = 1.0025f;
constexpr DWORD kChangeFlagsKept = 0xF5FC3FFF;
// Most meshes have a group or two; loading ahead stops after these.
constexpr int kPrefetchedGroups = 4;

// A missing material counts as 0, so keys and hashes can be formed without testing for null.
DWORD IdOf(const ZMMaterial *iMaterial) {
    return iMaterial ? DWORD(iMaterial->GetID()) : 0;
}

// The stage's combine preset as the main pass sets it for a channel.
DWORD CombinePreset(const ZMMeshChannel &iChannel) {
    // Source in the upper four bits, destination in the lower: modes 1 and 3 give 0x13. Both
    // values must stay below 16 or they would run into each other.
    return DWORD(iChannel.SourceBlend) << 4 | DWORD(iChannel.DestBlend);
}

// A channel of its own pass blends over the mesh without writing depth.
DWORD ChannelPassFlags(const ZMMeshChannel &iChannel, BOOL iMeshLit) {
    // A prelit mesh overrides its channels: none of them is lit, whatever its own flag says.
    const BOOL lit = iMeshLit && !(iChannel.Flags & YXCHANNEL_NOTLIT);
    return (lit ? DWORD(ZM_BATCHKEY_LIT) : 0) | ZM_BATCHKEY_ALPHABLEND |
           DWORD(iChannel.SourceBlend) << ZM_BATCHKEY_SRCBLENDSHIFT |
           DWORD(iChannel.DestBlend) << ZM_BATCHKEY_DESTBLENDSHIFT;
}

bool Draws(const ZMMaterialGroup &iGroup) {
    // Groups without vertices or indices are skipped, so an empty one costs no draw call and no
    // queue entry.
    return iGroup.m_VertexCount > 0 && iGroup.m_IndexCount > 0;
}

void DrawGroup(ZMRasterizerContext *iContext, const ZMMaterialGroup &iGroup) {
    iContext->DrawPrimitiveSubVBIB(YXPRIMITIVETYPE(iGroup.m_PrimitiveType), iGroup.m_VertexBufferIndex,
                                   iGroup.m_IndexBufferIndex, 0, DWORD(iGroup.m_VertexCount), 0,
                                   iGroup.m_IndexCount);
}

// The projection with its depth translation scaled, until destroyed.
class DepthBias {
public:
    // The constructor keeps a copy of the projection and the destructor puts it back, so the
    // scaled matrix lasts exactly as long as the object's scope.
    DepthBias(ZMRenderContext *iContext, float iScale)
        : m_Context(iContext), m_Saved(iContext->GetProjectionTransformationMatrix()) {
        YxMatrix biased = m_Saved;
        // Only the depth translation changes, -1.0 becoming -1.003 for the overlay. Triangles
        // drawn a second time then land at a slightly different depth and do not tie with the
        // first drawing.
        biased[3][2] *= iScale;
        iContext->SetProjectionTransformationMatrix(biased);
    }
    ~DepthBias() { m_Context->SetProjectionTransformationMatrix(m_Saved); }
    // A copy would restore the projection a second time, possibly after something else had set it.
    DepthBias(const DepthBias &) = delete;
    DepthBias &operator=(const DepthBias &) = delete;

private:
    ZMRenderContext *m_Context;
    YxMatrix m_Saved;
};

// Adds the time spent in the call to the context's callback total.
template <class Call> void Timed(ZMRenderContext *iContext, Call iCall) {
    YxCycleProfiler &profiler = iContext->GetCallbackProfiler();
    profiler.Reset();
    iCall();
    iContext->AddCallbackTime(profiler.Current());
}

} // namespace

void ZMMesh::PrefetchDraws(const ZMMesh *const (&iMeshes)[kDrawPrefetchDepth],
                           const ZMRasterizerContext *iContext) {
    // The four slots hold meshes at different distances from being drawn: slot 3 loads the mesh
    // object, slot 2 its array of group pointers, slot 1 the group records and slot 0 the device
    // buffers. Each step reads what the step before it brings in, and empty slots are skipped.
    // Buffer indices are used only with the context they belong to.
    if (const ZMMesh *mesh = iMeshes[0]; mesh && iContext && iContext == mesh->m_BufferContext)
        for (int g = 0; g < std::min(mesh->m_Groups.Size(), kPrefetchedGroups); ++g)
            if (const ZMMaterialGroup &group = *mesh->m_Groups[g]; Draws(group))
                iContext->PrefetchSubBuffers(group.m_VertexBufferIndex, group.m_IndexBufferIndex);
    if (const ZMMesh *mesh = iMeshes[1])
        for (int g = 0; g < std::min(mesh->m_Groups.Size(), kPrefetchedGroups); ++g)
            YxPrefetch<offsetof(ZMMaterialGroup, m_Vertices)>(mesh->m_Groups[g]);
    if (const ZMMesh *mesh = iMeshes[2]; mesh && mesh->m_Groups.Size() > 0)
        YxPrefetch<kPrefetchedGroups * sizeof(ZMMaterialGroup *)>(mesh->m_Groups.Begin());
    if (const ZMMesh *mesh = iMeshes[3])
        YxPrefetchRange(mesh, &mesh->m_DrawData.Positions);
}

ZMERROR ZMMesh::Render(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity) {
    if (!iContext)
        return ZMERR_OK;
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    // Screen extents are merged here only if the entity is not the context's current one. The
    // rectangle starts inside out, minimum above maximum, so that the first point found replaces
    // both.
    if (raster && iEntity != iContext->GetCurrentEntity()) {
        YxRect extents(1e8f, 1e8f, -1e8f, -1e8f);
        if (raster->ComputeBoxVisibility(GetLocalBox(), FALSE, &extents))
            iContext->MergeExtents(extents);
    }
    // The patch rebuild and the progressive update can alter the geometry, so both come before the
    // callbacks and the draw that use it.
    if (m_PatchMesh) [[unlikely]]
        ZMBuildPatchRenderMesh(this);
    UpdatePM();
    if (!m_CallBacks) [[likely]] {
        Draw(iContext, iEntity, nullptr);
        return ZMERR_OK;
    }
    // Tested first so that the profiler is not started with nothing to call.
    if (m_CallBacks->GetPreCallBackCount() > 0)
        Timed(iContext, [&] { m_CallBacks->CallPreCallBacks(iContext, iEntity, this); });
    // A render callback takes the place of the normal draw; Draw runs when the record reports that
    // none did.
    if (!m_CallBacks->CallRenderCallBack(iContext, iEntity, this))
        Draw(iContext, iEntity, nullptr);
    // The record is tested again because a callback may have removed all callbacks in the
    // meantime.
    if (m_CallBacks && m_CallBacks->GetPostCallBackCount() > 0)
        Timed(iContext, [&] { m_CallBacks->CallPostCallBacks(iContext, iEntity, this); });
    return ZMERR_OK;
}

// Every window of draws decides anew whether the buffers are rewritten
// often enough to be dynamic.
void ZMMesh::UpdateDynamicHint() {
    // Decides once more than 20 draws have been counted. With 21 draws, 11 refills set the hint,
    // as 22 > 21, while 10 clear it. The counters then start over, so an old burst of changes does
    // not weigh on later windows.
    if (m_DrawCount <= kDynamicWindow)
        return;
    if (2 * m_RefillCount > m_DrawCount)
        m_Flags |= YXMESH_HINTDYNAMIC;
    else
        m_Flags &= ~YXMESH_HINTDYNAMIC;
    m_DrawCount = 0;
    m_RefillCount = 0;
}

// With a queue the parts are recorded for later; without one they are drawn at once and device
// states are set on the way. Both paths share the same preparation.
void ZMMesh::Draw(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZMBatchPriorityGroup *iQueue) {
    ZMRasterizerContext *raster = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!raster || m_Vertices.Size() == 0 || (m_Faces.Size() == 0 && GetLineCount() == 0))
        return;
    BOOL channels = m_Channels.Size() > 0;
    DWORD clip = kClip;
    DWORD stateBits = (m_Flags & YXMESH_PRELITMODE) ? 0u : DWORD(ZM_BATCHKEY_LIT);
    if (m_Flags & YXMESH_WRAPU)
        stateBits |= ZM_BATCHKEY_WRAPU;
    if (m_Flags & YXMESH_WRAPV)
        stateBits |= ZM_BATCHKEY_WRAPV;
    // The context's pass mode and the entity's flags are gathered in one word; any bit in it
    // replaces the normal pass by a special one.
    DWORD mode = iContext->GetPassMode() == 2 ? kModePass2 : iContext->GetPassMode() == 1 ? kModePass1 : 0;
    if (iEntity) {
        const ZMDWORD moveable = iEntity->GetMoveableFlags();
        mode |= (moveable & YX_MOVEABLE_ZBUFONLY ? kModeZBufferOnly : 0) |
                (moveable & YX_MOVEABLE_STENCILONLY ? kModeStencilOnly : 0);
        ZMSceneGraphNode *node = iEntity->GetSceneGraphNode();
        // An entity whose node lies wholly inside the view needs no clipping. Without an entity or
        // a node, clipping stays on.
        clip = node && (node->GetFlags() & ZM_SCENEGRAPHNODE_ALLINSIDE) ? 0 : kClip;
    }

    // Groups are brought into final form before draw data and buffers are built from them. This
    // happens even when only queueing, because queued parts refer to the mesh's groups instead of
    // copying them.
    EnsureOptimized();
    PrepareMaterials(raster);
    BuildDrawData(clip);
    // Comes before the buffers are updated, so a refill in this draw already sees the new hint.
    UpdateDynamicHint();
    const int refillsBefore = m_RefillCount;
    if (channels)
        UpdateChannelBuffers(raster);
    KeepGroupBuffers(raster);
    // Several buffers may be refilled in one draw, yet they count once, so the hint compares draws
    // with draws: a counter going from 5 to 8 is set back to 6.
    if (m_RefillCount != refillsBefore)
        m_RefillCount = refillsBefore + 1;
    ++m_DrawCount;

    if (m_Faces.Size() > 0) {
        // Receives channels by reference and may clear it, which suppresses the channel passes
        // below.
        if (mode) [[unlikely]]
            DrawSpecialPass(iContext, iEntity, iQueue, mode, stateBits, clip, channels);
        else
            DrawNormalPass(iContext, iEntity, iQueue, stateBits);
        if (channels && (m_ChannelMode & ZM_CHANNELMODE_OWNPASS)) [[unlikely]] {
            // Stages set up for single-pass channels would otherwise still apply to the channel
            // passes.
            if (!iQueue)
                raster->DisableTextureStages();
            DrawChannelPasses(iContext, iEntity, iQueue);
        }
    }
    if (GetLineCount() > 0) [[unlikely]]
        DrawLines(iContext, iEntity, iQueue, clip);
    iContext->CountDrawnObject();
    // Drops the flag bits outside the mask now that the buffers are up to date, so the next draw
    // reacts only to later changes.
    m_Flags &= kChangeFlagsKept;
    if (iQueue)
        return;
    // Leaves no texture stage or wrapping behind for whatever is drawn next. When queueing, this
    // function set no such state.
    raster->DisableTextureStages();
    raster->SetRenderState(YXRENDERSTATE_WRAP0, 0);
}

void ZMMesh::QueueGroups(ZMBatchPriorityGroup *iQueue, ZM3dEntity *iEntity, ZMMaterial *iMaterial,
                         DWORD iStateBits, DWORD iHash, DWORD iPartFlags) {
    // One key serves all groups. Callers form the hash from vertex format, material id and state
    // bits by XOR, with zero terms left out, and must use the same values they pass beside it. The
    // records keep pointers to the groups, which must therefore outlive the queue's use of them.
    ZMMaterialKey key{iMaterial, m_VertexFormat, iHash, iStateBits};
    for (int g = 0; g < m_Groups.Size(); ++g)
        if (Draws(*m_Groups[g]))
            iQueue->AddMeshPart(key, ZMMeshPartRecord{this, iEntity, m_Groups[g], nullptr, iPartFlags},
                                nullptr, 0);
}

void ZMMesh::DrawSpecialPass(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                             ZMBatchPriorityGroup *iQueue, DWORD iMode, DWORD iStateBits, DWORD iClipFlag,
                             BOOL &ioChannels) {
    ZMRenderManager *manager = iContext->GetRenderManager();
    ZMMaterial *depthOnly = manager ? manager->GetZBufferOnlyMaterial() : nullptr;
    ZMMaterial *stencilOnly = manager ? manager->GetStencilOnlyMaterial() : nullptr;
    // Channel layers are left out of both context passes and of stencil-only drawing. Depth-only
    // drawing by itself keeps them.
    if (iMode & (kModePass2 | kModeStencilOnly | kModePass1))
        ioChannels = FALSE;
    if (iQueue) {
        // When an entity asks for depth only and stencil only together, depth only wins, here as
        // well as in the immediate path.
        if (iMode & kModePass2) {
            QueueGroups(iQueue, iEntity, nullptr, 0, m_VertexFormat, 0);
        } else if (iMode & kModePass1) {
            ZMMaterial *material = iContext->GetOverrideMaterial();
            QueueGroups(iQueue, iEntity, material, iStateBits, m_VertexFormat ^ IdOf(material) ^ iStateBits,
                        0);
        } else if (iMode & kModeZBufferOnly) {
            QueueGroups(iQueue, iEntity, depthOnly, 0, m_VertexFormat ^ IdOf(depthOnly), 0);
        } else {
            QueueGroups(iQueue, iEntity, stencilOnly, 0, m_VertexFormat ^ IdOf(stencilOnly), 0);
        }
        return;
    }
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    raster->SetRenderState(YXRENDERSTATE_CLIPPING, iClipFlag != 0);
    // In the two context passes no material or lighting state is set here, so whatever is current
    // on the device stays in force.
    if (!(iMode & (kModePass2 | kModePass1))) {
        ZMMaterial *material = (iMode & kModeZBufferOnly) ? depthOnly : stencilOnly;
        raster->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
        if (material)
            material->SetAsCurrent(iContext, FALSE, 0);
    }
    for (int g = 0; g < m_Groups.Size(); ++g)
        if (Draws(*m_Groups[g]))
            DrawGroup(raster, *m_Groups[g]);
}

// Draws each group with its material while the single-pass channels are combined in the further
// texture stages. When queueing, those channels become one shared multi-material part to which
// each group refers.
void ZMMesh::DrawNormalPass(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                            ZMBatchPriorityGroup *iQueue, DWORD iStateBits) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    const BOOL prelit = (m_Flags & YXMESH_PRELITMODE) != 0;
    ZMMultiMaterialBatch *multi = nullptr;
    if (iQueue) {
        if (m_SinglePassChannels.Size() > 0) {
            ZMMultiMaterialKey key;
            for (int k = 0; k < m_SinglePassChannels.Size() && k < 8; ++k) {
                // The pointer is used untested, so m_SinglePassChannels must hold valid channel
                // indices only.
                const ZMMeshChannel &channel = *GetChannel(m_SinglePassChannels[k]);
                // The preset fills the low byte and the material id the bits above: id 5 with
                // preset 0x13 gives 1280 + 19 = 1299. The channel count is capped at 8 words.
                key.Words[k] = IdOf(channel.Material) * 256 + CombinePreset(channel);
                key.Hash ^= key.Words[k];
                key.Count = k + 1;
            }
            multi = iQueue->AddMultiMaterialPart(key);
        }
    } else {
        raster->SetRenderState(YXRENDERSTATE_CLIPPING, (m_DrawData.Flags & kClip) != 0);
        raster->SetRenderState(YXRENDERSTATE_LIGHTING, !prelit);
        // Prelit vertices bring their own specular colour, which is added only while this state is
        // on.
        if (prelit)
            raster->SetRenderState(YXRENDERSTATE_SPECULARENABLE, 1);
        // Bit 1 wraps u and bit 2 wraps v, so both together give 3.
        raster->SetRenderState(YXRENDERSTATE_WRAP0,
                               (m_Flags & YXMESH_WRAPU ? 1u : 0u) | (m_Flags & YXMESH_WRAPV ? 2u : 0u));
        // Without a driver to ask, a single stage is assumed.
        const int stages = raster->GetDriver() ? int(raster->GetDriver()->m_3DCaps.MaxNumberTextureStage) : 1;
        int stage = 0;
        for (int k = 0; k < m_SinglePassChannels.Size(); ++k) {
            const ZMMeshChannel &channel = *GetChannel(m_SinglePassChannels[k]);
            // Stage 0 belongs to the group's material, so channel k goes to stage k + 1 and reads
            // the coordinate set of the same number.
            stage = k + 1;
            raster->SetTextureStageState(stage, YXTSS_COMBINEPRESET, CombinePreset(channel));
            raster->SetTextureStageState(stage, YXTSS_TEXCOORDINDEX, DWORD(stage));
            if (channel.Material)
                channel.Material->SetAsCurrent(iContext, FALSE, stage);
        }
        // Ends the chain after the last stage in use, or a preset left from an earlier mesh would
        // still be combined. Two channels use stages 1 and 2, and stage 3 is cleared if the device
        // has at least four.
        if (stage + 1 < stages)
            raster->SetTextureStageState(stage + 1, YXTSS_COMBINEPRESET, 0);
    }
    ZMRenderManager *manager = iContext->GetRenderManager();
    for (int g = 0; g < m_Groups.Size(); ++g) {
        ZMMaterialGroup &group = *m_Groups[g];
        if (!Draws(group))
            continue;
        // Group 0 takes the default material even if a material is stored in it, and so does a
        // group without one. With no manager the result is null and the current device state is
        // kept.
        ZMMaterial *material = g == 0 || !group.m_Material
                                   ? (manager ? manager->GetDefaultMaterial() : nullptr)
                                   : group.m_Material;
        if (iQueue) {
            iQueue->AddMeshPart(ZMMaterialKey::Of(material, m_VertexFormat, iStateBits),
                                ZMMeshPartRecord{this, iEntity, &group, nullptr, 0}, multi, 0);
            continue;
        }
        if (material)
            material->SetAsCurrent(iContext, !prelit, 0);
        // A prelit mesh forced transparent gets alpha blending on its default group. The states
        // are set after SetAsCurrent so that the material's own settings do not replace them.
        if (g == 0 && (m_Flags & (YXMESH_FORCETRANSPARENCY | YXMESH_PRELITMODE)) ==
                          (YXMESH_FORCETRANSPARENCY | YXMESH_PRELITMODE)) [[unlikely]] {
            raster->SetRenderState(YXRENDERSTATE_SRCBLEND, YXBLEND_SRCALPHA);
            raster->SetRenderState(YXRENDERSTATE_DESTBLEND, YXBLEND_INVSRCALPHA);
            raster->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, 1);
        }
        DrawGroupWithStates(raster, iEntity, group);
    }
    // Drawn after all groups, since it lies on top of them.
    if (iContext->GetOverlayValue()) [[unlikely]]
        DrawOverlay(iContext, iEntity, iQueue);
}

void ZMMesh::DrawOverlay(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                         ZMBatchPriorityGroup *iQueue) {
    ZMRenderManager *manager = iContext->GetRenderManager();
    ZMMaterial *overlay = manager ? manager->GetWireframeLayerMaterial() : nullptr;
    if (iQueue) {
        // The part flag marks these entries as overlay, because the depth scaling used below is
        // not applied while queueing.
        QueueGroups(iQueue, iEntity, overlay, kOverlayState, m_VertexFormat ^ IdOf(overlay) ^ kOverlayState,
                    kPartOverlay);
        return;
    }
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    // Stays in force to the end of the function, so every group is drawn with the scaled
    // projection.
    DepthBias bias(iContext, kOverlayDepthScale);
    if (overlay)
        overlay->SetAsCurrent(iContext, TRUE, 0);
    // Set after the material is made current, so lighting is on whatever the material chose.
    raster->SetRenderState(YXRENDERSTATE_LIGHTING, 1);
    for (int g = 0; g < m_Groups.Size(); ++g)
        if (Draws(*m_Groups[g]))
            DrawGroup(raster, *m_Groups[g]);
}

void ZMMesh::DrawGroupWithStates(ZMRasterizerContext *iContext, ZM3dEntity *iEntity,
                                 const ZMMaterialGroup &iGroup) {
    const ZMDWORD moveable = iEntity ? iEntity->GetMoveableFlags() : 0;
    DWORD depthTest = 0, depthWrite = 0;
    const BOOL noTest = (moveable & YX_MOVEABLE_NOZBUFFERTEST) != 0;
    const BOOL noWrite = (moveable & YX_MOVEABLE_NOZBUFFERWRITE) != 0;
    if (noTest) [[unlikely]] {
        // The current value is read before it is overridden, so that it can be put back after the
        // draw.
        iContext->GetRenderState(YXRENDERSTATE_ZFUNC, &depthTest);
        iContext->SetRenderState(YXRENDERSTATE_ZFUNC, YXCMP_ALWAYS);
    }
    if (noWrite) [[unlikely]] {
        iContext->GetRenderState(YXRENDERSTATE_ZWRITEENABLE, &depthWrite);
        iContext->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, 0);
    }
    // A two-pass group is drawn twice with opposite culling: the side normally hidden goes first,
    // so the visible side blends over it. The second setting stays in force for the groups that
    // follow.
    if (iGroup.m_Flags & ZM_GROUP_TWOPASS) [[unlikely]] {
        iContext->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CW);
        DrawGroup(iContext, iGroup);
        iContext->SetRenderState(YXRENDERSTATE_CULLMODE, YXCULL_CCW);
    }
    DrawGroup(iContext, iGroup);
    // Skips the restoring call if the old value equals the one just set.
    if (noTest && depthTest != YXCMP_ALWAYS) [[unlikely]]
        iContext->SetRenderState(YXRENDERSTATE_ZFUNC, depthTest);
    if (noWrite && depthWrite != 0) [[unlikely]]
        iContext->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, depthWrite);
}

namespace {

// A null face list means the whole mesh and passes; a list that exists but is empty has nothing to
// draw. Channels flagged YXCHANNEL_MONO are left out of these passes.
bool HasOwnPass(const ZMMeshChannel &iChannel) {
    return iChannel.Material && (iChannel.Flags & YXCHANNEL_ACTIVE) && !(iChannel.Flags & YXCHANNEL_MONO) &&
           (!iChannel.FaceIndices || iChannel.FaceIndices->Size() > 0);
}

} // namespace

// Draws each remaining channel as another layer of triangles over the finished mesh, blending by
// the channel's own modes.
void ZMMesh::DrawChannelPasses(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity,
                               ZMBatchPriorityGroup *iQueue) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    DWORD fog = 0;
    raster->GetRenderState(YXRENDERSTATE_FOGENABLE, &fog);
    if (iQueue) {
        const BOOL meshLit = !(m_Flags & YXMESH_PRELITMODE);
        for (int c = 0; c < m_Channels.Size(); ++c) {
            // The queued record points at this entry of m_Channels, so channels must not be added
            // or removed until the queue has been drawn. Groups are added with 0 as the last
            // argument and channels with c + 1, so the numbers rise in channel order.
            const ZMMeshChannel &channel = m_Channels[c];
            if (HasOwnPass(channel))
                iQueue->AddMeshPart(ZMMaterialKey::Of(channel.Material, channel.VertexFormat,
                                                      ChannelPassFlags(channel, meshLit)),
                                    ZMMeshPartRecord{this, iEntity, nullptr, &channel, 0}, nullptr, c + 1);
        }
        return;
    }
    // Each channel uses one texture only: stage 1 is switched off and stage 0 reads the first
    // coordinate set.
    raster->SetTextureStageState(1, YXTSS_COMBINEPRESET, 0);
    raster->SetTextureStageState(0, YXTSS_TEXCOORDINDEX, 0);
    {
        // The braces end the bias before the fog state is restored, so the projection is back to
        // normal when the function returns.
        DepthBias bias(iContext, kChannelDepthScale);
        const BOOL meshLit = !(m_Flags & YXMESH_PRELITMODE);
        for (int c = 0; c < m_Channels.Size(); ++c) {
            const ZMMeshChannel &channel = m_Channels[c];
            if (!HasOwnPass(channel))
                continue;
            ZMMaterial *material = channel.Material;
            // The material may be shared with other meshes, so its settings are saved, changed for
            // this one draw and restored right after. Another channel may also use the same
            // material in the next turn.
            const YXBLEND_MODE source = material->GetSourceBlend(), dest = material->GetDestBlend();
            const BOOL blend = material->AlphaBlendEnabled(), zWrite = material->ZWriteEnabled();
            material->SetSourceBlend(channel.SourceBlend);
            material->SetDestBlend(channel.DestBlend);
            material->EnableAlphaBlend(TRUE);
            material->EnableZWrite(FALSE);
            // Without YXCHANNEL_ALPHABLEND the layer is drawn with fog off; otherwise it gets the
            // value found on entry.
            raster->SetRenderState(YXRENDERSTATE_FOGENABLE, (channel.Flags & YXCHANNEL_ALPHABLEND) ? fog : 0);
            const BOOL lit = meshLit && !(channel.Flags & YXCHANNEL_NOTLIT);
            material->SetAsCurrent(iContext, lit, 0);
            raster->SetRenderState(YXRENDERSTATE_LIGHTING, lit);
            // Own indices count within the channel's vertex list and the mesh's indices within all
            // vertices. The list must match the way the channel's buffer was filled, or triangles
            // would pick the wrong vertices.
            XArray<WORD> *own = channel.FaceIndices;
            raster->DrawPrimitiveSubVB(YXPRIMITIVE_TRIANGLELIST, channel.VertexBufferIndex, 0,
                                       DWORD(channel.VertexCount), own ? own->Begin() : m_FaceIndices.Begin(),
                                       own ? own->Size() : m_FaceIndices.Size());
            material->SetSourceBlend(source);
            material->SetDestBlend(dest);
            material->EnableAlphaBlend(blend);
            material->EnableZWrite(zWrite);
        }
    }
    raster->SetRenderState(YXRENDERSTATE_FOGENABLE, fog);
}

void ZMMesh::DrawLines(ZM2_3D::ZMRenderContext *iContext, ZM3dEntity *iEntity, ZMBatchPriorityGroup *iQueue,
                       DWORD iClipFlag) {
    // Works on a copy so that reducing the flags to positions and colours leaves m_DrawData intact
    // for other uses.
    YxPrimitiveData data = m_DrawData;
    data.Flags = iClipFlag | YXVD_POSITIONS | YXVD_COLORS;
    if (iQueue) {
        ZMRenderManager *manager = iContext->GetRenderManager();
        ZMMaterial *overlay = manager ? manager->GetWireframeLayerMaterial() : nullptr;
        ZMPrimitiveRecord record;
        record.Entity = iEntity;
        record.Type = YXPRIMITIVE_LINELIST;
        // The indices are copied into the record, two for each line, so a later change to m_Lines
        // does not affect what was queued.
        record.Indices.assign(m_Lines.Begin(), m_Lines.Begin() + 2 * GetLineCount());
        record.Data = data;
        iQueue->AddPrimitiveRecord(
            ZMMaterialKey{overlay, m_VertexFormat, kLineState ^ IdOf(overlay), kLineState}, record, 0);
        return;
    }
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    // Lines are opaque and untextured, take their colour from the vertices and are tested against
    // depth. Less-or-equal lets a line show when it lies at the same depth as a surface already
    // drawn.
    raster->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    raster->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, 1);
    raster->SetRenderState(YXRENDERSTATE_ZFUNC, YXCMP_LESSEQUAL);
    raster->SetRenderState(YXRENDERSTATE_SHADEMODE, YXSHADE_GOURAUD);
    raster->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, 0);
    raster->SetTexture(0, 0);
    // The count is in indices, not lines: 5 lines pass 10.
    raster->DrawPrimitive(YXPRIMITIVE_LINELIST, m_Lines.Begin(), 2 * GetLineCount(), &data);
}
