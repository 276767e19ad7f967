#pragma once
// The record the context keeps for building blocks: what the behavior being
// run needs to reach, and the message a callback is called with.

#include "engine/core/ZMTypes.h"

class ZMAttributeManager;
class ZMBehavior;
class ZMLevel;
class ZMMessageManager;
class ZMParameterManager;
class ZMTimeManager;

struct ZMBehaviorContext {
    // The behavior being executed or called back.
    ZMBehavior *Behavior = nullptr;
    // Milliseconds of the frame.
    float DeltaTime = 0;
    ZMContext *Context = nullptr;
    ZMLevel *CurrentLevel = nullptr;
    ZMScene *CurrentScene = nullptr;
    ZMScene *PreviousScene = nullptr;
    ZMRenderContext *MainRenderContext = nullptr;
    ZMParameterManager *ParameterManager = nullptr;
    ZMMessageManager *MessageManager = nullptr;
    ZMAttributeManager *AttributeManager = nullptr;
    ZMTimeManager *TimeManager = nullptr;
    ZMDWORD CallbackMessage = 0;
    void *CallbackArgument = nullptr;
};
