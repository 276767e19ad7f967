/*
 * Gives 2D entity tests a ready engine to work in. The constructor starts the engine on one
 * scripted driver, creates a 200 by 100 render context, refreshes its projection and makes a new
 * level current; the creation helpers need that level, since they add entities to its scene.
 * Rasterizer calls end up in a shared log that the state helpers search, so a test clears the log
 * right before the calls it wants to inspect.
 */
#pragma once
// A render engine over a recording rasterizer with one render context (the
// main one) and a level whose scene holds the entities made here.

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "engine/testing/render/ZMTestRasterizerRecords.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"

#include <gtest/gtest.h>

class ZM2dEntityFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    ZM2dEntityFixture() : m_Engine(ZMMakeTestRasterizerRecords(&m_Log, {Script()})) {
        const ZMIntRect rect{0, 0, kWidth, kHeight};
        m_RenderContext =
            static_cast<ZM2_3D::ZMRenderContext *>(Manager()->CreateRenderContext(nullptr, 0, &rect));
        m_RenderContext->UpdateProjection(TRUE);
        m_Level = static_cast<ZMLevel *>(Context().CreateObject(ZMCID_LEVEL, "Level"));
        Context().SetCurrentLevel(m_Level);
    }

    static ZMTestRasterizerScript Script() {
        ZMRecordingDriverScript driver;
        driver.caps3D.MaxTextureWidth = 256;
        driver.caps3D.MaxTextureHeight = 256;
        driver.caps3D.MaxNumberTextureStage = 2;
        driver.textureFormats = {_32_ARGB8888, _16_RGB565, _16_ARGB1555};
        ZMTestRasterizerScript script;
        script.module = "Recording";
        script.drivers = {driver};
        return script;
    }

    ZMContext &Context() { return m_Engine.Context(); }
    ZMRenderManager *Manager() { return m_Engine.Manager(); }
    ZM2dEntity *Back() { return Manager()->Get2dRootBack(); }
    ZM2dEntity *Fore() { return Manager()->Get2dRootFore(); }
    ZMScene *Scene() { return m_Level->GetLevelScene(); }

    // T has to fit the class that iClass creates, because the result is cast without a check. The
    // entity comes back with no parent, whatever the earlier steps did.
    template <class T = ZM2dEntity> T *New(ZM_CLASSID iClass, const char *iName, const YxRect &iRect) {
        T *entity = static_cast<T *>(Context().CreateObject(iClass, iName));
        Scene()->AddObject(entity);
        entity->SetRect(iRect);
        entity->SetParent(nullptr);
        return entity;
    }
    ZM2dEntity *New(const char *iName, const YxRect &iRect = YxRect(), ZM2dEntity *iParent = nullptr) {
        ZM2dEntity *entity = New(ZMCID_2DENTITY, iName, iRect);
        if (iParent)
            entity->SetParent(iParent);
        return entity;
    }

    // The render states set since the log was cleared, in order.
    std::vector<std::pair<DWORD, DWORD>> States() const {
        std::vector<std::pair<DWORD, DWORD>> states;
        for (const ZMRasterizerCall &call : m_Log.GetCalls())
            if (call.name == "SetRenderState")
                states.emplace_back(call.args[0], call.args[1]);
        return states;
    }
    // The last value set for the state after the log was cleared, or -1.
    long long LastState(DWORD iState) const {
        // Wider than a DWORD so that -1 cannot be mistaken for a value that was set: a state of
        // 0xFFFFFFFF comes back as 4294967295.
        long long value = -1;
        for (const auto &state : States())
            if (state.first == iState)
                value = state.second;
        return value;
    }

    // Must stay declared before the engine. The engine's constructor receives this log's address,
    // and members are destroyed in reverse order, so the log outlives the engine that writes to
    // it.
    ZMRasterizerCallLog m_Log;
    ZMTestRenderEngine m_Engine;
    ZM2_3D::ZMRenderContext *m_RenderContext = nullptr;
    ZMLevel *m_Level = nullptr;
};
