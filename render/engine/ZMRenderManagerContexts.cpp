// The render manager's work on its render contexts: the level's scene
// changes, composition loads, rasterizer events, the antialias setting and
// the rasterizer contexts that go.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMVariableManager.h"
#include "foundation/system/YxOperatingSystem.h"
#include "rasterizers/common/ZMRasterizerContext.h"
#include "rasterizers/common/ZMRasterizerDriver.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZMSprite.h"
#include "render/meshes/ZMMesh.h"

namespace {

constexpr const char *kAntialias = "ZM2_3D/Antialias";
constexpr DWORD kOpenGLFamily = 1;

// OpenGL contexts take a new antialias value only when they are next
// created; the others are created again at once.
class AntialiasWatcher : public ZMVariableWatcher {
public:
    explicit AntialiasWatcher(ZMRenderManager *iManager) : m_Manager(iManager) {}

    // The new value is read from the manager's settings, not from the argument. A context whose
    // value already matches is skipped, so writing the same setting twice recreates nothing.
    void PostWrite(const char *) override {
        const DWORD value = DWORD(m_Manager->GetSettings().Antialias);
        for (int i = 0; i < m_Manager->GetRenderContextCount(); ++i) {
            auto *context = static_cast<ZM2_3D::ZMRenderContext *>(m_Manager->GetRenderContext(i));
            ZMRasterizerContext *raster = context ? context->GetRasterizerContext() : nullptr;
            if (!raster || raster->m_Antialias == value || !raster->GetDriver() ||
                raster->GetDriver()->m_2DCaps.Family == kOpenGLFamily)
                continue;
            // The value is stored before ChangeDriver, so it is already in place when the context
            // is created again.
            raster->m_Antialias = value;
            context->ChangeDriver(-1);
            ZMContext *engine = context->GetContext();
            // A redraw is issued from here only while the engine is not playing.
            if (engine && !engine->IsPlaying())
                context->Render(0);
        }
    }

private:
    ZMRenderManager *m_Manager;
};

} // namespace

// The watcher is created only if there is a variable manager to register it with. The manager
// keeps the pointer and deletes it in StopWatchingAntialias.
void ZMRenderManager::WatchAntialias() {
    if (ZMVariableManager *variables = m_Context->GetVariableManager()) {
        m_AntialiasWatcher = new AntialiasWatcher(this);
        variables->RegisterWatcher(kAntialias, m_AntialiasWatcher);
    }
}

void ZMRenderManager::StopWatchingAntialias() {
    // Unregistering comes before the delete, so the variable manager is not left with a pointer to
    // a freed watcher. Nulling the field afterwards makes the delete of a repeated call harmless.
    if (ZMVariableManager *variables = m_Context->GetVariableManager())
        variables->RemoveWatcher(kAntialias);
    delete m_AntialiasWatcher;
    m_AntialiasWatcher = nullptr;
}

// Shared body of the two sequence callbacks. It acts only when iScene is the current scene of the
// current level; changes to other scenes return without touching a context. The contexts come from
// the level's own list, not from m_RenderContexts, so those outside the level are left alone.
void ZMRenderManager::ForEachContextOf(ZMScene *iScene, ZM_ID *iObjectIds, int iCount, BOOL iAdd) {
    ZMLevel *level = m_Context->GetCurrentLevel();
    if (!level || !iScene || level->GetCurrentScene() != iScene || !iObjectIds)
        return;
    for (int c = 0; c < level->GetRenderContextCount(); ++c) {
        ZMRenderContext *context = level->GetRenderContext(c);
        if (!context)
            continue;
        for (int i = 0; i < iCount; ++i) {
            ZMObject *object = m_Context->GetObject(iObjectIds[i]);
            // The id list may mix kinds of objects; only render objects reach the contexts.
            if (!ZMIsChildClassOf(object, ZMCID_RENDEROBJECT))
                continue;
            if (iAdd)
                context->AddObject(object);
            else
                context->RemoveObject(object);
        }
    }
}

ZMERROR ZMRenderManager::SequenceAddedToScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    ForEachContextOf(iScene, iObjectIds, iCount, TRUE);
    return ZMERR_OK;
}

ZMERROR ZMRenderManager::SequenceRemovedFromScene(ZMScene *iScene, ZM_ID *iObjectIds, int iCount) {
    ForEachContextOf(iScene, iObjectIds, iCount, FALSE);
    return ZMERR_OK;
}

// Goes through the manager's whole list, so contexts that are not attached to the current level
// have their projection invalidated too.
ZMERROR ZMRenderManager::PostLoad() {
    for (int i = 0; i < m_RenderContexts.Size(); ++i)
        if (auto *context = static_cast<ZM2_3D::ZMRenderContext *>(GetRenderContext(i)))
            context->InvalidateProjection();
    return ZMERR_OK;
}

// Returns the first match in list order. All four edges count as inside: with a rectangle from 0
// to 640, x = 640 still hits, so a point on a border shared by two windows goes to the earlier
// context.
ZMRenderContext *ZMRenderManager::GetRenderContextFromPoint(int iX, int iY) {
    for (int i = 0; i < m_RenderContexts.Size(); ++i) {
        ZMRenderContext *context = GetRenderContext(i);
        YxRect rect;
        // Contexts without a window, or whose rectangle cannot be read, can never be hit.
        if (!context || !context->GetWindowHandle() || !YxGetWindowRect(context->GetWindowHandle(), rect))
            continue;
        if (rect.left <= float(iX) && float(iX) <= rect.right && rect.top <= float(iY) &&
            float(iY) <= rect.bottom)
            return context;
    }
    return nullptr;
}

void ZMRenderManager::RenderAllContexts() {
    for (int i = 0; i < m_RenderContexts.Size(); ++i)
        if (ZMRenderContext *context = GetRenderContext(i))
            context->Render(0);
}

// StartRasterizers registers this callback with the manager as the user pointer, hence the cast.
// It turns the rasterizer's context into the render context that holds it; an event whose context
// matches none is dropped.
void ZMRenderManager::RasterizerEvent(ZMRasterizerContext *iContext, DWORD iEvent, void *iManager) {
    auto *manager = static_cast<ZMRenderManager *>(iManager);
    for (int i = 0; i < manager->m_RenderContexts.Size(); ++i)
        if (ZMRenderContext *context = manager->GetRenderContext(i))
            if (context->GetRasterizerContext() == iContext)
                manager->m_Context->ExecuteManagersOnRasterizerEvent(iEvent, context);
}

// Must run while the render context still holds its rasterizer context, because the pointer to be
// forgotten is read from it. Without one there is nothing to do.
void ZMRenderManager::ForgetRasterizerContext(ZM2_3D::ZMRenderContext *iRenderContext) {
    ZMRasterizerContext *raster = iRenderContext ? iRenderContext->GetRasterizerContext() : nullptr;
    if (!raster)
        return;
    for (ZM_CLASSID meshClass : {ZM_CLASSID(ZMCID_MESH), ZM_CLASSID(ZMCID_PATCHMESH)}) {
        const XArray<ZM_ID> *meshes = m_Context->GetObjectsListByClassID(meshClass);
        // The list may be null, which the loop condition tests on each round, and ids that no
        // longer resolve to an object are skipped. Meshes are all told, since the context is
        // passed along for them to match.
        for (int i = 0; meshes && i < meshes->Size(); ++i)
            if (ZMMesh *mesh = static_cast<ZMMesh *>(m_Context->GetObject((*meshes)[i])))
                mesh->ForgetRasterizerContext(raster);
    }
    const XObjectPointerArray &textures = m_Context->GetObjectListByType(ZMCID_TEXTURE, TRUE);
    for (int i = 0; i < textures.Size(); ++i) {
        ZMTexture *texture = static_cast<ZMTexture *>(textures[i]);
        // Textures bound to another rasterizer context keep their binding; the call takes no
        // argument, so the check has to be made here. Sprites below follow the same rule.
        if (texture->GetRasterizerContext() == raster)
            texture->ForgetRasterizerContext();
    }
    // Sprite texts derive from sprites.
    const XObjectPointerArray &sprites = m_Context->GetObjectListByType(ZMCID_SPRITE, TRUE);
    for (int i = 0; i < sprites.Size(); ++i) {
        ZMSprite *sprite = static_cast<ZMSprite *>(sprites[i]);
        if (sprite->GetRasterizerContext() == raster)
            sprite->ForgetRasterizerContext();
    }
}
