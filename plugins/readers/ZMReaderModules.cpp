// The information records of the seven reader modules and their reader
// creation functions.
#include "plugins/readers/ZMReaderPlugins.h"
#include "plugins/readers/ZMReaders_internal.h"

namespace {

// The records are static tables built at start-up by Record, and the information functions return
// pointers straight into them, so callers share one copy and must not free it. The creation
// functions map an index to one of the reader factories and return a new object on each successful
// call. An index therefore has to mean the same thing in a module's table, in its creation
// function and in the constructor of the reader that looks up its own record.
constexpr const char *kAuthor = "Zormanel";

// Fills in what the records have in common: the author, the 1 and the two null pointers. The texts
// are string literals, so keeping pointers to them is fine.
ZMPluginInfo Record(ZMGUID iGuid, const char *iExtension, const char *iDescription, const char *iSummary,
                    int iType) {
    return {iGuid, ZMFileExtension(iExtension), iDescription, kAuthor, iSummary, 1, nullptr, iType, nullptr};
}

// The position in the table is the index callers use, so entries must not be reordered. The array
// size comes from the header's count: one entry too many does not compile, one too few leaves an
// empty record at the end.
ZMPluginInfo g_CompositionRecords[ZormanelReader::ZM_PLUGIN_COUNT] = {
    Record(ZMGUID(0x6b013e56, 0x64ba597e), "Zco", "Zormanel Composition", "Zormanel Plugin (Compositions)",
           ZM_PLUGIN_MODEL_READER),
    Record(ZMGUID(0x6117625e, 0x247c3cf2), "Tmo", "Zormanel Object", "Zormanel Plugin (Object)",
           ZM_PLUGIN_MODEL_READER),
    Record(ZMGUID(0x54cb32fd, 0x17e8715d), "Tms", "Zormanel Behaviors Graph/Script",
           "Zormanel Plugin (Behaviors Graph/Script)", ZM_PLUGIN_MODEL_READER),
    Record(ZMGUID(0x28371aab, 0x6f1a4498), "Zmo", "Zormanel Player", "Zormanel Plugin (Player)",
           ZM_PLUGIN_MODEL_READER),
};

// This order is repeated in the switch of ImageReader::ZMGetReader, and the readers rely on it
// too: the TGA reader asks for record 1 and the PCX reader for record 2.
ZMPluginInfo g_ImageRecords[ImageReader::ZM_PLUGIN_COUNT] = {
    Record(ZMGUID(0x614a243f, 0x437b3343), "Bmp", "Windows Bitmap", "Windows Bitmap",
           ZM_PLUGIN_BITMAP_READER),
    Record(ZMGUID(0xbca97223, 0x48578bca), "Tga", "Truevision Targa", "Targa", ZM_PLUGIN_BITMAP_READER),
    Record(ZMGUID(0x585c7216, 0x33302657), "Pcx", "ZSoft PCX", "PCX", ZM_PLUGIN_BITMAP_READER),
};

ZMPluginInfo g_TiffRecord = Record(ZMGUID(0x1c9165c2, 0x177a7391), "Tif", "Tagged-Image File Format", "TIFF",
                                   ZM_PLUGIN_BITMAP_READER);
ZMPluginInfo g_JpegRecord = Record(ZMGUID(0x4ae51ac4, 0x04587d76), "Jpg", "Joint Photographic Experts Group",
                                   "JPEG", ZM_PLUGIN_BITMAP_READER);
ZMPluginInfo g_PngRecord = Record(ZMGUID(0x02d45c7b, 0x4aac16ec), "Png", "Portable Network Graphics", "PNG",
                                  ZM_PLUGIN_BITMAP_READER);

// Filled once: readers made on loader threads read them too.
ZMPluginInfo g_AviRecord = Record(ZMGUID(0x67541bfe, 0x75e510c0), "Avi", "Win32 AVI Movie Reader",
                                  "AVI Reader", ZM_PLUGIN_MOVIE_READER);
// The two records with extension "*" differ in their identifier and their type, which is how the
// same reader can be listed twice.
ZMPluginInfo g_WavRecords[WavReader::ZM_PLUGIN_COUNT] = {
    Record(ZMGUID(0x61abc44f, 0xe1233343), "wav", "Sound Files", "Wav Reader", ZM_PLUGIN_SOUND_READER),
    Record(ZMGUID(0x646523ff, 0x328a1022), "*", "Sound Files", "DShow Reader", ZM_PLUGIN_SOUND_READER),
    Record(ZMGUID(0x6dd83b2b, 0x66f744e4), "*", "Sound Files", "DShow Reader", ZM_PLUGIN_EXTENSION_DLL),
};

} // namespace

namespace ZormanelReader {
ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    // The index is used unchecked; the caller must keep it from 0 to ZM_PLUGIN_COUNT - 1.
    return &g_CompositionRecords[iIndex];
}
ZMReader *ZMGetReader(int) {
    return ZMNewCompositionReader();
}
} // namespace ZormanelReader

namespace ImageReader {
ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    return &g_ImageRecords[iIndex];
}
ZMReader *ZMGetReader(int iIndex) {
    switch (iIndex) {
    case 0:
        return ZMNewBmpReader();
    case 1:
        return ZMNewTgaReader();
    case 2:
        return ZMNewPcxReader();
    // Unlike the record lookup above, creation accepts an index outside the table and answers with
    // null.
    default:
        return nullptr;
    }
}
} // namespace ImageReader

namespace TiffReader {
ZMPluginInfo *ZMGetPluginInfo(int) {
    return &g_TiffRecord;
}
ZMReader *ZMGetReader(int iIndex) {
    return iIndex == 0 ? ZMNewTiffReader() : nullptr;
}
} // namespace TiffReader

namespace JpgReader {
ZMPluginInfo *ZMGetPluginInfo(int) {
    return &g_JpegRecord;
}
ZMReader *ZMGetReader(int iIndex) {
    return iIndex == 0 ? ZMNewJpegReader() : nullptr;
}
} // namespace JpgReader

namespace PngReader {
ZMPluginInfo *ZMGetPluginInfo(int) {
    return &g_PngRecord;
}
ZMReader *ZMGetReader(int iIndex) {
    return iIndex == 0 ? ZMNewPngReader() : nullptr;
}
} // namespace PngReader

namespace AviReader {
ZMPluginInfo *ZMGetPluginInfo(int) {
    return &g_AviRecord;
}
ZMReader *ZMGetReader(int) {
    return ZMNewAviReader();
}
} // namespace AviReader

namespace WavReader {
ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    return &g_WavRecords[iIndex];
}
ZMReader *ZMGetReader(int iIndex) {
    // Indices 1 and 2 lead to the same kind of reader, as does any other value but 0.
    return iIndex == 0 ? ZMNewWavReader() : ZMNewMediaSoundReader();
}
} // namespace WavReader
