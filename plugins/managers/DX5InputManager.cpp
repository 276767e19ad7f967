// Keyboard, mouse and the manager's life cycle.

#include "plugins/managers/DX5InputManager.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMLog.h"
#include "engine/core/ZMRenderContext.h"
#include "foundation/log/YxLogger.h"
#include "foundation/system/YxProcessor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The system keyboard settings when the platform cannot tell.
constexpr uint32_t kDefaultRepeatDelay = 1;
constexpr uint32_t kDefaultRepeatSpeed = 31;

constexpr ZMDWORD kInputMask = 0x43CC;

// The text is passed as an argument of "%s", so a percent sign in it is printed and not read as a
// format. __LINE__ and __FILE__ expand here, so the log shows this function's place and not the
// caller's.
void DebugOutput(const char *iText) {
    YxLogger::Instance()->SetSource(ZMGetLogCategory(), YXLOG_DEBUG, __LINE__, __FILE__)->Report("%s", iText);
}

// The results after which ReadBuffer and PollMouse acquire the device and try once more; other
// failures are not retried.
bool IsLost(inp::Result iResult) {
    return iResult == inp::Result::InputLost || iResult == inp::Result::NotAcquired;
}

// An overflow still counts as data: the records that were kept are delivered, though others were
// lost.
bool HasData(inp::Result iResult) {
    return iResult == inp::Result::Ok || iResult == inp::Result::BufferOverflow;
}

// A buffered read of up to a full buffer, acquiring and retrying once when
// the device was lost; a failed read leaves no records.
inp::Result ReadBuffer(inp::Device &iDevice, inp::BufferedRecord *oRecords, ZMDWORD &oCount) {
    uint32_t count = DX5InputManager::kBufferSize;
    inp::Result result = iDevice.GetBufferedData(oRecords, count);
    if (IsLost(result)) {
        iDevice.Acquire();
        // The count goes in as the capacity and comes out as the number read, so it must be set to
        // the full size again before the retry.
        count = DX5InputManager::kBufferSize;
        result = iDevice.GetBufferedData(oRecords, count);
    }
    oCount = HasData(result) ? count : 0;
    return result;
}

// Bits are added, not replaced. A key pressed and released within one frame ends with both bits
// set, so IsKeyDown and IsKeyToggled both answer TRUE until PostProcess clears it.
void SetFlag(uint8_t &ioFlags, ZMDWORD iData) {
    ioFlags |= (iData & inp::kPressed) ? ZM_KEY_DOWN : ZM_KEY_RELEASED;
}

// The system's display counter moved until the cursor is exactly shown
// (counter 0) or hidden (counter -1), whatever others did to it.
void YxShowCursorExactly(BOOL iShow) {
    // Each call moves the counter by one and returns its new value, so the first call also serves
    // to read it. From 0 it goes to 1 and is taken back to 0; from -3 it goes to -2 and the loop
    // ends at 0.
    if (iShow) {
        int c = YxShowMouseCursor(TRUE);
        if (c > 0)
            c = YxShowMouseCursor(FALSE);
        while (c < 0)
            c = YxShowMouseCursor(TRUE);
        return;
    }
    // From -1 the first call gives -2 and one TRUE call restores -1; from 2 it gives 1 and the
    // loop goes on to -1.
    int c = YxShowMouseCursor(FALSE);
    if (c < -1)
        c = YxShowMouseCursor(TRUE);
    while (c >= 0)
        c = YxShowMouseCursor(FALSE);
}

} // namespace

ZMDWORD ZMInputClock() {
    // The conversion passes through int64_t so that a count too large for ZMDWORD wraps around;
    // converting the double directly would be undefined there.
    return ZMDWORD(int64_t(double(YxReadPerformanceCounter()) * double(YxGetMillisecondsPerTick())));
}

DX5InputManager::DX5InputManager(ZMContext *iContext) : InputManager(iContext, "DirectX Input Manager") {
    // Record stamps and the "now" of RepeatKeys are subtracted from each other, so the devices
    // must use the same clock. It is set before any device is created.
    inp::SetClock(ZMInputClock);
    uint32_t delay = kDefaultRepeatDelay;
    uint32_t speed = kDefaultRepeatSpeed;
    m_Devices = inp::Devices();
    // Both values are set again on failure, so nothing the call may have written to them is used.
    if (!m_Devices->GetKeyboardRepeat(delay, speed)) {
        delay = kDefaultRepeatDelay;
        speed = kDefaultRepeatSpeed;
    }
    // A delay setting counts in quarter seconds starting at one: the default 1 gives (1 + 1) * 250
    // = 500 ms.
    m_RepetitionDelay = (delay + 1) * 250;
    // The speed setting plus 2.5 is the number of repeats per second. The default 31 gives 1000 /
    // 33.5 = 29.85, cut to 29 ms; a speed of 0 gives 400 ms.
    m_RepetitionInterval = ZMDWORD(1000.0f / (float(speed) + 2.5f));
    SetUpDevices();
    iContext->RegisterNewManager(this);
    SetSystemCursor(YXCURSOR_NORMALSELECT);
}

// Runs from the constructor and again from OnZMInit when there is no keyboard, so the joystick
// count starts over. If no version initialises, the user is told and the device pointers stay
// null, which the other methods check for.
void DX5InputManager::SetUpDevices() {
    m_JoystickCount = 0;
    static const struct {
        uint32_t version;
        const char *failure;
    } kVersions[] = {
        {0x0700, "Cannot create, DirectInput Version 7 object switching to Version 5\n"},
        {0x0500, "Cannot create, DirectInput Version 5 object switching to Version 3\n"},
        {0x0300, "Cannot create, DirectInput Version 3\n"},
    };
    bool ready = false;
    for (const auto &version : kVersions) {
        // The versions are tried from newest to oldest and the first success ends the loop; the
        // failure text is logged only for a version that was refused.
        if ((ready = m_Devices->Initialise(version.version)))
            break;
        DebugOutput(version.failure);
    }
    if (!ready) {
        YxMessageBox(m_Context->GetMainWindow(),
                     "Cannot Initalize Input Manager,\nplease check Direct Input is installed",
                     "Initalization Error", 0);
        return;
    }
    m_Keyboard = m_Devices->CreateKeyboard();
    m_Mouse.device = m_Devices->CreateMouse();
    EnumerateJoysticks();
    ConfigureKeyboard();
    ConfigureMouse();
    for (int i = 0; i < m_JoystickCount; ++i)
        ConfigureJoystick(m_Joysticks[i]);
}

void DX5InputManager::ConfigureKeyboard() {
    if (!m_Keyboard)
        return;
    // Background level keeps key events coming while another window has the focus.
    m_Keyboard->SetCooperativeLevel(m_Context->GetMainWindow(),
                                    inp::kCoopNonExclusive | inp::kCoopBackground);
    // DirectInput accepts a new buffer size only while the device is not acquired, so this must
    // come before Acquire.
    m_Keyboard->SetBufferSize(kBufferSize);
    m_Keyboard->Acquire();
}

// The mouse is not acquired here. The first PollMouse finds it not acquired and does so itself,
// and OnPlay later moves it from foreground to background level.
void DX5InputManager::ConfigureMouse() {
    inp::Device *mouse = m_Mouse.device.get();
    if (!mouse)
        return;
    if (mouse->SetCooperativeLevel(m_Context->GetMainWindow(),
                                   inp::kCoopNonExclusive | inp::kCoopForeground) != inp::Result::Ok)
        DebugOutput("Input Manager =  Failed : SetCooperativeLevel (Mouse)\n");
    if (mouse->SetRelativeAxes() != inp::Result::Ok)
        DebugOutput("Input Manager =  Failed : SetProperty (Mouse) Relative Coord");
    uint32_t size = 0;
    if (mouse->SetBufferSize(kBufferSize) != inp::Result::Ok || mouse->GetBufferSize(size) != inp::Result::Ok)
        DebugOutput("Input Manager =  Failed : SetProperty (Mouse) Buffered Data");
}

// Devices are given back to the system before they are destroyed. The loops cover the whole
// joystick array, whatever m_JoystickCount says.
void DX5InputManager::ReleaseDevices() {
    for (inp::Device *device : {m_Keyboard.get(), m_Mouse.device.get()})
        if (device)
            device->Unacquire();
    for (JoystickRecord &joystick : m_Joysticks)
        if (joystick.device)
            joystick.device->Unacquire();
    m_Keyboard.reset();
    m_Mouse.device.reset();
    for (JoystickRecord &joystick : m_Joysticks)
        joystick.device.reset();
}

ZMDWORD DX5InputManager::GetValidFunctionsMask() {
    return kInputMask;
}

// ---------------------------------------------------------------------------
// Frames

ZMERROR DX5InputManager::PreProcess() {
    // The device is read even while paused, so events from the pause do not pile up and arrive
    // after it.
    ReadKeyboard();
    if (m_Paused) {
        std::fill(std::begin(m_KeyBuffer), std::end(m_KeyBuffer), inp::BufferedRecord());
        std::memset(m_KeyTimes, 0, sizeof(m_KeyTimes));
        std::memset(m_KeyFlags, 0, sizeof(m_KeyFlags));
        m_KeyCount = 0;
    } else {
        // Records must be applied before RepeatKeys appends its own to the same buffer; otherwise
        // the made-up presses would be applied too and would overwrite the repeat times.
        ApplyKeyRecords();
        if (m_Repetition)
            RepeatKeys();
    }
    PollMouse();
    for (JoystickRecord &joystick : m_Joysticks)
        joystick.polled = FALSE;
    return ZMERR_OK;
}

// Ends the life of a release: anything with the released bit becomes fully up, while a key or
// button that is only down stays down for the next frame. Must run after the frame's queries.
ZMERROR DX5InputManager::PostProcess() {
    for (uint8_t &flags : m_KeyFlags)
        if (flags & ZM_KEY_RELEASED)
            flags = 0;
    for (uint8_t &button : m_Mouse.buttons)
        if (button & ZM_KEY_RELEASED)
            button = 0;
    return ZMERR_OK;
}

void DX5InputManager::ReadKeyboard() {
    if (m_Keyboard)
        m_KeyResult = ReadBuffer(*m_Keyboard, m_KeyBuffer, m_KeyCount);
}

void DX5InputManager::ApplyKeyRecords() {
    if (!m_Keyboard || !HasData(m_KeyResult))
        return;
    for (ZMDWORD i = 0; i < m_KeyCount; ++i) {
        const inp::BufferedRecord &record = m_KeyBuffer[i];
        // The offset indexes arrays of 256 entries. A record beyond them changes no state but
        // stays in the buffer.
        if (record.offset > 255)
            continue;
        SetFlag(m_KeyFlags[record.offset], record.data);
        // A press stores its stamp and a release turns it into the time held: pressed at 1000 and
        // released at 1120, the entry becomes 120.
        if (record.data & inp::kPressed)
            m_KeyTimes[record.offset] = int32_t(record.stamp);
        else
            m_KeyTimes[record.offset] = int32_t(record.stamp - ZMDWORD(m_KeyTimes[record.offset]));
    }
}

// Adds press records for held keys, using the sign of the key's time as its state: positive before
// the first repeat, negative once repeating. With delay 500 and interval 29, a key pressed at 1000
// and seen at 1560 has 60 ms beyond the delay, giving records stamped 1029 and 1058 with 2 ms
// left. At 1576 the count restarts from 1058: 518 - 500 = 18, so nothing is added yet.
void DX5InputManager::RepeatKeys() {
    const ZMDWORD now = ZMInputClock();
    for (int code = 0; code < 256; ++code) {
        // The test is for equality, so a key that also has the released bit in this frame does not
        // repeat.
        if (m_KeyFlags[code] != ZM_KEY_DOWN)
            continue;
        int32_t t = m_KeyTimes[code];
        if (t > 0 && now - ZMDWORD(t) > m_RepetitionDelay)
            m_KeyTimes[code] = -t;
        if (m_KeyTimes[code] >= 0)
            continue;
        ZMDWORD reference = ZMDWORD(-m_KeyTimes[code]);
        // Signed arithmetic lets the result fall below zero while the delay has not passed, where
        // an unsigned one would wrap to a huge value and flood the buffer.
        int64_t elapsed = int64_t(int32_t(now - reference)) - int64_t(m_RepetitionDelay);
        while (elapsed > int64_t(m_RepetitionInterval)) {
            reference += m_RepetitionInterval;
            m_KeyTimes[code] = -int32_t(reference);
            elapsed -= m_RepetitionInterval;
            // When the buffer is full the record is dropped, but the time has already moved on, so
            // missed repeats are not made up later.
            if (m_KeyCount < ZMDWORD(kBufferSize))
                m_KeyBuffer[m_KeyCount++] = {ZMDWORD(code), inp::kPressed, reference, 0};
        }
    }
}

void DX5InputManager::PollMouse() {
    inp::Device *mouse = m_Mouse.device.get();
    if (!mouse)
        return;
    int32_t x = 0, y = 0;
    // The position comes from the system cursor, while the motion below comes from the device's
    // relative axes; the two are independent.
    m_Devices->GetCursorPosition(x, y);
    m_Mouse.x = float(x);
    m_Mouse.y = float(y);
    inp::MouseState state;
    inp::Result result = mouse->GetMouseState(state);
    if (IsLost(result)) {
        mouse->Acquire();
        state = inp::MouseState();
        result = mouse->GetMouseState(state);
    }
    // A failed read counts as no motion and no pressed buttons, so the last frame's motion is not
    // repeated.
    if (result != inp::Result::Ok)
        state = inp::MouseState();
    m_Mouse.dx = float(state.x);
    m_Mouse.dy = float(state.y);
    m_Mouse.dz = float(state.z);
    // Must happen before the new records are applied, since IsMouseClicked compares the two arrays
    // to find a fresh press.
    std::memcpy(m_Mouse.previousButtons, m_Mouse.buttons, sizeof(m_Mouse.buttons));
    result = ReadBuffer(*mouse, m_Mouse.buffer, m_Mouse.count);
    // The records have been taken from the device but are not applied, so button presses made
    // during a pause are lost on purpose while position and motion stay current.
    if (m_Paused)
        m_Mouse.count = 0;
    if (!HasData(result))
        return;
    for (ZMDWORD i = 0; i < m_Mouse.count; ++i) {
        const inp::BufferedRecord &record = m_Mouse.buffer[i];
        if (record.offset >= inp::kMouseButtonOffset && record.offset < inp::kMouseButtonOffset + 4)
            SetFlag(m_Mouse.buttons[record.offset - inp::kMouseButtonOffset], record.data);
    }
    if (result != inp::Result::BufferOverflow)
        return;
    // After an overflow a release record may be among the lost ones. A button that was down last
    // frame and is still marked down, but is up in the immediate state, gets the released bit
    // here; without it the button would stay down.
    for (int b = 0; b < 4; ++b)
        if ((m_Mouse.buttons[b] & ZM_KEY_DOWN) && (m_Mouse.previousButtons[b] & ZM_KEY_DOWN) &&
            !(state.buttons[b] & inp::kPressed))
            m_Mouse.buttons[b] |= ZM_KEY_RELEASED;
}

// ---------------------------------------------------------------------------
// Life cycle

void DX5InputManager::ResetMouse() {
    std::memset(m_Mouse.buttons, 0, sizeof(m_Mouse.buttons));
    std::memset(m_Mouse.previousButtons, 0, sizeof(m_Mouse.previousButtons));
    m_Mouse.dx = m_Mouse.dy = m_Mouse.dz = 0.0f;
}

void DX5InputManager::DrainKeyboard() {
    if (!m_Keyboard)
        return;
    inp::BufferedRecord discarded[kBufferSize];
    ZMDWORD count = 0;
    // Reads into a local array, leaving m_KeyBuffer alone, and goes on as long as the device
    // reports an overflow; a good or failed read ends it.
    while (ReadBuffer(*m_Keyboard, discarded, count) == inp::Result::BufferOverflow) {
    }
}

void DX5InputManager::FlushInput() {
    DrainKeyboard();
    ResetMouse();
    std::memset(m_KeyFlags, 0, sizeof(m_KeyFlags));
}

void DX5InputManager::ReacquireInBackground(inp::Device *iDevice) {
    if (!iDevice)
        return;
    // DirectInput refuses a new cooperative level on an acquired device, hence the release first.
    iDevice->Unacquire();
    iDevice->SetCooperativeLevel(m_Context->GetMainWindow(), inp::kCoopNonExclusive | inp::kCoopBackground);
    iDevice->Acquire();
}

ZMERROR DX5InputManager::OnZMInit() {
    // The constructor has normally opened the devices already; this opens them again after OnZMEnd
    // released them.
    if (!m_Keyboard)
        SetUpDevices();
    DeclareToScripts();
    return ZMERR_OK;
}

ZMERROR DX5InputManager::OnZMEnd() {
    ReleaseDevices();
    return ZMERR_OK;
}

ZMERROR DX5InputManager::OnReset() {
    m_CursorVisible = TRUE;
    FlushInput();
    return ZMERR_OK;
}

ZMERROR DX5InputManager::OnPlay() {
    ReacquireInBackground(m_Keyboard.get());
    ReacquireInBackground(m_Mouse.device.get());
    for (JoystickRecord &joystick : m_Joysticks)
        ReacquireInBackground(joystick.device.get());
    // Polling first takes the waiting mouse records out of the device, and ResetMouse then
    // discards their effect. In the reverse order, old clicks would show up in the first frame of
    // play.
    PollMouse();
    ResetMouse();
    std::memset(m_KeyFlags, 0, sizeof(m_KeyFlags));
    DrainKeyboard();
    if (!m_CursorVisible)
        YxShowCursorExactly(FALSE);
    return ZMERR_OK;
}

// Shows the cursor without changing m_CursorVisible, so OnPlay still knows that it has to hide it
// again.
ZMERROR DX5InputManager::OnPause() {
    if (!m_CursorVisible)
        YxShowCursorExactly(TRUE);
    return ZMERR_OK;
}

// Only a change of state has an effect: entering the pause flushes the input, and repeated calls
// with the same value do nothing more. Nothing needs flushing on the way out, as PreProcess has
// emptied the keyboard state in each paused frame.
void DX5InputManager::Pause(BOOL iPause) {
    if (iPause && !m_Paused) {
        DebugOutput("InPutManager Paused\n");
        FlushInput();
    } else if (!iPause && m_Paused) {
        DebugOutput("InPutManager Un-Paused\n");
    }
    m_Paused = iPause;
}

// ---------------------------------------------------------------------------
// Keyboard queries

void DX5InputManager::EnableKeyboardRepetition(BOOL iEnable) {
    m_Repetition = iEnable;
}

BOOL DX5InputManager::IsKeyboardRepetitionEnabled() {
    return m_Repetition;
}

BOOL DX5InputManager::IsKeyDown(ZMDWORD iKey, ZMDWORD *oStamp) {
    if (iKey > 255 || !(m_KeyFlags[iKey] & ZM_KEY_DOWN))
        return FALSE;
    if (oStamp)
        *oStamp = ZMDWORD(m_KeyTimes[iKey]);
    return TRUE;
}

// A code above 255 answers FALSE here and in IsKeyDown, so the two are not exact opposites.
BOOL DX5InputManager::IsKeyUp(ZMDWORD iKey) {
    return iKey < 256 && m_KeyFlags[iKey] == 0;
}

BOOL DX5InputManager::IsKeyToggled(ZMDWORD iKey, ZMDWORD *oStamp) {
    if (iKey > 255 || !(m_KeyFlags[iKey] & ZM_KEY_RELEASED))
        return FALSE;
    if (oStamp)
        *oStamp = ZMDWORD(m_KeyTimes[iKey]);
    return TRUE;
}

void DX5InputManager::GetKeyName(ZMDWORD iKey, XString &oName) {
    char name[YX_KEY_NAME_SIZE] = {};
    YxScanCodeToKeyName(iKey, name);
    oName = name;
}

// Tries the codes in ascending order, so the lowest one wins if two share a name. Codes without a
// name are skipped, otherwise an empty text would match one of them; 0 means not found.
ZMDWORD DX5InputManager::GetKeyFromName(XString &iName) {
    XString name;
    for (ZMDWORD code = 0; code < 256; ++code) {
        GetKeyName(code, name);
        if (name.Length() > 0 && name.ICompare(iName) == 0)
            return code;
    }
    return 0;
}

// Hands out the live array of 256 flags, not a copy: it changes with each frame, and writing to it
// changes what the key queries answer.
uint8_t *DX5InputManager::GetKeyboardStateArray() {
    return m_KeyFlags;
}

BOOL DX5InputManager::IsKeyboardAttached() {
    return m_Keyboard != nullptr;
}

int DX5InputManager::GetNumberOfKeyInBuffer() {
    return int(m_KeyCount);
}

// Returns 1 for a press, 2 for a release and 0 for an index out of range, when the outputs are
// left untouched. Repeats follow the device's records in order of key code, so stamps need not
// ascend.
int DX5InputManager::GetKeyFromBuffer(int iIndex, ZMDWORD &oKey, ZMDWORD *oStamp) {
    if (iIndex < 0 || ZMDWORD(iIndex) >= m_KeyCount)
        return 0;
    oKey = m_KeyBuffer[iIndex].offset;
    if (oStamp)
        *oStamp = m_KeyBuffer[iIndex].stamp;
    return (m_KeyBuffer[iIndex].data & inp::kPressed) ? 1 : 2;
}

char DX5InputManager::GetKeyChar(ZMDWORD iKey) {
    return YxScanCodeToAscii(iKey, m_KeyFlags);
}

// ---------------------------------------------------------------------------
// Mouse and cursor queries

BOOL DX5InputManager::IsMouseButtonDown(ZM_MOUSEBUTTON iButton) {
    // The cast to unsigned turns a negative button into a large number, so one comparison guards
    // both ends of the array.
    return unsigned(iButton) < 4 && (m_Mouse.buttons[iButton] & ZM_KEY_DOWN);
}

BOOL DX5InputManager::IsMouseClicked(ZM_MOUSEBUTTON iButton) {
    return unsigned(iButton) < 4 && (m_Mouse.buttons[iButton] & ZM_KEY_DOWN) &&
           !(m_Mouse.previousButtons[iButton] & ZM_KEY_DOWN);
}

BOOL DX5InputManager::IsMouseToggled(ZM_MOUSEBUTTON iButton) {
    return unsigned(iButton) < 4 && (m_Mouse.buttons[iButton] & ZM_KEY_RELEASED);
}

void DX5InputManager::GetMouseButtonsState(uint8_t oStates[4]) {
    std::memcpy(oStates, m_Mouse.buttons, sizeof(m_Mouse.buttons));
}

void DX5InputManager::GetMousePosition(Yx2DVector &oPosition, BOOL iAbsolute) {
    oPosition = Yx2DVector(m_Mouse.x, m_Mouse.y);
    ZMRenderContext *render = m_Context->GetPlayerRenderContext();
    if (iAbsolute || !render)
        return;
    // Subtracts the window's corner: a cursor at (500, 300) with the window at (100, 50) gives
    // (400, 250). Without a render context the screen position is returned.
    YxRect window;
    render->GetWindowRect(window, TRUE);
    oPosition.x -= window.left;
    oPosition.y -= window.top;
}

void DX5InputManager::GetMouseRelativePosition(YxVector &oMotion) {
    oMotion = YxVector(m_Mouse.dx, m_Mouse.dy, m_Mouse.dz);
}

BOOL DX5InputManager::IsMouseAttached() {
    return m_Mouse.device != nullptr;
}

void DX5InputManager::ShowCursor(BOOL iShow) {
    m_CursorVisible = iShow;
    YxShowCursorExactly(iShow);
}

BOOL DX5InputManager::GetCursorVisibility() {
    return m_CursorVisible;
}

YXCURSOR_POINTER DX5InputManager::GetSystemCursor() {
    return m_SystemCursor;
}

void DX5InputManager::SetSystemCursor(YXCURSOR_POINTER iKind) {
    m_SystemCursor = iKind;
    YxSetMouseCursor(iKind);
}
