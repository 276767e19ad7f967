#pragma once
// The marks of one "Mark System" block: preallocated records recycled
// through free lists, grouped by material in an open-addressing table,
// turned into quads, strips or decals, aged with the frame time and drawn
// in one batch per material after the scene.

#include "engine/persistence/ZMIdentifiers.h"
#include "foundation/containers/XOpenHashTable.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxVector.h"

#include <vector>

class ZM3dEntity;
class ZMContext;
class ZMObject;
class ZMRenderContext;
class ZMRenderObject;
namespace ZM2_3D {
class ZMRenderContext;
}

// Bits 0-1 of a mark record's kind, and its default-coordinates bit.
enum ZMMarkKind : DWORD {
    ZMMARK_SINGLE = 0,
    ZMMARK_STRIPFIRST = 1,
    ZMMARK_STRIPNEXT = 2,
    ZMMARK_STRIPLAST = 3,
    ZMMARK_KINDMASK = 3,
    ZMMARK_DEFAULTUVS = 4,
};

// A single mark, or one cross-section of a continuous mark.
struct ZMMarkRecord {
    // Single mark: its four corners; cross-section: first edge, second edge, centre.
    YxVector points[4];
    YxColor color;
    DWORD packedColor = 0;
    DWORD kind = ZMMARK_SINGLE;
    ZM_ID referentialId = 0;
    ZMObject *referential = nullptr;
    float alphaRate = 0;
    float lifetime = 0;
    ZMMarkRecord *next = nullptr;
    ZMMarkRecord *previous = nullptr;
    // Single mark: u0, v0, u1, v1; cross-section: distances at 0 and 2.
    float uvs[4] = {};
    float fadingTime = 0;
};

struct ZMDecalVertex {
    YxVector position;
    float u = 0;
    float v = 0;
};

// A piece of the referential's mesh around the mark, in the referential's space.
struct ZMDecalRecord {
    std::vector<ZMDecalVertex> vertices;
    std::vector<WORD> indices;
    YxColor color;
    DWORD packedColor = 0;
    ZM_ID referentialId = 0;
    ZMObject *referential = nullptr;
    float alphaRate = 0;
    float lifetime = 0;
    float fadingTime = 0;
    ZMDecalRecord *next = nullptr;
    ZMDecalRecord *previous = nullptr;

    // Merges the vertices whose positions agree once the low 4 mantissa bits
    // are cleared, summing and normalising their normals (one per vertex).
    void WeldVertices(std::vector<YxVector> &ioNormals);
};

struct ZMMarkGroup {
    ZMMarkRecord *head = nullptr;
    ZMMarkRecord *tail = nullptr;
    ZMMarkRecord *closest = nullptr;
    ZMDecalRecord *decalHead = nullptr;
    ZMDecalRecord *decalTail = nullptr;
    ZMDecalRecord *decalClosest = nullptr;
};

// What a block reads from its parameters for one mark request.
struct ZMMarkRequest {
    YxVector position;
    YxVector normal;
    YxVector direction;
    ZM3dEntity *referential = nullptr;
    YxColor color = YxColor(1, 1, 1, 1);
    float size = 1;
    float lifespan = 5000;
    float fadingTime = 1000;
    ZM_ID material = 0;
    YxRect uvs = YxRect(0, 0, 0, 0);
    float offset = 0;
    BOOL randomOrientation = FALSE;
    BOOL end = FALSE;
    BOOL wholeFaces = FALSE;
};

class ZMMarkPool {
public:
    ZMMarkPool();

    void Resize(int iMaximum, BOOL iDecals);
    void Clear();

    void AddSingleMark(const ZMMarkRequest &iRequest);
    void AddContinuousMark(const ZMMarkRequest &iRequest);
    void AddDecalMark(const ZMMarkRequest &iRequest);

    void Update(float iDeltaTime);
    // Every group in one batch per material (split below 65536 vertices).
    void Draw(ZM2_3D::ZMRenderContext *iRender, ZMContext *iContext, float iTextureScale);

    // For inspection.
    const std::vector<ZMMarkRecord> &MarkRecords() const { return m_Marks; }
    const std::vector<ZMDecalRecord> &DecalRecords() const { return m_Decals; }
    int RecordsInUse() const { return m_InUse; }
    int DecalVertexTotal() const { return m_DecalVertices; }
    int DecalIndexTotal() const { return m_DecalIndices; }
    ZMMarkGroup *FindGroup(ZM_ID iMaterial) { return m_Groups.Find(iMaterial); }
    int GroupCount() const { return m_Groups.Size(); }
    const ZMMarkRecord *FreeMarks() const { return m_FreeMarks; }
    const ZMDecalRecord *FreeDecals() const { return m_FreeDecals; }
    // Whether every record lies on its free list or in exactly one group's
    // list, with the counts and totals matching.
    bool CheckLists();

private:
    ZMMarkRecord *TakeSingleRecord();
    ZMMarkRecord *TakeStripRecord(ZMMarkGroup &ioGroup);
    ZMDecalRecord *TakeDecalRecord();
    void AgeMarks(ZMMarkGroup &ioGroup, float iDeltaTime);
    void AgeDecals(ZMMarkGroup &ioGroup, float iDeltaTime);
    void FindOldestGroups();

    std::vector<ZMMarkRecord> m_Marks;
    std::vector<ZMDecalRecord> m_Decals;
    int m_InUse = 0;
    int m_DecalVertices = 0;
    int m_DecalIndices = 0;
    XOpenHashTable<ZM_ID, ZMMarkGroup> m_Groups{8, 0.75f};
    // By material id: the table moves its entries when it grows.
    ZM_ID m_OldestSingle = 0;
    bool m_HasOldestSingle = false;
    ZM_ID m_OldestDecal = 0;
    bool m_HasOldestDecal = false;
    ZMMarkRecord *m_FreeMarks = nullptr;
    ZMDecalRecord *m_FreeDecals = nullptr;
};

// The post-render callback: finds the block by the id in iArgument, ages its
// pool with the frame's delta time and draws it.
void ZMMarkPoolRender(ZMRenderContext *iRender, ZMRenderObject *iObject, void *iArgument);

// Clips a convex polygon to the side of the plane where its distance is not
// positive, with the +/- epsilon band of the mark clipper; FALSE, the polygon
// dropped, when fewer than 3 vertices remain.
struct YxPlane;
BOOL ZMClipPolygonByPlane(std::vector<YxVector> &ioPolygon, const YxPlane &iPlane);
