/*
 * Checks the two date/time blocks by running each in a graph under a fixed clock and a fixed time
 * zone. The fixture files the declarations, sets TZ and installs the clock; a test then sets the
 * instant, activates "In" for one frame and reads the outputs. Expected texts are either written
 * out or taken from date(1) for the same instant. The environment, the clock and the declaration
 * registry are process-wide, so the fixture undoes its changes to them when a test ends.
 */
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "engine/testing/blocks/ZMBlockGraph.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "player/blocks/QuorpDateTimeBB.h"
#include "player/blocks/QuorpLocalTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// 2008-01-02 05:06:07 in the zone of the POSIX rule CET-1 (UTC+1).
constexpr int64_t kJanuary2008 = 1199246767;
int64_t g_Now = 0;

// Reads g_Now at each call, so a test moves time just by assigning to it.
int64_t FixedClock() {
    return g_Now;
}

// As the first base of the fixture it is built before the context and destroyed after it, so the
// declarations outlive the behaviors made from them.
struct FiledDeclarations {
    FiledDeclarations() {
        XObjectDeclarationArray declarations;
        QuorpDateTimeBB::RegisterBehaviorDeclarations(&declarations);
        for (int i = 0; i < declarations.Size(); ++i)
            ZMInsertObjectDeclaration(declarations[i]);
    }
    ~FiledDeclarations() { ZMClearObjectDeclarations(); }
};

// The zone is a POSIX rule, so no time-zone database is needed.
class DateTimeBlocks : public FiledDeclarations, public ::testing::Test {
protected:
    DateTimeBlocks() {
        const char *zone = std::getenv("TZ");
        m_HadZone = zone != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned. m_HadZone
        // tells an unset TZ from one set to empty text.
        m_OldZone = zone ? zone : "";
        setenv("TZ", "CET-1", 1);
        QuorpSetClock(FixedClock);
        g_Now = kJanuary2008;
    }
    ~DateTimeBlocks() override {
        QuorpSetClock(nullptr);
        if (m_HadZone)
            setenv("TZ", m_OldZone.c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the C library take up the restored zone, so that later tests in the process do not
        // keep CET.
        tzset();
    }

    // Gives an output's text without its closing zero. An output with no bytes fails the check and
    // comes back empty, which keeps the substr below from running with a size of 0 - 1.
    std::string Text(ZMBlockGraph &iGraph, int iPosition) {
        const std::string bytes = iGraph.OutputBytes(iPosition);
        EXPECT_TRUE(!bytes.empty() && bytes.back() == '\0') << "the text and its zero";
        return bytes.empty() ? bytes : bytes.substr(0, bytes.size() - 1);
    }

    // What date(1) writes for the instant in the same zone.
    static std::string DateCommand(int64_t iSeconds, const char *iFormat) {
        char command[128];
        snprintf(command, sizeof(command), "TZ=CET-1 date -d @%lld '+%s'", static_cast<long long>(iSeconds),
                 iFormat);
        FILE *pipe = popen(command, "r");
        char line[64] = "";
        if (pipe) {
            // When fgets fails the buffer's content cannot be relied on, so it is emptied. A
            // failed command thus gives an empty text and a failed comparison.
            if (!fgets(line, sizeof(line), pipe))
                line[0] = '\0';
            pclose(pipe);
        }
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    ZMTestParameterContext m_Parameters;
    bool m_HadZone = false;
    std::string m_OldZone;
};

TEST_F(DateTimeBlocks, TheRecordsAndDeclarations) {
    const struct {
        ZMGUID guid;
        const char *recordDescription, *summary, *name, *prototype, *pins;
    } blocks[] = {
        {ZMGUID(0x68623eb6, 0x15e753a8), "Return the date/time in seconds", "GetDateTime", "Get Date/Time",
         "GetDateTime", "In|Out||Sec since 1970-01-01,Year,Month,Day,Hours,Minutes,Seconds"},
        {ZMGUID(0x33f87132, 0x20655847), "Return the ISO formatted date/time", "GetDateTimeString",
         "Get Date/Time String", "GetDateTimeString",
         "In|Out||Date,Time,yyyy-mm-dd hh:mm:ss,yyyy-mm-dd hh:mm"},
    };
    ASSERT_EQ(ZMGetObjectDeclarationCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto &b = blocks[i];
        // One index picks both the record and the declaration, so the two lists must keep the same
        // order; the shared GUID ties them together.
        ZMPluginInfo *info = QuorpDateTimeBB::ZMGetPluginInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_GUID, b.guid);
        EXPECT_STREQ(info->m_Description.CStr(), b.recordDescription);
        EXPECT_STREQ(info->m_Summary.CStr(), b.summary);
        EXPECT_STREQ(info->m_Author.CStr(), "Sorvent");
        EXPECT_EQ(info->m_Type, int(ZM_PLUGIN_BEHAVIOR_DLL));
        EXPECT_EQ(info->m_Version, 1u);

        ZMObjectDeclaration *declaration = ZMGetObjectDeclaration(i);
        EXPECT_STREQ(declaration->GetName(), b.name) << "Get Date/Time first";
        EXPECT_EQ(declaration->GetGuid(), b.guid);
        EXPECT_STREQ(declaration->GetDescription(), b.summary);
        EXPECT_STREQ(declaration->GetCategory(), "Quorp/Date-Time");
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x53794fe4, 0x2c4a7fe7));
        EXPECT_STREQ(declaration->GetAuthorName(), "Sorvent");
        EXPECT_EQ(declaration->GetVersion(), 1u);
        EXPECT_EQ(declaration->GetCompatibleClassId(), ZM_CLASSID(ZMCID_BEOBJECT));
        EXPECT_EQ(declaration->GetManagerNeededCount(), 0);

        ZMBlockGraph graph(m_Parameters.Context(), b.name);
        EXPECT_STREQ(graph.Block()->GetPrototypeName(), b.prototype);
        EXPECT_EQ(DescribePins(graph.Block()), b.pins);
        EXPECT_EQ(graph.Block()->GetPrototype()->GetCallbackFunction(), nullptr);
    }
    EXPECT_EQ(QuorpDateTimeBB::ZMGetPluginInfo(2), nullptr);
}

TEST_F(DateTimeBlocks, GetDateTimeGivesTheLocalCalendarOnce) {
    ZMBlockGraph graph(m_Parameters.Context(), "Get Date/Time");
    EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
    // The month counts from 0, so January is 0, while the day counts from 1. The instant is
    // 04:06:07 UTC, which the zone turns into hour 5.
    const int expected[] = {int(kJanuary2008), 2008, 0, 2, 5, 6, 7};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(graph.Output<int>(i), expected[i]) << graph.Block()->GetOutputParameter(i)->GetName();
    EXPECT_EQ(m_Parameters.Context().GetConsoleTexts(),
              (std::vector<std::string>{"Time in seconds since Jan. 1, 1970: 1199246767"}));
    EXPECT_FALSE(graph.Block()->IsActive()) << "it does not stay active";
    // A minute later the Minutes output would read 7 if the block looked at the clock again.
    g_Now += 60;
    EXPECT_EQ(graph.Frame(), std::vector<std::string>{});
    EXPECT_EQ(graph.Output<int>(5), 6) << "no new reading without \"In\"";
}

TEST_F(DateTimeBlocks, GetDateTimeStringWritesTheFourTexts) {
    // Rows with null texts take their expectations from date(1). 2^31 is the first second that a
    // signed 32-bit count cannot hold, 04:14:08 on 2038-01-19 in this zone; 4102444800 is 01:00:00
    // on 2100-01-01.
    const struct {
        int64_t seconds;
        const char *date, *time, *full, *minutes;
    } instants[] = {
        {kJanuary2008, "2008-01-02", "05:06:07", "2008-01-02 05:06:07", "2008-01-02 05:06"},
        {int64_t(1) << 31, nullptr, nullptr, nullptr, nullptr},
        {4102444800, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto &instant : instants) {
        g_Now = instant.seconds;
        ZMBlockGraph graph(m_Parameters.Context(), "Get Date/Time String");
        EXPECT_EQ(graph.Frame({0}), std::vector<std::string>{"Out"});
        const std::string date = instant.date ? instant.date : DateCommand(instant.seconds, "%Y-%m-%d");
        const std::string full =
            instant.full ? instant.full : DateCommand(instant.seconds, "%Y-%m-%d %H:%M:%S");
        EXPECT_EQ(Text(graph, 0), date) << instant.seconds;
        EXPECT_EQ(Text(graph, 1), instant.time ? instant.time : DateCommand(instant.seconds, "%H:%M:%S"));
        EXPECT_EQ(Text(graph, 2), full) << "past 2038 as well";
        EXPECT_EQ(Text(graph, 3),
                  instant.minutes ? instant.minutes : DateCommand(instant.seconds, "%Y-%m-%d %H:%M"));
        // For the first row this compares the written-out text with date(1), which confirms that
        // the command uses the zone the row assumes.
        EXPECT_EQ(full, DateCommand(instant.seconds, "%Y-%m-%d %H:%M:%S")) << "as date(1) writes it";
    }
}

TEST_F(DateTimeBlocks, SecondsPast2038WrapInTheirIntButTheCalendarDoesNot) {
    g_Now = (int64_t(1) << 31) + 5;
    ZMBlockGraph graph(m_Parameters.Context(), "Get Date/Time");
    graph.Frame({0});
    // 2^31 + 5 is 0x80000005; subtracting 2^32 in 64 bits gives -2147483643, the value the int
    // output wraps to. The calendar outputs must come from the unwrapped count, or the year would
    // fall before 1970.
    EXPECT_EQ(graph.Output<int>(0), int(0x80000005u - 0x100000000ll));
    EXPECT_EQ(graph.Output<int>(1), 2038);
    EXPECT_EQ(graph.Output<int>(2), 0) << "January";
    EXPECT_EQ(graph.Output<int>(3), 19);
}

} // namespace
