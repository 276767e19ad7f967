#pragma once
// TCB key controllers: keys with tension, continuity and bias shape the
// tangents at each key, and eases remap time within each segment. Positions
// and scales follow cubic Hermite curves, rotations and scale axes squad
// curves. The tangents are a cache, dropped on every key added, replaced or
// removed (but not by edits in place) and rebuilt whole on evaluation.

#include "render/animation/ZMKeyController.h"

class ZMTCBVectorController : public ZMTypedKeyController<ZMTCBVectorKey> {
public:
    ~ZMTCBVectorController() override;
    BOOL Evaluate(float iTime, void *oResult) override;
    // Also the TCB parameters exactly equal.
    BOOL Compare(ZMKeyController *iOther, float iThreshold) override;
    virtual void ComputeTangents();

    // The incoming (ds) and outgoing (dd) tangent of each key; null until computed.
    struct Tangents {
        YxVector ds, dd;
    };
    const Tangents *GetTangents() const { return m_Tangents; }

protected:
    using ZMTypedKeyController::ZMTypedKeyController;
    void KeysChanged() override;

private:
    Tangents *m_Tangents = nullptr;
};

class ZMTCBQuaternionController : public ZMTypedKeyController<ZMTCBRotationKey> {
public:
    ~ZMTCBQuaternionController() override;
    BOOL Evaluate(float iTime, void *oResult) override;
    BOOL Compare(ZMKeyController *iOther, float iThreshold) override;
    virtual void ComputeTangents();

    // The incoming (a) and outgoing (b) control quaternions of each key.
    struct Tangents {
        YxQuaternion a, b;
    };
    const Tangents *GetTangents() const { return m_Tangents; }

protected:
    using ZMTypedKeyController::ZMTypedKeyController;
    void KeysChanged() override;

private:
    Tangents *m_Tangents = nullptr;
};

class ZMTCBPositionController final : public ZMTCBVectorController {
public:
    ZMTCBPositionController() : ZMTCBVectorController(ZMCONTROLLER_TCBPOSITION) {}
};
class ZMTCBScaleController final : public ZMTCBVectorController {
public:
    ZMTCBScaleController() : ZMTCBVectorController(ZMCONTROLLER_TCBSCALE) {}
};
class ZMTCBRotationController final : public ZMTCBQuaternionController {
public:
    ZMTCBRotationController() : ZMTCBQuaternionController(ZMCONTROLLER_TCBROTATION) {}
};
class ZMTCBScaleAxisController final : public ZMTCBQuaternionController {
public:
    ZMTCBScaleAxisController() : ZMTCBQuaternionController(ZMCONTROLLER_TCBSCALEAXIS) {}
};
