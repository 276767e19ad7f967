#include "engine/testing/blocks/ZMLibraryChecks.h"

#include "engine/behavior/parameters/ZMParameterTypes.h"

#include <gtest/gtest.h>

void ZMExpectPluginRecord(const ZMPluginInfo &iInfo, const ZMExpectedRecord &iExpected) {
    SCOPED_TRACE(iExpected.description);
    EXPECT_EQ(iInfo.m_GUID, iExpected.guid);
    EXPECT_STREQ(iInfo.m_Extension.CStr(), "");
    EXPECT_STREQ(iInfo.m_Description.CStr(), iExpected.description);
    EXPECT_STREQ(iInfo.m_Author.CStr(), "Zormanel");
    EXPECT_STREQ(iInfo.m_Summary.CStr(), iExpected.summary);
    EXPECT_EQ(iInfo.m_Version, 1u);
    EXPECT_EQ(iInfo.m_Type, iExpected.type);
    EXPECT_EQ(iInfo.m_InitInstanceFct != nullptr, iExpected.callbacks);
    EXPECT_EQ(iInfo.m_ExitInstanceFct != nullptr, iExpected.callbacks);
}

void ZMExpectParameterTypes(ZMParameterManager *iTypes, std::span<const ZMExpectedType> iExpected) {
    constexpr ZMDWORD kChecked = ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN;
    for (const ZMExpectedType &expected : iExpected) {
        SCOPED_TRACE(expected.name);
        const ZMParameterTypeDesc *desc = iTypes->GetParameterTypeDescriptionByGuid(expected.guid);
        ASSERT_NE(desc, nullptr);
        EXPECT_STREQ(desc->m_TypeName.CStr(), expected.name);
        EXPECT_EQ(desc->m_TypeFlags & kChecked, expected.typeFlags);
        const int type = iTypes->GuidToType(expected.guid);
        const ZMEnumDesc *values = expected.typeFlags & ZM_PARAMETERTYPE_FLAGS
                                       ? iTypes->GetFlagsDescByType(type)
                                       : iTypes->GetEnumDescByType(type);
        ASSERT_NE(values, nullptr);
        EXPECT_STREQ(values->GetDeclaration().CStr(), expected.values);
    }
}

void ZMExpectNoParameterTypes(ZMParameterManager *iTypes, std::span<const ZMExpectedType> iExpected) {
    for (const ZMExpectedType &expected : iExpected)
        EXPECT_EQ(iTypes->GetParameterTypeDescriptionByGuid(expected.guid), nullptr) << expected.name;
}
