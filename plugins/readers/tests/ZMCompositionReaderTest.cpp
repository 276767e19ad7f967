// Compositions saved and loaded through the composition reader.
#include "plugins/readers/tests/ReaderTestSupport.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/persistence/file/ZMFile.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"
#include "foundation/files/YxFile.h"
#include "platform/testing/ScratchFolder.h"

namespace {

// iIndex picks the plug-in within the module; the tests here use 0 and 3.
ReaderPtr<ZMModelReader> CompositionReader(int iIndex = 0) {
    return ReaderPtr<ZMModelReader>(static_cast<ZMModelReader *>(ZormanelReader::ZMGetReader(iIndex)));
}

// Without the file library the context makes no file object: a reader that
// reaches for one answers -6.
TEST(CompositionReader, RefusesBadArgumentsBeforeMakingAFileObject) {
    // An out-of-memory result therefore marks the calls that passed the checks of arguments and
    // magic; the other results must come from those checks.
    ZMTestContext context;
    ScratchFolder folder;
    // The files differ in their first four bytes: "Tarx" is wrong in the last one, "Tarq" is the
    // magic, and "Tar" ends before a fourth.
    const std::string other = folder.Write("other.zmo", "Tarx and more");
    const std::string tarq = folder.Write("tarq.zmo", "Tarq and more");
    const std::string shortFile = folder.Write("short.zmo", "Tar");
    ZMObjectArray objects;
    auto reader = CompositionReader();
    // Serves three cases: all 8 bytes begin with the magic, the first 3 are too few for it, and 6
    // bytes from memory + 1 begin with "arq.".
    char memory[] = "Tarq....";
    // The calls run in the order listed while the array is filled, and the loop afterwards only
    // compares, so one wrong result does not hide the others.
    struct Case {
        const char *what;
        ZMERROR result;
        ZMERROR expected;
    } cases[] = {
        {"no array", reader->LoadFile(&context, tarq.c_str(), nullptr, 0, nullptr), ZMERR_INVALIDPARAMETER},
        {"another magic", reader->LoadFile(&context, other.c_str(), &objects, 0, nullptr), ZMERR_INVALIDFILE},
        {"three bytes", reader->LoadFile(&context, shortFile.c_str(), &objects, 0, nullptr),
         ZMERR_INVALIDFILE},
        {"no file", reader->LoadFile(&context, (folder / "none.zmo").c_str(), &objects, 0, nullptr),
         ZMERR_INVALIDFILE},
        {"the magic", reader->LoadFile(&context, tarq.c_str(), &objects, 0, nullptr), ZMERR_OUTOFMEMORY},
        {"memory, no array", reader->LoadMemory(&context, memory, 8, nullptr, 0, nullptr),
         ZMERR_INVALIDPARAMETER},
        {"memory of 3 bytes", reader->LoadMemory(&context, memory, 3, &objects, 0, nullptr),
         ZMERR_INVALIDPARAMETERSIZE},
        {"memory, another magic", reader->LoadMemory(&context, memory + 1, 6, &objects, 0, nullptr),
         ZMERR_INVALIDFILE},
        {"memory, the magic", reader->LoadMemory(&context, memory, 8, &objects, 0, nullptr),
         ZMERR_OUTOFMEMORY},
        {"stream, no array", reader->LoadStream(&context, nullptr, nullptr, 0, nullptr),
         ZMERR_INVALIDPARAMETER},
        {"save, no array", reader->Save(&context, (folder / "s.zmo").c_str(), nullptr, 0),
         ZMERR_INVALIDPARAMETER},
        {"save, no file object", reader->Save(&context, (folder / "s.zmo").c_str(), &objects, 0),
         ZMERR_OUTOFMEMORY},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

// Starts the file library for each test, so that the context can make file objects. The members
// are built before the constructor's body and destroyed after the destructor's, so their own
// construction and destruction happen while this fixture has the library shut down.
class CompositionRoundTrip : public ::testing::Test {
protected:
    CompositionRoundTrip() { ZMFileLibraryStartUp(); }
    ~CompositionRoundTrip() override { ZMFileLibraryShutdown(); }

    ZMTestContext *Context() { return &m_Params.Context(); }

    // The name "a" is the one TakeLoadedValue looks for. The caller destroys the output through
    // the context.
    ZMParameterOut *NewOutput(int iValue) {
        ZMParameterOut *output =
            static_cast<ZMParameterOut *>(Context()->CreateObject(ZMCID_PARAMETEROUT, "a"));
        output->SetGUID(GUID_INT);
        output->SetValue(&iValue, sizeof(iValue));
        return output;
    }

    // Saves the object with the flags; the file's path.
    std::string Save(ZMObject *iObject, ZMDWORD iFlags, const char *iName) {
        ZMObjectArray objects;
        objects.AppendObject(iObject);
        const std::string path = m_Folder / iName;
        // EXPECT and not ASSERT, since a fatal assertion cannot return from a function with a
        // result.
        EXPECT_EQ(m_Reader->Save(Context(), path.c_str(), &objects, iFlags), ZMERR_OK);
        return path;
    }

    std::string SaveValue(int iValue, const char *iName) {
        ZMParameterOut *output = NewOutput(iValue);
        const std::string path = Save(output, 0, iName);
        // With the original gone, an output named "a" found after a load can only have come from
        // the file.
        Context()->DestroyObject(output);
        return path;
    }

    // The value of the loaded output, which is then destroyed; -1 for none.
    int TakeLoadedValue() {
        // Looks in the context and not in the array that was loaded, so the load must have put the
        // object there under its name. Destroying it afterwards keeps it from being taken for the
        // result of the next load.
        ZMObject *object = Context()->GetObjectByNameAndClass("a", ZMCID_PARAMETEROUT);
        // Because -1 stands for no object, a test should not save that value.
        int value = -1;
        if (object) {
            static_cast<ZMParameterOut *>(object)->GetValue(&value, FALSE);
            Context()->DestroyObject(object);
        }
        return value;
    }

    // Declared first and so destroyed last: the context outlives the reader.
    ZMTestParameterContext m_Params;
    ScratchFolder m_Folder;
    ReaderPtr<ZMModelReader> m_Reader = CompositionReader(3);
};

TEST_F(CompositionRoundTrip, SavesWithAnyFlagsAsWithAllFlags) {
    ZMParameterOut *output = NewOutput(7);
    const Bytes all = ReadBytes(Save(output, 0xFFFFFFFF, "all.zmo"));
    // An empty file from a failed save would equal another empty one, and begin() + 4 needs at
    // least four bytes.
    ASSERT_GT(all.size(), 4u);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 4), Bytes({'T', 'a', 'r', 'q'}));
    // Each pass writes over the same file, and its bytes are read back before the next save.
    for (ZMDWORD flags : {0u, 1u, 0x10u}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(ReadBytes(Save(output, flags, "some.zmo")), all);
    }
    Context()->DestroyObject(output);
}

// Loads one saved file in three ways. Each block takes its object out of the context again, so a
// load that makes nothing yields -1 and not the 42 of the block before.
TEST_F(CompositionRoundTrip, LoadsFromFileMemoryAndStream) {
    const std::string path = SaveValue(42, "value.zmo");
    {
        ZMObjectArray loaded;
        ASSERT_EQ(m_Reader->LoadFile(Context(), path.c_str(), &loaded, 0, nullptr), ZMERR_OK);
        EXPECT_EQ(TakeLoadedValue(), 42);
    }
    {
        // The buffer is declared outside the call and lives until the value has been checked.
        Bytes bytes = ReadBytes(path);
        ZMObjectArray loaded;
        ASSERT_EQ(m_Reader->LoadMemory(Context(), bytes.data(), static_cast<int>(bytes.size()), &loaded, 0,
                                       nullptr),
                  ZMERR_OK);
        EXPECT_EQ(TakeLoadedValue(), 42);
    }
    {
        YxFile stream;
        ASSERT_TRUE(stream.Open(path.c_str(), YXFILE_READ));
        ZMObjectArray loaded;
        ASSERT_EQ(m_Reader->LoadStream(Context(), &stream, &loaded, 0, nullptr), ZMERR_OK);
        EXPECT_EQ(TakeLoadedValue(), 42);
    }
}

TEST_F(CompositionRoundTrip, TheFileObjectsErrorsComeBack) {
    Bytes damaged = ReadBytes(SaveValue(1, "damaged.zmo"));
    // Keeps the four bytes of the magic and eight more, so the data passes the reader's own check
    // and the failure has to come from further in.
    damaged.resize(12);
    ZMObjectArray loaded;
    const ZMERROR result = m_Reader->LoadMemory(Context(), damaged.data(), static_cast<int>(damaged.size()),
                                                &loaded, 0, nullptr);
    // Asks only for some error, as the exact code is the file object's affair.
    EXPECT_NE(result, ZMERR_OK);
    // The saved value was 1, so -1 shows that the failed load left no output behind in the
    // context.
    EXPECT_EQ(TakeLoadedValue(), -1);
}

} // namespace
