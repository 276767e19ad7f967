// The engine classes scripts know by both names, with their kinds and
// bases, the members of "IntersectionDesc", and the static casts.

#include "engine/core/ZMWaveFormat.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMSprite.h"
#include "script/bindings/tests/ZSLBindingsFixture.h"
#include "script/manager/ZSLThunks.h"

#include <map>
#include <set>

namespace {

// The mask cuts a type's flags down to the three kind bits, so that other flag bits cannot disturb
// a comparison with the kind column of the tables.
constexpr ZMDWORD kKinds = ZSL_CLASS_POINTER | ZSL_CLASS_VALUE | ZSL_CLASS_ENGINE_OBJECT;

// The test render engine lets Context().CreateObject make render objects as well as core ones. The
// tests hold the registry's answers against the data files, and call the registered casts through
// CallCast.
class ZSLClassDeclarationsTest : public ZSLManagerFixtureOn<ZMTestRenderEngine> {
protected:
    // The bases each class ends with: its core row's, then its render rows'.
    std::map<std::string, std::vector<std::string>> ExpectedBases() {
        // The key is the engine name. The core file is read first, so for a class that stands in
        // both files the core bases come before the render ones, the order the registry is later
        // compared with.
        std::map<std::string, std::vector<std::string>> bases;
        for (const char *file : {"core_classes.txt", "render_classes.txt"})
            for (const auto &row : ZSLBindingRows(file)) {
                // The subscript makes an empty list for a class without bases, so a later at()
                // finds a key for any row of the two files.
                auto &list = bases[row[0]];
                // Columns from the fourth on are bases, and "-" stands for none. A base given
                // twice keeps its first place: a core row with A and a render row with A and B
                // give A, B.
                for (size_t i = 3; i < row.size(); ++i)
                    if (row[i] != "-" && std::find(list.begin(), list.end(), row[i]) == list.end())
                        list.push_back(row[i]);
            }
        return bases;
    }
    std::set<const ZSLType *> Ancestors(const ZSLType *iType) {
        // The walk keeps its own stack of types still to open. A base is pushed only when the set
        // did not hold it yet, so a base reached by two paths is opened once. The starting type is
        // not put in by itself; only bases are.
        std::set<const ZSLType *> found;
        std::vector<const ZSLType *> open = {iType};
        while (!open.empty()) {
            const ZSLType *type = open.back();
            open.pop_back();
            for (int i = 0; i < type->GetBaseTypes().Size(); ++i)
                if (found.insert(type->GetBaseTypes()[i]).second)
                    open.push_back(type->GetBaseTypes()[i]);
        }
        return found;
    }
    const ZSLFunction *CastOf(const char *iClass) {
        // Null comes back both for a missing "Cast" and for an overloaded one, so a caller that
        // gets a function knows it is the single overload.
        const ZSLOverloadSet *set =
            Registry().FindStaticMethods(Registry().FindType(iClass), XString("Cast"));
        if (!set || set->GetFunctions().Size() != 1)
            return nullptr;
        return set->GetFunctions()[0];
    }
    // Calls a class's registered cast as compiled scripts do.
    ZMObject *CallCast(const char *iClass, ZMObject *iObject) {
        const ZSLFunction *cast = CastOf(iClass);
        EXPECT_NE(cast, nullptr) << iClass;
        if (!cast)
            return nullptr;
        // The result starts as a word that is neither null nor an object of the test, so a call
        // that halts without writing it cannot pass for a cast that gave null.
        ZMDWORD result = 0xDEADBEEF;
        EXPECT_EQ(CallBound(ZSLOP_NATIVE_INT, const_cast<ZSLFunction *>(cast)->CodeWord1(), {Word(iObject)},
                            nullptr, &result),
                  ZSL_STATE_HALTED)
            << iClass;
        // The machine hands back a 32-bit word, which is widened to pointer size before it becomes
        // an address. This holds only where object addresses fit in 32 bits.
        return reinterpret_cast<ZMObject *>(uintptr_t(result));
    }
    // A method that only its class has, for the lookups through bases.
    void RegisterProbe(const char *iClass, const std::string &iName) {
        // The pointer is static so that its address stays valid after the helper returns. The
        // thunk is only something to register: the tests look the probe up and do not call it, so
        // its signature need not fit the "int" declared below.
        static const ZSLFunctionPointer kProbe = ZSLGlobalThunk<&ZMObject::Cast>();
        // A failed ASSERT leaves this helper only, not the test that called it, so the callers
        // still check the lookup for null.
        ASSERT_TRUE(manager->RegisterMethod(iClass, iName.c_str(), FALSE, &kProbe, TRUE, 0, "int")) << iName;
    }
};

TEST_F(ZSLClassDeclarationsTest, EveryClassHasBothNamesItsKindAndItsBases) {
    const auto core = ZSLBindingRows("core_classes.txt");
    const auto render = ZSLBindingRows("render_classes.txt");
    // The row counts are fixed here because the loops below would pass without checking anything
    // if a table were read as empty.
    ASSERT_EQ(core.size(), 20u);
    ASSERT_EQ(render.size(), 26u);
    // The lists are merged over both files before the loop, so a class with a row in each is
    // compared with its full list both times.
    const auto bases = ExpectedBases();
    for (const auto *rows : {&core, &render})
        for (const auto &row : *rows) {
            // A row without a script name is not checked here, but its bases have already gone
            // into the merged lists.
            if (row[1] == "-")
                continue;
            const ZSLType *type = Registry().FindType(row[0].c_str());
            ASSERT_NE(type->GetId(), 0) << row[0];
            EXPECT_EQ(Registry().FindType(row[1].c_str()), type) << row[1];
            EXPECT_STREQ(Registry().GetNativeName(type)->CStr(), row[0].c_str());
            EXPECT_EQ(type->GetFlags() & kKinds, ZSLNumber(row[2])) << row[0];
            const auto &expected = bases.at(row[0]);
            const XArray<ZSLType *> &list = type->GetBaseTypes();
            // The sizes must agree before the loop, which indexes the expected list by the
            // registry's count. The loop then compares position by position, so the order of the
            // bases counts too.
            ASSERT_EQ(list.Size(), int(expected.size())) << row[0];
            for (int i = 0; i < list.Size(); ++i)
                EXPECT_EQ(list[i], Registry().FindType(expected[size_t(i)].c_str()))
                    << row[0] << " base " << i;
        }
}

TEST_F(ZSLClassDeclarationsTest, OnlyTheSecondSceneObjectIsRefused) {
    std::vector<std::string> refused;
    // rfind with position 0 is a prefix test. The space at the end of each prefix keeps out longer
    // registration names that begin alike, and refusals of other kinds are left aside.
    for (const std::string &line : manager->GetRefusedRegistrations())
        if (line.rfind("RegisterClass ", 0) == 0 || line.rfind("RegisterBaseClasses ", 0) == 0)
            refused.push_back(line);
    EXPECT_EQ(refused, std::vector<std::string>{"RegisterClass ZMSceneObject"});
    // The size shows which declaration stood: the refused one left the type as the first had made
    // it.
    EXPECT_EQ(Registry().FindType("SceneObject")->GetSize(), int(sizeof(ZMSceneObject))) << "the core's";
}

TEST_F(ZSLClassDeclarationsTest, TypedefsAndValueClasses) {
    const ZSLType *integer = Registry().FindType("int");
    for (const char *name : {"ZMSOUNDHANDLE", "SoundHandle", "ZMSquare"}) {
        const ZSLType *type = Registry().FindType(name);
        // An unknown name gives the registry's null type and not a null pointer, so this is the
        // check that the name exists at all.
        ASSERT_NE(type, Registry().GetNullType()) << name;
        // A typedef is compared with "int" by id and not by address, so it may have a type record
        // of its own. The two sound handle names are held to one record after the loop.
        EXPECT_EQ(type->GetId(), integer->GetId()) << name;
    }
    EXPECT_EQ(Registry().FindType("ZMSOUNDHANDLE"), Registry().FindType("SoundHandle"));
    const struct {
        const char *engine, *script;
        int size;
    } values[] = {{"ZMGUID", "GUID", 8}, {"ZMWaveFormat", "WaveFormat", int(sizeof(ZMWaveFormat))}};
    for (const auto &v : values) {
        const ZSLType *type = Registry().FindType(v.engine);
        ASSERT_NE(type->GetId(), 0) << v.engine;
        EXPECT_EQ(Registry().FindType(v.script), type);
        // The masked flags must equal the value bit alone, which also rules out the pointer and
        // engine object kinds.
        EXPECT_EQ(type->GetFlags() & kKinds, ZSL_CLASS_VALUE) << v.engine;
        EXPECT_EQ(type->GetSize(), v.size) << v.engine;
    }
}

TEST_F(ZSLClassDeclarationsTest, IntersectionDescMembersSitAtTheirOffsets) {
    const auto rows = ZSLBindingRows("intersection_members.txt");
    ASSERT_EQ(rows.size(), 7u);
    const ZSLType *desc = Registry().FindType("IntersectionDesc");
    EXPECT_EQ(desc->GetMembers().Size(), 7);
    for (const auto &row : rows) {
        const ZSLMember *member = Registry().FindMember(desc, XString(row[0].c_str()));
        ASSERT_NE(member, nullptr) << row[0];
        EXPECT_EQ(member->GetOffset(), int(ZSLNumber(row[2]))) << row[0];
        // The text is cut at the first '*', so "T*" is looked up as "T". Without a star find gives
        // npos and substr keeps the whole text. Whether the member is a pointer is therefore not
        // compared.
        const std::string type = row[1].substr(0, row[1].find('*'));
        EXPECT_EQ(member->GetType().type, Registry().FindType(type.c_str())) << row[0];
    }
    std::string messages;
    // Beyond the offsets, compiled code has to write and read a member: 2.5 goes from s into
    // Distance and back out to r. The number is exact in binary, so plain equality holds.
    ASSERT_TRUE(CompileScript("void main() {\n IntersectionDesc d;\n d.Distance = s;\n r = d.Distance;\n}\n",
                              TRUE, {{"s", "float"}, {"r", "float"}}, &messages))
        << messages;
    ASSERT_EQ(RunScript({{"s", Word(2.5f)}}), ZSL_STATE_HALTED);
    EXPECT_EQ(Float(*HostWord("r")), 2.5f);
}

TEST_F(ZSLClassDeclarationsTest, EachCastIsAStaticOfItsClass) {
    const auto rows = ZSLBindingRows("casts.txt");
    ASSERT_EQ(rows.size(), 31u);
    for (const auto &row : rows) {
        // CastOf already demands a single overload. What is left is the signature: it returns the
        // class itself and takes one plain ZMObject.
        const ZSLFunction *cast = CastOf(row[0].c_str());
        ASSERT_NE(cast, nullptr) << row[0];
        EXPECT_EQ(cast->GetReturnType().type, Registry().FindType(row[0].c_str())) << row[0];
        ASSERT_EQ(cast->GetParameters().Size(), 1) << row[0];
        EXPECT_EQ(cast->GetParameters()[0]->type, Registry().FindType("ZMObject")) << row[0];
    }
}

TEST_F(ZSLClassDeclarationsTest, CastsGiveTheObjectOfTheirClassOrNull) {
    // The order matters, because the plain cases at the end pick objects by index: 0 is the target
    // camera, 3 the light, 6 the 2D entity and 7 the sprite.
    const ZM_CLASSID made[] = {ZMCID_TARGETCAMERA, ZMCID_CAMERA,   ZMCID_TARGETLIGHT, ZMCID_LIGHT,
                               ZMCID_3DOBJECT,     ZMCID_3DENTITY, ZMCID_2DENTITY,    ZMCID_SPRITE,
                               ZMCID_GROUP,        ZMCID_MATERIAL, ZMCID_TEXTURE,     ZMCID_MESH,
                               ZMCID_CURVE,        ZMCID_PLACE,    ZMCID_DATAARRAY,   ZMCID_BEHAVIOR};
    std::vector<ZMObject *> objects;
    for (ZM_CLASSID id : made) {
        ZMObject *object = Context().CreateObject(id, ("made " + std::to_string(id)).c_str());
        ASSERT_NE(object, nullptr) << id;
        objects.push_back(object);
    }
    for (const auto &row : ZSLBindingRows("casts.txt")) {
        const ZM_CLASSID id = ZM_CLASSID(ZSLNumber(row[1]));
        EXPECT_EQ(CallCast(row[0].c_str(), nullptr), nullptr) << row[0];
        for (ZMObject *object : objects) {
            // The expected answer comes from the engine's own class hierarchy, so every cast is
            // tried on all sixteen objects, most of which are not of its class, without a table of
            // pairs.
            ZMObject *expected = ZMIsChildClassOf(object, id) ? object : nullptr;
            EXPECT_EQ(CallCast(row[0].c_str(), object), expected) << row[0] << " of " << object->GetClassID();
        }
    }
    // The named cases, plainly.
    EXPECT_EQ(ZMCamera::Cast(objects[0]), objects[0]) << "a target camera is a camera";
    EXPECT_EQ(ZMCamera::Cast(objects[3]), nullptr) << "a light is not";
    EXPECT_EQ(ZMSprite::Cast(objects[6]), nullptr);
    EXPECT_EQ(ZM2dEntity::Cast(objects[7]), objects[7]);
    for (ZMObject *object : objects)
        EXPECT_EQ(ZMObject::Cast(object), object);
}

// A declaration takes its class-typed value from a static cast; the class's
// engine name is no script name for the cast, as for any expression.
TEST_F(ZSLClassDeclarationsTest, ADeclarationIsInitialisedByACastInBothModes) {
    ZMObject *sprite = Context().CreateObject(ZMCID_SPRITE, "sprite");
    ZMObject *camera = Context().CreateObject(ZMCID_CAMERA, "camera");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(camera, nullptr);
    // n gathers three facts in separate digits: 1 for the local cast, 10 for the global one, 100
    // when the cast object is still the one passed in. A sprite gives 111. For a camera both casts
    // give null, and null differs from o, so 0 is left.
    const std::string source = "Entity2D g = Entity2D.Cast(o);\n"
                               "void main() {\n Sprite s = Sprite.Cast(o);\n Entity2D e = g;\n n = 0;\n"
                               " if (s) n = 1;\n if (e) n = n + 10;\n Object back = s;\n"
                               " if (back == o) n = n + 100;\n}\n";
    for (BOOL release : {FALSE, TRUE}) {
        SCOPED_TRACE(release ? "machine code" : "word code");
        std::string messages;
        ASSERT_TRUE(CompileScript(source, release, {{"o", "Object"}, {"n", "int"}}, &messages)) << messages;
        ASSERT_EQ(RunScript({{"o", Word(sprite)}}), ZSL_STATE_HALTED);
        EXPECT_EQ(int(*HostWord("n")), 111);
        // The second run uses the same compiled script with another object. Its 0 also shows that
        // the global g is initialised anew, since a sprite left over from the first run would add
        // 10.
        ASSERT_EQ(RunScript({{"o", Word(camera)}}), ZSL_STATE_HALTED);
        EXPECT_EQ(int(*HostWord("n")), 0);
        std::string refused;
        EXPECT_FALSE(CompileScript("void main() {\n ZMSprite s = ZMSprite.Cast(o);\n}\n", release,
                                   {{"o", "Object"}}, &refused));
        EXPECT_EQ(refused, "error, 'ZMSprite' undeclared identifier\n");
    }
}

TEST_F(ZSLClassDeclarationsTest, Object3DReachesTheMethodsOfItsAncestors) {
    const ZSLType *object3d = Registry().FindType("Object3D");
    EXPECT_EQ(Registry().FindType("ZM3dObject"), object3d);
    const char *const ancestors[] = {"ZM3dEntity", "ZMRenderObject", "ZMBeObject", "ZMSceneObject",
                                     "ZMObject"};
    std::set<const ZSLType *> expected;
    for (const char *name : ancestors)
        expected.insert(Registry().FindType(name));
    // Comparing whole sets also catches an ancestor too many, not just one that is missing.
    EXPECT_EQ(Ancestors(object3d), expected);
    for (const char *name : ancestors) {
        const std::string probe = std::string("Probe") + name;
        RegisterProbe(name, probe);
        // The probe is first looked up on the class that owns it. The lookups from the derived
        // classes must then give that same overload set, by address.
        const ZSLOverloadSet *own = Registry().FindMethods(Registry().FindType(name), XString(probe.c_str()));
        ASSERT_NE(own, nullptr) << probe;
        EXPECT_EQ(Registry().FindMethods(object3d, XString(probe.c_str())), own) << probe;
        // The camera was declared with its base before that base had one.
        EXPECT_EQ(Registry().FindMethods(Registry().FindType("Camera"), XString(probe.c_str())), own)
            << probe;
    }
}

TEST_F(ZSLClassDeclarationsTest, TextureMethodsOfTheBitmapReachItsBitmap) {
    RegisterProbe("ZMBitmapData", "ProbeBitmap");
    const ZSLOverloadSet *set =
        Registry().FindMethods(Registry().FindType("BitmapData"), XString("ProbeBitmap"));
    ASSERT_NE(set, nullptr);
    // The correction is what scripts add to a texture's address to reach the part that owns the
    // method. It is negated here: if a BeObject took 100 bytes, the bitmap would begin at 100 and
    // the correction would be -100.
    const int correction =
        Registry().GetBaseOffset(const_cast<ZSLFunction *>(set->GetFunctions()[0])->CodeWord1(),
                                 Registry().FindType("Texture"), XString("ProbeBitmap"));
    EXPECT_EQ(-correction, Registry().FindType("BeObject")->GetSize());
    ZMTexture *texture = static_cast<ZMTexture *>(Context().CreateObject(ZMCID_TEXTURE, "texture"));
    ASSERT_NE(texture, nullptr);
    // The same distance is measured on a real texture in bytes, hence the char pointers. If the
    // class layout changes, this is where it departs from what the registry assumes.
    const ptrdiff_t bitmap =
        reinterpret_cast<char *>(&texture->GetBitmapData()) - reinterpret_cast<char *>(texture);
    EXPECT_EQ(bitmap, -correction) << "the bitmap lies where scripts look for it";
}

TEST_F(ZSLClassDeclarationsTest, ScriptsNameAClassByEitherName) {
    // One script declares a variable for both names of each chosen row. The counter runs on over
    // both files, so the variables p0, p1 and so on do not clash even when a class is listed
    // twice.
    std::string source = "void main() {\n";
    int i = 0;
    for (const char *file : {"core_classes.txt", "render_classes.txt"})
        for (const auto &row : ZSLBindingRows(file))
            if (row[1] != "-" && row[2] != "4")
                for (const std::string &name : {row[0], row[1]})
                    source += " " + name + " p" + std::to_string(i++) + ";\n";
    // The last lines assign a camera to an entity variable, which needs the base classes to be
    // known to the compiler and not just the names.
    source += " Camera c;\n Entity3D e;\n e = c;\n}\n";
    for (BOOL release : {FALSE, TRUE}) {
        std::string messages;
        EXPECT_TRUE(CompileScript(source, release, {}, &messages)) << messages;
    }
}

} // namespace
