// The modules' records, their readers through the plug-in manager, and what
// every reader says of itself.
#include "plugins/readers/tests/ReaderTestSupport.h"

#include <cstring>

namespace {

// Checks a fixed table of reader records against what the reader modules give. One row is the
// expected record for one index of one module, together with the flags and option count of the
// reader made for it. Three of the tests walk the table: one asks the modules directly, one goes
// through the plug-in manager by extension and type, one tries the loads that image readers do not
// offer. The other two check indexes outside the records and the option texts. No state passes
// between tests, since readers are made afresh.
struct RecordRow {
    int module; // position in ReaderModules()
    int index;
    ZMGUID guid;
    const char *extension;
    const char *description;
    const char *summary;
    int type;
    ZMDWORD flags; // of the reader made for the record
    int options;
};

// The order matters: the tests name kRecords[0] and kRecords[12] by position, the first
// composition record and the sound record for "*". A row inserted above either one shifts it, and
// those positions must then be changed too.
const RecordRow kRecords[] = {
    {0, 0, ZMGUID(0x6b013e56, 0x64ba597e), "Zco", "Zormanel Composition", "Zormanel Plugin (Compositions)", 2,
     0x47, 0},
    {0, 1, ZMGUID(0x6117625e, 0x247c3cf2), "Tmo", "Zormanel Object", "Zormanel Plugin (Object)", 2, 0x47, 0},
    {0, 2, ZMGUID(0x54cb32fd, 0x17e8715d), "Tms", "Zormanel Behaviors Graph/Script",
     "Zormanel Plugin (Behaviors Graph/Script)", 2, 0x47, 0},
    {0, 3, ZMGUID(0x28371aab, 0x6f1a4498), "Zmo", "Zormanel Player", "Zormanel Plugin (Player)", 2, 0x47, 0},
    {1, 0, ZMGUID(0x614a243f, 0x437b3343), "Bmp", "Windows Bitmap", "Windows Bitmap", 0, 15, 1},
    {1, 1, ZMGUID(0xbca97223, 0x48578bca), "Tga", "Truevision Targa", "Targa", 0, 15, 2},
    {1, 2, ZMGUID(0x585c7216, 0x33302657), "Pcx", "ZSoft PCX", "PCX", 0, 5, 2},
    {2, 0, ZMGUID(0x1c9165c2, 0x177a7391), "Tif", "Tagged-Image File Format", "TIFF", 0, 15, 1},
    {3, 0, ZMGUID(0x4ae51ac4, 0x04587d76), "Jpg", "Joint Photographic Experts Group", "JPEG", 0, 15, 3},
    {4, 0, ZMGUID(0x02d45c7b, 0x4aac16ec), "Png", "Portable Network Graphics", "PNG", 0, 15, 5},
    {5, 0, ZMGUID(0x67541bfe, 0x75e510c0), "Avi", "Win32 AVI Movie Reader", "AVI Reader", 6, 1, 0},
    {6, 0, ZMGUID(0x61abc44f, 0xe1233343), "wav", "Sound Files", "Wav Reader", 1, 5, 0},
    {6, 1, ZMGUID(0x646523ff, 0x328a1022), "*", "Sound Files", "DShow Reader", 1, 0, 0},
    {6, 2, ZMGUID(0x6dd83b2b, 0x66f744e4), "*", "Sound Files", "DShow Reader", 7, 0, 0},
};

TEST(ReaderModules, EveryRecordDescribesItsReader) {
    for (const RecordRow &row : kRecords) {
        const ReaderModule &module = ReaderModules()[row.module];
        SCOPED_TRACE(std::string(module.name) + " " + std::to_string(row.index));
        ZMPluginInfo *info = module.info(row.index);
        // An ASSERT leaves the whole test, not just this turn of the loop, so the rows after a
        // missing record go unchecked in that run.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_GUID, row.guid);
        EXPECT_STREQ(info->m_Extension.CStr(), row.extension);
        EXPECT_STREQ(info->m_Description.CStr(), row.description);
        EXPECT_STREQ(info->m_Summary.CStr(), row.summary);
        EXPECT_STREQ(info->m_Author.CStr(), "Zormanel");
        EXPECT_EQ(info->m_Version, 1u);
        EXPECT_EQ(info->m_Type, row.type);
        EXPECT_EQ(info->m_InitInstanceFct, nullptr);
        EXPECT_EQ(info->m_ExitInstanceFct, nullptr);

        ReaderPtr<ZMReader> reader(module.create(row.index));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetCapabilities(), row.flags);
        EXPECT_EQ(reader->GetOptionCount(), row.options);
        // The composition reader reports record 0, the reader of other sound
        // files record 1, whatever index made them.
        const ZMGUID reported = row.module == 0                    ? kRecords[0].guid
                                : row.module == 6 && row.index > 0 ? kRecords[12].guid
                                                                   : row.guid;
        EXPECT_EQ(reader->GetInfo()->m_GUID, reported);
    }
}

TEST(ReaderModules, OneRecordModulesGiveItForEveryIndexButOneReader) {
    for (int module : {2, 3, 4, 5}) {
        const ReaderModule &m = ReaderModules()[module];
        SCOPED_TRACE(m.name);
        // The pointers themselves are compared, so index 3 must give the very same record object
        // as index 0, not an equal copy.
        EXPECT_EQ(m.info(3), m.info(0));
        ReaderPtr<ZMReader> past(m.create(1));
        EXPECT_EQ(past != nullptr, module == 5) << "the AVI module makes a reader for any index";
    }
    // The image module has three records, 0 to 2, so 3 is the first index past them and must give
    // no reader.
    EXPECT_EQ(ImageReader::ZMGetReader(3), nullptr);
}

TEST(ReaderModules, ThePluginManagerMakesAReaderForEveryExtension) {
    ReaderPlugins plugins;
    for (const RecordRow &row : kRecords) {
        if (row.type == 7)
            continue;
        SCOPED_TRACE(row.extension);
        ReaderPtr<ZMReader> reader = plugins.Create<ZMReader>(row.extension, row.type);
        ASSERT_NE(reader, nullptr);
        // Composition readers are left out because they report record 0 whatever extension found
        // them. The "*" row is checked below, with an extension that no row names.
        if (row.module != 0 && strcmp(row.extension, "*") != 0) {
            EXPECT_EQ(reader->GetInfo()->m_GUID, row.guid);
        }
    }
    // No row has "mp3", so the lookup must fall back to the "*" record of the same type. The
    // bitmap rows have no "*" record, so the unknown "xyz" below must give nothing.
    ReaderPtr<ZMReader> fallback = plugins.Create<ZMReader>("mp3", ZM_PLUGIN_SOUND_READER);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetInfo()->m_GUID, kRecords[12].guid);
    EXPECT_EQ(plugins.Create<ZMReader>("xyz", ZM_PLUGIN_BITMAP_READER), nullptr);
}

// Streams and background loads are no image reader's: a stream load says
// it is not provided, a background load does nothing.
TEST(ReaderModules, ImageReadersLoadNeitherStreamsNorInTheBackground) {
    for (const RecordRow &row : kRecords) {
        if (row.type != ZM_PLUGIN_BITMAP_READER)
            continue;
        // The downcast relies on the type check above, which lets through bitmap rows only.
        ReaderPtr<ZMBitmapReader> reader(
            static_cast<ZMBitmapReader *>(ReaderModules()[row.module].create(row.index)));
        ASSERT_NE(reader, nullptr) << row.extension;
        EXPECT_FALSE(reader->GetCapabilities() & ZM_READER_LOADSTREAM) << row.extension;
        YxImageDesc desc;
        EXPECT_EQ(reader->LoadStream(nullptr, &desc), 7) << row.extension;
        EXPECT_EQ(reader->LoadAsync(1, 2), 0) << row.extension;
    }
}

TEST(ReaderModules, ImageReadersGiveEmptyTextsPastTheirOptions) {
    for (int i = 0; i < 3; ++i) {
        ReaderPtr<ZMReader> reader(ImageReader::ZMGetReader(i));
        const int count = reader->GetOptionCount();
        // These are the index below the first option, the first one past the last and one well
        // beyond. For Targa, with 2 options, they are -1, 2 and 7. The answer must be an empty
        // string, never null.
        for (int index : {-1, count, count + 5}) {
            const char *text = reader->GetOptionText(index);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, "");
        }
    }
    ReaderPtr<ZMReader> tga(ImageReader::ZMGetReader(1));
    // The text carries the kind of option, its name and, for an enumeration, the choices with
    // their values, so its exact spelling is part of what is checked.
    EXPECT_STREQ(tga->GetOptionText(0), "Enum:Bit Depth:16 bit=16,24 bit=24,32 bit=32,Greyscale=64");
    EXPECT_STREQ(tga->GetOptionText(1), "Boolean:Run Length Encoding");
}

} // namespace
