// Ledges, their hulls, the compact surface format and the mass properties a
// surface reports.
//
// Compact surface, little-endian, every offset from the block's start:
//   0  "TKSF"            magic
//   4  uint32 version    1
//   8  uint32 size       bytes of the whole block
//   12 uint32 kind       0 (polygon surface)
//   16 uint32 ledges     at least 1
//   20 uint32 table      offset of the ledge offsets (uint32 each)
//   24 uint32 hull       offset of the outer hull ledge, 0 without
//   28 uint32 0
// Ledge: int32 client value, uint32 flags (1 flat, 2 accepts a client
// value), uint32 points (at least 3), uint32 triangles (at least 1), the
// points as three doubles each, the triangles as three uint32 point indices.

#include "platform/physics/physics_internal.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

constexpr uint8_t kMagic[4] = {'T', 'K', 'S', 'F'};
constexpr uint32_t kVersion = 1;
// Eight fields of four bytes. It is also the lowest offset at which a table or a ledge may begin.
constexpr size_t kHeaderSize = 32;
constexpr size_t kLedgeHeaderSize = 16;
constexpr uint32_t kFlagFlat = 1;
constexpr uint32_t kFlagAcceptsClient = 2;

// WorldImpl::CreatePolygonBody finds cached shapes by this number, so two surfaces must not share
// one. The atomic counter keeps numbers distinct even when surfaces are created on several
// threads.
std::atomic<uint64_t> g_NextSerial{1};

Vector Sub(const Vector &a, const Vector &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector Cross(const Vector &a, const Vector &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vector &a, const Vector &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const Vector &a) {
    return std::sqrt(Dot(a, a));
}

// Six times the signed volume of the tetrahedron (0, a, b, c).
double TripleProduct(const Vector &a, const Vector &b, const Vector &c) {
    return Dot(a, Cross(b, c));
}

// Shifting the bytes out one by one gives little-endian order on any host: 0x0102 is written as 02
// 01 00 00.
void Put32(std::vector<uint8_t> &out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The bit pattern is copied instead of converted, so a coordinate reads back exactly as it was
// written.
void PutDouble(std::vector<uint8_t> &out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(bits >> (8 * i)));
}

// Overwrites a field already in the block, for offsets and sizes known only once later parts are
// written. The four bytes must exist.
void Set32(std::vector<uint8_t> &out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

uint32_t Get32(const uint8_t *at) {
    // Each byte is widened to unsigned before its shift; as a plain int, a high byte of 128 or
    // more would be shifted into the sign bit. Bounds are the caller's task.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

double GetDouble(const uint8_t *at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(at[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// The order and widths here must match ReadLedge field by field. A ledge of 4 points and 4
// triangles takes 16 + 96 + 48 = 160 bytes.
void WriteLedge(std::vector<uint8_t> &out, const Ledge &ledge) {
    Put32(out, uint32_t(ledge.GetClientValue()));
    Put32(out, (ledge.IsFlat() ? kFlagFlat : 0) | (ledge.AcceptsClientValue() ? kFlagAcceptsClient : 0));
    Put32(out, uint32_t(ledge.Points().size()));
    Put32(out, uint32_t(ledge.Triangles().size()));
    for (const Vector &p : ledge.Points()) {
        PutDouble(out, p.x);
        PutDouble(out, p.y);
        PutDouble(out, p.z);
    }
    for (const Ledge::Triangle &t : ledge.Triangles())
        for (uint32_t corner : t.corners)
            Put32(out, corner);
}

} // namespace

// Reads the ledges of a compact surface, checking each of them against the
// block's recorded size; shared by the parser and the surface object.
class SurfaceReader {
public:
    static Result Read(const uint8_t *bytes, size_t size, std::vector<Ledge> *ledges,
                       std::optional<Ledge> *hull, uint32_t *kind);

private:
    static Result ReadLedge(const uint8_t *bytes, uint32_t size, uint32_t offset, Ledge &out);
};

Result SurfaceReader::ReadLedge(const uint8_t *bytes, uint32_t size, uint32_t offset, Ledge &out) {
    // The sum is made in 64 bits, so an offset near the top of the 32-bit range cannot wrap round
    // and pass.
    if (offset < kHeaderSize || uint64_t(offset) + kLedgeHeaderSize > size)
        return Result::BadData;
    const uint8_t *at = bytes + offset;
    const uint32_t flags = Get32(at + 4), points = Get32(at + 8), triangles = Get32(at + 12);
    if ((flags & ~(kFlagFlat | kFlagAcceptsClient)) != 0 || points < 3 || triangles < 1)
        return Result::BadData;
    // The counts are checked against the block before any vector is resized, so an overlarge count
    // fails here and not in an allocation. The 64-bit factors keep the products from wrapping.
    if (uint64_t(offset) + kLedgeHeaderSize + 24ull * points + 12ull * triangles > size)
        return Result::BadData;
    out = Ledge();
    out.m_ClientValue = int32_t(Get32(at));
    out.m_Flat = (flags & kFlagFlat) != 0;
    out.m_AcceptsClientValue = (flags & kFlagAcceptsClient) != 0;
    at += kLedgeHeaderSize;
    out.m_Points.resize(points);
    for (Vector &p : out.m_Points) {
        p = {GetDouble(at), GetDouble(at + 8), GetDouble(at + 16)};
        at += 24;
        if (!IsUsablePoint(p))
            return Result::BadData;
    }
    out.m_Triangles.resize(triangles);
    for (Ledge::Triangle &t : out.m_Triangles) {
        for (uint32_t &corner : t.corners) {
            corner = Get32(at);
            at += 4;
            // Surface::Create uses corners as indexes into the points without a further test, so
            // each must be in range by now.
            if (corner >= points)
                return Result::BadData;
        }
    }
    return Result::Ok;
}

Result SurfaceReader::Read(const uint8_t *bytes, size_t size, std::vector<Ledge> *ledges,
                           std::optional<Ledge> *hull, uint32_t *kind) {
    // RecordedSize gives 0 for null, short or unmarked input, which fails the first test. From
    // here on, the recorded size is the limit, and bytes behind it are ignored.
    const uint32_t recorded = CompactSurface::RecordedSize(bytes, size);
    if (recorded < kHeaderSize || recorded > size || Get32(bytes + 4) != kVersion)
        return Result::BadData;
    const uint32_t count = Get32(bytes + 16), table = Get32(bytes + 20), hullAt = Get32(bytes + 24);
    // The whole table has to lie inside the block before an entry is read: 3 ledges with the table
    // at 32 need at least 44 bytes.
    if (Get32(bytes + 12) != Surface::kPolygonKind || count < 1 || table < kHeaderSize ||
        uint64_t(table) + 4ull * count > recorded)
        return Result::BadData;
    *kind = Get32(bytes + 12);
    ledges->clear();
    ledges->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Ledge ledge;
        // Ledges are found by their offsets alone, so they may lie in any order. On failure the
        // caller's vector can be partly filled, and both callers then drop it.
        if (Result r = ReadLedge(bytes, recorded, Get32(bytes + table + 4 * i), ledge); r != Result::Ok)
            return r;
        ledges->push_back(std::move(ledge));
    }
    hull->reset();
    // Zero can stand for no hull because ReadLedge refuses offsets inside the header.
    if (hullAt != 0) {
        Ledge ledge;
        if (Result r = ReadLedge(bytes, recorded, hullAt, ledge); r != Result::Ok)
            return r;
        *hull = std::move(ledge);
    }
    return Result::Ok;
}

// Only the ledge in memory changes; a block compiled from it earlier keeps its old value.
bool Ledge::SetClientValue(int32_t value) {
    if (!m_AcceptsClientValue)
        return false;
    m_ClientValue = value;
    return true;
}

// Builds a ledge from the convex hull of the points: Bullet finds the hull, its corners are mapped
// back to the input, and each face is split into triangles. Points inside the hull are dropped.
// The result is empty for null, too few or unusable points, and for points that span no plane.
std::optional<Ledge> MakeConvexLedge(const Vector *points, size_t count) {
    // The upper limit keeps the count times 24 bytes within an int, the type Bullet takes for
    // count and stride.
    if (!points || count < 3 || count > size_t(INT32_MAX / 24))
        return std::nullopt;
    double extent = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!IsUsablePoint(points[i]))
            return std::nullopt;
        // The greatest distance from the first point sets the scale for the tolerances below, so
        // they suit small and large ledges alike.
        extent = std::max(extent, Length(Sub(points[i], points[0])));
    }
    btConvexHullComputer hull;
    // Bullet reads three doubles in a row from each stride, so x, y and z must stay adjacent in
    // Vector. The two zeros ask for a hull that is not shrunk.
    hull.compute(&points[0].x, int(sizeof(Vector)), int(count), 0, 0);
    if (hull.vertices.size() < 3 || hull.faces.size() < 2)
        return std::nullopt;
    // The corners keep the order they had among the points given.
    std::vector<uint32_t> order(hull.vertices.size()), corner(hull.vertices.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Here order lists hull corners by their input index, and corner is its inverse. Input indexes
    // {5, 0, 3} give order {1, 2, 0} and corner {2, 0, 1}.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return hull.original_vertex_index[a] < hull.original_vertex_index[b];
    });
    Ledge ledge;
    for (uint32_t i = 0; i < order.size(); ++i) {
        corner[order[i]] = i;
        // The point is taken from the input and not from the hull's vertices, so its coordinates
        // stay exact.
        ledge.m_Points.push_back(points[hull.original_vertex_index[order[i]]]);
    }
    // Fans over each face; the largest triangle tells whether the points
    // span a plane at all.
    double largest = 0, volume = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge *first = &hull.edges[hull.faces[f]];
        const int apex = first->getSourceVertex();
        // The walk starts at the edge after the first and stops at the edge leading back to the
        // apex. A face with n corners thus gives n - 2 triangles, two for a square.
        for (const btConvexHullComputer::Edge *e = first->getNextEdgeOfFace(); e->getTargetVertex() != apex;
             e = e->getNextEdgeOfFace()) {
            const Ledge::Triangle t = {
                {corner[apex], corner[e->getSourceVertex()], corner[e->getTargetVertex()]}};
            const Vector &a = ledge.m_Points[t.corners[0]], &b = ledge.m_Points[t.corners[1]],
                         &c = ledge.m_Points[t.corners[2]];
            // The cross product's length is twice the triangle's area, so it is compared with the
            // extent squared.
            largest = std::max(largest, Length(Cross(Sub(b, a), Sub(c, a))));
            volume += TripleProduct(a, b, c);
            ledge.m_Triangles.push_back(t);
        }
    }
    const double scale = extent * extent;
    // Written as a negated comparison so that NaN is refused too. Points that all coincide give 0
    // > 0 and also end here.
    if (ledge.m_Triangles.empty() || !(largest > 1e-12 * scale))
        return std::nullopt;
    // The volume sum is six times the real one and grows with the cube of the extent. At an extent
    // of 10 the limit is 1e-9 * 1000 = 1e-6.
    ledge.m_Flat = std::fabs(volume) <= 1e-9 * scale * extent;
    // Swapping two corners reverses the winding, which makes the signed volume positive, as
    // Surface::Create needs for its mass properties. For a flat ledge the sign is mere rounding,
    // so it is left alone.
    if (volume < 0 && !ledge.m_Flat)
        for (Ledge::Triangle &t : ledge.m_Triangles)
            std::swap(t.corners[1], t.corners[2]);
    return ledge;
}

// Returns what the header claims without comparing it with the size given; SurfaceReader::Read
// makes that comparison.
uint32_t CompactSurface::RecordedSize(const uint8_t *bytes, size_t size) {
    if (!bytes || size < kHeaderSize || std::memcmp(bytes, kMagic, 4) != 0)
        return 0;
    return Get32(bytes + 8);
}

Result CompactSurface::Parse(const uint8_t *bytes, size_t size, CompactSurface &out) {
    std::vector<Ledge> ledges;
    std::optional<Ledge> hull;
    uint32_t kind;
    // The decoded ledges are thrown away; they are read only to check the block. On failure out
    // keeps what it had.
    if (Result r = SurfaceReader::Read(bytes, size, &ledges, &hull, &kind); r != Result::Ok)
        return r;
    // Copies the recorded size only, so bytes after the block do not get into the surface.
    out.m_Bytes.assign(bytes, bytes + RecordedSize(bytes, size));
    return Result::Ok;
}

void SurfaceBuilder::AddLedge(const Ledge &ledge) {
    // The builder keeps a copy, so later changes to the caller's ledge do not reach the compiled
    // block.
    m_Ledges.push_back(ledge);
}

Result SurfaceBuilder::Compile(bool outerHull, CompactSurface &out) const {
    if (m_Ledges.empty())
        return Result::InvalidParam;
    // The header starts as zeros, so the hull offset and the last field are right unless something
    // sets them.
    std::vector<uint8_t> bytes(kHeaderSize, 0);
    std::memcpy(bytes.data(), kMagic, 4);
    Set32(bytes, 4, kVersion);
    Set32(bytes, 12, Surface::kPolygonKind);
    Set32(bytes, 16, uint32_t(m_Ledges.size()));
    Set32(bytes, 20, uint32_t(kHeaderSize));
    // Room for the table is made first, and the ledges follow it. With two ledges the first one
    // begins at 32 + 8 = 40.
    bytes.resize(kHeaderSize + 4 * m_Ledges.size());
    for (size_t i = 0; i < m_Ledges.size(); ++i) {
        // The present end of the block is where the ledge will start, so it must be recorded
        // before WriteLedge adds bytes.
        Set32(bytes, kHeaderSize + 4 * i, uint32_t(bytes.size()));
        WriteLedge(bytes, m_Ledges[i]);
    }
    if (outerHull) {
        std::vector<Vector> points;
        for (const Ledge &ledge : m_Ledges)
            points.insert(points.end(), ledge.Points().begin(), ledge.Points().end());
        // The hull spans the points of all ledges together. If none can be made, its offset stays
        // 0 and the compile still succeeds.
        if (std::optional<Ledge> hull = MakeConvexLedge(points.data(), points.size())) {
            hull->m_AcceptsClientValue = false;
            Set32(bytes, 24, uint32_t(bytes.size()));
            WriteLedge(bytes, *hull);
        }
    }
    // Offsets and the size field hold 32 bits. The check comes before out is touched, so a block
    // that is too large leaves it unchanged.
    if (bytes.size() > UINT32_MAX)
        return Result::InvalidParam;
    Set32(bytes, 8, uint32_t(bytes.size()));
    out.m_Bytes = std::move(bytes);
    return Result::Ok;
}

// Decodes the block again and derives volume, mass centre and second moments from the triangles.
// The caller's pointer is replaced only on success.
Result Surface::Create(const CompactSurface &compact, std::unique_ptr<Surface> &out) {
    auto surface = std::make_unique<Surface>();
    const std::vector<uint8_t> &bytes = compact.Bytes();
    if (Result r = SurfaceReader::Read(bytes.data(), bytes.size(), &surface->m_Ledges, &surface->m_OuterHull,
                                       &surface->m_Kind);
        r != Result::Ok)
        return r;
    // Each triangle with the origin makes a signed tetrahedron; its second
    // moments are det/120 · (AAᵀ + ssᵀ), with A = [a b c] and s = a + b + c.
    double volume = 0, moments[3][3] = {};
    Vector weighted, pointSum;
    size_t pointCount = 0;
    for (const Ledge &ledge : surface->m_Ledges) {
        for (const Vector &p : ledge.Points())
            pointSum = {pointSum.x + p.x, pointSum.y + p.y, pointSum.z + p.z};
        pointCount += ledge.Points().size();
        for (const Ledge::Triangle &t : ledge.Triangles()) {
            const Vector &a = ledge.Points()[t.corners[0]], &b = ledge.Points()[t.corners[1]],
                         &c = ledge.Points()[t.corners[2]];
            // Triangles that face away from the origin add volume and those that face it subtract,
            // so the sum holds wherever the origin lies. This relies on the outward winding set by
            // MakeConvexLedge.
            const double det = TripleProduct(a, b, c);
            const Vector s = {a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
            volume += det / 6;
            // Each tetrahedron's volume det / 6 times its centroid s / 4. For corners (1, 0, 0),
            // (0, 1, 0), (0, 0, 1), det is 1 and the sum 1/24 per axis; divided by the volume 1/6,
            // that puts the centre at 1/4.
            weighted = {weighted.x + det * s.x / 24, weighted.y + det * s.y / 24,
                        weighted.z + det * s.z / 24};
            const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, pc[3] = {c.x, c.y, c.z},
                         ps[3] = {s.x, s.y, s.z};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    moments[i][j] +=
                        det / 120 * (pa[i] * pa[j] + pb[i] * pb[j] + pc[i] * pc[j] + ps[i] * ps[j]);
        }
    }
    if (volume > 0) {
        surface->m_Volume = volume;
        surface->m_MassCentre = {weighted.x / volume, weighted.y / volume, weighted.z / volume};
        // These moments are taken about the surface's own origin, not about the mass centre.
        std::memcpy(surface->m_SecondMoments, moments, sizeof(moments));
    } else {
        // Without a positive volume, as with flat ledges, the mean of the points serves as the
        // centre. The count cannot be zero, because the reader demands a ledge with three points.
        surface->m_MassCentre = {pointSum.x / pointCount, pointSum.y / pointCount, pointSum.z / pointCount};
    }
    surface->m_Serial = g_NextSerial.fetch_add(1);
    out = std::move(surface);
    return Result::Ok;
}

// The outer hull's triangles are not counted.
size_t Surface::TriangleCount() const {
    size_t count = 0;
    for (const Ledge &ledge : m_Ledges)
        count += ledge.Triangles().size();
    return count;
}

} // namespace kit
