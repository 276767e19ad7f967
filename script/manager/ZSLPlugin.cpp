/*
 * Describes the two plug-ins to the engine and starts and ends the script manager. InitInstance
 * derives the script parameter type from the engine's string type and must succeed in finding that
 * type before the manager is created. ExitInstance later asks the context for the manager by GUID
 * and deletes it.
 */
#include "script/manager/ZSLPlugin.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLRunBlock.h"

namespace ZSL {

namespace {

// The text of a new script, with its terminating zero.
const char kDefaultScript[] = "void main()\n{\n\t// Insert your code here\n}";
// 41 characters and the terminating zero; CreateDefaultScript passes this size, so the zero is
// stored with the text.
static_assert(sizeof kDefaultScript == 42);

constexpr ZMERROR kNoBehavior = 0xA002;

ZMPluginInfo g_Records[2];

ZMERROR CreateDefaultScript(ZMParameter *iParameter) {
    return iParameter->SetValue(kDefaultScript, sizeof kDefaultScript);
}

} // namespace

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    // Both records are filled again on each call; the returned pointer refers to static storage
    // and stays valid.
    g_Records[0] = {ZSL_BEHAVIORS_GUID,
                    ZMFileExtension(""),
                    "Zormanel Script Language Building Blocks",
                    "Zormanel",
                    "ZSL Building Blocks",
                    1,
                    nullptr,
                    ZM_PLUGIN_BEHAVIOR_DLL,
                    nullptr};
    g_Records[1] = {ZSL_MANAGER_GUID, ZMFileExtension(""),   "Zormanel Script Language Manager",
                    "Zormanel",       "ZSL Manager",         1,
                    InitInstance,     ZM_PLUGIN_MANAGER_DLL, ExitInstance};
    return &g_Records[iIndex == 0 ? 0 : 1];
}

ZMERROR InitInstance(ZMContext *iContext) {
    ZMParameterManager *types = iContext->GetParameterManager();
    const ZMParameterTypeDesc *text = types ? types->GetParameterTypeDescriptionByGuid(GUID_STRING) : nullptr;
    if (!text) {
        iContext->OutputToConsole("'ZSL Script' parameter creation failed.", TRUE);
        iContext->OutputToConsole("ZSL manager creation failed.", TRUE);
        return kNoBehavior;
    }
    // Starts as a copy of the string type, so whatever is not replaced below behaves as for
    // strings.
    ZMParameterTypeDesc script = *text;
    script.m_Guid = ZSL_SCRIPT_PARAMETER_GUID;
    script.m_DerivedFrom = GUID_STRING;
    script.m_TypeName = "ZSL Script";
    script.m_CreateDefaultFunction = CreateDefaultScript;
    types->RegisterParameterType(script);
    // No pointer is kept, since ExitInstance gets the manager back from the context.
    new ZSLManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    delete iContext->GetManagerByGuid(ZSL_MANAGER_GUID);
    return ZMERR_OK;
}

void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    ZMRegisterBehavior(*oDeclarations, ZSLDeclareRunBlock());
}

} // namespace ZSL
