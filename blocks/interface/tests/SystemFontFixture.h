#pragma once
// The system fonts of the tests: a fontconfig of their own with DejaVu Sans,
// Liberation Sans, faces without TrueType outlines ("Tundrel Plain" and one
// whose name holds "=") and the metric aliases (so that "Arial" resolves to Liberation Sans), set
// before anything reads fonts, and a block test context with the Interface
// library whose font manager lists them.

#include "BareCffFont.h"

#include "blocks/interface/InterfaceLibrary.h"
#include "blocks/interface/ZMFontManager.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "platform/testing/ScratchFolder.h"
#include "render/engine/ZMTexture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A family whose name would change the entries of an enum text.
constexpr const char *kOddFamily = "Tundrel=Odd";

class TestFontConfiguration {
public:
    TestFontConfiguration() {
        const std::string fonts = m_Folder / "fonts";
        std::filesystem::create_directories(fonts);
        std::error_code ignored;
        for (const char *file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"})
            std::filesystem::create_symlink(
                file, fonts + "/" + std::filesystem::path(file).filename().string(), ignored);
        m_Folder.Write("fonts/Plain.cff", bare_cff::Font("Tundrel Plain"));
        m_Folder.Write("fonts/Odd.cff", bare_cff::Font(kOddFamily));
        const std::string config = m_Folder.Write(
            "fonts.conf",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig>\n  <dir>" +
                fonts + "</dir>\n  <cachedir>" + (m_Folder / "cache") +
                "</cachedir>\n"
                "  <include ignore_missing=\"yes\">"
                "/usr/share/fontconfig/conf.avail/30-metric-aliases.conf</include>\n"
                "</fontconfig>\n");
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
    }

private:
    ScratchFolder m_Folder;
};

// Made before any test runs, once per test process.
inline const TestFontConfiguration g_TestFontConfiguration;

class SystemFontFixture : public ::testing::Test {
protected:
    SystemFontFixture()
        : m_Kit({.modules = {{"Interface", 2, Interface::ZMGetPluginInfo,
                              Interface::RegisterBehaviorDeclarations}}}) {
        m_Fonts = static_cast<ZMFontManager *>(Context().GetManagerByGuid(ZM_FONTMANAGER_GUID));
        m_Fonts->EnumerateSystemFonts();
    }
    ZMTestContext &Context() { return m_Kit.Context(); }
    int Face(const char *iName) { return m_Fonts->FindSystemFont(iName); }
    ZMTexture *Texture(const char *iFace, int iResolution, BOOL iExtended = FALSE, BOOL iControl = FALSE,
                       int iWeight = 400, int iSize = 0) {
        return m_Fonts->CreateSystemFontTexture(Face(iFace), iResolution, iExtended, iWeight, FALSE, FALSE,
                                                iControl, TRUE, iSize);
    }

    ZMBlockTestContext m_Kit;
    ZMFontManager *m_Fonts = nullptr;
};
