// The blocks that turn keys and joysticks into messages: the two
// controllers send the ten joystick messages, the two mappers the messages
// of a table the author fills in. Tables and indexes come from the
// composition, so they are read only within the bytes it holds.

#include "blocks/controllers/ControllersLibrary.h"
#include "blocks/controllers/Controllers_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessageManager.h"
#include "foundation/math/YxVector.h"
#include "plugins/managers/InputManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Controllers {

namespace {

// Indexes into MessageTypes: four directions, then the buttons from kButton1 on. Button n, counted
// from zero, sits at kButton1 + n, so the third button is 4 + 2 = 6. Reordering the names changes
// which registered type each event sends.
enum Slot { kLeft, kRight, kUp, kDown, kButton1 };
// Buttons that have a message; with the four directions they fill slots 0 to 9.
constexpr int kButtonSlots = 6;
const char *const kSensitivity = "0.5,0.5,0.5";

// One entry of a mapper's table, as the composition stores it.
struct MappingEntry {
    // For the keyboard mapper a key code handed to IsKeyDown, for the joystick mapper one of the
    // events 1008 to 1043 below.
    int32_t code;
    // The message type RunMapper sends; the load callback replaces the saved value.
    int32_t type;
    // May fill all 32 bytes with no closing zero, so it can't be used directly as a C string.
    char name[32];
};
// The size is the stride through the stored bytes, so a new or wider field would misplace the
// entries of tables already saved.
static_assert(sizeof(MappingEntry) == 40);

// Joystick events of the mapper's entries.
constexpr int kStickUp = 1008;
constexpr int kStickDown = 1009;
constexpr int kStickLeft = 1010;
constexpr int kStickRight = 1011;
constexpr int kButton0 = 1012;
// 1012 + 31 = 1043, one code for each bit of a 32-bit button mask.
constexpr int kLastButton = kButton0 + 31;

// Kept as raw bytes in local parameter 0 of both controllers and indexed by Slot.
struct MessageTypes {
    int types[kJoystickMessageCount];
};

// Writes the value with its full size, the size ReadMessageTypes checks for before it copies.
void StoreMessageTypes(const ZMBehaviorContext &iContext) {
    MessageTypes stored;
    RegisterJoystickMessages(Messages(iContext), stored.types);
    iContext.Behavior->SetLocalParameterValue(0, &stored, sizeof(stored));
}

// The ten types the controller keeps; a buffer too short to hold them is
// filled again first.
MessageTypes ReadMessageTypes(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterLocal *local = block->GetLocalParameter(0);
    // Without this test the copy below could read past the end of a missing or shorter buffer.
    if (!local || local->GetDataSize() < int(sizeof(MessageTypes)))
        StoreMessageTypes(iContext);
    MessageTypes types;
    // The pointer is asked for only after a possible refill, so the copy sees the new bytes.
    std::memcpy(&types, block->GetLocalParameterReadDataPtr(0), sizeof(types));
    return types;
}

// Registers the types again on creation and load, so the numbers saved with a composition give way
// to those the message manager hands out now. With iOnStateRead, which the keyboard controller
// passes as true, the same happens after a state is read.
int ControllerCallback(const ZMBehaviorContext &iContext, bool iOnStateRead) {
    const ZMDWORD message = iContext.CallbackMessage;
    if (message == ZMBEHAVIOR_CALLBACK_CREATE || message == ZMBEHAVIOR_CALLBACK_LOAD ||
        (iOnStateRead && message == ZMBEHAVIOR_CALLBACK_READSTATE))
        StoreMessageTypes(iContext);
    return ZMBR_OK;
}

int KeyboardControllerCallback(const ZMBehaviorContext &iContext) {
    return ControllerCallback(iContext, true);
}

int JoystickControllerCallback(const ZMBehaviorContext &iContext) {
    return ControllerCallback(iContext, false);
}

// The entries the table's bytes hold, at most as many as its count says.
int EntryCount(ZMBehavior *iBlock) {
    ZMParameterLocal *table = iBlock->GetLocalParameter(0);
    // Without a table or its bytes there are no entries, so the callers' loops run zero times and
    // leave the data pointer alone.
    if (!table || !iBlock->GetLocalParameterReadDataPtr(0))
        return 0;
    const int count = ReadLocal(iBlock, 1, 0);
    // Division rounds down to whole entries: a count of 5 over 100 bytes gives 100 / 40 = 2. A
    // negative count gives 0.
    return std::clamp(count, 0, table->GetDataSize() / int(sizeof(MappingEntry)));
}

// Does no range check: iIndex must be below EntryCount. The entry is copied out because the table
// is plain bytes, with no promise that they are aligned for a MappingEntry.
MappingEntry ReadEntry(ZMBehavior *iBlock, int iIndex) {
    MappingEntry entry;
    const auto *bytes = static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(0));
    std::memcpy(&entry, bytes + iIndex * sizeof(MappingEntry), sizeof(entry));
    return entry;
}

// Each entry's type from its name, whatever index was saved with it.
int MapperCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_LOAD)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    const int count = EntryCount(block);
    // Used only inside the loop, which does not run when the table holds no entries.
    auto *bytes = static_cast<char *>(block->GetLocalParameterWriteDataPtr(0));
    for (int i = 0; i < count; ++i) {
        const MappingEntry entry = ReadEntry(block, i);
        // One byte longer than the field and zeroed, so a name that uses all 32 bytes still ends
        // in a zero.
        char name[sizeof(entry.name) + 1] = {};
        std::memcpy(name, entry.name, strnlen(entry.name, sizeof(entry.name)));
        const int32_t type = Messages(iContext)->AddMessageType(name);
        // Patches the type in place and leaves the code and name as saved. For entry 2 the write
        // starts at byte 2 * 40 + 4 = 84.
        std::memcpy(bytes + i * sizeof(MappingEntry) + offsetof(MappingEntry, type), &type, sizeof(type));
    }
    return ZMBR_OK;
}

// Negative y is up and negative x is left. The comparisons are strict: with a sensitivity of 0.5,
// y = -0.6 counts as up and y = -0.5 does not. The axes are tested apart, so a diagonal can
// satisfy two events; z plays no part.
bool Deflected(const YxVector &iStick, const YxVector &iSensitivity, int iEvent) {
    switch (iEvent) {
    case kStickUp:
        return iStick.y < -iSensitivity.y;
    case kStickDown:
        return iStick.y > iSensitivity.y;
    case kStickLeft:
        return iStick.x < -iSensitivity.x;
    case kStickRight:
        return iStick.x > iSensitivity.x;
    default:
        return false;
    }
}

// A joystick event of the mapper's codes; codes outside them never hold.
bool EventHolds(int iCode, const YxVector &iStick, const YxVector &iSensitivity, ZMDWORD iButtons) {
    // Code 1014 tests bit 1014 - 1012 = 2. The range test also keeps the shift between 0 and 31.
    if (iCode >= kButton0 && iCode <= kLastButton)
        return (iButtons >> (iCode - kButton0)) & 1;
    return Deflected(iStick, iSensitivity, iCode);
}

// One frame's reading, taken once so that the tests of that frame agree with each other.
struct JoystickState {
    YxVector stick = YxVector(0, 0, 0);
    YxVector sensitivity;
    ZMDWORD buttons = 0;
};

// The stick and buttons of the "Joystick Number" input; the position stays
// at rest for a joystick the input manager leaves unread.
JoystickState ReadJoystick(ZMBehavior *iBlock, InputManager *iInput, int iSensitivity) {
    JoystickState state;
    const int joystick = ReadInput(iBlock, 0, 0);
    iInput->GetJoystickPosition(joystick, &state.stick);
    state.buttons = iInput->GetJoystickButtonsState(joystick);
    // iSensitivity is a local parameter index that differs by block: 1 in the controller, after
    // its message types, and 2 in the mapper, after its table and count.
    state.sensitivity = ReadLocal(iBlock, iSensitivity, YxVector(0.5f, 0.5f, 0.5f));
    return state;
}

// Prints on each failed call, so once per frame for a block that keeps running. The controller
// stops on FALSE, while the mapper does not look at the result.
BOOL JoystickAttached(const ZMBehaviorContext &iContext, InputManager *iInput) {
    if (iInput->IsJoystickAttached(ReadInput(iContext.Behavior, 0, 0)))
        return TRUE;
    iContext.Context->OutputToConsole("Joystick not attached", FALSE);
    return FALSE;
}

// The steps both mappers share: "Off", "On", the owner, the target and the
// input manager, then every entry whose code holds is sent. The
// preparation reads the devices and gives the test of a code.
template <class Prepare> int RunMapper(const ZMBehaviorContext &iContext, Prepare iPrepare) {
    ZMBehavior *block = iContext.Behavior;
    // "Off" is tested before "On", so it wins when both are active. Returning ZMBR_OK instead of
    // ZMBR_ACTIVATENEXTFRAME is what ends the frame-by-frame run.
    if (TakeInput(block, 1))
        return ZMBR_OK;
    // The result is ignored because the block also runs on later frames, which bring no new "On".
    TakeInput(block, 0);
    ZMObject *owner = block->GetOwner();
    ZMObject *target = block->GetTarget();
    if (!owner || !target)
        return ZMBR_TARGETERROR;
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    // Called once per frame, ahead of the loop, so a joystick is read once however many entries
    // the table has.
    const auto holds = iPrepare(input);
    const int count = EntryCount(block);
    for (int i = 0; i < count; ++i) {
        const MappingEntry entry = ReadEntry(block, i);
        // Tests a state, not a change: a code that stays held sends its message again each frame.
        // Entries with the same code are all sent, in table order.
        if (holds(entry.code))
            Messages(iContext)->SendMessageSingle(entry.type, target, owner);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace

// "Keyboard Controller"

ZMObjectDeclaration *KeyboardControllerDeclaration() {
    return DeclareBlock("Keyboard Controller", "Controllers/Keyboard", ZMGUID(0x43F1D000, 0x1A2B3C4D),
                        "Emulates joystick messages using the keyboard.", CreateKeyboardControllerPrototype);
}

ZMERROR CreateKeyboardControllerPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order fixes the indexes used elsewhere: "On" is input 0, "Off" is input 1 and the
    // message types are local parameter 0.
    return MakePrototype({"Keyboard Controller",
                          {"On", "Off"},
                          {},
                          {{kLocal, "Messages", GUID_VOIDBUF}},
                          0x50000,
                          KeyboardControllerBehavior,
                          KeyboardControllerCallback},
                         oPrototype);
}

int KeyboardControllerBehavior(const ZMBehaviorContext &iContext) {
    // Pairs an index into the keyboard state array with a slot of MessageTypes; 0xC9, for example,
    // goes with slot 4 + 2 = 6. Keys held together each send their message, in the order of this
    // table.
    static const struct {
        ZMDWORD key;
        int slot;
    } kKeys[] = {{0xD2, kButton1},     {0xC7, kButton1 + 1}, {0xC9, kButton1 + 2}, {0xD3, kButton1 + 3},
                 {0xCF, kButton1 + 4}, {0xD1, kButton1 + 5}, {0x48, kUp},          {0x50, kDown},
                 {0x4B, kLeft},        {0x4D, kRight}};
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, 1))
        return ZMBR_OK;
    // The target is passed for both object arguments of the message, so unlike the joystick
    // controller this block makes no use of its owner.
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    const MessageTypes types = ReadMessageTypes(iContext);
    const uint8_t *keys = input->GetKeyboardStateArray();
    for (const auto &k : kKeys)
        if (keys[k.key])
            Messages(iContext)->SendMessageSingle(types.types[k.slot], target, target);
    return ZMBR_ACTIVATENEXTFRAME;
}

// "Joystick Controller"

ZMObjectDeclaration *JoystickControllerDeclaration() {
    return DeclareBlock("Joystick Controller", "Controllers/Joystick", ZMGUID(0x0085EBC1, 0x21935422),
                        "Sends standard joystick messages to the building block owner.",
                        CreateJoystickControllerPrototype);
}

ZMERROR CreateJoystickControllerPrototype(ZMBehaviorPrototype **oPrototype) {
    // Settings are numbered together with the locals: the message types are local 0 and "Axis
    // Sensitivity" is local 1, the index given to ReadJoystick.
    return MakePrototype({"Joystick Controller",
                          {"On", "Off"},
                          {},
                          {{kInput, "Joystick Number", GUID_INT, "0"},
                           {kOutput, "Analog Position", GUID_VECTOR, "0,0,0"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kSetting, "Axis Sensitivity", GUID_VECTOR, kSensitivity}},
                          0x50000,
                          JoystickControllerBehavior,
                          JoystickControllerCallback},
                         oPrototype);
}

int JoystickControllerBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (TakeInput(block, 1))
        return ZMBR_OK;
    ZMObject *target = block->GetTarget();
    if (!target)
        return ZMBR_TARGETERROR;
    ZMObject *owner = block->GetOwner();
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    // Without a joystick the run ends in an error before anything is read or sent, and "Analog
    // Position" keeps its last value.
    if (!JoystickAttached(iContext, input))
        return ZMBR_GENERICERROR;
    const JoystickState joystick = ReadJoystick(block, input, 1);
    const MessageTypes types = ReadMessageTypes(iContext);
    ZMMessageManager *messages = Messages(iContext);
    // Bits above the sixth have no slot and are ignored. Bit 2 sends the type in slot 4 + 2 = 6.
    for (int n = 0; n < kButtonSlots; ++n)
        if ((joystick.buttons >> n) & 1)
            messages->SendMessageSingle(types.types[kButton1 + n], target, owner);
    const struct {
        int event;
        int slot;
    } kDirections[] = {{kStickUp, kUp}, {kStickDown, kDown}, {kStickLeft, kLeft}, {kStickRight, kRight}};
    // With a sensitivity of zero or more, opposite directions exclude each other, so at most two
    // messages go out here, as for a diagonal.
    for (const auto &d : kDirections)
        if (Deflected(joystick.stick, joystick.sensitivity, d.event))
            messages->SendMessageSingle(types.types[d.slot], target, owner);
    block->SetOutputParameterValue(0, &joystick.stick);
    return ZMBR_ACTIVATENEXTFRAME;
}

// "Keyboard Mapper"

ZMObjectDeclaration *KeyboardMapperDeclaration() {
    return DeclareBlock("Keyboard Mapper", "Controllers/Keyboard", ZMGUID(0x053B2BDE, 0x2F8F1D74),
                        "Binds specific messages to keyboard keys.", CreateKeyboardMapperPrototype);
}

ZMERROR CreateKeyboardMapperPrototype(ZMBehaviorPrototype **oPrototype) {
    // Local 0 is the table and local 1 its entry count, the indexes EntryCount and MapperCallback
    // expect of both mappers.
    return MakePrototype({"Keyboard Mapper",
                          {"On", "Off"},
                          {},
                          {{kLocal, nullptr, GUID_VOIDBUF}, {kLocal, nullptr, GUID_INT, "0"}},
                          0xD0000,
                          KeyboardMapperBehavior,
                          MapperCallback},
                         oPrototype);
}

int KeyboardMapperBehavior(const ZMBehaviorContext &iContext) {
    // A code outside the key table reads as a key that is up.
    return RunMapper(iContext, [](InputManager *iInput) {
        // Asks the input manager anew for each entry; a negative code becomes a large unsigned
        // one.
        return [iInput](int iCode) { return bool(iInput->IsKeyDown(ZMDWORD(iCode))); };
    });
}

// "Joystick Mapper"

ZMObjectDeclaration *JoystickMapperDeclaration() {
    return DeclareBlock("Joystick Mapper", "Controllers/Joystick", ZMGUID(0x03ED1BEA, 0x25692ECC),
                        "Binds specific messages to joystick commands.", CreateJoystickMapperPrototype);
}

ZMERROR CreateJoystickMapperPrototype(ZMBehaviorPrototype **oPrototype) {
    // The table and count stay at locals 0 and 1 as in the keyboard mapper, which lets both share
    // their callback and RunMapper; the sensitivity follows as local 2.
    return MakePrototype({"Joystick Mapper",
                          {"On", "Off"},
                          {},
                          {{kInput, "Joystick Number", GUID_INT, "0"},
                           {kOutput, "Analog Position", GUID_VECTOR, "0,0,0"},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kLocal, nullptr, GUID_INT, "0"},
                           {kSetting, "Axis Sensitivity", GUID_VECTOR, kSensitivity}},
                          0xD0000,
                          JoystickMapperBehavior,
                          MapperCallback},
                         oPrototype);
}

int JoystickMapperBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    return RunMapper(iContext, [&iContext, block](InputManager *iInput) {
        // Called for its console message alone. The block keeps running without a joystick, so it
        // starts to respond once one is attached.
        JoystickAttached(iContext, iInput);
        const JoystickState joystick = ReadJoystick(block, iInput, 2);
        // Runs within the preparation, so the output is up to date before the first message is
        // sent.
        block->SetOutputParameterValue(0, &joystick.stick);
        // The reading is captured by copy: it is a local of the preparation, which has returned by
        // the time RunMapper calls this test, so a reference would dangle.
        return [joystick](int iCode) {
            return EventHolds(iCode, joystick.stick, joystick.sensitivity, joystick.buttons);
        };
    });
}

} // namespace Controllers
