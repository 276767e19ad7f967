#pragma once
// The context a block test runs in: a render engine's context (with the
// NULL rasterizer, a recording render context or an OpenGL one) on the fake
// clock, the modules the test names registered with the process's plug-in
// manager as the player registers them and initialised for the context,
// an input manager (the fake one unless told otherwise), the test sound
// manager when asked for, the file library (a module with the composition
// reader saves and loads files) and a current level that plays. The scene builders make objects of the level
// and its scene. At the end the modules' exit callbacks run, the context closes and the plug-in manager and
// the declarations are emptied.

#include "engine/core/ZMPluginManager.h"
#include "engine/testing/ZMFakeClock.h"
#include "engine/testing/ZMTestContext.h"
#include "foundation/geometry/YxGeometry.h"
#include "render/engine/ZMRenderContext.h"

#include <initializer_list>
#include <memory>
#include <vector>

class ZMBeObject;
class ZMCamera;
class ZMCharacter;
class ZMCurve;
class ZMFakeInputManager;
class ZMGLTestRenderContext;
class ZMGrid;
class ZMGroup;
class ZMLevel;
class ZMLight;
class ZMMaterial;
class ZMMesh;
class ZMPlace;
class ZMRasterizerCallLog;
class ZMRecordingRenderContext;
class ZMRenderManager;
class ZMSprite3D;
class ZMTestRenderEngine;
class ZMTestSoundManager;
class ZM3dEntity;

// A module as the player's table gives it: its records, the declarations
// of its building-block records and the readers of its reader records.
struct ZMBlockTestModule {
    const char *name;
    int count;
    ZMPluginInfo *(*info)(int iIndex);
    ZMDECLARATIONFCT declarations = nullptr;
    ZMReader *(*readers)(int iIndex) = nullptr;
};

enum class ZMBlockTestInput {
    // ZMFakeInputManager.
    Fake,
    // The input plug-in's manager on the headless devices of the platform.
    Headless,
    None,
};

enum class ZMBlockTestRender {
    // No render context.
    None,
    // ZMRecordingRenderContext.
    Recording,
    // ZMGLTestRenderContext (llvmpipe).
    OpenGL,
};

// A keyed animation of a character made by the scene builder: over its
// length (frames) the root body part moves from its place by the travel.
struct ZMBlockTestAnimation {
    const char *name;
    float length;
    YxVector travel;
};

struct ZMBlockTestOptions {
    std::vector<ZMBlockTestModule> modules = {};
    ZMBlockTestInput input = ZMBlockTestInput::Fake;
    ZMBlockTestRender render = ZMBlockTestRender::None;
    // A ZMTestSoundManager, which notes what it is asked and plays nothing.
    bool sound = false;
    int width = 64;
    int height = 64;
    // The recording render context's stencil bits and its driver's user clip planes.
    int stencilBits = 8;
    DWORD clipPlanes = 0;
};

class ZMBlockTestContext {
public:
    explicit ZMBlockTestContext(const ZMBlockTestOptions &iOptions = {});
    ~ZMBlockTestContext();
    ZMBlockTestContext(const ZMBlockTestContext &) = delete;
    ZMBlockTestContext &operator=(const ZMBlockTestContext &) = delete;

    ZMTestContext &Context() { return *m_Context; }
    ZMFakeClock &Clock() { return m_Clock; }
    ZMRenderManager *RenderManager() const;
    // Null without one.
    ZM2_3D::ZMRenderContext *RenderContext() const;
    // The recording rasterizer's log; null without a recording render context.
    ZMRasterizerCallLog *RasterizerLog() const;
    ZMGLTestRenderContext *OpenGL() const { return m_OpenGL.get(); }
    // Null unless the fake input manager was asked for.
    ZMFakeInputManager *Input() const { return m_FakeInput; }
    // Null unless asked for.
    ZMTestSoundManager *Sound() const { return m_Sound; }
    ZMLevel *Level() const { return m_Level; }
    ZMScene *LevelScene() const;
    // The modules' exit callbacks, once (the end runs them otherwise).
    void ExitModules();

    // Scene builders: objects of the level, active in its scene.
    ZMBeObject *MakeObject(const char *iName);
    // A 3D entity at the position, child of the parent when one is given.
    ZM3dEntity *MakeEntity(const char *iName, const YxVector &iPosition = YxVector(0, 0, 0),
                           ZM3dEntity *iParent = nullptr, ZMMesh *iMesh = nullptr);
    ZMMesh *MakeBoxMesh(const char *iName, const YxBbox &iBox, DWORD iColor = 0xFFFFFFFF,
                        ZMMaterial *iMaterial = nullptr);
    ZMMesh *MakeQuadMesh(const char *iName, float iHalf, DWORD iColor = 0xFFFFFFFF,
                         ZMMaterial *iMaterial = nullptr);
    // An entity showing a square of that half-size lying in the plane y = 0, facing up.
    ZM3dEntity *MakeGridPlane(const char *iName, float iHalf, DWORD iColor = 0xFFFFFFFF);
    ZMLight *MakeLight(const char *iName, const YxVector &iPosition = YxVector(0, 0, 0));
    // With iAttach the render context views through it.
    ZMCamera *MakeCamera(const char *iName, const YxVector &iPosition = YxVector(0, 0, 0),
                         bool iAttach = false);
    ZMSprite3D *MakeSprite3D(const char *iName, const Yx2DVector &iSize = Yx2DVector(1, 1));
    // A curve through the points, in order.
    ZMCurve *MakeCurve(const char *iName, std::initializer_list<YxVector> iPoints, bool iClosed = false);
    // A character whose root body part is named iRoot, whose further body
    // parts, children of the root, carry the names given, and which holds
    // the keyed animations given.
    ZMCharacter *MakeCharacter(const char *iName, const char *iRoot,
                               std::initializer_list<const char *> iParts,
                               std::initializer_list<ZMBlockTestAnimation> iAnimations = {});
    ZMGroup *MakeGroup(const char *iName, std::initializer_list<ZMBeObject *> iMembers = {});
    ZMPlace *MakePlace(const char *iName, std::initializer_list<ZM3dEntity *> iMembers = {});

private:
    template <class T> T *Create(ZM_CLASSID iClass, const char *iName);
    // Into the level and its scene.
    template <class T> T *Place(T *iObject);
    void StartInput(ZMBlockTestInput iInput);
    void RegisterModules(const std::vector<ZMBlockTestModule> &iModules);

    // Declared first: the time manager reads it from the context's creation on.
    ZMFakeClock m_Clock;
    std::unique_ptr<ZMTestRenderEngine> m_Engine;
    std::unique_ptr<ZMRecordingRenderContext> m_Recording;
    std::unique_ptr<ZMGLTestRenderContext> m_OpenGL;
    ZMTestContext *m_Context = nullptr;
    ZMFakeInputManager *m_FakeInput = nullptr;
    ZMTestSoundManager *m_Sound = nullptr;
    bool m_HeadlessInput = false;
    bool m_ModulesExited = false;
    ZMLevel *m_Level = nullptr;
};
