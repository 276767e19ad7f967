/*
 * Hands the host the render engine's plug-in record and prepares on the way what the render
 * managers work from: the rasterizer list, the render classes and the normal routines chosen for
 * the processor. The list, the lock, the log category and the record exist once for the process,
 * so contexts share them. The record carries CreateRenderManager(), through which a context gets
 * its manager.
 */
#include "render/engine/ZMRenderEngine.h"

#include "foundation/log/YxLogger.h"
#include "foundation/system/YxMutex.h"
#include "foundation/system/YxProcessor.h"
#include "rasterizers/null/ZMNullRasterizer.h"
#include "render/engine/ZMRenderEngine_internal.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMNormalRoutines.h"

#include <new>

namespace {

struct RasterizerList {
    XClassArray<ZMRasterizerInfo> records;
    BOOL built = FALSE;
};

RasterizerList &Rasterizers() {
    // Constructed at the first call, so the list does not depend on the order in which the files'
    // globals are set up.
    static RasterizerList list;
    return list;
}

YxMutex g_EngineLock;
int g_LogCategory = 0;
ZMPluginInfo g_PluginInfo;

} // namespace

namespace ZM2_3D {

XClassArray<ZMRasterizerInfo> &GetRasterizerList() {
    return Rasterizers().records;
}

void ResetRasterizerList() {
    Rasterizers().records.Clear();
    // Without this the next BuildRasterizerList() would return at once and leave the list empty.
    Rasterizers().built = FALSE;
}

YxMutex *GetRenderEngineLock() {
    return &g_EngineLock;
}

int GetLogCategory() {
    return g_LogCategory;
}

void BuildRasterizerList() {
    RasterizerList &list = Rasterizers();
    // The flag decides, not the size: a list from which the render managers removed records is not
    // filled again.
    if (list.built)
        return;
    const XArray<ZMRASTERIZERINFOFCT> &functions = ZMGetPluginManager()->GetRasterizerInfoFunctions();
    for (int i = 0; i < functions.Size(); ++i) {
        ZMRasterizerInfo info;
        functions[i](&info);
        list.records.PushBack(info);
    }
    if (list.records.Size() == 0) {
        ZMRasterizerInfo info;
        ZMNullRasterizerInfo(&info);
        list.records.PushBack(info);
    }
    list.built = TRUE;
}

ZMPluginInfo *ZMGetPluginInfo(int) {
    BuildRasterizerList();
    RegisterRenderClasses();
    ZMSelectNormalRoutines(YxGetProcessorFeatures());
    g_PluginInfo = {ZM_RENDERENGINE_GUID,
                    ZMFileExtension(""),
                    "Default Render Engine",
                    "Zormanel",
                    "Zormanel Default Rendering Engine",
                    1,
                    CreateRenderManager,
                    ZM_PLUGIN_RENDERENGINE_DLL,
                    nullptr};
    return &g_PluginInfo;
}

ZMERROR CreateRenderManager(ZMContext *iContext) {
    // The pointer is not kept here, because the constructor registers the manager with the
    // context.
    new (std::nothrow) ZMRenderManager(iContext);
    return ZMERR_OK;
}

} // namespace ZM2_3D

void ZMRegisterRenderLogCategory() {
    YxLogger *logger = YxLogger::Instance();
    g_LogCategory = logger->RegisterCategory("ZM2_3D");
    logger->AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "OUTPUTDEBUG LISTENER", g_LogCategory);
}
