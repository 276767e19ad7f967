#include "engine/persistence/file/tests/FileTestSupport.h"

#include "engine/core/ZMEngine.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMObjectManager.h"
#include "engine/testing/ZMTestObject.h"
#include "platform/testing/ScratchFolder.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// An object that writes down each load and post-load it receives; a test
// may also act from inside its load.
class Tracer : public ZMObject {
public:
    explicit Tracer(ZMContext *iContext) : ZMObject(iContext, nullptr) {}
    ZM_CLASSID GetClassID() const override { return s_Class; }
    ZMERROR Load(ZMStateChunk *iChunk, ZMFile *iFile) override {
        s_Log.push_back(std::string("load ") + GetName());
        if (s_OnLoad)
            s_OnLoad(this);
        return ZMObject::Load(iChunk, iFile);
    }
    void PostLoad() override { s_Log.push_back(std::string("post ") + GetName()); }

    static ZM_CLASSID Class() { return s_Class; }
    // Each test's context starts from a fresh registry.
    static void Register() {
        if (!s_Class)
            s_Class = ZMAllocateClassId();
        ZMClassRegister(s_Class, ZMCID_OBJECT, nullptr, ZMCreateObjectInstance<Tracer>,
                        ZMReleaseObjectInstance, Name, nullptr, nullptr);
    }

    static ZM_CLASSID s_Class;
    static std::vector<std::string> s_Log;
    static std::function<void(Tracer *)> s_OnLoad;

private:
    static const char *Name(ZM_CLASSID) { return "Tracer"; }
    // Keeps its blocks apart from those of smaller objects.
    char m_Room[256] = {};
};

ZM_CLASSID Tracer::s_Class = 0;
std::vector<std::string> Tracer::s_Log;
std::function<void(Tracer *)> Tracer::s_OnLoad;

} // namespace

class FileLoadObjectsTest : public FileFixture {
protected:
    FileLoadObjectsTest() {
        Tracer::Register();
        ZMRegisterCoreClasses();
        ZMUpdateClassHierarchy();
    }
    ~FileLoadObjectsTest() override {
        Tracer::s_Log.clear();
        Tracer::s_OnLoad = nullptr;
    }

    ZMObject *New(ZM_CLASSID iClass, const char *iName) { return Context()->CreateObject(iClass, iName); }

    std::string Save(const std::vector<ZMObject *> &iObjects) {
        std::string path = m_Folder / "objects.zmo";
        ZMFile file(Context());
        EXPECT_EQ(file.StartSave(path.c_str(), 0xFFFFFFFF), ZMERR_OK);
        for (ZMObject *object : iObjects)
            file.SaveObject(object, 0xFFFFFFFF);
        EXPECT_EQ(file.EndSave(), ZMERR_OK);
        for (ZMObject *object : iObjects)
            Context()->DestroyObject(object);
        return path;
    }

    std::vector<ZMObject *> Listed(ZMObjectArray &iArray) {
        std::vector<ZMObject *> listed;
        for (int i = 0; i < iArray.Size(); ++i)
            listed.push_back(Context()->GetObject(iArray.GetIdAtPosition(i)));
        return listed;
    }

    ScratchFolder m_Folder;
};

// The objects a load creates continue the context's ids and join its names;
// an existing object the load keeps is listed but neither loaded nor
// finished again, whatever the file says of it.
TEST_F(FileLoadObjectsTest, ALoadIntoAPopulatedContextFinishesOnlyWhatItLoads) {
    std::string path = Save({New(Tracer::Class(), "a"), New(ZMCID_GROUP, "g"), New(Tracer::Class(), "b")});
    ZMObject *keptTracer = New(Tracer::Class(), "a");
    ZMObject *keptGroup = New(ZMCID_GROUP, "g");
    ZMObject *other = New(ZMCID_GROUP, "b");
    const ZM_ID highest = static_cast<ZM_ID>(Context()->GetObjectsCount());

    Context()->SetAutomaticLoadMode(3, -1, -1, -1);
    ZMFile file(Context());
    ZMObjectArray loaded;
    ASSERT_EQ(file.LoadFile(path.c_str(), &loaded, ZM_FILE_RESOLVECLASHES), ZMERR_OK);

    EXPECT_EQ(Tracer::s_Log, (std::vector<std::string>{"load b", "post b"}));
    EXPECT_EQ(Listed(loaded), (std::vector<ZMObject *>{keptGroup}))
        << "the kept group is listed; tracers are not behavioral objects";
    ZMObject *b = Context()->GetObjectByNameAndClass("b", Tracer::Class());
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->GetID(), highest);
    EXPECT_EQ(Context()->GetObjectByNameAndClass("a", Tracer::Class()), keptTracer);
    EXPECT_EQ(Context()->GetObjectByNameAndClass("a", Tracer::Class(), keptTracer), nullptr);
    EXPECT_EQ(Context()->GetObjectByNameAndClass("g", ZMCID_GROUP, keptGroup), nullptr);
    EXPECT_EQ(Context()->GetObjectByNameAndClass("b", ZMCID_GROUP), other);
    EXPECT_EQ(Context()->GetObjectByName("b", other), b);
}

// An object destroyed by another's load, its id taken at once by a new
// object, is neither loaded nor finished: the entry's object is gone.
TEST_F(FileLoadObjectsTest, AnObjectDestroyedDuringTheLoadIsNotTouchedAgain) {
    std::string path = Save({New(Tracer::Class(), "first"), New(Tracer::Class(), "second")});
    ZMObject *stranger = nullptr;
    Tracer::s_OnLoad = [&](Tracer *iTracer) {
        ZMObject *second = iTracer->GetContext()->GetObjectByNameAndClass("second", Tracer::Class());
        if (strcmp(iTracer->GetName(), "first") != 0 || !second)
            return;
        const ZM_ID id = second->GetID();
        iTracer->GetContext()->DestroyObject(second, ZM_DELETION_FREEID);
        stranger = ZMTestObject::Create(iTracer->GetContext(), ZMCID_OBJECT, "stranger");
        EXPECT_EQ(stranger->GetID(), id) << "the fixture needs the id given back and taken again";
    };
    ZMFile file(Context());
    ASSERT_EQ(file.LoadFile(path.c_str(), nullptr, 0), ZMERR_OK);
    EXPECT_EQ(Tracer::s_Log, (std::vector<std::string>{"load first", "post first"}));
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(Context()->GetObject(stranger->GetID()), stranger);
}

// A load whose data block is damaged creates nothing and leaves the
// context's objects and names as they were.
TEST_F(FileLoadObjectsTest, AFailedLoadLeavesTheContextAsItWas) {
    std::string path = Save({New(Tracer::Class(), "x"), New(ZMCID_GROUP, "y")});
    ZMObject *existing = New(ZMCID_GROUP, "x");
    const int count = Context()->GetObjectsCount();
    Bytes bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 80u);
    bytes.resize(bytes.size() - 24);
    ZMFile file(Context());
    EXPECT_NE(file.LoadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, 0), ZMERR_OK);
    EXPECT_EQ(Context()->GetObjectsCount(), count);
    EXPECT_EQ(Context()->GetObjectByName("x"), existing);
    EXPECT_EQ(Context()->GetObjectByName("y"), nullptr);
    EXPECT_TRUE(Tracer::s_Log.empty());
}
