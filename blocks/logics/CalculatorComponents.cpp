// Calculator blocks that compose compound values from their components
// and take them apart again: "Set Component", "Get Component" and
// "Modify Component", which replaces the chosen components of a value.

#include "blocks/logics/Calculator_internal.h"
#include "blocks/logics/ComponentSettings_internal.h"
#include "blocks/logics/LogicsLibrary.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMUtilities.h"

#include <string>
#include <vector>

namespace Logics {

namespace {

// Mode values as the block's setting stores them. The rectangle (10, 20, 30, 60) is given as (10,
// 20) and (30, 60) by corners, (10, 20) and (20, 40) by minimum and size, and (20, 40) and (10,
// 20) by centre and half sizes.
enum RectangleMode { kCorners = 1, kMinimumAndSize = 2, kCentreAndHalfSizes = 3 };

struct Pair3 {
    float a[3], b[3];
};

// The two parts a compound is given by, in the mode, from its floats: a
// rectangle (left, top, right, bottom) or a box (maximum, then minimum).
Pair3 PartsOf(const float *iValue, int iDimensions, int iMode) {
    // Two dimensions mean a rectangle, stored low corner first; three mean a box, stored high
    // corner first, so the pointers swap ends.
    const bool box = iDimensions == 3;
    const float *low = box ? iValue + 3 : iValue;
    const float *high = box ? iValue : iValue + 2;
    Pair3 parts = {};
    for (int i = 0; i < iDimensions; ++i) {
        const float l = low[i], h = high[i];
        parts.a[i] = iMode == kCentreAndHalfSizes ? (l + h) * 0.5f : l;
        parts.b[i] = iMode == kMinimumAndSize ? h - l : (iMode == kCentreAndHalfSizes ? (h - l) * 0.5f : h);
    }
    return parts;
}

// Inverse of PartsOf in the three modes, apart from float rounding. Nothing is sorted, so a
// negative size puts the low corner above the high one. oValue needs room for four floats for a
// rectangle and six for a box.
void CompoundOf(const Pair3 &iParts, int iDimensions, int iMode, float *oValue) {
    const bool box = iDimensions == 3;
    float *low = box ? oValue + 3 : oValue;
    float *high = box ? oValue : oValue + 2;
    for (int i = 0; i < iDimensions; ++i) {
        const float a = iParts.a[i], b = iParts.b[i];
        low[i] = iMode == kCentreAndHalfSizes ? a - b : a;
        high[i] = iMode == kCorners ? b : a + b;
    }
}

// How a type splits into components: a number of components each of a
// width in floats; structures and other types have none.
struct Split {
    // Zero marks a type without a split; callers then turn to its structure members.
    int count = 0;
    int width = 0;
    ZMGUID componentType;
};

// Count times width is the size of the value in floats, at most six for a box, which the buffers
// of eight in the behaviors must hold. For rectangles and boxes the width also serves as the
// number of dimensions.
Split SplitOf(ZMGUID iType) {
    if (iType == GUID_COLOR || iType == GUID_VECTOR4)
        return {4, 1, GUID_FLOAT};
    if (iType == GUID_VECTOR)
        return {3, 1, GUID_FLOAT};
    if (iType == GUID_EULERANGLES)
        return {3, 1, GUID_ANGLE};
    if (iType == GUID_2DVECTOR)
        return {2, 1, GUID_FLOAT};
    if (iType == GUID_RECT)
        return {2, 2, GUID_2DVECTOR};
    if (iType == GUID_BOX)
        return {2, 3, GUID_VECTOR};
    return {};
}

int ModeOf(ZMBehavior *iBlock) {
    // Counts on the mode being the first local, which is why AddMode inserts it at position 0.
    return ReadLocal<int>(iBlock, 0, kCorners);
}

bool IsPaired(ZMGUID iType) {
    return iType == GUID_RECT || iType == GUID_BOX;
}

// Pairs inputs and members by position; a missing input leaves its member as it was. The copies go
// straight to the members, so the variable is notified once, after the last of them.
void SetMembers(ZMBehavior *iBlock, ZMParameterOut *iVariable) {
    ZMStructHelper members(iVariable);
    for (int i = 0; i < members.GetMemberCount(); ++i)
        if (ZMParameterIn *input = iBlock->GetInputParameter(i); input && members.GetMember(i))
            members.GetMember(i)->CopyValue(input->GetRealSource());
    iVariable->DataChanged();
}

int SetComponentBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMParameterOut *variable = block->GetOutputParameter(0);
    if (!variable)
        return ZMBR_OK;
    const Split split = SplitOf(variable->GetGUID());
    if (split.count == 0) {
        SetMembers(block, variable);
        return ZMBR_OK;
    }
    float parts[8] = {};
    // Inputs land end to end: for a box, input 0 fills floats 0 to 2 and input 1 floats 3 to 5. A
    // read that writes nothing leaves zeros.
    for (int i = 0; i < split.count; ++i)
        ReadInputBytes(block, i, parts + i * split.width, split.width * int(sizeof(float)));
    float value[8] = {};
    if (IsPaired(variable->GetGUID())) {
        Pair3 pair = {};
        std::copy(parts, parts + split.width, pair.a);
        std::copy(parts + split.width, parts + 2 * split.width, pair.b);
        CompoundOf(pair, split.width, ModeOf(block), value);
    } else {
        std::copy(parts, parts + split.count, value);
    }
    variable->SetValue(value, split.count * split.width * int(sizeof(float)));
    return ZMBR_OK;
}

void GetMembers(ZMBehavior *iBlock, ZMParameterIn *iVariable) {
    ZMStructHelper members(iVariable->GetRealSource(), TRUE);
    for (int i = 0; i < members.GetMemberCount(); ++i)
        if (ZMParameterOut *output = iBlock->GetOutputParameter(i))
            output->CopyValue(members.GetMember(i));
}

int GetComponentBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMParameterIn *variable = block->GetInputParameter(0);
    if (!variable)
        return ZMBR_OK;
    const Split split = SplitOf(variable->GetGUID());
    if (split.count == 0) {
        GetMembers(block, variable);
        return ZMBR_OK;
    }
    float value[8] = {};
    ReadInputBytes(block, 0, value, split.count * split.width * int(sizeof(float)));
    float parts[8] = {};
    if (IsPaired(variable->GetGUID())) {
        // By corners, the box (4, 5, 6, 0, 1, 2) gives its minimum (0, 1, 2) first and its maximum
        // (4, 5, 6) second, the reverse of the stored order.
        const Pair3 pair = PartsOf(value, split.width, ModeOf(block));
        std::copy(pair.a, pair.a + split.width, parts);
        std::copy(pair.b, pair.b + split.width, parts + split.width);
    } else {
        std::copy(value, value + split.count, parts);
    }
    for (int i = 0; i < split.count && i < block->GetOutputParameterCount(); ++i)
        block->SetOutputParameterValue(i, parts + i * split.width, split.width * int(sizeof(float)));
    return ZMBR_OK;
}

// The types of the component parameters the compound type asks for.
std::vector<int> ComponentTypes(ZMParameterManager *iTypes, ZMGUID iType) {
    // A box gives the vector type twice. A type that neither splits nor is a structure gives an
    // empty list, on which Reshape removes all the pins.
    const Split split = SplitOf(iType);
    if (split.count > 0)
        return std::vector<int>(size_t(split.count), iTypes->GuidToType(split.componentType));
    std::vector<int> types;
    if (const ZMStructDesc *members = iTypes->GetStructDescByType(iTypes->GuidToType(iType)))
        for (int i = 0; i < members->GetCount(); ++i)
            types.push_back(iTypes->GuidToType(members->m_Guids[i]));
    return types;
}

// Old behaviors had no mode: they get one, at corners, as their first local.
void AddMode(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterLocal *mode = block->InsertLocalParameter(
        0, "Rectangle/Box Mode", iContext.Context->GetParameterManager()->GuidToType(ZM_RECTANGLEMODE_GUID));
    if (!mode)
        return;
    mode->ModifyObjectFlags(ZM_PARAMETEROUT_SETTINGS, 0);
    const int corners = kCorners;
    mode->SetValue(&corners, sizeof(corners));
}

// Keeps the pins that exist and retypes them where needed: from a vector to a rectangle, two pins
// change type and the third goes; from a vector to a colour, "Component 4" is added. The loop must
// go upwards, because a missing pin is created at the end and lands at position i only if the
// earlier ones exist.
template <class Pins> void Reshape(Pins &ioPins, const std::vector<int> &iTypes) {
    for (int i = 0; i < int(iTypes.size()); ++i)
        ioPins.Keep(i, iTypes[i], NumberedName("Component %d", i + 1).c_str());
    while (ioPins.Count() > int(iTypes.size()))
        ioPins.Destroy(ioPins.Count() - 1);
}

struct InputPins {
    ZMBehavior *block;
    int Count() const { return block->GetInputParameterCount(); }
    // An existing pin keeps its name; iName goes to a new one.
    void Keep(int i, int iType, const char *iName) {
        if (ZMParameterIn *pin = block->GetInputParameter(i)) {
            if (pin->GetType() != iType)
                pin->SetType(iType);
        } else {
            block->CreateInputParameterByType(iName, iType);
        }
    }
    // Removal hands the pin back to the caller, who must destroy it.
    void Destroy(int i) { ZMDestroyObject(block->RemoveInputParameter(i)); }
};

struct OutputPins {
    ZMBehavior *block;
    int Count() const { return block->GetOutputParameterCount(); }
    void Keep(int i, int iType, const char *iName) {
        if (ZMParameterOut *pin = block->GetOutputParameter(i)) {
            if (pin->GetType() != iType)
                pin->SetType(iType);
        } else {
            block->CreateOutputParameterByType(iName, iType);
        }
    }
    void Destroy(int i) { ZMDestroyObject(block->RemoveOutputParameter(i)); }
};

// Version 0x00010000 and lower lack the mode. It goes in first, at position 0, so that trimming
// the locals down to one leaves just the mode. Set Component asks for the trimming; Get Component
// keeps its old locals, one position higher.
void LoadOlder(const ZMBehaviorContext &iContext, bool iDropLocals) {
    ZMBehavior *block = iContext.Behavior;
    if (block->GetVersion() > 0x00010000)
        return;
    AddMode(iContext);
    if (iDropLocals)
        while (block->GetLocalParameterCount() > 1)
            ZMDestroyObject(block->RemoveLocalParameter(block->GetLocalParameterCount() - 1));
}

int SetComponentCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        LoadOlder(iContext, true);
    ZMParameterOut *variable = block->GetOutputParameter(0);
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED && variable) {
        InputPins pins{block};
        Reshape(pins, ComponentTypes(iContext.Context->GetParameterManager(), variable->GetGUID()));
    }
    return ZMBR_OK;
}

int GetComponentCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_LOAD)
        LoadOlder(iContext, false);
    ZMParameterIn *variable = block->GetInputParameter(0);
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED && variable) {
        OutputPins pins{block};
        Reshape(pins, ComponentTypes(iContext.Context->GetParameterManager(), variable->GetGUID()));
    }
    return ZMBR_OK;
}

// "Modify Component"

constexpr ZMDWORD kVectorTag = 0x70000000;
// The flags type of the vector's settings, the table's entry for tag 0.
constexpr ZMGUID kModifyVectorSettingsGuid(0x741F6152, 0x574D1DC6);

// The types the component settings table modifies, in its order; the
// table itself is keyed by the flags types of the settings.
const ZMGUID kModifiableTypes[kComponentSettingsCount] = {GUID_2DVECTOR,    GUID_BOX,        GUID_COLOR,
                                                          GUID_EULERANGLES, GUID_QUATERNION, GUID_RECT,
                                                          GUID_VECTOR,      GUID_VECTOR4};

// The result doubles as an index into ComponentSettingsTable, so the two orders must agree. On -1,
// ModifyComponentEdited falls back to a vector.
int ModifiableIndex(ZMGUID iType) {
    for (int i = 0; i < kComponentSettingsCount; ++i)
        if (kModifiableTypes[i] == iType)
            return i;
    return -1;
}

// The word combines the tag of a type, in the bits of kComponentSettingsTagMask, with flags for
// the chosen components in the other bits. The fallback is a vector with none chosen.
ZMDWORD SettingsOf(ZMBehavior *iBlock) {
    return ReadLocal<ZMDWORD>(iBlock, 0, kVectorTag);
}

int ModifyComponentBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD settings = SettingsOf(block);
    const int entry = FindComponentSettingsByTag(settings & kComponentSettingsTagMask);
    // Runs before PassOn, so the result is in place when the flow goes on. The assembler gets the
    // flags without the tag; a tag unknown to the table skips the work but still passes on.
    if (entry >= 0)
        ComponentSettingsTable[entry].assembler(iContext, settings & ~kComponentSettingsTagMask);
    PassOn(block);
    return ZMBR_OK;
}

// Gives an untagged word the vector's tag and stores it. The tag is ORed in, so flags already set
// survive: 0 becomes 0x70000000, and a second call changes nothing.
ZMDWORD TaggedSettings(ZMBehavior *iBlock) {
    ZMDWORD settings = SettingsOf(iBlock);
    if (!(settings & kComponentSettingsTagMask)) {
        settings |= kVectorTag;
        WriteLocal(iBlock, 0, settings);
    }
    return settings;
}

void Complain(const ZMBehaviorContext &iContext, const char *iText) {
    iContext.Context->OutputToConsole(iText, TRUE);
}

// The selected components follow "Vin" in order; the others go.
void UpdateComponentPins(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD settings = TaggedSettings(block);
    const int entry = FindComponentSettingsByTag(settings & kComponentSettingsTagMask);
    if (entry < 0)
        return;
    const ComponentSettingsType &type = ComponentSettingsTable[entry];
    // Position 0 belongs to "Vin". next is where the coming chosen component must stand, and ends
    // up as the number of inputs to keep.
    int next = 1;
    for (int j = 0; j < type.count; ++j) {
        // Looked up again in each round, since earlier removals and insertions move the pins. With
        // Vin, A, B, C and B deselected, A stays at 1, B goes from 2, and C slides down to 2,
        // where next points.
        const int found = FindInputParameterByName(block, type.names[j]);
        if (!(settings & ZMDWORD(type.flagValues[j]))) {
            if (found >= 0)
                ZMDestroyObject(block->RemoveInputParameter(found));
            continue;
        }
        // A new pin is inserted at its place, not at the end, to keep the table's order. One found
        // elsewhere is reported and left there, yet still counted.
        if (found < 0)
            block->InsertInputParameter(next, type.names[j], type.types[j]);
        else if (found == next && block->GetInputParameter(found)->GetType() != type.types[j])
            block->GetInputParameter(found)->SetType(type.types[j]);
        else if (found != next)
            Complain(iContext, "Modify Component : Update Error !");
        ++next;
    }
    while (block->GetInputParameterCount() > next)
        ZMDestroyObject(block->RemoveInputParameter(block->GetInputParameterCount() - 1));
    while (block->GetOutputParameterCount() > 1)
        ZMDestroyObject(block->RemoveOutputParameter(block->GetOutputParameterCount() - 1));
}

// If the type of "Vin" keeps its tag, the pins are just brought up to date. Another type changes
// the local to that type's flags and stores the bare tag, so nothing is chosen until the settings
// are edited.
void ModifyComponentEdited(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    const ZMDWORD settings = TaggedSettings(block);
    ZMParameterIn *vin = block->GetInputParameter(0);
    if (!vin)
        return;
    int entry = ModifiableIndex(vin->GetGUID());
    if (entry < 0) {
        vin->SetGUID(GUID_VECTOR);
        Complain(iContext, "Modify Component : type set to parameter input not allowed");
        entry = FindComponentSettingsByTag(kVectorTag);
    }
    const ZMDWORD tag = GetComponentSettingsTag(entry);
    if (tag == (settings & kComponentSettingsTagMask)) {
        UpdateComponentPins(iContext);
        return;
    }
    RemoveExtraPins(iContext);
    if (ZMParameterLocal *setting = block->GetLocalParameter(0))
        setting->SetGUID(GetComponentSettingsGuid(entry));
    // Flags of the former type would select unrelated components of the new one, so they are
    // dropped. The write follows the change of type, so the tag is what the local ends up with.
    WriteLocal(block, 0, tag);
}

// Creation stores the vector's tag; parameter edits can change the type, while settings edits
// change which components have pins. Other messages are ignored.
int ModifyComponentCallback(const ZMBehaviorContext &iContext) {
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
        TaggedSettings(iContext.Behavior);
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
        ModifyComponentEdited(iContext);
        break;
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        UpdateComponentPins(iContext);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// Deletion, attachment, detachment, creation and both editions.
constexpr ZMDWORD kModifyComponentMessages = 0x2 | 0x4 | 0x8 | 0x40 | 0x400 | 0x800;

} // namespace

// The three float inputs are what SplitOf asks for a vector, so a new block needs no reshaping.
// The setting is its first local, as ModeOf expects.
ZMERROR CreateSetComponentPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Component",
                          {"In"},
                          {"Out"},
                          {{kInput, "Component 1", GUID_FLOAT},
                           {kInput, "Component 2", GUID_FLOAT},
                           {kInput, "Component 3", GUID_FLOAT},
                           {kOutput, "Variable", GUID_VECTOR},
                           {kSetting, "Rectangle/Box Mode", ZM_RECTANGLEMODE_GUID, "Corners"}},
                          0x04000400,
                          SetComponentBehavior,
                          SetComponentCallback},
                         oPrototype);
}

ZMERROR CreateGetComponentPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get Component",
                          {"In"},
                          {"Out"},
                          {{kInput, "Variable", GUID_VECTOR},
                           {kOutput, "Component 1", GUID_FLOAT},
                           {kOutput, "Component 2", GUID_FLOAT},
                           {kOutput, "Component 3", GUID_FLOAT},
                           {kSetting, "Rectangle/Box Mode", ZM_RECTANGLEMODE_GUID, "Corners"}},
                          0x08000200,
                          GetComponentBehavior,
                          GetComponentCallback},
                         oPrototype);
}

// Starts without component pins: UpdateComponentPins inserts them once the settings choose some.
// The flags type must match the vector type of "Vin".
ZMERROR CreateModifyComponentPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Modify Component",
                          {"In"},
                          {"Out"},
                          {{kInput, "Vin", GUID_VECTOR},
                           {kOutput, "Vout", GUID_VECTOR},
                           {kSetting, "Settings", kModifyVectorSettingsGuid}},
                          0x04000200,
                          ModifyComponentBehavior,
                          ModifyComponentCallback,
                          kModifyComponentMessages},
                         oPrototype);
}

} // namespace Logics
