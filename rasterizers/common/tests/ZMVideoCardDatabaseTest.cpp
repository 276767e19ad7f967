/*
 * Checks how a text database of video cards is loaded into records and how a record is found for a
 * given card. Each test writes a small database to a temporary file, loads it into a rasterizer,
 * and queries by company, renderer, version, device description and colour depth; the running
 * system is set on the rasterizer instead of being passed. A table of single-record lookups covers
 * the matching rules. Separate tests cover field parsing, record order, malformed input and failed
 * loads.
 */
#include "rasterizers/common/ZMRasterizer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A database file the test writes, removed when the test ends.
class DatabaseFile {
public:
    // The process id keeps test programs running at the same time apart, and the static counter
    // separates files within one process.
    explicit DatabaseFile(const std::string &iText) {
        static int counter = 0;
        m_Path = ::testing::TempDir() + "ZMGL15Rasterizer_" + std::to_string(getpid()) + "_" +
                 std::to_string(counter++) + ".ini";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file, so the text is complete before a test loads it.
        std::ofstream(m_Path) << iText;
    }
    ~DatabaseFile() { std::remove(m_Path.c_str()); }
    // The pointer is valid as long as this object lives.
    const char *Path() const { return m_Path.c_str(); }

private:
    std::string m_Path;
};

// One database record, one query against it, and whether they should match.
struct Lookup {
    const char *name;
    const char *record; // the entries of one section
    const char *company;
    const char *renderer;
    const char *version;
    const char *deviceDesc;
    // 0 means that the depth is not given, in which case a record limited to one depth still
    // matches.
    int bpp;
    // The system the rasterizer is told it runs on, not one listed in the record.
    YX_OSINFO os;
    bool matches;
};

// UpToVersion matches versions above its value, not that version or lower ones. Versions compare
// part by part as numbers, so 1.10.0 is above 1.9.0, and a missing part counts as 0. ExactVersion
// compares text and is ignored when both keys are present. A description can match whatever the
// company, but it does not rescue a record whose company fits and whose renderer differs. A record
// limited to both depths matches neither 16 nor 32, and an empty system list sets no limit.
const Lookup kLookups[] = {
    {"up to: a release above", "Company=X\nUpToVersion=6.14.10\n", "X", "R", "6.14.11", "", 0, YXOS_WINXP,
     true},
    {"up to: a major above", "Company=X\nUpToVersion=6.14.10\n", "X", "R", "7.0.0", "", 0, YXOS_WINXP, true},
    {"up to: the same version", "Company=X\nUpToVersion=6.14.10\n", "X", "R", "6.14.10", "", 0, YXOS_WINXP,
     false},
    {"up to: below", "Company=X\nUpToVersion=6.14.10\n", "X", "R", "5.9.9", "", 0, YXOS_WINXP, false},
    {"up to: missing parts are 0", "Company=X\nUpToVersion=6.14.10\n", "X", "R", "6.15", "", 0, YXOS_WINXP,
     true},
    {"up to: 6.14 is 6.14.0", "Company=X\nUpToVersion=6.14.10\n", "X", "R", "6.14", "", 0, YXOS_WINXP, false},
    {"up to: numbers, not text", "Company=X\nUpToVersion=1.9.0\n", "X", "R", "1.10.0", "", 0, YXOS_WINXP,
     true},
    {"both keys: up to wins (below)", "Company=X\nExactVersion=1.0.0\nUpToVersion=2.0.0\n", "X", "R", "1.0.0",
     "", 0, YXOS_WINXP, false},
    {"both keys: up to wins (above)", "Company=X\nExactVersion=1.0.0\nUpToVersion=2.0.0\n", "X", "R", "3.0.0",
     "", 0, YXOS_WINXP, true},
    {"exact: same text", "Company=X\nExactVersion=1.2.3\n", "X", "R", "1.2.3", "", 0, YXOS_WINXP, true},
    {"exact: other text", "Company=X\nExactVersion=1.2.3\n", "X", "R", "1.2.4", "", 0, YXOS_WINXP, false},
    {"no version asked", "Company=X\nExactVersion=1.2.3\n", "X", "R", "", "", 0, YXOS_WINXP, true},
    {"company only: any renderer", "Company=X\n", "X", "Anything", "", "", 0, YXOS_WINXP, true},
    {"company: case-sensitive", "Company=X\n", "x", "Anything", "", "", 0, YXOS_WINXP, false},
    {"company and renderer", "Company=X\nRenderer=R\n", "X", "R", "", "", 0, YXOS_WINXP, true},
    {"company, other renderer", "Company=X\nRenderer=R\nDeviceDesc=D\n", "X", "S", "", "D", 0, YXOS_WINXP,
     false},
    {"description only: any company", "DeviceDesc=D\n", "Y", "R", "", "D", 0, YXOS_WINXP, true},
    {"description only: no company", "DeviceDesc=D\n", "", "R", "", "D", 0, YXOS_WINXP, true},
    {"description: other", "DeviceDesc=D\n", "Y", "R", "", "E", 0, YXOS_WINXP, false},
    {"other company, no descriptions", "Company=X\n", "Y", "R", "", "", 0, YXOS_WINXP, false},
    {"16 bpp only: 16", "Company=X\nOnlyIn16Bpp=1\n", "X", "R", "", "", 16, YXOS_WINXP, true},
    {"16 bpp only: 32", "Company=X\nOnlyIn16Bpp=1\n", "X", "R", "", "", 32, YXOS_WINXP, false},
    {"16 bpp only: depth not given", "Company=X\nOnlyIn16Bpp=1\n", "X", "R", "", "", 0, YXOS_WINXP, true},
    {"32 bpp only: 32", "Company=X\nOnlyIn32Bpp=1\n", "X", "R", "", "", 32, YXOS_WINXP, true},
    {"32 bpp only: 16", "Company=X\nOnlyIn32Bpp=1\n", "X", "R", "", "", 16, YXOS_WINXP, false},
    {"both depths: 16", "Company=X\nOnlyIn16Bpp=1\nOnlyIn32Bpp=1\n", "X", "R", "", "", 16, YXOS_WINXP, false},
    {"both depths: 32", "Company=X\nOnlyIn16Bpp=1\nOnlyIn32Bpp=1\n", "X", "R", "", "", 32, YXOS_WINXP, false},
    {"os: listed", "Company=X\n<Os>\nYXOS_WINXP=1\n</Os>\n", "X", "R", "", "", 0, YXOS_WINXP, true},
    {"os: not listed", "Company=X\n<Os>\nYXOS_WINXP=1\n</Os>\n", "X", "R", "", "", 0, YXOS_WIN2K, false},
    {"os: empty list", "Company=X\n<Os>\n</Os>\n", "X", "R", "", "", 0, YXOS_WIN2K, true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Lookup.
// Failures then show the row's name and not its raw bytes.
void PrintTo(const Lookup &iLookup, std::ostream *oStream) {
    *oStream << iLookup.name;
}

class VideoCardLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(VideoCardLookup, MatchesAsTheRulesSay) {
    const Lookup &lookup = GetParam();
    // The rows hold bare entries, and entries outside a section make no record, so the section is
    // added here.
    DatabaseFile file(std::string("<Card>\n") + lookup.record + "</Card>\n");
    ZMRasterizer rasterizer;
    rasterizer.SetRunningOs(lookup.os);
    // Must be fatal: with nothing loaded every lookup gives null, and the rows that expect no
    // match would pass for the wrong reason.
    ASSERT_TRUE(rasterizer.LoadVideoCardDatabase(file.Path()));
    const ZMVideoCardRecord *found = rasterizer.FindVideoCardRecord(
        lookup.company, lookup.renderer, lookup.version, lookup.deviceDesc, lookup.bpp);
    EXPECT_EQ(found != nullptr, lookup.matches) << lookup.name;
}

INSTANTIATE_TEST_SUITE_P(Rules, VideoCardLookup, ::testing::ValuesIn(kLookups),
                         [](const ::testing::TestParamInfo<Lookup> &iInfo) {
                             // Test names may not contain the spaces and punctuation of the row
                             // names, so the position in the table is used. Inserting a row
                             // renumbers those after it.
                             return std::to_string(iInfo.index);
                         });

TEST(VideoCardDatabase, ReadsEveryFieldWithListsInTheirOwnOrder) {
    // The blanks around keys and values, the indentation and the comment line must all be dropped.
    // Both lists are written out of order and contain a name that the loader does not know.
    DatabaseFile file("# known faults\n"
                      "<Geforce>\n"
                      "  Company = NVIDIA Corporation\n"
                      "  Renderer = GeForce2 MX/AGP/SSE2\n"
                      "  DeviceDesc = NVIDIA GeForce2 MX\n"
                      "  ExactVersion = 1.3.1\n"
                      "  OnlyIn32Bpp = 1\n"
                      "  MaxTextureWidth = 512\n"
                      "  MaxTextureHeight = many\n"
                      "  Bug_ClampEdge = 1\n"
                      "  <Bug_RGBA>\n"
                      "    _DXT5 = 1\n"
                      "    _16_RGB565 =\n"
                      "    _16_RGB666 = 1\n"
                      "    _32_ARGB8888 = 0\n"
                      "  </Bug_RGBA>\n"
                      "  <Os>\n"
                      "    YXOS_WINXP = 1\n"
                      "    YXOS_BEOS = 1\n"
                      "    YXOS_WIN95 = 1\n"
                      "  </Os>\n"
                      "</Geforce>\n");
    ZMRasterizer rasterizer;
    ASSERT_TRUE(rasterizer.LoadVideoCardDatabase(file.Path()));
    // The nested lists belong to their section and are not counted as records.
    ASSERT_EQ(rasterizer.GetVideoCardDatabase().GetRecordCount(), 1);
    const ZMVideoCardRecord &record = *rasterizer.GetVideoCardDatabase().GetRecord(0);
    EXPECT_STREQ(record.Company.CStr(), "NVIDIA Corporation");
    EXPECT_STREQ(record.Renderer.CStr(), "GeForce2 MX/AGP/SSE2");
    EXPECT_STREQ(record.DeviceDesc.CStr(), "NVIDIA GeForce2 MX");
    // The ExactVersion key fills two fields: its text goes to Version, and the field ExactVersion
    // becomes a flag saying how to compare it.
    EXPECT_STREQ(record.Version.CStr(), "1.3.1");
    EXPECT_EQ(record.ExactVersion, 1u);
    EXPECT_EQ(record.OnlyIn16Bpp, 0);
    EXPECT_EQ(record.OnlyIn32Bpp, 1);
    EXPECT_EQ(record.MaxTextureWidth, 512);
    EXPECT_EQ(record.MaxTextureHeight, 0) << "a value that is no integer leaves 0";
    EXPECT_EQ(record.BugClampEdge, 1);
    // Four names are listed and three are kept. The unknown _16_RGB666 is dropped, while
    // _32_ARGB8888 stays despite its value of 0, because being listed is what counts. The order is
    // the loader's own, not that of the file.
    ASSERT_EQ(record.BugRGBA.Size(), 3);
    EXPECT_EQ(record.BugRGBA[0], DWORD(_32_ARGB8888));
    EXPECT_EQ(record.BugRGBA[1], DWORD(_16_RGB565));
    EXPECT_EQ(record.BugRGBA[2], DWORD(_DXT5));
    // YXOS_BEOS is not a known name and is dropped; YXOS_WIN95 comes first although the file lists
    // it last.
    ASSERT_EQ(record.Os.Size(), 2);
    EXPECT_EQ(record.Os[0], DWORD(YXOS_WIN95));
    EXPECT_EQ(record.Os[1], DWORD(YXOS_WINXP));
}

TEST(VideoCardDatabase, TheFirstMatchingRecordInFileOrderWins) {
    // B stands before A, so a search in name order would give a different answer from one in file
    // order.
    DatabaseFile file("<B>\nCompany=X\nRenderer=R\nMaxTextureWidth=1\n</B>\n"
                      "<A>\nCompany=X\nMaxTextureWidth=2\n</A>\n");
    ZMRasterizer rasterizer;
    ASSERT_TRUE(rasterizer.LoadVideoCardDatabase(file.Path()));
    // Both records fit this card, and B wins by coming first. With renderer S below, B no longer
    // fits and the search goes on to A.
    EXPECT_EQ(rasterizer.FindVideoCardRecord("X", "R", "", "", 0)->MaxTextureWidth, 1);
    EXPECT_EQ(rasterizer.FindVideoCardRecord("X", "S", "", "", 0)->MaxTextureWidth, 2);
}

TEST(VideoCardDatabase, SectionsBeforeAMalformedLineAreKept) {
    DatabaseFile file("<A>\nCompany=X\n</A>\n<B>\nno separator here\n</B>\n");
    ZMRasterizer rasterizer;
    // Loading succeeds because section A was complete before the line without a separator was
    // reached.
    EXPECT_TRUE(rasterizer.LoadVideoCardDatabase(file.Path()));
    EXPECT_NE(rasterizer.FindVideoCardRecord("X", "R", "", "", 0), nullptr);
}

TEST(VideoCardDatabase, TheRunningSystemIsWindowsXPUnlessSet) {
    DatabaseFile file("<Card>\nCompany=X\n<Os>\nYXOS_WINXP=1\n</Os>\n</Card>\n");
    ZMRasterizer rasterizer;
    EXPECT_EQ(rasterizer.GetRunningOs(), YXOS_WINXP);
    ASSERT_TRUE(rasterizer.LoadVideoCardDatabase(file.Path()));
    EXPECT_NE(rasterizer.FindVideoCardRecord("X", "R", "", "", 0), nullptr);
    // The system is consulted at lookup time, so changing it affects records already loaded,
    // without a reload.
    rasterizer.SetRunningOs(YXOS_WIN2K);
    EXPECT_EQ(rasterizer.FindVideoCardRecord("X", "R", "", "", 0), nullptr);
}

TEST(VideoCardDatabase, MissingOrEmptyFilesLoadNothing) {
    ZMRasterizer rasterizer;
    // A successful load comes first, so that the failed one after it has records to forget.
    DatabaseFile good("<Card>\nCompany=X\n</Card>\n");
    ASSERT_TRUE(rasterizer.LoadVideoCardDatabase(good.Path()));
    EXPECT_FALSE(rasterizer.LoadVideoCardDatabase("/nonexistent/ZMGL15Rasterizer.ini"));
    EXPECT_EQ(rasterizer.FindVideoCardRecord("X", "R", "", "", 0), nullptr)
        << "a failed load forgets the records";
    // An empty file, a comment alone, and an entry outside any section: none yields a record, and
    // a load without records reports failure.
    for (const char *text : {"", "# nothing\n", "Company=X\n"}) {
        DatabaseFile file(text);
        EXPECT_FALSE(rasterizer.LoadVideoCardDatabase(file.Path())) << '"' << text << '"';
        EXPECT_EQ(rasterizer.GetVideoCardDatabase().GetRecordCount(), 0);
        EXPECT_EQ(rasterizer.FindVideoCardRecord("X", "R", "", "", 0), nullptr);
    }
    EXPECT_FALSE(rasterizer.LoadVideoCardDatabase(nullptr));
}

} // namespace
