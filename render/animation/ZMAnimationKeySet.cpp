/*
 * Makes, replaces, copies and destroys the controllers of a key set, one slot for each channel
 * kind. CreateController is the single way in: it picks the class, empties the slot of that kind,
 * passes on the set's length and stores the result. The remaining operations walk the kinds and
 * skip empty slots. The user count is only kept here: nothing in the set deletes it when the count
 * reaches 0, so that is up to whoever calls RemoveUser.
 */
#include "render/animation/ZMAnimationKeySet.h"

#include "render/animation/ZMBezierController.h"
#include "render/animation/ZMMorphController.h"
#include "render/animation/ZMTCBControllers.h"

namespace {

// Short codes and class identifiers share one switch, so their values must not collide. The scale
// axis kind has no short code here: its controllers are made by class identifier only, and the
// bare kind gives null.
ZMKeyController *NewController(ZMDWORD iType) {
    switch (iType) {
    case ZM_KEYCONTROLLER_POSITION:
    case ZMCONTROLLER_LINEARPOSITION:
        return new ZMLinearPositionController;
    case ZMCONTROLLER_TCBPOSITION:
        return new ZMTCBPositionController;
    case ZMCONTROLLER_BEZIERPOSITION:
        return new ZMBezierPositionController;
    case ZM_KEYCONTROLLER_ROTATION:
    case ZMCONTROLLER_LINEARROTATION:
        return new ZMLinearRotationController;
    case ZMCONTROLLER_TCBROTATION:
        return new ZMTCBRotationController;
    case ZM_KEYCONTROLLER_SCALE:
    case ZMCONTROLLER_LINEARSCALE:
        return new ZMLinearScaleController;
    case ZMCONTROLLER_TCBSCALE:
        return new ZMTCBScaleController;
    case ZMCONTROLLER_BEZIERSCALE:
        return new ZMBezierScaleController;
    case ZMCONTROLLER_LINEARSCALEAXIS:
        return new ZMLinearScaleAxisController;
    case ZMCONTROLLER_TCBSCALEAXIS:
        return new ZMTCBScaleAxisController;
    case ZM_KEYCONTROLLER_MORPH:
    case ZMCONTROLLER_MORPH:
        return new ZMMorphController;
    default:
        return nullptr;
    }
}

} // namespace

ZMAnimationKeySet::~ZMAnimationKeySet() {
    ClearControllers();
}

// Finds the slot so that callers can read or replace it. The morph controller is left out because
// its member has another pointer type; callers must deal with that kind before they use the
// result.
ZMKeyController **ZMAnimationKeySet::Field(ZMDWORD iKind) {
    switch (iKind) {
    case ZM_KEYCONTROLLER_POSITION:
        return &m_Position;
    case ZM_KEYCONTROLLER_SCALE:
        return &m_Scale;
    case ZM_KEYCONTROLLER_ROTATION:
        return &m_Rotation;
    case ZM_KEYCONTROLLER_SCALEAXIS:
        return &m_ScaleAxis;
    default:
        return nullptr;
    }
}

ZMKeyController *ZMAnimationKeySet::GetController(ZMDWORD iKind) const {
    if (iKind == ZM_KEYCONTROLLER_MORPH)
        return m_Morph;
    ZMKeyController **field = const_cast<ZMAnimationKeySet *>(this)->Field(iKind);
    return field ? *field : nullptr;
}

ZMKeyController *ZMAnimationKeySet::CreateController(ZMDWORD iType) {
    ZMKeyController *controller = NewController(iType);
    if (!controller)
        return nullptr;
    // The old controller goes only after the new one exists, so an unknown type leaves the set as
    // it was. The kind is asked of the controller because iType may be a class identifier.
    // Pointers to the replaced controller are dead from here on.
    DestroyController(controller->GetKind());
    controller->SetLength(m_Length);
    if (controller->GetKind() == ZM_KEYCONTROLLER_MORPH)
        m_Morph = static_cast<ZMMorphController *>(controller);
    else
        *Field(controller->GetKind()) = controller;
    return controller;
}

void ZMAnimationKeySet::DestroyController(ZMDWORD iKind) {
    if (iKind == ZM_KEYCONTROLLER_MORPH) {
        delete m_Morph;
        m_Morph = nullptr;
    } else if (ZMKeyController **field = Field(iKind)) {
        delete *field;
        *field = nullptr;
    }
}

void ZMAnimationKeySet::ClearControllers() {
    // The kinds are single bits, so shifting visits 1, 2, 4, 8 and 16; a new kind has to be the
    // next bit to be reached.
    for (ZMDWORD kind = ZM_KEYCONTROLLER_POSITION; kind <= ZM_KEYCONTROLLER_MORPH; kind <<= 1)
        DestroyController(kind);
    m_Length = 0.0f;
}

void ZMAnimationKeySet::SetLength(float iLength) {
    m_Length = iLength;
    for (ZMDWORD kind = ZM_KEYCONTROLLER_POSITION; kind <= ZM_KEYCONTROLLER_MORPH; kind <<= 1)
        if (ZMKeyController *controller = GetController(kind))
            controller->SetLength(iLength);
}

void ZMAnimationKeySet::ScaleKeyTimes(float iFactor) {
    if (iFactor == 1.0f || iFactor <= 0.0f)
        return;
    // Only key times are scaled, not the set's length: with factor 2 a key at 100 moves to 200
    // while m_Length stays 100, until SetLength is called.
    for (ZMDWORD kind = ZM_KEYCONTROLLER_POSITION; kind <= ZM_KEYCONTROLLER_MORPH; kind <<= 1)
        if (ZMKeyController *controller = GetController(kind))
            controller->ScaleKeyTimes(iFactor);
}

BOOL ZMAnimationKeySet::Compare(ZMAnimationKeySet *iOther, float iThreshold) {
    if (!iOther || iOther->m_Length != m_Length)
        return FALSE;
    const ZMDWORD order[] = {ZM_KEYCONTROLLER_POSITION, ZM_KEYCONTROLLER_SCALE, ZM_KEYCONTROLLER_ROTATION,
                             ZM_KEYCONTROLLER_SCALEAXIS, ZM_KEYCONTROLLER_MORPH};
    for (ZMDWORD kind : order)
        if (ZMKeyController *mine = GetController(kind))
            if (!mine->Compare(iOther->GetController(kind), iThreshold))
                return FALSE;
    return TRUE;
}

void ZMAnimationKeySet::CopyFrom(ZMAnimationKeySet *iSource) {
    ClearControllers();
    if (!iSource)
        return;
    // Must come before the loop, because CreateController gives m_Length to each new controller.
    m_Length = iSource->m_Length;
    const ZMDWORD order[] = {ZM_KEYCONTROLLER_POSITION, ZM_KEYCONTROLLER_ROTATION, ZM_KEYCONTROLLER_SCALE,
                             ZM_KEYCONTROLLER_SCALEAXIS, ZM_KEYCONTROLLER_MORPH};
    // Creating by class identifier keeps the interpolation: the kind alone would turn a TCB or
    // Bezier controller into a linear one. Users and owner are not copied.
    for (ZMDWORD kind : order)
        if (ZMKeyController *source = iSource->GetController(kind))
            CreateController(source->GetClassIdentifier())->Clone(source);
}

int ZMAnimationKeySet::GetMemoryOccupation() const {
    int size = sizeof(*this);
    // DumpKeysTo with null only reports a size, so this adds the bytes of the dumped keys, not the
    // controller objects themselves.
    for (ZMDWORD kind = ZM_KEYCONTROLLER_POSITION; kind <= ZM_KEYCONTROLLER_MORPH; kind <<= 1)
        if (ZMKeyController *controller = GetController(kind))
            size += controller->DumpKeysTo(nullptr);
    return size;
}
