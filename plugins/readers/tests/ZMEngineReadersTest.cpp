// The engine's bitmaps and wave sounds through the reader modules
// registered with the process's plug-in manager.
#include "plugins/readers/tests/ImageTestSupport.h"

#include "engine/core/ZMBitmapData.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"
#include "engine/core/ZMWaveSound.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestEntity.h"
#include "engine/testing/ZMTestSoundManager.h"
#include "platform/fonts/fonts.h"

namespace {

// Each test fills the process-wide plug-in manager with the reader modules, builds its own
// context, and cleans the manager again at its end, so that registrations do not pile up from one
// test to the next.
class EngineReaders : public ::testing::Test {
protected:
    EngineReaders() {
        ZMPluginManager *plugins = ZMGetPluginManager();
        for (const char *category : {"Bitmap Readers", "Sound Readers", "Model Readers", "Managers",
                                     "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"})
            plugins->AddCategory(category);
        for (const ReaderModule &module : ReaderModules()) {
            // A module has one info record per index but a single create function, which is told
            // by the index which of its plug-ins to make.
            for (int i = 0; i < module.count; ++i)
                plugins->RegisterStaticPlugin(i, module.info(i), nullptr, module.create);
            plugins->RegisterStaticLibrary(module.name, module.count);
        }
        m_Registry.RegisterCoreTree();
        m_Registry.RegisterCoreObjectClasses();
        m_Context = std::make_unique<ZMTestContext>();
    }
    ~EngineReaders() override {
        // Members are destroyed after this body has run, so without the explicit reset the context
        // would still be alive while the plug-in manager is cleaned.
        m_Context.reset();
        ZMGetPluginManager()->Clean();
    }

    ScratchFolder m_Folder;
    ZMTestClassRegistry m_Registry;
    ZMTestEntityLibrary m_Entities;
    // Held by pointer so that it can be built after the registrations and dropped before the
    // manager is cleaned.
    std::unique_ptr<ZMTestContext> m_Context;
};

TEST_F(EngineReaders, BitmapsLoadImagesAndMovies) {
    const std::string source = WriteSourcePam(m_Folder);
    RunTool("convert '" + source + "' PNG32:'" + (m_Folder / "a.png") + "'");
    RunTool("convert '" + source + "' -type palette '" + (m_Folder / "b.pcx") + "'");
    // One second at 10 frames a second makes the 10 slots expected below.
    RunTool(
        "ffmpeg -v error -f lavfi -i testsrc=size=32x16:rate=10:duration=1 -c:v rawvideo -pix_fmt bgr24 '" +
        (m_Folder / "c.avi") + "'");
    ZMBitmapData bitmap(m_Context.get());
    ASSERT_TRUE(bitmap.LoadSlotImage((m_Folder / "a.png").c_str(), 0));
    ASSERT_TRUE(bitmap.LoadSlotImage((m_Folder / "b.pcx").c_str(), 1));
    // Reducing the picture to a palette may change its colours, so slot 1 is held against
    // ImageMagick's reading of the PCX and not against the source.
    const Bytes rgba = SourceRgba(), palette = MagickRgba(m_Folder / "b.pcx");
    for (int i = 0; i < kSourceWidth * kSourceHeight; ++i) {
        const unsigned char *p = &rgba[4 * i], *q = &palette[4 * i];
        // The pixel comes back as one number with alpha in the top byte, then red, green and blue.
        // Index 9 of a picture 7 wide is x 2, y 1.
        EXPECT_EQ(bitmap.GetPixel(i % kSourceWidth, i / kSourceWidth, 0),
                  ZMDWORD(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2]);
        // The mask drops the top byte: the palette image is compared by colour alone.
        EXPECT_EQ(bitmap.GetPixel(i % kSourceWidth, i / kSourceWidth, 1) & 0xFFFFFF,
                  ZMDWORD(q[0]) << 16 | q[1] << 8 | q[2]);
    }
    ZMBitmapData movie(m_Context.get());
    ASSERT_TRUE(movie.LoadMovieFile((m_Folder / "c.avi").c_str()));
    EXPECT_EQ(movie.GetSlotCount(), 10);
    EXPECT_EQ(movie.GetWidth(), 32);
}

// The pixels a reader decodes stay the reader's: the caller frees only a
// colour map it hands out.
TEST_F(EngineReaders, ImagesSaveAndLoadThroughTheBmpReader) {
    SourceImage image;
    const std::string path = m_Folder / "saved.bmp";
    ASSERT_TRUE(ZMSaveBitmap(path.c_str(), image.desc));
    EXPECT_EQ(Identify("%w %h", path), "7 5");
    std::unique_ptr<fonts::Bitmap> loaded(ZMLoadBitmapHandle(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width, kSourceWidth);
    EXPECT_EQ(loaded->height, kSourceHeight);
    const uint8_t *top = loaded->Line(0);
    // A pixel takes three bytes with red last, so the third one starts at byte 6 and its red is
    // byte 8.
    EXPECT_EQ(top[3 * 2 + 2], 80) << "red of the third pixel of the top row";
}

TEST_F(EngineReaders, AWaveSoundTakesTheWholeFile) {
    ZMTestSoundManager *manager = new ZMTestSoundManager(m_Context.get());
    const std::string path = m_Folder / "a.wav";
    RunTool("sox -n -r 22050 -c 1 -b 16 '" + path + "' synth 0.5 sine 440");
    ZMWaveSound *sound = static_cast<ZMWaveSound *>(m_Context->CreateObject(ZMCID_WAVESOUND, "sound"));
    sound->SetSoundFileName(path.c_str());
    ASSERT_EQ(sound->Recreate(TRUE), ZMERR_OK);
    // The length is in milliseconds: 0.5 s at 22050 Hz is 11025 samples.
    EXPECT_EQ(sound->GetSoundLength(), 500);
    ZMTestSoundSource *source = manager->GetTestSource(sound->GetSource());
    ASSERT_NE(source, nullptr);
    // The source must hold the 22050 bytes of samples without the WAV header, as sox extracts them
    // from the same file.
    EXPECT_EQ(source->m_Data, RunTool("sox '" + path + "' -t raw -"));
}

} // namespace
