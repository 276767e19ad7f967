#pragma once
// The render context's batch list as the mesh and entity drawing fill it:
// while a scene draw collects, entities take the group of their render
// priority and hand it their meshes' material groups, channel passes and
// line lists instead of drawing them, or join the group's objects that
// draw one by one. The group keeps what it is given, in order, under the
// keys it was given; drawing the batches is the render context's.

#include "foundation/containers/XArray.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

#include <memory>
#include <vector>

class ZM3dEntity;
class ZMMaterial;
class ZMMesh;
class ZMMaterialGroup;
class ZMRenderObject;
class ZMSprite3D;
struct ZMMeshChannel;

namespace ZM2_3D {
class ZMRenderContext;
}

// Render flags word of a material key.
enum ZM_BATCHKEY_FLAGS : DWORD {
    ZM_BATCHKEY_WRAPU = 0x2,
    ZM_BATCHKEY_WRAPV = 0x4,
    ZM_BATCHKEY_LIT = 0x8,
    ZM_BATCHKEY_ALPHABLEND = 0x10,
};

// Two keys are equal when material, format and flags are; the hash only
// chooses where to look.
struct ZMMaterialKey {
    ZMMaterial *Material = nullptr;
    DWORD Format = 0;
    DWORD Hash = 0;
    DWORD Flags = 0;

    bool operator==(const ZMMaterialKey &iOther) const {
        return Material == iOther.Material && Format == iOther.Format && Flags == iOther.Flags;
    }
};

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
// channel: material id × 256 + the stage's combine preset.
struct ZMMultiMaterialKey {
    DWORD Words[8] = {};
    int Count = 0;
    DWORD Hash = 0;

    bool operator==(const ZMMultiMaterialKey &iOther) const;
};

class ZMMaterialBatch {
public:
    explicit ZMMaterialBatch(const ZMMaterialKey &iKey) : m_Key(iKey) {}
    const ZMMaterialKey &GetKey() const { return m_Key; }
    std::vector<ZMMeshPartRecord> &GetParts() { return m_Parts; }
    std::vector<ZMPrimitiveRecord> &GetPrimitives() { return m_Primitives; }

private:
    ZMMaterialKey m_Key;
    std::vector<ZMMeshPartRecord> m_Parts;
    std::vector<ZMPrimitiveRecord> m_Primitives;
};

// Material batches whose main pass carries the same extra stages.
class ZMMultiMaterialBatch {
public:
    explicit ZMMultiMaterialBatch(const ZMMultiMaterialKey &iKey) : m_Key(iKey) {}
    const ZMMultiMaterialKey &GetKey() const { return m_Key; }
    ZMMaterialBatch &BatchOf(const ZMMaterialKey &iKey);
    int GetBatchCount() const { return int(m_Batches.size()); }
    ZMMaterialBatch *GetBatch(int iIndex) const { return m_Batches[size_t(iIndex)].get(); }

private:
    ZMMultiMaterialKey m_Key;
    std::vector<std::unique_ptr<ZMMaterialBatch>> m_Batches;
};

// What one render priority collects during a traversal.
class ZMBatchPriorityGroup {
public:
    static constexpr int kChannelTables = 8;

    explicit ZMBatchPriorityGroup(DWORD iKey) : m_Key(iKey) {}
    DWORD GetKey() const { return m_Key; }

    // Into the multi-material batch when one is given, else into the
    // channel's table (channels from 7 on share table 7).
    void AddMeshPart(const ZMMaterialKey &iKey, const ZMMeshPartRecord &iPart, ZMMultiMaterialBatch *iMulti,
                     int iChannel);
    void AddPrimitiveRecord(const ZMMaterialKey &iKey, const ZMPrimitiveRecord &iRecord, int iChannel);
    // The batch of the key, found or made.
    ZMMultiMaterialBatch *AddMultiMaterialPart(const ZMMultiMaterialKey &iKey);
    // Objects that must draw by themselves, before the batches.
    XArray<ZMRenderObject *> &GetDirectObjects() { return m_DirectObjects; }
    // A 3D sprite's quad, under the key of its material.
    void AddSpriteQuad(ZM2_3D::ZMRenderContext *iContext, const ZMMaterialKey &iKey, ZMSprite3D *iSprite);
    struct SpriteQuad {
        ZMMaterialKey Key;
        ZMSprite3D *Sprite = nullptr;
    };
    const std::vector<SpriteQuad> &GetSpriteQuads() const { return m_SpriteQuads; }

    int GetBatchCount(int iChannel) const { return int(m_Tables[TableOf(iChannel)].size()); }
    ZMMaterialBatch *GetBatch(int iChannel, int iIndex) const {
        return m_Tables[TableOf(iChannel)][size_t(iIndex)].get();
    }
    int GetMultiMaterialCount() const { return int(m_Multi.size()); }
    ZMMultiMaterialBatch *GetMultiMaterial(int iIndex) const { return m_Multi[size_t(iIndex)].get(); }
    // Every part and primitive record held, in all tables.
    int GetEntryCount() const;

private:
    static int TableOf(int iChannel) {
        return iChannel < 0 ? 0 : iChannel >= kChannelTables ? kChannelTables - 1 : iChannel;
    }
    ZMMaterialBatch &BatchOf(int iChannel, const ZMMaterialKey &iKey);

    DWORD m_Key;
    XArray<ZMRenderObject *> m_DirectObjects;
    std::vector<SpriteQuad> m_SpriteQuads;
    std::vector<std::unique_ptr<ZMMultiMaterialBatch>> m_Multi;
    std::vector<std::unique_ptr<ZMMaterialBatch>> m_Tables[kChannelTables];
};

class ZMRenderBatchList {
public:
    // Collecting starts: the groups of the last traversal go.
    void Begin();
    void End() { m_Active = FALSE; }
    BOOL IsActive() const { return m_Active; }
    // The last group when it has the key, else a new one.
    ZMBatchPriorityGroup *GetBatch(DWORD iKey);
    int GetGroupCount() const { return int(m_Groups.size()); }
    ZMBatchPriorityGroup *GetGroup(int iIndex) const { return m_Groups[size_t(iIndex)].get(); }

private:
    BOOL m_Active = FALSE;
    std::vector<std::unique_ptr<ZMBatchPriorityGroup>> m_Groups;
};
