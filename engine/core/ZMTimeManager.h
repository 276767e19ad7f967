#pragma once
// The engine's clock: it advances once per processed frame, clamps and
// scales the frame's delta time, counts frames, and tells the frame loop how
// long to wait before the next behavioral step and the next rendering under
// the chosen rate limits. Its limits and modes are saved with compositions
// that hold a level. Main thread only.

#include "engine/core/ZMBaseManager.h"
#include "foundation/system/YxProfiler.h"

constexpr ZMGUID ZM_TIMEMANAGER_GUID(0x89CE7B32, 0);

// The limit-modes word: the low four bits pace behaviors, the next four
// pace rendering.
enum ZM_FRAMERATE_LIMITS : ZMDWORD {
    ZM_RATE_NOP = 0,
    // A behavioral step with each rendering.
    ZM_BEHRATE_SYNC = 1,
    // Behavioral steps at most at the behavior rate limit.
    ZM_BEHRATE_LIMIT = 4,
    ZM_BEHRATE_MASK = 15,
    // Renders without waiting; the render context presents in step with the screen.
    ZM_FRAMERATE_SYNC = 16,
    ZM_FRAMERATE_FREE = 32,
    // Renders at most at the frame rate limit.
    ZM_FRAMERATE_LIMIT = 64,
    ZM_FRAMERATE_MASK = 240,
};

class ZMTimeManager : public ZMBaseManager {
public:
    // Registers itself with the context; starts paused.
    explicit ZMTimeManager(ZMContext *iContext);
    ~ZMTimeManager() override;

    ZMStateChunk *SaveData(ZMFile *iFile) override;
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PostClearAll() override { return ZMERR_OK; }
    // Rolls the context's profile over, then (unless paused: ZMERR_PAUSED)
    // advances the clock by one frame.
    ZMERROR PreProcess() override;
    ZMERROR OnReset() override;
    ZMERROR OnPause() override;
    ZMERROR OnPlay() override;
    // The clock advances before any other manager's pre-process callback.
    int GetFunctionPriority(ZMDWORD iFunction) override;
    ZMDWORD GetValidFunctionsMask() override;
    virtual BOOL IsPaused() { return m_Paused; }

    // A non-zero argument replaces its half of the limit-modes word; the
    // arguments are not masked.
    void SetLimitModes(int iFrameRateMode, int iBehaviorRateMode);
    // ZM_FRAMERATE_SYNC here makes presents wait for the vertical blank.
    ZMDWORD GetLimitModes() const { return m_LimitModes; }
    // The setters ignore values that are not above 0.
    void SetFrameRateLimit(float iFramesPerSecond);
    void SetBehaviorRateLimit(float iStepsPerSecond);
    void SetMinimumDeltaTime(float iMilliseconds);
    void SetMaximumDeltaTime(float iMilliseconds);
    float GetFrameRateLimit() const { return m_FrameRateLimit; }
    float GetBehaviorRateLimit() const { return m_BehaviorRateLimit; }
    float GetMinimumDeltaTime() const { return m_MinimumDeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    // Milliseconds still to wait before the next rendering and the next
    // behavioral step; the caller acts on a value of 0 or less.
    void ComputeWaitTimes(float &oRenderWait, float &oBehaviorWait);
    // The frame loop restarts the chronometer of what it has just done; with
    // the behavior rate synchronised, a behavioral step restarts both and a
    // rendering alone restarts neither.
    void RestartChronometers(BOOL iRender, BOOL iBehavior);
    float GetMainClock() { return m_MainClock.Current(); }
    // Milliseconds of the last processed frame.
    float GetLastDeltaTime() const { return m_LastDeltaTime; }

    // Read and written directly by the frame step, scripts and building blocks.
    float m_TimeScaleFactor = 1.0f;
    // Milliseconds of the last processed frame, clamped and scaled.
    float m_LastDeltaTime = 0;
    // The sum of the delta times since the last reset.
    float m_AbsoluteTime = 0;
    int m_FrameNumber = 0;
    ZMDWORD m_LimitModes = ZM_FRAMERATE_SYNC | ZM_BEHRATE_SYNC;
    // Restarted once at creation and never again.
    YxTimeProfiler m_MainClock;
    // Milliseconds of the last processed frame before clamping and scaling.
    float m_LastRawDelta = 0;

private:
    void TakeTimeStamps();

    float m_PreviousTimeStamp;
    float m_CurrentTimeStamp;
    float m_FrameRateLimit = 0;
    float m_BehaviorRateLimit = 0;
    float m_MaximumDeltaTime = 200;
    float m_MinimumDeltaTime = 1;
    float m_FrameDuration = 0;
    float m_BehaviorDuration = 0;
    BOOL m_Paused = TRUE;
    YxTimeProfiler m_BehaviorChronometer;
    YxTimeProfiler m_RenderChronometer;
};
