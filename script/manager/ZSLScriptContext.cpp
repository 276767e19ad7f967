// The script context and its declaration to scripts as "BehaviorContext".

#include "script/manager/ZSLScriptContext.h"

#include "engine/core/ZMContext.h"
#include "script/manager/ZSLManager.h"

ScriptContext::ScriptContext(ZMContext *iContext)
    : context(iContext), messageManager(iContext->GetMessageManager()),
      variableManager(iContext->GetVariableManager()), attributeManager(iContext->GetAttributeManager()),
      timeManager(iContext->GetTimeManager()), renderManager(iContext->GetRenderManager()) {}

int ZSLManager::RegisterScriptContext() {
    if (!BeginDeclarationGroup())
        return 0;
    RegisterClass("ScriptContext", sizeof(ScriptContext), nullptr, ZSL_CLASS_POINTER);
    RegisterClass("ScriptContextBB", sizeof(ScriptContextBB), "BehaviorContext", ZSL_CLASS_POINTER);
    RegisterBaseClasses("ScriptContextBB", "ScriptContext", static_cast<const char *>(nullptr));
    return 1;
}
