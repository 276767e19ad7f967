#pragma once
// Followers of kept paths driving joystick characters, stepped as the
// engine steps them (every phase, every detection, every message) with
// the message manager's delivery, the characters' reactions and 20 ms of
// the fake clock after each frame.

#include "GridProblemFixture.h"

#include "blocks/grids/GridPathFollower.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/testing/blocks/ZMJoyCharacter.h"
#include "render/entities/ZMBodyPart.h"
#include "render/entities/ZMCharacter.h"

#include <memory>
#include <vector>

class GridFollowerFixture : public GridProblemFixture {
protected:
    GridFollowerFixture()
        : m_ObstacleAttribute(Attributes()->GetAttributeTypeByName("Path Finding Obstacle")) {
        // The scene messages are delivered in, as a frame's process step sets it.
        Context().GetBehaviorContext().CurrentScene = Context().GetCurrentScene();
    }

    // The path of the solved problem as the engine keeps it.
    GridPath Keep(const Problem &iProblem, const std::vector<std::pair<int, float>> &iAttributes = {}) {
        GridSearchContext &context = Pose(Owner(iAttributes), iProblem);
        Solve(context);
        EXPECT_EQ(context.state, GRIDSEARCH_FOUND);
        GridPath kept;
        kept.TakeFrom(context.path);
        kept.obstacleLayer = m_Walk;
        kept.threshold = 254;
        return kept;
    }
    ZMJoyCharacter &Joy(const YxVector &iPosition) {
        return *m_Joys.emplace_back(std::make_unique<ZMJoyCharacter>(Context(), "Walker", iPosition));
    }
    // No follower and no character left (characters are obstacles too).
    void ClearWalkers() {
        m_Followers.clear();
        for (auto &joy : m_Joys) {
            Context().DestroyObject(joy->Root());
            Context().DestroyObject(joy->Character());
        }
        m_Joys.clear();
    }
    // A follower block's behavior with that many outputs and its two
    // output parameters.
    ZMBehavior *Block(int iOutputs) {
        auto *block = static_cast<ZMBehavior *>(Context().CreateObject(ZMCID_BEHAVIOR, "Follow"));
        for (int output = 0; output < iOutputs; ++output)
            block->CreateOutput("Out");
        block->CreateOutputParameter("Collision Object", GUID_3DENTITY);
        block->CreateOutputParameter("Avoid Object", GUID_3DENTITY);
        return block;
    }
    GridPathFollower &Follow(ZMJoyCharacter &iJoy, GridPath &ioPath, GridFollowerSetup iSetup = {}) {
        auto &follower = *m_Followers.emplace_back(std::make_unique<GridPathFollower>(
            Context().GetMessageManager(), Attributes(), &m_Paths.GetSquareNodes(), &m_Followers));
        iSetup.character = iJoy.Character();
        follower.Setup(iSetup, ioPath, m_ObstacleAttribute);
        follower.StartSegment(0);
        return follower;
    }
    // The "Path Finding Obstacle" attribute with its three members.
    void Obstacle(ZMBeObject *iObject, int iMask, float iCollision, float iAvoid) {
        iObject->SetAttribute(m_ObstacleAttribute);
        ZMStructHelper members(
            static_cast<ZMParameter *>(iObject->GetAttributeParameter(m_ObstacleAttribute)));
        members.GetMember(0)->SetValue(&iMask);
        members.GetMember(1)->SetValue(&iCollision);
        members.GetMember(2)->SetValue(&iAvoid);
    }
    void Frame() {
        for (auto &follower : m_Followers)
            if (follower->GetState() != GRIDFOLLOWER_FINISHED && follower->GetState() != GRIDFOLLOWER_PAUSED)
                follower->RunPhase();
        for (auto &follower : m_Followers)
            if (follower->GetState() != GRIDFOLLOWER_FINISHED)
                follower->Detect();
        for (auto &follower : m_Followers)
            if (follower->GetState() != GRIDFOLLOWER_FINISHED)
                follower->RunMessage();
        Context().GetMessageManager()->PostProcess();
        for (auto &joy : m_Joys)
            joy->React();
        m_Clock.Advance(20.0);
    }
    // The outputs active since the last call, as a bit set; they are reset.
    static int TakeOutputs(ZMBehavior *iBlock) {
        int active = 0;
        for (int output = 0; output < iBlock->GetOutputCount(); ++output)
            if (iBlock->GetOutput(output)->IsActive()) {
                active |= 1 << output;
                iBlock->ActivateOutput(output, FALSE);
            }
        return active;
    }
    static YxVector PositionOf(ZM3dEntity *iEntity) {
        YxVector position;
        iEntity->GetPosition(&position);
        return position;
    }
    static float FlatDistance(const YxVector &iA, const YxVector &iB) {
        return std::hypot(iA.x - iB.x, iA.z - iB.z);
    }

    int m_ObstacleAttribute;
    std::vector<std::unique_ptr<ZMJoyCharacter>> m_Joys;
    GridFollowers m_Followers;
};
