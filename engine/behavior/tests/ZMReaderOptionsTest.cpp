#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMReader.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const kOptions[] = {"Enum:Quality:Low=0,High=4", "no colon here", "Unknown Kind:Speed",
                                "Integer:Count", "flags:Mode:A=1,B=2"};

class OptionsReader : public ZMReader {
public:
    void Release() override { delete this; }
    ZMPluginInfo *GetInfo() override { return nullptr; }
    int GetOptionCount() override { return 5; }
    const char *GetOptionText(int iIndex) override { return kOptions[iIndex]; }
};

ZMReader *CreateOptionsReader(int) {
    return new OptionsReader;
}

std::string TypeName(ZMParameterManager *iManager, ZMGUID iGuid) {
    const char *name = iManager->GuidToName(iGuid);
    return name ? name : "<none>";
}

TEST(ReaderOptions, EachOptionDescriptionBecomesAMemberOfAHiddenStructure) {
    ZMTestParameterContext parameters;
    ZMParameterManager *manager = parameters.Manager();
    ZMPluginManager plugins;
    plugins.AddCategory("Bitmap Readers");
    ZMPluginInfo info;
    info.m_GUID = ZMGUID(0x9E4D, 0);
    info.m_Description = "Test Image";
    info.m_Extension = ZMFileExtension("tst");
    info.m_Type = ZM_PLUGIN_BITMAP_READER;
    plugins.RegisterStaticPlugin(0, &info, nullptr, CreateOptionsReader);
    plugins.RegisterStaticLibrary("Readers", 1);
    ZMPluginEntry *entry = plugins.GetPluginEntry(ZM_PLUGIN_BITMAP_READER, 0);

    plugins.InitializePlugin(entry, &parameters.Context());
    ZMGUID options = entry->m_ReadersInfo->m_OptionsGuid;
    ASSERT_FALSE(options.IsNull());
    EXPECT_EQ(TypeName(manager, options), "Test Image Options Parameter");
    EXPECT_FALSE(manager->IsTypeVisibleByGuid(options));
    ZMStructDesc *members = manager->GetStructDescByType(manager->GuidToType(options));
    ASSERT_NE(members, nullptr);
    ASSERT_EQ(members->GetCount(), 4) << "a description without ':' gives no member";
    std::vector<std::string> names;
    for (int i = 0; i < members->GetCount(); ++i)
        names.push_back(members->m_Names[i].CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"Quality", "Speed", "Count", "Mode"}));

    ZMGUID quality = members->m_Guids[0];
    EXPECT_EQ(TypeName(manager, quality), "Quality");
    EXPECT_FALSE(manager->IsTypeVisibleByGuid(quality));
    ZMEnumDesc *values = manager->GetEnumDescByType(manager->GuidToType(quality));
    ASSERT_NE(values, nullptr);
    EXPECT_STREQ(values->GetDeclaration().CStr(), "Low=0,High=4");
    EXPECT_TRUE(members->m_Guids[1].IsNull()) << "a kind that names no type";
    EXPECT_EQ(members->m_Guids[2], manager->ParameterNameToGuid("Integer"));
    ZMGUID mode = members->m_Guids[3];
    EXPECT_NE(manager->GetFlagsDescByType(manager->GuidToType(mode)), nullptr) << "kinds ignore letter case";

    const int packed[] = {4, 7, 3};
    ZMFileExtension extension("TST");
    ZMParameter *held = plugins.CreateReaderOptionsParameter(&parameters.Context(), packed, &extension);
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held->GetName(), "Temp");
    EXPECT_EQ(held->GetGUID(), options);
    int read[4] = {-1, -1, -1, -1};
    EXPECT_EQ(plugins.ReadReaderOptions(&parameters.Context(), read, held), 1);
    EXPECT_EQ(std::vector<int>(read, read + 4), (std::vector<int>{4, 7, 3, -1}))
        << "member after member, packed";
    ZMGUID byGuid(0x9E4D, 0x1);
    EXPECT_EQ(plugins.CreateReaderOptionsParameter(&parameters.Context(), packed, nullptr, &byGuid), nullptr);
    ZMParameter *unstructured = parameters.Make<ZMParameterOut>(manager->ParameterNameToGuid("Integer"));
    EXPECT_EQ(plugins.ReadReaderOptions(&parameters.Context(), read, unstructured), 0);
    parameters.Release(unstructured);
    parameters.Release(held);

    plugins.ExitPlugin(entry, &parameters.Context());
    EXPECT_TRUE(entry->m_ReadersInfo->m_OptionsGuid.IsNull());
    for (ZMGUID gone : {options, quality, mode})
        EXPECT_LT(manager->GuidToType(gone), 0);
    EXPECT_GE(manager->GuidToType(manager->ParameterNameToGuid("Integer")), 0) << "the engine's types stay";
}

} // namespace
