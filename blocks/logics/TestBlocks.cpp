// "Test" compares two typed values, "Proximity" the distance between two
// entities with the events of entering and leaving range, and "Is In View
// Frustum" whether the render context sees an entity.

#include "blocks/logics/LogicsLibrary.h"
#include "blocks/logics/Logics_internal.h"
#include "blocks/logics/ValueBlocks_internal.h"
#include "engine/behavior/ZMBehaviorIO.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace Logics {

namespace {

// One operand of "Test" as its parameter type reads it.
struct Operand {
    // Says which fields count: kFloat fills real, kInteger fills both integer and real, kString
    // fills text alone.
    enum Kind { kFloat, kInteger, kString } kind = kFloat;
    float real = 0.0f;
    int integer = 0;
    // Optional, so that a missing text stays distinct from an empty one.
    std::optional<std::string> text;
};

// The context's own parameter manager goes first, then the one of the engine context; with
// neither, no type derives from another.
bool Derives(const ZMBehaviorContext &iContext, ZMGUID iType, ZMGUID iAncestor) {
    ZMParameterManager *types =
        iContext.ParameterManager ? iContext.ParameterManager : iContext.Context->GetParameterManager();
    return types && types->IsDerivedFromGuid(iType, iAncestor);
}

// The type is tried as float, then as string, and whatever is left is read as a raw integer, so
// object and enumeration-like values compare by their bits.
Operand ReadOperand(const ZMBehaviorContext &iContext, int iPosition) {
    ZMBehavior *block = iContext.Behavior;
    ZMParameterIn *input = block->GetInputParameter(iPosition);
    const ZMGUID type = input ? input->GetGUID() : ZMGUID();
    Operand operand;
    if (Derives(iContext, type, GUID_FLOAT)) {
        operand.real = ReadInput<float>(block, iPosition, 0.0f);
    } else if (Derives(iContext, type, GUID_STRING)) {
        operand.kind = Operand::kString;
        operand.text = InputText(block, iPosition);
    } else {
        operand.kind = Operand::kInteger;
        // Starts at 0 so that bytes the read does not fill count as zero.
        int value = 0;
        ReadInputBytes(block, iPosition, &value, sizeof(value));
        // Brings true values to 1, so that 5 and 1, both true, compare equal. The match is on
        // GUID_BOOL itself, not on types derived from it.
        if (type == GUID_BOOL)
            value = value != 0;
        operand.integer = value;
        // Kept as a float too, for the case where the other operand is a float. Past 16777216 a
        // float cannot hold each integer: 16777217 becomes 16777216.
        operand.real = float(value);
    }
    return operand;
}

// An absent text lies below every text and equals only another absent one;
// present texts compare by their bytes taken as unsigned.
int CompareTexts(const std::optional<std::string> &iA, const std::optional<std::string> &iB) {
    // An absent text against a present one gives 0 - 1 = -1, and two absent ones give 0, so strcmp
    // is reached with both present.
    if (!iA || !iB)
        return int(bool(iA)) - int(bool(iB));
    return std::strcmp(iA->c_str(), iB->c_str());
}

// Operators 1 to 5 have their own case and the default stands for 6; TestBehavior refuses numbers
// outside 1 to 6 beforehand.
template <class T> bool Compares(int iOperator, const T &iA, const T &iB) {
    switch (iOperator) {
    case 1:
        return iA == iB;
    case 2:
        return iA != iB;
    case 3:
        return iA < iB;
    case 4:
        return iA <= iB;
    case 5:
        return iA > iB;
    default:
        return iA >= iB;
    }
}

// The three rows of comparisons, by operand kind and then operator 1 to 6.
using Comparison = bool (*)(const Operand &, const Operand &);
// The operator is a template argument, so each instance is a plain function that fits the table.
// With a NaN operand, "not equal" is the one operator that holds.
template <int Operator> bool FloatTest(const Operand &iA, const Operand &iB) {
    return Compares(Operator, iA.real, iB.real);
}
template <int Operator> bool IntegerTest(const Operand &iA, const Operand &iB) {
    // Compares the integers themselves, so large values are not rounded as they would be through
    // real.
    return Compares(Operator, iA.integer, iB.integer);
}
template <int Operator> bool StringTest(const Operand &iA, const Operand &iB) {
    // An operand that is no string takes part as an absent text. The number 5 against the text "x"
    // therefore gives order -1: "less" and "not equal" hold, "equal" does not.
    const std::optional<std::string> none;
    const int order = CompareTexts(iA.kind == Operand::kString ? iA.text : none,
                                   iB.kind == Operand::kString ? iB.text : none);
    // strcmp promises no more than the sign of its result, so the order is compared with 0.
    return Compares(Operator, order, 0);
}

// Holds null pointers until FillComparisons has run, so CreateTestPrototype must come before the
// first run of a "Test" block.
std::array<std::array<Comparison, 6>, 3> g_Comparisons;

// The pack runs from 0 to 5 and each entry adds 1, so operator n lands at index n - 1 of its row.
template <int... Operators> void FillComparisons(std::integer_sequence<int, Operators...>) {
    g_Comparisons[0] = {FloatTest<Operators + 1>...};
    g_Comparisons[1] = {IntegerTest<Operators + 1>...};
    g_Comparisons[2] = {StringTest<Operators + 1>...};
}

// The row numbers must follow the order in which FillComparisons fills the table.
enum { kFloatRow, kIntegerRow, kStringRow };

int TestBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    const int op = ReadInput<int>(block, 0, 1);
    const Operand a = ReadOperand(iContext, 1);
    const Operand b = ReadOperand(iContext, 2);
    // An operator outside the table activates neither "True" nor "False".
    if (op <= 0 || op > 6)
        return ZMBR_OK;
    // One string is enough for the string row, while the integer row needs two integers; the other
    // pairs compare as floats. An integer 3 against a float 2.5 is tested as 3.0 against 2.5.
    int row = kFloatRow;
    if (a.kind == Operand::kString || b.kind == Operand::kString)
        row = kStringRow;
    else if (a.kind == Operand::kInteger && b.kind == Operand::kInteger)
        row = kIntegerRow;
    block->ActivateOutput(g_Comparisons[row][op - 1](a, b) ? 0 : 1);
    return ZMBR_OK;
}

int TestCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED)
        return ZMBR_OK;
    // Positions 1 and 2 are the operands "A" and "B"; position 0 holds the operator and keeps its
    // type.
    for (int position : {1, 2}) {
        ZMParameterIn *input = iContext.Behavior->GetInputParameter(position);
        if (!input)
            continue;
        const ZMGUID type = input->GetGUID();
        bool kept = false;
        // A type may stay if it is or derives from one of these four; otherwise the operand goes
        // back to float.
        for (ZMGUID accepted : {GUID_FLOAT, GUID_STRING, GUID_INT, GUID_OBJECT})
            kept = kept || Derives(iContext, type, accepted);
        if (!kept)
            input->SetGUID(GUID_FLOAT, TRUE);
    }
    return ZMBR_OK;
}

// "Proximity".
enum ProximityEvent { kInRange = 1, kOutRange = 2, kEnterRange = 4, kExitRange = 8 };
// The name at index i belongs to the event with bit 1 << i; ProximityOutputs and ProximityCallback
// both rely on that order.
constexpr const char *kEventNames[] = {"In Range", "Out Range", "Enter Range", "Exit Range"};
constexpr int kAllEvents = kInRange | kOutRange | kEnterRange | kExitRange;
// Kept in local 0 between runs. The prototype starts it at "2", which is kUnknown, so a first run
// reports neither entering nor leaving.
enum ProximityState { kWasOut = 0, kWasIn = 1, kUnknown = 2 };

// A missing entity counts as standing at the origin, so "Proximity" still measures a distance.
YxVector EntityCentre(ZM3dEntity *iEntity, bool iBarycenter) {
    YxVector centre(0, 0, 0);
    if (!iEntity)
        return centre;
    if (!iBarycenter)
        iEntity->GetPosition(&centre);
    else if (iEntity->GetClassID() == ZMCID_CHARACTER) {
        // A character uses the middle of its bounding box in place of GetBaryCenter: a box from
        // (0, 0, 0) to (2, 4, 2) gives (1, 2, 1).
        const YxBbox &box = iEntity->GetBoundingBox(FALSE);
        centre = (box.Max + box.Min) * 0.5f;
    } else
        iEntity->GetBaryCenter(&centre);
    return centre;
}

// The output of the event: its place among the selected ones, or the one
// after them ("Else") for an event that is not selected.
int EventOutput(int iSelected, int iEvent) {
    int position = 0;
    // Counts the selected events below this one. With Enter and Exit selected (4 + 8 = 12), Exit
    // passes bits 1, 2 and 4, counts one, and takes output 1.
    for (int bit = 1; bit < iEvent; bit <<= 1)
        position += (iSelected & bit) != 0;
    if (iSelected & iEvent)
        return position;
    // Adds the selected events above it, which makes the total number selected. With the same 12,
    // In Range counts 0 and then 2, so it takes output 2, where ProximityCallback puts "Else".
    for (int bit = iEvent; bit <= kExitRange; bit <<= 1)
        position += (iSelected & bit) != 0;
    return position;
}

int ProximityBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    const float range = ReadInput<float>(block, 0, 1.0f);
    const bool barycenter = ReadInput<BOOL>(block, 3, FALSE) != FALSE;
    const YxVector a = EntityCentre(InputEntity(block, 1), barycenter);
    const YxVector b = EntityCentre(InputEntity(block, 2), barycenter);
    const float distance = Magnitude(b - a);
    WriteOutput<float>(block, 0, distance);
    // Local 1 is the setting with the selected events, local 0 the state left by the last run.
    const int selected = ReadLocal<int>(block, 1, kAllEvents);
    const int state = ReadLocal<int>(block, 0, kUnknown);
    int event;
    // A distance equal to the range counts as outside.
    if (distance < range) {
        // Entering takes the place of "In Range" for one run, and just when it is selected. With
        // range 10, the four events selected and distances 12, 8 and 7 from a fresh start, the
        // events are Out Range, Enter Range and In Range, on outputs 1, 2 and 0.
        event = state == kWasOut && (selected & kEnterRange) ? kEnterRange : kInRange;
        // Stored whichever event was chosen, since the next run needs it to tell a crossing from a
        // stay.
        WriteLocal<int>(block, 0, kWasIn);
    } else {
        event = state == kWasIn && (selected & kExitRange) ? kExitRange : kOutRange;
        WriteLocal<int>(block, 0, kWasOut);
    }
    block->ActivateOutput(EventOutput(selected, event));
    return ZMBR_OK;
}

// Rebuilds the event mask from the output names. "Else" matches none of them and so adds nothing.
int ProximityOutputs(ZMBehavior *iBlock) {
    int present = 0;
    for (int i = 0; i < iBlock->GetOutputCount(); ++i)
        for (int event = 0; event < 4; ++event)
            if (std::strcmp(iBlock->GetOutput(i)->GetName(), kEventNames[event]) == 0)
                present |= 1 << event;
    return present;
}

int ProximityCallback(const ZMBehaviorContext &iContext) {
    if (iContext.CallbackMessage != ZMBEHAVIOR_CALLBACK_SETTINGSEDITED)
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    const int selected = ReadLocal<int>(block, 1, kAllEvents) & kAllEvents;
    // Outputs that already fit the selection are left in place rather than deleted and made again.
    if (ProximityOutputs(block) == selected)
        return ZMBR_OK;
    // Deletes from the end, so the index stays valid as the count shrinks.
    while (block->GetOutputCount() > 0)
        block->DeleteOutput(block->GetOutputCount() - 1);
    // Adds the outputs in rising bit order, the order by which EventOutput counts.
    for (int event = 0; event < 4; ++event)
        if (selected & (1 << event))
            block->AddOutput(kEventNames[event]);
    // "Else" is needed once In Range or Out Range is missing, because ProximityBehavior falls back
    // on those two. Enter and Exit are chosen just when selected and need no substitute.
    if ((selected & (kInRange | kOutRange)) != (kInRange | kOutRange))
        block->AddOutput("Else");
    return ZMBR_OK;
}

// "Is In View Frustum".
constexpr ZMDWORD kFullyInsideVersion = 0x00030000;

void WriteExtents(ZMBehavior *iBlock, const YxRect &iExtents) {
    ZMParameterOut *first = iBlock->GetOutputParameter(0);
    // Blocks older than this version whose first output is no rectangle take the extents as two
    // points, left-top in output 0 and right-bottom in output 1.
    if (iBlock->GetVersion() < kFullyInsideVersion && first && first->GetGUID() != GUID_RECT) {
        WriteOutput(iBlock, 0, Yx2DVector(iExtents.left, iExtents.top));
        WriteOutput(iBlock, 1, Yx2DVector(iExtents.right, iExtents.bottom));
        return;
    }
    WriteOutput(iBlock, 0, iExtents);
}

int IsInViewFrustumBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZMObject *object = block->GetInputParameterObject(0);
    const BOOL hierarchy = ReadInput<BOOL>(block, 1, TRUE);
    ZMRenderContext *render = iContext.MainRenderContext;
    BOOL inside = FALSE;
    BOOL fully = FALSE;
    YxRect extents;
    if (ZM3dEntity *entity = ZM3dEntity::Cast(object)) {
        auto *view = dynamic_cast<ZM2_3D::ZMRenderContext *>(render);
        inside = hierarchy ? entity->IsInViewFrustrumHierarchic(view) : entity->IsInViewFrustrum(view);
        fully = entity->IsAllInsideFrustrum();
        entity->GetRenderExtents(extents);
    } else if (ZM2dEntity *flat = ZM2dEntity::Cast(object)) {
        flat->GetRect(extents);
        YxRect screen;
        if (render)
            render->GetViewRect(screen);
        // The result 1 means wholly on screen, another non-zero value partly, and 0 outside.
        // Without a render context the entity counts as outside.
        const int where = render ? extents.IsInside(screen) : 0;
        inside = where != 0;
        fully = where == 1;
    } else {
        // An object that is neither a 3D nor a 2D entity ends the block with no output activated
        // and nothing written.
        return ZMBR_OK;
    }
    // Older blocks may use output 1 for the right-bottom corner, so the flag is kept away from
    // them.
    if (block->GetVersion() >= kFullyInsideVersion)
        WriteOutput<BOOL>(block, 1, fully);
    // Outside the view the extents output is not written and keeps its former value.
    if (!inside) {
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    WriteExtents(block, extents);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

} // namespace

ZMERROR CreateTestPrototype(ZMBehaviorPrototype **oPrototype) {
    // Fills the table that TestBehavior indexes; a repeated call stores the same pointers again.
    FillComparisons(std::make_integer_sequence<int, 6>());
    return MakePrototype(
        {"Test",
         {"In"},
         {"True", "False"},
         {{kInput, "Test", GUID_COMPOPERATOR, "Equal"}, {kInput, "A", GUID_FLOAT}, {kInput, "B", GUID_FLOAT}},
         0x04000200,
         TestBehavior,
         TestCallback},
        oPrototype);
}

ZMERROR CreateProximityPrototype(ZMBehaviorPrototype **oPrototype) {
    // The outputs stand in the bit order of ProximityEvent, which EventOutput expects. The kLocal
    // entry and the kSetting entry are read as locals 0 and 1, so their order matters too.
    return MakePrototype(
        {"Proximity",
         {"In"},
         {"In Range", "Out Range", "Enter Range", "Exit Range"},
         {{kInput, "Distance", GUID_FLOAT, "1"},
          {kInput, "Object A", GUID_3DENTITY},
          {kInput, "Object B", GUID_3DENTITY},
          {kInput, "Barycenter", GUID_BOOL},
          {kOutput, "Current Distance", GUID_FLOAT},
          {kLocal, nullptr, GUID_INT, "2"},
          {kSetting, "Use Ouputs:", ZM_PROXIMITY_GUID, "In Range,Out Range,Enter Range,Exit Range"}},
         0x02000000,
         ProximityBehavior,
         ProximityCallback},
        oPrototype);
}

ZMERROR CreateIsInViewFrustumPrototype(ZMBehaviorPrototype **oPrototype) {
    // "Inside" must stay output 0 and "Outside" output 1, as the behavior activates them by
    // number.
    return MakePrototype({"Is In View Frustum",
                          {"In"},
                          {"Inside", "Outside"},
                          {{kInput, "Object", GUID_RENDEROBJECT},
                           {kInput, "Test Hierarchy", GUID_BOOL, "TRUE"},
                           {kOutput, "Extents", GUID_RECT},
                           {kOutput, "Fully Inside", GUID_BOOL}},
                          0,
                          IsInViewFrustumBehavior},
                         oPrototype);
}

} // namespace Logics
