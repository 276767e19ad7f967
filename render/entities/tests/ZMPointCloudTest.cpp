/*
 * Tests how a point cloud stores per-point values in bit-packed columns and how it guards its
 * settings. Each test makes a cloud through the fixture's context, mostly with Line, then reads
 * and writes points by index through the accessors. New columns are registered first and then
 * switched to used. StoredColumn takes a second route and parses the saved chunk, so a test can
 * check the packed bytes themselves. Where a refusal is reported as text, the console is cleared
 * just before the call.
 */
#include "render/entities/ZMPointCloud.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/persistence/ZMStateChunk.h"
#include "foundation/math/YxRandom.h"
#include "render/entities/tests/ZMPointCloudTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class PointCloud : public ::testing::Test {
protected:
    ZMTestContext &Context() { return m_Engine.Context(); }
    // A cloud of iCount points along x, with the given columns used.
    ZM3dPointCloud *Line(int iCount, BOOL iColors = FALSE, BOOL iNormals = FALSE) {
        ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
        std::vector<YxVector> points(iCount);
        for (int i = 0; i < iCount; ++i)
            points[i] = YxVector(float(i), 0, 0);
        std::vector<ZMDWORD> colors(iCount, 0xFFFFFFFF);
        std::vector<YxVector> normals(iCount, YxVector(0, 0, 1));
        YxVector precision(0, 0, 0);
        // A null pointer leaves that column out, which the lighting test relies on to get a cloud
        // without normals.
        cloud->CreateFromPoints(iCount, points.data(), iNormals ? normals.data() : nullptr,
                                iColors ? colors.data() : nullptr, nullptr, precision);
        return cloud;
    }
    // The bytes of a used column as the cloud's chunk stores them.
    static std::vector<BYTE> StoredColumn(ZM3dPointCloud *iCloud, int iAttribute) {
        // The chunk returned by Save belongs to the caller, so the unique_ptr frees it on either
        // return.
        std::unique_ptr<ZMStateChunk> chunk(iCloud->Save(nullptr, 0xFFFFFFFF));
        chunk->StartRead();
        EXPECT_TRUE(chunk->SeekIdentifier(0x2000000));
        const int count = chunk->ReadInt();
        for (int i = 0; i < count; ++i) {
            // The entry's fields are read in stored order, including the dropped ones, because
            // each read moves the cursor on. Only the bit width and the used flag matter below.
            chunk->ReadInt();
            chunk->ReadString();
            chunk->ReadString();
            const int bits = chunk->ReadInt();
            chunk->ReadInt();
            chunk->ReadDword();
            const BOOL used = chunk->ReadInt();
            chunk->ReadInt();
            // An unused column has no data block, so nothing may be read for it.
            if (!used)
                continue;
            // 8 points of 10 bits give (80 + 31) / 8 = 13 bytes. The product is taken in 64 bits
            // so that a large cloud can't overflow an int.
            std::vector<BYTE> data((int64_t(iCloud->GetPointsCount()) * bits + 31) / 8);
            // The block is read even for an unwanted column, since the next entry starts right
            // behind it.
            chunk->ReadAndFillBufferNoSize(int(data.size()), data.data());
            if (i == iAttribute)
                return data;
        }
        // An unused column or an index outside the stored list gives an empty vector.
        return {};
    }
    static CloudAttributeDescription Column(const char *iName, int iBits, int iType = ATTRIBUT_INT,
                                            ZMDWORD iFlags = 0) {
        CloudAttributeDescription desc;
        desc.Name = iName;
        desc.BitsPerValue = iBits;
        desc.ValueType = iType;
        desc.Flags = iFlags;
        return desc;
    }

    // GoogleTest builds a new fixture for each test, so no cloud or console text carries over from
    // one to the next.
    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_F(PointCloud, StartsWithTheFourBuiltInColumnsUnused) {
    ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
    // The order matters: these columns hold indices 0 to 3, so the first registered one gets index
    // 4.
    const struct {
        const char *name;
        int bits;
        ZMDWORD flags;
    } builtIn[] = {{"Unused", 8, 0}, {"Colors", 16, 6}, {"Normals", 10, 4}, {"I", 8, 2}};
    ASSERT_EQ(cloud->GetCloudAttributeCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const CloudAttributeDescription &desc = cloud->GetCloudAttributeDescription(i);
        EXPECT_STREQ(desc.Name.CStr(), builtIn[i].name);
        EXPECT_EQ(desc.BitsPerValue, builtIn[i].bits) << builtIn[i].name;
        EXPECT_EQ(desc.Flags, builtIn[i].flags) << builtIn[i].name;
        EXPECT_FALSE(cloud->IsCloudAttributeUsed(i));
    }
    EXPECT_EQ(cloud->GetMoveableFlags() & 0x44013u, 0x44013u);
    EXPECT_TRUE(cloud->IsMainCloudVisible());
    // With no colours in use the answer is opaque white.
    EXPECT_EQ(cloud->GetPointColor(0), 0xFFFFFFFFu);
    EXPECT_EQ(CloudAttributeDescription().Flags, 1u);
}

TEST_F(PointCloud, RegisteringKeepsNamesUniqueAndFloatsAtThirtyTwoBits) {
    ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
    // A known name returns the index of the existing column and drops the new width of 3.
    EXPECT_EQ(cloud->RegisterCloudAttribute(Column("Colors", 3)), 1);
    EXPECT_EQ(cloud->GetCloudAttributeDescription(1).BitsPerValue, 16) << "an existing name changes nothing";
    // A float column is widened from the 8 bits asked for to 32.
    const int weight = cloud->RegisterCloudAttribute(Column("Weight", 8, ATTRIBUT_FLOAT));
    EXPECT_EQ(weight, 4);
    EXPECT_EQ(cloud->GetCloudAttributeDescription(weight).BitsPerValue, 32);
    // A width of 0 also becomes 32. This column lands at index 5, behind Weight.
    EXPECT_EQ(
        cloud->GetCloudAttributeDescription(cloud->RegisterCloudAttribute(Column("Wide", 0))).BitsPerValue,
        32);
    EXPECT_EQ(cloud->GetCloudAttributeIndexByName(XString("weight")), -1) << "names compare case-sensitively";
    // The built-in columns can't be removed: these 4 plus Weight and Wide make 6.
    for (int builtIn = 0; builtIn < 4; ++builtIn)
        cloud->UnRegisterCloudAttribute(builtIn);
    EXPECT_EQ(cloud->GetCloudAttributeCount(), 6);
    // Removing index 4 moves Wide from 5 to 4, so an index kept from before this call may name
    // another column or none.
    cloud->UnRegisterCloudAttribute(weight);
    EXPECT_EQ(cloud->GetCloudAttributeIndexByName(XString("Wide")), 4) << "later columns move down";
}

TEST_F(PointCloud, TenBitValuesSitAtTheirBitPositionAndWideValuesKeepTheirLowBits) {
    ZM3dPointCloud *cloud = Line(8);
    const int column = cloud->RegisterCloudAttribute(Column("Ten", 10));
    cloud->UseCloudAttribute(column, TRUE);
    // Zeroes the column first, because point 2 shares byte 3 with point 3 and leftover bits would
    // spoil the exact comparison.
    for (int p = 0; p < 8; ++p)
        cloud->SetPointIntAttribute(p, column, 0);
    cloud->SetPointIntAttribute(3, column, 0x2B5);
    const std::vector<BYTE> data = StoredColumn(cloud, column);
    ASSERT_EQ(data.size(), 13u);
    // Point 3 covers bits 30 to 39: byte 3 from bit 6, all of byte 4.
    EXPECT_EQ(data[3], BYTE((0x2B5 << 6) & 0xFF));
    // 0x2B5 << 6 is 0xAD40, so byte 3 holds 0x40, from the value's two lowest bits, and byte 4
    // holds 0xAD, its upper eight.
    EXPECT_EQ(data[4], BYTE(0x2B5 >> 2));
    // The neighbours are written before the oversized value. 0x7C01 has bits 10 to 14 set, which
    // would run into point 4 at bit 40 if they weren't cut off.
    cloud->SetPointIntAttribute(2, column, 0x155);
    cloud->SetPointIntAttribute(4, column, 0x0AA);
    cloud->SetPointIntAttribute(3, column, 0x7C01);
    EXPECT_EQ(cloud->GetPointIntAttribute(3, column), 0x001) << "only the low ten bits are kept";
    EXPECT_EQ(cloud->GetPointIntAttribute(2, column), 0x155);
    EXPECT_EQ(cloud->GetPointIntAttribute(4, column), 0x0AA);
}

TEST_F(PointCloud, RandomValuesOfEveryWidthReadBackAtEveryPosition) {
    // With more than 32 points, an odd width places values at every bit offset of a 32-bit word;
    // above width 1 some of them cross into the next word.
    constexpr int kPoints = 67;
    ZM3dPointCloud *cloud = Line(kPoints);
    for (int bits = 1; bits <= 32; ++bits) {
        const int column = cloud->RegisterCloudAttribute(Column(("W" + std::to_string(bits)).c_str(), bits));
        cloud->UseCloudAttribute(column, TRUE);
        // Shifting a 32-bit value by 32 is undefined in C++, so the full width has its own case; 5
        // bits give 32 - 1 = 31.
        const ZMDWORD mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        std::vector<ZMDWORD> values(kPoints);
        for (ZMDWORD &value : values)
            value = (ZMDWORD(YxRand()) << 17 ^ ZMDWORD(YxRand()) << 2 ^ ZMDWORD(YxRand())) & mask;
        for (int p = 0; p < kPoints; ++p)
            cloud->SetPointIntAttribute(p, column, int(values[p]));
        // Reading starts only after all points are written, so a write that damages a neighbour is
        // caught.
        for (int p = 0; p < kPoints; ++p)
            ASSERT_EQ(ZMDWORD(cloud->GetPointIntAttribute(p, column)), values[p])
                << bits << " bits, point " << p;
    }
}

TEST_F(PointCloud, ColoursAndNormalsDecodeFromTheirCodes) {
    ZM3dPointCloud *cloud = Line(3, TRUE);
    cloud->SetPointIntAttribute(1, CLOUD_ATTRIBUTE_COLORS, 0xFFFF);
    // Five, six and five bits move to the top of their bytes and the low bits stay 0: 31 << 3 is
    // 0xF8 and 63 << 2 is 0xFC.
    EXPECT_EQ(cloud->GetPointColor(1), 0xFFF8FCF8u);
    cloud->SetPointIntAttribute(2, CLOUD_ATTRIBUTE_COLORS, 0xF800);
    EXPECT_EQ(cloud->GetPointColor(2), 0xFFF80000u);
    // Both five-bit halves are 31 and decode to 1. x and y together are already longer than 1, so
    // z is 0 instead of the root of a negative number.
    const YxVector corner = ZM3dPointCloud::DecodeNormal(0x3FF);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_FLOAT_EQ(corner.z, 0.0f);
    // Both halves hold 16: 16 / 31 * 2 - 1 is about 0.032, and z, the root of 1 - x * x - y * y,
    // is about 0.999.
    const YxVector middle = ZM3dPointCloud::DecodeNormal(0x210);
    EXPECT_NEAR(middle.x, 0.032f, 0.001f);
    EXPECT_NEAR(middle.y, 0.032f, 0.001f);
    EXPECT_NEAR(middle.z, 0.999f, 0.001f);
    EXPECT_EQ(ZM3dPointCloud::EncodeNormal(1.0f, 1.0f), 0x3FFu);
}

TEST_F(PointCloud, ScriptAccessorsIgnorePointsAndColumnsOutsideTheCloud) {
    ZM3dPointCloud *cloud = Line(4, TRUE, TRUE);
    // One below, one past the end, and an index whose bit position, 2^30 * 16, doesn't fit in 32
    // bits.
    for (int point : {-1, 4, 1 << 30}) {
        cloud->SetPointIntAttribute(point, CLOUD_ATTRIBUTE_COLORS, 0x1234);
        EXPECT_EQ(cloud->GetPointIntAttribute(point, CLOUD_ATTRIBUTE_COLORS), 0) << point;
        EXPECT_EQ(cloud->GetPointColor(point), 0xFFFFFFFFu) << point;
        // Line stored normals pointing along z, so 0 can only be the fallback.
        EXPECT_EQ(cloud->GetPointNormal(point).z, 0.0f) << point;
    }
    for (int column : {-1, 99}) {
        cloud->SetPointFloatAttribute(0, column, 1.0f);
        EXPECT_EQ(cloud->GetPointFloatAttribute(0, column), 0.0f);
        EXPECT_FALSE(cloud->IsCloudAttributeUsed(column));
    }
    // A column index outside the list yields a description named like column 0.
    EXPECT_STREQ(cloud->GetCloudAttributeDescription(99).Name.CStr(), "Unused");
}

TEST_F(PointCloud, LightingNeedsNormals) {
    ZM3dPointCloud *cloud = Line(4);
    Context().ClearConsole();
    cloud->EnableLighting(TRUE);
    EXPECT_FALSE(cloud->IsLightingEnabled());
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{
                  "Lighting can not be enabled on point cloud if no Normal attributes are used"});
    cloud->UseNormals(TRUE);
    cloud->EnableLighting(TRUE);
    EXPECT_TRUE(cloud->IsLightingEnabled());
    // Switching the normals off also ends lighting, so it doesn't outlast the data it needs.
    cloud->UseNormals(FALSE);
    EXPECT_FALSE(cloud->IsLightingEnabled());
}

TEST_F(PointCloud, SettersKeepTheirRanges) {
    ZM3dPointCloud *cloud = Line(16);
    // Each level starts with half the points of the one above: 16 gives 8, 4 and 2.
    EXPECT_EQ(cloud->GetLODPointCount(1), 8);
    EXPECT_EQ(cloud->GetLODPointCount(2), 4);
    EXPECT_EQ(cloud->GetLODPointCount(3), 2);
    cloud->SetLODPointCount(2, 100);
    EXPECT_EQ(cloud->GetLODPointCount(2), 8) << "no more than the level above";
    // Both calls are ignored: level 0 stays at the full point count and level 4 reads as 0.
    cloud->SetLODPointCount(0, 3);
    cloud->SetLODPointCount(4, 3);
    EXPECT_EQ(cloud->GetLODPointCount(0), 16);
    EXPECT_EQ(cloud->GetLODPointCount(4), 0);
    // The count is clamped to 0 through 4, not refused.
    cloud->SetClipPlaneCount(7);
    EXPECT_EQ(cloud->GetClipPlaneCount(), 4);
    cloud->SetClipPlaneCount(-2);
    EXPECT_EQ(cloud->GetClipPlaneCount(), 0);
}

TEST_F(PointCloud, ColumnsLoadFromArraysAndTextFiles) {
    ZM3dPointCloud *cloud = Line(3);
    const int weight = cloud->RegisterCloudAttribute(Column("Weight", 32, ATTRIBUT_FLOAT));
    cloud->UseCloudAttribute(weight, TRUE);
    ZMDataArray *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "Values"));
    array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "w");
    for (int r = 0; r < 3; ++r) {
        array->AddRow();
        float value = float(r);
        array->SetElementValue(r, 0, &value);
    }
    // Offset 1 and scale 2 turn row 2 into 2 * (1 + 2) = 6; scaling before adding would give 5.
    EXPECT_TRUE(cloud->LoadAttributesFromArray(weight, array, 0, 1.0f, 2.0f));
    EXPECT_FLOAT_EQ(cloud->GetPointFloatAttribute(2, weight), 6.0f) << "scale x (offset + value)";
    // The extra row makes the array longer than the cloud, which is refused rather than cut short.
    array->AddRow();
    Context().ClearConsole();
    EXPECT_FALSE(cloud->LoadAttributesFromArray(weight, array, 0));
    EXPECT_EQ(
        Context().GetConsoleTexts(),
        std::vector<std::string>{"Cloud::LoadAttributesFromArray : Array does not have the correct size (4 "
                                 "points instead of expected 3)"});

    const std::string path = ::testing::TempDir() + "cloud_values.txt";
    FILE *file = std::fopen(path.c_str(), "w");
    // Two values for three points: the load writes as it reads, and its failure doesn't undo what
    // was written.
    std::fputs("7 8\n", file);
    std::fclose(file);
    cloud->UseCloudAttribute(CLOUD_ATTRIBUTE_INTENSITY, TRUE);
    EXPECT_FALSE(cloud->LoadAttributesFromTextFile(CLOUD_ATTRIBUTE_INTENSITY, path.c_str()))
        << "a third value is missing";
    EXPECT_EQ(cloud->GetPointIntensity(1), 8) << "values read so far stay";
    Context().ClearConsole();
    EXPECT_FALSE(cloud->LoadAttributesFromTextFile(CLOUD_ATTRIBUTE_INTENSITY, "/nonexistent/values.txt"));
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{
                  "Cloud::LoadAttributesFromTextFile : Could not load /nonexistent/values.txt"});
}

TEST_F(PointCloud, ClearingAllDataKeepsTheColumnsWhateverItIsAsked) {
    ZM3dPointCloud *cloud = Line(10, TRUE);
    const int extra = cloud->RegisterCloudAttribute(Column("Extra", 12));
    cloud->UseCloudAttribute(extra, TRUE);
    cloud->CreateSelection(XString("Picked"));
    // Extra keeps its used state beside the four built-in columns, and the selection stays. The
    // root is gone, so code that runs after a clear must expect null.
    cloud->ClearAllData(FALSE, TRUE);
    EXPECT_EQ(cloud->GetCloudAttributeCount(), 5);
    EXPECT_TRUE(cloud->IsCloudAttributeUsed(extra));
    EXPECT_TRUE(cloud->HasColors());
    EXPECT_EQ(cloud->GetSelectionCount(), 1);
    EXPECT_EQ(cloud->GetRoot(), nullptr);
}

TEST_F(PointCloud, ClearingAllDataWithoutSelectionsLeavesAWorkingScratchSelection) {
    ZM3dPointCloud *cloud = Line(10);
    cloud->CreateSelection(XString("Picked"));
    cloud->ClearAllData(TRUE, FALSE);
    // The scratch selection isn't counted here: the count is 0 although that selection exists.
    EXPECT_EQ(cloud->GetSelectionCount(), 0);
    EXPECT_EQ(cloud->GetPointsCount(), 0u);
    EXPECT_EQ(cloud->GetRoot(), nullptr);
    // A plain rebuild of the scratch selection keeps the convex query's pre-check working.
    ASSERT_NE(cloud->GetScratchSelection(), nullptr);
    EXPECT_EQ(cloud->GetScratchSelection()->GetMaximumPointCount(), 100);
}

TEST_F(PointCloud, SelectionsAreFoundByNameAndRemovedOnce) {
    ZM3dPointCloud *cloud = Line(10);
    CloudSelection *first = cloud->CreateSelection(XString("A"), 10);
    // Leaving out the maximum gives 250000, against the 10 passed for A.
    CloudSelection *second = cloud->CreateSelection(XString("B"));
    EXPECT_EQ(cloud->GetSelection(XString("B")), second);
    EXPECT_EQ(cloud->GetSelection(1), second);
    EXPECT_EQ(cloud->GetSelection(2), nullptr);
    EXPECT_EQ(second->GetMaximumPointCount(), 250000);
    cloud->RemoveSelection(XString("A"));
    // The cast picks the overload that takes a pointer. A null selection is ignored, so B stays.
    cloud->RemoveSelection(static_cast<CloudSelection *>(nullptr));
    EXPECT_EQ(cloud->GetSelectionCount(), 1);
    EXPECT_EQ(cloud->GetSelection(XString("A")), nullptr);
    (void)first;
}
