#pragma once
// What the behavior tests share: a context with the behavior library's
// classes, behaviors and owners made in it, and a building-block callback
// that records its messages and refuses the ones it is told to.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/ZMBehaviorLink.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/ZMTestObject.h"
#include "engine/testing/behavior/ZMTestParameterContext.h"

#include <gtest/gtest.h>

#include <vector>

class BehaviorFixture : public ::testing::Test {
protected:
    // The test registry's behavioral classes get the object types their
    // own registrations would give them.
    BehaviorFixture() {
        s_Messages.clear();
        s_Refused = 0;
        s_Refusal = 0;
        const struct {
            ZM_CLASSID cid;
            ZMGUID guid;
            ZMGUID parent;
            const char *name;
        } classes[] = {{ZMCID_BEOBJECT, GUID_BEOBJECT, GUID_OBJECT, "Behavioral Object"},
                       {ZMCID_LEVEL, GUID_LEVEL, GUID_BEOBJECT, "Level"},
                       {ZMCID_SOUND, GUID_SOUND, GUID_BEOBJECT, "Sound"},
                       {ZMCID_WAVESOUND, GUID_WAVESOUND, GUID_SOUND, "Wave Sound"}};
        for (const auto &c : classes) {
            ZMClassRegisterAssociatedParameter(c.cid, c.guid);
            ZMParameterTypeDesc desc;
            desc.m_Guid = c.guid;
            desc.m_DerivedFrom = c.parent;
            desc.m_TypeName = c.name;
            desc.m_DefaultSize = 4;
            desc.m_Cid = c.cid;
            Manager()->RegisterParameterType(desc);
        }
    }

    ZMTestContext *Context() { return &m_Params.Context(); }
    ZMParameterManager *Manager() { return m_Params.Manager(); }
    ZMBehavior *NewBehavior(const char *iName = nullptr) {
        return static_cast<ZMBehavior *>(Context()->CreateObject(ZMCID_BEHAVIOR, iName));
    }
    ZMBehavior *NewGraph(const char *iName = nullptr) {
        ZMBehavior *graph = NewBehavior(iName);
        graph->UseGraph();
        return graph;
    }
    // A building block of the class that records its callback messages.
    ZMBehavior *NewRecordingBlock(ZM_CLASSID iClass = ZMCID_BEOBJECT) {
        ZMBehavior *block = NewBehavior();
        block->SetCompatibleClassID(iClass);
        block->SetCallbackFunction(Record);
        block->GetBlockData()->m_CallbackMask = 0xFFFFFFFF;
        return block;
    }
    ZMObject *NewOwner(ZM_CLASSID iClass = ZMCID_BEOBJECT) { return ZMTestObject::Create(Context(), iClass); }
    BOOL Exists(ZM_ID iID) { return Context()->GetObject(iID) != nullptr; }

    // Links iOutput to iInput with the delay, in the graph.
    ZMBehaviorLink *Link(ZMBehavior *iGraph, ZMBehaviorIO *iOutput, ZMBehaviorIO *iInput, WORD iDelay = 1) {
        ZMBehaviorLink *link = static_cast<ZMBehaviorLink *>(Context()->CreateObject(ZMCID_BEHAVIORLINK));
        link->SetActivationDelay(iDelay);
        link->SetCountdown(iDelay);
        link->SetInBehaviorIO(iOutput);
        link->SetOutBehaviorIO(iInput);
        iGraph->AddSubBehaviorLink(link);
        return link;
    }

    static int Record(const ZMBehaviorContext &iContext) {
        s_Messages.push_back(iContext.CallbackMessage);
        return iContext.CallbackMessage == s_Refused && iContext.CallbackArgument ? s_Refusal : 0;
    }

    static std::vector<ZMDWORD> s_Messages;
    // The message the recording callback answers s_Refusal to, in blocks
    // whose callback argument is not 0.
    static ZMDWORD s_Refused;
    static int s_Refusal;

    ZMTestParameterContext m_Params;
};
