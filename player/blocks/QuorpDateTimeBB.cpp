/*
 * Implements two behavior blocks that read the clock when they run and hand out the local calendar
 * time, one as integers and one as formatted texts. Each block function takes its time through
 * ReadClock, which also consumes the input, writes its outputs by position and ends in Finish,
 * which fires the output. The table kBlocks ties the functions to their identifiers and pins, and
 * both the plug-in records and the declarations are built from it, so an index means the same
 * block in either list.
 */
#include "player/blocks/QuorpDateTimeBB.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "player/blocks/QuorpBlocks_internal.h"
#include "player/blocks/QuorpLocalTime.h"

#include <cstdio>

namespace QuorpDateTimeBB {

namespace {

constexpr QuorpLibrary kLibrary = {ZMGUID(0x53794fe4, 0x2c4a7fe7), "Sorvent", 1, nullptr, ""};

// The clock read once, as the blocks write it: seconds in a 32-bit int.
struct Reading {
    int m_Seconds;
    QuorpLocalTime m_Local;
};

Reading ReadClock(ZMBehavior *iBlock) {
    iBlock->ActivateInput(0, FALSE);
    const int64_t now = QuorpGetTime();
    // The calendar is computed from the full 64-bit value, while the seconds are cut to 32 bits
    // for the integer pin: 2147483648 comes out as -2147483648, but its local date is still right.
    return {int(int32_t(now)), QuorpToLocalTime(now)};
}

int Finish(ZMBehavior *iBlock) {
    iBlock->ActivateOutput(0);
    return ZMBR_OK;
}

int GetDateTime(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const Reading reading = ReadClock(block);
    const QuorpLocalTime &local = reading.m_Local;
    // The loop below uses the index as the output position, so this order has to match the output
    // pins in kBlocks. The month goes out as 0-11 here, unlike in the texts.
    const int values[] = {reading.m_Seconds, local.m_Year,    local.m_Month,  local.m_Day,
                          local.m_Hours,     local.m_Minutes, local.m_Seconds};
    for (int i = 0; i < int(sizeof(values) / sizeof(values[0])); ++i)
        block->SetOutputParameterValue(i, &values[i]);
    iContext.Context->OutputToConsoleEx("Time in seconds since Jan. 1, 1970: %d", reading.m_Seconds);
    return Finish(block);
}

void SetText(ZMBehavior *iBlock, int iPosition, const char *iText, int iLength) {
    // The length from snprintf leaves out the terminating zero, so one is added to pass it along:
    // "2024-03-05" has 10 characters and is handed over as 11 bytes.
    iBlock->SetOutputParameterValue(iPosition, iText, iLength + 1);
}

int GetDateTimeString(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const QuorpLocalTime local = ReadClock(block).m_Local;
    // Local months count from 0, so December, stored as 11, prints as 12.
    const int month = local.m_Month + 1;
    char text[64];
    SetText(block, 0, text, snprintf(text, sizeof(text), "%04d-%02d-%02d", local.m_Year, month, local.m_Day));
    SetText(block, 1, text,
            snprintf(text, sizeof(text), "%02d:%02d:%02d", local.m_Hours, local.m_Minutes, local.m_Seconds));
    SetText(block, 2, text,
            snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", local.m_Year, month, local.m_Day,
                     local.m_Hours, local.m_Minutes, local.m_Seconds));
    SetText(block, 3, text,
            snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", local.m_Year, month, local.m_Day,
                     local.m_Hours, local.m_Minutes));
    return Finish(block);
}

constexpr QuorpBlock kBlocks[] = {
    {ZMGUID(0x68623eb6, 0x15e753a8),
     "Return the date/time in seconds",
     "GetDateTime",
     "Get Date/Time",
     "Quorp/Date-Time",
     "GetDateTime",
     "GetDateTime",
     {"In"},
     {"Out"},
     {},
     {{"Sec since 1970-01-01", GUID_INT},
      {"Year", GUID_INT},
      {"Month", GUID_INT},
      {"Day", GUID_INT},
      {"Hours", GUID_INT},
      {"Minutes", GUID_INT},
      {"Seconds", GUID_INT}},
     GetDateTime,
     nullptr,
     0},
    {ZMGUID(0x33f87132, 0x20655847),
     "Return the ISO formatted date/time",
     "GetDateTimeString",
     "Get Date/Time String",
     "Quorp/Date-Time",
     "GetDateTimeString",
     "GetDateTimeString",
     {"In"},
     {"Out"},
     {},
     {{"Date", GUID_STRING},
      {"Time", GUID_STRING},
      {"yyyy-mm-dd hh:mm:ss", GUID_STRING},
      {"yyyy-mm-dd hh:mm", GUID_STRING}},
     GetDateTimeString,
     nullptr,
     0},
};
constexpr int kBlockCount = int(sizeof(kBlocks) / sizeof(kBlocks[0]));
// The header publishes the count as a constant, so adding a block without raising kPluginCount
// stops the build.
static_assert(kBlockCount == kPluginCount, "one record a block");

constexpr auto kCreators =
    QuorpPrototypeCreators<&kLibrary, kBlocks>(std::make_index_sequence<kBlockCount>());

// The one record that ZMGetPluginInfo refills and returns. A pointer from an earlier call shows
// the data of the latest one.
ZMPluginInfo g_Info;

} // namespace

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    if (iIndex < 0 || iIndex >= kBlockCount)
        return nullptr;
    QuorpFillRecord(g_Info, kLibrary, kBlocks[iIndex]);
    return &g_Info;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    for (int i = 0; i < kBlockCount; ++i)
        QuorpDeclare(oDeclarations, kLibrary, kBlocks[i], kCreators[i]);
}

} // namespace QuorpDateTimeBB
