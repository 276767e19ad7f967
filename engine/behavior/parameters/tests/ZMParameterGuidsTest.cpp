/*
 * Checks the table that turns a script's parameter type index into a GUID: picked indices against
 * their GUIDs, indices outside the table against GUID_NONE, then each entry for being non-null and
 * unique.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ParameterTypeGuids, ScriptIndicesGiveTheirTypesGuid) {
    const struct {
        int index;
        ZMGUID guid;
    } cases[] = {
        {int(PGUID::GUID_NONE), ZMGUID(0x1CB10760, 0x419F50C5)},
        {int(PGUID::GUID_FLOAT), ZMGUID(0x47884C3F, 0x432C2C20)},
        {int(PGUID::GUID_KEY), GUID_KEY},
        {int(PGUID::GUID_ID), GUID_ID},
        {int(PGUID::GUID_SPRITEALIGN), ZMGUID(0x0B3272AA, 0x7F1A3572)},
        {int(PGUID::GUID_TIME), GUID_TIME},
        {int(PGUID::GUID_OLDATTRIBUTE), GUID_OLDATTRIBUTE},
        {114, ZMGUID(0x4D111CEA, 0x1AB12E02)},
        // The last entry has no script name: the video type.
        {115, ZMGUID(0x1A2146F4, 0x28D2155D)},
        {116, GUID_NONE},
        {-1, GUID_NONE},
        {0x7FFFFFFF, GUID_NONE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZMGetParameterTypeGuid(c.index), c.guid) << c.index;
    // The table is read by enumerator value, so an enumerator added in the middle would shift the
    // later ones; these two checks would show it.
    EXPECT_EQ(int(PGUID::GUID_FLOAT), 2);
    EXPECT_EQ(int(PGUID::GUID_3DPOINTCLOUD), 114);
}

// A slip in the table shows as two indices of one GUID.
TEST(ParameterTypeGuids, EveryEntryIsItsOwnType) {
    std::set<ZMGUID> seen;
    for (int i = 0; i < ZM_PGUID_TABLE_SIZE; ++i) {
        ZMGUID guid = ZMGetParameterTypeGuid(i);
        EXPECT_FALSE(guid.IsNull()) << i;
        // insert gives false in second for a GUID already seen, so the failure names the later
        // index.
        EXPECT_TRUE(seen.insert(guid).second) << i;
    }
}

} // namespace
