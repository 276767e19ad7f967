#include "engine/core/ZMSoundManager.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/testing/ZMTestContext.h"
#include "engine/testing/ZMTestEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A sound device that records the source operations the base calls. A
// source is a small number; sources named in m_Playing still play.
class RecordingSoundManager : public ZMSoundManager {
public:
    explicit RecordingSoundManager(ZMContext *iContext) : ZMSoundManager(iContext, "Test Sound Manager") {}

    ZMSoundMinion *AddMinion(long iSource) {
        ZMSoundMinion *minion = new ZMSoundMinion;
        minion->m_Source = reinterpret_cast<ZMSOUNDHANDLE>(iSource);
        m_Minions.PushBack(minion);
        return minion;
    }

    ZMDWORD GetCapabilities() override { return 0; }
    ZMSOUNDHANDLE CreateSource(ZM_WAVESOUND_TYPE, ZMWaveFormat *, ZMDWORD, BOOL) override { return nullptr; }
    ZMSOUNDHANDLE DuplicateSource(ZMSOUNDHANDLE) override { return nullptr; }
    void ReleaseSource(ZMSOUNDHANDLE iSource) override { Note("release", iSource); }
    ZMERROR Play(ZMObject *, ZMSOUNDHANDLE, BOOL) override { return ZMERR_OK; }
    void Stop(ZMObject *, ZMSOUNDHANDLE iSource) override { Note("stop", iSource); }
    void SetPlayPosition(ZMSOUNDHANDLE iSource, int iPosition) override {
        Note("position " + std::to_string(iPosition), iSource);
    }
    int GetPlayPosition(ZMSOUNDHANDLE) override { return 0; }
    BOOL IsPlaying(ZMSOUNDHANDLE iSource) override {
        for (long playing : m_Playing)
            if (reinterpret_cast<ZMSOUNDHANDLE>(playing) == iSource)
                return TRUE;
        return FALSE;
    }
    ZMERROR SetFormat(ZMSOUNDHANDLE, ZMWaveFormat *) override { return ZMERR_OK; }
    ZMERROR GetFormat(ZMSOUNDHANDLE, ZMWaveFormat *) override { return ZMERR_OK; }
    int GetBufferSize(ZMSOUNDHANDLE) override { return 0; }
    ZMERROR Lock(ZMSOUNDHANDLE, ZMDWORD, ZMDWORD, void **, ZMDWORD *, void **, ZMDWORD *, ZMDWORD) override {
        return ZMERR_OK;
    }
    ZMERROR Unlock(ZMSOUNDHANDLE, void *, ZMDWORD, void *, ZMDWORD) override { return ZMERR_OK; }
    void SetType(ZMSOUNDHANDLE, ZM_WAVESOUND_TYPE) override {}
    ZM_WAVESOUND_TYPE GetType(ZMSOUNDHANDLE) override { return ZM_WAVESOUND_BACKGROUND; }
    void UpdateSettings(ZMSOUNDHANDLE, ZMDWORD, ZMWaveSoundSettings *, BOOL) override {}
    void Update3DSettings(ZMSOUNDHANDLE, ZMDWORD, ZMWaveSound3DSettings *, BOOL) override {}
    void UpdateListenerSettings(ZMDWORD, ZMListenerSettings *, BOOL) override {}
    BOOL IsInitialized() override { return TRUE; }
    void InternalStop(ZMSOUNDHANDLE iSource) override { Note("internal stop", iSource); }
    void InternalPlay(ZMSOUNDHANDLE iSource, BOOL iLoop) override {
        Note(iLoop ? "internal play loop" : "internal play", iSource);
    }

    std::vector<std::string> m_Calls;
    std::vector<long> m_Playing;

private:
    void Note(const std::string &iWhat, ZMSOUNDHANDLE iSource) {
        m_Calls.push_back(iWhat + " " + std::to_string(reinterpret_cast<long>(iSource)));
    }
};

class ViewpointRenderContext : public ZMRenderContext {
public:
    ViewpointRenderContext(ZMContext *iContext, ZM3dEntity *iViewpoint)
        : ZMRenderContext(iContext), m_Viewpoint(iViewpoint) {}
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
    ZMTestEntityLibrary m_Entities;
    ZMTestContext m_Context;
    RecordingSoundManager m_Sound{&m_Context};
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
    m_Sound.SetStreamingBufferLength(0);
    EXPECT_EQ(m_Sound.GetStreamBufferDuration(), 0) << "no bound";
}

TEST_F(SoundManager, ListenerPositionIsTakenOncePerNewListener) {
    ZMTestEntity *a = ZMTestEntity::Create(&m_Context);
    ZMTestEntity *b = ZMTestEntity::Create(&m_Context);
    a->SetPosition(YxVector(1, 2, 3));
    b->SetPosition(YxVector(4, 5, 6));
    m_Sound.SetListener(a->AsEntity());
    EXPECT_EQ(a->GetPositionQueries(), 1);
    EXPECT_EQ(m_Sound.GetListenerPosition().y, 2.0f);
    m_Sound.SetListener(a->AsEntity());
    EXPECT_EQ(a->GetPositionQueries(), 1) << "the current listener is not asked again";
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
    const ZM_ID id = ear->GetID();
    m_Context.DestroyObject(ear);
    EXPECT_EQ(m_Sound.GetListener(), camera->AsEntity()) << "at once";
    EXPECT_EQ(m_Sound.GetListenerID(), id);
    m_Sound.SequenceDeleted(nullptr, 0);
    EXPECT_EQ(m_Sound.GetListenerID(), 0);

    m_Sound.SetListener(camera->AsEntity());
    m_Sound.PostClearAll();
    EXPECT_EQ(m_Sound.GetListenerID(), camera->GetID()) << "a living listener stays";
}

TEST_F(SoundManager, MinionsPauseResumeAndEnd) {
    m_Sound.PauseMinions();
    m_Sound.ResumeMinions();
    EXPECT_TRUE(m_Sound.m_Calls.empty());
    m_Sound.AddMinion(1);
    m_Sound.AddMinion(2);
    m_Sound.AddMinion(3);
    m_Sound.PauseMinions();
    m_Sound.ResumeMinions();
    EXPECT_EQ(m_Sound.m_Calls,
              (std::vector<std::string>{"internal stop 1", "internal stop 2", "internal stop 3",
                                        "internal play 1", "internal play 2", "internal play 3"}));
    EXPECT_EQ(m_Sound.GetMinionCount(), 3);

    m_Sound.m_Calls.clear();
    m_Sound.m_Playing = {2};
    m_Sound.ProcessMinions();
    ASSERT_EQ(m_Sound.GetMinionCount(), 1);
    EXPECT_EQ(m_Sound.GetMinion(0)->m_Source, reinterpret_cast<ZMSOUNDHANDLE>(2));
    EXPECT_EQ(m_Sound.m_Calls, (std::vector<std::string>{"release 1", "release 3"}));

    m_Sound.m_Calls.clear();
    m_Sound.ReleaseMinions();
    EXPECT_EQ(m_Sound.GetMinionCount(), 0);
    EXPECT_EQ(m_Sound.m_Calls, (std::vector<std::string>{"stop 2", "position 0 2", "release 2"}));
}
