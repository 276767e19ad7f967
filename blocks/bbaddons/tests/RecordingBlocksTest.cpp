// The recorders and the player run frame by frame on the fake clock, with
// keys scripted on the fake input manager.

#include "BBAddonsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMGroup.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "render/animation/ZMKeyController.h"
#include "render/animation/ZMKeyedAnimation.h"
#include "render/animation/ZMObjectAnimation.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// DirectInput codes.
constexpr ZMDWORD kKeyA = 0x1E;
constexpr ZMDWORD kKeyB = 0x30;
constexpr ZMDWORD kEscape = 1;

struct Row {
    float time, amplitude, length;
};

class RecordingTest : public ::testing::Test {
protected:
    RecordingTest() {
        m_Graph.AttachTo(m_Owner);
        m_Loop.Watch(m_Graph);
    }
    ZMBehavior *Block(const char *iName, const Pins &iPins) {
        ZMBehavior *block = m_Graph.AddBlock(iName);
        AddPins(block, iPins);
        m_Graph.Mirror(block);
        return block;
    }
    // Keys held over frames [iFrom, iTo] of the input manager's count.
    void Hold(ZMDWORD iKey, int iFrom, int iTo) {
        for (int frame = iFrom; frame <= iTo; ++frame)
            m_Kit.Input()->Script(frame).keysDown.push_back(iKey);
    }
    ZMDataArray *Array(const char *iName) {
        return static_cast<ZMDataArray *>(m_Kit.Context().GetObjectByNameAndClass(iName, ZMCID_DATAARRAY));
    }
    static std::vector<Row> Rows(ZMDataArray *iArray) {
        std::vector<Row> rows;
        for (int r = 0; r < iArray->GetRowCount(); ++r) {
            Row row{};
            iArray->GetElementValue(r, 0, &row.time);
            iArray->GetElementValue(r, 1, &row.amplitude);
            iArray->GetElementValue(r, 2, &row.length);
            rows.push_back(row);
        }
        return rows;
    }
    // The frames of the loop (counted from the first run) in which the graph output fired.
    std::vector<int> FiredIn(const char *iOutput) const {
        std::vector<int> frames;
        for (size_t i = 0; i < m_Loop.Records().size(); ++i) {
            const auto &fired = m_Loop.Records()[i].fired;
            if (std::find(fired.begin(), fired.end(), iOutput) != fired.end())
                frames.push_back(int(i));
        }
        return frames;
    }

    ZMBlockTestContext m_Kit{{.modules = {BBAddonsModule()}}};
    ZMBlockGraph m_Graph{m_Kit.Context()};
    ZMBeObject *m_Owner = m_Kit.MakeObject("Owner");
    ZMFrameLoop m_Loop{m_Kit.Context(), m_Kit.Clock()};
};

const Pins kRecorderPins = {{"On"},
                            {},
                            {{"Synchro Array Name", GUID_STRING},
                             {"Min", GUID_FLOAT},
                             {"Max", GUID_FLOAT},
                             {"Key 0", GUID_KEY},
                             {"Key 1", GUID_KEY}},
                            {{"Synchro Array", GUID_DATAARRAY}}};

class SynchroRecorderTest : public RecordingTest {
protected:
    SynchroRecorderTest() {
        m_Recorder = Block("Synchro Recorder", kRecorderPins);
        m_Graph.SetText(m_Recorder, 0, "Synchro Array");
        m_Graph.SetInput(m_Recorder, 1, 0.0f);
        m_Graph.SetInput(m_Recorder, 2, 1.0f);
        m_Graph.SetInput(m_Recorder, 3, kKeyA);
        m_Graph.SetInput(m_Recorder, 4, kKeyB);
        m_Graph.Activate(0);
    }
    ZMBehavior *m_Recorder = nullptr;
};

TEST_F(SynchroRecorderTest, RecordsPressesHoldsAndTheEnd) {
    // The recording starts in frame 0. A is held 15 frames (300 ms), B
    // pressed during that hold, then alone for one frame; Escape ends it.
    Hold(kKeyA, 2, 16);
    Hold(kKeyB, 8, 12);
    Hold(kKeyB, 18, 18);
    Hold(kEscape, 21, 21);
    m_Loop.Run(25);
    ZMDataArray *array = Array("Synchro Array");
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetColumnCount(), 3);
    const std::vector<Row> rows = Rows(array);
    ASSERT_EQ(rows.size(), 3u);
    const float frame = m_Loop.GetStep();
    EXPECT_NEAR(rows[0].time, 2 * frame, 0.5f);
    EXPECT_FLOAT_EQ(rows[0].amplitude, 0.5f);
    EXPECT_NEAR(rows[0].length, 300, frame);
    EXPECT_NEAR(rows[1].time, 18 * frame, 0.5f);
    EXPECT_FLOAT_EQ(rows[1].amplitude, 1.0f);
    EXPECT_NEAR(rows[1].length, frame, 0.5f);
    EXPECT_NEAR(rows[2].time, 21 * frame, 0.5f);
    EXPECT_FLOAT_EQ(rows[2].amplitude, 0);
    // Escape finished the block: it runs no more.
    EXPECT_EQ(m_Loop.LastResult(m_Recorder), 0);
}

TEST_F(SynchroRecorderTest, ANewRecordingClearsTheArray) {
    Hold(kKeyA, 2, 3);
    Hold(kEscape, 5, 5);
    m_Loop.Run(6);
    m_Graph.Activate(0);
    Hold(kEscape, 8, 8);
    m_Loop.Run(4);
    const std::vector<Row> rows = Rows(Array("Synchro Array"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0].amplitude, 0);
}

TEST_F(SynchroRecorderTest, TheResetMessageClosesAnOpenRecording) {
    Hold(kKeyA, 2, 30);
    m_Loop.Run(5);
    m_Graph.SendCallback(m_Recorder, ZMBEHAVIOR_CALLBACK_RESET);
    std::vector<Row> rows = Rows(Array("Synchro Array"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FLOAT_EQ(rows[1].amplitude, 0);
    EXPECT_NEAR(rows[1].time, 4 * m_Loop.GetStep(), 0.5f);
    // A closed recording is not closed twice.
    m_Graph.SendCallback(m_Recorder, ZMBEHAVIOR_CALLBACK_RESET);
    EXPECT_EQ(Rows(Array("Synchro Array")).size(), 2u);
}

TEST_F(RecordingTest, TheInputEditMessageNamesAndTypesTheKeys) {
    ZMBehavior *block = Block(
        "Synchro Recorder",
        {{"On"},
         {},
         {{"N", GUID_STRING}, {"Min", GUID_FLOAT}, {"Max", GUID_FLOAT}, {"a", GUID_INT}, {"b", GUID_INT}},
         {}});
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED);
    for (int i = 3; i < 5; ++i) {
        ZMParameterIn *key = block->GetInputParameter(i);
        EXPECT_EQ(key->GetGUID(), GUID_KEY);
        EXPECT_EQ(std::string(key->GetName()), "Key " + std::to_string(i - 3));
    }
    EXPECT_STREQ(block->GetInputParameter(1)->GetName(), "Min");
}

const Pins kPlayerPins = {{"On", "Off"},
                          {"End", "Impulse"},
                          {{"Synchro Array", GUID_DATAARRAY}},
                          {{"Signal Amplitude", GUID_FLOAT}, {"Length", GUID_FLOAT}}};

class SynchroPlayerTest : public RecordingTest {
protected:
    // An array as the recorder leaves it: presses at 40 and 360 ms, the end at 420.
    void SetUp() override {
        m_Array = static_cast<ZMDataArray *>(m_Kit.Context().CreateObject(ZMCID_DATAARRAY, "Recorded"));
        for (int column = 0; column < 3; ++column)
            m_Array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, "c");
        const Row rows[] = {{40, 0.5f, 300}, {360, 1.0f, 20}, {420, 0, 0}};
        for (const Row &row : rows) {
            m_Array->AddRow();
            float cells[] = {row.time, row.amplitude, row.length};
            for (int column = 0; column < 3; ++column)
                m_Array->SetElementValue(m_Array->GetRowCount() - 1, column, &cells[column], sizeof(float));
        }
        m_Player = Block("Synchro Player", kPlayerPins);
        m_Graph.SetObject(m_Player, 0, m_Array);
    }
    std::vector<float> Amplitudes() const {
        std::vector<float> amplitudes;
        for (const ZMFrameRecord &record : m_Loop.Records())
            if (std::find(record.fired.begin(), record.fired.end(), "Impulse") != record.fired.end()) {
                float value = 0;
                std::memcpy(&value, record.outputs[0][0].data(), sizeof(value));
                amplitudes.push_back(value);
            }
        return amplitudes;
    }
    ZMDataArray *m_Array = nullptr;
    ZMBehavior *m_Player = nullptr;
};

TEST_F(SynchroPlayerTest, FiresAtTheRecordedTimesAndEndsAtTheLastRow) {
    m_Graph.Activate(0);
    m_Loop.Run(25);
    EXPECT_EQ(FiredIn("Impulse"), (std::vector<int>{2, 18}));
    EXPECT_EQ(Amplitudes(), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(FiredIn("End"), std::vector<int>{21});
}

TEST_F(SynchroPlayerTest, KeepActivatedFiresEveryFrameOfAHold) {
    m_Graph.SetSetting(m_Player, 1, BOOL(TRUE));
    m_Graph.Activate(0);
    m_Loop.Run(25);
    std::vector<int> expected;
    for (int frame = 2; frame <= 19; ++frame)
        expected.push_back(frame);
    EXPECT_EQ(FiredIn("Impulse"), expected);
    EXPECT_EQ(FiredIn("End"), std::vector<int>{21});
}

TEST_F(SynchroPlayerTest, OffStopsSilently) {
    m_Graph.Activate(0);
    m_Loop.Run(5);
    m_Graph.Activate(1);
    m_Loop.Run(20);
    EXPECT_EQ(FiredIn("Impulse"), std::vector<int>{2});
    EXPECT_TRUE(FiredIn("End").empty());
}

TEST_F(SynchroPlayerTest, AnArrayWithoutRowsFiresZerosUntilOff) {
    m_Array->Clear(TRUE);
    m_Graph.Activate(0);
    m_Loop.Run(4);
    m_Graph.Activate(1);
    m_Loop.Run(3);
    EXPECT_EQ(FiredIn("Impulse"), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Amplitudes(), std::vector<float>(4, 0.0f));
    EXPECT_TRUE(FiredIn("End").empty());
}

TEST_F(RecordingTest, SynchroPlayerWithoutAnArrayReportsIt) {
    ZMBehavior *player = Block("Synchro Player", kPlayerPins);
    m_Graph.Activate(0);
    m_Loop.Run(1);
    EXPECT_EQ(m_Loop.LastResult(player), 40968);
}

const Pins kAnimationPins = {
    {"On", "Off"},
    {"Out On", "Out Off"},
    {{"Object(s)", GUID_3DENTITY}, {"Animation Name", GUID_STRING}, {"Frame Step", GUID_INT}},
    {{"Animation", GUID_OBJECTANIMATION}}};

class AnimationRecorderTest : public RecordingTest {
protected:
    ZMBehavior *Recorder(ZMObject *iObjects, int iStep) {
        ZMBehavior *block = Block("Animation Recorder", kAnimationPins);
        m_Graph.SetObject(block, 0, iObjects);
        m_Graph.SetText(block, 1, "Record Anim");
        m_Graph.SetInput(block, 2, iStep);
        return block;
    }
    // Runs the frames, the ball at x = the frame's number before each.
    void Move(ZM3dEntity *iBall, int iFrames) {
        for (int i = 0; i < iFrames; ++i) {
            iBall->SetPosition(float(m_Loop.Records().size()), 0, 0);
            m_Loop.Frame();
        }
    }
    ZMObject *Named(const char *iName, ZM_CLASSID iClass) {
        return m_Kit.Context().GetObjectByNameAndClass(iName, iClass);
    }
};

TEST_F(AnimationRecorderTest, KeysEveryFrameStepAtUnitTimes) {
    ZM3dEntity *ball = m_Kit.MakeEntity("Ball");
    ZMBehavior *block = Recorder(ball, 3);
    m_Graph.Activate(0);
    Move(ball, 9);
    m_Graph.Activate(1);
    m_Loop.Frame();
    auto *animation = static_cast<ZMObjectAnimation *>(Named("Record Anim", ZMCID_OBJECTANIMATION));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Get3dEntity(), ball);
    ASSERT_NE(animation->GetPositionController(), nullptr);
    EXPECT_EQ(animation->GetPositionController()->GetKeyCount(), 3);
    // Samples in frames 2, 5 and 8.
    for (int key = 0; key < 3; ++key) {
        YxVector position;
        ASSERT_TRUE(animation->EvaluatePosition(float(key), &position));
        EXPECT_FLOAT_EQ(position.x, float(2 + 3 * key)) << key;
    }
    EXPECT_FLOAT_EQ(animation->GetLength(), 2);
    EXPECT_EQ(m_Graph.Output<ZM_ID>(block, 0), animation->GetID());
    EXPECT_EQ(FiredIn("Out On"), std::vector<int>{0});
    EXPECT_EQ(FiredIn("Out Off"), std::vector<int>{9});
}

TEST_F(AnimationRecorderTest, AGroupGetsOneAnimationPerMemberInAKeyedAnimation) {
    ZM3dEntity *ball = m_Kit.MakeEntity("Ball");
    ZM3dEntity *box = m_Kit.MakeEntity("Box");
    ZMGroup *group = m_Kit.MakeGroup("Things", {ball, box});
    ZMBehavior *block = Block("Animation Recorder", kAnimationPins);
    m_Graph.SetSetting(block, 1, BOOL(TRUE));
    EXPECT_EQ(block->GetInputParameter(0)->GetGUID(), GUID_GROUP);
    EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), GUID_ANIMATION);
    m_Graph.SetObject(block, 0, group);
    m_Graph.SetText(block, 1, "Record Anim");
    m_Graph.SetInput(block, 2, 1);
    m_Graph.Activate(0);
    m_Loop.Run(4);
    m_Graph.Activate(1);
    m_Loop.Frame();
    auto *keyed = static_cast<ZMKeyedAnimation *>(Named("Record Anim", ZMCID_KEYEDANIMATION));
    ASSERT_NE(keyed, nullptr);
    ASSERT_EQ(keyed->GetAnimationCount(), 2);
    EXPECT_STREQ(keyed->GetAnimation(0)->GetName(), "Ball_Record Anim");
    EXPECT_STREQ(keyed->GetAnimation(1)->GetName(), "Box_Record Anim");
    EXPECT_EQ(keyed->GetAnimation(1)->Get3dEntity(), box);
    EXPECT_EQ(keyed->GetAnimation(0)->GetPositionController()->GetKeyCount(), 4);
    EXPECT_FLOAT_EQ(keyed->GetLength(), 3);
    EXPECT_EQ(m_Graph.Output<ZM_ID>(block, 0), keyed->GetID());

    // A second recording reuses and empties them.
    m_Graph.Activate(0);
    m_Loop.Run(2);
    m_Graph.Activate(1);
    m_Loop.Frame();
    EXPECT_EQ(keyed->GetAnimationCount(), 2);
    EXPECT_EQ(keyed->GetAnimation(0)->GetPositionController()->GetKeyCount(), 2);
}

TEST_F(AnimationRecorderTest, ResetThenOffAndDeletionFreeTheRecordOnce) {
    ZM3dEntity *ball = m_Kit.MakeEntity("Ball");
    ZMBehavior *block = Recorder(ball, 1);
    m_Graph.Activate(0);
    m_Loop.Run(3);
    m_Graph.SendCallback(block, ZMBEHAVIOR_CALLBACK_RESET);
    m_Graph.Activate(1);
    m_Loop.Frame();
    // Without its slots the recorder hands nothing out.
    EXPECT_TRUE(FiredIn("Out Off").empty());

    // A block no owner holds is deleted with its record.
    ZMBlockGraph loose(m_Kit.Context());
    ZMBehavior *orphan = loose.AddBlock("Animation Recorder");
    EXPECT_NE(orphan->GetLocalParameterCount(), 0);
    EXPECT_EQ(m_Kit.Context().DestroyObject(orphan), ZMERR_OK);
}

TEST_F(AnimationRecorderTest, WithoutAnObjectNothingIsRecorded) {
    ZMBehavior *block = Recorder(nullptr, 1);
    m_Graph.Activate(0);
    m_Loop.Run(2);
    EXPECT_EQ(m_Loop.LastResult(block), 0);
    EXPECT_EQ(Named("Record Anim", ZMCID_OBJECTANIMATION), nullptr);
}

} // namespace
