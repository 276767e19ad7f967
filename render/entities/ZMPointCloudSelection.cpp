// Cloud selections (their entries, vertex buffers and drawing) and the
// octree iterator.

#include "engine/core/ZMContext.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMPointCloud.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cstring>

using namespace ZMCloudTree;

namespace {

// The same kind goes to the manager when an index is created or released and to the rasterizer
// when the buffer is built, so the three uses must agree.
constexpr DWORD kVertexBufferKind = 4;
// The limit in DrawMeshes; its console message spells the number out, so change both together.
constexpr int kMaxMeshDraws = 10000;
constexpr DWORD kCapsPointSprites = 0x2000;
constexpr DWORD kCapsColorsRedLow = 0x4000;

// Render states take a DWORD, so a float is handed over as its bit pattern: 1.0f goes in as
// 0x3F800000, where a plain conversion would give 1.
DWORD FloatBits(float iValue) {
    DWORD bits;
    std::memcpy(&bits, &iValue, sizeof bits);
    return bits;
}

} // namespace

// A negative limit becomes 0, since the limit later serves as an array size and in the buffer
// count.
CloudSelection::CloudSelection(ZM3dPointCloud *iCloud, int iMaxSize)
    : m_MaxPointCount(iMaxSize < 0 ? 0 : iMaxSize), m_Cloud(iCloud) {}

CloudSelection::~CloudSelection() {
    ReleaseVertexBuffers();
}

// Index 0 marks a buffer that was never created, and it is skipped. The manager is reached through
// the cloud, so the cloud must still exist when this runs.
void CloudSelection::ReleaseVertexBuffers() {
    ZMRenderManager *manager = m_Cloud ? ZMGetRenderManager(m_Cloud->GetContext()) : nullptr;
    if (manager)
        for (DWORD index : m_VertexBuffers)
            if (index)
                manager->ReleaseObjectIndex(index, kVertexBufferKind);
    m_VertexBuffers.clear();
}

// The material's colour is written into the vertices, so a new material outdates the buffers, but
// only while that colour is in use.
void CloudSelection::SetDisplayMaterial(ZMMaterial *iMaterial) {
    if (iMaterial != m_DisplayMaterial && IsUsingMaterialColor())
        ClearFilled();
    m_DisplayMaterial = iMaterial;
}

// Both sides are negated to compare them as truth values, because a flag test may yield any
// non-zero number. Without a display material the fill ignores this flag, and the buffers stay
// valid.
void CloudSelection::UseMaterialColor(BOOL iUse) {
    if (!iUse != !IsUsingMaterialColor() && m_DisplayMaterial)
        ClearFilled();
    SetFlag(CLOUDSEL_MATERIALCOLOR, iUse);
}

// The limit is m_PointCount and not the array's size, because StartQuery allocates room for the
// maximum and the entries past the count are stale. The static origin gives the returned reference
// something lasting to refer to.
const YxVector &CloudSelection::GetPointPosition(int iIndex) const {
    static const YxVector origin(0, 0, 0);
    return iIndex >= 0 && iIndex < m_PointCount ? m_Points[iIndex].Position : origin;
}

int CloudSelection::GetPointOriginalIndex(int iIndex) const {
    return iIndex >= 0 && iIndex < m_PointCount ? m_Points[iIndex].Index : -1;
}

// Must run before AddPoint, which stores into the room made here and never grows the array.
// Without iClear the earlier points stay and new ones follow them, cut to the limit if that is now
// lower.
void CloudSelection::StartQuery(int iKind, BOOL iClear) {
    m_LastQuery = iKind;
    if (iClear)
        m_PointCount = 0;
    m_Points.resize(m_MaxPointCount);
    m_PointCount = std::min(m_PointCount, m_MaxPointCount);
    ClearFilled();
}

// Does not mark the buffers as outdated; StartQuery did that for the whole query. The size test
// refuses points as long as no query has made room.
BOOL CloudSelection::AddPoint(const YxVector &iPosition, int iIndex) {
    if (IsFull() || m_PointCount >= static_cast<int>(m_Points.size()))
        return FALSE;
    m_Points[m_PointCount].Position = iPosition;
    m_Points[m_PointCount].Index = iIndex;
    ++m_PointCount;
    return TRUE;
}

// Drawing.

void CloudSelection::FillVertexBuffers(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    ZMRenderManager *manager = iContext->GetRenderManager();
    ZMRasterizerDriver *driver = raster->GetDriver();
    // A missing driver or a reported 0 falls back to 0xFFFF, and the lower bound of 1 keeps the
    // division below valid. DrawPoints repeats this formula and must get the same value, or its
    // chunks would not match the ones filled here.
    const int perBuffer =
        std::max<int>(1, driver && driver->m_3DCaps.MaxIndexValue ? driver->m_3DCaps.MaxIndexValue : 0xFFFF);
    const BOOL swapped = driver && (driver->m_3DCaps.RasterizerCaps & kCapsColorsRedLow);
    // Rounds up: with 65535 points per buffer and a limit of 100000 this gives 2 buffers, the
    // second with a capacity of 34465.
    const int chunks = (m_MaxPointCount + perBuffer - 1) / perBuffer;
    m_VertexBuffers.resize(chunks, 0);
    ZMDWORD materialColor = 0;
    const BOOL useMaterial = IsUsingMaterialColor() && m_DisplayMaterial;
    if (useMaterial)
        materialColor =
            swapped ? m_DisplayMaterial->GetDiffuse().GetABGR() : m_DisplayMaterial->GetDiffuse().GetRGBA();
    const int size = m_Cloud->GetVertexSize();
    for (int c = 0; c < chunks; ++c) {
        const int first = c * perBuffer;
        const int capacity = std::min(perBuffer, m_MaxPointCount - first);
        DWORD &index = m_VertexBuffers[c];
        if (!index && manager)
            index = manager->CreateObjectIndex(kVertexBufferKind);
        if (!index)
            continue;
        // The capacity follows the selection's limit and not its current count, so a selection
        // that grows or shrinks within the limit reuses its buffer. It is rebuilt when the limit
        // or the cloud's vertex format changes.
        ZMVertexBufferDesc *held = raster->GetVertexBufferData(index);
        if (!held || held->MaxVertexCount != DWORD(capacity) ||
            held->VertexFormat != m_Cloud->GetVertexFormat()) {
            ZMVertexBufferDesc desc;
            desc.VertexFormat = m_Cloud->GetVertexFormat();
            desc.MaxVertexCount = capacity;
            desc.VertexSize = size;
            if (!raster->CreateObject(index, kVertexBufferKind, &desc))
                continue;
        }
        // Chunks beyond the last point give a negative difference, clamped to 0. With 70000 points
        // in buffers of 65535, the second chunk gets 4465.
        const int count = std::clamp(m_PointCount - first, 0, capacity);
        if (count == 0)
            continue;
        BYTE *vertices = static_cast<BYTE *>(raster->LockVertexBuffer(index, 0, count, 0));
        if (!vertices)
            continue;
        for (int i = 0; i < count; ++i) {
            BYTE *vertex = vertices + i * size;
            const CloudSelectedPoint &point = m_Points[first + i];
            // The position must be the first field of the vertex format. The remaining channels
            // come from the cloud, looked up by the point's original index.
            std::memcpy(vertex, &point.Position, sizeof(YxVector));
            m_Cloud->WriteVertexChannels(vertex, point.Index, swapped,
                                         useMaterial ? &materialColor : nullptr);
        }
        raster->UnlockVertexBuffer(index);
    }
    m_Flags |= CLOUDSEL_VBFILLED;
}

void CloudSelection::Draw(ZM2_3D::ZMRenderContext *iContext) {
    if (!IsVisible() || m_PointCount == 0 || !iContext || !iContext->GetRasterizerContext())
        return;
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    // Kept as a copy, so that the matrix can be put back once the changed one has been set.
    const YxMatrix projection = iContext->GetProjectionTransformationMatrix();
    YxMatrix nearer = projection;
    // Pulls the selection slightly towards the viewer, so it wins the depth test against the cloud
    // points it coincides with. In a perspective matrix this term is negative: with a near plane
    // at 1 and a very distant far plane, a point 10 away moves from depth 0.9 to 0.89975.
    nearer[3].z *= 1.0025f;
    iContext->SetProjectionTransformationMatrix(nearer);
    if (IsLightingEnabled()) {
        ZM3dPointCloud::SetBlackMaterial(raster);
    } else {
        raster->SetRenderState(137, 0);
    }
    raster->SetRenderState(136, 1);
    raster->SetRenderState(14, 1);
    raster->SetRenderState(7, 1);
    raster->SetRenderState(23, 4);
    // Mesh mode without a mesh falls back to points.
    if (GetDrawMode() == 2 && m_DisplayMesh)
        DrawMeshes(iContext);
    else
        DrawPoints(iContext);
    if (IsLightingEnabled())
        raster->SetRenderState(141, 0);
    iContext->SetProjectionTransformationMatrix(projection);
}

// Draws the mesh once per selected point, up to the limit. Only the point's position goes through
// the cloud's transformation; the matrix is otherwise identity, so the meshes do not take on the
// cloud's rotation or scale.
void CloudSelection::DrawMeshes(ZM2_3D::ZMRenderContext *iContext) {
    const int count = std::min(m_PointCount, kMaxMeshDraws);
    if (m_PointCount > kMaxMeshDraws && m_Cloud->GetContext())
        m_Cloud->GetContext()->OutputToConsole(
            "Warning : trying to render more than 10000 primitive in selection, clamping to 10000", FALSE);
    for (int i = 0; i < count; ++i) {
        YxMatrix at = YxMatrix::Identity();
        YxVector world;
        m_Cloud->Transform(&world, &m_Points[i].Position);
        at[3] = YxVector4(world.x, world.y, world.z, 1.0f);
        iContext->SetWorldTransformationMatrix(at);
        m_DisplayMesh->Render(iContext, m_Cloud);
    }
    // The loop replaced the world matrix, so the cloud's own is set again for what is drawn next.
    iContext->SetWorldTransformationMatrix(m_Cloud->GetWorldMatrix());
}

void CloudSelection::DrawPoints(ZM2_3D::ZMRenderContext *iContext) {
    ZMRasterizerContext *raster = iContext->GetRasterizerContext();
    ZMRasterizerDriver *driver = raster->GetDriver();
    const BOOL sprites = driver && (driver->m_3DCaps.RasterizerCaps & kCapsPointSprites);
    // Filling waits until a draw needs it, so several changes between two draws cost one fill.
    if (!(m_Flags & CLOUDSEL_VBFILLED))
        FillVertexBuffers(iContext);
    // The material is applied only when the driver can draw point sprites; in the other cases the
    // texture is removed and the points show their vertex colours.
    if (GetDrawMode() == 1 && m_DisplayMaterial && sprites) {
        m_DisplayMaterial->SetAsCurrent(iContext);
    } else {
        iContext->SetTexture(nullptr);
        raster->SetRenderState(27, 0);
        raster->SetRenderState(15, 0);
    }
    if (GetDrawMode() == 1 && sprites) {
        ZMRenderSettings &settings = iContext->GetRenderManager()->GetSettings();
        raster->SetRenderState(157, 1);
        raster->SetRenderState(156, 1);
        raster->SetRenderState(154, FloatBits(m_Cloud->GetGlobalPointSize()));
        raster->SetRenderState(155, FloatBits(settings.MinPointSize));
        raster->SetRenderState(166, FloatBits(settings.MaxPointSize));
        raster->SetRenderState(158, FloatBits(1.0f));
        raster->SetRenderState(159, FloatBits(0.0f));
        raster->SetRenderState(160, FloatBits(1.0f));
    } else {
        raster->SetRenderState(156, 0);
        raster->SetRenderState(157, 0);
        raster->SetRenderState(154, FloatBits(1.0f));
        raster->SetRenderState(155, FloatBits(1.0f));
    }
    const int perBuffer =
        std::max<int>(1, driver && driver->m_3DCaps.MaxIndexValue ? driver->m_3DCaps.MaxIndexValue : 0xFFFF);
    for (size_t c = 0; c < m_VertexBuffers.size(); ++c) {
        // Chunk c begins at point c * perBuffer, as in the fill. A chunk whose buffer could not be
        // created is left out and the others are still drawn.
        const int count = std::clamp(m_PointCount - static_cast<int>(c) * perBuffer, 0, perBuffer);
        if (count > 0 && m_VertexBuffers[c] && raster->GetVertexBufferData(m_VertexBuffers[c]))
            raster->DrawPrimitiveVB(YXPRIMITIVE_POINTLIST, m_VertexBuffers[c], 0, count);
    }
}

// The iterator.

CloudIterator::CloudIterator(ZM3dPointCloud *iCloud, CloudRecord *iRoot, const YxBbox &iBox)
    : m_Cloud(iCloud), m_Current(iRoot) {
    m_Cell.Min = iBox.Min;
    m_Cell.Size = iBox.Max - iBox.Min;
}

BOOL CloudIterator::IsNode() const {
    return m_Current && IsInner(*m_Current);
}

BOOL CloudIterator::IsLeaf() const {
    return m_Current ? static_cast<BOOL>(Kind(*m_Current) & 0xE0) : 0;
}

void CloudIterator::GetBox(YxBbox &oBox) const {
    oBox = m_Cell.Box();
}

// Turns cell coordinates back into those of the loaded data: with an inverse scale of 0.5 and an
// offset of 10, a coordinate of 4 becomes 4 * 0.5 - 10 = -8.
void CloudIterator::GetRealBox(YxBbox &oBox) const {
    const float scale = m_Cloud->GetInverseLoadScale();
    const YxVector &offset = m_Cloud->GetLoadOffset();
    oBox = YxBbox(m_Cell.Min * scale - offset, (m_Cell.Min + m_Cell.Size) * scale - offset);
}

int CloudIterator::GetChildrenCount() const {
    return IsNode() ? ChildCount(*m_Current) : 0;
}

BOOL CloudIterator::IsChildHere(int iBranchIndex) const {
    return IsNode() && iBranchIndex >= 0 && iBranchIndex < 8 &&
           (ChildMask(*m_Current) & (1u << iBranchIndex));
}

// Only existing children are stored, side by side in octant order, so a child's place is the
// number of mask bits below its octant: with mask 0x29 (octants 0, 3 and 5), octant 5 is at place
// 2. The octant must exist, and the caller must set m_ChildCounter first, because it is saved in
// the path and tells NextNode where to resume.
void CloudIterator::Enter(int iOctant) {
    int position = 0;
    for (int o = 0; o < iOctant; ++o)
        if (ChildMask(*m_Current) & (1u << o))
            ++position;
    m_Path.push_back({m_Current, m_ChildCounter, m_Cell});
    m_Current = Ref(*m_Current) + position;
    // One before the first child, so that NextNode's increment starts at child 0.
    m_ChildCounter = -1;
    m_PointCounter = 0;
    m_Cell = m_Cell.Child(iOctant);
}

// Counts existing children only, where ToChildByBranch takes the octant number: with mask 0x29,
// index 2 leads to octant 5.
BOOL CloudIterator::ToChildByIndex(int iChildIndex) {
    if (!IsNode() || iChildIndex < 0 || iChildIndex >= GetChildrenCount())
        return FALSE;
    int seen = 0;
    for (int o = 0; o < 8; ++o)
        if (ChildMask(*m_Current) & (1u << o)) {
            if (seen == iChildIndex) {
                m_ChildCounter = static_cast<short>(iChildIndex);
                Enter(o);
                return TRUE;
            }
            ++seen;
        }
    return FALSE;
}

BOOL CloudIterator::ToChildByBranch(int iBranchIndex) {
    if (!IsChildHere(iBranchIndex))
        return FALSE;
    int position = 0;
    for (int o = 0; o < iBranchIndex; ++o)
        if (ChildMask(*m_Current) & (1u << o))
            ++position;
    m_ChildCounter = static_cast<short>(position);
    Enter(iBranchIndex);
    return TRUE;
}

// Brings back the parent's counter as well as its cell, so a walk goes on with the next sibling.
// At the root it returns FALSE and the iterator does not move.
BOOL CloudIterator::ToParent() {
    if (!m_Current || m_Path.empty())
        return FALSE;
    const PathEntry parent = m_Path.back();
    m_Path.pop_back();
    m_Current = parent.Record;
    m_ChildCounter = parent.ChildCounter;
    m_Cell = parent.Cell;
    m_PointCounter = 0;
    return TRUE;
}

// Walks depth first, parents before children. A leaf has no child to enter, so the loop climbs
// until some ancestor has a next child. At the end the iterator rests on the root with its counter
// on the last child, and further calls return FALSE too.
BOOL CloudIterator::NextNode() {
    while (m_Current) {
        if (ToChildByIndex(m_ChildCounter + 1))
            return TRUE;
        if (!ToParent())
            return FALSE;
    }
    return FALSE;
}

// A list's first point is current on arrival, so a list of 3 gives two more steps before the walk
// leaves it.
BOOL CloudIterator::NextPoint() {
    if (!m_Current)
        return FALSE;
    if (IsList(*m_Current) && m_PointCounter + 1 < ListCount(*m_Current)) {
        ++m_PointCounter;
        return TRUE;
    }
    // A finished leaf is left before the search for the next one; if that leaf is the root itself,
    // there is nothing more to visit.
    if (!IsNode() && !ToParent())
        return FALSE;
    for (;;) {
        if (!NextNode())
            return FALSE;
        if (!IsNode() && !IsEmpty(*m_Current))
            return TRUE;
    }
}

// A list record refers to an array of points, while a single point is the record itself. Inner
// nodes and empty leaves give null.
const CloudRecord *CloudIterator::CurrentPoint() const {
    if (!m_Current)
        return nullptr;
    if (IsList(*m_Current))
        return Ref(*m_Current) + m_PointCounter;
    return IsPointLike(*m_Current) ? m_Current : nullptr;
}

// A point is stored relative to its cell, which is why every move must keep m_Cell in step with
// m_Current.
YxVector CloudIterator::GetCurrentPointPosition() const {
    const CloudRecord *point = CurrentPoint();
    return point ? Decode(*point, m_Cell) : YxVector(0, 0, 0);
}

YxVector CloudIterator::GetCurrentPointRealPosition() const {
    return GetCurrentPointPosition() * m_Cloud->GetInverseLoadScale() - m_Cloud->GetLoadOffset();
}

int CloudIterator::GetCurrentPointIndex() const {
    const CloudRecord *point = CurrentPoint();
    return point ? PointIndex(*point) : 0;
}

// The cloud owns a single iterator, and each call destroys the previous one, so earlier pointers
// become invalid and callers must not delete the result. While the cloud is being built the
// iterator has no record, and its moves return FALSE.
CloudIterator *ZM3dPointCloud::GetRootIterator() {
    delete m_Iterator;
    m_Iterator = new CloudIterator(this, m_Building ? nullptr : m_Root, LocalBox());
    return m_Iterator;
}
