/*
 * Gives tests two ways to a reader: by extension and category through a manager filled from the
 * module table, or straight from a module's create function. In both cases a ReaderPtr owns the
 * result and lets it go through ZMReaderRelease. The table is built once and shared, while each
 * ReaderPlugins has its own manager. The tool helpers collect a command's output as bytes to
 * compare with what a reader decodes; a failed command marks the test as failed but does not stop
 * it, so callers check the size before they index the output.
 */
#pragma once
// What the reader tests share: the seven modules registered with a plug-in
// manager of their own, owning reader pointers, running the test tools
// (ImageMagick, sox, ffmpeg) and reading files.

#include "engine/core/ZMBitmapReader.h"
#include "engine/core/ZMMovieReader.h"
#include "engine/core/ZMSoundReader.h"
#include "plugins/readers/ZMReaderPlugins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

template <class T> using ReaderPtr = std::unique_ptr<T, ZMReaderRelease>;

// Both functions take the index of a plug-in within its module, from 0 to count - 1.
struct ReaderModule {
    const char *name;
    int count;
    ZMPluginInfo *(*info)(int);
    ZMReader *(*create)(int);
};

inline const std::vector<ReaderModule> &ReaderModules() {
    static const std::vector<ReaderModule> modules = {
        {"Zormanel Reader", ZormanelReader::ZM_PLUGIN_COUNT, ZormanelReader::ZMGetPluginInfo,
         ZormanelReader::ZMGetReader},
        {"Image Reader", ImageReader::ZM_PLUGIN_COUNT, ImageReader::ZMGetPluginInfo,
         ImageReader::ZMGetReader},
        {"Tiff Reader", TiffReader::ZM_PLUGIN_COUNT, TiffReader::ZMGetPluginInfo, TiffReader::ZMGetReader},
        {"JPG Reader", JpgReader::ZM_PLUGIN_COUNT, JpgReader::ZMGetPluginInfo, JpgReader::ZMGetReader},
        {"PNG Reader", PngReader::ZM_PLUGIN_COUNT, PngReader::ZMGetPluginInfo, PngReader::ZMGetReader},
        {"AVI Reader", AviReader::ZM_PLUGIN_COUNT, AviReader::ZMGetPluginInfo, AviReader::ZMGetReader},
        {"Wav Reader", WavReader::ZM_PLUGIN_COUNT, WavReader::ZMGetPluginInfo, WavReader::ZMGetReader},
    };
    return modules;
}

// A plug-in manager holding the seven modules as the player registers them.
class ReaderPlugins {
public:
    ReaderPlugins() {
        // The categories are added first, so they are there when the plug-ins register.
        for (const char *category : {"Bitmap Readers", "Sound Readers", "Model Readers", "Managers",
                                     "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"})
            m_Manager.AddCategory(category);
        for (const ReaderModule &module : ReaderModules()) {
            // Each plug-in goes in under its index within the module, and the module itself
            // follows once with their count.
            for (int i = 0; i < module.count; ++i)
                m_Manager.RegisterStaticPlugin(i, module.info(i), nullptr, module.create);
            m_Manager.RegisterStaticLibrary(module.name, module.count);
        }
    }
    ZMPluginManager &Manager() { return m_Manager; }
    // The cast is unchecked, so T must be the reader class of the category asked for. A null from
    // the manager stays a null pointer, which a test can check.
    template <class T> ReaderPtr<T> Create(const char *iExtension, int iCategory) {
        const ZMFileExtension extension(iExtension);
        return ReaderPtr<T>(static_cast<T *>(m_Manager.CreateReaderByExtension(&extension, iCategory)));
    }

private:
    ZMPluginManager m_Manager;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline Bytes ReadBytes(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string &iPath, const Bytes &iBytes) {
    std::ofstream out(iPath, std::ios::binary);
    out.write(reinterpret_cast<const char *>(iBytes.data()), static_cast<std::streamsize>(iBytes.size()));
}

// Runs a test tool's command line; its standard output, with a failure
// recorded when it does not end well.
inline Bytes RunTool(const std::string &iCommand) {
    Bytes output;
    // The tool's messages are dropped, so the result holds its standard output alone.
    FILE *pipe = popen((iCommand + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << iCommand;
        return output;
    }
    unsigned char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof(block), pipe)) > 0)
        output.insert(output.end(), block, block + n);
    // pclose waits for the command and returns its status. After a failure the bytes read so far
    // are still returned.
    if (pclose(pipe) != 0)
        ADD_FAILURE() << "failed: " << iCommand;
    return output;
}

inline std::string ToolText(const std::string &iCommand) {
    Bytes out = RunTool(iCommand);
    std::string text(out.begin(), out.end());
    // Only line ends at the end of the text go: "7 5\n" becomes "7 5", and breaks between lines
    // stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}
