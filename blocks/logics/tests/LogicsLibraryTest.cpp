/*
 * Checks what the library adds to a context: its plugin record, its parameter types, and their
 * removal when the modules exit. The record test calls the library's entry points directly and
 * needs no fixture, while the type test works on the context the fixture has set up. One table of
 * expected types drives the presence, visibility and absence checks, so a row added there is
 * tested in all three ways.
 */
#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"

namespace {

// Shared by the flags types of the table, which the visibility check expects to be unlisted.
constexpr ZMDWORD kHiddenFlags = ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;
// Named because both a table row and the local parameter of the second test need the same GUID.
constexpr ZMGUID kModifyVector(0x741f6152, 0x574d1dc6);

// Each row gives name, GUID, type flags and the value list. The "Modify" types use every second
// bit (1, 4, 16, 64), unlike "Proximity", which uses consecutive ones.
const ZMExpectedType kTypes[] = {
    {"Intersection Precision Level", ZMGUID(0x6CF55733, 0x5AF72DAE), ZM_PARAMETERTYPE_ENUMS,
     "Bounding Box=1,Face=2"},
    {"Rectangle Mode", ZMGUID(0x5A6A3BD9, 0x07E2797D), ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_HIDDEN,
     "Corners=1,Minimum Position/Sizes=2,Center/HalfSizes=3"},
    {"Proximity", ZMGUID(0x7FFF5699, 0x7571336D), kHiddenFlags,
     "In Range=1,Out Range=2,Enter Range=4,Exit Range=8"},
    {"Modify 2DVector Settings", ZMGUID(0x741f6152, 0x574d1dc0), kHiddenFlags, "Modify X=1,Modify Y=4"},
    {"Modify Box Settings", ZMGUID(0x741f6152, 0x574d1dc1), kHiddenFlags, "Modify Min=1,Modify Max=4"},
    {"Modify Color Settings", ZMGUID(0x741f6152, 0x574d1dc2), kHiddenFlags,
     "Modify R=1,Modify G=4,Modify B=16,Modify Alpha=64"},
    {"Modify EulerAngles Settings", ZMGUID(0x741f6152, 0x574d1dc3), kHiddenFlags,
     "Modify Angle1=1,Modify Angle2=4,Modify Angle3=16"},
    {"Modify Quaternion Settings", ZMGUID(0x741f6152, 0x574d1dc4), kHiddenFlags,
     "Modify X=1,Modify Y=4,Modify Z=16,Modify W=64"},
    {"Modify Rect Settings", ZMGUID(0x741f6152, 0x574d1dc5), kHiddenFlags,
     "Modify TopLeft=1,Modify BottomRight=4"},
    {"Modify Vector Settings", kModifyVector, kHiddenFlags, "Modify X=1,Modify Y=4,Modify Z=16"},
    {"Modify Vector4 Settings", ZMGUID(0x741f6152, 0x574d1dc7), kHiddenFlags,
     "Modify X=1,Modify Y=4,Modify Z=16,Modify W=64"},
};

TEST(LogicsLibrary, ItsOneRecordIsTheLogicBuildingBlocks) {
    ASSERT_EQ(Logics::ZMGetPluginInfoCount(), 1);
    // The count is 1, yet index 3 must give the same record: the index selects nothing.
    for (int index : {0, 3})
        ZMExpectPluginRecord(*Logics::ZMGetPluginInfo(index),
                             {ZMGUID(0x6F1369C8, 0x0F561B89), "Logic building blocks", "Logics", 4, true});
    // This compares addresses, so the calls must return one shared record and not equal copies.
    EXPECT_EQ(Logics::ZMGetPluginInfo(0), Logics::ZMGetPluginInfo(7));
}

TEST_F(LogicsFixture, TheTypesComeWithTheContextAndOnlyThePrecisionLevelIsListed) {
    ZMParameterManager *types = Context().GetParameterManager();
    ZMExpectParameterTypes(types, kTypes);
    for (const ZMExpectedType &type : kTypes)
        EXPECT_EQ(types->IsTypeVisibleByGuid(type.guid), type.guid == ZMGUID(0x6CF55733, 0x5AF72DAE))
            << type.name;

    // Made before the modules exit, so that a live parameter still has the type when it is
    // unregistered.
    ZMParameterLocal *settings = Context().CreateParameterLocal("Settings", kModifyVector);
    ASSERT_EQ(settings->GetGUID(), kModifyVector);
    m_Kit.ExitModules();
    ZMExpectNoParameterTypes(types, kTypes);
    // The parameter outlives its type and reports -1 and a null GUID.
    EXPECT_EQ(settings->GetType(), -1) << "the settings type went with the library";
    EXPECT_TRUE(settings->GetGUID().IsNull());
}

} // namespace
