// A building-block library as a plug-in module, for the plug-in manager's
// declaration tests: two blocks, "Count Runs" (it counts its runs and asks
// to run again next frame) and "Idle" (it needs the time manager). Built
// with TUNDREL_DECLARATIONS_ENTRY it exports its declaration function under
// that name; without it, under none. Engine functions it uses come from the
// program that loads it.

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/core/ZMTimeManager.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr ZMGUID kLibraryGuid(0xB10C0000, 1);

int g_Runs = 0;
ZMPluginInfo g_Info;

#ifdef TUNDREL_DECLARATIONS_ENTRY
int CountRuns(const ZMBehaviorContext &) {
    ++g_Runs;
    return ZMBR_ACTIVATENEXTFRAME;
}

ZMERROR CreateCountRuns(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateBehaviorPrototype("Count Runs");
    prototype->DeclareInput("In");
    prototype->DeclareOutput("Out");
    prototype->SetFunction(CountRuns);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMObjectDeclaration *Declare(const char *iName, ZMGUID iGuid, ZMPROTOTYPECREATIONFCT iCreate) {
    ZMObjectDeclaration *declaration = ZMCreateObjectDeclaration(iName);
    declaration->SetGuid(iGuid);
    declaration->SetCreationFunction(iCreate);
    declaration->SetCompatibleClassId(ZMCID_BEOBJECT);
    declaration->SetVersion(1);
    return declaration;
}
#endif

} // namespace

EXPORT int TestBlockRunCount() {
    return g_Runs;
}

EXPORT ZMPluginInfo *ZMGetPluginInfo(int iPosition) {
    if (iPosition != 0)
        return nullptr;
    g_Info.m_GUID = kLibraryGuid;
    g_Info.m_Summary = "Test blocks";
    g_Info.m_Type = ZM_PLUGIN_BEHAVIOR_DLL;
    g_Info.m_Version = 1;
    return &g_Info;
}

#ifdef TUNDREL_DECLARATIONS_ENTRY
EXPORT void TUNDREL_DECLARATIONS_ENTRY(XObjectDeclarationArray *oDeclarations) {
    ZMRegisterBehavior(*oDeclarations, Declare("Count Runs", ZMGUID(0xB10C0001, 1), CreateCountRuns));
    ZMObjectDeclaration *idle = Declare("Idle", ZMGUID(0xB10C0001, 2), nullptr);
    idle->NeedManager(ZM_TIMEMANAGER_GUID);
    ZMRegisterBehavior(*oDeclarations, idle);
}
#endif
