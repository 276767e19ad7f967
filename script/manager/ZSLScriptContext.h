#pragma once
// The engine services that block scripts reach through their variable
// "bc": one object per manager, shared by every block script, which holds
// the block whose script runs.

class ZMAttributeManager;
class ZMBehavior;
class ZMContext;
class ZMMessageManager;
class ZMBaseManager;
class ZMTimeManager;
class ZMVariableManager;

struct ScriptContext {
    // The context's managers, read once.
    explicit ScriptContext(ZMContext *iContext);

    ZMContext *context;
    ZMMessageManager *messageManager;
    ZMVariableManager *variableManager;
    ZMAttributeManager *attributeManager;
    ZMTimeManager *timeManager;
    // The render manager, as the context finds it.
    ZMBaseManager *renderManager;
};

struct ScriptContextBB : ScriptContext {
    explicit ScriptContextBB(ZMContext *iContext) : ScriptContext(iContext) {}

    ZMBehavior *block = nullptr;
};

static_assert(sizeof(ScriptContext) == 24 && sizeof(ScriptContextBB) == 28, "scripts know the sizes");
