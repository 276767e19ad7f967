/*
 * Starts and stops the core, and owns the process-wide list of live contexts that creation,
 * closing and lookup share. Start-up has to run first: it fills the default image format, the
 * class registry and the plug-in categories that later calls read. A context enters the list
 * before the plug-ins see it and leaves the list before it is torn down. Shutdown empties the list
 * without destroying what is in it, so contexts are closed before it runs.
 */
#include "engine/core/ZMEngine.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMCoreChunkServices.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMGroup.h"
#include "engine/core/ZMInterfaceObjectManager.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMLog.h"
#include "engine/core/ZMMidiSound.h"
#include "engine/core/ZMObject.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMStateObjects.h"
#include "engine/core/ZMWaveSound.h"
#include "foundation/images/YxPixelFormat.h"
#include "foundation/log/YxLogger.h"
#include "foundation/math/YxRandom.h"
#include "foundation/system/YxLibrary.h"

#include <ctime>

namespace {

const char *const kPluginCategories[] = {"Bitmap Readers", "Sound Readers",  "Model Readers", "Managers",
                                         "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"};

// Function-local statics are built on first use, so the list is ready even for a call made while
// other globals are still being constructed.
XArray<ZMContext *> &LiveContexts() {
    static XArray<ZMContext *> contexts;
    return contexts;
}

YxImageDesc &Default32BitFormat() {
    static YxImageDesc format;
    return format;
}

void RegisterLogCategory() {
    YxLogger *logger = YxLogger::Instance();
    logger->AttachListener(YXDEBUGOUTPUTLISTENER_GUID, "OUTPUTDEBUG LISTENER", ZMGetLogCategory());
}

void FillDefault32BitFormat() {
    YxPixelFormatToImageDesc(_32_ARGB8888, Default32BitFormat());
}

} // namespace

void ZMCoreStartUp() {
    // The foundation goes first because the random generator, the logger and the pixel format
    // conversion used below belong to it.
    YxLibraryStartUp();
    ZMSetupPluginPaths();
    YxSrand(static_cast<DWORD>(time(nullptr)));
    RegisterLogCategory();
    FillDefault32BitFormat();
    ZMClassRegistryStartUp();
    ZMPluginManager *plugins = ZMGetPluginManager();
    for (const char *category : kPluginCategories)
        plugins->AddCategory(category);
    ZMRegisterCoreClasses();
    ZMInstallCoreChunkServices();
    ZMInstallCoreChunkImageServices();
}

// A parent is registered before the classes that name it: ZMSceneObject before ZMBeObject,
// ZMBeObject before ZMSound, ZMSound before the wave and MIDI sounds. ZMObject passes its own
// class ID where the others pass a parent's, as it heads the tree. Keep that order when adding a
// class.
void ZMRegisterCoreClasses() {
    ZMClassRegisterOf<ZMObject>(ZMObject::m_ClassID);
    ZMClassRegisterOf<ZMSceneObject>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMSynchroObject>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMStateObject>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMCriticalSectionObject>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMInterfaceObjectManager>(ZMCID_OBJECT);
    ZMClassRegisterOf<ZMBeObject>(ZMCID_SCENEOBJECT);
    ZMClassRegisterOf<ZMScene>(ZMCID_BEOBJECT);
    ZMClassRegisterOf<ZMLevel>(ZMCID_BEOBJECT);
    ZMClassRegisterOf<ZMGroup>(ZMCID_BEOBJECT);
    ZMClassRegisterOf<ZMSound>(ZMCID_BEOBJECT);
    ZMClassRegisterOf<ZMDataArray>(ZMCID_BEOBJECT);
    ZMClassRegisterOf<ZMWaveSound>(ZMCID_SOUND);
    ZMClassRegisterOf<ZMMidiSound>(ZMCID_SOUND);
}

void ZMCoreShutdown() {
    // Plug-ins are released while the class registry still exists; the registry goes only
    // afterwards.
    ZMGetPluginManager()->ReleaseAllPlugins();
    ZMStartPathText() = "";
    ZMPluginPathText() = "";
    ZMClassRegistryShutdown();
    // Only the pointers are dropped. A context still open here is not deleted, and ZMCloseContext
    // would then refuse it as not live.
    LiveContexts().Clear();
}

// The reference is to shared storage that ZMCoreStartUp fills, so its content is meaningful only
// after that call.
const YxImageDesc &ZMGetDefault32BitImageFormat() {
    return Default32BitFormat();
}

ZMERROR ZMCreateContext(ZMContext **oContext, YxWindowHandle iMainWindow, const char *iVariableFile) {
    ZMContext *context = new ZMContext(iMainWindow, iVariableFile);
    // Listed before the plug-ins run, so that plug-in code called during initialization already
    // finds the context through ZMIsContextLive and the index lookup.
    LiveContexts().PushBack(context);
    ZMGetPluginManager()->InitializePlugins(context);
    context->FinishCreation();
    // A caller that passes null can still reach the new context through the live list.
    if (oContext)
        *oContext = context;
    return ZMERR_OK;
}

ZMERROR ZMCloseContext(ZMContext *iContext) {
    // Erasing doubles as the liveness test: an unknown or already closed pointer is not found and
    // is never dereferenced. From here on the context no longer counts as live, even while its
    // managers and plug-ins are still ending.
    if (!iContext || !LiveContexts().Erase(iContext))
        return ZMERR_INVALIDPARAMETER;
    // The result is kept and returned at the end; a failed clearing does not stop the rest of the
    // teardown.
    ZMERROR result = iContext->ClearAll();
    iContext->ExecuteManagersOnZMEnd();
    ZMGetPluginManager()->ExitPlugins(iContext);
    delete iContext;
    return result;
}

ZMContext *ZMGetContextByIndex(int iIndex) {
    XArray<ZMContext *> &contexts = LiveContexts();
    // With two contexts, 0 and 1 give a context while -1 and 2 give null. Closing a context moves
    // the later ones down, so an index should not be kept across a close.
    return iIndex >= 0 && iIndex < contexts.Size() ? contexts[iIndex] : nullptr;
}

int ZMGetContextCount() {
    return LiveContexts().Size();
}

BOOL ZMIsContextLive(const ZMContext *iContext) {
    // The pointer is looked up by value, which is why a context that may already be closed can be
    // asked about.
    return iContext && LiveContexts().IsHere(const_cast<ZMContext *>(iContext));
}
