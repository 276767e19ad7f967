#pragma once
// A context with the video manager, for tests: a fresh class registry with
// the core's, the behavior library's and the render classes and the video
// class (through the video module's plug-in record, as the player
// registers it), the behavior library's link (so that the video types and
// the "Video" object type exist) and the core's chunk services. Engines are
// added before or after Start, which finishes the creation (every
// manager's OnZMInit). The context is closed as the engine closes it:
// cleared, told of its end, then deleted.

#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/plugins/ZMTestVideoEngine.h"
#include "plugins/managers/ZMVideoManager.h"

#include <memory>

class ZMTestVideoContext {
public:
    ZMTestVideoContext();
    ~ZMTestVideoContext();
    ZMTestVideoContext(const ZMTestVideoContext &) = delete;
    ZMTestVideoContext &operator=(const ZMTestVideoContext &) = delete;

    ZMTestContext &Context() { return *m_Context; }
    ZMVideoManager *Manager() const { return m_Manager; }
    // A fake engine registered with the video manager.
    ZMTestVideoEngine *AddEngine(int iId, const char *iName);
    void Start() { m_Context->FinishCreation(); }
    ZMVideo *NewVideo(const char *iName = nullptr) { return m_Manager->CreateVideo(iName); }
    void Close();

private:
    // Declared first: the context releases its objects through the registry.
    ZMTestClassRegistry m_Registry;
    ZMScopedBehaviorLibraryLink m_Link;
    std::unique_ptr<ZMTestContext> m_Context;
    ZMVideoManager *m_Manager = nullptr;
};
