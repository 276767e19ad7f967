/*
 * Gives tests control over both ends of a draw. Emit fills the emitter's pool, Live and Shape let
 * a test overwrite the particles, and Draw runs one draw function against the recorder. Draws,
 * Vertices, StateBefore and Axis then read what arrived and what it was drawn with. Draw empties
 * the log before it starts, so results belong to the latest draw only, and pointers taken from
 * Draws must not be used after the next one.
 */
#pragma once
// A particle system on a turned and moved frame, drawn on the recording
// render context from a turned viewpoint: particles placed by hand, the
// draws and states the rasterizer received, and the vertices of a draw.

#include "blocks/particles/ParticleRender.h"
#include "blocks/particles/tests/ParticleFixture.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "rasterizers/common/YxVertexFormat.h"
#include "render/engine/ZMRenderContext.h"

#include <cstring>
#include <vector>

enum { kActivityLocal = 1, kSourceBlendSetting = 5, kDestinationBlendSetting = 6, kObjectsSetting = 7 };
enum { kInitialSizeInput = 13, kFrameCountInput = 32 };

// One vertex of a recorded draw.
struct DrawnVertex {
    YxVector position;
    DWORD colour;
    Yx2DVector uv;
};

class ParticleRenderFixture : public ParticleFixture {
protected:
    explicit ParticleRenderFixture(ZMBlockTestRender iRender = ZMBlockTestRender::Recording)
        : ParticleFixture(iRender) {}

    ~ParticleRenderFixture() override {
        // Null when SetUp did not get as far as creating the emitter. The base fixture is
        // destroyed after this body, so the manager can still be used here.
        if (m_Emitter)
            Manager()->DestroyEmitter(m_Emitter);
    }

    void SetUp() override {
        // The offset and the turn make world and local coordinates differ, so a draw that mixed
        // them up would give other vertices.
        m_Owner = Frame("Owner", YxVector(1, 2, 3));
        m_Owner->Rotate(0, 1, 0, 0.4f);
        m_Emitter = System(POINT_SYSTEM_GUID, m_Owner, &m_Behavior);
        SetLocal(m_Behavior, kActivityLocal, 1);
        SetLocal(m_Behavior, kVariancesSetting, 0);
        // The viewpoint is optional, but Axis needs it and does not check for null.
        if (ZM3dEntity *viewpoint = RenderContext()->GetViewpoint()) {
            viewpoint->Rotate(1, 1, 0, 0.5f);
            viewpoint->SetPosition(-1, 0.5f, -6);
        }
    }

    ZM2_3D::ZMRenderContext *RenderContext() { return m_Kit.RenderContext(); }
    ZMRasterizerCallLog &Log() { return *m_Kit.RasterizerLog(); }

    // The settings read, then count particles emitted at once.
    void Emit(int iCount, int iMode, int iTrail = 0) {
        // The count serves as both the maximum and the emission, so a single Emit fills the pool
        // exactly. Settings and inputs have to be read before AllocatePool, and the pool has to
        // exist before Emit.
        SetLocal(m_Behavior, kMaximumNumberSetting, iCount);
        SetLocal(m_Behavior, kRenderingSetting, iMode);
        SetLocal(m_Behavior, kTrailSetting, iTrail);
        Feed(m_Behavior, kMaximumNumberInput, iCount);
        Feed(m_Behavior, kEmissionInput, iCount);
        m_Emitter->ReadSettings(m_Behavior);
        m_Emitter->ReadInputs(m_Behavior);
        m_Emitter->AllocatePool();
        m_Emitter->Emit();
        // A fatal failure leaves only this helper; the calling test carries on.
        ASSERT_EQ(m_Emitter->GetLiveCount(), iCount);
    }
    std::vector<Particle *> Live() {
        std::vector<Particle *> live;
        // Follows the emitter's own list, so the order is the list's and need not be the order of
        // emission.
        for (Particle *p = m_Emitter->GetLiveParticles(); p; p = m_Emitter->Next(*p))
            live.push_back(p);
        return live;
    }
    // Distinct values for the i-th particle.
    static void Shape(Particle &ioParticle, int i) {
        // Particle 2, for example, gets the position (2.5, -0.5, 2.2), size 0.7 and green 0.3.
        // Green goes below zero from index 6 on.
        const float f = static_cast<float>(i);
        ioParticle.position = YxVector4(0.5f + f, -0.25f * f, 2 + 0.1f * f, 0);
        ioParticle.velocity = YxVector4(0.002f, 0.001f * (1 + f), -0.003f, 0);
        ioParticle.size = 0.5f + 0.1f * f;
        ioParticle.sizeDelta = -0.0004f;
        ioParticle.colour = YxColor(0.9f, 0.5f - 0.1f * f, 0.25f, 0.75f);
        ioParticle.colourDelta = YxColor(-0.001f, 0.0005f, 0.002f, -0.0002f);
        ioParticle.lastStep = 20;
        ioParticle.frame = 0;
    }

    // As the owner calls it: its world matrix in place, the log empty.
    int Draw(ParticleDrawFunction iDraw) {
        // Set before the log is cleared, so that whatever this call records is not taken for part
        // of the draw.
        RenderContext()->SetWorldTransformationMatrix(m_Owner->GetWorldMatrix());
        Log().Clear();
        return iDraw(RenderContext(), m_Owner, m_Emitter);
    }

    std::vector<const ZMRasterizerCall *> Draws() const {
        std::vector<const ZMRasterizerCall *> draws;
        for (const ZMRasterizerCall &call : m_Kit.RasterizerLog()->GetCalls())
            if (call.name == "DrawPrimitive")
                draws.push_back(&call);
        return draws;
    }
    static std::vector<DrawnVertex> Vertices(const ZMRasterizerCall &iDraw) {
        const YxPrimitiveData data = iDraw.vertices.Data();
        std::vector<DrawnVertex> vertices(static_cast<size_t>(data.VertexCount));
        for (int i = 0; i < data.VertexCount; ++i) {
            DrawnVertex &v = vertices[static_cast<size_t>(i)];
            v.position = YxStridedRead<YxVector>(data.Positions.Ptr, data.Positions.Stride, i);
            // A draw without a colour stream reads as 0 and one without texture coordinates as (0,
            // 0). Positions have no such fallback and must be present.
            v.colour = data.Colors.Ptr ? YxStridedRead<DWORD>(data.Colors.Ptr, data.Colors.Stride, i) : 0;
            v.uv = data.TexCoords[0].Ptr
                       ? YxStridedRead<Yx2DVector>(data.TexCoords[0].Ptr, data.TexCoords[0].Stride, i)
                       : Yx2DVector(0, 0);
        }
        return vertices;
    }
    // The last value the render state (or the stage's state) got before the
    // call at that position of the log; -1 when none.
    long long StateBefore(DWORD iState, size_t iCall, int iStage = -1) const {
        const auto &calls = m_Kit.RasterizerLog()->GetCalls();
        // The type is wider than a DWORD, so -1 cannot be mistaken for a recorded value, not even
        // for 0xFFFFFFFF.
        long long value = -1;
        // The call at iCall itself is left out: with a state set at calls 0 and 3, asking before
        // call 3 gives the value from call 0. A negative stage selects render states, while 0 and
        // above select the states of that texture stage.
        for (size_t i = 0; i < iCall && i < calls.size(); ++i) {
            const ZMRasterizerCall &call = calls[i];
            if (iStage < 0 && call.name == "SetRenderState" && call.args[0] == iState)
                value = call.args[1];
            if (iStage >= 0 && call.name == "SetTextureStageState" && call.args[0] == DWORD(iStage) &&
                call.args[1] == iState)
                value = call.args[2];
        }
        return value;
    }
    long long LastState(DWORD iState, int iStage = -1) const {
        return StateBefore(iState, m_Kit.RasterizerLog()->GetCalls().size(), iStage);
    }
    size_t FirstDraw() const {
        const auto &calls = m_Kit.RasterizerLog()->GetCalls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == "DrawPrimitive")
                return i;
        // Without a draw this is the length of the log, which StateBefore takes as the whole log.
        return calls.size();
    }
    // The viewpoint's right, up and view axes.
    YxVector Axis(int iRow) {
        // Row 0 is right, row 1 up and row 2 the view direction, taken in world space.
        const YxMatrix &m = RenderContext()->GetViewpoint()->GetWorldMatrix();
        return YxVector(m[iRow].x, m[iRow].y, m[iRow].z);
    }
    static DWORD Bits(float iValue) {
        DWORD bits;
        // Copies the bit pattern for states that carry a float in a DWORD: 1.0f becomes
        // 0x3F800000, where a cast would give 1.
        std::memcpy(&bits, &iValue, sizeof bits);
        return bits;
    }

    ZM3dEntity *m_Owner = nullptr;
    ZMBehavior *m_Behavior = nullptr;
    ParticleEmitter *m_Emitter = nullptr;
};

// The tolerance is absolute, 1e-4 on each axis, whatever the size of the coordinates. The function
// is inline because the header may be included by several test files.
inline void ExpectNear(const YxVector &iActual, const YxVector &iExpected, const char *iWhat, int iIndex) {
    EXPECT_NEAR(iActual.x, iExpected.x, 1e-4f) << iWhat << " " << iIndex;
    EXPECT_NEAR(iActual.y, iExpected.y, 1e-4f) << iWhat << " " << iIndex;
    EXPECT_NEAR(iActual.z, iExpected.z, 1e-4f) << iWhat << " " << iIndex;
}
