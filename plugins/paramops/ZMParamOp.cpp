/*
 * Loads the operation catalogue into a context's parameter manager. The plug-in record carries the
 * init function, which walks both tables, the types before the signatures that refer to them.
 */
#include "plugins/paramops/ZMParamOp.h"

#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/core/ZMContext.h"
#include "plugins/paramops/ZMOperationCatalogue.h"

namespace ZMParamOp {

namespace {

ZMPluginInfo g_PluginInfo;

} // namespace

ZMPluginInfo *ZMGetPluginInfo(int) {
    // Refilled on every call, yet the address returned is always that of the same static record.
    g_PluginInfo = {ZM_PARAMOP_PLUGIN_GUID,
                    ZMFileExtension(""),
                    "Parameters Operations",
                    "Zormanel",
                    "Parameter Operations",
                    1,
                    ParameterOperationsPluginInit,
                    ZM_PLUGIN_EXTENSION_DLL,
                    nullptr};
    return &g_PluginInfo;
}

ZMERROR ParameterOperationsPluginInit(ZMContext *iContext) {
    ZMParameterManager *manager = iContext ? iContext->GetParameterManager() : nullptr;
    if (!manager)
        return ZMERR_OK;
    for (const ZMOperationType &type : g_OperationTypes)
        manager->RegisterOperationType(type.m_Guid, type.m_Name);
    // A row keeps its result type last, but the manager takes it second; all four are ZMGUIDs, so
    // a swapped pair would still compile.
    for (const ZMOperationSignature &row : g_OperationSignatures)
        manager->RegisterOperationFunction(row.m_Operation, row.m_Result, row.m_Operand1, row.m_Operand2,
                                           row.m_Function);
    return ZMERR_OK;
}

} // namespace ZMParamOp
