#pragma once
// The render context's batch list. While a scene draw collects, entities
// take the group of their render priority and hand it their meshes'
// material groups, channel passes and line lists, and 3D sprites their
// quads, instead of drawing them; objects that must draw by themselves join
// the group's direct objects. After the traversal the list draws each group
// with one material change per batch, sprite quads merged in world space
// into shared buffers, and keeps its groups and batches for the next frame.

#include "foundation/containers/XArray.h"
#include "foundation/math/YxVector.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMBatchHashMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZM3dEntity;
class ZMMaterial;
class ZMMesh;
class ZMMaterialGroup;
class ZMRasterizerContext;
class ZMRenderObject;
class ZMSprite3D;
struct ZMMeshChannel;

namespace ZM2_3D {
class ZMRenderContext;
}

// Render flags word of a material key: lighting, the wrap mode of texture
// set 0, and alpha blending with its blends in the top two nibbles.
enum ZM_BATCHKEY_FLAGS : DWORD {
    ZM_BATCHKEY_WRAPU = 0x2,
    ZM_BATCHKEY_WRAPV = 0x4,
    ZM_BATCHKEY_LIT = 0x8,
    ZM_BATCHKEY_ALPHABLEND = 0x10,
};
constexpr int ZM_BATCHKEY_SRCBLENDSHIFT = 24;
constexpr int ZM_BATCHKEY_DESTBLENDSHIFT = 28;

// Two keys are equal when material, format and flags are; the hash only
// chooses the bucket. The material is kept as a word.
struct ZMMaterialKey {
    uintptr_t Material = 0;
    DWORD Format = 0;
    DWORD Hash = 0;
    DWORD Flags = 0;

    ZMMaterialKey() = default;
    ZMMaterialKey(ZMMaterial *iMaterial, DWORD iFormat, DWORD iHash, DWORD iFlags)
        : Material(reinterpret_cast<uintptr_t>(iMaterial)), Format(iFormat), Hash(iHash), Flags(iFlags) {}
    // The hash as meshes build it: format XOR material id XOR flags.
    static ZMMaterialKey Of(ZMMaterial *iMaterial, DWORD iFormat, DWORD iFlags);

    ZMMaterial *GetMaterial() const { return reinterpret_cast<ZMMaterial *>(Material); }
    bool operator==(const ZMMaterialKey &iOther) const {
        return Material == iOther.Material && Format == iOther.Format && Flags == iOther.Flags;
    }
};
inline DWORD BatchHashOf(const ZMMaterialKey &iKey) {
    return iKey.Hash;
}

// One part of a mesh to draw for an entity: a material group, a channel
// of its own pass, or both.
struct ZMMeshPartRecord {
    ZMMesh *Mesh = nullptr;
    ZM3dEntity *Entity = nullptr;
    ZMMaterialGroup *Group = nullptr;
    const ZMMeshChannel *Channel = nullptr;
    // 1: the part is an overlay drawn over the mesh.
    DWORD Flags = 0;
};

// Vertices drawn from memory for an entity, copied whole.
struct ZMPrimitiveRecord {
    ZM3dEntity *Entity = nullptr;
    YXPRIMITIVETYPE Type = YXPRIMITIVE_TRIANGLELIST;
    std::vector<WORD> Indices;
    YxPrimitiveData Data;
};

// The materials of the extra texture stages of a main pass, one word per
// channel: material id × 256 + the stage's combine preset. Ids from 2^24 on
// lose their top byte and can share a word.
struct ZMMultiMaterialKey {
    DWORD Words[8] = {};
    int Count = 0;
    DWORD Hash = 0;

    bool operator==(const ZMMultiMaterialKey &iOther) const;
};
inline DWORD BatchHashOf(const ZMMultiMaterialKey &iKey) {
    return iKey.Hash;
}

// One vertex of a small-object buffer: format 0x1C2, from vertex data flags
// 0x235 (positions, clipping, diffuse, specular, one texture set).
struct ZMSmallObjectVertex {
    float Position[3];
    DWORD Diffuse;
    DWORD Specular;
    float UV[2];
};
static_assert(sizeof(ZMSmallObjectVertex) == 28);

// Sprite quads of one material built in world space, drawn in one call.
struct ZMSmallObjectBuffer {
    static constexpr DWORD kDataFlags = 0x235;
    static constexpr int kMaxVertices = 65535;

    int VertexCount = 0;
    DWORD Diffuse = 0;
    DWORD Specular = 0;
    DWORD Format = 0;
    int VertexSize = 0;
    YxPrimitiveData Data;
    int ObjectCount = 0;
    std::vector<ZMSmallObjectVertex> Vertices;
    std::vector<WORD> Indices;

    ZMSmallObjectBuffer();
    // Empty again, with the colours of the material (0 without one).
    void Initialize(const ZMMaterial *iMaterial);
    // Empty, without material; storage grown beyond its usual size and
    // twice what the buffer held goes.
    void Recycle();
    // Empty, or room for four more vertices.
    bool TakesQuad() const { return VertexCount == 0 || VertexCount + 4 <= kMaxVertices; }
    // The quad's vertices in the buffer's colours, indices n, n+1, n+2, n, n+2, n+3.
    void AddQuad(const YxVector iCorners[4], const float iUVs[4][2]);
    // The primitive description over the arrays as they are now.
    YxPrimitiveData &Describe();
};

class ZMMaterialBatch {
public:
    void Reset(const ZMMaterialKey &iKey);
    // Empties the lists; storage grown beyond its usual size and twice what
    // a list held goes.
    void Recycle();
    const ZMMaterialKey &GetKey() const { return m_Key; }
    DWORD GetFlags() const { return m_Key.Flags; }
    std::vector<ZMMeshPartRecord> &GetParts() { return m_Parts; }
    std::vector<ZMPrimitiveRecord> &GetPrimitives() { return m_Primitives; }
    // The first buffer that is empty or has room for a quad, else a new one.
    ZMSmallObjectBuffer &BufferForQuad();
    int GetSmallObjectBufferCount() const { return int(m_SmallObjects.size()); }
    ZMSmallObjectBuffer &GetSmallObjectBuffer(int iIndex) { return *m_SmallObjects[size_t(iIndex)]; }
    int GetEntryCount() const;

private:
    ZMMaterialKey m_Key;
    std::vector<ZMMeshPartRecord> m_Parts;
    std::vector<ZMPrimitiveRecord> m_Primitives;
    std::vector<std::unique_ptr<ZMSmallObjectBuffer>> m_SmallObjects;
};

using ZMMaterialBatchTable = ZMBatchHashMap<ZMMaterialKey, ZMMaterialBatch *>;

class ZMRenderBatchList;

// Material batches whose main pass carries the same extra stages.
class ZMMultiMaterialBatch {
public:
    void Reset(const ZMMultiMaterialKey &iKey) {
        m_Key = iKey;
        m_Table.Clear();
    }
    const ZMMultiMaterialKey &GetKey() const { return m_Key; }
    ZMMaterialBatchTable &GetTable() { return m_Table; }
    int GetBatchCount() const { return m_Table.Size(); }
    ZMMaterialBatch *GetBatch(int iIndex) const { return m_Table.ValueAt(iIndex); }

private:
    ZMMultiMaterialKey m_Key;
    ZMMaterialBatchTable m_Table;
};

// What one render priority collects during a traversal.
class ZMBatchPriorityGroup {
public:
    static constexpr int kChannelTables = 8;

    explicit ZMBatchPriorityGroup(ZMRenderBatchList *iList) : m_List(iList) {}
    DWORD GetKey() const { return m_Key; }
    // Empty, for the key.
    void Reset(DWORD iKey);

    // Into the multi-material batch when one is given, else into the
    // channel's table (channels from 7 on share table 7).
    void AddMeshPart(const ZMMaterialKey &iKey, const ZMMeshPartRecord &iPart, ZMMultiMaterialBatch *iMulti,
                     int iChannel) {
        ZMMaterialBatchTable &table = iMulti ? iMulti->GetTable() : m_Tables[TableOf(iChannel)];
        BatchOf(table, iKey).GetParts().push_back(iPart);
    }
    void AddPrimitiveRecord(const ZMMaterialKey &iKey, const ZMPrimitiveRecord &iRecord, int iChannel);
    // The batch of the key, found or made.
    ZMMultiMaterialBatch *AddMultiMaterialPart(const ZMMultiMaterialKey &iKey);
    // Objects that must draw by themselves, before the batches.
    XArray<ZMRenderObject *> &GetDirectObjects() { return m_DirectObjects; }
    // A 3D sprite's quad, in world space, into a small-object buffer of the
    // key's channel-0 batch.
    void AddSpriteQuad(ZM2_3D::ZMRenderContext *iContext, const ZMMaterialKey &iKey, ZMSprite3D *iSprite);

    int GetBatchCount(int iChannel) const { return m_Tables[TableOf(iChannel)].Size(); }
    ZMMaterialBatch *GetBatch(int iChannel, int iIndex) const {
        return m_Tables[TableOf(iChannel)].ValueAt(iIndex);
    }
    ZMMaterialBatchTable &GetTable(int iChannel) { return m_Tables[TableOf(iChannel)]; }
    int GetMultiMaterialCount() const { return m_Multi.Size(); }
    ZMMultiMaterialBatch *GetMultiMaterial(int iIndex) const { return m_Multi.ValueAt(iIndex); }
    // Every part, primitive record and sprite quad held, in all tables.
    int GetEntryCount() const;

private:
    static int TableOf(int iChannel) {
        return iChannel < 0 ? 0 : iChannel >= kChannelTables ? kChannelTables - 1 : iChannel;
    }
    // Inline: every part of a traversal comes through here, mostly with the
    // key of the part before.
    ZMMaterialBatch &BatchOf(ZMMaterialBatchTable &ioTable, const ZMMaterialKey &iKey) {
        if (&ioTable == m_LastTable && iKey == m_LastKey)
            return *m_LastBatch;
        return FindBatch(ioTable, iKey);
    }
    // Looked up in the table, or made, and remembered.
    ZMMaterialBatch &FindBatch(ZMMaterialBatchTable &ioTable, const ZMMaterialKey &iKey);

    ZMRenderBatchList *m_List;
    // The batch found last, with its table and key: the parts of one
    // material mostly come in a row.
    ZMMaterialBatchTable *m_LastTable = nullptr;
    ZMMaterialKey m_LastKey;
    ZMMaterialBatch *m_LastBatch = nullptr;
    XArray<ZMRenderObject *> m_DirectObjects;
    ZMBatchHashMap<ZMMultiMaterialKey, ZMMultiMaterialBatch *> m_Multi;
    ZMMaterialBatchTable m_Tables[kChannelTables];
    DWORD m_Key = 0;
};

class ZMRenderBatchList {
public:
    ZMRenderBatchList() = default;
    ~ZMRenderBatchList();
    ZMRenderBatchList(const ZMRenderBatchList &) = delete;
    ZMRenderBatchList &operator=(const ZMRenderBatchList &) = delete;

    // The context collects from now on; what an earlier collection left
    // undrawn is recycled.
    void Begin(ZM2_3D::ZMRenderContext *iContext);
    // The last group when it has the key, else a recycled or new one.
    ZMBatchPriorityGroup *GetBatch(DWORD iKey) {
        if (!m_Groups.empty() && m_Groups.back()->GetKey() == iKey)
            return m_Groups.back().get();
        return OpenGroup(iKey);
    }
    // Draws every group in order, then recycles groups and batches.
    void Draw(ZM2_3D::ZMRenderContext *iContext);

    int GetGroupCount() const { return int(m_Groups.size()); }
    ZMBatchPriorityGroup *GetGroup(int iIndex) const { return m_Groups[size_t(iIndex)].get(); }
    // How many groups, material batches and multi-material batches were
    // ever made (recycled ones are not counted again).
    int GetCreatedGroupCount() const { return m_CreatedGroups; }
    int GetCreatedBatchCount() const { return m_CreatedBatches; }
    int GetCreatedMultiMaterialCount() const { return m_CreatedMulti; }

    // For the groups: a recycled or new batch for the key.
    ZMMaterialBatch *TakeMaterialBatch(const ZMMaterialKey &iKey);
    ZMMultiMaterialBatch *TakeMultiMaterialBatch(const ZMMultiMaterialKey &iKey);

private:
    ZMBatchPriorityGroup *OpenGroup(DWORD iKey);
    void Recycle();

    std::vector<std::unique_ptr<ZMBatchPriorityGroup>> m_Groups;
    std::vector<std::unique_ptr<ZMMaterialBatch>> m_Batches;
    std::vector<std::unique_ptr<ZMMultiMaterialBatch>> m_MultiBatches;
    std::vector<std::unique_ptr<ZMBatchPriorityGroup>> m_FreeGroups;
    std::vector<std::unique_ptr<ZMMaterialBatch>> m_FreeBatches;
    std::vector<std::unique_ptr<ZMMultiMaterialBatch>> m_FreeMultiBatches;
    int m_CreatedGroups = 0;
    int m_CreatedBatches = 0;
    int m_CreatedMulti = 0;
};
