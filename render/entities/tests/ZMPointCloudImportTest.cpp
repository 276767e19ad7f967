/*
 * Builds point clouds from text files, point lists and data arrays and checks which points,
 * attributes and messages result. A file test writes its text to the temporary directory,
 * sometimes with a description beside it, and runs the import through the fixture's loader. The
 * importer looks for the description under the cloud's own path plus ".desc", so a description
 * left by an earlier case affects the next load of that name. The outcome is read from the stored
 * result, the returned cloud and the console, which the next load resets.
 */
#include "render/entities/ZMPointCloud.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "render/entities/tests/ZMPointCloudTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace {

class CloudImport : public ::testing::Test {
protected:
    ZMTestContext &Context() { return m_Engine.Context(); }
    std::string Write(const std::string &iName, const std::string &iText) {
        // A file of the same name is overwritten, which lets the loops reuse one path. Binary mode
        // keeps "\n" a single byte, so the sizes the tests count on hold on any platform.
        const std::string path = ::testing::TempDir() + iName;
        FILE *file = std::fopen(path.c_str(), "wb");
        std::fwrite(iText.data(), 1, iText.size(), file);
        std::fclose(file);
        return path;
    }
    // iLine repeated until the text holds at least 256 bytes.
    static std::string Lines(const std::string &iLine, int iMinBytes = 300) {
        // With the default of 300 bytes, "1 2 3" and its newline take 6 bytes and give 50 lines,
        // the count expected by the fallback tests.
        std::string text;
        while (static_cast<int>(text.size()) < iMinBytes)
            text += iLine + "\n";
        return text;
    }
    static std::string Desc(const char *iTranslate, const char *iRescale,
                            const char *iPoints = "Points 2\n") {
        // The translate, rescale and points arguments are whole lines, so that a test can pass a
        // bad value or even a wrong field name.
        return std::string("Version 1\n") + iPoints +
               "Format 0\nPrecision (0.001,0.001,0.001)\nBoxMin (0,0,0)\nBoxMax (100,100,100)\n" +
               iTranslate + iRescale;
    }
    ZM3dPointCloud *Load(const std::string &iPath) {
        ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
        // Cleared after the cloud is created, so that the console holds only what the import
        // writes.
        Context().ClearConsole();
        m_Result = cloud->CreateFromAscFile(iPath.c_str());
        return cloud;
    }

    ZMTestRenderEngine m_Engine;
    // The outcome of the latest Load; direct calls to CreateFromPoints or CreateFromArray leave it
    // alone.
    BOOL m_Result = FALSE;
};

} // namespace

TEST_F(CloudImport, AShortFileIsInvalidEvenWhenWellFormed) {
    std::string text;
    // Lines of 12 bytes are added up to 16 x 12 = 192 bytes. The text is valid but too short to be
    // accepted.
    while (text.size() + 12 <= 200)
        text += "1 2 3 4 5 6\n";
    const std::string path = Write("short.asc", text);
    ZM3dPointCloud *cloud = Load(path);
    EXPECT_FALSE(m_Result);
    EXPECT_EQ(Context().GetConsoleTexts(),
              (std::vector<std::string>{"Warning : No .Desc File found :" + path +
                                            ".desc, loading cloud in two steps",
                                        "Invalid Asc File:" + path}));
    EXPECT_EQ(cloud->GetPointsCount(), 0u);
}

TEST_F(CloudImport, TheFirstLineChoosesTheColumns) {
    // One number after the position is an intensity. Three are a normal or a colour depending on
    // their values: "1 1 0" counts as a normal, "255 0 0" as a colour. With six, the colour comes
    // before the normal, and a number left over at the end is again the intensity.
    const struct {
        const char *line;
        BOOL normals, colors, intensity;
    } cases[] = {
        {"1 2 3", FALSE, FALSE, FALSE},
        {"1 2 3 9", FALSE, FALSE, TRUE},
        {"1 2 3 0.5 0.5 0.5", TRUE, FALSE, FALSE},
        {"1 2 3 1 1 0", TRUE, FALSE, FALSE},
        {"1 2 3 255 0 0", FALSE, TRUE, FALSE},
        {"1 2 3 255 0 0 7", FALSE, TRUE, TRUE},
        {"1 2 3 255 0 0 0 0 1", TRUE, TRUE, FALSE},
        {"1 2 3 255 0 0 0 0 1 7", TRUE, TRUE, TRUE},
    };
    for (const auto &c : cases) {
        ZM3dPointCloud *cloud = Load(Write("format.asc", Lines(c.line)));
        ASSERT_TRUE(m_Result) << c.line;
        EXPECT_EQ(cloud->HasNormals(), c.normals) << c.line;
        EXPECT_EQ(cloud->HasColors(), c.colors) << c.line;
        EXPECT_EQ(cloud->IsCloudAttributeUsed(CLOUD_ATTRIBUTE_INTENSITY), c.intensity) << c.line;
    }
    ZM3dPointCloud *red = Load(Write("red.asc", Lines("1 2 3 255 0 0")));
    // Colours are stored in 16 bits as 5-6-5: full red is 31 << 11 = 0xF800. Read back, the five
    // bits become 31 * 8 = 0xF8, not 0xFF.
    EXPECT_EQ(red->GetPointIntAttribute(0, CLOUD_ATTRIBUTE_COLORS), 0xF800);
    EXPECT_EQ(red->GetPointColor(0), 0xFFF80000u);
    Load(Write("bad.asc", Lines("1 2")));
    EXPECT_FALSE(m_Result);
}

TEST_F(CloudImport, TheSecondNumberIsZAndTheDescriptionMovesAndScales) {
    ZM3dPointCloud *plain = Load(Write("swap.asc", Lines("1 2 3")));
    ASSERT_TRUE(m_Result);
    const std::vector<ZMStoredPoint> points = ZMStoredPoints(plain);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points[0].position, YxVector(1, 3, 2));

    const std::string path = Write("moved.asc", Lines("1 2 3"));
    // Written before the load, under the cloud's full name with ".desc" appended.
    Write("moved.asc.desc", Desc("Translate (10,20,30)\n", "Rescale 2\n"));
    ZM3dPointCloud *moved = Load(path);
    ASSERT_TRUE(m_Result);
    EXPECT_EQ(moved->GetPointsCount(), 2u) << "the description's count";
    // The translation has its second and third numbers swapped just like the points, and is added
    // before the scale is applied.
    EXPECT_EQ(moved->GetLoadOffset(), YxVector(10, 30, 20));
    EXPECT_FLOAT_EQ(moved->GetLoadScaleFactor(), 2.0f);
    const std::vector<ZMStoredPoint> stored = ZMStoredPoints(moved);
    ASSERT_EQ(stored.size(), 2u);
    for (const ZMStoredPoint &p : stored) {
        EXPECT_NEAR(p.position.x, 22, 0.01) << "(1 + 10) x 2";
        EXPECT_NEAR(p.position.y, 66, 0.01) << "(3 + 30) x 2";
        EXPECT_NEAR(p.position.z, 44, 0.01) << "(2 + 20) x 2";
    }
    EXPECT_TRUE(Context().GetConsoleTexts().empty());
}

TEST_F(CloudImport, UnsoundDescriptionsFallBackToTheTwoStepLoad) {
    const std::string path = Write("guarded.asc", Lines("1 2 3"));
    // Zero, a negative count, a huge one, and one that is plausible by itself but far beyond what
    // a file of 300 bytes can hold.
    const std::string counts[] = {"Points 0\n", "Points -5\n", "Points 300000000\n", "Points 100000\n"};
    for (const std::string &points : counts) {
        Write("guarded.asc.desc", Desc("Translate (0,0,0)\n", "Rescale 1\n", points.c_str()));
        ZM3dPointCloud *cloud = Load(path);
        EXPECT_TRUE(m_Result) << points;
        EXPECT_EQ(cloud->GetPointsCount(), 50u) << points << ": every line, loaded in two steps";
    }
    // The last entry misnames the field, so no scale is found. In all four cases the whole
    // description is set aside, as the warning and the 50 points show, and the scale stays 1.
    for (const char *rescale : {"Rescale 0\n", "Rescale -1\n", "Rescale nan\n", "Scale 2\n"}) {
        Write("guarded.asc.desc", Desc("Translate (0,0,0)\n", rescale));
        ZM3dPointCloud *cloud = Load(path);
        EXPECT_FLOAT_EQ(cloud->GetLoadScaleFactor(), 1.0f) << rescale;
        EXPECT_EQ(cloud->GetPointsCount(), 50u) << rescale;
        ASSERT_FALSE(Context().GetConsoleTexts().empty());
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(Context().GetConsoleTexts()[0].rfind("Warning : No .Desc File found", 0), 0u) << rescale;
    }
}

TEST_F(CloudImport, ABrokenLineEndsTheFile) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + " 0 0\n";
    // "41 0" lacks a coordinate. Reading stops there without failing: the 40 points before it are
    // kept, and the sound line after it is not reached.
    text += "41 0\n42 0 0\n";
    ZM3dPointCloud *cloud = Load(Write("broken.asc", text));
    ASSERT_TRUE(m_Result);
    EXPECT_EQ(cloud->GetPointsCount(), 40u);
}

// The scanner reads "inf" and "nan" as numbers; a file or list holding them
// is refused, in one pass or two, and no such point is stored.
TEST_F(CloudImport, PointsThatAreNotNumbersRefuseTheLoad) {
    const struct {
        const char *what;
        const char *good, *bad;
        bool described;
    } cases[] = {
        {"x not a number", "1 2 3", "nan 2 3", false},
        {"z infinite", "1 2 3", "1 inf 3", false},
        {"a normal not a number", "1 2 3 0 0 1", "1 2 3 0 nan 1", false},
        {"with a description", "1 2 3", "1 2 -inf", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The bad line sits between good ones: the first line still settles the columns, and
        // points have already been read when the bad one is met.
        const std::string path = Write("nonfinite.asc", Lines(c.good) + c.bad + "\n" + Lines(c.good));
        // Removes a description left by an earlier case or run, which would turn the two-step load
        // into a described one.
        std::remove((path + ".desc").c_str());
        // The bad line is number 51, after 50 good ones. A count of 60 makes the load read past
        // it; with 50 or fewer it might never be seen.
        if (c.described)
            Write("nonfinite.asc.desc", Desc("Translate (0,0,0)\n", "Rescale 1\n", "Points 60\n"));
        ZM3dPointCloud *cloud = Load(path);
        EXPECT_FALSE(m_Result);
        EXPECT_EQ(cloud->GetPointsCount(), 0u);
        ASSERT_FALSE(Context().GetConsoleTexts().empty());
        // Only the last message is compared, because without a description a warning comes first.
        EXPECT_EQ(Context().GetConsoleTexts().back(), "Invalid Asc File:" + path);
    }
    ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
    const YxVector good[2] = {{1, 2, 3}, {4, 5, 6}};
    YxVector precision;
    // A successful load first, so that the refused ones can be shown to leave its two points in
    // place.
    ASSERT_TRUE(cloud->CreateFromPoints(2, good, nullptr, nullptr, nullptr, precision));
    const YxVector bad[2] = {{1, 2, 3}, {4, std::numeric_limits<float>::quiet_NaN(), 6}};
    EXPECT_FALSE(cloud->CreateFromPoints(2, bad, nullptr, nullptr, nullptr, precision));
    EXPECT_FALSE(cloud->CreateFromPoints(2, good, bad, nullptr, nullptr, precision)) << "normals too";
    EXPECT_EQ(cloud->GetPointsCount(), 2u) << "the points loaded before stay";
}

TEST_F(CloudImport, WithoutDescriptionThePrecisionFollowsTheSpan) {
    std::string text;
    // 41 points, 25 apart, span 0 to 1000 in x. The other two coordinates are constant, so their
    // span is zero and so is the precision checked for y.
    for (int i = 0; i <= 40; ++i)
        text += std::to_string(i * 25) + " 0 0\n";
    ZM3dPointCloud *cloud = Load(Write("span.asc", text));
    ASSERT_TRUE(m_Result);
    EXPECT_NEAR(cloud->GetPrecision().x, 0.005f, 1e-6f) << "1000 units x 5e-6";
    EXPECT_EQ(cloud->GetPrecision().y, 0.0f);
}

TEST_F(CloudImport, ArraysGivePointsFromTextsVectorsOrThreeFloatColumns) {
    ZMDataArray *array = static_cast<ZMDataArray *>(Context().CreateObject(ZMCID_DATAARRAY, "Points"));
    // One column of each kind: the text holds a whole point, while the float and integer columns
    // serve the refused call below.
    array->InsertColumn(-1, ZMARRAYTYPE_STRING, "xzy");
    array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "a");
    array->InsertColumn(-1, ZMARRAYTYPE_INT, "b");
    for (int r = 0; r < 2; ++r) {
        array->AddRow();
        array->SetElementStringValue(r, 0, r ? "4 5 6" : "1 2 3");
    }
    ZM3dPointCloud *cloud = ZMNewTestCloud(Context());
    ASSERT_TRUE(cloud->CreateFromArray(array, 0));
    std::vector<ZMStoredPoint> stored = ZMStoredPoints(cloud);
    ASSERT_EQ(stored.size(), 2u);
    // The stored order need not be the row order, so the point of row 0 is found by its index. Its
    // text is read like a file line, with the second number as z.
    EXPECT_EQ(stored[0].index == 0 ? stored[0].position : stored[1].position, YxVector(1, 3, 2));
    Context().ClearConsole();
    // Column 2 holds integers, and one such column among the three is enough to refuse the call.
    EXPECT_FALSE(cloud->CreateFromArray(array, 1, 2, 1));
    EXPECT_EQ(Context().GetConsoleTexts(),
              std::vector<std::string>{
                  "Cloud::CreateFromArray : Unsupported data type in array (expecting floats , "
                  "vector parameters or string)"});
    EXPECT_FALSE(cloud->CreateFromArray(nullptr));
}
