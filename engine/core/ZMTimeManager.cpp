/*
 * Measures each frame's time and turns it into the clamped and scaled delta that drives the
 * absolute time. PreProcess does this from two stamps of the main clock, while play, pause and
 * reset move the stamps and the pause flag so that stopped time is not counted. Two chronometers
 * serve the rate limits: ComputeWaitTimes tells how long rendering and behaviors still have to
 * wait, and RestartChronometers begins the next interval. SaveData and LoadData keep the limits,
 * the scale and the modes with a level.
 */
#include "engine/core/ZMTimeManager.h"

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMFileLink.h"
#include "engine/persistence/ZMStateChunk.h"

#include <cmath>

namespace {

constexpr ZM_CLASSID kChunkClass = 1;
constexpr DWORD kChunkLimits = 128;
// Files written before the minimum delta time hold five values.
constexpr int kLimitsWithoutMinimum = 20;
constexpr int kPreProcessPriority = 30000;
constexpr ZMDWORD kFunctions = ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTCLEARALL | ZM_MANAGER_ONPLAY |
                               ZM_MANAGER_ONPAUSE | ZM_MANAGER_ONRESET;

// A stored value that a damaged or hand-made file could hold as 0, negative
// or not a number: none of those is a usable rate or duration.
bool IsUsable(float iValue) {
    return std::isfinite(iValue) && iValue > 0;
}

} // namespace

ZMTimeManager::ZMTimeManager(ZMContext *iContext)
    : ZMBaseManager(iContext, ZM_TIMEMANAGER_GUID, "Time Manager") {
    m_BehaviorChronometer.Reset();
    m_RenderChronometer.Reset();
    m_MainClock.Reset();
    m_PreviousTimeStamp = m_CurrentTimeStamp = m_MainClock.Current();
    // Going through the setters fills in the durations too: 60 per second gives about 16.67 ms.
    SetFrameRateLimit(60);
    SetBehaviorRateLimit(60);
    if (iContext)
        iContext->RegisterNewManager(this);
}

ZMTimeManager::~ZMTimeManager() = default;

void ZMTimeManager::SetLimitModes(int iFrameRateMode, int iBehaviorRateMode) {
    // Each group of mode bits is cleared before the new mode is set, and the other group is
    // untouched. A mode of 0 means no change, not a cleared group.
    if (iFrameRateMode)
        m_LimitModes = (m_LimitModes & ~ZMDWORD(ZM_FRAMERATE_MASK)) | static_cast<ZMDWORD>(iFrameRateMode);
    if (iBehaviorRateMode)
        m_LimitModes = (m_LimitModes & ~ZMDWORD(ZM_BEHRATE_MASK)) | static_cast<ZMDWORD>(iBehaviorRateMode);
}

void ZMTimeManager::SetFrameRateLimit(float iFramesPerSecond) {
    // Written as a negated test so that a value that is not a number is refused along with 0 and
    // negatives; the division below depends on it. A rate of 50 gives a duration of 20 ms.
    if (!(iFramesPerSecond > 0))
        return;
    m_FrameRateLimit = iFramesPerSecond;
    m_FrameDuration = 1000.0f / iFramesPerSecond;
}

void ZMTimeManager::SetBehaviorRateLimit(float iStepsPerSecond) {
    if (!(iStepsPerSecond > 0))
        return;
    m_BehaviorRateLimit = iStepsPerSecond;
    m_BehaviorDuration = 1000.0f / iStepsPerSecond;
}

void ZMTimeManager::SetMinimumDeltaTime(float iMilliseconds) {
    if (iMilliseconds > 0)
        m_MinimumDeltaTime = iMilliseconds;
}

void ZMTimeManager::SetMaximumDeltaTime(float iMilliseconds) {
    if (iMilliseconds > 0)
        m_MaximumDeltaTime = iMilliseconds;
}

void ZMTimeManager::ComputeWaitTimes(float &oRenderWait, float &oBehaviorWait) {
    if (m_LimitModes & (ZM_FRAMERATE_SYNC | ZM_FRAMERATE_FREE))
        oRenderWait = 0;
    else
        oRenderWait = m_FrameDuration - m_RenderChronometer.Current();
    // Synchronized behaviors take over the render wait, including the 0 of an unlimited or
    // synchronized frame rate.
    if (m_LimitModes & ZM_BEHRATE_SYNC)
        oBehaviorWait = oRenderWait;
    else
        oBehaviorWait = m_BehaviorDuration - m_BehaviorChronometer.Current();
}

void ZMTimeManager::RestartChronometers(BOOL iRender, BOOL iBehavior) {
    // In this mode both chronometers restart together on a behavior step, and a render alone
    // restarts neither, so the two intervals stay aligned.
    if (m_LimitModes & ZM_BEHRATE_SYNC) {
        if (iBehavior) {
            m_BehaviorChronometer.Reset();
            m_RenderChronometer.Reset();
        }
        return;
    }
    if (iRender)
        m_RenderChronometer.Reset();
    if (iBehavior)
        m_BehaviorChronometer.Reset();
}

ZMERROR ZMTimeManager::PreProcess() {
    // The profile frame starts even while paused; the frame number and the times below stay
    // frozen.
    if (m_Context)
        m_Context->StartProfileFrame();
    if (m_Paused)
        return ZMERR_PAUSED;
    ++m_FrameNumber;
    m_PreviousTimeStamp = m_CurrentTimeStamp;
    m_CurrentTimeStamp = m_MainClock.Current();
    float delta = m_CurrentTimeStamp - m_PreviousTimeStamp;
    // Kept before clamping and scaling, so it holds the time that really elapsed.
    m_LastRawDelta = delta;
    // The lower clamp first: a minimum above the maximum yields the maximum.
    if (delta < m_MinimumDeltaTime)
        delta = m_MinimumDeltaTime;
    if (delta > m_MaximumDeltaTime)
        delta = m_MaximumDeltaTime;
    // The scale comes after the clamps, so the limits apply to real time. With a maximum of 200
    // and a scale of 0.5, a 500 ms frame gives 200, then 100, and the absolute time grows by 100.
    m_LastDeltaTime = delta * m_TimeScaleFactor;
    m_AbsoluteTime += m_LastDeltaTime;
    return ZMERR_OK;
}

void ZMTimeManager::TakeTimeStamps() {
    m_PreviousTimeStamp = m_CurrentTimeStamp = m_MainClock.Current();
}

ZMERROR ZMTimeManager::OnPlay() {
    // The first frame after play measures only the time since play.
    TakeTimeStamps();
    m_Paused = FALSE;
    return ZMERR_OK;
}

ZMERROR ZMTimeManager::OnPause() {
    m_Paused = TRUE;
    m_CurrentTimeStamp = m_MainClock.Current();
    return ZMERR_OK;
}

ZMERROR ZMTimeManager::OnReset() {
    TakeTimeStamps();
    // Time stands still after a reset until OnPlay clears the flag and takes fresh stamps.
    m_Paused = TRUE;
    m_AbsoluteTime = 0;
    return ZMERR_OK;
}

int ZMTimeManager::GetFunctionPriority(ZMDWORD iFunction) {
    return iFunction == ZM_MANAGER_PREPROCESS ? kPreProcessPriority : 0;
}

ZMDWORD ZMTimeManager::GetValidFunctionsMask() {
    return kFunctions;
}

ZMStateChunk *ZMTimeManager::SaveData(ZMFile *iFile) {
    if (!ZMFileHoldsLevel(iFile))
        return nullptr;
    ZMStateChunk *chunk = ZMCreateStateChunk(kChunkClass, iFile);
    if (!chunk)
        return nullptr;
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkLimits);
    chunk->WriteFloat(m_FrameRateLimit);
    chunk->WriteFloat(m_BehaviorRateLimit);
    // Stored as a rate, which LoadData turns back: 200 ms is written as 5, and 1000 / 5 gives 200
    // again.
    chunk->WriteFloat(1000.0f / m_MaximumDeltaTime);
    chunk->WriteFloat(m_TimeScaleFactor);
    chunk->WriteInt(static_cast<int>(m_LimitModes));
    chunk->WriteFloat(m_MinimumDeltaTime);
    chunk->CloseChunk();
    return chunk;
}

ZMERROR ZMTimeManager::LoadData(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    // A chunk without this section leaves the current settings alone and counts as success.
    int size = iChunk->SeekIdentifierAndReturnSize(kChunkLimits);
    if (size <= 0)
        return ZMERR_OK;
    float frameRate = iChunk->ReadFloat();
    float behaviorRate = iChunk->ReadFloat();
    float maximumDeltaRate = iChunk->ReadFloat();
    float timeScale = iChunk->ReadFloat();
    // This replaces the whole mode word, whereas SetLimitModes changes one group at a time. The
    // read must stay in this place, because the values are taken in the order in which SaveData
    // wrote them.
    m_LimitModes = iChunk->ReadDword();
    if (IsUsable(frameRate))
        SetFrameRateLimit(frameRate);
    if (IsUsable(behaviorRate))
        SetBehaviorRateLimit(behaviorRate);
    // The maximum is stored as its rate: a stored 0 would make it infinite.
    if (IsUsable(maximumDeltaRate) && IsUsable(1000.0f / maximumDeltaRate))
        SetMaximumDeltaTime(1000.0f / maximumDeltaRate);
    // A scale of 0 freezes time on purpose; only unusable values are refused.
    if (std::isfinite(timeScale) && timeScale >= 0)
        m_TimeScaleFactor = timeScale;
    // Five 4-byte values make 20 bytes and six make 24, so only the longer section has a minimum
    // to read; otherwise the current minimum stays.
    if (size > kLimitsWithoutMinimum) {
        float minimumDelta = iChunk->ReadFloat();
        if (IsUsable(minimumDelta))
            SetMinimumDeltaTime(minimumDelta);
    }
    return ZMERR_OK;
}
