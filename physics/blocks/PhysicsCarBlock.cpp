// "Physics Car": the block that turns a 3D object and four of its children
// into a driven car, its callback that keeps its state and shapes its
// inputs after its settings, and its declaration.

#include "blocks/common/BlockRecords.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "physics/PhysicsRaycastCar.h"
#include "physics/blocks/PhysicsCar_internal.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"

namespace Physics {

namespace {

constexpr ZMGUID kPhysicsCarGuid(0x1B744037, 0x7F455BFF);
constexpr ZMDWORD kPhysicsCarFlags = 0x5000000;
// Bits of the "When Car is OFF, Unphysicalize" input; both together, 3, are the fallback in
// TurnOff.
constexpr int kOffBody = 1;
constexpr int kOffWheels = 2;

// One state for each block, made at CREATE or LOAD and freed at DELETE.
BlockRecords<PhysicsCarState> g_Cars;

// The kit runs under the manager's control word; the engine's comes back
// on every way out.
class CarPrecision {
public:
    // The object must be made before the kit is called and stay in scope until the last kit call
    // of the run.
    explicit CarPrecision(const PhysicsManager &iManager) : m_Manager(iManager) {
        kit::LoadControlWord(iManager.GetSimulationControlWord());
    }
    ~CarPrecision() { kit::LoadControlWord(m_Manager.GetSavedControlWord()); }
    // A copy would put the engine's control word back when it ends, while the kit may still be
    // running under the first.
    CarPrecision(const CarPrecision &) = delete;
    CarPrecision &operator=(const CarPrecision &) = delete;

private:
    const PhysicsManager &m_Manager;
};

// Null for an owner that is not a 3D object, which PhysicsCarFunction turns into a target error.
ZM3dEntity *OwnerObject(ZMBehavior *iBlock) {
    ZMObject *owner = iBlock->GetOwner();
    return ZMIsChildClassOf(owner, ZMCID_3DOBJECT) ? static_cast<ZM3dEntity *>(owner) : nullptr;
}

// The car goes before the bodies it was built on. "Exit Off" fires even when there was no car.
void TurnOff(ZMBehavior *iBlock, ZM3dEntity *iOwner, PhysicsCarState &s) {
    iBlock->ActivateInput(kCarOff, FALSE);
    DestroyCar(s);
    const int flags = ReadPin(iBlock, kCarOffFlags, GUID_INT, kOffBody | kOffWheels);
    if (flags & kOffBody) {
        s.manager->UnphysicalizeEntity(iOwner, FALSE, FALSE);
        // The id is cleared with the body, so that the state does not name one that is gone.
        s.body = kit::kNoId;
    }
    if (flags & kOffWheels) {
        // Taken by reference so the slot itself is cleared. When only the body flag is set, the
        // wheels stay physicalized and the slots keep them.
        for (ZM3dEntity *&wheel : s.wheels) {
            if (wheel)
                s.manager->UnphysicalizeEntity(wheel, FALSE, FALSE);
            wheel = nullptr;
        }
    }
    iBlock->ActivateOutput(kCarExitOff);
}

// "On": the arrays checked, the options read and the car built.
int TurnOn(ZMBehavior *iBlock, ZM3dEntity *iOwner, PhysicsCarState &s) {
    ZMDataArray *body = ReadArray(iBlock, kCarBodyArray);
    ZMDataArray *wheel = ReadArray(iBlock, kCarWheelArray);
    ZMDataArray *engine = ReadArray(iBlock, kCarEngineArray);
    // Only the first missing array is named, in the order body, wheel, engine.
    const char *missing = !body     ? "You must provide a BODY Data Array"
                          : !wheel  ? "You must provide a WHEEL & SUSPENSION Data Array"
                          : !engine ? "You must provide a ENGINE & STEERING Data Array"
                                    : nullptr;
    if (missing) {
        iBlock->GetContext()->OutputToConsoleExBeep("%s", missing);
        // Returns OK with no car built; the caller tells this from success by asking CarOf again.
        return ZMBR_OK;
    }
    const PhysicsCarArrays arrays = ReadCarArrays(body, wheel, engine);
    ApplyCarArrays(s, arrays);
    const ZMDWORD use = ReadSetting<ZMDWORD>(iBlock, kCarUse, GUID_INT, 0);
    s.analog = use & kCarAnalog;
    // Set here alone, and only when no car exists, so it keeps telling which kind was built even
    // if the setting is edited meanwhile. The cast in PhysicsCarFunction rests on that.
    s.raycast = use & kCarRaycast;
    s.ackermann = use & kCarAckermann;
    // Blocks up to the first version count as manual whatever their setting says.
    s.manual = (use & kCarManual) || iBlock->GetVersion() <= kCarFirstVersion;
    return SetUpCar(iBlock, iOwner, s, arrays);
}

// "Off" is handled first and ends the run. Otherwise "On" builds a car if there is none, and an
// existing car is stepped once a frame until it is gone.
int PhysicsCarFunction(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZM3dEntity *owner = OwnerObject(block);
    PhysicsCarState *state = g_Cars.Of(block);
    if (!owner || !state || !state->manager)
        return ZMBR_TARGETERROR;
    if (block->IsInputActive(kCarOff)) {
        TurnOff(block, owner, *state);
        return ZMBR_OK;
    }
    CarPrecision precision(*state->manager);
    const bool on = block->IsInputActive(kCarOn);
    if (on) {
        block->ActivateInput(kCarOn, FALSE);
        // Position of the first analog input parameter: the prototype declares five inputs, 0 to
        // 4, so the next one added is 5. Blocks older than kCarSkidVersion use 4.
        state->forwardBackward = block->GetVersion() < kCarSkidVersion ? 4 : 5;
        // A second "On" does not rebuild a car that already exists.
        if (!CarOf(*state)) {
            const int result = TurnOn(block, owner, *state);
            if (!CarOf(*state))
                return result;
        }
    }
    kit::Car *car = CarOf(*state);
    // Without a car the block does not ask for the next frame, so it stops running by itself.
    if (!car)
        return ZMBR_OK;
    StepCar(block, owner, *state, *car, state->raycast ? static_cast<PhysicsRaycastCar *>(car) : nullptr);
    // Repeated on each run, so the body is not left asleep between steps.
    if (kit::World *world = state->manager->GetExistingWorld())
        world->Wake(state->body);
    return ZMBR_ACTIVATENEXTFRAME;
}

// Deletes from the end until "Off" is the last input, which leaves "On" and "Off" untouched.
void RemoveInputsAfterOff(ZMBehavior *iBlock) {
    while (iBlock->GetInputCount() > kCarOff + 1)
        iBlock->DeleteInput(iBlock->GetInputCount() - 1);
}

void AddInputs(ZMBehavior *iBlock, std::initializer_list<const char *> iNames) {
    for (const char *name : iNames)
        iBlock->CreateInput(name);
}

// Rebuilds the inputs after "Off": eight in all for digital control, four for analog, two more
// with the gears. Call it only on a real change, since a repeat would add or remove two parameters
// too many.
void SwitchAnalog(ZMBehavior *iBlock, bool iAnalog, bool iGearInputs) {
    RemoveInputsAfterOff(iBlock);
    if (iAnalog) {
        AddInputs(iBlock, {"Handbrake", "Booster"});
    } else {
        AddInputs(iBlock, {"Forward", "Backward", "Turn Left", "Turn Right", "Handbrake", "Booster"});
    }
    if (iGearInputs)
        AddInputs(iBlock, {"Gear Up", "Gear Down"});
    if (iAnalog) {
        iBlock->CreateInputParameter("Forward/Backward", GUID_PERCENTAGE);
        iBlock->CreateInputParameter("Left/Right", GUID_PERCENTAGE);
        return;
    }
    // Takes off the last two input parameters, where the switch to analog had put its two
    // percentages.
    for (int i = 0; i < 2 && iBlock->GetInputParameterCount() > 0; ++i)
        iBlock->GetContext()->DestroyObject(
            iBlock->RemoveInputParameter(iBlock->GetInputParameterCount() - 1));
}

void SettingsEdited(ZMBehavior *iBlock, PhysicsCarState &s) {
    const ZMDWORD use = ReadSetting<ZMDWORD>(iBlock, kCarUse, GUID_INT, 0);
    const bool analog = use & kCarAnalog;
    const bool manual = use & kCarManual;
    const bool gearInputs = iBlock->GetVersion() > kCarFirstVersion;
    if (analog != s.analog) {
        // The old manual state is passed on purpose. Going from digital automatic to analog
        // manual, the rebuild adds no gear inputs and the step below adds them once; with the new
        // state they would be added twice.
        SwitchAnalog(iBlock, analog, gearInputs && s.manual);
        s.analog = analog;
    }
    if (gearInputs && manual != s.manual) {
        if (manual) {
            AddInputs(iBlock, {"Gear Up", "Gear Down"});
        } else {
            // The position follows the new analog setting, as the inputs have already been rebuilt
            // for it.
            const int up = analog ? kCarAnalogGearUp : kCarGearUp;
            // The higher position goes first, because deleting the lower one would shift it.
            iBlock->DeleteInput(up + 1);
            iBlock->DeleteInput(up);
        }
    }
    s.manual = manual;
}

int PhysicsCarCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // The manager is looked up once and kept; PhysicsCarFunction tests it for null on each
        // run.
        g_Cars.New(block, kCarBuffer)->manager = Manager(block->GetContext());
        break;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        // The car must go while its state still exists, as Free ends the state.
        if (PhysicsCarState *state = g_Cars.Of(block))
            DestroyCar(*state);
        g_Cars.Free(block, kCarBuffer);
        break;
    case ZMBEHAVIOR_CALLBACK_RESET:
        // Only the car goes; the state stays, so a later "On" can build a new one.
        if (PhysicsCarState *state = g_Cars.Of(block))
            DestroyCar(*state);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        if (PhysicsCarState *state = g_Cars.Of(block))
            SettingsEdited(block, *state);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// The eight inputs are the digital layout without gears, the same one SwitchAnalog restores.
ZMERROR CreatePhysicsCarPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePhysicsPrototype(
        {"Physics Car",
         {"On", "Off", "Forward", "Backward", "Turn Left", "Turn Right", "Handbrake", "Booster"},
         {"Exit On", "Exit Off", "Gear Up", "Gear Down"},
         {{kInput, "BODY Parameters", GUID_DATAARRAY},
          {kInput, "WHEEL - SUSPENSION Parameters", GUID_DATAARRAY},
          {kInput, "ENGINE - STEERING Parameters", GUID_DATAARRAY},
          {kInput, "When Car is OFF, Unphysicalize", PHYSICS_CAROFFFLAGS_GUID, "Body,Wheels"},
          {kInput, "SKIDDING OUTPUT INFO", GUID_DATAARRAY},
          {kLocal, nullptr, GUID_VOIDBUF},
          {kSetting, "Use", PHYSICS_CARSETTINGSFLAGS_GUID, ""},
          {kOutput, "Speed", GUID_FLOAT},
          {kOutput, "Current Gear", GUID_INT},
          {kOutput, "Estimated RPM", GUID_FLOAT}},
         kPhysicsCarFlags,
         PhysicsCarFunction,
         PhysicsCarCallback},
        oPrototype);
}

} // namespace

// Lends out the state g_Cars keeps. Test the result for null, and do not hold it past the block's
// DELETE.
PhysicsCarState *CarStateOf(const ZMBehavior *iBlock) {
    return g_Cars.Of(iBlock);
}

// Declares a version, unlike the physicalize blocks, because the inputs and the manual rule depend
// on the version a block reports.
ZMObjectDeclaration *PhysicsCarDeclaration() {
    return DeclarePhysicsBlock("Physics Car", kPhysicsCarGuid, "Creates a physics car system",
                               "Physics/Special", ZMCID_3DOBJECT, CreatePhysicsCarPrototype, kCarVersion);
}

} // namespace Physics
