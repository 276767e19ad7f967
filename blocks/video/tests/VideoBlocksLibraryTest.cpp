/*
 * Checks what the plug-in offers as a whole: its record, its nine declarations, the prototypes
 * made from them, its parameter types and what its exit removes. The fixture has already started
 * the library and filed a set of declarations, so the tests look things up by GUID or register a
 * second set to inspect. The kBlocks table feeds both the test of the declarations and the one
 * that runs the blocks without a video. The last test calls the exit itself and compares the
 * parameter manager before and after.
 */
#include "VideoBlocksFixture.h"

#include "plugins/paramops/ZMOperationGuids.h"

namespace {

using VideoBlocksLibraryTest = VideoBlocksFixture;

// The last two fields say where a failure shows: the out parameter that holds the error text and
// the output that is activated. The player and the loader have the text at 1, as their out
// parameter 0 holds the state of the video.
struct BlockRow {
    const char *name;
    ZMGUID guid;
    const char *category;
    int errorParameter;
    int errorOutput;
};

// Rows stand in the order of registration: row i is compared with declaration i, so a new block
// needs its row at the matching place.
const BlockRow kBlocks[] = {
    {"Video Player", ZM_VIDEOPLAYER_GUID, "Video/Basic", 1, 4},
    {"Video Loader", ZM_VIDEOLOADER_GUID, "Video/Basic", 1, 2},
    {"Video Seek", ZM_VIDEOSEEK_GUID, "Video/Basic", 0, 1},
    {"Video Capture", ZM_VIDEOCAPTURE_GUID, "Video/Basic", 0, 1},
    {"Video Basic Control", ZM_VIDEOBASICCONTROL_GUID, "Video/Controls", 0, 1},
    {"Video Output Control", ZM_VIDEOOUTPUTCONTROL_GUID, "Video/Controls", 0, 1},
    {"Video Basic Properties", ZM_VIDEOBASICPROPERTIES_GUID, "Video/Properties", 0, 1},
    {"Video Input Properties", ZM_VIDEOINPUTPROPERTIES_GUID, "Video/Properties", 0, 1},
    {"Video Output Properties", ZM_VIDEOOUTPUTPROPERTIES_GUID, "Video/Properties", 0, 1},
};

TEST_F(VideoBlocksLibraryTest, ThePlugInRecord) {
    EXPECT_EQ(Video::ZMGetPluginInfoCount(), 1);
    ZMPluginInfo *info = Video::ZMGetPluginInfo(0);
    EXPECT_EQ(info->m_GUID, ZMGUID(0xd854d4c8, 0x40049375));
    EXPECT_STREQ(info->m_Description.CStr(), "BBs for ZMVideo Management");
    EXPECT_STREQ(info->m_Summary.CStr(), "BBs for ZMVideo Management");
    EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
    EXPECT_EQ(info->m_Version, 0x10000u);
    EXPECT_EQ(info->m_Type, int(ZM_PLUGIN_BEHAVIOR_DLL));
    EXPECT_EQ(info->m_InitInstanceFct, Video::InitInstance);
    EXPECT_EQ(info->m_ExitInstanceFct, Video::ExitInstance);
}

TEST_F(VideoBlocksLibraryTest, NineDeclarationsInOrder) {
    XObjectDeclarationArray declarations;
    Video::RegisterBehaviorDeclarations(&declarations);
    // A shorter array must end the test here, as the loop reads nine entries whatever the size.
    ASSERT_EQ(declarations.Size(), 9);
    for (int i = 0; i < 9; ++i) {
        ZMObjectDeclaration *declaration = declarations[i];
        const BlockRow &row = kBlocks[i];
        EXPECT_STREQ(declaration->GetName(), row.name);
        EXPECT_EQ(declaration->GetGuid(), row.guid) << row.name;
        EXPECT_STREQ(declaration->GetCategory(), row.category) << row.name;
        EXPECT_EQ(declaration->GetType(), 4) << row.name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), ZMCID_VIDEO) << row.name;
        EXPECT_EQ(declaration->GetVersion(), 0x10000u) << row.name;
        EXPECT_EQ(declaration->GetAuthorGuid(), ZMGUID(0x5A4F524D, 0x414E454C)) << row.name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << row.name;
        // This second set is not filed anywhere, so the test deletes it.
        delete declaration;
    }
    // Read from the set the fixture filed, which the deletions above do not touch.
    EXPECT_STREQ(ZMGetObjectDeclarationFromGuid(ZM_VIDEOSEEK_GUID)->GetDescription(), "Seek in a video.");
}

TEST_F(VideoBlocksLibraryTest, EveryBlockWithoutAVideoReportsInvalidVideo) {
    ZMObject *notAVideo = Context().CreateObject(ZMCID_BEOBJECT, "Other");
    for (const BlockRow &row : kBlocks) {
        ZMBehaviorPrototype *prototype = ZMGetPrototypeFromGuid(row.guid);
        ASSERT_NE(prototype, nullptr) << row.name;
        EXPECT_STREQ(prototype->GetName(), row.name);
        EXPECT_EQ(prototype->GetFlags(), 1u) << row.name;
        EXPECT_EQ(prototype->GetBehaviorFlags(), 0x40000u) << row.name;
        EXPECT_STREQ(prototype->GetOutParamName(row.errorParameter), "Error") << row.name;
        // No target and a target of another class must fail alike. The cast gives both entries one
        // type, without which the list's type could not be deduced.
        for (ZMObject *target : {static_cast<ZMObject *>(nullptr), notAVideo}) {
            ZMBehavior *block = NewBlock(row.guid, target);
            EXPECT_EQ(Run(block), ZMBR_OK) << row.name;
            EXPECT_EQ(ErrorText(block, row.errorParameter), "Invalid Video") << row.name;
            EXPECT_EQ(TakeOutputs(block), std::vector<int>{row.errorOutput}) << row.name;
            // A failed run must still use up the activation.
            EXPECT_FALSE(block->IsInputActive(0)) << row.name;
        }
    }
}

TEST_F(VideoBlocksLibraryTest, TheTypesAreNamelessAndHidden) {
    const ZMGUID types[] = {ZM_VIDEOPROPERTYKIND_GUID, ZM_VIDEOOUTPUTPROPERTIES_FLAGS_GUID,
                            ZM_VIDEOLIVEPROPERTIES_FLAGS_GUID, ZM_VIDEOPROPERTIES_FLAGS_GUID,
                            ZM_VIDEOCONTROLS_FLAGS_GUID};
    for (ZMGUID type : types) {
        ZMParameterTypeDesc *desc = Types()->GetParameterTypeDescriptionByGuid(type);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->m_TypeName.Length(), 0);
        EXPECT_TRUE(desc->m_TypeFlags & 4);
    }
    ZMFlagsDesc *controls = Types()->GetFlagsDescByType(Types()->GuidToType(ZM_VIDEOCONTROLS_FLAGS_GUID));
    ASSERT_NE(controls, nullptr);
    // Each value is a separate bit, so a choice is a sum: Speed with Pan is 2 + 32 = 34.
    EXPECT_STREQ(controls->GetDeclaration().CStr(), "Loop=1,Speed=2,Start Time=4,Gain=8,Stop Time=16,Pan=32");
}

TEST_F(VideoBlocksLibraryTest, TheExitLeavesTheSharedOperationTypes) {
    const ZMGUID shared[] = {ZM_OP_GETTEXTURE, ZM_OP_ISLOOPING, ZM_OP_GETGAIN,
                             ZM_OP_GETPAN,     ZM_OP_GETSIZE,   ZM_OP_GETLENGTH};
    const ZMGUID own[] = {{0x63d02905, 0x5ef14c19}, {0x07fe4240, 0x41f75e33}, {0x08ce0d74, 0x609376c1},
                          {0x7b174d09, 0x2f82030b}, {0x7bac2d14, 0x453e096e}, {0x00e82d7b, 0x582c04a0},
                          {0x43c321a6, 0x49dd367a}, {0x66b803c6, 0x0366129e}, {0x7bac3b94, 0x224e28ea},
                          {0x33cb15bd, 0x62016afe}, {0x29a47517, 0x28a97ffc}, {0x24db5471, 0x2c2928ca},
                          {0x447c6877, 0x0f0c1113}, {0x0b5005f1, 0x4274258e}, {0x610c6d25, 0x61765d14},
                          {0x0f1e545f, 0x30f770cb}, {0x666e300d, 0x2db81113}, {0x4ad45673, 0x0a875f3f}};
    // Checked before the exit, so that the -1 found afterwards means removed and not never
    // registered.
    for (ZMGUID guid : own)
        EXPECT_GE(Types()->OperationGuidToIndex(guid), 0);
    EXPECT_STREQ(Types()->OperationGuidToName(ZMGUID(0x4ad45673, 0x0a875f3f)), "Support Negative Speed");
    Video::ExitInstance(&Context());
    for (ZMGUID guid : own)
        EXPECT_EQ(Types()->OperationGuidToIndex(guid), -1) << guid.d1;
    // The six shared types must outlive the exit, unlike the eighteen in the other list.
    for (ZMGUID guid : shared)
        EXPECT_GE(Types()->OperationGuidToIndex(guid), 0) << guid.d1;
    for (ZMGUID type :
         {ZM_VIDEOPROPERTYKIND_GUID, ZM_VIDEOOUTPUTPROPERTIES_FLAGS_GUID, ZM_VIDEOLIVEPROPERTIES_FLAGS_GUID,
          ZM_VIDEOPROPERTIES_FLAGS_GUID, ZM_VIDEOCONTROLS_FLAGS_GUID})
        EXPECT_EQ(Types()->GuidToType(type), -1);
}

} // namespace
