#pragma once
// The "Character" library (and, when asked, the Collision module's floor
// manager) in a block test context: a character of the
// kit with its animations, a message recorder, and blocks each in a graph
// that the character runs as its script, mirrored so that the graph's
// inputs start the block and its outputs show.

#include "blocks/characters/CharacterLibrary.h"
#include "blocks/collision/CollisionLibrary.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "engine/testing/blocks/ZMMessageRecorder.h"
#include "render/animation/ZMAnimation.h"
#include "render/entities/ZMCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CharacterKit {
public:
    // With iFloors, the Collision module gives the context its floor manager.
    explicit CharacterKit(std::initializer_list<ZMBlockTestAnimation> iAnimations = {}, bool iFloors = false)
        : m_Kit({.modules = Modules(iFloors)}), m_Loop(m_Kit.Context(), m_Kit.Clock()) {
        m_Character = m_Kit.MakeCharacter("Hero", "Hips", {"Head"}, iAnimations);
        m_Recorder = new ZMMessageRecorder(&m_Kit.Context());
    }

    static std::vector<ZMBlockTestModule> Modules(bool iFloors) {
        std::vector<ZMBlockTestModule> modules = {
            {"Character", 1, Character::ZMGetPluginInfo, Character::RegisterBehaviorDeclarations}};
        if (iFloors)
            modules.push_back(
                {"Collision", 3, Collision::ZMGetPluginInfo, Collision::RegisterBehaviorDeclarations});
        return modules;
    }

    ZMContext &Context() { return m_Kit.Context(); }
    ZMCharacter *Hero() const { return m_Character; }
    ZMAnimation *Animation(int iIndex) const { return m_Character->GetAnimation(iIndex); }

    // A graph of the character holding the block (acting on the target
    // when given), mirrored and watched. The preparation runs before the
    // graph becomes the character's script.
    ZMBehavior *NewBlock(const char *iName, ZMObject *iTarget = nullptr,
                         const std::function<void(ZMBlockGraph &, ZMBehavior *)> &iPrepare = nullptr) {
        ZMBlockGraph &graph = *m_Graphs.emplace_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBehavior *block = iTarget ? graph.AddBlock(iName, iTarget) : graph.AddBlock(iName);
        if (iPrepare)
            iPrepare(graph, block);
        graph.Mirror(block);
        graph.AttachTo(m_Character);
        m_Loop.Watch(graph);
        return block;
    }
    ZMBlockGraph &GraphOf(ZMBehavior *iBlock) {
        auto found = std::find_if(m_Graphs.begin(), m_Graphs.end(),
                                  [iBlock](const auto &graph) { return graph->Block() == iBlock; });
        return **found;
    }
    // The messages reach the character at the start of that frame.
    void SendAt(int iFrame, std::initializer_list<const char *> iNames) {
        for (const char *name : iNames)
            m_Recorder->SendAt(iFrame, name, m_Character);
    }
    const ZMFrameRecord &Start(ZMBehavior *iBlock, int iInput = 0) {
        GraphOf(iBlock).Activate(iInput);
        return m_Loop.Frame();
    }
    const ZMFrameRecord &Frame() { return m_Loop.Frame(); }
    int FrameCount() const { return int(m_Loop.Records().size()); }
    std::vector<std::string> MessagesAt(int iFrame) const { return m_Recorder->NamesAt(iFrame); }
    int Result(ZMBehavior *iBlock) const { return m_Loop.LastResult(iBlock); }
    static bool Fired(const ZMFrameRecord &iRecord, const char *iOutput) {
        return std::find(iRecord.fired.begin(), iRecord.fired.end(), iOutput) != iRecord.fired.end();
    }
    int MessageType(const char *iName) { return Context().GetMessageManager()->AddMessageType(iName); }
    // How far the character has turned about (0,1,0), counted as
    // ZM3dEntity::Rotate counts it.
    float Heading() const {
        YxVector direction, up;
        m_Character->GetOrientation(&direction, &up);
        return -std::atan2(direction.x, direction.z);
    }
    YxVector Position(ZM3dEntity *iEntity = nullptr) const {
        YxVector position;
        (iEntity ? iEntity : m_Character)->GetPosition(&position);
        return position;
    }

    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
    ZMCharacter *m_Character = nullptr;
    ZMMessageRecorder *m_Recorder = nullptr;
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};

inline void ExpectNear(const YxVector &iActual, const YxVector &iExpected, float iTolerance = 1e-4f) {
    EXPECT_NEAR(iActual.x, iExpected.x, iTolerance);
    EXPECT_NEAR(iActual.y, iExpected.y, iTolerance);
    EXPECT_NEAR(iActual.z, iExpected.z, iTolerance);
}
