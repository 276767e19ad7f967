#pragma once
// A context with its render manager, for tests: a fresh class registry with
// the core's classes, the behavior library's and the render classes, the
// behavior library's link (so that parameter types exist) and the entity
// library's (so that the core reaches the entities), and the render
// engine's rasterizer list set to the records given (the NULL rasterizer
// when none is given). The context is closed as the engine closes it:
// cleared, told of its end, then deleted. The list is the process's: one
// engine at a time.

#include "engine/testing/ZMScopedLink.h"
#include "engine/testing/ZMTestClassRegistry.h"
#include "engine/testing/ZMTestContext.h"
#include "rasterizers/common/ZMRasterizerTypes.h"
#include "render/engine/ZMRenderManager.h"

#include <memory>
#include <vector>

class ZMTestRenderEngine {
public:
    explicit ZMTestRenderEngine(const std::vector<ZMRasterizerInfo> &iRasterizers = {});
    ~ZMTestRenderEngine();
    ZMTestRenderEngine(const ZMTestRenderEngine &) = delete;
    ZMTestRenderEngine &operator=(const ZMTestRenderEngine &) = delete;

    ZMTestContext &Context() { return *m_Context; }
    ZMRenderManager *Manager() const { return m_Manager; }
    // Clears the context, tells its managers of the end and deletes it;
    // nothing the second time.
    void Close();

private:
    // Declared first: the context releases its objects through the registry.
    ZMTestClassRegistry m_Registry;
    ZMScopedBehaviorLibraryLink m_Link;
    // The render classes install the entity library's link; the previous one comes back.
    ZMScopedEntityLibraryLink m_EntityLink;
    std::unique_ptr<ZMTestContext> m_Context;
    ZMRenderManager *m_Manager = nullptr;
};
