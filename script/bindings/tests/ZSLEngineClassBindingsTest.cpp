// The engine classes' method bindings: their registrations against the
// table written apart from the code, the defaults a script call passes (seen
// by spy entities), transformations and getters against the same C++ calls
// on a twin scene, overrides reached through a base's binding, debug shapes,
// and the end of a run on a null object.

#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMScriptSpies.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMPlace.h"
#include "script/bindings/tests/ZSLRegistrationRows.h"

#include <bit>
#include <cmath>
#include <map>

namespace {

// Two fixtures share the work: one reads the registry without running a script, the other owns a
// set of spies and compiles and runs script text. In a running test the body names its hosts, a
// type is given for each host at compile time, and the words for some of them are handed over at
// run time. Results come back through the spies' log, through addresses passed as words, or from
// the host words read after the run. Each body runs in both forms, so state that outlasts a run,
// such as the log, the console or the debug shapes, has to be cleared where a test counts it.
class ZSLEngineClassRowsTest : public ZSLRegistrationRowsFixture {};

TEST_F(ZSLEngineClassRowsTest, EveryRowIsRegisteredInItsOrderWithTheClassCounts) {
    const auto rows = ZSLBindingRows("engine_classes.txt");
    // The counts add up to 310 methods. A method added to the table for one of these classes has
    // to be counted here as well.
    const std::map<std::string, int> expected = {
        {"Entity3D", 75}, {"RenderContext", 32}, {"RenderObject", 2}, {"RenderManager", 8},
        {"Entity2D", 37}, {"Sprite", 47},        {"Animation", 29},   {"Character", 31},
        {"Light", 26},    {"Camera", 17},        {"Place", 6}};
    auto counts = CountKinds(rows);
    // The loop below looks only for the names it expects, so a class found in the table alone
    // would pass unseen without this comparison of sizes.
    ASSERT_EQ(counts.size(), expected.size());
    for (const auto &[name, count] : expected)
        EXPECT_EQ(counts[name]["method"], count) << name;
    ExpectRegisteredInOrder(rows);
    ExpectMethodCounts(rows);
}

// The default a registration stored, argument by argument: the registry
// keeps every default as a float.
struct DefaultCase {
    const char *className;
    // Name and argument count together pick the overload: StopSecondaryAnimation is listed with
    // two arguments and with three, and its second argument has another default in each.
    const char *method;
    int arguments;
    // Counts from zero: index 4 of RegisterSphere's five arguments is the last one.
    int index;
    // Whole numbers as small as these are exact in a float, so the comparison with the stored
    // value needs no tolerance.
    float value;
};

TEST_F(ZSLEngineClassRowsTest, DefaultsTakeTheirValuesWhenRegistered) {
    const DefaultCase cases[] = {
        // No script enumeration names it: 0.
        {"Entity3D", "Render", 2, 1, 0},
        {"Entity3D", "RayIntersection", 5, 4, 0},
        {"Entity3D", "GetScale", 2, 1, 1},
        {"Entity3D", "SetQuaternion", 4, 3, 0},
        {"RenderContext", "GetPixelFormat", 3, 0, 0},
        {"RenderContext", "GetPixelFormat", 3, 2, 0},
        {"RenderContext", "RectPick", 3, 2, 1},
        {"RenderManager", "RegisterSphere", 5, 4, 32},
        {"RenderManager", "RegisterSphere", 5, 2, 0.0f},
        {"Character", "PlaySecondaryAnimation", 5, 1, 0.0f},
        {"Character", "PlaySecondaryAnimation", 5, 2, 4},
        {"Character", "PlaySecondaryAnimation", 5, 3, 5.0f},
        {"Character", "PlaySecondaryAnimation", 5, 4, 0},
        {"Character", "StopSecondaryAnimation", 2, 1, 5.0f},
        {"Character", "StopSecondaryAnimation", 3, 1, 0},
        {"Character", "StopSecondaryAnimation", 3, 2, 5.0f},
        {"Animation", "LinkToFrameRate", 2, 1, 30.0f},
        {"Animation", "CreateTransition", 5, 3, 6.0f},
        {"Light", "SetLightPower", 1, 0, 1.0f},
        {"Sprite", "LockSurfacePtr", 1, 0, -1},
        {"Sprite", "Create", 4, 2, 32},
        {"Sprite", "LoadMovie", 4, 3, 16},
    };
    // Each case walks from class to overload set to function to parameter. The two pointer checks
    // stop the test at the first name or argument count that is not found, since the next step
    // would read through null.
    for (const DefaultCase &c : cases) {
        const ZSLOverloadSet *set =
            Registry().FindMethods(Registry().FindType(c.className), XString(c.method));
        ASSERT_NE(set, nullptr) << c.method;
        const ZSLFunction *found = nullptr;
        // The search does not stop at the first match: if two overloads had the same argument
        // count, the later one in the set would be examined.
        for (int i = 0; i < set->GetFunctions().Size(); ++i)
            if (set->GetFunctions()[i]->GetParameters().Size() == c.arguments)
                found = set->GetFunctions()[i];
        ASSERT_NE(found, nullptr) << c.method;
        const ZSLQualifiedType &parameter = *found->GetParameters()[c.index];
        // Several cases expect 0, which by itself could not tell a stored default of zero from a
        // parameter that has none. The flag settles that first.
        EXPECT_NE(parameter.flags & ZSL_QUAL_HAS_DEFAULT, 0u) << c.method << " " << c.index;
        // The field holds the bits of the float, not its number. A default of 32 is stored as
        // 0x42000000, which an ordinary conversion would turn into 1107296256.
        EXPECT_EQ(std::bit_cast<float>(parameter.extra), c.value) << c.method << " " << c.index;
    }
}

// The spies are members and the context belongs to the base. Members are built after the base and
// destroyed before it, so the context is there for the spies' whole life.
class ZSLEngineClassCallsTest : public ZSLManagerFixtureOn<ZMRecordingRenderContext> {
protected:
    ZSLEngineClassCallsTest() {
        // Tests that end by expecting an empty console must see only what their own runs print,
        // not what setting up the context may have left there.
        Context().ClearConsole();
        // Off the origin, so that a position relative to the reference entity differs from the
        // same position in the world.
        m_Reference.SetPosition(5.0f, 0.0f, 0.0f);
    }
    // Compiles the statements after a prelude of vectors, in both forms,
    // and runs them with the hosts given.
    void Run(const std::string &iBody, const std::vector<std::pair<std::string, std::string>> &iHosts,
             const std::vector<std::pair<std::string, ZMDWORD>> &iWords, BOOL iRelease,
             ZMDWORD iState = ZSL_STATE_HALTED) {
        // The names v and w are taken by the prelude, so a body must not declare them again. The
        // body starts on the fourth line of the source, which matters when reading a line number
        // in a compiler message.
        const std::string source =
            "void main() {\n Vector v(1.0, 2.0, 3.0);\n Vector w(0.0, 1.0, 0.0);\n" + iBody + "\n}\n";
        std::string messages;
        // A failed assertion here leaves Run only, not the test that called it. The caller goes on
        // to its own checks, so these must hold up when nothing has run.
        ASSERT_TRUE(CompileScript(source, iRelease, iHosts, &messages)) << messages << iBody;
        // The default state is that of a script that reached its end. A test of a run that is
        // meant to fail passes the state it expects instead.
        EXPECT_EQ(RunScript(iWords), iState) << iBody;
    }
    // The animations the runs merge refer to the spies, which go before the
    // context: the merged ones go first.
    ~ZSLEngineClassCallsTest() override {
        // The list is a reference into the context, so its entries are copied before the first one
        // is destroyed. Destroying while walking the list itself could change its size and order
        // under the loop.
        const XObjectPointerArray &merged = Context().GetObjectListByType(ZMCID_KEYEDANIMATION, TRUE);
        std::vector<ZMObject *> doomed;
        for (int i = 0; i < merged.Size(); ++i)
            doomed.push_back(merged[i]);
        for (ZMObject *animation : doomed)
            Context().DestroyObject(animation);
    }
    // Used by the member initializers below, which can call it because the base with its context
    // is already complete when they run.
    ZMContext *Made() { return &Context(); }
    ZM2_3D::ZMRenderContext *RenderContext() { return m_Parameters.RenderContext(); }

    // Declared ahead of the spies that keep its address: it is built before the first of them and
    // destroyed after the last.
    ZMSpyLog m_Log;
    // The name given to a spy is what the log prints when the entity is passed as an argument: r
    // appears as ref, and a missing entity as null.
    ZMSpy3dEntity m_Entity{Made(), "spy", &m_Log};
    ZMSpy3dEntity m_Reference{Made(), "ref", &m_Log};
    ZMSpy2dEntity m_2d{Made(), "spy2d", &m_Log};
    ZMSpyAnimation m_Animation{Made(), "anim", &m_Log};
    // A second animation with its own name makes the order of arguments visible:
    // CreateTransition(anim, other, 2, 6, 0) would read differently if the two were exchanged.
    ZMSpyAnimation m_Other{Made(), "other", &m_Log};
    ZMSpyCharacter m_Character{Made(), "hero", &m_Log};
    ZMSpyLight m_Light{Made(), "lamp", &m_Log};
};

struct SpyCase {
    // Statements placed after the prelude, free to use v, w and the hosts listed in the test.
    const char *script;
    // A vector is logged with spaces and separate numbers with commas. So SetPosition(1 2 3, null,
    // 0) shows that the vector overload was reached, and SetPosition(1, 2, 3, null, 0) the one
    // with three numbers. Objects without a name to print appear as p.
    const char *logged;
};

TEST_F(ZSLEngineClassCallsTest, ACallWithoutItsOptionalArgumentsPassesTheirDefaults) {
    // Whatever the logged text has beyond the script's own arguments came from the defaults. For
    // example, PlaySecondaryAnimation(a) logs 0, 4, 5, 0 after the animation, the same four values
    // the registry test finds at indices 1 to 4.
    const SpyCase cases[] = {
        {"e.SetPosition(v);", "SetPosition(1 2 3, null, 0)"},
        {"e.SetPosition(1.0, 2.0, 3.0);", "SetPosition(1, 2, 3, null, 0)"},
        {"e.SetPosition(v, r, 1);", "SetPosition(1 2 3, ref, 1)"},
        {"e.Translate(v);", "Translate(1 2 3, null, 0)"},
        {"e.Translate(1.0, 2.0, 3.0, r);", "Translate(1, 2, 3, ref, 0)"},
        {"e.Rotate(w, 0.5);", "Rotate(0 1 0, 0.5, null, 0)"},
        {"e.Rotate(0.0, 1.0, 0.0, 0.5);", "Rotate(0, 1, 0, 0.5, null, 0)"},
        {"e.AddScale(v);", "AddScale(1 2 3, 0, 1)"},
        {"e.AddScale(1.0, 2.0, 3.0);", "AddScale(1, 2, 3, 0, 1)"},
        {"e.SetScale(v);", "SetScale(1 2 3, 0, 1)"},
        {"e.SetScale(1.0, 2.0, 3.0, 1);", "SetScale(1, 2, 3, 1, 1)"},
        {"e.GetScale(v);", "GetScale(1)"},
        {"e.GetPosition(v);", "GetPosition(null)"},
        {"e.LookAt(v);", "LookAt(1 2 3, null, 0)"},
        {"e.SetOrientation(v, w);", "SetOrientation(1 2 3, 0 1 0, null, null, 0)"},
        {"Quaternion q;\n e.SetQuaternion(q, r);", "SetQuaternion(0 0 0 1, ref, 0, 0)"},
        {"e.SetParent(r);", "SetParent(ref, 1)"},
        {"e.CheckIfSameKindOfHierarchy(r);", "CheckIfSameKindOfHierarchy(ref, 0)"},
        {"e.SetPickable();", "SetPickable(1)"},
        {"e.IgnoreAnimations();", "IgnoreAnimations(1)"},
        {"e.SetRenderAsTransparent();", "SetRenderAsTransparent(1)"},
        {"e.IsInViewFrustrum(rc);", "IsInViewFrustrum(p, 0)"},
        {"IntersectionDesc d;\n e.RayIntersection(v, w, d);", "RayIntersection(1 2 3, 0 1 0, p, null, 0)"},
        {"e.Render(rc);", "Render(p, 0)"},
        {"e.ChangeReferential();", "ChangeReferential(null)"},
        {"e.GetBoundingBox();", "GetBoundingBox(0)"},
        {"e.GetHierarchicalBox();", "GetHierarchicalBox(0)"},
        {"Vector2D p(1.0, 2.0);\n d.SetPosition(p);", "SetPosition(1 2, 0, 0, null)"},
        {"Vector2D p;\n d.GetPosition(p);", "GetPosition(0, null)"},
        {"Vector2D p(3.0, 4.0);\n d.SetSize(p);", "SetSize(3 4, 0, 0)"},
        {"Vector2D p;\n d.GetSize(p);", "GetSize(0)"},
        {"Rect q(1.0, 2.0, 3.0, 4.0);\n d.SetRect(q);", "SetRect(1 2 3 4, 0)"},
        {"d.SetClipToParent();", "SetClipToParent(1)"},
        {"d.UseSourceRect();", "UseSourceRect(1)"},
        {"d.SetPickable();", "SetPickable(1)"},
        {"d.SetBackground();", "SetBackground(1)"},
        {"d.EnableRatioOffset();", "EnableRatioOffset(1)"},
        {"d.SetHomogeneousCoordinates();", "SetHomogeneousCoordinates(1)"},
        {"d.EnableClipToCamera();", "EnableClipToCamera(1)"},
        {"d.ModifyFlags(6);", "ModifyFlags(6, 0)"},
        {"a.LinkToFrameRate(1);", "LinkToFrameRate(1, 30)"},
        {"a.SetCanBeInterrupt();", "SetCanBeInterrupt(1)"},
        {"a.SetCharacterOrientation();", "SetCharacterOrientation(1)"},
        {"a.CreateMergedAnimation(b);", "CreateMergedAnimation(other, 0)"},
        {"a.CreateTransition(a, b, 2);", "CreateTransition(anim, other, 2, 6, 0)"},
        {"c.SetNextActiveAnimation(a, 1);", "SetNextActiveAnimation(anim, 1, 0)"},
        {"c.ProcessAnimation();", "ProcessAnimation(1)"},
        {"c.SetAutomaticProcess();", "SetAutomaticProcess(1)"},
        {"c.PlaySecondaryAnimation(a);", "PlaySecondaryAnimation(anim, 0, 4, 5, 0)"},
        // With the animation alone both forms fit: the default of the
        // form without the switch is the registry's (above).
        {"c.StopSecondaryAnimation(a, 2.5);", "StopSecondaryAnimation(anim, 2.5)"},
        {"c.StopSecondaryAnimation(a, true);", "StopSecondaryAnimation(anim, 1, 5)"},
        {"l.SetLightPower();", "SetLightPower(1)"},
    };
    // Every script is compiled with all the hosts, whichever it uses. A local of the same name
    // takes precedence: the RayIntersection case declares its own d, although d is also the host
    // for the 2D entity.
    const std::vector<std::pair<std::string, std::string>> hosts = {
        {"e", "Entity3D"},  {"r", "Entity3D"},  {"d", "Entity2D"}, {"a", "Animation"},
        {"b", "Animation"}, {"c", "Character"}, {"l", "Light"},    {"rc", "RenderContext"}};
    // The names must match those in the host list, and each word must be the address of an object
    // of the type declared there, because the script calls methods straight on it.
    const std::vector<std::pair<std::string, ZMDWORD>> words = {
        {"e", Word(&m_Entity)},    {"r", Word(&m_Reference)},    {"d", Word(&m_2d)},
        {"a", Word(&m_Animation)}, {"b", Word(&m_Other)},        {"c", Word(&m_Character)},
        {"l", Word(&m_Light)},     {"rc", Word(RenderContext())}};
    for (const SpyCase &c : cases)
        for (BOOL release : {FALSE, TRUE}) {
            // Only the first entry is compared, so entries left by the previous run, or by setting
            // up the spies, would be taken for this one's.
            m_Log.clear();
            Run(c.script, hosts, words, release);
            // Reading the front of an empty log is undefined. This also stops the test when the
            // script did not compile or never reached the spy.
            ASSERT_FALSE(m_Log.empty()) << c.script;
            // If a call leads on to further logged calls, their entries come later and are not
            // compared.
            EXPECT_EQ(m_Log.front(), c.logged) << c.script << (release ? " (machine code)" : "");
        }
    // Checked once after all the cases: a message printed by any of the runs, in either form,
    // would still be there.
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

// The animation alone fits both forms exactly, each with its defaults: the
// call resolution finds them equal, as C++ would.
TEST_F(ZSLEngineClassCallsTest, TheAnimationAloneLeavesBothStopFormsEqual) {
    for (BOOL release : {FALSE, TRUE}) {
        std::string messages;
        // Compilation is expected to fail, so there is no run and the hosts need types but no
        // words.
        EXPECT_FALSE(CompileScript("void main() {\n c.StopSecondaryAnimation(a);\n}\n", release,
                                   {{"a", "Animation"}, {"c", "Character"}}, &messages));
        // The whole text is compared, so the ambiguity has to be the one and only message.
        EXPECT_EQ(messages, "error, ambiguous call to overloaded method 'StopSecondaryAnimation'\n");
    }
}

// Two scenes of the same entities: one moved by a script, one by the same
// C++ calls.
struct TwinScene {
    // The context creates these objects and the struct has no destructor, so they stay in the
    // context when a scene goes out of scope. The scenes of the second pass therefore live beside
    // those of the first.
    ZM3dEntity *parent, *child;
    ZMCamera *camera;
    ZMTargetCamera *targetCamera;
    ZM3dEntity *target;
    ZMLight *light;
    ZMPlace *room, *hall;
    ZM3dEntity *door;

    TwinScene(ZMContext &iContext, const std::string &iName) {
        // The scene's name is put in front of each object's, which gives names such as "word
        // parent" and "word twin parent" in one context.
        auto make = [&](ZM_CLASSID iClass, const char *iWhat) {
            return iContext.CreateObject(iClass, (iName + iWhat).c_str());
        };
        // These casts are unchecked: the class id passed to make has to agree with the pointer
        // type it is cast to.
        parent = static_cast<ZM3dEntity *>(make(ZMCID_3DENTITY, "parent"));
        child = static_cast<ZM3dEntity *>(make(ZMCID_3DENTITY, "child"));
        camera = static_cast<ZMCamera *>(make(ZMCID_CAMERA, "camera"));
        targetCamera = static_cast<ZMTargetCamera *>(make(ZMCID_TARGETCAMERA, "target camera"));
        target = static_cast<ZM3dEntity *>(make(ZMCID_3DENTITY, "target"));
        light = static_cast<ZMLight *>(make(ZMCID_LIGHT, "light"));
        room = static_cast<ZMPlace *>(make(ZMCID_PLACE, "room"));
        hall = static_cast<ZMPlace *>(make(ZMCID_PLACE, "hall"));
        door = static_cast<ZM3dEntity *>(make(ZMCID_3DENTITY, "door"));
        // With a parent in place, the child's position relative to the parent and its position in
        // the world are two different results, and the script asks for both.
        child->SetParent(parent);
        targetCamera->SetTarget(target);
        // The portal flag is added to the flags the door already has instead of replacing them.
        door->SetFlags(door->GetFlags() | ZM_3DENTITY_PORTAL);
    }
    std::vector<std::pair<std::string, ZMDWORD>> Words() const {
        // A script word is a ZMDWORD, so an address survives this conversion only if it fits in
        // one.
        auto word = [](const void *p) { return ZMDWORD(reinterpret_cast<uintptr_t>(p)); };
        // The target is left out on purpose of the lookup: the script can get it only from
        // tc.GetTarget(), whose result is then compared with the pointer kept here.
        return {{"p", word(parent)}, {"k", word(child)},   {"cam", word(camera)}, {"tc", word(targetCamera)},
                {"l", word(light)},  {"room", word(room)}, {"hall", word(hall)},  {"door", word(door)}};
    }
};

TEST_F(ZSLEngineClassCallsTest, ScriptTransformationsAndGettersMatchTheSameCppCalls) {
    // The order of these steps matters. The child moves relative to a parent that has already been
    // placed and turned, and the camera is then placed relative to the child. The C++ calls below
    // must keep the same sequence, or the matrices will differ.
    const std::string body = R"( p.SetPosition(1.0, 2.0, 3.0);
 p.Rotate(w, 0.7);
 k.Translate(v, p);
 k.SetScale(2.0, 0.5, 2.0);
 p.AddScale(v, true);
 Vector up(0.0, 0.0, 1.0);
 k.SetOrientation(w, up);
 cam.SetFov(0.9);
 cam.SetPosition(v, k);
 cam.LookAt(w, p, true);
 l.SetLightPower(0.5);
 l.SetRange(40.0);
 room.AddPortal(hall, door);
 k.GetPosition(o0);
 k.GetPosition(o1, p);
 k.Transform(o2, v, p);
 k.GetScale(o3, false);
 m0 = k.GetWorldMatrix();
 m1 = cam.GetInverseWorldMatrix();
 f0 = cam.GetFov();
 f1 = l.GetRange();
 n0 = room.GetPortalCount();
 t = tc.GetTarget();
 h = room.GetPortal(0, portal);
)";
    for (BOOL release : {FALSE, TRUE}) {
        TwinScene scripted(Context(), release ? "machine " : "word ");
        TwinScene twin(Context(), release ? "machine twin " : "word twin ");
        // Vectors and matrices are handed over by address, so the script writes its results
        // directly into these locals.
        YxVector out[4];
        YxMatrix matrices[2];
        auto words = scripted.Words();
        for (int i = 0; i < 4; ++i)
            words.push_back({"o" + std::to_string(i), Word(&out[i])});
        words.push_back({"m0", Word(&matrices[0])});
        words.push_back({"m1", Word(&matrices[1])});
        // f0, f1, n0, t, h and portal have a type here but no word: the script assigns them, and
        // the test reads them back from the host words. The host tc is declared as a plain Camera
        // although its object is a target camera.
        auto hosts = std::vector<std::pair<std::string, std::string>>{
            {"p", "Entity3D"}, {"k", "Entity3D"}, {"cam", "Camera"}, {"tc", "Camera"},
            {"l", "Light"},    {"room", "Place"}, {"hall", "Place"}, {"door", "Entity3D"},
            {"o0", "Vector"},  {"o1", "Vector"},  {"o2", "Vector"},  {"o3", "Vector"},
            {"m0", "Matrix"},  {"m1", "Matrix"},  {"f0", "float"},   {"f1", "float"},
            {"n0", "int"},     {"t", "Entity3D"}, {"h", "Place"},    {"portal", "Entity3D"}};
        Run(body, hosts, words, release);

        // The same numbers as the script's v, w and up.
        const YxVector v(1.0f, 2.0f, 3.0f), w(0.0f, 1.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
        twin.parent->SetPosition(1.0f, 2.0f, 3.0f);
        twin.parent->Rotate(&w, 0.7f);
        twin.child->Translate(&v, twin.parent);
        twin.child->SetScale(2.0f, 0.5f, 2.0f);
        twin.parent->AddScale(&v, TRUE);
        twin.child->SetOrientation(&w, &up);
        twin.camera->SetFov(0.9f);
        twin.camera->SetPosition(&v, twin.child);
        twin.camera->LookAt(&w, twin.parent, TRUE);
        twin.light->SetLightPower(0.5f);
        twin.light->SetRange(40.0f);
        twin.room->AddPortal(twin.hall, twin.door);
        YxVector expected[4];
        twin.child->GetPosition(&expected[0]);
        twin.child->GetPosition(&expected[1], twin.parent);
        twin.child->Transform(&expected[2], &v, twin.parent);
        twin.child->GetScale(&expected[3], FALSE);

        // Exact equality is right here, since both sides should have gone through the same engine
        // code with the same floats.
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(out[i][c], expected[i][c]) << "o" << i << "[" << c << "]";
        // Matrices are compared by their bytes, which is stricter than comparing numbers: 0.0 and
        // -0.0 would count as different.
        EXPECT_EQ(memcmp(&matrices[0], &twin.child->GetWorldMatrix(), sizeof(YxMatrix)), 0);
        EXPECT_EQ(memcmp(&matrices[1], &twin.camera->GetInverseWorldMatrix(), sizeof(YxMatrix)), 0);
        // The moved objects themselves are compared too, which covers changes that none of the
        // script's getters returned.
        EXPECT_EQ(
            memcmp(&scripted.parent->GetWorldMatrix(), &twin.parent->GetWorldMatrix(), sizeof(YxMatrix)), 0);
        EXPECT_EQ(
            memcmp(&scripted.camera->GetWorldMatrix(), &twin.camera->GetWorldMatrix(), sizeof(YxMatrix)), 0);
        EXPECT_EQ(Float(*HostWord("f0")), twin.camera->GetFov());
        EXPECT_EQ(Float(*HostWord("f1")), twin.light->GetRange());
        // The script sets the power but never reads it, so it is read from the object.
        EXPECT_EQ(scripted.light->GetLightPower(), 0.5f);
        EXPECT_EQ(int(*HostWord("n0")), twin.room->GetPortalCount());
        // Equal counts alone would also be reached if neither scene had gained a portal.
        EXPECT_EQ(twin.room->GetPortalCount(), 1);
        // The target camera's own GetTarget, through the camera's binding.
        EXPECT_EQ(*HostWord("t"), Word(scripted.target));
        // Objects are compared with those of the scripted scene, because the twin's are different
        // objects at other addresses.
        EXPECT_EQ(*HostWord("h"), Word(scripted.hall));
        EXPECT_EQ(*HostWord("portal"), Word(scripted.door)) << "the portal comes back through the pointer";
    }
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

TEST_F(ZSLEngineClassCallsTest, DebugShapesQueuedByAScriptEqualThoseOfCpp) {
    ZMRenderManager *manager = m_Parameters.Manager();
    // The first sphere and the box stop at the colour and leave the rest to the registered
    // defaults, while the second sphere gives every argument.
    const std::string body = R"( rm.RegisterSphere(s, 0xFF00FF00);
 rm.RegisterSphere(s, 0xFF0000FF, 3.0, m, 8);
 rm.RegisterAABB(b, 0xFFFFFFFF);
 rm.RegisterPoint(v, 0x80808080, 2.0);
 Rect r(1.0, 2.0, 30.0, 40.0);
 rm.RegisterRectangle(r, 0xFF102030);
 rm.RegisterParabolic(v, w, v, 2.0, 12, 0xFF00FFFF);
)";
    YxMatrix transform;
    transform.SetIdentity();
    // One element away from identity, so a sphere queued with this matrix can be told from one
    // whose matrix was ignored.
    transform[3][0] = 7.0f;
    for (BOOL release : {FALSE, TRUE}) {
        // The draw state is handed out as const, hence the cast. Without the reset, the shapes of
        // the first pass would still be queued in the second, which would count four spheres where
        // two are expected.
        const_cast<ZMDebugDrawState &>(manager->GetDebugDrawState()).Reset();
        const YxVector v(1.0f, 2.0f, 3.0f), w(0.0f, 1.0f, 0.0f);
        YxSphere sphere(v, 2.0f);
        YxBbox box(w, v);
        Run(body, {{"rm", "RenderManager"}, {"m", "Matrix"}, {"s", "Sphere"}, {"b", "Bbox"}},
            {{"rm", Word(manager)}, {"m", Word(&transform)}, {"s", Word(&sphere)}, {"b", Word(&box)}},
            release);
        // A new manager for each pass starts with empty lists, so it needs no reset.
        ZMRenderManager twin(&Context());
        // Arguments are left out exactly where the script leaves them out. C++ fills them from the
        // method's declaration and the script from the registration, so equal shapes also mean
        // equal defaults.
        twin.RegisterSphere(YxSphere(v, 2.0f), 0xFF00FF00);
        twin.RegisterSphere(YxSphere(v, 2.0f), 0xFF0000FF, 3.0f, &transform, 8);
        twin.RegisterAABB(YxBbox(w, v), 0xFFFFFFFF);
        twin.RegisterPoint(v, 0x80808080, 2.0f);
        twin.RegisterRectangle(YxRect(1.0f, 2.0f, 30.0f, 40.0f), 0xFF102030);
        twin.RegisterParabolic(v, w, v, 2.0f, 12, 0xFF00FFFF);
        const ZMDebugDrawState &got = manager->GetDebugDrawState(), &want = twin.GetDebugDrawState();
        // The sizes are compared first, which keeps the index valid for both lists. The entries
        // must then match byte for byte and in the order they were queued.
        auto same = [](const auto &a, const auto &b) {
            if (a.Size() != b.Size())
                return false;
            for (int i = 0; i < a.Size(); ++i)
                if (memcmp(&a[i], &b[i], sizeof(a[i])) != 0)
                    return false;
            return true;
        };
        // Equal lists could both be empty. The count rules that out and makes the access to the
        // first sphere valid.
        ASSERT_EQ(got.Spheres.Size(), 2);
        EXPECT_EQ(got.Spheres[0].Shape.Subdivisions, 32);
        EXPECT_TRUE(same(got.Spheres, want.Spheres));
        EXPECT_TRUE(same(got.Boxes, want.Boxes));
        EXPECT_TRUE(same(got.Points, want.Points));
        EXPECT_TRUE(same(got.Rectangles, want.Rectangles));
        EXPECT_TRUE(same(got.Trajectories, want.Trajectories));
    }
}

TEST_F(ZSLEngineClassCallsTest, RenderContextCallsReachTheirOperations) {
    ZM2_3D::ZMRenderContext *context = RenderContext();
    // The ambient light is set through both overloads, three numbers and one packed colour, and
    // read after each, so that n0 and n1 keep the two results apart.
    const std::string body = R"( rc.SetAmbientLight(0.5, 0.25, 1.0);
 n0 = rc.GetAmbientLight();
 rc.SetAmbientLight(0xFF112233);
 n1 = rc.GetAmbientLight();
 n2 = rc.GetPixelFormat();
 n3 = rc.GetWidth();
 rc.SetFogStart(3.0);
 f0 = rc.GetFogStart();
 e = rc.Pick(10, 10, d);
 Vector2D q(20.0, 20.0);
 d2 = rc.Pick2D(q);
)";
    for (BOOL release : {FALSE, TRUE}) {
        Run(body,
            {{"rc", "RenderContext"},
             {"n0", "int"},
             {"n1", "int"},
             {"n2", "int"},
             {"n3", "int"},
             {"f0", "float"},
             {"e", "RenderObject"},
             {"d", "IntersectionDesc"},
             {"d2", "Entity2D"}},
            {{"rc", Word(context)}}, release);
        // The script leaves the second colour in the context, so the first is set again before its
        // getter is asked. The expected word comes from the context itself, and the test need not
        // know how three numbers are packed into a colour.
        context->SetAmbientLight(0.5f, 0.25f, 1.0f);
        EXPECT_EQ(*HostWord("n0"), context->GetAmbientLight()) << "three numbers";
        context->SetAmbientLight(ZMDWORD(0xFF112233));
        EXPECT_EQ(*HostWord("n1"), context->GetAmbientLight()) << "one colour";
        // A getter that gave one fixed answer would pass both comparisons above, but not this one.
        EXPECT_NE(*HostWord("n0"), *HostWord("n1"));
        EXPECT_EQ(*HostWord("n2"), ZMDWORD(context->GetPixelFormat()));
        EXPECT_EQ(int(*HostWord("n3")), context->GetWidth());
        EXPECT_EQ(Float(*HostWord("f0")), 3.0f);
        YxIntersectionDesc desc;
        // The same pick is repeated from C++ on the same context: the script must have received
        // the same answer, be it an object or null.
        EXPECT_EQ(*HostWord("e"), Word(context->Pick(10, 10, &desc)));
        EXPECT_EQ(*HostWord("d2"), Word(context->Pick2D(Yx2DVector(20.0f, 20.0f))));
    }
}

TEST_F(ZSLEngineClassCallsTest, AnEntityMethodOnAFailedCastEndsTheRun) {
    // A light is not a sprite, so Sprite.Cast gives null and the call to SetPickable has no object
    // to work on.
    ZMObject *light = Context().CreateObject(ZMCID_LIGHT, "not a sprite");
    for (BOOL release : {FALSE, TRUE}) {
        // Each run prints a message of its own, so the console is emptied to let the count below
        // stand for one run.
        Context().ClearConsole();
        Run(" Sprite s;\n s = Sprite.Cast(o);\n s.SetPickable();", {{"o", "Object"}}, {{"o", Word(light)}},
            release, ZSL_STATE_CALL_FAILED);
        ASSERT_EQ(Context().GetConsoleTexts().size(), 1u);
        EXPECT_NE(Context().GetConsoleTexts()[0].find("called on a null object"), std::string::npos)
            << Context().GetConsoleTexts()[0];
    }
}

} // namespace
