// The mark pool: records taken from free lists or recycled from the group
// closest to expiry, quads, strips and decals built from a request, the
// ageing and fading of every list, and the batched drawing per material.

#include "blocks/visuals/ZMMarkPool.h"

#include "blocks/common/PolygonClipping.h"
#include "engine/core/ZMContext.h"
#include "foundation/containers/YxStrided.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxRandom.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>

namespace {

using Blocks::kClipEpsilon;

// Compared with a squared distance, so a strip takes a new section only once it has moved more
// than 0.1 unit from the last one (0.1 * 0.1 = 0.01).
constexpr float kStripStep = 0.01f;
constexpr DWORD kMarkVertexFlags = 0x215;
constexpr int kCullModeState = 22;
constexpr int kStageBlendState = 40;
constexpr float kDepthBias = 1.001f;
// 16-bit indices: a batch never reaches 65536 vertices.
constexpr int kMaxDecalCount = 65535;
// With at most 65535 vertices in a batch the highest index is 65534, which fits a WORD.
// AddDecalMark applies the same limit to a decal's vertices and indices, so one decal fits an
// empty batch.
constexpr int kBatchVertices = kMaxDecalCount;
constexpr int kBatchIndices = 3 * kMaxDecalCount;

// The zero vector stays zero rather than turning into not-a-number.
YxVector Unit(const YxVector &iV) {
    const float length = Magnitude(iV);
    return length > 0 ? iV * (1.0f / length) : iV;
}

bool IsZero(const YxVector &iV) {
    return iV.x == 0 && iV.y == 0 && iV.z == 0;
}

// A YxRand value of 0 gives no rotation and 32767 gives a full turn, in radians.
float RandomAngle() {
    return float(YxRand()) * 2.0f * std::numbers::pi_v<float> / 32767.0f;
}

// Fills the life and colour fields shared by marks and decals. The rate is alpha lost per unit of
// time: alpha 0.8 with a fading time of 200 gives -0.004, so Age brings alpha to about zero just
// as the lifetime runs out.
template <class Record> void SetLife(Record &oRecord, const ZMMarkRequest &iRequest) {
    oRecord.lifetime = iRequest.lifespan;
    oRecord.fadingTime = iRequest.fadingTime;
    oRecord.color = iRequest.color;
    oRecord.packedColor = iRequest.color.GetRGBA();
    // Without a fading time the mark does not fade (no infinite rate).
    oRecord.alphaRate = iRequest.fadingTime > 0 ? -iRequest.color.a / iRequest.fadingTime : 0.0f;
}

// The world scale's inverse and the length the offset is divided by.
struct ReferentialScale {
    YxVector inverse = YxVector(1, 1, 1);
    float length = 1;
};
ReferentialScale ScaleOf(ZM3dEntity *iReferential) {
    ReferentialScale scale;
    if (!iReferential)
        return scale;
    YxVector s;
    iReferential->GetScale(&s, FALSE);
    // An axis scaled to zero gets an inverse of zero instead of a division by zero. The mark is
    // then flat along that axis.
    scale.inverse = YxVector(s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0);
    scale.length = Magnitude(s);
    return scale;
}

// The free list is a stack linked through next alone; previous is cleared and has no meaning
// there. The record must already be out of its group's list.
template <class Record> void PushFree(Record *&ioFree, Record *iRecord) {
    iRecord->next = ioFree;
    iRecord->previous = nullptr;
    ioFree = iRecord;
}

template <class Record> Record *PopFree(Record *&ioFree) {
    Record *record = ioFree;
    if (record)
        ioFree = record->next;
    return record;
}

// New records go to the tail, as single marks and decals do. In an empty list the conditional
// assignment sets the head, so head and tail are both set or both null.
template <class Record> void Append(Record *&ioHead, Record *&ioTail, Record *iRecord) {
    iRecord->next = nullptr;
    iRecord->previous = ioTail;
    (ioTail ? ioTail->next : ioHead) = iRecord;
    ioTail = iRecord;
}

// The newest record goes to the head. Strips use this order, so the head is where a strip grows
// and the tail is its group's oldest section.
template <class Record> void Prepend(Record *&ioHead, Record *&ioTail, Record *iRecord) {
    iRecord->previous = nullptr;
    iRecord->next = ioHead;
    (ioHead ? ioHead->previous : ioTail) = iRecord;
    ioHead = iRecord;
}

// Unlinks a record from a group's list and clears the links. If it was the group's closest to
// expiry, that pointer is dropped too, and the group offers nothing to recycle until the next
// ageing pass picks another.
template <class Record> void Remove(Record *&ioHead, Record *&ioTail, Record *&ioClosest, Record *iRecord) {
    (iRecord->previous ? iRecord->previous->next : ioHead) = iRecord->next;
    (iRecord->next ? iRecord->next->previous : ioTail) = iRecord->previous;
    if (ioClosest == iRecord)
        ioClosest = nullptr;
    iRecord->next = iRecord->previous = nullptr;
}

// One step of a record's life: FALSE when it expired in an earlier step.
template <class Record> bool Age(Record &ioRecord, float iDeltaTime) {
    if (ioRecord.lifetime < 0)
        return false;
    // A lifetime of zero, within the epsilon, means permanent: the record neither ages nor fades.
    if (std::fabs(ioRecord.lifetime) <= kClipEpsilon)
        return true;
    // A record that crosses zero here still counts as alive for this step, and the next step
    // reports it expired. With a lifetime of 10 and a step of 16 it goes to -6, returns true now
    // and false next time.
    ioRecord.lifetime -= iDeltaTime;
    // A countdown that lands on zero would be taken for a permanent mark from then on. Subtracting
    // 1 turns it into an expired one: 16 - 16 = 0 becomes -1.
    if (std::fabs(ioRecord.lifetime) < kClipEpsilon)
        ioRecord.lifetime -= 1;
    // Fading covers only the last fadingTime of the life. The packed colour is what gets drawn, so
    // it is rebuilt whenever alpha changes.
    if (ioRecord.lifetime < ioRecord.fadingTime) {
        ioRecord.color.a += iDeltaTime * ioRecord.alphaRate;
        ioRecord.packedColor = ioRecord.color.GetRGBA();
    }
    return true;
}

// Permanent records are passed over when the closest to expiry is chosen, so single marks and
// decals of this kind are not recycled.
template <class Record> bool IsPermanent(const Record &iRecord) {
    return std::fabs(iRecord.lifetime) <= kClipEpsilon;
}

// Writes one material group's vertices and indices, drawing a batch
// whenever the next piece would not fit below the 16-bit limit.
class MarkBatch {
public:
    // The buffers belong to the caller and are only written here. Draw hands the same two buffers
    // to one batch after another, so a batch must be flushed before the next one starts.
    MarkBatch(ZM2_3D::ZMRenderContext *iRender, YxPrimitiveData *iData, WORD *iIndices)
        : m_Render(iRender), m_Data(iData), m_Indices(iIndices) {}

    // Must be asked before a piece is written, since Vertex and Triangle do no bounds check of
    // their own.
    bool Fits(int iVertices, int iIndices) const {
        return m_Vertices + iVertices <= kBatchVertices && m_IndexCount + iIndices <= kBatchIndices;
    }
    int VertexCount() const { return m_Vertices; }

    // Returns the index of the vertex just written, which callers pass on to Triangle. Each
    // attribute has its own pointer and stride, so the data may be interleaved or held apart.
    int Vertex(const YxVector &iPosition, DWORD iColor, float iU, float iV) {
        YxStridedWrite(m_Data->Positions.Ptr, m_Data->Positions.Stride, m_Vertices, iPosition);
        YxStridedWrite(m_Data->Colors.Ptr, m_Data->Colors.Stride, m_Vertices, iColor);
        const float uv[2] = {iU, iV};
        YxStridedWrite(m_Data->TexCoords[0].Ptr, m_Data->TexCoords[0].Stride, m_Vertices, uv);
        return m_Vertices++;
    }
    void Triangle(int iA, int iB, int iC) {
        m_Indices[m_IndexCount++] = WORD(iA);
        m_Indices[m_IndexCount++] = WORD(iB);
        m_Indices[m_IndexCount++] = WORD(iC);
    }

    // Draws what was written slightly in front of the scene, then restarts.
    void Flush() {
        // A batch with fewer than three vertices or without indices draws nothing. That happens,
        // for example, with a strip that has a single section.
        if (m_Vertices > 2 && m_IndexCount > 0) {
            // The projection is changed only around the draw call. The old depth term is kept in a
            // local and put back afterwards, so whatever is drawn later uses the original matrix.
            YxMatrix projection = m_Render->GetProjectionTransformationMatrix();
            const float depth = projection[3][2];
            projection[3][2] = depth * kDepthBias;
            m_Render->SetProjectionTransformationMatrix(projection);
            m_Data->VertexCount = m_Vertices;
            m_Render->DrawPrimitive(YXPRIMITIVE_TRIANGLELIST, m_Indices, m_IndexCount, m_Data);
            projection[3][2] = depth;
            m_Render->SetProjectionTransformationMatrix(projection);
        }
        // The counters go back to zero even when nothing was drawn, and indices handed out earlier
        // no longer refer to this batch.
        m_Vertices = 0;
        m_IndexCount = 0;
    }

private:
    ZM2_3D::ZMRenderContext *m_Render;
    YxPrimitiveData *m_Data;
    WORD *m_Indices;
    int m_Vertices = 0;
    int m_IndexCount = 0;
};

// Whether the record's referential is still the entity it was made on
// (else the record dies at the next update) and is in view.
template <class Record> bool ReferentialShows(ZMContext *iContext, Record &ioRecord) {
    // The id is looked up and compared with the stored pointer before that pointer is used,
    // because the entity may have been deleted since the mark was made.
    if (iContext->GetObject(ioRecord.referentialId) != ioRecord.referential) {
        // A negative lifetime is what Age tests first, so the next Update takes the record off its
        // list. It is not unlinked here because the caller is walking that list.
        ioRecord.lifetime = -1;
        return false;
    }
    auto *entity = static_cast<ZM3dEntity *>(ioRecord.referential);
    return !entity->IsAllOutsideFrustrum();
}

void DrawSingle(MarkBatch &ioBatch, ZMContext *iContext, ZMMarkRecord &ioRecord) {
    // The stored corners are in the referential's own space. The transform works on a copy for
    // each draw, so the mark follows a moving entity and the record stays unchanged.
    YxVector corners[4];
    std::memcpy(corners, ioRecord.points, sizeof(corners));
    if (ioRecord.referentialId != 0) {
        if (!ReferentialShows(iContext, ioRecord))
            return;
        const YxMatrix &world = static_cast<ZM3dEntity *>(ioRecord.referential)->GetWorldMatrix();
        for (YxVector &corner : corners)
            Yx3DMultiplyMatrixVector(&corner, world, &corner);
    }
    // Marks made with an empty texture rectangle show the whole texture, 0 to 1 on both axes.
    const bool fixedUVs = (ioRecord.kind & ZMMARK_DEFAULTUVS) != 0;
    const float u0 = fixedUVs ? 0 : ioRecord.uvs[0];
    const float v0 = fixedUVs ? 0 : ioRecord.uvs[1];
    const float u1 = fixedUVs ? 1 : ioRecord.uvs[2];
    const float v1 = fixedUVs ? 1 : ioRecord.uvs[3];
    if (!ioBatch.Fits(4, 6))
        ioBatch.Flush();
    const DWORD color = ioRecord.packedColor;
    // The corners arrive in the order AddSingleMark stores them: two on the +d side, then two on
    // the -d side, each pair from -e to +e. Triangles 0, 1, 2 and 1, 3, 2 therefore turn the same
    // way and share the diagonal from 1 to 2.
    const int v = ioBatch.Vertex(corners[0], color, u0, v0);
    ioBatch.Vertex(corners[1], color, u1, v0);
    ioBatch.Vertex(corners[2], color, u0, v1);
    ioBatch.Vertex(corners[3], color, u1, v1);
    ioBatch.Triangle(v, v + 1, v + 2);
    ioBatch.Triangle(v + 1, v + 3, v + 2);
}

// A cross-section's two edge vertices; the triangles joining a section to
// the next (older) one are added once that one is written.
int WriteSection(MarkBatch &ioBatch, const ZMMarkRecord &iRecord, float iScale) {
    // U runs across the strip from 0 to 1. V is the distance along the strip stored by
    // AddContinuousMark, multiplied by the texture scale.
    const int v = ioBatch.Vertex(iRecord.points[0], iRecord.packedColor, 0, iScale * iRecord.uvs[0]);
    ioBatch.Vertex(iRecord.points[1], iRecord.packedColor, 1, iScale * iRecord.uvs[2]);
    return v;
}

// Walks from the newest section to the oldest and joins each one to the section written just
// before it. The variable joined holds the first vertex index of that newer section, or -1 when
// there is nothing to join.
void DrawStrips(MarkBatch &ioBatch, ZMMarkRecord *iHead, float iScale) {
    int joined = -1;
    const ZMMarkRecord *joiner = nullptr;
    for (ZMMarkRecord *record = iHead; record; record = record->next) {
        // Room is asked for four vertices although a section has two, because after a flush the
        // newer section is written again before this one.
        if (!ioBatch.Fits(4, 6)) {
            ioBatch.Flush();
            // The newer section is written again so the strip stays whole.
            joined = joiner ? WriteSection(ioBatch, *joiner, iScale) : -1;
        }
        const int v = WriteSection(ioBatch, *record, iScale);
        if (joined >= 0) {
            ioBatch.Triangle(joined, v, joined + 1);
            ioBatch.Triangle(v, v + 1, joined + 1);
        }
        // The first section is the oldest of its strip, and the record after it belongs to an
        // earlier strip. Resetting joined here keeps two separate strips from being linked by a
        // stray quad.
        const bool joins = (record->kind & ZMMARK_KINDMASK) != ZMMARK_STRIPFIRST;
        joined = joins ? v : -1;
        joiner = joins ? record : nullptr;
    }
}

void DrawDecal(MarkBatch &ioBatch, ZMContext *iContext, ZMDecalRecord &ioDecal) {
    if (!ReferentialShows(iContext, ioDecal))
        return;
    const int count = int(ioDecal.vertices.size());
    if (!ioBatch.Fits(count, int(ioDecal.indices.size())))
        ioBatch.Flush();
    const YxMatrix &world = static_cast<ZM3dEntity *>(ioDecal.referential)->GetWorldMatrix();
    // The decal's indices count from its own first vertex, so the batch's vertex count before
    // writing is added to each. With 40 vertices already there, index 3 becomes 43.
    const int base = ioBatch.VertexCount();
    for (const ZMDecalVertex &vertex : ioDecal.vertices) {
        YxVector position;
        Yx3DMultiplyMatrixVector(&position, world, &vertex.position);
        ioBatch.Vertex(position, ioDecal.packedColor, vertex.u, vertex.v);
    }
    for (size_t i = 0; i + 2 < ioDecal.indices.size(); i += 3)
        ioBatch.Triangle(base + ioDecal.indices[i], base + ioDecal.indices[i + 1],
                         base + ioDecal.indices[i + 2]);
}

// The decal mark's box: six planes, with the outcode bit of each.
struct DecalBox {
    // The plane normals point out of the box, so a positive distance means outside. Planes and
    // bits are both indexed by the clipping-order enum.
    YxPlane planes[6];
    DWORD bits[6];
};
// Clipping order of the decal box's planes: -e, +e, back, front, -d, +d.
enum { kMinusE, kPlusE, kBack, kFront, kMinusD, kPlusD };

DecalBox MakeDecalBox(const YxVector &iP, const YxVector &iN, const YxVector &iD, const YxVector &iE,
                      const YxVector &iHalfN, const YxVector &iHalfD, const YxVector &iHalfE) {
    DecalBox box;
    box.planes[kFront].Create(iN, iP + iHalfN);
    box.planes[kBack].Create(-iN, iP - iHalfN);
    box.planes[kPlusD].Create(iD, iP + iHalfD);
    box.planes[kMinusD].Create(-iD, iP - iHalfD);
    box.planes[kPlusE].Create(iE, iP + iHalfE);
    box.planes[kMinusE].Create(-iE, iP - iHalfE);
    // Listed in the order of the enum. The bits must be distinct, because CutDecal combines the
    // codes of three corners and then looks up which planes they cross.
    const DWORD bits[6] = {0x10, 0x20, 0x100, 0x200, 0x80, 0x40};
    std::memcpy(box.bits, bits, sizeof(bits));
    return box;
}

// Signed distance from the plane, positive on the side its normal points to. It is a true length
// only for a normal of unit length.
float Distance(const YxPlane &iPlane, const YxVector &iP) {
    return DotProduct(iPlane.m_Normal, iP) + iPlane.m_D;
}

// A code of zero means the point lies inside the box or on its surface. A point beyond both +e and
// front gets 0x20 | 0x200 = 0x220.
DWORD DecalOutcode(const DecalBox &iBox, const YxVector &iP) {
    DWORD code = 0;
    // Of each opposite pair, the second only when the first is clear.
    const int pairs[3][2] = {{kBack, kFront}, {kMinusD, kPlusD}, {kMinusE, kPlusE}};
    for (const auto &pair : pairs) {
        if (Distance(iBox.planes[pair[0]], iP) > 0)
            code |= iBox.bits[pair[0]];
        else if (Distance(iBox.planes[pair[1]], iP) > 0)
            code |= iBox.bits[pair[1]];
    }
    return code;
}

// Normals run parallel to the vertices. Indices are kept as int so that a decal beyond the 16-bit
// limit can still be built, measured and then refused by AddDecalMark.
struct DecalGeometry {
    std::vector<ZMDecalVertex> vertices;
    std::vector<YxVector> normals;
    std::vector<int> indices;
};

// Splits a convex polygon into triangles around its first point: five points give (0,1,2), (0,2,3)
// and (0,3,4). Each fan gets vertices of its own, all with the face's normal.
void AddFan(DecalGeometry &ioGeometry, const std::vector<YxVector> &iPolygon, const YxVector &iNormal) {
    const int base = int(ioGeometry.vertices.size());
    for (const YxVector &p : iPolygon) {
        ioGeometry.vertices.push_back({p, 0, 0});
        ioGeometry.normals.push_back(iNormal);
    }
    for (int i = 0; i + 2 < int(iPolygon.size()); ++i)
        ioGeometry.indices.insert(ioGeometry.indices.end(), {base, base + i + 1, base + i + 2});
}

// The faces of the mesh facing the mark, cut to its box: whole faces first
// in their order of first use, then the clipped polygons.
DecalGeometry CutDecal(ZMMesh *iMesh, const DecalBox &iBox, const YxVector &iN, BOOL iWholeFaces) {
    DecalGeometry whole;
    DecalGeometry clipped;
    ZMDWORD positionStride = 0;
    ZMDWORD normalStride = 0;
    const void *positions = iMesh->GetPositionsPtr(&positionStride);
    const void *normals = iMesh->GetNormalsPtr(&normalStride);
    const WORD *faces = iMesh->GetFacesIndices();
    const int vertexCount = iMesh->GetVertexCount();
    if (!positions || !faces)
        return whole;
    // Codes are worked out once for each mesh vertex, since neighbouring faces share vertices.
    std::vector<DWORD> codes(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
        codes[size_t(i)] = DecalOutcode(iBox, YxStridedRead<YxVector>(positions, int(positionStride), i));
    // Maps a mesh vertex to its place in the output, or -1 while unused. Two whole faces sharing
    // an edge thus add four vertices and not six.
    std::vector<int> copied(static_cast<size_t>(vertexCount), -1);
    std::vector<YxVector> polygon;
    for (int f = 0; f < iMesh->GetFaceCount(); ++f) {
        const WORD *corner = faces + 3 * f;
        // A corner index past the vertex count would read outside the codes and positions, so such
        // a face is skipped.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        const YxVector faceNormal = iMesh->GetFaceNormal(f);
        const DWORD c0 = codes[corner[0]], c1 = codes[corner[1]], c2 = codes[corner[2]];
        // Drops faces turned away from the mark or nearly edge-on to it; for unit normals 0.1 is
        // about 84 degrees. A common bit in all three codes means the face lies wholly beyond one
        // plane.
        if (DotProduct(faceNormal, iN) < 0.1f || (c0 & c1 & c2) != 0)
            continue;
        // A combined code of zero means all corners are inside, so no cutting is needed. With
        // iWholeFaces, faces that reach out of the box are kept uncut as well.
        if (iWholeFaces || (c0 | c1 | c2) == 0) {
            for (int k = 0; k < 3; ++k) {
                int &index = copied[corner[k]];
                if (index < 0) {
                    index = int(whole.vertices.size());
                    whole.vertices.push_back(
                        {YxStridedRead<YxVector>(positions, int(positionStride), corner[k]), 0, 0});
                    whole.normals.push_back(
                        normals ? YxStridedRead<YxVector>(normals, int(normalStride), corner[k])
                                : faceNormal);
                }
                whole.indices.push_back(index);
            }
            continue;
        }
        polygon.clear();
        for (int k = 0; k < 3; ++k)
            polygon.push_back(YxStridedRead<YxVector>(positions, int(positionStride), corner[k]));
        // Bits on which the corners differ mark the planes the face crosses. Codes 0, 0x20 and 0
        // give 0x20, so only the +e plane is clipped. A bit set in all three corners cannot occur
        // here, as that face was rejected above.
        const DWORD crossed = (c0 ^ c1) | (c0 ^ c2);
        bool kept = true;
        for (int plane = 0; plane < 6 && kept; ++plane)
            if (crossed & iBox.bits[plane])
                kept = ZMClipPolygonByPlane(polygon, iBox.planes[plane]) != FALSE;
        if (kept)
            AddFan(clipped, polygon, faceNormal);
    }
    // Clipped polygons were numbered from zero on their own, so their indices move up by the
    // number of whole-face vertices. With 5 of those, clipped index 0 becomes 5.
    const int base = int(whole.vertices.size());
    whole.vertices.insert(whole.vertices.end(), clipped.vertices.begin(), clipped.vertices.end());
    whole.normals.insert(whole.normals.end(), clipped.normals.begin(), clipped.normals.end());
    for (int index : clipped.indices)
        whole.indices.push_back(base + index);
    return whole;
}

// u, v of the decal vertices in the frame of e, d and -n about the mark's centre.
void MapDecal(ZMDecalRecord &ioDecal, ZM3dEntity *iReferential, const YxVector &iP, const YxVector &iN,
              const YxVector &iD, const YxVector &iE, float iSize) {
    const YxMatrix &world = iReferential->GetWorldMatrix();
    // The rows hold the mark's axes and centre in world space. The inverse of this matrix then
    // takes a world position into the mark's own frame.
    YxMatrix frame;
    frame.Identity();
    const YxVector minusN = -iN;
    const YxVector *axes[3] = {&iE, &iD, &minusN};
    for (int i = 0; i < 3; ++i) {
        YxVector axis;
        Yx3DRotateVector(&axis, world, axes[i]);
        frame[i] = YxVector4(axis.x, axis.y, axis.z, 0);
    }
    YxVector origin;
    Yx3DMultiplyMatrixVector(&origin, world, &iP);
    frame[3] = YxVector4(origin.x, origin.y, origin.z, 1);
    YxMatrix toFrame;
    toFrame.Identity();
    Yx3DInverseMatrix(toFrame, frame);
    for (ZMDecalVertex &vertex : ioDecal.vertices) {
        YxVector w;
        Yx3DMultiplyMatrixVector(&w, world, &vertex.position);
        YxVector local;
        Yx3DMultiplyMatrixVector(&local, toFrame, &w);
        // The centre maps to 0.5 and the box edges to 0 and 1: with a size of 2, x = -1 gives u =
        // 0 and x = 1 gives u = 1. V runs the other way, so the +d edge is v = 0.
        vertex.u = local.x / iSize + 0.5f;
        vertex.v = 0.5f - local.y / iSize;
    }
}

// Clears the lowest four mantissa bits, so positions that differ only by rounding get the same
// key. The bit patterns 0x3F800003 and 0x3F80000C both become 0x3F800000, which is 1.0.
YxVector Quantised(const YxVector &iV) {
    auto clear = [](float f) { return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & ~uint32_t(0xF)); };
    return YxVector(clear(iV.x), clear(iV.y), clear(iV.z));
}

// The count comes from a composition: one the process cannot hold gives no records.
template <class Record> std::vector<Record> Allocate(size_t iCount) {
    // Both a failed allocation and a count above the vector's limit throw a std::exception. With
    // an empty pool the Take methods return null and the Add methods leave without a mark.
    try {
        return std::vector<Record>(iCount);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

// Keeps the part of the polygon on the negative side of the plane and preserves the order of its
// points. Distances of -1, -1 and +1 turn a triangle into four points: the two inner corners and
// two crossings.
BOOL ZMClipPolygonByPlane(std::vector<YxVector> &ioPolygon, const YxPlane &iPlane) {
    const size_t n = ioPolygon.size();
    // Also guards the read of the last point below, which needs a non-empty polygon.
    if (n < 3) {
        ioPolygon.clear();
        return FALSE;
    }
    std::vector<YxVector> out;
    out.reserve(n + 2);
    YxVector previous = ioPolygon[n - 1];
    float dPrevious = Distance(iPlane, previous);
    // The walk starts on the edge from the last point to the first, so the last point decides the
    // initial side.
    bool inside = dPrevious < kClipEpsilon;
    for (const YxVector &p : ioPolygon) {
        const float d = Distance(iPlane, p);
        // The side changes only when a point is clearly past the plane, by at least the epsilon. A
        // point within the epsilon keeps the current side, so an edge lying almost in the plane
        // does not produce a series of tiny crossings.
        if (inside && d >= kClipEpsilon) {
            out.push_back(Blocks::EdgePlaneCrossing(previous, dPrevious, p, d));
            inside = false;
        } else if (!inside && d <= -kClipEpsilon) {
            out.push_back(Blocks::EdgePlaneCrossing(previous, dPrevious, p, d));
            out.push_back(p);
            inside = true;
        } else if (inside) {
            out.push_back(p);
        }
        previous = p;
        dPrevious = d;
    }
    ioPolygon.swap(out);
    // Fewer than three points have no area. The polygon is emptied, and the result tells CutDecal
    // to drop the face.
    if (ioPolygon.size() < 3) {
        ioPolygon.clear();
        return FALSE;
    }
    return TRUE;
}

// Merges vertices at the same quantised position and gives each the normalised sum of its normals.
// Needs one normal for each vertex, and leaves both arrays shortened in step. Slots are 16-bit, so
// the caller must have checked the vertex count first.
void ZMDecalRecord::WeldVertices(std::vector<YxVector> &ioNormals) {
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, WORD> slots;
    std::vector<WORD> remap(vertices.size());
    std::vector<ZMDecalVertex> welded;
    std::vector<YxVector> sums;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // The rounded position is stored as well as compared, so merged vertices agree exactly.
        vertices[i].position = Quantised(vertices[i].position);
        const YxVector &p = vertices[i].position;
        const auto key = std::make_tuple(std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                                         std::bit_cast<uint32_t>(p.z));
        // The slot number offered is the place the vertex would take if it is new. When the
        // position is already known, emplace leaves the old entry and returns it.
        const auto [slot, fresh] = slots.emplace(key, WORD(welded.size()));
        if (fresh) {
            welded.push_back(vertices[i]);
            sums.push_back(ioNormals[i]);
        } else {
            // The merged slot keeps the texture coordinates of the last one.
            welded[slot->second].u = vertices[i].u;
            welded[slot->second].v = vertices[i].v;
            sums[slot->second] += ioNormals[i];
        }
        remap[i] = slot->second;
    }
    // Done after the loop, when each old index has its slot. The number of triangles stays the
    // same; only the vertices they refer to are merged.
    for (WORD &index : indices)
        index = remap[index];
    // Normals that cancel out stay zero, so such a vertex is not moved when the offset is applied.
    for (YxVector &normal : sums)
        normal = Unit(normal);
    vertices.swap(welded);
    ioNormals.swap(sums);
}

ZMMarkPool::ZMMarkPool() = default;

void ZMMarkPool::Resize(int iMaximum, BOOL iDecals) {
    // A negative count from a composition makes an empty pool.
    const size_t maximum = size_t(iMaximum > 0 ? iMaximum : 0);
    const size_t current = iDecals ? m_Decals.size() : m_Marks.size();
    // A change of kind forces a reset even if the count is equal. With the same kind and count
    // nothing happens, and marks already in place survive.
    const bool otherKind = iDecals ? !m_Marks.empty() : !m_Decals.empty();
    if (current != maximum && iDecals)
        m_Decals = Allocate<ZMDecalRecord>(maximum);
    else if (current != maximum)
        m_Marks = Allocate<ZMMarkRecord>(maximum);
    if (iDecals)
        m_Marks = {};
    else
        m_Decals = {};
    // Free lists and groups hold pointers into the two vectors. Once either vector is replaced
    // these pointers are stale, so the lists must be rebuilt before they are used again.
    if (current != maximum || otherKind)
        Clear();
}

void ZMMarkPool::Clear() {
    m_FreeMarks = nullptr;
    // Pushing from the last record to the first leaves record 0 on top, so records are handed out
    // in index order.
    for (size_t i = m_Marks.size(); i-- > 0;)
        PushFree(m_FreeMarks, &m_Marks[i]);
    m_FreeDecals = nullptr;
    for (size_t i = m_Decals.size(); i-- > 0;) {
        m_Decals[i].vertices.clear();
        m_Decals[i].indices.clear();
        PushFree(m_FreeDecals, &m_Decals[i]);
    }
    // Groups point at records that are now on the free lists, so they have to go together with the
    // counters and the oldest-group marks.
    m_Groups.Clear();
    m_InUse = 0;
    m_DecalVertices = 0;
    m_DecalIndices = 0;
    m_HasOldestSingle = false;
    m_HasOldestDecal = false;
}

// Recycling moves a record from one list to another, so the count in use rises only when the
// record comes from the free list. The caller must link the returned record into a group.
ZMMarkRecord *ZMMarkPool::TakeSingleRecord() {
    if (ZMMarkRecord *record = PopFree(m_FreeMarks)) {
        ++m_InUse;
        return record;
    }
    // The oldest group is the one found by the last Update. Once its closest record is taken,
    // further calls on an empty free list return null until Update runs again.
    ZMMarkGroup *oldest = m_HasOldestSingle ? m_Groups.Find(m_OldestSingle) : nullptr;
    ZMMarkRecord *record = oldest ? oldest->closest : nullptr;
    if (record)
        Remove(oldest->head, oldest->tail, oldest->closest, record);
    return record;
}

ZMMarkRecord *ZMMarkPool::TakeStripRecord(ZMMarkGroup &ioGroup) {
    if (ZMMarkRecord *record = PopFree(m_FreeMarks)) {
        ++m_InUse;
        return record;
    }
    // A full pool takes the oldest section of the same group, not of the group closest to expiry,
    // so a growing strip shortens at its far end. An empty group has nothing to give.
    ZMMarkRecord *record = ioGroup.tail;
    if (!record)
        return nullptr;
    // The next newer section becomes the first of its strip, so the strip still ends with the kind
    // that stops DrawStrips from joining further.
    if ((record->kind & ZMMARK_KINDMASK) == ZMMARK_STRIPFIRST && record->previous)
        record->previous->kind = ZMMARK_STRIPFIRST;
    Remove(ioGroup.head, ioGroup.tail, ioGroup.closest, record);
    return record;
}

ZMDecalRecord *ZMMarkPool::TakeDecalRecord() {
    ZMDecalRecord *record = PopFree(m_FreeDecals);
    if (record)
        return record;
    ZMMarkGroup *oldest = m_HasOldestDecal ? m_Groups.Find(m_OldestDecal) : nullptr;
    record = oldest ? oldest->decalClosest : nullptr;
    if (!record)
        return nullptr;
    // The recycled record still holds its old geometry, which leaves the totals here. AddDecalMark
    // adds the new sizes once they are known.
    m_DecalVertices -= int(record->vertices.size());
    m_DecalIndices -= int(record->indices.size());
    Remove(oldest->decalHead, oldest->decalTail, oldest->decalClosest, record);
    return record;
}

void ZMMarkPool::AddSingleMark(const ZMMarkRequest &iRequest) {
    ZMMarkRecord *record = TakeSingleRecord();
    if (!record)
        return;
    ZMMarkGroup *group = m_Groups.FindOrInsert(iRequest.material);
    // The record is linked before its fields are filled. Append sets only next and previous, and
    // the code below overwrites the rest.
    Append(group->head, group->tail, record);
    record->referential = iRequest.referential;
    // An id of zero marks a quad without a referential; DrawSingle then takes its corners as world
    // positions.
    record->referentialId = iRequest.referential ? iRequest.referential->GetID() : 0;
    const ReferentialScale scale = ScaleOf(iRequest.referential);
    const YxVector &n = iRequest.normal;
    const YxVector p = iRequest.position + n * (iRequest.offset / scale.length);
    const float h = iRequest.size * 0.5f;
    YxVector d;
    // Without a direction one is chosen in the mark's plane. A vertical normal takes the z axis,
    // because its cross product with the y axis would be zero. A normal of (0,0,1) gives d =
    // (1,0,0).
    if (!IsZero(iRequest.direction))
        d = Unit(iRequest.direction);
    else if (std::fabs(n.x) < kClipEpsilon && std::fabs(n.z) < kClipEpsilon)
        d = YxVector(0, 0, 1);
    else
        d = Unit(CrossProduct(YxVector(0, 1, 0), n));
    if (iRequest.randomOrientation)
        d = Rotate(d, n, RandomAngle());
    // Taken before d is scaled, because the unequal scale of the axes would otherwise tilt e.
    YxVector e = Unit(CrossProduct(n, d));
    // The inverse scale cancels the referential's, so the quad has the requested size in the
    // world. With size 2 and a scale of 2 along x, d along x is 0.5 locally and 1 once
    // transformed.
    d = d * h * scale.inverse;
    e = e * h * scale.inverse;
    const YxVector corners[4] = {p + d - e, p + d + e, p - d - e, p - d + e};
    std::memcpy(record->points, corners, sizeof(corners));
    SetLife(*record, iRequest);
    const YxRect &uv = iRequest.uvs;
    // A rectangle of four zeros stands for the whole texture, and the flag tells DrawSingle so.
    const bool defaults = uv.left == 0 && uv.top == 0 && uv.right == 0 && uv.bottom == 0;
    record->kind = defaults ? ZMMARK_SINGLE | ZMMARK_DEFAULTUVS : ZMMARK_SINGLE;
    const float uvs[4] = {uv.left, uv.top, uv.right, uv.bottom};
    std::memcpy(record->uvs, uvs, sizeof(uvs));
}

void ZMMarkPool::AddContinuousMark(const ZMMarkRequest &iRequest) {
    YxVector position = iRequest.position;
    YxVector normal = iRequest.normal;
    // Strips are kept in world space. The request is transformed once, here, and the record stores
    // no referential, so a strip stays where it was laid when the entity moves on.
    if (iRequest.referential) {
        iRequest.referential->Transform(&position, &iRequest.position);
        iRequest.referential->TransformVector(&normal, &iRequest.normal);
    }
    normal = IsZero(normal) ? YxVector(0, 1, 0) : Unit(normal);
    position += normal * iRequest.offset;
    ZMMarkGroup *group = m_Groups.FindOrInsert(iRequest.material);
    ZMMarkRecord *q = group->head;
    // The group's newest section closed its strip, so this request starts another one.
    if (q && (q->kind & ZMMARK_KINDMASK) == ZMMARK_STRIPLAST)
        q = nullptr;
    if (q && SquareMagnitude(position - q->points[2]) <= kStripStep)
        return;
    // There is no strip to end, so an end request adds nothing.
    if (!q && iRequest.end)
        return;
    const YxVector centre = q ? q->points[2] : YxVector(0, 0, 0);
    const float mean = q ? (q->uvs[0] + q->uvs[2]) * 0.5f : 0.0f;
    ZMMarkRecord *record = TakeStripRecord(*group);
    if (!record)
        return;
    // This happens when the free list is empty and the group holds only the section to be
    // continued.
    if (record == q) {
        // The strip's only section was recycled: this one starts anew.
        q = nullptr;
        if (iRequest.end) {
            // The record was recycled and is still counted as in use, so the count must drop as it
            // goes to the free list.
            PushFree(m_FreeMarks, record);
            --m_InUse;
            return;
        }
    }
    Prepend(group->head, group->tail, record);
    record->referential = nullptr;
    record->referentialId = 0;
    const float h = iRequest.size * 0.5f;
    const YxVector t = q ? Unit(position - centre) : YxVector(0, 1, 0);
    const YxVector w = Unit(CrossProduct(t, normal));
    record->points[0] = position + w * h;
    record->points[1] = position - w * h;
    // Element 2 keeps the centre, from which the next request measures its step and direction.
    record->points[2] = position;
    record->points[3] = position;
    SetLife(*record, iRequest);
    // With a second section the strip's direction is known, so the first section's edges are laid
    // again, square to it, around its old centre.
    if (q && (q->kind & ZMMARK_KINDMASK) == ZMMARK_STRIPFIRST) {
        q->points[0] = centre + w * h;
        q->points[1] = centre - w * h;
    }
    // Since w is perpendicular to t, both edges get the distance along the strip. If the last
    // section stands at 0.5 and this one is 0.25 further on, both values are 0.75.
    record->uvs[0] = q ? mean + DotProduct(t, record->points[1] - centre) : 0.0f;
    record->uvs[2] = q ? mean + DotProduct(t, record->points[0] - centre) : 0.0f;
    record->uvs[1] = record->uvs[3] = 0;
    record->kind = !q ? ZMMARK_STRIPFIRST : iRequest.end ? ZMMARK_STRIPLAST : ZMMARK_STRIPNEXT;
}

void ZMMarkPool::AddDecalMark(const ZMMarkRequest &iRequest) {
    ZM3dEntity *referential = iRequest.referential;
    // The mesh is checked before a record is taken, so a request that cannot be met does not cost
    // an existing decal.
    ZMMesh *mesh = referential ? referential->GetCurrentMesh() : nullptr;
    if (!mesh)
        return;
    ZMDecalRecord *record = TakeDecalRecord();
    if (!record)
        return;
    const ReferentialScale scale = ScaleOf(referential);
    const YxVector &n = iRequest.normal;
    const YxVector &p = iRequest.position;
    const float offset = iRequest.offset / scale.length;
    const float h = iRequest.size * 0.5f;
    YxVector d;
    // The default direction is the y axis unless the normal is close to it, then the x axis. This
    // keeps d and n from being parallel, which would make e zero.
    if (!IsZero(iRequest.direction))
        d = Unit(iRequest.direction);
    else
        d = std::fabs(n.y) < 0.8f ? YxVector(0, 1, 0) : YxVector(1, 0, 0);
    if (iRequest.randomOrientation)
        d = Rotate(d, n, RandomAngle());
    const YxVector e = Unit(CrossProduct(d, n));
    const DecalBox box =
        MakeDecalBox(p, n, d, e, n * h * scale.inverse, d * h * scale.inverse, e * h * scale.inverse);
    DecalGeometry geometry = CutDecal(mesh, box, n, iRequest.wholeFaces);
    // Counts and indices are 16-bit: a larger decal is refused.
    if (geometry.vertices.size() > size_t(kMaxDecalCount) ||
        geometry.indices.size() > size_t(kMaxDecalCount)) {
        // The record goes back whether it was free or recycled; in both cases its old geometry is
        // already out of the totals.
        PushFree(m_FreeDecals, record);
        return;
    }
    record->vertices.assign(geometry.vertices.begin(), geometry.vertices.end());
    record->indices.assign(geometry.indices.begin(), geometry.indices.end());
    if (!record->vertices.empty())
        MapDecal(*record, referential, p, n, d, e, 2 * h);
    // Each clipped polygon has its own copies of shared corners. Welding first gives them one
    // common normal, so the surface moves out along it without opening gaps between faces.
    if (offset != 0) {
        record->WeldVertices(geometry.normals);
        for (size_t i = 0; i < record->vertices.size(); ++i)
            record->vertices[i].position += geometry.normals[i] * offset;
    }
    ZMMarkGroup *group = m_Groups.FindOrInsert(iRequest.material);
    Append(group->decalHead, group->decalTail, record);
    record->referential = referential;
    record->referentialId = referential->GetID();
    // Counted after welding, which may have reduced the vertices. The totals must match the
    // record's sizes, because the same sizes are subtracted when it leaves the list.
    m_DecalVertices += int(record->vertices.size());
    m_DecalIndices += int(record->indices.size());
    SetLife(*record, iRequest);
}

void ZMMarkPool::AgeMarks(ZMMarkGroup &ioGroup, float iDeltaTime) {
    float smallest = std::numeric_limits<float>::max();
    // Chosen afresh on each pass, since lifetimes have changed and records may have gone.
    ioGroup.closest = nullptr;
    for (ZMMarkRecord *record = ioGroup.head; record;) {
        // Read first, because Remove and PushFree overwrite the link.
        ZMMarkRecord *next = record->next;
        if (!Age(*record, iDeltaTime)) {
            // The expired section may lie in the middle of the list. Its newer neighbour becomes
            // the first of the strip, so DrawStrips does not bridge the gap to an older strip.
            if ((record->kind & ZMMARK_KINDMASK) == ZMMARK_STRIPFIRST && record->previous)
                record->previous->kind = ZMMARK_STRIPFIRST;
            Remove(ioGroup.head, ioGroup.tail, ioGroup.closest, record);
            PushFree(m_FreeMarks, record);
            --m_InUse;
        } else if (!IsPermanent(*record) && record->lifetime < smallest) {
            smallest = record->lifetime;
            ioGroup.closest = record;
        }
        record = next;
    }
}

void ZMMarkPool::AgeDecals(ZMMarkGroup &ioGroup, float iDeltaTime) {
    float smallest = std::numeric_limits<float>::max();
    ioGroup.decalClosest = nullptr;
    for (ZMDecalRecord *record = ioGroup.decalHead; record;) {
        ZMDecalRecord *next = record->next;
        if (!Age(*record, iDeltaTime)) {
            // Only the totals are reduced here. The vectors keep their contents until the record
            // is used again or the pool is cleared.
            m_DecalVertices -= int(record->vertices.size());
            m_DecalIndices -= int(record->indices.size());
            Remove(ioGroup.decalHead, ioGroup.decalTail, ioGroup.decalClosest, record);
            PushFree(m_FreeDecals, record);
        } else if (!IsPermanent(*record) && record->lifetime < smallest) {
            smallest = record->lifetime;
            ioGroup.decalClosest = record;
        }
        record = next;
    }
}

void ZMMarkPool::Update(float iDeltaTime) {
    for (int i = 0; i < m_Groups.CellCount(); ++i) {
        auto &cell = m_Groups.CellAt(i);
        if (cell.state != XOpenHashTable<ZM_ID, ZMMarkGroup>::kUsed)
            continue;
        AgeMarks(cell.value, iDeltaTime);
        AgeDecals(cell.value, iDeltaTime);
        // A material with neither marks nor decals left loses its group; the next mark of that
        // material inserts a new one.
        if (!cell.value.head && !cell.value.decalHead)
            m_Groups.RemoveAt(i);
    }
    // Runs after all groups have aged, because it compares the closest records chosen in this
    // pass.
    FindOldestGroups();
}

void ZMMarkPool::FindOldestGroups() {
    float single = std::numeric_limits<float>::max();
    float decal = single;
    // When nothing can expire both stay false, and a full pool then refuses new single marks and
    // decals.
    m_HasOldestSingle = m_HasOldestDecal = false;
    for (int i = 0; i < m_Groups.CellCount(); ++i) {
        auto &cell = m_Groups.CellAt(i);
        if (cell.state != XOpenHashTable<ZM_ID, ZMMarkGroup>::kUsed)
            continue;
        if (cell.value.closest && cell.value.closest->lifetime < single) {
            single = cell.value.closest->lifetime;
            // The key is kept, not a pointer to the group, so the Take methods look the group up
            // again and cope with its absence.
            m_OldestSingle = cell.key;
            m_HasOldestSingle = true;
        }
        if (cell.value.decalClosest && cell.value.decalClosest->lifetime < decal) {
            decal = cell.value.decalClosest->lifetime;
            m_OldestDecal = cell.key;
            m_HasOldestDecal = true;
        }
    }
}

void ZMMarkPool::Draw(ZM2_3D::ZMRenderContext *iRender, ZMContext *iContext, float iTextureScale) {
    // Resize leaves records of one kind only, so the decal total decides for the whole pool how
    // the groups are drawn.
    const bool decals = m_DecalVertices != 0;
    // A single mark needs four vertices and six indices, and a strip section stays within that.
    // Large pools are capped at the batch limits, and MarkBatch then draws in several parts.
    const int vertices = decals ? 2 * m_DecalVertices : 4 * m_InUse;
    const int indices = decals ? 2 * m_DecalIndices : 6 * m_InUse;
    if (vertices <= 0)
        return;
    YxPrimitiveData *data =
        iRender->GetDrawPrimitiveStructure(kMarkVertexFlags, std::min(vertices, kBatchVertices));
    WORD *buffer = iRender->GetDrawPrimitiveIndices(std::min(indices, kBatchIndices));
    if (!data || !buffer)
        return;
    // Vertices are written in world space already, so the world matrix must not move them a second
    // time.
    YxMatrix identity;
    identity.Identity();
    iRender->SetWorldTransformationMatrix(identity);
    for (int i = 0; i < m_Groups.CellCount(); ++i) {
        auto &cell = m_Groups.CellAt(i);
        if (cell.state != XOpenHashTable<ZM_ID, ZMMarkGroup>::kUsed)
            continue;
        if (auto *material = dynamic_cast<ZMMaterial *>(iContext->GetObject(cell.key)))
            material->SetAsCurrent(iRender, FALSE, 0);
        if (!decals)
            iRender->SetState(kCullModeState, 1);
        iRender->SetTextureStageState(kStageBlendState, 0, 1);
        // Each material gets its own batch, since a draw call uses the material that is current at
        // that moment.
        MarkBatch batch(iRender, data, buffer);
        if (decals) {
            for (ZMDecalRecord *decal = cell.value.decalHead; decal; decal = decal->next)
                DrawDecal(batch, iContext, *decal);
        } else if (cell.value.head && (cell.value.head->kind & ZMMARK_KINDMASK) != ZMMARK_SINGLE) {
            // The newest record's kind decides for the whole group: anything but a single mark is
            // drawn as strips.
            DrawStrips(batch, cell.value.head, iTextureScale);
        } else {
            for (ZMMarkRecord *mark = cell.value.head; mark; mark = mark->next)
                DrawSingle(batch, iContext, *mark);
        }
        // What is left must be drawn before the loop makes the next material current.
        batch.Flush();
    }
}

// Checks the pool's bookkeeping without changing it: each record is in exactly one list, the back
// links and tails agree with the forward links, and the totals match the contents.
bool ZMMarkPool::CheckLists() {
    std::map<const void *, int> seen;
    int free = 0;
    for (const ZMMarkRecord *r = m_FreeMarks; r; r = r->next, ++free)
        ++seen[r];
    for (const ZMDecalRecord *r = m_FreeDecals; r; r = r->next)
        ++seen[r];
    int linked = 0;
    int decalVertices = 0;
    int decalIndices = 0;
    for (int i = 0; i < m_Groups.CellCount(); ++i) {
        auto &cell = m_Groups.CellAt(i);
        if (cell.state != XOpenHashTable<ZM_ID, ZMMarkGroup>::kUsed)
            continue;
        const ZMMarkRecord *previous = nullptr;
        for (const ZMMarkRecord *r = cell.value.head; r; previous = r, r = r->next, ++linked)
            if (++seen[r] > 1 || r->previous != previous)
                return false;
        if (cell.value.tail != previous)
            return false;
        const ZMDecalRecord *previousDecal = nullptr;
        for (const ZMDecalRecord *r = cell.value.decalHead; r; previousDecal = r, r = r->next) {
            if (++seen[r] > 1 || r->previous != previousDecal)
                return false;
            decalVertices += int(r->vertices.size());
            decalIndices += int(r->indices.size());
        }
        if (cell.value.decalTail != previousDecal)
            return false;
    }
    for (const auto &entry : seen)
        if (entry.second != 1)
            return false;
    // Comparing the number of records seen with the pool size finds records that dropped out of
    // every list. With 100 marks and 30 linked, 70 must be free.
    return int(seen.size()) == int(m_Marks.size() + m_Decals.size()) && linked == m_InUse &&
           free + linked == int(m_Marks.size()) && decalVertices == m_DecalVertices &&
           decalIndices == m_DecalIndices;
}
