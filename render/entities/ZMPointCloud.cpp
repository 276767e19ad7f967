/*
 * Keeps the per-point attributes of a point cloud entity in bit-packed columns and handles the
 * settings, selections, clearing and ray picking around them. An attribute is first registered
 * with its description, gets its storage when UseCloudAttribute switches it on, and from then on
 * is reached through ReadPacked and WritePacked or, for floats, by direct copy. The public point
 * accessors test that the attribute is used and the point index valid before they touch a column,
 * while the helpers leave those tests to their callers. Changes to data that goes into the vertex
 * buffers are recorded by setting CLOUD_VBCONTENTSOLD in m_CloudFlags.
 */
#include "render/entities/ZMPointCloud.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMFileLink.h"
#include "foundation/files/YxFile.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/YxIntersectionDesc.h"
#include "render/meshes/ZMMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kScratchCapacity = 100;
constexpr int kNodePoolChunk = 1 << 20;
constexpr float kEpsilon = 1.1920929e-07f;
// Columns are read and written through 64 bits at the value's first byte,
// so that widths up to 32 bits keep every bit at every position.
constexpr int kSpareBytes = 4;

// The table index packs two 5-bit grid steps, x in the low bits and y above them, each mapped from
// 0..31 onto -1..1. The z is rebuilt from the unit length, so it is never negative. Grid corners
// outside the unit circle get z 0: code 0 gives x = y = -1, r = 2 and therefore (-1, -1, 0).
std::vector<YxVector> BuildNormalTable() {
    std::vector<YxVector> table(1024);
    for (int i = 0; i < 1024; ++i) {
        const float x = (i & 31) * 2.0f / 31.0f - 1.0f;
        const float y = ((i >> 5) & 31) * 2.0f / 31.0f - 1.0f;
        const float r = x * x + y * y;
        table[i] = YxVector(x, y, r <= 1.0f ? std::sqrt(1.0f - r) : 0.0f);
    }
    return table;
}

// Built on the first call and shared by all clouds. The constructor calls it once so that the cost
// does not fall on the first decoded normal.
const std::vector<YxVector> &NormalTable() {
    static const std::vector<YxVector> table = BuildNormalTable();
    return table;
}

// A 32-bit width needs its own case because shifting a 32-bit value by 32 is undefined. A width of
// 10 gives 1023.
ZMDWORD MaskOf(int iBits) {
    return iBits >= 32 ? 0xFFFFFFFFu : ((1u << iBits) - 1);
}

// The product is taken in 64 bits because count times width can pass the int range: 200 million
// points of 16 bits make 3.2 billion bits. The 31 added bits together with kSpareBytes leave just
// enough room for the 8-byte access at the last point. With one 8-bit point, 39 / 8 = 4 bytes,
// plus 4 spare, gives exactly 8.
int DataBytes(int iCount, int iBits) {
    return static_cast<int>((static_cast<int64_t>(iCount) * iBits + 31) / 8);
}

CloudAttributeDescription Describe(int iType, const char *iName, int iBits, ZMDWORD iFlags) {
    CloudAttributeDescription desc;
    desc.ValueType = iType;
    desc.Name = iName;
    desc.BitsPerValue = iBits;
    desc.Flags = iFlags;
    return desc;
}

} // namespace

ZM_DEFINE_CLASS(ZM3dPointCloud, ZMCID_3DPOINTCLOUD, "3D Points Cloud");

void ZM3dPointCloud::Register() {
    ZMClassNeedNotificationFrom(m_ClassID, ZMCID_MATERIAL);
}

// Bits above the tenth are ignored, so any code stays inside the 1024 entries.
const YxVector &ZM3dPointCloud::DecodeNormal(ZMDWORD iCode) {
    return NormalTable()[iCode & 1023];
}

// Only x and y are stored, which means the sign of z is lost. Inputs must lie in -1..1, since the
// final mask wraps other values instead of clamping them. For (0, 0) each half is 15.5 cut to 15,
// the code is 15 * 32 + 15 = 495, and it decodes to about (-0.03, -0.03, 1).
ZMDWORD ZM3dPointCloud::EncodeNormal(float iX, float iY) {
    const auto half = [](float v) { return static_cast<ZMDWORD>(static_cast<int>((v + 1.0f) * 15.5f)) & 31; };
    return half(iY) * 32 + half(iX);
}

ZM3dPointCloud::ZM3dPointCloud(ZMContext *iContext, const char *iName)
    : ZM3dEntity(iContext, iName), m_NodePool(sizeof(CloudRecord) * 8, kNodePoolChunk) {
    m_RenderManager = ZMGetRenderManager(iContext);
    // The scratch selection is kept out of m_Selections, so lookups by name or index do not find
    // it and it has to be deleted separately.
    m_ScratchSelection = new CloudSelection(this, kScratchCapacity);
    // The order of these four registrations matters: the CLOUD_ATTRIBUTE_ constants are used as
    // direct positions in m_Attributes. UnRegisterCloudAttribute refuses to remove them, so those
    // positions stay valid for the life of the cloud.
    RegisterCloudAttribute(Describe(ATTRIBUT_INT, "Unused", 8, 0));
    RegisterCloudAttribute(Describe(ATTRIBUT_INT, "Colors", 16, ATTRIBUT_DYNAMIC | ATTRIBUT_PUTINVB));
    RegisterCloudAttribute(Describe(ATTRIBUT_INT, "Normals", 10, ATTRIBUT_PUTINVB));
    RegisterCloudAttribute(Describe(ATTRIBUT_INT, "I", 8, ATTRIBUT_DYNAMIC));
    NormalTable();
    SetMoveableFlags(YX_MOVEABLE_PICKABLE | YX_MOVEABLE_VISIBLE | YX_MOVEABLE_USERBOX | YX_MOVEABLE_BOXVALID |
                     YX_MOVEABLE_WORLDALIGNED);
}

ZM3dPointCloud::~ZM3dPointCloud() {
    ReleaseVertexBuffers();
    delete m_Iterator;
    for (CloudSelection *selection : m_Selections)
        delete selection;
    delete m_ScratchSelection;
    // Only during a build is the root a separate heap object that must be freed here. At other
    // times m_Root is not deleted on its own.
    if (m_Building && m_Root) {
        FreeBuildRecord(*m_Root);
        delete m_Root;
    }
}

// Null when the context gave no render manager, so callers have to test the result.
ZMRenderSettings *ZM3dPointCloud::Settings() const {
    return m_RenderManager ? &m_RenderManager->GetSettings() : nullptr;
}

// Object operations.

void ZM3dPointCloud::PreSave(ZMFile *iFile, ZMDWORD iFlags) {
    ZM3dEntity::PreSave(iFile, iFlags);
    if (m_GlobalMaterial)
        ZMFileSaveObject(iFile, m_GlobalMaterial, iFlags);
}

// The cloud and its selections hold plain pointers to materials and meshes. Those whose target is
// flagged for deletion are cleared here, while the objects still exist and their flags can be
// read.
void ZM3dPointCloud::CheckPreDeletion() {
    ZM3dEntity::CheckPreDeletion();
    const auto gone = [](ZMObject *iObject) {
        return iObject && (iObject->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
    };
    if (gone(m_GlobalMaterial))
        m_GlobalMaterial = nullptr;
    for (CloudSelection *selection : m_Selections) {
        if (gone(selection->m_DisplayMaterial))
            selection->m_DisplayMaterial = nullptr;
        if (gone(selection->m_DisplayMesh))
            selection->m_DisplayMesh = nullptr;
    }
}

int ZM3dPointCloud::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + static_cast<int>(sizeof(ZM3dPointCloud) - sizeof(ZM3dEntity));
}

BOOL ZM3dPointCloud::IsObjectUsed(ZMObject *iObject, ZM_CLASSID iClass) {
    if (iClass == ZMCID_MATERIAL) {
        // The test on iObject keeps a null argument from matching a material that was never set.
        if (iObject && iObject == m_GlobalMaterial)
            return TRUE;
        for (CloudSelection *selection : m_Selections)
            if (iObject && selection->m_DisplayMaterial == iObject)
                return TRUE;
    }
    if (iClass == ZMCID_MESH)
        for (CloudSelection *selection : m_Selections)
            if (iObject && selection->m_DisplayMesh == iObject)
                return TRUE;
    return ZM3dEntity::IsObjectUsed(iObject, iClass);
}

// The render-first flag wins when both flags are set.
BOOL ZM3dPointCloud::RendersLast() {
    const ZMDWORD flags = GetMoveableFlags();
    if (flags & YX_MOVEABLE_RENDERFIRST)
        return FALSE;
    return (flags & YX_MOVEABLE_RENDERLAST) != 0;
}

// The local box is taken as it stands and is not recomputed from the points. The world box is
// derived from it only on request, but the up-to-date flag is set in both cases.
void ZM3dPointCloud::UpdateBox(BOOL iWorld) {
    if (iWorld)
        WorldBox().TransformFrom(LocalBox(), GetWorldMatrix());
    ModifyMovedFlags(YX_MOVEABLE_UPTODATE, 0);
}

// Settings.

void ZM3dPointCloud::EnableLighting(BOOL iEnable) {
    // Lighting needs normals. A request without them leaves the flag as it was and only prints a
    // message, and UseNormals(FALSE) switches lighting off to keep the same rule.
    if (!iEnable) {
        SetCloudFlag(CLOUD_LIGHTING, FALSE);
    } else if (HasNormals()) {
        SetCloudFlag(CLOUD_LIGHTING, TRUE);
    } else if (m_Context) {
        m_Context->OutputToConsole(
            "Lighting can not be enabled on point cloud if no Normal attributes are used", TRUE);
    }
}

void ZM3dPointCloud::UseMaterialColor(BOOL iUse) {
    // Both sides are negated to compare truth values, so passing 2 when 1 is stored counts as no
    // change. A real change ages the vertex buffers because it decides whether WriteVertexChannels
    // writes a color at all.
    if (!iUse == !m_UseMaterialColor)
        return;
    m_UseMaterialColor = iUse;
    m_CloudFlags |= CLOUD_VBCONTENTSOLD;
}

// Level 0 has an empty mask, and levels 1, 2 and 3 give the masks 1, 2 and 4.
void ZM3dPointCloud::SetLOD(int iLod) {
    m_CurrentLOD = iLod;
    m_CurrentLODMask = iLod == 0 ? 0 : 1u << (iLod - 1);
}

// Level 0 cannot be set here; it is the upper limit for level 1, and each level in turn is capped
// by the one before it. With 1000 points at level 0, asking for 1500 at level 1 stores 1000.
void ZM3dPointCloud::SetLODPointCount(int iLod, int iPointCount) {
    if (iLod < 1 || iLod > 3 || m_LODCounts[iLod] == iPointCount)
        return;
    m_LODCounts[iLod] = std::min(iPointCount, m_LODCounts[iLod - 1]);
    m_CloudFlags |= CLOUD_LODCHANGED;
}

int ZM3dPointCloud::GetLODPointCount(int iLod) const {
    return iLod >= 0 && iLod <= 3 ? m_LODCounts[iLod] : 0;
}

// The limit of 4 matches the index range accepted by SetClipPlane. Setting a plane does not raise
// this count, so the two calls go together.
void ZM3dPointCloud::SetClipPlaneCount(int iClipPlaneCount) {
    m_ClipPlaneCount = std::clamp(iClipPlaneCount, 0, 4);
}

void ZM3dPointCloud::SetClipPlane(int iClipPlaneIndex, const YxPlane &iPlaneEquation) {
    if (iClipPlaneIndex >= 0 && iClipPlaneIndex < 4)
        m_ClipPlanes[iClipPlaneIndex] = iPlaneEquation;
}

// An index outside 0..3 leaves oPlaneEquation untouched.
void ZM3dPointCloud::GetClipPlane(int iClipPlaneIndex, YxPlane &oPlaneEquation) const {
    if (iClipPlaneIndex >= 0 && iClipPlaneIndex < 4)
        oPlaneEquation = m_ClipPlanes[iClipPlaneIndex];
}

// Moves the origin of the cloud and shifts the local box the opposite way, so that the box stays
// in place in the world. For a cloud without rotation or scale at x = 10 with a box from 0 to 1, a
// target of x = 4 gives d = 6 and a box from 6 to 7, which is still 10 to 11 in the world.
void ZM3dPointCloud::SetReferentialPosition(const YxVector &iPosition, ZM3dEntity *iRef) {
    YxVector target = iPosition;
    if (iRef)
        iRef->Transform(&target, &iPosition);
    // The old position has to be read before SetPosition below replaces it, as the shift is the
    // difference between the two.
    YxVector current;
    GetPosition(&current);
    const YxVector d = current - target;
    LocalBox().Min = LocalBox().Min + d;
    LocalBox().Max = LocalBox().Max + d;
    // The squared length is compared, so m_Moved is set for shifts longer than about 0.00035.
    if (d.x * d.x + d.y * d.y + d.z * d.z > kEpsilon)
        m_Moved = TRUE;
    SetPosition(&target, nullptr, TRUE);
}

// Selections.

CloudSelection *ZM3dPointCloud::CreateSelection(const XString &iName, int iMaxSize) {
    CloudSelection *selection = new CloudSelection(this, iMaxSize);
    selection->SetName(iName);
    m_Selections.push_back(selection);
    return selection;
}

CloudSelection *ZM3dPointCloud::GetSelection(const XString &iName) const {
    for (CloudSelection *selection : m_Selections)
        if (selection->GetName().Compare(iName) == 0)
            return selection;
    return nullptr;
}

CloudSelection *ZM3dPointCloud::GetSelection(int iIndex) const {
    return iIndex >= 0 && iIndex < GetSelectionCount() ? m_Selections[iIndex] : nullptr;
}

void ZM3dPointCloud::RemoveSelection(const XString &iName) {
    RemoveSelection(GetSelection(iName));
}

// Deletes only a selection found in the list, so a pointer this cloud does not hold is ignored.
// The lookup by name relies on the null test when nothing matches.
void ZM3dPointCloud::RemoveSelection(CloudSelection *iSelection) {
    if (!iSelection)
        return;
    const auto end = std::remove(m_Selections.begin(), m_Selections.end(), iSelection);
    if (end == m_Selections.end())
        return;
    m_Selections.erase(end, m_Selections.end());
    delete iSelection;
}

// Attributes.

int ZM3dPointCloud::RegisterCloudAttribute(const CloudAttributeDescription &iDescription) {
    const int existing = GetCloudAttributeIndexByName(iDescription.Name);
    if (existing >= 0)
        return existing;
    Attribute attribute;
    attribute.Desc = iDescription;
    // Floats are forced to 32 bits because the float accessors copy 4 whole bytes at iPointIndex *
    // 4. Integer widths outside 1..32 also become 32.
    if (attribute.Desc.BitsPerValue <= 0 || attribute.Desc.BitsPerValue > 32 ||
        attribute.Desc.ValueType == ATTRIBUT_FLOAT)
        attribute.Desc.BitsPerValue = 32;
    attribute.Mask = MaskOf(attribute.Desc.BitsPerValue);
    m_Attributes.push_back(attribute);
    return GetCloudAttributeCount() - 1;
}

void ZM3dPointCloud::UnRegisterCloudAttribute(int iAttributeIndex) {
    if (iAttributeIndex <= CLOUD_ATTRIBUTE_INTENSITY || !ValidAttribute(iAttributeIndex))
        return;
    // Attributes behind the removed one move down by one, so indices kept by callers must be
    // looked up again by name.
    m_Attributes.erase(m_Attributes.begin() + iAttributeIndex);
    m_CloudFlags |= CLOUD_VBCONTENTSOLD;
}

int ZM3dPointCloud::GetCloudAttributeIndexByName(const XString &iName) const {
    for (int i = 0; i < GetCloudAttributeCount(); ++i)
        if (m_Attributes[i].Desc.Name.Compare(iName) == 0)
            return i;
    return -1;
}

// An invalid index returns the description of attribute 0, which always exists because the
// built-in attributes cannot be unregistered.
const CloudAttributeDescription &ZM3dPointCloud::GetCloudAttributeDescription(int iAttributeIndex) const {
    return m_Attributes[ValidAttribute(iAttributeIndex) ? iAttributeIndex : 0].Desc;
}

void ZM3dPointCloud::SetCloudAttributeDescription(int iAttributeIndex,
                                                  const CloudAttributeDescription &iDesc) {
    if (!ValidAttribute(iAttributeIndex))
        return;
    Attribute &attribute = m_Attributes[iAttributeIndex];
    // Attributes up to the normals accept only new flags, since color and normal decoding depend
    // on their fixed widths of 16 and 10 bits.
    if (iAttributeIndex <= CLOUD_ATTRIBUTE_NORMALS) {
        attribute.Desc.Flags = iDesc.Flags;
    } else {
        attribute.Desc = iDesc;
        if (iDesc.BitsPerValue <= 0 || iDesc.BitsPerValue > 32 || iDesc.ValueType == ATTRIBUT_FLOAT)
            attribute.Desc.BitsPerValue = 32;
        attribute.Mask = MaskOf(attribute.Desc.BitsPerValue);
    }
    if (!attribute.Used)
        return;
    // A change in byte size means the old bits no longer line up with the new width, so the whole
    // column is zeroed. With 100 points, going from 8 to 16 bits takes the column from 107 to 207
    // bytes.
    const size_t before = attribute.Data.size();
    ResizeAttribute(attribute);
    if (attribute.Data.size() != before) {
        std::fill(attribute.Data.begin(), attribute.Data.end(), 0);
        if (attribute.Desc.Flags & ATTRIBUT_PUTINVB)
            m_CloudFlags |= CLOUD_VBCONTENTSOLD;
    }
}

BOOL ZM3dPointCloud::IsCloudAttributeUsed(int iAttributeIndex) const {
    return ValidAttribute(iAttributeIndex) && m_Attributes[iAttributeIndex].Used;
}

void ZM3dPointCloud::UseCloudAttribute(int iAttributeIndex, BOOL iUse) {
    if (!ValidAttribute(iAttributeIndex))
        return;
    Attribute &attribute = m_Attributes[iAttributeIndex];
    // Only an actual switch between used and unused ages the buffers; repeating the current state
    // does not.
    if ((attribute.Desc.Flags & ATTRIBUT_PUTINVB) && !attribute.Used != !iUse)
        m_CloudFlags |= CLOUD_VBCONTENTSOLD;
    // Switching an attribute off keeps its data. Switching it on again brings the old values back,
    // with the column resized to the current point count.
    attribute.Used = iUse ? TRUE : FALSE;
    if (attribute.Used)
        ResizeAttribute(attribute);
}

void ZM3dPointCloud::UseNormals(BOOL iUseNormals) {
    UseCloudAttribute(CLOUD_ATTRIBUTE_NORMALS, iUseNormals);
    if (!iUseNormals)
        SetCloudFlag(CLOUD_LIGHTING, FALSE);
}

// Growing keeps the existing values and fills the new bytes with zeros.
void ZM3dPointCloud::ResizeAttribute(Attribute &ioAttribute) {
    ioAttribute.Data.resize(DataBytes(m_PointCount, ioAttribute.Desc.BitsPerValue) + kSpareBytes);
}

// Unused columns are skipped and catch up when UseCloudAttribute turns them on.
void ZM3dPointCloud::SetPointCount(int iCount) {
    m_PointCount = iCount;
    for (Attribute &attribute : m_Attributes)
        if (attribute.Used)
            ResizeAttribute(attribute);
}

// The attribute must be used and the index valid, as nothing is checked here. For point 3 of a
// 10-bit column the value starts at bit 30, so 8 bytes are read from byte 3 and shifted right by
// 6. The layout assumes little-endian byte order.
ZMDWORD ZM3dPointCloud::ReadPacked(const Attribute &iAttribute, int iPointIndex) const {
    const int64_t bit = static_cast<int64_t>(iPointIndex) * iAttribute.Desc.BitsPerValue;
    uint64_t word = 0;
    std::memcpy(&word, &iAttribute.Data[bit / 8], sizeof word);
    return static_cast<ZMDWORD>(word >> (bit % 8)) & iAttribute.Mask;
}

void ZM3dPointCloud::WritePacked(Attribute &ioAttribute, int iPointIndex, ZMDWORD iValue) {
    const int64_t bit = static_cast<int64_t>(iPointIndex) * ioAttribute.Desc.BitsPerValue;
    const int shift = static_cast<int>(bit % 8);
    uint64_t word = 0;
    std::memcpy(&word, &ioAttribute.Data[bit / 8], sizeof word);
    // Only the bits of this point are cleared and replaced, because the same 8 bytes also hold
    // neighbouring points. Bits of iValue beyond the width are dropped by the mask.
    word &= ~(static_cast<uint64_t>(ioAttribute.Mask) << shift);
    word |= static_cast<uint64_t>(iValue & ioAttribute.Mask) << shift;
    std::memcpy(&ioAttribute.Data[bit / 8], &word, sizeof word);
}

// Values come back unsigned, without sign extension: -1 stored in an 8-bit attribute reads as 255.
// An unused attribute or invalid point gives 0, which cannot be told from a stored 0.
int ZM3dPointCloud::GetPointIntAttribute(int iPointIndex, int iAttributeIndex) const {
    if (!IsCloudAttributeUsed(iAttributeIndex) || !ValidPoint(iPointIndex))
        return 0;
    return static_cast<int>(ReadPacked(m_Attributes[iAttributeIndex], iPointIndex));
}

float ZM3dPointCloud::GetPointFloatAttribute(int iPointIndex, int iAttributeIndex) const {
    if (!IsCloudAttributeUsed(iAttributeIndex) || !ValidPoint(iPointIndex))
        return 0.0f;
    float value;
    // The byte offset holds only for 32-bit columns, so the attribute must have been registered as
    // a float.
    std::memcpy(&value, &m_Attributes[iAttributeIndex].Data[iPointIndex * 4], sizeof value);
    return value;
}

void ZM3dPointCloud::SetPointIntAttribute(int iPointIndex, int iAttributeIndex, int iValue) {
    if (!IsCloudAttributeUsed(iAttributeIndex) || !ValidPoint(iPointIndex))
        return;
    Attribute &attribute = m_Attributes[iAttributeIndex];
    if (attribute.Desc.Flags & ATTRIBUT_PUTINVB)
        m_CloudFlags |= CLOUD_VBCONTENTSOLD;
    WritePacked(attribute, iPointIndex, static_cast<ZMDWORD>(iValue));
}

void ZM3dPointCloud::SetPointFloatAttribute(int iPointIndex, int iAttributeIndex, float iValue) {
    if (!IsCloudAttributeUsed(iAttributeIndex) || !ValidPoint(iPointIndex))
        return;
    Attribute &attribute = m_Attributes[iAttributeIndex];
    if (attribute.Desc.Flags & ATTRIBUT_PUTINVB)
        m_CloudFlags |= CLOUD_VBCONTENTSOLD;
    std::memcpy(&attribute.Data[iPointIndex * 4], &iValue, sizeof iValue);
}

ZMDWORD ZM3dPointCloud::GetPointColor(int iPointIndex) const {
    // Points without color count as opaque white.
    if (!HasColors() || !ValidPoint(iPointIndex))
        return 0xFFFFFFFF;
    return ExpandedColor(iPointIndex, FALSE);
}

// Widens 5-6-5 color to 8 bits per channel with full alpha, swapping red and blue on request. The
// low bits stay zero, so a stored 0xFFFF becomes 0xFFF8FCF8 and not pure white. The Colors
// attribute must be in use and the index valid.
ZMDWORD ZM3dPointCloud::ExpandedColor(int iPointIndex, BOOL iSwapped) const {
    const ZMDWORD c = ReadPacked(m_Attributes[CLOUD_ATTRIBUTE_COLORS], iPointIndex);
    const ZMDWORD red = c >> 11, green = (c >> 5) & 63, blue = c & 31;
    return iSwapped ? 0xFF000000 | (blue << 19) | (green << 10) | (red << 3)
                    : 0xFF000000 | (red << 19) | (green << 10) | (blue << 3);
}

YxVector ZM3dPointCloud::GetPointNormal(int iPointIndex) const {
    // The zero vector marks a missing normal; it is never produced by the decoding table.
    if (!HasNormals() || !ValidPoint(iPointIndex))
        return YxVector(0, 0, 0);
    return DecodeNormal(ReadPacked(m_Attributes[CLOUD_ATTRIBUTE_NORMALS], iPointIndex));
}

int ZM3dPointCloud::GetPointIntensity(int iPointIndex) const {
    return GetPointIntAttribute(iPointIndex, CLOUD_ATTRIBUTE_INTENSITY);
}

void ZM3dPointCloud::WriteVertexChannels(BYTE *oVertex, int iPointIndex, BOOL iSwapped,
                                         const ZMDWORD *iColor) const {
    const Attribute &colors = m_Attributes[CLOUD_ATTRIBUTE_COLORS];
    // The color channel is also written when only the material color is in use. A color passed by
    // the caller comes first, then the point's own color, then white.
    if ((HasColors() || m_UseMaterialColor) && (colors.Desc.Flags & ATTRIBUT_PUTINVB)) {
        const ZMDWORD color = iColor        ? *iColor
                              : HasColors() ? ExpandedColor(iPointIndex, iSwapped)
                                            : 0xFFFFFFFF;
        std::memcpy(oVertex + colors.VertexOffset, &color, sizeof color);
    }
    // The loop starts at the intensity, so normals are not written by this method. Integers are
    // converted to float too, which is exact up to 24 bits.
    for (int i = CLOUD_ATTRIBUTE_INTENSITY; i < GetCloudAttributeCount(); ++i) {
        const Attribute &attribute = m_Attributes[i];
        if (!attribute.Used || !(attribute.Desc.Flags & ATTRIBUT_PUTINVB))
            continue;
        const float value = attribute.Desc.ValueType == ATTRIBUT_FLOAT
                                ? GetPointFloatAttribute(iPointIndex, i)
                                : static_cast<float>(ReadPacked(attribute, iPointIndex));
        std::memcpy(oVertex + attribute.VertexOffset, &value, sizeof value);
    }
}

// Attribute columns from outside.

void ZM3dPointCloud::AttributeColumnLoaded(int iAttributeIndex) {
    if (!(m_Attributes[iAttributeIndex].Desc.Flags & ATTRIBUT_PUTINVB))
        return;
    for (CloudSelection *selection : m_Selections)
        selection->ClearFilled();
    m_CloudFlags |= CLOUD_VBCONTENTSOLD;
}

BOOL ZM3dPointCloud::LoadAttributesFromArray(int iAttributeIndex, ZMDataArray *iArray, int iColumn,
                                             float iOffset, float iScale) {
    if (!IsCloudAttributeUsed(iAttributeIndex) || !iArray || iColumn < 0 ||
        iColumn >= iArray->GetColumnCount())
        return FALSE;
    // The row count must match the point count exactly; the column is left unchanged otherwise.
    if (iArray->GetRowCount() != m_PointCount) {
        if (m_Context)
            m_Context->OutputToConsoleEx(
                "Cloud::LoadAttributesFromArray : Array does not have the correct size (%d points instead of "
                "expected %d)",
                iArray->GetRowCount(), m_PointCount);
        return FALSE;
    }
    Attribute &attribute = m_Attributes[iAttributeIndex];
    const ZM_ARRAYTYPE type = iArray->GetColumnType(iColumn);
    if (attribute.Desc.ValueType == ATTRIBUT_FLOAT) {
        if (type != ZMARRAYTYPE_FLOAT && m_Context)
            m_Context->OutputToConsole("Cloud::LoadAttributesFromArray : Unsupported data type in array "
                                       "(expecting floats)",
                                       FALSE);
        // The offset is added before scaling: a cell of 3 with offset 1 and scale 2 stores 8.
        // Integer columns take the cell as it is and ignore both.
        for (int i = 0; i < m_PointCount; ++i)
            SetPointFloatAttribute(i, iAttributeIndex,
                                   iScale *
                                       (iOffset + ZMDataArrayCellFloat(*iArray->GetElement(i, iColumn))));
    } else if (attribute.Desc.ValueType == ATTRIBUT_INT) {
        if (type != ZMARRAYTYPE_INT && m_Context)
            m_Context->OutputToConsole("Cloud::LoadAttributesFromArray : Unsupported data type in array "
                                       "(expecting integers)",
                                       FALSE);
        for (int i = 0; i < m_PointCount; ++i)
            WritePacked(attribute, i, static_cast<ZMDWORD>(*iArray->GetElement(i, iColumn)));
    } else {
        if (m_Context)
            m_Context->OutputToConsole("Cloud::LoadAttributesFromArray : Unsupported data type in array",
                                       FALSE);
        return FALSE;
    }
    AttributeColumnLoaded(iAttributeIndex);
    return TRUE;
}

BOOL ZM3dPointCloud::LoadAttributesFromTextFile(int iAttributeIndex, const char *iFileName, float iOffset,
                                                float iScale) {
    if (!IsCloudAttributeUsed(iAttributeIndex) || !iFileName)
        return FALSE;
    XString path;
    YxFile file;
    if (!ResolvePath(iFileName, path) || !file.Open(path.CStr(), YXFILE_TEXTREAD)) {
        if (m_Context)
            m_Context->OutputToConsoleEx("Cloud::LoadAttributesFromTextFile : Could not load %s", iFileName);
        return FALSE;
    }
    Attribute &attribute = m_Attributes[iAttributeIndex];
    if (attribute.Desc.ValueType != ATTRIBUT_FLOAT && attribute.Desc.ValueType != ATTRIBUT_INT)
        return TRUE;
    // Expects at least one value per point, in point order. If a value cannot be read the load
    // returns FALSE, and the points already read keep their new values.
    for (int i = 0; i < m_PointCount; ++i) {
        if (attribute.Desc.ValueType == ATTRIBUT_FLOAT) {
            float value = 0.0f;
            if (file.Scanf("%f", &value) != 1)
                return FALSE;
            SetPointFloatAttribute(i, iAttributeIndex, iScale * (iOffset + value));
        } else {
            int value = 0;
            if (file.Scanf("%d", &value) != 1)
                return FALSE;
            WritePacked(attribute, i, static_cast<ZMDWORD>(value));
        }
    }
    AttributeColumnLoaded(iAttributeIndex);
    return TRUE;
}

// Clearing.

// The columns keep their descriptions and data whatever the first argument says.
BOOL ZM3dPointCloud::ClearAllData(BOOL, BOOL iKeepSelections) {
    ReleaseVertexBuffers();
    delete m_Iterator;
    m_Iterator = nullptr;
    LocalBox() = YxBbox(YxVector(0, 0, 0), YxVector(0, 0, 0));
    if (m_Building && m_Root) {
        FreeBuildRecord(*m_Root);
        delete m_Root;
    }
    m_Building = FALSE;
    m_Root = nullptr;
    m_LevelCount = m_PointsInserted = 0;
    FreeLevels();
    m_NodePool.Clear();
    // Set directly and not through SetPointCount, which would resize the used columns.
    m_PointCount = 0;
    if (!iKeepSelections) {
        for (CloudSelection *selection : m_Selections)
            delete selection;
        m_Selections.clear();
        // The convex query needs its scratch selection: a fresh one takes its place.
        delete m_ScratchSelection;
        m_ScratchSelection = new CloudSelection(this, kScratchCapacity);
    }
    return TRUE;
}

// Picking.

int ZM3dPointCloud::RayIntersection(const YxVector *iPos1, const YxVector *iPos2, YxIntersectionDesc *oDesc,
                                    ZM3dEntity *iReference, ZM_RAYINTERSECTION iOptions) {
    if (!m_Root || !iPos1 || !iPos2)
        return 0;
    YxVector local1 = *iPos1, local2 = *iPos2;
    // The ray is brought into the cloud's own frame, where RayPick works, unless the caller
    // already gave it in that frame.
    if (iReference != this) {
        InverseTransform(&local1, iPos1, iReference);
        InverseTransform(&local2, iPos2, iReference);
    }
    // The description is filled before the test, so after a miss it holds iReference and a
    // distance of 1e20 instead of stale values.
    if (oDesc) {
        oDesc->Object = iReference;
        oDesc->Distance = 1e20f;
    }
    YxVector point;
    float dist2 = 1e20f;
    int index = -1;
    const int hit = RayPick(local1, local2, (iOptions & ZMRAYINTERSECTION_SEGMENT) != 0, point, dist2, index);
    if (!hit)
        return 0;
    if (oDesc) {
        oDesc->Object = this;
        oDesc->IntersectionPoint = point;
        // RayPick returns a squared distance in the cloud's frame, which is scaled here to the
        // caller's units by the ratio of the two ray lengths. If a ray of length 10 is 5 long
        // locally and the hit lies at local distance 3, the result is sqrt(100 * 9 / 25) = 6. A
        // ray of zero length skips the division.
        const YxVector world = *iPos2 - *iPos1;
        const YxVector local = local2 - local1;
        const float localLength = local.x * local.x + local.y * local.y + local.z * local.z;
        oDesc->Distance =
            localLength > 0.0f
                ? std::sqrt((world.x * world.x + world.y * world.y + world.z * world.z) * dist2 / localLength)
                : std::sqrt(dist2);
    }
    return hit;
}
