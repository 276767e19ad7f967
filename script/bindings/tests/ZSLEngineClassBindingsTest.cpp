// The engine classes' method bindings: their registrations against the
// table written apart from the code, the defaults a script call passes (seen
// by spy entities), transformations and getters against the same C++ calls
// on a twin scene, overrides reached through a base's binding, debug shapes,
// and the end of a run on a null object.

#include "engine/testing/render/ZMRecordingRenderContext.h"
#include "engine/testing/render/ZMScriptSpies.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZMCamera.h"
#include "render/entities/ZMPlace.h"
#include "script/bindings/tests/ZSLRegistrationRows.h"

#include <bit>
#include <cmath>
#include <map>

namespace {

class ZSLEngineClassRowsTest : public ZSLRegistrationRowsFixture {};

TEST_F(ZSLEngineClassRowsTest, EveryRowIsRegisteredInItsOrderWithTheClassCounts) {
    const auto rows = ZSLBindingRows("engine_classes.txt");
    const std::map<std::string, int> expected = {
        {"Entity3D", 75}, {"RenderContext", 32}, {"RenderObject", 2}, {"RenderManager", 8},
        {"Entity2D", 37}, {"Sprite", 47},        {"Animation", 29},   {"Character", 31},
        {"Light", 26},    {"Camera", 17},        {"Place", 6}};
    auto counts = CountKinds(rows);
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
    const char *method;
    int arguments;
    int index;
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
    for (const DefaultCase &c : cases) {
        const ZSLOverloadSet *set =
            Registry().FindMethods(Registry().FindType(c.className), XString(c.method));
        ASSERT_NE(set, nullptr) << c.method;
        const ZSLFunction *found = nullptr;
        for (int i = 0; i < set->GetFunctions().Size(); ++i)
            if (set->GetFunctions()[i]->GetParameters().Size() == c.arguments)
                found = set->GetFunctions()[i];
        ASSERT_NE(found, nullptr) << c.method;
        const ZSLQualifiedType &parameter = *found->GetParameters()[c.index];
        EXPECT_NE(parameter.flags & ZSL_QUAL_HAS_DEFAULT, 0u) << c.method << " " << c.index;
        EXPECT_EQ(std::bit_cast<float>(parameter.extra), c.value) << c.method << " " << c.index;
    }
}

class ZSLEngineClassCallsTest : public ZSLManagerFixtureOn<ZMRecordingRenderContext> {
protected:
    ZSLEngineClassCallsTest() {
        Context().ClearConsole();
        m_Reference.SetPosition(5.0f, 0.0f, 0.0f);
    }
    // Compiles the statements after a prelude of vectors, in both forms,
    // and runs them with the hosts given.
    void Run(const std::string &iBody, const std::vector<std::pair<std::string, std::string>> &iHosts,
             const std::vector<std::pair<std::string, ZMDWORD>> &iWords, BOOL iRelease,
             ZMDWORD iState = ZSL_STATE_HALTED) {
        const std::string source =
            "void main() {\n Vector v(1.0, 2.0, 3.0);\n Vector w(0.0, 1.0, 0.0);\n" + iBody + "\n}\n";
        std::string messages;
        ASSERT_TRUE(CompileScript(source, iRelease, iHosts, &messages)) << messages << iBody;
        EXPECT_EQ(RunScript(iWords), iState) << iBody;
    }
    ZMContext *Made() { return &Context(); }
    ZM2_3D::ZMRenderContext *RenderContext() { return m_Parameters.RenderContext(); }

    ZMSpyLog m_Log;
    ZMSpy3dEntity m_Entity{Made(), "spy", &m_Log};
    ZMSpy3dEntity m_Reference{Made(), "ref", &m_Log};
    ZMSpy2dEntity m_2d{Made(), "spy2d", &m_Log};
    ZMSpyAnimation m_Animation{Made(), "anim", &m_Log};
    ZMSpyAnimation m_Other{Made(), "other", &m_Log};
    ZMSpyCharacter m_Character{Made(), "hero", &m_Log};
    ZMSpyLight m_Light{Made(), "lamp", &m_Log};
};

struct SpyCase {
    const char *script;
    const char *logged;
};

TEST_F(ZSLEngineClassCallsTest, ACallWithoutItsOptionalArgumentsPassesTheirDefaults) {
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
    const std::vector<std::pair<std::string, std::string>> hosts = {
        {"e", "Entity3D"},  {"r", "Entity3D"},  {"d", "Entity2D"}, {"a", "Animation"},
        {"b", "Animation"}, {"c", "Character"}, {"l", "Light"},    {"rc", "RenderContext"}};
    const std::vector<std::pair<std::string, ZMDWORD>> words = {
        {"e", Word(&m_Entity)},    {"r", Word(&m_Reference)},    {"d", Word(&m_2d)},
        {"a", Word(&m_Animation)}, {"b", Word(&m_Other)},        {"c", Word(&m_Character)},
        {"l", Word(&m_Light)},     {"rc", Word(RenderContext())}};
    for (const SpyCase &c : cases)
        for (BOOL release : {FALSE, TRUE}) {
            m_Log.clear();
            Run(c.script, hosts, words, release);
            ASSERT_FALSE(m_Log.empty()) << c.script;
            EXPECT_EQ(m_Log.front(), c.logged) << c.script << (release ? " (machine code)" : "");
        }
    EXPECT_EQ(Context().GetConsoleTexts(), std::vector<std::string>{});
}

} // namespace
