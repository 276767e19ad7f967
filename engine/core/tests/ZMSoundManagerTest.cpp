/*
 * Drives a test sound manager by hand and checks its listener, its minions and the host pointer it
 * carries. The manager is kept out of the context's callbacks, so deletions and clearings reach it
 * only when a test calls SequenceDeleted or PostClearAll. The context still supplies entities, the
 * viewpoint used when no listener is set, and the absolute time that spaces minions. Calls made on
 * sources are read back from the manager's m_Calls log.
 */
#include "engine/core/ZMSoundManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/core/ZMTimeManager.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestEntity.h"
#include "engine/testing/ZMTestSoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the context a render context whose viewpoint is a chosen entity, which the sound manager
// falls back on as listener.
class ViewpointRenderContext : public ZMRenderContext {
public:
    ViewpointRenderContext(ZMContext *iContext, ZM3dEntity *iViewpoint)
        : ZMRenderContext(iContext), m_Viewpoint(iViewpoint) {}
    // Builds the object in a block obtained through the context. The tests drop the returned
    // pointer: creating it is enough for GetListener to find the viewpoint.
    static ViewpointRenderContext *Create(ZMContext *iContext, ZM3dEntity *iViewpoint) {
        return new (ZMAllocateObjectBlock(iContext, sizeof(ViewpointRenderContext)))
            ViewpointRenderContext(iContext, iViewpoint);
    }
    ZM3dEntity *GetViewpoint() override { return m_Viewpoint; }

private:
    ZM3dEntity *m_Viewpoint;
};

class SoundManager : public ::testing::Test {
protected:
    // Member order matters: the library is built before the context and destroyed after it, and
    // m_Sound, which holds the context's address, goes first.
    ZMTestEntityLibrary m_Entities;
    ZMTestContext m_Context;
    // Not the context's: the tests call the callbacks themselves.
    ZMTestSoundManager m_Sound{&m_Context, FALSE};
};

} // namespace

TEST_F(SoundManager, StartsWithoutListenerOrMinions) {
    EXPECT_EQ(m_Sound.GetListenerID(), 0);
    EXPECT_EQ(m_Sound.GetStreamBufferDuration(), 2000);
    EXPECT_EQ(m_Sound.GetMinionCount(), 0);
    EXPECT_EQ(m_Sound.GetValidFunctionsMask(), 0x22u);
    EXPECT_EQ(m_Sound.GetListener(), nullptr) << "no player render context";
    ZMTestEntity *camera = ZMTestEntity::Create(&m_Context);
    ViewpointRenderContext::Create(&m_Context, camera->AsEntity());
    EXPECT_EQ(m_Sound.GetListener(), camera->AsEntity()) << "the viewpoint hears";
    // Zero is accepted as a setting here and is not replaced by the default of 2000.
    m_Sound.SetStreamingBufferLength(0);
    EXPECT_EQ(m_Sound.GetStreamBufferDuration(), 0) << "no bound";
}

// The host's pointer stays with the manager whatever the engine clears.
TEST_F(SoundManager, KeepsTheHostsPointerThroughAClearing) {
    EXPECT_EQ(m_Sound.GetUserPointer(), nullptr);
    int host = 0;
    m_Sound.SetUserPointer(&host);
    m_Sound.PostClearAll();
    // Called with an empty list, so this covers the callback itself and not a particular deleted
    // object.
    m_Sound.SequenceDeleted(nullptr, 0);
    EXPECT_EQ(m_Sound.GetUserPointer(), &host);
    m_Sound.SetUserPointer(nullptr);
    EXPECT_EQ(m_Sound.GetUserPointer(), nullptr);
}

TEST_F(SoundManager, ListenerPositionIsTakenOncePerNewListener) {
    ZMTestEntity *a = ZMTestEntity::Create(&m_Context);
    ZMTestEntity *b = ZMTestEntity::Create(&m_Context);
    a->SetPosition(YxVector(1, 2, 3));
    b->SetPosition(YxVector(4, 5, 6));
    m_Sound.SetListener(a->AsEntity());
    // The query count shows when SetListener reads the position: on a change of listener, not on a
    // repeated call.
    EXPECT_EQ(a->GetPositionQueries(), 1);
    EXPECT_EQ(m_Sound.GetListenerPosition().y, 2.0f);
    m_Sound.SetListener(a->AsEntity());
    EXPECT_EQ(a->GetPositionQueries(), 1) << "the current listener is not asked again";
    // Only the current listener is remembered. Going a, b, a therefore asks a twice in total,
    // since a may have moved in the meantime.
    m_Sound.SetListener(b->AsEntity());
    m_Sound.SetListener(a->AsEntity());
    EXPECT_EQ(a->GetPositionQueries(), 2) << "a listener that stood before is asked again";
    EXPECT_EQ(m_Sound.GetListener(), a->AsEntity());
    m_Sound.SetListener(nullptr);
    EXPECT_EQ(m_Sound.GetListenerID(), 0);
}

TEST_F(SoundManager, DeletedListenerGivesWayToTheViewpoint) {
    ZMTestEntity *camera = ZMTestEntity::Create(&m_Context);
    ViewpointRenderContext::Create(&m_Context, camera->AsEntity());
    ZMTestEntity *ear = ZMTestEntity::Create(&m_Context);
    m_Sound.SetListener(ear->AsEntity());
    // Read before the deletion, because ear must not be used afterwards.
    const ZM_ID id = ear->GetID();
    m_Context.DestroyObject(ear);
    // The stored ID no longer leads to an object, so the viewpoint answers although the ID itself
    // is still there. SequenceDeleted is what sets the ID back to 0.
    EXPECT_EQ(m_Sound.GetListener(), camera->AsEntity()) << "at once";
    EXPECT_EQ(m_Sound.GetListenerID(), id);
    m_Sound.SequenceDeleted(nullptr, 0);
    EXPECT_EQ(m_Sound.GetListenerID(), 0);

    m_Sound.SetListener(camera->AsEntity());
    m_Sound.PostClearAll();
    EXPECT_EQ(m_Sound.GetListenerID(), camera->GetID()) << "a living listener stays";
}

TEST_F(SoundManager, MinionsPauseResumeAndEnd) {
    // With no minions, pausing and resuming must not touch a source.
    m_Sound.PauseMinions();
    m_Sound.ResumeMinions();
    EXPECT_TRUE(m_Sound.m_Calls.empty());
    m_Sound.AddTestMinion();
    ZMSoundMinion *second = m_Sound.AddTestMinion();
    m_Sound.AddTestMinion();
    m_Sound.PauseMinions();
    m_Sound.ResumeMinions();
    EXPECT_EQ(m_Sound.m_Calls,
              (std::vector<std::string>{"internal stop 1", "internal stop 2", "internal stop 3",
                                        "internal play 1", "internal play 2", "internal play 3"}));
    EXPECT_EQ(m_Sound.GetMinionCount(), 3);

    m_Sound.m_Calls.clear();
    // Only the second source is marked as playing. ProcessMinions drops the minions whose sources
    // have ended, so 1 and 3 are released and the survivor moves to index 0.
    m_Sound.GetTestSource(second->m_Source)->m_Playing = TRUE;
    m_Sound.ProcessMinions();
    ASSERT_EQ(m_Sound.GetMinionCount(), 1);
    EXPECT_EQ(m_Sound.GetMinion(0), second);
    EXPECT_EQ(m_Sound.m_Calls, (std::vector<std::string>{"release 1", "release 3"}));

    m_Sound.m_Calls.clear();
    // Unlike the sweep above, this also ends a minion that still plays: its source is stopped, set
    // back to position 0 and then released, in that order.
    m_Sound.ReleaseMinions();
    EXPECT_EQ(m_Sound.GetMinionCount(), 0);
    EXPECT_EQ(m_Sound.m_Calls, (std::vector<std::string>{"stop 2", "position 0 2", "release 2"}));
    EXPECT_EQ(m_Sound.GetLiveSourceCount(), 0);
}

TEST_F(SoundManager, MinionsOfOneSourceKeepTheMinimumDelay) {
    ZMWaveFormat format = {ZM_WAVE_FORMAT_PCM, 1, 1000, 1000, 1, 8, 0};
    ZMSOUNDHANDLE drum = m_Sound.CreateSource(ZM_WAVESOUND_BACKGROUND, &format, 100, FALSE);
    ZMSOUNDHANDLE bell = m_Sound.CreateSource(ZM_WAVESOUND_BACKGROUND, &format, 100, FALSE);
    ZMTimeManager *time = m_Context.GetTimeManager();
    // The time is written directly, so the delays below are exact and need no clock.
    time->m_AbsoluteTime = 1000;
    EXPECT_NE(m_Sound.CreateMinion(drum, 0), nullptr);
    EXPECT_NE(m_Sound.CreateMinion(drum, 0), nullptr) << "no delay: always";
    // Both drum minions carry the time 1000, so 0 ms have passed and a delay of 500 refuses a
    // third.
    ZMSoundMinion *first = m_Sound.CreateMinion(drum, 500);
    EXPECT_EQ(first, nullptr) << "the minions above started just now";

    time->m_AbsoluteTime = 1600;
    // 1600 - 1000 = 600 ms, which is past the 500 asked for. The minion plays a duplicate but
    // remembers drum as its original, and the delay is measured between minions of the same
    // original.
    first = m_Sound.CreateMinion(drum, 500);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_OriginalSource, drum);
    EXPECT_EQ(first->m_TimeStamp, 1600.0f);
    EXPECT_NE(m_Sound.GetTestSource(first->m_Source), nullptr) << "a duplicate of its own";
    EXPECT_NE(first->m_Source, drum);
    time->m_AbsoluteTime = 1800;
    EXPECT_EQ(m_Sound.CreateMinion(drum, 500), nullptr) << "200 ms after the last";
    EXPECT_NE(m_Sound.CreateMinion(bell, 500), nullptr) << "another sound";
    // Two drums without delay, one drum at 1600 and one bell; the refused calls added nothing.
    EXPECT_EQ(m_Sound.GetMinionCount(), 4);

    // When the source cannot be duplicated the call returns null and must leave no half-made
    // minion in the list.
    m_Sound.m_RefuseSources = TRUE;
    EXPECT_EQ(m_Sound.CreateMinion(bell, 0), nullptr) << "no duplicate, no minion";
    EXPECT_EQ(m_Sound.GetMinionCount(), 4);
}
