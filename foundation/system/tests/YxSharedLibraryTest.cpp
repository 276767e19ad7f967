/*
 * Loads a test module that alters the FPU control word, to show that YxSharedLibrary hides this
 * change while a direct load does not. The remaining tests follow the handle through load, lookup,
 * failed load, attach and release. The fixture starts each test with the engine's word and puts
 * the old one back.
 */
#include "foundation/system/YxSharedLibrary.h"

#include "foundation/system/YxOperatingSystem.h"
#include "platform/system/system.h"

#include <gtest/gtest.h>

namespace {

// The test module sets the control word to 0x0C7F when it loads.
const char *const kModule = TUNDREL_TEST_MODULE;
constexpr WORD kModulesWord = 0x0C7F;
constexpr WORD kEnginesWord = 0x037F;

typedef int (*AnswerFunction)();

class YxSharedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Saved = YxGetFPUControlWord();
        YxSetFPUControlWord(kEnginesWord);
    }
    void TearDown() override { YxSetFPUControlWord(m_Saved); }
    WORD m_Saved = 0;
};

TEST_F(YxSharedLibraryTest, TheModuleChangesTheControlWordWhenLoadedDirectly) {
    void *module = sys::LoadLibrary(kModule);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(YxGetFPUControlWord(), kModulesWord);
    YxSetFPUControlWord(kEnginesWord);
    sys::FreeLibrary(module);
}

TEST_F(YxSharedLibraryTest, LoadKeepsTheEnginesControlWord) {
    YxSharedLibrary library;
    ASSERT_NE(library.Load(kModule), nullptr);
    EXPECT_EQ(YxGetFPUControlWord(), kEnginesWord);
    library.ReleaseLibrary();
}

TEST_F(YxSharedLibraryTest, FunctionsAreFoundByName) {
    YxSharedLibrary library;
    // Looking up before a load, with an unknown name or with null yields null rather than a fault.
    EXPECT_EQ(library.GetFunctionPtr("TundrelModuleAnswer"), nullptr);
    ASSERT_NE(library.Load(kModule), nullptr);
    auto answer = reinterpret_cast<AnswerFunction>(library.GetFunctionPtr("TundrelModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.GetFunctionPtr("NoSuchFunction"), nullptr);
    EXPECT_EQ(library.GetFunctionPtr(nullptr), nullptr);
    library.ReleaseLibrary();
    EXPECT_EQ(library.GetHandle(), nullptr);
    EXPECT_EQ(library.GetFunctionPtr("TundrelModuleAnswer"), nullptr);
    library.ReleaseLibrary();
}

TEST_F(YxSharedLibraryTest, AMissingModuleLeavesNothingLoaded) {
    YxSharedLibrary library;
    ASSERT_NE(library.Load(kModule), nullptr);
    // A failed load still lets go of the module loaded before, so the handle ends up null, not
    // old.
    EXPECT_EQ(library.Load("ole32.dll"), nullptr);
    EXPECT_EQ(library.GetHandle(), nullptr);
    EXPECT_EQ(library.GetFunctionPtr("CoInitializeEx"), nullptr);
    EXPECT_EQ(library.Load(nullptr), nullptr);
}

TEST_F(YxSharedLibraryTest, AttachTakesALoadedModule) {
    void *module = sys::LoadLibrary(kModule);
    ASSERT_NE(module, nullptr);
    // The direct load has already changed the control word, so the test itself sets it back.
    YxSetFPUControlWord(kEnginesWord);
    YxSharedLibrary library;
    library.Attach(module);
    EXPECT_NE(library.GetFunctionPtr("TundrelModuleAnswer"), nullptr);
    // The test makes no sys::FreeLibrary call: the attached module is left to this release.
    library.ReleaseLibrary();
}

} // namespace
