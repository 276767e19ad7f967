/*
 * Keeps the listener and the list of minions on top of the source operations that a sound device
 * implementation supplies. CreateMinion duplicates a source and lists the copy, ProcessMinions
 * drops the copies that stopped playing, and ReleaseMinions ends them all. The listener is held by
 * ID and looked up in the context on each request, so a deleted object is noticed instead of being
 * reached through an old pointer.
 */
#include "engine/core/ZMSoundManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMEntityLibraryLink.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMTimeManager.h"

ZMSoundManager::ZMSoundManager(ZMContext *iContext, const char *iName)
    : ZMBaseManager(iContext, ZM_SOUNDMANAGER_GUID, iName) {}

ZMSoundManager::~ZMSoundManager() {
    // Only the records are freed. ReleaseSource belongs to the derived class, whose part is
    // already destroyed here, so copies must be released through ReleaseMinions before this point.
    for (int i = 0; i < m_Minions.Size(); ++i)
        delete m_Minions[i];
}

void ZMSoundManager::ForgetMissingListener() {
    if (m_Listener && (!m_Context || !m_Context->GetObject(m_Listener)))
        m_Listener = 0;
}

ZMERROR ZMSoundManager::SequenceDeleted(ZM_ID *, int) {
    ForgetMissingListener();
    return ZMERR_OK;
}

ZMERROR ZMSoundManager::PostClearAll() {
    ForgetMissingListener();
    return ZMERR_OK;
}

ZMERROR ZMSoundManager::StopAndRewind(ZMObject *iSound, ZMSOUNDHANDLE iSource) {
    Stop(iSound, iSource);
    SetPlayPosition(iSource, 0);
    return ZMERR_OK;
}

void ZMSoundManager::SetListener(ZM3dEntity *iEntity) {
    ZMObject *listener = ZMEntityObject(iEntity);
    if (!listener) {
        m_Listener = 0;
        return;
    }
    // The position is taken only when the listener changes; naming the same entity again leaves
    // the stored position alone.
    if (listener->GetID() != m_Listener)
        ZMGetEntityPosition(iEntity, &m_ListenerPosition);
    m_Listener = listener->GetID();
}

ZM3dEntity *ZMSoundManager::GetListener() {
    if (!m_Context)
        return nullptr;
    if (m_Listener)
        if (ZM3dEntity *listener = ZMObjectEntity(m_Context->GetObject(m_Listener)))
            return listener;
    ZMRenderContext *renderContext = m_Context->GetPlayerRenderContext();
    return renderContext ? renderContext->GetViewpoint() : nullptr;
}

void ZMSoundManager::PauseMinions() {
    for (int i = 0; i < m_Minions.Size(); ++i)
        InternalStop(m_Minions[i]->m_Source);
}

void ZMSoundManager::ResumeMinions() {
    for (int i = 0; i < m_Minions.Size(); ++i)
        InternalPlay(m_Minions[i]->m_Source, FALSE);
}

ZMSoundMinion *ZMSoundManager::CreateMinion(ZMSOUNDHANDLE iSource, float iMinimumDelay) {
    ZMTimeManager *time = m_Context ? m_Context->GetTimeManager() : nullptr;
    const float now = time ? time->m_AbsoluteTime : 0.0f;
    // With a minimum of 200, a minion started at 4900 blocks a new one at 5000 (100 elapsed) but
    // not at 5100, since 200 is not below 200. A delay of 0 skips the test.
    if (iMinimumDelay > 0)
        for (int i = 0; i < m_Minions.Size(); ++i)
            if (m_Minions[i]->m_OriginalSource == iSource && now - m_Minions[i]->m_TimeStamp < iMinimumDelay)
                return nullptr;
    ZMSOUNDHANDLE copy = DuplicateSource(iSource);
    if (!copy)
        return nullptr;
    ZMSoundMinion *minion = new ZMSoundMinion;
    minion->m_Source = copy;
    minion->m_OriginalSource = iSource;
    minion->m_TimeStamp = now;
    m_Minions.PushBack(minion);
    return minion;
}

void ZMSoundManager::EndMinion(int iIndex) {
    // The handle is read from the record, so the copy is released before the record is deleted.
    ReleaseSource(m_Minions[iIndex]->m_Source);
    delete m_Minions[iIndex];
    m_Minions.EraseAt(iIndex);
}

void ZMSoundManager::ProcessMinions() {
    // The index advances only past a playing minion: EndMinion erases the entry, and the next one
    // moves into the same position.
    for (int i = 0; i < m_Minions.Size();) {
        if (IsPlaying(m_Minions[i]->m_Source))
            ++i;
        else
            EndMinion(i);
    }
}

void ZMSoundManager::ReleaseMinions() {
    for (int i = 0; i < m_Minions.Size(); ++i) {
        StopAndRewind(nullptr, m_Minions[i]->m_Source);
        ReleaseSource(m_Minions[i]->m_Source);
        delete m_Minions[i];
    }
    m_Minions.Clear();
}
