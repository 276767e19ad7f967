#include "engine/persistence/file/tests/FileTestSupport.h"

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMPathManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMVariableManager.h"
#include "engine/testing/ZMTestBmpWriter.h"
#include "foundation/images/YxPixelFormat.h"
#include "platform/testing/ScratchFolder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

Bytes ReadBytes(const std::string &iPath) {
    std::ifstream in(iPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A manager whose chunk was never written.
class EmptyChunkManager : public ValueManager {
public:
    using ValueManager::ValueManager;
    ZMStateChunk *SaveData(ZMFile *iFile) override { return ZMCreateStateChunk(0, iFile); }
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override {
        gotChunk = iChunk != nullptr;
        return ValueManager::LoadData(iChunk, iFile);
    }
    BOOL gotChunk = FALSE;
};

} // namespace

class FileSaveTest : public FileFixture {
protected:
    std::string Save(const std::vector<ZMObject *> &iObjects, int iWriteMode,
                     const char *iName = "level.zmo") {
        Context()->SetFileWriteMode(iWriteMode);
        std::string path = m_Folder / iName;
        ZMFile file(Context());
        EXPECT_EQ(file.StartSave(path.c_str(), 0xFFFFFFFF), ZMERR_OK);
        for (ZMObject *object : iObjects)
            file.SaveObject(object, 0xFFFFFFFF);
        for (const std::string &included : m_Included)
            file.IncludeFile(included.c_str(), -1);
        EXPECT_EQ(file.EndSave(), ZMERR_OK);
        return path;
    }

    ScratchFolder m_Folder;
    std::vector<std::string> m_Included;
};

TEST_F(FileSaveTest, ASaveLoadsBackCompressedAndNot) {
    m_Included.push_back(m_Folder.Write("notes.txt", "included bytes"));
    for (int mode : {0, 8}) {
        SCOPED_TRACE("write mode " + std::to_string(mode));
        ValueManager *manager = new ValueManager(Context());
        manager->saved = 5;
        ZMParameterOut *a = NewOutput("a", 1);
        ZMParameterOut *b = NewOutput("b", 2);
        std::string path = Save({a, b}, mode);
        Context()->DestroyObject(a);
        Context()->DestroyObject(b);

        ZMFile file(Context());
        ZMObjectArray loaded;
        ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
        EXPECT_EQ(LoadedValue("a"), 1);
        EXPECT_EQ(LoadedValue("b"), 2);
        EXPECT_EQ(manager->loaded, 5);
        XString folder;
        Context()->GetPathManager()->GetTemporaryFolder(folder);
        std::ifstream extracted(std::string(folder.CStr()) + "/notes.txt");
        std::string text((std::istreambuf_iterator<char>(extracted)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "included bytes");
        Context()->DestroyObject(Context()->GetObjectByNameAndClass("a", ZMCID_PARAMETEROUT));
        Context()->DestroyObject(Context()->GetObjectByNameAndClass("b", ZMCID_PARAMETEROUT));
        delete manager;
    }
}

// The saved bytes read back by hand from the format's layout.
TEST_F(FileSaveTest, TheSavedBytesFollowTheLayout) {
    for (int mode : {0, 8}) {
        SCOPED_TRACE("write mode " + std::to_string(mode));
        ZMParameterOut *output = NewOutput("abcde", 3);
        Bytes bytes = ReadBytes(Save({output}, mode));
        Context()->DestroyObject(output);
        ASSERT_GE(bytes.size(), 64u);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes.data()), 8), std::string("Tarq Fi\0", 8));
        EXPECT_EQ(CompositionImage::Get(bytes, 12), 0x26052005u);
        EXPECT_EQ(CompositionImage::Get(bytes, 16), 8u);
        EXPECT_EQ(CompositionImage::Get(bytes, 24), static_cast<DWORD>(mode));
        EXPECT_EQ(CompositionImage::Get(bytes, 44), 1u);
        const DWORD headerStored = CompositionImage::Get(bytes, 28);
        const DWORD headerSize = CompositionImage::Get(bytes, 60);
        const DWORD dataStored = CompositionImage::Get(bytes, 32);
        if (mode == 0) {
            EXPECT_EQ(headerStored, headerSize);
            EXPECT_EQ(dataStored, CompositionImage::Get(bytes, 36));
        }
        ASSERT_LE(64 + headerStored + dataStored, bytes.size());
        Bytes header = headerStored == headerSize
                           ? Bytes(bytes.begin() + 64, bytes.begin() + 64 + headerSize)
                           : CompositionImage::Unpack(&bytes[64], headerStored, headerSize);
        ASSERT_EQ(header.size(), headerSize);
        // id, class, position, name length 5 + 3 bytes of padding, name.
        EXPECT_EQ(CompositionImage::Get(header, 4), static_cast<DWORD>(ZMCID_PARAMETEROUT));
        const DWORD dataSize = CompositionImage::Get(bytes, 36);
        const size_t dataStart = 64 + headerStored;
        Bytes data = dataStored == dataSize
                         ? Bytes(bytes.begin() + dataStart, bytes.begin() + dataStart + dataSize)
                         : CompositionImage::Unpack(&bytes[dataStart], dataStored, dataSize);
        ASSERT_EQ(data.size(), dataSize);
        size_t managers = 0;
        for (DWORD m = 0; m < CompositionImage::Get(bytes, 40); ++m)
            managers += 12 + CompositionImage::Get(data, managers + 8);
        // The position counts as if the file were stored plainly.
        EXPECT_EQ(CompositionImage::Get(header, 8), 64 + headerSize + managers);
        EXPECT_EQ(CompositionImage::Get(data, managers) + managers + 4, dataSize);
        EXPECT_EQ(CompositionImage::Get(header, 12), 8u);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(&header[16]), 8), std::string("abcde\0\0\0", 8));
        // No categories, then the extra values: 4 bytes, no included file.
        EXPECT_EQ(CompositionImage::Get(header, 24), 0u);
        EXPECT_EQ(CompositionImage::Get(header, 28), 4u);
        EXPECT_EQ(CompositionImage::Get(header, 32), 0u);
        Bytes zeroed = bytes;
        CompositionImage::Set(zeroed, 8, 0);
        DWORD crc = static_cast<DWORD>(adler32(1, zeroed.data(), 64 + headerStored + dataStored));
        EXPECT_EQ(CompositionImage::Get(bytes, 8), crc);
    }
}

TEST_F(FileSaveTest, ObjectsAreAddedOnceAndDynamicOnesAreRefused) {
    ZMParameterOut *output = NewOutput("once", 1);
    ZMParameterOut *dynamic = NewOutput("dynamic", 2);
    Context()->SetObjectDynamic(dynamic, TRUE);
    ZMParameterOut *referenced = NewOutput("referenced", 3);
    ZMFile file(Context());
    std::string path = m_Folder / "once.zmo";
    ASSERT_EQ(file.StartSave(path.c_str(), 0), ZMERR_OK);
    EXPECT_EQ(file.SaveObject(output, 0), ZMERR_OK);
    EXPECT_NE(file.SaveObject(output, 0), ZMERR_OK);
    EXPECT_EQ(file.SaveObject(dynamic, 0), 0x108);
    file.SaveObjectAsReference(referenced);
    EXPECT_EQ(file.SaveObject(referenced, 0), ZMERR_OK);
    EXPECT_EQ(file.GetObjectCount(), 2);
    EXPECT_EQ(file.GetObjectFileIndex(referenced->GetID()), 1);
    EXPECT_EQ(file.GetObjectFileIndex(dynamic->GetID()), -1);
    ASSERT_EQ(file.EndSave(), ZMERR_OK);
    Bytes bytes = ReadBytes(path);
    // The second entry starts after the first (16 bytes and "once").
    EXPECT_EQ(CompositionImage::Get(bytes, 64 + 20) & ZM_FILE_SHORTCUT, 0u);
}

TEST_F(FileSaveTest, StartRefusesNoNameAndUnwritableFiles) {
    ZMFile file(Context());
    EXPECT_EQ(file.StartSave(nullptr, 0), ZMERR_INVALIDFILE);
    EXPECT_FALSE(Context()->IsInSave());
    EXPECT_EQ(file.StartSave((m_Folder / "missing/folder/x.zmo").c_str(), 0), ZMERR_CANTWRITETOFILE);
    EXPECT_FALSE(Context()->IsInSave());
}

TEST_F(FileSaveTest, AnEmptySaveAndAChunkNeverWrittenReadBack) {
    EmptyChunkManager *manager = new EmptyChunkManager(Context());
    std::string path = Save({}, 0, "empty.zmo");
    Bytes bytes = ReadBytes(path);
    EXPECT_EQ(CompositionImage::Get(bytes, 44), 0u);
    EXPECT_EQ(CompositionImage::Get(bytes, 60), 12u);
    ZMFile file(Context());
    EXPECT_EQ(file.LoadFile(path.c_str(), nullptr, 0), ZMERR_OK);
    EXPECT_TRUE(manager->gotChunk);
    delete manager;
}

TEST_F(FileSaveTest, BehaviorGraphsRoundTripWithTheirReferences) {
    for (int mode : {0, 8}) {
        SCOPED_TRACE("write mode " + std::to_string(mode));
        ZMBehavior *graph = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, "script"));
        graph->UseGraph();
        graph->SetPriority(3);
        ZMBehavior *block = static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, "block"));
        ASSERT_EQ(graph->AddSubBehavior(block), ZMERR_OK);
        graph->AddInput("Start");
        block->AddInput("In");
        block->CreateInputParameter("Amount", GUID_INT);
        ZMBehaviorLink *link = static_cast<ZMBehaviorLink *>(Context()->CreateObject(ZMCID_BEHAVIORLINK));
        link->SetActivationDelay(2);
        link->SetInBehaviorIO(graph->GetInput(0));
        link->SetOutBehaviorIO(block->GetInput(0));
        graph->AddSubBehaviorLink(link);
        ZMParameterLocal *local = graph->CreateLocalParameter("count", GUID_INT);
        int value = 17;
        local->SetValue(&value);
        std::string path = Save({graph}, mode, "graph.zmo");
        Context()->DestroyObject(graph, 0xFFFFFFFF);
        for (const char *name : {"script", "block"})
            if (ZMObject *left = Context()->GetObjectByNameAndClass(name, ZMCID_BEHAVIOR))
                Context()->DestroyObject(left);

        ZMFile file(Context());
        ZMObjectArray loaded;
        ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, 0), ZMERR_OK);
        ZMBehavior *script =
            static_cast<ZMBehavior *>(Context()->GetObjectByNameAndClass("script", ZMCID_BEHAVIOR));
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(loaded.FindObjectPosition(script), 0);
        EXPECT_EQ(script->GetPriority(), 3);
        ASSERT_EQ(script->GetSubBehaviorCount(), 1);
        ZMBehavior *sub = script->GetSubBehavior(0);
        EXPECT_STREQ(sub->GetName(), "block");
        EXPECT_EQ(sub->GetParent(), script);
        ASSERT_EQ(sub->GetInputParameterCount(), 1);
        EXPECT_EQ(sub->GetInputParameter(0)->GetOwner(), sub);
        ASSERT_EQ(script->GetSubBehaviorLinkCount(), 1);
        ZMBehaviorLink *loadedLink = script->GetSubBehaviorLink(0);
        EXPECT_EQ(loadedLink->GetInBehaviorIO(), script->GetInput(0));
        EXPECT_EQ(loadedLink->GetOutBehaviorIO(), sub->GetInput(0));
        EXPECT_EQ(loadedLink->GetActivationDelay(), 2);
        ASSERT_EQ(script->GetLocalParameterCount(), 1);
        int read = 0;
        script->GetLocalParameter(0)->GetValue(&read);
        EXPECT_EQ(read, 17);
        Context()->DestroyObject(script, 0xFFFFFFFF);
        if (ZMObject *left = Context()->GetObjectByNameAndClass("block", ZMCID_BEHAVIOR))
            Context()->DestroyObject(left);
    }
}

namespace {

// A player's render context showing a 320 x 200 view of one colour; it
// notes the antialiasing each capture saw and each re-creation.
class ShowingContext : public ZMRenderContext {
public:
    explicit ShowingContext(ZMContext *iContext) : ZMRenderContext(iContext) {}
    static ShowingContext *Create(ZMContext *iContext) {
        return new (ZMAllocateObjectBlock(iContext, sizeof(ShowingContext))) ShowingContext(iContext);
    }
    void GetViewRect(YxRect &oRect) override { oRect = YxRect(0, 0, 320, 200); }
    BOOL ChangeDriver(int iDriver) override {
        m_Calls.push_back("ChangeDriver " + std::to_string(iDriver));
        return TRUE;
    }
    ZMERROR Render(ZMDWORD) override {
        m_Calls.push_back("Render");
        return ZMERR_OK;
    }
    int CopyToMemoryBuffer(const YxRect *, ZMDWORD iBuffer, YxImageDesc &oImage) override {
        int antialias = -1;
        m_Context->GetVariableManager()->GetValue("ZM2_3D/Antialias", antialias);
        m_Calls.push_back("Copy " + std::to_string(iBuffer) + " antialias " + std::to_string(antialias));
        YxPixelFormatToImageDesc(_32_ARGB8888, oImage);
        oImage.Width = 320;
        oImage.Height = 200;
        oImage.BytesPerLine = 320 * 4;
        if (oImage.Image)
            for (int i = 0; i < 320 * 200; ++i)
                reinterpret_cast<DWORD *>(oImage.Image)[i] = 0xFF336699;
        return 320 * 200 * 4;
    }
    std::vector<std::string> m_Calls;
};

DWORD DwordAt(const std::string &iBytes, size_t iOffset) {
    DWORD value = 0;
    memcpy(&value, iBytes.data() + iOffset, sizeof(value));
    return value;
}

} // namespace

// A composition saved while the player shows a picture carries a 128 x 80
// image of it, taken without antialiasing, as its last included file: the
// image bytes, then their height, width and byte count and a closing mark.
TEST_F(FileSaveTest, ASaveWhileThePlayerShowsAPictureCarriesAThumbnail) {
    ZMTestBmpWriter jpegWriter({"jpg"});
    int antialias = 0;
    Context()->GetVariableManager()->Bind("ZM2_3D/Antialias", &antialias, 0, 0, "antialiasing");
    antialias = 2;
    ShowingContext *shown = ShowingContext::Create(Context());
    ASSERT_EQ(Context()->GetPlayerRenderContext(), shown);

    std::ifstream in(Save({NewOutput("a", 1)}, 0), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BYTE mark[] = {0xA4, 0x0E, 0x80, 0x53, 0x2D, 0x7D, 0xD4, 0x65};
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string(reinterpret_cast<const char *>(mark), 8));
    const size_t trailer = bytes.size() - 20;
    EXPECT_EQ(DwordAt(bytes, trailer), 80u) << "height";
    EXPECT_EQ(DwordAt(bytes, trailer + 4), 128u) << "width";
    const DWORD imageSize = DwordAt(bytes, trailer + 8);
    ASSERT_EQ(imageSize, 14u + 40u + 128u * 80u * 4u);
    const size_t image = trailer - imageSize;
    EXPECT_EQ(bytes.substr(image, 2), "BM");
    EXPECT_EQ(DwordAt(bytes, image + 18), 128u);
    EXPECT_EQ(DwordAt(bytes, image + 22), 80u);
    EXPECT_EQ(DwordAt(bytes, image - 4), imageSize + 20) << "the included file's size";
    EXPECT_EQ(bytes.substr(image - 4 - 15, 15), "qzthumbnail.jpg");
    EXPECT_EQ(DwordAt(bytes, image - 4 - 15 - 4), 15u);
    EXPECT_EQ(shown->m_Calls, (std::vector<std::string>{"ChangeDriver -1", "Render", "Copy 1 antialias 0",
                                                        "Copy 1 antialias 0", "ChangeDriver -1", "Render"}));
    EXPECT_EQ(antialias, 2) << "the setting comes back";

    // A write mode that asks for none gets none.
    shown->m_Calls.clear();
    const size_t withThumbnail = bytes.size();
    std::ifstream plain(Save({NewOutput("b", 1)}, ZM_FILE_NOTHUMBNAIL, "plain.zmo"), std::ios::binary);
    const std::string plainBytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    EXPECT_LT(plainBytes.size() + imageSize, withThumbnail);
    EXPECT_TRUE(shown->m_Calls.empty());
    Context()->GetVariableManager()->UnBind("ZM2_3D/Antialias");
}
