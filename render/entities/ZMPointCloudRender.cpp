// Drawing the cloud: vertex-buffer records built per octree subtree with
// four levels of detail, frustum culling over the octree, fill passes
// within a time budget with the coarse level standing in for buffers not
// yet written, then the selections.

#include "engine/core/ZMContext.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMSceneGraphNode.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMPointCloud.h"

#include <algorithm>
#include <cstring>

using namespace ZMCloudTree;

namespace {

constexpr DWORD kVertexBufferKind = 4;
// Floor applied by VertexLimit after the driver's own maximum.
constexpr int kMinVertexLimit = 8192;
constexpr DWORD kCapsPointSprites = 0x2000;
constexpr DWORD kCapsColorsRedLow = 0x4000;
constexpr ZMDWORD kMatrixAlreadySet = 0x100;

// Level-entry flags.
constexpr ZMDWORD kVisible = 1;
// The buffer holds positions, and PointIndices says which point each vertex came from. DrawBuffers
// requires this bit.
constexpr ZMDWORD kPositions = 4;
// The per-vertex channels, such as colours, are up to date. FillBuffer leaves a buffer alone only
// when this bit and kPositions are both set.
constexpr ZMDWORD kChannels = 8;
// The node's inner children have entries of their own at this level: the
// entry holds only the points of the node's leaf children.
constexpr ZMDWORD kPartial = 0x10;

// Bit that a point's LOD value must contain to belong to a level. Level 0 has no bit and takes all
// points. A point with LOD value 5 is in levels 0, 1 and 3 but not in level 2.
constexpr ZMDWORD kLevelMask[4] = {0, 1, 2, 4};

// Render states take a DWORD, so a float goes in by its bit pattern, not converted: 1.0f becomes
// 0x3F800000.
DWORD FloatBits(float iValue) {
    DWORD bits;
    std::memcpy(&bits, &iValue, sizeof bits);
    return bits;
}

// Tells whether vertex colours must be written as ABGR instead of RGBA. Without a driver the
// answer is no.
BOOL Swapped(ZMRasterizerContext *iRaster) {
    ZMRasterizerDriver *driver = iRaster->GetDriver();
    return driver && (driver->m_3DCaps.RasterizerCaps & kCapsColorsRedLow);
}

} // namespace

// Used when lighting is enabled. DrawBuffers switches the vertex colour state off again after
// drawing.
void ZM3dPointCloud::SetBlackMaterial(ZMRasterizerContext *iRaster) {
    YxMaterialParams black;
    black.Specular[3] = 1.0f;
    black.Emissive[3] = 1.0f;
    iRaster->SetMaterial(&black);
    for (DWORD state :
         {DWORD(YXRENDERSTATE_LIGHTING), DWORD(YXRENDERSTATE_COLORVERTEX), DWORD(145), DWORD(147)})
        iRaster->SetRenderState(state, 1);
}

// Gives the buffer indices back and drops the records. The inner nodes still carry their old
// record numbers afterwards, so the tree must go through PartitionNode before those numbers are
// used; Render sees to it by rebuilding when there are no records.
void ZM3dPointCloud::ReleaseVertexBuffers() {
    for (CloudVBRecord &record : m_VBRecords)
        for (CloudLevelEntry &entry : record.Levels)
            if (entry.VertexBuffer && m_RenderManager)
                m_RenderManager->ReleaseObjectIndex(entry.VertexBuffer, kVertexBufferKind);
    m_VBRecords.clear();
}

// Zeroes the counters that CountVideoMemory and DrawBuffers add to. It runs before Render's early
// exits, so a frame that draws nothing shows 0.
void ZM3dPointCloud::UpdateStatistics() {
    ZMRenderSettings *settings = Settings();
    if (!settings)
        return;
    settings->ProfCountPointsDrawn = 0;
    settings->ProfCountVBDrawn = 0;
    settings->ProfCountPoints = m_PointCount;
    settings->ProfMemTree = static_cast<int>(GetMemorySize());
    settings->ProfMemVideoMem = 0;
    // Summed in 64 bits because bits overflow an int quickly: 100 million points at 32 bits each
    // are 3.2 billion. The division by 8 comes last, so attributes narrower than a byte are not
    // lost.
    int64_t bits = 0;
    for (const Attribute &attribute : m_Attributes)
        bits += static_cast<int64_t>(attribute.Desc.BitsPerValue) * m_PointCount;
    settings->ProfMemAttributes = static_cast<int>(bits / 8);
}

// Takes the setting, lowers it to the driver's maximum index if one is reported, then raises it to
// the floor. A setting of 100000 with a maximum of 65535 gives 65535, and a setting of 500 gives
// 8192.
int ZM3dPointCloud::VertexLimit(ZMRasterizerContext *iRaster) const {
    ZMRasterizerDriver *driver = iRaster->GetDriver();
    int limit = Settings() ? Settings()->VerticesPerVB : 135535;
    if (driver && driver->m_3DCaps.MaxIndexValue)
        limit = std::min<int64_t>(limit, driver->m_3DCaps.MaxIndexValue);
    return std::max(limit, kMinVertexLimit);
}

BOOL ZM3dPointCloud::Render(ZM2_3D::ZMRenderContext *iContext, ZMDWORD iFlags) {
    UpdateStatistics();
    ZMRasterizerContext *raster = iContext ? iContext->GetRasterizerContext() : nullptr;
    if (!m_Root || m_Building || !raster)
        return TRUE;
    if (!(GetMoveableFlags() & YX_MOVEABLE_EXTENTSUPTODATE) && !IsInViewFrustrum(iContext, iFlags))
        return TRUE;
    // While batches are collected the cloud draws later, by itself, at its priority.
    if (iContext->IsBatchingActive()) {
        ZMRenderBatchList &batches = iContext->GetBatchList();
        batches.GetBatch(GetSceneGraphNode()->GetStoredPriority())->GetDirectObjects().PushBack(this);
        return TRUE;
    }
    if ((GetMoveableFlags() & YX_MOVEABLE_EXTENTSUPTODATE) && !(iFlags & kMatrixAlreadySet))
        iContext->SetWorldTransformationMatrix(GetWorldMatrix());
    if (ZMCallbackRecord *callbacks = GetCallBacks())
        callbacks->CallPreCallBacks(iContext, this);
    const int limit = VertexLimit(raster);
    m_VBLimit = limit;
    // The partition depends on the LOD flags and on the vertex limit, so a change in either one
    // discards all records and buffers.
    if ((m_CloudFlags & CLOUD_LODCHANGED) || m_VBRecords.empty() || limit != m_VBLimitAtRebuild)
        RebuildLevels(limit);
    if (m_CloudFlags & CLOUD_MAINVISIBLE) {
        SetMaterialStates(iContext);
        // Culling has to come before filling, since FillBuffer skips entries that are not visible.
        Cull(iContext);
        FillPass(iContext, 3, TRUE);
        FillPass(iContext, m_CurrentLOD, FALSE);
        // A buffer could not be created. Freeing those out of view makes room, and the failed one
        // is tried again in the next frame's fill.
        if (m_CloudFlags & CLOUD_VBFAILED) {
            FreeInvisibleBuffers(raster);
            m_CloudFlags &= ~CLOUD_VBFAILED;
        }
        CountVideoMemory(raster);
        DrawBuffers(iContext);
    }
    // Selections write their vertices in the cloud's layout, even when the main cloud is hidden.
    ComputeVertexLayout();
    for (CloudSelection *selection : m_Selections)
        selection->Draw(iContext);
    if (ZMCallbackRecord *callbacks = GetCallBacks())
        callbacks->CallPostCallBacks(iContext, this);
    // Widens the context's extents to the union of what they were and the cloud's own rectangle.
    if (iFlags & 0xFF) {
        YxRect mine, extents;
        GetRenderExtents(mine);
        iContext->GetExtents(extents);
        extents = YxRect(std::min(extents.left, mine.left), std::min(extents.top, mine.top),
                         std::max(extents.right, mine.right), std::max(extents.bottom, mine.bottom));
        iContext->SetExtents(extents);
    }
    return TRUE;
}

// Levels of detail and records.

void ZM3dPointCloud::RebuildLevels(int iLimit) {
    YxCycleProfiler watch;
    m_VBLimitAtRebuild = iLimit;
    ReleaseVertexBuffers();
    ClearLevelOfDetailFlags();
    for (int lod = 1; lod <= 3; ++lod)
        FlagLevelOfDetail(lod, m_LODCounts[lod]);
    if (ZMRenderSettings *settings = Settings())
        settings->ProfTimeLODCreation = watch.Current();
    int total[4], pending[4];
    const CloudCell root{LocalBox().Min, LocalBox().Max - LocalBox().Min};
    PartitionNode(*m_Root, root, total, pending, iLimit);
    // Whatever no node below has claimed ends up in one entry on the root.
    for (int level = 0; level < 4; ++level)
        if (pending[level] > 0)
            AddLevelEntry(*m_Root, level, pending[level], FALSE);
    AssignCovering(*m_Root, 0);
    m_CloudFlags &= ~CLOUD_LODCHANGED;
}

// Works from the leaves up, separately for each level. oTotal counts the subtree's points;
// oPending counts those not yet in an entry, which the parent may merge. With a limit of 10000,
// children pending 6000 and 3000 pass 9000 up, while 6000 and 7000 get entries of their own and
// the node passes up 0.
void ZM3dPointCloud::PartitionNode(CloudRecord &ioNode, const CloudCell &iCell, int oTotal[4],
                                   int oPending[4], int iLimit) {
    std::fill(oTotal, oTotal + 4, 0);
    std::fill(oPending, oPending + 4, 0);
    if (!IsInner(ioNode)) {
        ForEachPoint(ioNode, iCell, [&](const YxVector &, const CloudRecord &point) {
            for (int level = 0; level < 4; ++level)
                if (level == 0 || (PointLOD(point) & kLevelMask[level]))
                    ++oTotal[level];
        });
        std::copy(oTotal, oTotal + 4, oPending);
        return;
    }
    // Clears the record number left in the top 12 bits by an earlier partition and keeps the rest
    // of the word.
    ioNode.w0 &= 0x000FFFFF;
    const int children = ChildCount(ioNode);
    std::vector<int> totals(children * 4), pendings(children * 4);
    CloudRecord *child = Ref(ioNode);
    int c = 0;
    for (int o = 0; o < 8; ++o)
        if (ChildMask(ioNode) & (1u << o)) {
            PartitionNode(child[c], iCell.Child(o), &totals[c * 4], &pendings[c * 4], iLimit);
            ++c;
        }
    for (int level = 0; level < 4; ++level) {
        int sum = 0;
        BOOL split = FALSE;
        for (c = 0; c < children; ++c) {
            oTotal[level] += totals[c * 4 + level];
            sum += pendings[c * 4 + level];
            // A child that has points but nothing pending was already divided further down. This
            // node can then no longer become a single buffer, so its other children are closed off
            // here too, even if they would fit.
            split = split || (totals[c * 4 + level] > 0 && pendings[c * 4 + level] == 0);
        }
        if (!split && sum <= iLimit) {
            oPending[level] = sum;
            continue;
        }
        int leaves = 0;
        for (c = 0; c < children; ++c) {
            const int count = pendings[c * 4 + level];
            if (count == 0)
                continue;
            if (IsInner(child[c]))
                AddLevelEntry(child[c], level, count, FALSE);
            else
                leaves += count;
        }
        // Points of leaf children have no record of their own: the node's entry takes them.
        if (leaves > 0)
            AddLevelEntry(ioNode, level, leaves, TRUE);
        else if (NodeVBRecord(ioNode))
            m_VBRecords[NodeVBRecord(ioNode) - 1].Levels[level].Flags |= kPartial;
    }
}

// Creates the node's record on first use; further levels of the same node share it. This reserves
// a buffer index and room for the point indices, while the device buffer is made later in
// FillBuffer.
void ZM3dPointCloud::AddLevelEntry(CloudRecord &ioNode, int iLevel, int iCount, BOOL iPartial) {
    if (NodeVBRecord(ioNode) == 0) {
        m_VBRecords.emplace_back();
        // The number is 1-based so that 0 can mean no record: the third record is stored as
        // 0x00300000. Twelve bits hold numbers up to 4095.
        ioNode.w0 = (ioNode.w0 & 0x000FFFFF) | (static_cast<ZMDWORD>(m_VBRecords.size()) << 20);
    }
    // The reference is taken after emplace_back, which may move the records.
    CloudLevelEntry &entry = m_VBRecords[NodeVBRecord(ioNode) - 1].Levels[iLevel];
    entry.Flags = iPartial ? kPartial : 0;
    entry.LodMask = kLevelMask[iLevel];
    entry.VertexCount = iCount;
    // One slot per vertex, filled in by WritePositions in vertex order.
    entry.PointIndices.assign(iCount, 0);
    entry.VertexBuffer =
        iCount && m_RenderManager ? m_RenderManager->CreateObjectIndex(kVertexBufferKind) : 0;
}

// Goes top-down, handing each record the nearest record at or above it that has level 3 points. If
// record 2 has them and record 5 below does not, both get 2. A value of 0 means there is none.
void ZM3dPointCloud::AssignCovering(const CloudRecord &iNode, int iCovering) {
    if (!IsInner(iNode))
        return;
    int covering = iCovering;
    if (const int record = NodeVBRecord(iNode)) {
        if (m_VBRecords[record - 1].Levels[3].VertexCount > 0)
            covering = record;
        m_VBRecords[record - 1].CoveringRecord = covering;
    }
    const CloudRecord *child = Ref(iNode);
    for (int c = 0; c < ChildCount(iNode); ++c)
        AssignCovering(child[c], covering);
}

// Material and states.

void ZM3dPointCloud::SetMaterialStates(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    if (IsLightingEnabled())
        SetBlackMaterial(raster);
    else
        raster->SetRenderState(YXRENDERSTATE_LIGHTING, 0);
    raster->SetRenderState(YXRENDERSTATE_CLIPPING, 1);
    raster->SetRenderState(YXRENDERSTATE_ZWRITEENABLE, 1);
    raster->SetRenderState(YXRENDERSTATE_ZENABLE, 1);
    raster->SetRenderState(YXRENDERSTATE_ZFUNC, 4);
    ZMRasterizerDriver *driver = raster->GetDriver();
    // Sprites need both the cloud's own setting and the driver's capability bit; otherwise points
    // are drawn at size 1 without distance scaling.
    const BOOL sprites = m_UsePointSprite && driver && (driver->m_3DCaps.RasterizerCaps & kCapsPointSprites);
    if (m_GlobalMaterial) {
        m_GlobalMaterial->SetAsCurrent(iContext);
    } else {
        iContext->SetTexture(nullptr);
        raster->SetRenderState(YXRENDERSTATE_ALPHABLENDENABLE, 0);
        raster->SetRenderState(YXRENDERSTATE_ALPHATESTENABLE, 0);
    }
    if (sprites) {
        ZMRenderSettings *settings = Settings();
        raster->SetRenderState(YXRENDERSTATE_POINTSCALEENABLE, 1);
        raster->SetRenderState(YXRENDERSTATE_POINTSPRITEENABLE, 1);
        raster->SetRenderState(YXRENDERSTATE_POINTSIZE, FloatBits(m_GlobalPointSize));
        raster->SetRenderState(YXRENDERSTATE_POINTSIZE_MIN,
                               FloatBits(settings ? settings->MinPointSize : 1.0f));
        raster->SetRenderState(YXRENDERSTATE_POINTSIZE_MAX,
                               FloatBits(settings ? settings->MaxPointSize : 128.0f));
        raster->SetRenderState(YXRENDERSTATE_POINTSCALE_A, FloatBits(1.0f));
        raster->SetRenderState(YXRENDERSTATE_POINTSCALE_B, FloatBits(0.0f));
        raster->SetRenderState(YXRENDERSTATE_POINTSCALE_C, FloatBits(1.0f));
    } else {
        raster->SetRenderState(YXRENDERSTATE_POINTSPRITEENABLE, 0);
        raster->SetRenderState(YXRENDERSTATE_POINTSCALEENABLE, 0);
        raster->SetRenderState(YXRENDERSTATE_POINTSIZE, FloatBits(1.0f));
        raster->SetRenderState(YXRENDERSTATE_POINTSIZE_MIN, FloatBits(1.0f));
    }
}

// Culling.

void ZM3dPointCloud::Cull(ZM2_3D::ZMRenderContext *iContext) {
    YxCycleProfiler watch;
    for (CloudVBRecord &record : m_VBRecords)
        for (CloudLevelEntry &entry : record.Levels)
            entry.Flags &= ~kVisible;
    ZMObject *debug =
        m_Context ? m_Context->GetObjectByNameAndClass("CloudDebugCamera", ZMCID_TARGETCAMERA) : nullptr;
    m_DebugCamera = static_cast<ZMCamera *>(debug);
    // A target camera named CloudDebugCamera takes over for culling, while the picture is still
    // drawn from the context's view. This lets one watch the culling from outside.
    ZMObject *attached = m_DebugCamera ? m_DebugCamera : iContext->GetAttachedCamera();
    if (attached && ZMIsChildClassOf(attached, ZMCID_CAMERA)) {
        ZMCamera *camera = static_cast<ZMCamera *>(attached);
        const YxMatrix &m = camera->GetWorldMatrix();
        // Rows 0 to 2 of the world matrix are the camera's axes and row 3 is its position.
        const auto row = [&](int i) { return YxVector(m[i].x, m[i].y, m[i].z); };
        // At least 1, so that the aspect ratio below does not divide by zero.
        const float width = static_cast<float>(std::max(1, iContext->GetWidth()));
        m_ViewFrustum = YxFrustum(row(3), row(0), row(1), row(2), camera->GetFrontPlane(),
                                  camera->GetBackPlane(), camera->GetFov(), iContext->GetHeight() / width);
        // Moving the frustum once into the cloud's space avoids transforming each cell.
        m_ViewFrustum.Transform(GetInverseWorldMatrix());
        const CloudCell root{LocalBox().Min, LocalBox().Max - LocalBox().Min};
        CullNode(*m_Root, root, FALSE);
    }
    if (ZMRenderSettings *settings = Settings())
        settings->ProfTimeCulling = watch.Current();
}

void ZM3dPointCloud::MakeVisible(int iRecord, BOOL iCurrent, BOOL &oStop) {
    oStop = FALSE;
    if (!iRecord)
        return;
    CloudVBRecord &record = m_VBRecords[iRecord - 1];
    record.Levels[3].Flags |= kVisible;
    CloudLevelEntry &entry = record.Levels[m_CurrentLOD];
    if (iCurrent && entry.VertexCount > 0) {
        entry.Flags |= kVisible;
        oStop = !(entry.Flags & kPartial);
    }
}

void ZM3dPointCloud::CullNode(const CloudRecord &iNode, const CloudCell &iCell, BOOL iInside) {
    // Leaves carry no entry of their own to mark. With a LOD mask set, nodes that have no points
    // at that level are skipped; a mask of 0 stands for the full level and skips none.
    if (!IsInner(iNode) || (m_CurrentLODMask && !(NodeLOD(iNode) & m_CurrentLODMask)))
        return;
    BOOL inside = iInside;
    if (!inside) {
        // Positive means outside and drops the subtree, negative means fully inside. Once a node
        // is inside, its descendants skip the test; zero means the cell crosses the frustum and
        // the children are tested again.
        const float side = m_ViewFrustum.Classify(iCell.Box());
        if (side > 0.0f)
            return;
        inside = side < 0.0f;
    }
    BOOL stop = FALSE;
    MakeVisible(NodeVBRecord(iNode), TRUE, stop);
    if (stop)
        return;
    const CloudRecord *child = Ref(iNode);
    for (int o = 0; o < 8; ++o)
        if (ChildMask(iNode) & (1u << o))
            CullNode(*child++, iCell.Child(o), inside);
}

// Filling.

void ZM3dPointCloud::ComputeVertexLayout() {
    m_VertexFormat = YXVF_POSITION;
    m_VertexSize = 12;
    if (IsLightingEnabled() && HasNormals()) {
        m_Attributes[CLOUD_ATTRIBUTE_NORMALS].VertexOffset = m_VertexSize;
        m_VertexFormat |= YXVF_NORMAL;
        m_VertexSize += 12;
    }
    Attribute &colors = m_Attributes[CLOUD_ATTRIBUTE_COLORS];
    if ((HasColors() || m_UseMaterialColor) && (colors.Desc.Flags & ATTRIBUT_PUTINVB)) {
        colors.VertexOffset = m_VertexSize;
        m_VertexFormat |= YXVF_DIFFUSE;
        m_VertexSize += 4;
    }
    ZMDWORD sets = 0;
    for (int i = CLOUD_ATTRIBUTE_INTENSITY; i < GetCloudAttributeCount(); ++i) {
        Attribute &attribute = m_Attributes[i];
        if (!attribute.Used || !(attribute.Desc.Flags & ATTRIBUT_PUTINVB))
            continue;
        attribute.VertexOffset = m_VertexSize;
        // Each extra channel sets its own two bits from bit 16 upwards, and the number of sets is
        // added at bit 8 after the loop. Two channels give 0x000F0000 and 0x00000200.
        m_VertexFormat |= 3u << (16 + 2 * sets);
        m_VertexSize += 4;
        ++sets;
    }
    m_VertexFormat |= sets << 8;
}

// The first pass of a frame turns pending changes into cleared flags on all entries, visible or
// not, so hidden ones are refilled once they come into view. Moved points cost a rewrite of
// positions, old contents one of the channels.
void ZM3dPointCloud::FillPass(ZM2_3D::ZMRenderContext *iContext, int iLevel, BOOL iFirst) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    ComputeVertexLayout();
    if (iFirst) {
        for (CloudVBRecord &record : m_VBRecords)
            for (CloudLevelEntry &entry : record.Levels) {
                if (m_Moved)
                    entry.Flags &= ~kPositions;
                if (m_CloudFlags & CLOUD_VBCONTENTSOLD)
                    entry.Flags &= ~kChannels;
            }
        m_Moved = FALSE;
        m_CloudFlags &= ~CLOUD_VBCONTENTSOLD;
    }
    // A new clock for each pass, so time spent on the coarse level does not count against the
    // current one.
    YxCycleProfiler watch;
    const CloudCell root{LocalBox().Min, LocalBox().Max - LocalBox().Min};
    FillNode(raster, *m_Root, root, iLevel, watch);
    if (ZMRenderSettings *settings = Settings())
        settings->ProfTimeVBFill = watch.Current();
}

// Returns FALSE when the budget is used up, which ends the walk at every level above. TRUE means
// carry on, including for leaves and for finished subtrees.
BOOL ZM3dPointCloud::FillNode(ZMRasterizerContext *iRaster, const CloudRecord &iNode, const CloudCell &iCell,
                              int iLevel, YxCycleProfiler &iWatch) {
    if (!IsInner(iNode))
        return TRUE;
    if (const int record = NodeVBRecord(iNode)) {
        CloudLevelEntry &entry = m_VBRecords[record - 1].Levels[iLevel];
        if (entry.VertexCount > 0) {
            // Determined before FillBuffer, which sets these flags. Buffers that were already
            // complete do not end the pass, so later frames get past them to the ones still
            // waiting.
            const BOOL wrote = (entry.Flags & kVisible) &&
                               (entry.Flags & (kPositions | kChannels)) != (kPositions | kChannels);
            FillBuffer(iRaster, iNode, iCell, entry, iLevel);
            const float budget = Settings() ? Settings()->MaxTimeToFillVB : 50.0f;
            // Reaching the budget ends the pass: a budget of 0 writes one buffer a frame.
            if (wrote && iLevel != 3 && iWatch.Current() >= budget)
                return FALSE;
            // A full entry covers everything below this node; a partial one leaves the inner
            // children to be filled by themselves.
            if (!(entry.Flags & kPartial))
                return TRUE;
        }
    }
    const CloudRecord *child = Ref(iNode);
    for (int o = 0; o < 8; ++o)
        if (ChildMask(iNode) & (1u << o))
            if (!FillNode(iRaster, *child++, iCell.Child(o), iLevel, iWatch))
                return FALSE;
    return TRUE;
}

// Brings one visible entry up to date: creates its buffer if needed, then writes what the flags
// show as missing. If the lock fails the flags stay unset and the entry is tried again in a later
// pass.
void ZM3dPointCloud::FillBuffer(ZMRasterizerContext *iRaster, const CloudRecord &iNode,
                                const CloudCell &iCell, CloudLevelEntry &ioEntry, int iLevel) {
    if (ioEntry.VertexCount == 0 || !(ioEntry.Flags & kVisible) || !ioEntry.VertexBuffer)
        return;
    ZMVertexBufferDesc *held = iRaster->GetVertexBufferData(ioEntry.VertexBuffer);
    // A layout change, such as lighting switched on or a channel added, makes the existing buffer
    // unusable even if its contents were current.
    if (!held || held->VertexFormat != m_VertexFormat) {
        ZMVertexBufferDesc desc;
        desc.VertexFormat = m_VertexFormat;
        desc.MaxVertexCount = ioEntry.VertexCount;
        desc.VertexSize = m_VertexSize;
        if (!iRaster->CreateObject(ioEntry.VertexBuffer, kVertexBufferKind, &desc)) {
            m_CloudFlags |= CLOUD_VBFAILED;
            return;
        }
        // A new buffer holds nothing, so both parts must be written. This has to precede the check
        // below, which would otherwise leave it empty.
        ioEntry.Flags &= ~(kPositions | kChannels);
    }
    if ((ioEntry.Flags & (kPositions | kChannels)) == (kPositions | kChannels))
        return;
    BYTE *vertices =
        static_cast<BYTE *>(iRaster->LockVertexBuffer(ioEntry.VertexBuffer, 0, ioEntry.VertexCount, 0));
    if (!vertices)
        return;
    // Positions go first because WriteChannels looks up each vertex by the PointIndices filled
    // here. When just the channels are old, the indices from the earlier write are used again.
    if (!(ioEntry.Flags & kPositions)) {
        ioEntry.Flags |= kVisible | kPositions;
        WritePositions(vertices, iNode, iCell, ioEntry, iLevel);
    }
    WriteChannels(iRaster, vertices, ioEntry);
    iRaster->UnlockVertexBuffer(ioEntry.VertexBuffer);
}

// Writes the entry's positions and normals and records the point behind each vertex. Normals are
// written here and not with the channels, so a change to them reaches the buffer when positions
// are rewritten.
void ZM3dPointCloud::WritePositions(BYTE *oVertices, const CloudRecord &iNode, const CloudCell &iCell,
                                    CloudLevelEntry &ioEntry, int iLevel) {
    int written = 0;
    const BOOL normals = IsLightingEnabled() && HasNormals();
    const int normalOffset = m_Attributes[CLOUD_ATTRIBUTE_NORMALS].VertexOffset;
    const auto writePoint = [&](const YxVector &p, const CloudRecord &point) {
        // The count check keeps the writes within the locked range. A LodMask of 0 lets all points
        // through.
        if (written >= ioEntry.VertexCount || (ioEntry.LodMask && !(PointLOD(point) & ioEntry.LodMask)))
            return;
        BYTE *vertex = oVertices + written * m_VertexSize;
        std::memcpy(vertex, &p, sizeof p);
        const int index = PointIndex(point);
        if (normals && ValidPoint(index)) {
            const YxVector &normal = DecodeNormal(ReadPacked(m_Attributes[CLOUD_ATTRIBUTE_NORMALS], index));
            std::memcpy(vertex + normalOffset, &normal, sizeof normal);
        }
        ioEntry.PointIndices[written++] = index;
    };
    // Inner nodes below holding entries of their own at this level write their points themselves.
    const auto walk = [&](auto &self, const CloudRecord &iRecord, const CloudCell &iRecordCell,
                          BOOL iTop) -> void {
        if (!IsInner(iRecord)) {
            ForEachPoint(iRecord, iRecordCell, writePoint);
            return;
        }
        const int record = NodeVBRecord(iRecord);
        // The top node is exempt because it owns the entry being written. Stopping at other
        // entries matches how PartitionNode counted, so no point is written into two buffers of
        // the same level.
        if (!iTop && record && m_VBRecords[record - 1].Levels[iLevel].VertexCount > 0)
            return;
        const CloudRecord *child = Ref(iRecord);
        for (int o = 0; o < 8; ++o)
            if (ChildMask(iRecord) & (1u << o))
                self(self, *child++, iRecordCell.Child(o), FALSE);
    };
    walk(walk, iNode, iCell, TRUE);
}

// The material colour is worked out once for the whole buffer, in the byte order the driver wants.
// A null pointer tells WriteVertexChannels that no material colour applies.
void ZM3dPointCloud::WriteChannels(ZMRasterizerContext *iRaster, BYTE *oVertices,
                                   const CloudLevelEntry &iEntry) {
    const BOOL swapped = Swapped(iRaster);
    ZMDWORD materialColor = 0;
    const BOOL useMaterial = m_UseMaterialColor && m_GlobalMaterial;
    if (useMaterial)
        materialColor =
            swapped ? m_GlobalMaterial->GetDiffuse().GetABGR() : m_GlobalMaterial->GetDiffuse().GetRGBA();
    for (int i = 0; i < iEntry.VertexCount; ++i)
        WriteVertexChannels(oVertices + i * m_VertexSize, iEntry.PointIndices[i], swapped,
                            useMaterial ? &materialColor : nullptr);
    const_cast<CloudLevelEntry &>(iEntry).Flags |= kChannels;
}

// Deletes the device buffers but keeps their indices, unlike ReleaseVertexBuffers, so FillBuffer
// can create them again under the same index. The cleared flags force a full rewrite then.
void ZM3dPointCloud::FreeInvisibleBuffers(ZMRasterizerContext *iRaster) {
    for (CloudVBRecord &record : m_VBRecords)
        for (CloudLevelEntry &entry : record.Levels)
            if (!(entry.Flags & kVisible) && entry.VertexBuffer &&
                iRaster->GetVertexBufferData(entry.VertexBuffer)) {
                iRaster->DeleteObject(entry.VertexBuffer, kVertexBufferKind);
                entry.Flags &= ~(kPositions | kChannels);
            }
}

// Drawing.

void ZM3dPointCloud::CountVideoMemory(ZMRasterizerContext *iRaster) {
    ZMRenderSettings *settings = Settings();
    if (!settings)
        return;
    for (const CloudVBRecord &record : m_VBRecords)
        for (const CloudLevelEntry &entry : record.Levels)
            if (ZMVertexBufferDesc *desc =
                    entry.VertexBuffer ? iRaster->GetVertexBufferData(entry.VertexBuffer) : nullptr)
                settings->ProfMemVideoMem += static_cast<int>(desc->MaxVertexCount * desc->VertexSize);
}

void ZM3dPointCloud::DrawBuffers(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    // A buffer can exist without contents if its lock failed, hence the check for written
    // positions.
    const auto exists = [&](const CloudLevelEntry &entry) {
        return entry.VertexBuffer && raster->GetVertexBufferData(entry.VertexBuffer) &&
               (entry.Flags & kPositions);
    };
    // Cleared in a loop of its own, because the next loop sets the flag on other records, which
    // may come earlier or later in the list.
    for (CloudVBRecord &record : m_VBRecords)
        record.Fallback = FALSE;
    for (CloudVBRecord &record : m_VBRecords) {
        const CloudLevelEntry &entry = record.Levels[m_CurrentLOD];
        // If record 5 is visible but not yet written and its covering record is 2, record 2 draws
        // its level 3 points in this frame instead of its current level. Other records under 2
        // still draw their own buffers.
        if ((entry.Flags & kVisible) && entry.VertexCount > 0 && !exists(entry) && record.CoveringRecord)
            m_VBRecords[record.CoveringRecord - 1].Fallback = TRUE;
    }
    if (m_ClipPlaneCount) {
        // One bit per plane from bit 0 up: three planes give binary 111. The state goes back to 0
        // after drawing, so that later drawing is not clipped.
        raster->SetRenderState(YXRENDERSTATE_CLIPPLANEENABLE, (1u << m_ClipPlaneCount) - 1);
        for (int i = 0; i < m_ClipPlaneCount; ++i) {
            const YxPlane &plane = m_ClipPlanes[i];
            raster->SetUserClipPlane(
                i, YxVector4(plane.m_Normal.x, plane.m_Normal.y, plane.m_Normal.z, plane.m_D));
        }
    }
    ZMRenderSettings *settings = Settings();
    for (CloudVBRecord &record : m_VBRecords) {
        const CloudLevelEntry &entry = record.Levels[record.Fallback ? 3 : m_CurrentLOD];
        if (!(entry.Flags & kVisible) || entry.VertexCount == 0 || !exists(entry))
            continue;
        if (settings) {
            settings->ProfCountPointsDrawn += entry.VertexCount;
            ++settings->ProfCountVBDrawn;
        }
        raster->DrawPrimitiveVB(YXPRIMITIVE_POINTLIST, entry.VertexBuffer, 0, entry.VertexCount);
    }
    if (IsLightingEnabled())
        raster->SetRenderState(YXRENDERSTATE_COLORVERTEX, 0);
    if (m_ClipPlaneCount)
        raster->SetRenderState(YXRENDERSTATE_CLIPPLANEENABLE, 0);
}
