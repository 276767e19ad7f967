/*
 * Saves clouds into state chunks, loads them into fresh clouds, and checks what survives, what
 * gets a default and what is refused. Some chunks come straight from Save, one kind is written by
 * hand to imitate older headers, and others have single words overwritten in place before loading.
 * The helpers share one view of the saved octree: a level count followed by levels of two-word
 * records. Damage to the octree must fail the load and leave the cloud empty, while damage to the
 * selection table must cost the selections but keep the points.
 */
#include "render/entities/ZMPointCloud.h"

#include "engine/core/ZMContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/tests/ZMPointCloudTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Identifiers of the chunk sections that the tests look up. The word offsets used further down
// count from the start of the section found with them.
constexpr DWORD kHeader = 0x400000;
constexpr DWORD kOctree = 0x1000000;
constexpr DWORD kSelections = 0x8000000;

class CloudPersistence : public ::testing::Test {
protected:
    ZMTestContext &Context() { return m_Engine.Context(); }
    // A precision of 0.5 on coordinates from 0 to 10. Colours and intensities are filled so that
    // each saved cloud carries both columns.
    ZM3dPointCloud *Coarse(int iCount) {
        ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
        const std::vector<YxVector> points = ZMRandomPoints(iCount, 0.0f, 10.0f);
        std::vector<ZMDWORD> colors(iCount);
        std::vector<BYTE> intensities(iCount);
        for (int i = 0; i < iCount; ++i) {
            // The shift applies before the OR, so the top byte stays 0xFF: i = 1 gives 0x9E3779B1,
            // shifted to 0x009E3779, and the colour 0xFF9E3779. Neighbouring points therefore get
            // very different colours.
            colors[i] = 0xFF000000 | ZMDWORD(i * 2654435761u) >> 8;
            // Wraps at 256, so point 259 has intensity 3; the round trip test masks with 0xFF for
            // the same reason.
            intensities[i] = BYTE(i);
        }
        YxVector precision(0.5f, 0.5f, 0.5f);
        EXPECT_TRUE(cloud->CreateFromPoints(iCount, points.data(), nullptr, colors.data(), intensities.data(),
                                            precision));
        return cloud;
    }
    // The tests take ownership of the returned chunk and hold it in a unique_ptr.
    ZMStateChunk *Saved(ZM3dPointCloud *iCloud) { return iCloud->Save(nullptr, 0xFFFFFFFF); }
    ZMERROR LoadInto(ZM3dPointCloud *iCloud, ZMStateChunk *iChunk) {
        // Reading is started again here because a test may already have moved to a section inside
        // the chunk to change it.
        iChunk->StartRead();
        return iCloud->Load(iChunk, nullptr);
    }
    // The saved octree section, as words, to damage in place.
    static DWORD *OctreeWords(ZMStateChunk *iChunk) {
        iChunk->StartRead();
        EXPECT_TRUE(iChunk->SeekIdentifier(kOctree));
        return const_cast<DWORD *>(iChunk->LockReadBuffer());
    }
    // Calls iVisit with each level (0 on) and each record's two words.
    static void ForEachRecord(DWORD *iWords, const std::function<void(int, DWORD *)> &iVisit) {
        const int levels = int(iWords[0]);
        DWORD *at = iWords + 1;
        for (int l = 0; l < levels; ++l) {
            const int count = int(at[1]);
            for (int r = 0; r < count; ++r)
                iVisit(l, at + 2 + 2 * r);
            at += 2 + 2 * count;
        }
    }

    ZMTestRenderEngine m_Engine;
};

// Makes two clouds comparable whatever order they store their points in. A repeated index would
// overwrite the earlier entry, so the point count is checked separately.
std::map<int, YxVector> ByIndex(const std::vector<ZMStoredPoint> &iPoints) {
    std::map<int, YxVector> map;
    for (const ZMStoredPoint &p : iPoints)
        map[p.index] = p.position;
    return map;
}

} // namespace

TEST_F(CloudPersistence, ChunksRoundTripPointsColumnsLevelsAndSelections) {
    ZM3dPointCloud *cloud = Coarse(900);
    CloudAttributeDescription weightDesc;
    weightDesc.Name = "Weight";
    weightDesc.ValueType = ATTRIBUT_FLOAT;
    const int weight = cloud->RegisterCloudAttribute(weightDesc);
    cloud->UseCloudAttribute(weight, TRUE);
    for (int i = 0; i < 900; ++i)
        cloud->SetPointFloatAttribute(i, weight, i * 0.5f);
    // Levels 1 and 3 get values that halving 900 would not give (450 and 112), so a load that
    // merely recomputed the counts would fail. Level 2 is left at its default.
    cloud->SetLODPointCount(1, 300);
    cloud->SetLODPointCount(3, 7);
    ZMMaterial *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, "Highlight"));
    CloudSelection *kept = cloud->CreateSelection(XString("Kept"), 1234);
    kept->SetDrawMode(1);
    kept->SetDisplayMaterial(material);
    // The selection is filled before saving, so that finding it empty after loading shows that
    // entries are dropped.
    cloud->SelectBox(YxBbox(YxVector(0, 0, 0), YxVector(5, 5, 5)), kept);
    ASSERT_GT(kept->GetPointCount(), 0);

    std::unique_ptr<ZMStateChunk> chunk(Saved(cloud));
    ZM3dPointCloud *loaded = ZMNewTestCloud(Context(), "Loaded");
    ASSERT_EQ(LoadInto(loaded, chunk.get()), ZMERR_OK);
    EXPECT_EQ(loaded->GetPointsCount(), 900u);
    EXPECT_EQ(ByIndex(ZMStoredPoints(loaded)), ByIndex(ZMStoredPoints(cloud)));
    for (int i = 0; i < 900; i += 37) {
        // Compared with the saved cloud rather than with the input, since a cloud may already hold
        // a colour at lower precision than it was given.
        EXPECT_EQ(loaded->GetPointColor(i), cloud->GetPointColor(i)) << i;
        EXPECT_EQ(loaded->GetPointIntensity(i), i & 0xFF) << i;
        // Read through the index that registration returned, so attributes must keep their slots
        // across a load, including the unused slot 0.
        EXPECT_FLOAT_EQ(loaded->GetPointFloatAttribute(i, weight), i * 0.5f) << i;
    }
    for (int lod = 0; lod < 4; ++lod)
        EXPECT_EQ(loaded->GetLODPointCount(lod), cloud->GetLODPointCount(lod)) << lod;
    EXPECT_FLOAT_EQ(loaded->GetPickingPrecision(), cloud->GetPickingPrecision());
    ASSERT_EQ(loaded->GetSelectionCount(), 1);
    CloudSelection *back = loaded->GetSelection(XString("Kept"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMaximumPointCount(), 1234);
    EXPECT_EQ(back->GetDrawMode(), 1);
    // Both clouds live in the same context, so the loaded selection must refer to the very same
    // material object.
    EXPECT_EQ(back->GetDisplayMaterial(), material);
    EXPECT_EQ(back->GetPointCount(), 0) << "entries are not stored";
    EXPECT_FALSE(back->GetFlags() & CLOUDSEL_VBFILLED);
    EXPECT_STREQ(loaded->GetCloudAttributeDescription(0).Name.CStr(), "Unused");
    EXPECT_FALSE(loaded->IsCloudAttributeUsed(0));
}

TEST_F(CloudPersistence, OlderHeadersLoadWithTheirDefaults) {
    // Version 0 has no visibility field, so its visible value is never written and the main cloud
    // must come up visible. In version 1 the stored value decides.
    const struct {
        int version;
        int visible;
        BOOL mainVisible;
    } cases[] = {{0, 0, TRUE}, {1, 0, FALSE}, {1, 1, TRUE}};
    for (const auto &c : cases) {
        std::unique_ptr<ZMStateChunk> chunk(ZMCreateStateChunk(ZMCID_3DPOINTCLOUD));
        chunk->StartWrite();
        chunk->WriteIdentifier(0x400000);
        // The fields are written in the order in which the header is read, so moving one changes
        // the meaning of those after it.
        chunk->WriteInt(c.version);
        // The point count. The levels of detail follow from it by halving: 80, 40, 20, 10.
        chunk->WriteInt(80);
        chunk->WriteInt(0);
        chunk->WriteVector(YxVector(0.1f, 0.1f, 0.1f));
        chunk->WriteVector(YxVector(0, 0, 0));
        chunk->WriteVector(YxVector(3, 4, 0));
        chunk->WriteFloat(2.0f);
        chunk->WriteVector(YxVector(0, 0, 0));
        chunk->WriteFloat(1.0f);
        // These two fields exist from version 1 on. Version 0 ends before them, and the picking
        // precision then falls back to 0.005.
        if (c.version >= 1) {
            chunk->WriteFloat(0.25f);
            chunk->WriteInt(c.visible);
        }
        chunk->CloseChunk();
        ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
        ASSERT_EQ(LoadInto(cloud, chunk.get()), ZMERR_OK) << c.version;
        EXPECT_FLOAT_EQ(cloud->GetPickingPrecision(), c.version == 0 ? 0.005f : 0.25f) << c.version;
        EXPECT_EQ(cloud->IsMainCloudVisible(), c.mainVisible) << c.version;
        const int lods[4] = {80, 40, 20, 10};
        for (int lod = 0; lod < 4; ++lod)
            EXPECT_EQ(cloud->GetLODPointCount(lod), lods[lod]) << c.version;
        EXPECT_EQ(cloud->GetRoot(), nullptr) << "no octree section: no points";
        EXPECT_FLOAT_EQ(cloud->GetGlobalPointSize(), 2.0f);
    }
}

TEST_F(CloudPersistence, DamagedOctreesAreRefused) {
    ZM3dPointCloud *cloud = Coarse(6000);
    ASSERT_GE(cloud->GetLevelCount(), 3);
    // Valid indices run from 0 to count - 1, so count itself is the smallest one that must be
    // refused.
    const int count = int(cloud->GetPointsCount());
    using Damage = std::function<bool(DWORD *)>;
    // Offers records to iPick until it changes one and returns true; the rest are then passed
    // over. A false result means the tree had no record of the wanted kind, which the ASSERT below
    // reports.
    const auto first = [](DWORD *iWords, const std::function<bool(int, DWORD *)> &iPick) {
        bool done = false;
        ForEachRecord(iWords, [&](int l, DWORD *r) {
            if (!done && iPick(l, r))
                done = true;
        });
        return done;
    };
    const struct {
        const char *what;
        Damage damage;
    } cases[] = {
        {"a child reference before its level",
         [&](DWORD *w) {
             // Word 4 is the second word of the first record and refers to a child by byte offset.
             // A record is 8 bytes, so subtracting 8 points one record too early, and the + 4 case
             // further down lands in the middle of one.
             w[4] -= 8;
             return true;
         }},
        {"a child reference past its level",
         [&](DWORD *w) {
             w[4] += 8 * 100000;
             return true;
         }},
        {"a child reference off a record",
         [&](DWORD *w) {
             w[4] += 4;
             return true;
         }},
        {"a list past its level",
         [&](DWORD *w) {
             return first(w, [](int, DWORD *r) {
                 if ((r[0] & 0xFF) != 0x40)
                     return false;
                 // A low byte of 0x40 marks a list, with its length in the bits above. 0xFFFF
                 // claims 65535 entries, more than the 6000 points of the whole cloud.
                 r[0] = 0x40 | (0xFFFF << 8);
                 return true;
             });
         }},
        {"a point index beyond the count",
         [&](DWORD *w) {
             return first(w, [&](int, DWORD *r) {
                 if (!(r[0] & 0xA0))
                     return false;
                 // Keeps the top four bits and replaces the index in the lower 28, so the index is
                 // the one thing wrong with the record.
                 r[1] = (r[1] & 0xF0000000) | DWORD(count);
                 return true;
             });
         }},
        {"a record count that overflows",
         [&](DWORD *w) {
             // At 8 bytes per record this is 0x100000008 bytes, which wraps to 8 in 32 bits. A
             // size check done in 32 bits would accept it.
             w[2] = 0x20000001;
             return true;
         }},
        {"a level count beyond any tree",
         [&](DWORD *w) {
             w[0] = 0x7FFFFFFF;
             return true;
         }},
        {"an unknown record kind",
         [&](DWORD *w) {
             w[3] = (w[3] & ~0xFFu) | 0x11;
             return true;
         }},
    };
    for (const auto &c : cases) {
        // A fresh save for each case, so that one kind of damage never adds to another.
        std::unique_ptr<ZMStateChunk> chunk(Saved(cloud));
        ASSERT_TRUE(c.damage(OctreeWords(chunk.get()))) << c.what << ": nothing of that kind to damage";
        ZM3dPointCloud *loaded = ZMNewTestCloud(Context(), "Damaged");
        EXPECT_EQ(LoadInto(loaded, chunk.get()), ZMERR_INVALIDFILE) << c.what;
        EXPECT_EQ(loaded->GetRoot(), nullptr) << c.what;
        EXPECT_TRUE(ZMStoredPoints(loaded).empty()) << c.what;
    }
}

TEST_F(CloudPersistence, StoredSelectionCapacitiesAreCapped) {
    ZM3dPointCloud *cloud = Coarse(50);
    // Creating the selection with this capacity is allowed; the limit of 250000 applies on
    // loading. Smaller values such as the 1234 above pass unchanged.
    cloud->CreateSelection(XString("Huge"), 0x7FFFFFFF);
    std::unique_ptr<ZMStateChunk> chunk(Saved(cloud));
    ZM3dPointCloud *loaded = ZMNewTestCloud(Context(), "Loaded");
    ASSERT_EQ(LoadInto(loaded, chunk.get()), ZMERR_OK);
    EXPECT_EQ(loaded->GetSelection(0)->GetMaximumPointCount(), 250000);
}

TEST_F(CloudPersistence, DamagedSelectionTablesAreBoundedByTheChunk) {
    // Without colour or intensity columns nothing else checks the header's
    // point count against the chunk.
    const std::vector<YxVector> points = ZMRandomPoints(50, 0.0f, 10.0f);
    YxVector precision(0.5f, 0.5f, 0.5f);
    ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
    ASSERT_TRUE(cloud->CreateFromPoints(50, points.data(), nullptr, nullptr, nullptr, precision));
    cloud->CreateSelection(XString("Kept"), 0x7FFFFFFF);
    // A section of 0 leaves the chunk untouched. The word counts from the start of the section:
    // word 1 of the header is the point count, and word 0 of the selections is their number.
    const struct {
        const char *what;
        DWORD section;
        int word;
        DWORD value;
        int selections;
        int capacity;
    } cases[] = {
        {"intact", 0, 0, 0, 1, 250000},
        {"a header point count far beyond the tree", kHeader, 1, 0x0FFFFFFF, 1, 250000},
        {"one selection more than stored", kSelections, 0, 2, 0, 0},
        {"a selection count beyond any chunk", kSelections, 0, 0x7FFFFFFF, 0, 0},
        {"a negative selection count", kSelections, 0, 0x80000000, 0, 0},
    };
    for (const auto &c : cases) {
        std::unique_ptr<ZMStateChunk> chunk(Saved(cloud));
        if (c.section) {
            chunk->StartRead();
            ASSERT_TRUE(chunk->SeekIdentifier(c.section)) << c.what;
            const_cast<DWORD *>(chunk->LockReadBuffer())[c.word] = c.value;
        }
        ZM3dPointCloud *loaded = ZMNewTestCloud(Context(), "Damaged");
        // Unlike a damaged octree, these cases still load with all 50 points. A wrong selection
        // count drops the whole table, even the one entry that was stored intact.
        ASSERT_EQ(LoadInto(loaded, chunk.get()), ZMERR_OK) << c.what;
        EXPECT_EQ(ZMStoredPoints(loaded).size(), 50u) << c.what;
        ASSERT_EQ(loaded->GetSelectionCount(), c.selections) << c.what;
        if (c.selections) {
            EXPECT_EQ(loaded->GetSelection(0)->GetMaximumPointCount(), c.capacity) << c.what;
        }
    }
}
