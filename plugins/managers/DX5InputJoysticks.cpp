// Joysticks: found once when the devices are set up, each read at most once
// per frame, through its polled device or the multimedia services.

#include "plugins/managers/DX5InputManager.h"

#include "engine/core/ZMContext.h"

#include <cmath>

namespace {

// Compared after scaling, so it is a share of the -1..1 span and not of the raw device range.
constexpr float kDeadZone = 0.01f;
// Only the first two record slots may fall back on the multimedia services.
constexpr int kMultimediaJoysticks = 2;
constexpr uint32_t kCentredHat = 0xFFFF;

// From the range to -1..1; an axis without extent reads 0.
float Normalise(int32_t iRaw, const inp::AxisRange &iRange) {
    if (iRange.maximum == iRange.minimum)
        return 0.0f;
    // The subtraction is unsigned so that a range over the whole 32 bits cannot overflow:
    // -2147483648..2147483647 gives a span of 4294967295. With a range of 0..1000, raw 0 gives -1,
    // 500 gives 0 and 1000 gives 1.
    const float span = float(uint32_t(iRange.maximum) - uint32_t(iRange.minimum));
    return 2.0f * float(uint32_t(iRaw) - uint32_t(iRange.minimum)) / span - 1.0f;
}

// From the range to 0..1; an axis without extent reads 0.
float Fraction(uint32_t iRaw, uint32_t iMinimum, uint32_t iMaximum) {
    if (iMaximum == iMinimum)
        return 0.0f;
    return float(iRaw - iMinimum) / float(iMaximum - iMinimum);
}

float WithDeadZone(float iValue) {
    return std::fabs(iValue) < kDeadZone ? 0.0f : iValue;
}

// The cast keeps the bits, and the scaling functions cast back to unsigned, so limits above the
// signed maximum survive the trip.
inp::AxisRange Range(uint32_t iMinimum, uint32_t iMaximum) {
    return {int32_t(iMinimum), int32_t(iMaximum)};
}

} // namespace

void DX5InputManager::EnumerateJoysticks() {
    for (JoystickRecord &joystick : m_Joysticks)
        joystick = JoystickRecord();
    std::vector<inp::JoystickInstance> found = m_Devices->EnumerateJoysticks();
    for (inp::JoystickInstance &instance : found) {
        if (m_JoystickCount == kMaxJoysticks)
            return;
        // The slot is filled before the count goes up, so an early return leaves the half-filled
        // record outside the count.
        JoystickRecord &record = m_Joysticks[m_JoystickCount];
        record.device = std::move(instance.device);
        if (!record.device) {
            // An instance without a device takes its slot number as multimedia id. A full quota or
            // a failed probe ends the whole search, dropping later instances too.
            if (m_JoystickCount >= kMultimediaJoysticks)
                return;
            inp::MultimediaPosition probe;
            if (!m_Devices->MultimediaGetPosition(m_JoystickCount, probe))
                return;
            record.multimediaId = m_JoystickCount;
        }
        ++m_JoystickCount;
    }
}

void DX5InputManager::ConfigureJoystick(JoystickRecord &ioJoystick) {
    if (ioJoystick.device) {
        ioJoystick.device->SetCooperativeLevel(m_Context->GetMainWindow(),
                                               inp::kCoopNonExclusive | inp::kCoopBackground);
        ioJoystick.device->Acquire();
        // One range record serves every query: a failed one keeps the
        // previous axis's values.
        inp::AxisRange range;
        for (uint32_t axis = 0; axis < 8; ++axis) {
            // The query takes a byte offset into the joystick state, four bytes per axis: 0 for x,
            // 12 for rx, 24 and 28 for the sliders. PollDevice lists its axes in this same order.
            ioJoystick.device->GetRange(axis * 4, range);
            ioJoystick.ranges[axis] = range;
        }
        return;
    }
    inp::MultimediaCaps caps;
    if (!m_Devices->MultimediaGetCaps(ioJoystick.multimediaId, caps))
        return;
    ioJoystick.ranges[0] = Range(caps.xMin, caps.xMax);
    ioJoystick.ranges[1] = Range(caps.yMin, caps.yMax);
    ioJoystick.ranges[2] = Range(caps.zMin, caps.zMax);
    ioJoystick.ranges[3] = Range(caps.rMin, caps.rMax);
    // PollMultimedia sets ry and rz to 0 without consulting a range, so these two slots stay blank
    // and u and v go to the slider slots.
    ioJoystick.ranges[4] = ioJoystick.ranges[5] = inp::AxisRange();
    ioJoystick.ranges[6] = Range(caps.uMin, caps.uMax);
    ioJoystick.ranges[7] = Range(caps.vMin, caps.vMax);
}

// The getters for axes, hat and buttons all come through here. Once polled is set they share the
// stored values, so they agree with each other until the flag is cleared. An index out of range
// gives null.
DX5InputManager::JoystickRecord *DX5InputManager::ReadJoystick(int iJoystick) {
    if (iJoystick < 0 || iJoystick >= m_JoystickCount)
        return nullptr;
    JoystickRecord &joystick = m_Joysticks[iJoystick];
    if (!joystick.polled) {
        if (joystick.device)
            PollDevice(joystick);
        else if (joystick.multimediaId != -1)
            PollMultimedia(joystick);
    }
    return &joystick;
}

void DX5InputManager::PollDevice(JoystickRecord &ioJoystick) {
    ioJoystick.device->Poll();
    inp::JoystickState state;
    // A lost device is reacquired and read once more. If that fails too, the state is blanked so
    // that no partly filled data is used.
    if (ioJoystick.device->GetJoystickState(state) == inp::Result::InputLost) {
        ioJoystick.device->Acquire();
        state = inp::JoystickState();
        if (ioJoystick.device->GetJoystickState(state) != inp::Result::Ok)
            state = inp::JoystickState();
    }
    const int32_t raw[8] = {state.x,  state.y,  state.z,          state.rx,
                            state.ry, state.rz, state.sliders[0], state.sliders[1]};
    float *axes[8] = {&ioJoystick.x,  &ioJoystick.y,  &ioJoystick.z,          &ioJoystick.rx,
                      &ioJoystick.ry, &ioJoystick.rz, &ioJoystick.sliders[0], &ioJoystick.sliders[1]};
    // With a range of 0..65535, raw 32768 scales to about 0.000015, which the dead zone turns into
    // an exact 0.
    for (int axis = 0; axis < 8; ++axis)
        *axes[axis] = WithDeadZone(Normalise(raw[axis], ioJoystick.ranges[axis]));
    // Only the low word decides whether the hat is centred, so 0xFFFF and 0xFFFFFFFF both become
    // -1.
    ioJoystick.pointOfView = (state.hats[0] & 0xFFFF) == kCentredHat ? -1 : int32_t(state.hats[0]);
    ioJoystick.buttons = 0;
    for (int b = 0; b < 32; ++b)
        if (state.buttons[b] & inp::kPressed)
            ioJoystick.buttons |= 1u << b;
    // Set even after a failed read, so a lost device is not tried again by each getter.
    ioJoystick.polled = TRUE;
}

void DX5InputManager::PollMultimedia(JoystickRecord &ioJoystick) {
    inp::MultimediaPosition position;
    m_Devices->MultimediaGetPosition(ioJoystick.multimediaId, position);
    const inp::AxisRange *ranges = ioJoystick.ranges;
    ioJoystick.x = Normalise(int32_t(position.x), ranges[0]);
    ioJoystick.y = Normalise(int32_t(position.y), ranges[1]);
    ioJoystick.z = Normalise(int32_t(position.z), ranges[2]);
    // Unlike x, y and z, the r, u and v axes run from 0 to 1 here, with no negative half.
    ioJoystick.rx = Fraction(position.r, uint32_t(ranges[3].minimum), uint32_t(ranges[3].maximum));
    ioJoystick.ry = ioJoystick.rz = 0.0f;
    ioJoystick.sliders[0] = Fraction(position.u, uint32_t(ranges[6].minimum), uint32_t(ranges[6].maximum));
    ioJoystick.sliders[1] = Fraction(position.v, uint32_t(ranges[7].minimum), uint32_t(ranges[7].maximum));
    ioJoystick.pointOfView = int32_t(position.pov);
    ioJoystick.buttons = position.buttons;
    ioJoystick.polled = TRUE;
}

int DX5InputManager::GetJoystickCount() {
    return m_JoystickCount;
}

BOOL DX5InputManager::IsJoystickAttached(int iJoystick) {
    if (iJoystick < 0 || iJoystick >= m_JoystickCount)
        return FALSE;
    return m_Joysticks[iJoystick].device != nullptr || m_Joysticks[iJoystick].multimediaId != -1;
}

// The record keeps ownership. A joystick read through the multimedia services gives null, as does
// a bad index.
inp::Device *DX5InputManager::GetJoystickDevice(int iIndex) {
    if (iIndex < 0 || iIndex >= m_JoystickCount)
        return nullptr;
    return m_Joysticks[iIndex].device.get();
}

// Without an output pointer the joystick is not even polled; with a bad index the output keeps its
// old value.
void DX5InputManager::GetJoystickPosition(int iJoystick, YxVector *oPosition) {
    JoystickRecord *joystick = oPosition ? ReadJoystick(iJoystick) : nullptr;
    if (joystick)
        *oPosition = YxVector(joystick->x, joystick->y, joystick->z);
}

void DX5InputManager::GetJoystickRotation(int iJoystick, YxVector *oRotation) {
    JoystickRecord *joystick = oRotation ? ReadJoystick(iJoystick) : nullptr;
    if (joystick)
        *oRotation = YxVector(joystick->rx, joystick->ry, joystick->rz);
}

void DX5InputManager::GetJoystickSliders(int iJoystick, Yx2DVector *oSliders) {
    JoystickRecord *joystick = oSliders ? ReadJoystick(iJoystick) : nullptr;
    if (joystick)
        *oSliders = Yx2DVector(joystick->sliders[0], joystick->sliders[1]);
}

void DX5InputManager::GetJoystickPointOfViewAngle(int iJoystick, float *oAngle) {
    JoystickRecord *joystick = oAngle ? ReadJoystick(iJoystick) : nullptr;
    // The hat counts hundredths of a degree: 9000 becomes pi/2. A stored -1 comes out as about
    // -0.00017, so the sign tells centred from up, which is 0.
    if (joystick)
        *oAngle = float(joystick->pointOfView) * float(M_PI) / 18000.0f;
}

ZMDWORD DX5InputManager::GetJoystickButtonsState(int iJoystick) {
    JoystickRecord *joystick = ReadJoystick(iJoystick);
    return joystick ? joystick->buttons : 0;
}

BOOL DX5InputManager::IsJoystickButtonDown(int iJoystick, int iButton) {
    JoystickRecord *joystick = ReadJoystick(iJoystick);
    // The modulo keeps the shift within 32 bits, so button numbers wrap: 33 tests bit 1.
    return joystick && (joystick->buttons & (1u << (unsigned(iButton) % 32)));
}
