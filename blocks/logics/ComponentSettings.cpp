/*
 * Keeps eight compound value types in one constant table and derives from it the hidden flags
 * types, a lookup table for other code and a routine that builds each value. Registration hands
 * the flags types to the engine and then fills ComponentSettingsTable, which the lookups by index,
 * tag or GUID read, so apart from tag 0 they find nothing before it has run. A row's position ties
 * the parts together, since it yields the GUID, the tag and the assembler. An assembler overlays a
 * block's inputs on the row's start value and writes output 0.
 */
#include "blocks/logics/ComponentSettings_internal.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"

#include <cstring>

std::vector<ComponentSettingsType> ComponentSettingsTable;

namespace {

constexpr ZMDWORD kGuidWord0 = 0x741f6152;
constexpr ZMDWORD kGuidWord1 = 0x574d1dc0;
// Position of the vector row in kCompounds; it has to follow that row if the order changes.
constexpr int kVectorIndex = 6;
// Upper limit for count times width in a row. The box is the largest at 2 * 3 = 6 floats.
constexpr int kMostFloats = 8;

// A compound value as floats: its components, each of the same width, at
// their offsets in the value (a box holds its maximum first).
struct Compound {
    const char *flagsName;
    const char *flagTexts;
    // The numbers in flagTexts must equal FlagOf for the same component, because Assemble tests
    // the bits that FlagOf gives.
    int count;
    const char *names[4];
    ZMGUID componentType;
    // Floats per component.
    int width;
    // Counted in floats, not bytes. The box lists Min first at offset 3 and Max second at offset
    // 0, so its pin order differs from its storage order.
    int offsets[4];
    float start[kMostFloats];
};

constexpr float kFar = 1000000.0f;

// The row order fixes GUIDs, tags and assemblers, so moving a row makes an existing settings value
// mean another compound.
const Compound kCompounds[kComponentSettingsCount] = {
    {"Modify 2DVector Settings", "Modify X=1,Modify Y=4", 2, {"X", "Y"}, GUID_FLOAT, 1, {0, 1}, {0, 0}},
    {"Modify Box Settings",
     "Modify Min=1,Modify Max=4",
     2,
     {"Min", "Max"},
     GUID_VECTOR,
     3,
     {3, 0},
     {kFar, kFar, kFar, -kFar, -kFar, -kFar}},
    {"Modify Color Settings",
     "Modify R=1,Modify G=4,Modify B=16,Modify Alpha=64",
     4,
     {"R", "G", "B", "Alpha"},
     GUID_FLOAT,
     1,
     {0, 1, 2, 3},
     {0, 0, 0, 0}},
    {"Modify EulerAngles Settings",
     "Modify Angle1=1,Modify Angle2=4,Modify Angle3=16",
     3,
     {"Angle 1", "Angle 2", "Angle 3"},
     GUID_ANGLE,
     1,
     {0, 1, 2},
     {0, 0, 0}},
    {"Modify Quaternion Settings",
     "Modify X=1,Modify Y=4,Modify Z=16,Modify W=64",
     4,
     {"X", "Y", "Z", "W"},
     GUID_FLOAT,
     1,
     {0, 1, 2, 3},
     {0, 0, 0, 1}},
    {"Modify Rect Settings",
     "Modify TopLeft=1,Modify BottomRight=4",
     2,
     {"TopLeft", "BottomRight"},
     GUID_2DVECTOR,
     2,
     {0, 2},
     {0, 0, 0, 0}},
    {"Modify Vector Settings",
     "Modify X=1,Modify Y=4,Modify Z=16",
     3,
     {"X", "Y", "Z"},
     GUID_FLOAT,
     1,
     {0, 1, 2},
     {0, 0, 0}},
    {"Modify Vector4 Settings",
     "Modify X=1,Modify Y=4,Modify Z=16,Modify W=64",
     4,
     {"X", "Y", "Z", "W"},
     GUID_FLOAT,
     1,
     {0, 1, 2, 3},
     {0, 0, 0, 0}},
};

ZMGUID GuidOf(int iIndex) {
    return ZMGUID(kGuidWord0, kGuidWord1 + ZMDWORD(iIndex));
}

// The added one keeps tag 0 free for its special meaning. Row 0 gets 0x10000000 and row 7 gets
// 0x80000000; the four tag bits leave room for 15 rows.
ZMDWORD TagOf(int iIndex) {
    return ZMDWORD(iIndex + 1) << 28;
}

int FlagOf(int iComponent) {
    return 1 << (2 * iComponent);
}

// Layers the value: the start value first, input 0 over it, then the chosen components. A
// component whose bit is clear keeps what the first two steps left.
void Assemble(const Compound &iCompound, const ZMBehaviorContext &iContext, ZMDWORD iFlags) {
    ZMBehavior *block = iContext.Behavior;
    const int floats = iCompound.count * iCompound.width;
    float value[kMostFloats];
    std::memcpy(value, iCompound.start, sizeof(value));
    Logics::ReadInputBytes(block, 0, value, floats * int(sizeof(float)));
    // Advances for chosen components alone, so the extra inputs must stand in component order
    // without gaps. Quaternion flags 68 (4 + 64) put input 1 into Y and input 2 into W.
    int pin = 1;
    for (int j = 0; j < iCompound.count; ++j)
        if (iFlags & ZMDWORD(FlagOf(j)))
            Logics::ReadInputBytes(block, pin++, value + iCompound.offsets[j],
                                   iCompound.width * int(sizeof(float)));
    block->SetOutputParameterValue(0, value, floats * int(sizeof(float)));
}

// ComponentAssembler carries no row index, so the index becomes a template argument and each row
// has a plain function of its own.
template <int Index> void AssembleCompound(const ZMBehaviorContext &iContext, ZMDWORD iFlags) {
    Assemble(kCompounds[Index], iContext, iFlags);
}

const ComponentAssembler kAssemblers[kComponentSettingsCount] = {
    AssembleCompound<0>, AssembleCompound<1>, AssembleCompound<2>, AssembleCompound<3>,
    AssembleCompound<4>, AssembleCompound<5>, AssembleCompound<6>, AssembleCompound<7>};

ComponentSettingsType Describe(int iIndex, ZMParameterManager *iTypes) {
    const Compound &compound = kCompounds[iIndex];
    // The empty lists are filled below, one entry per component, so the same j indexes flagValues,
    // names and types. The names point at literals and need no freeing.
    ComponentSettingsType entry{
        {}, {}, {}, compound.count, GuidOf(iIndex), TagOf(iIndex), kAssemblers[iIndex]};
    for (int j = 0; j < compound.count; ++j) {
        entry.flagValues.push_back(FlagOf(j));
        entry.names.push_back(compound.names[j]);
        entry.types.push_back(iTypes->GuidToType(compound.componentType));
    }
    return entry;
}

std::vector<LibraryType> FlagsTypes() {
    std::vector<LibraryType> types;
    for (int i = 0; i < kComponentSettingsCount; ++i)
        types.push_back({kCompounds[i].flagsName, kHiddenFlagsType, GuidOf(i), kCompounds[i].flagTexts});
    return types;
}

// iParameter is a callable that returns the parameter at a position, which lets inputs and outputs
// share this search. The comparison is case-sensitive.
template <class Parameter> int FindByName(int iCount, Parameter iParameter, const char *iName) {
    if (!iName)
        return -1;
    for (int i = 0; i < iCount; ++i) {
        const char *name = iParameter(i)->GetName();
        if (name && std::strcmp(name, iName) == 0)
            return i;
    }
    return -1;
}

} // namespace

void RegisterComponentSettingsTypes(ZMContext *iContext) {
    RegisterLibraryTypes(iContext, FlagsTypes());
    // Emptying first keeps a repeated registration from doubling the rows, which would break the
    // match between table index and kCompounds row.
    ComponentSettingsTable.clear();
    for (int i = 0; i < kComponentSettingsCount; ++i)
        ComponentSettingsTable.push_back(Describe(i, iContext->GetParameterManager()));
}

void UnregisterComponentSettingsTypes(ZMContext *iContext) {
    UnregisterLibraryTypes(iContext, FlagsTypes());
    ComponentSettingsTable.clear();
    ComponentSettingsTable.shrink_to_fit();
}

ZMGUID GetComponentSettingsGuid(int iIndex) {
    return iIndex >= 0 && iIndex < int(ComponentSettingsTable.size()) ? ComponentSettingsTable[iIndex].guid
                                                                      : ZMGUID();
}

ZMDWORD GetComponentSettingsTag(int iIndex) {
    return iIndex >= 0 && iIndex < int(ComponentSettingsTable.size()) ? ComponentSettingsTable[iIndex].tag
                                                                      : 0;
}

// Expects the tag bits alone: flag bits left in iTag match no entry, so mask with
// kComponentSettingsTagMask first. Tag 0 is answered without the table, even when that is empty.
int FindComponentSettingsByTag(ZMDWORD iTag) {
    if (iTag == 0)
        return kVectorIndex;
    for (int i = 0; i < int(ComponentSettingsTable.size()); ++i)
        if (ComponentSettingsTable[i].tag == iTag)
            return i;
    return -1;
}

int FindComponentSettingsByGuid(ZMDWORD iGuid0, ZMDWORD iGuid1) {
    for (int i = 0; i < int(ComponentSettingsTable.size()); ++i)
        if (ComponentSettingsTable[i].guid == ZMGUID(iGuid0, iGuid1))
            return i;
    return -1;
}

int FindInputParameterByName(ZMBehavior *iBehavior, const char *iName) {
    return FindByName(
        iBehavior->GetInputParameterCount(), [iBehavior](int i) { return iBehavior->GetInputParameter(i); },
        iName);
}

int FindOutputParameterByName(ZMBehavior *iBehavior, const char *iName) {
    return FindByName(
        iBehavior->GetOutputParameterCount(), [iBehavior](int i) { return iBehavior->GetOutputParameter(i); },
        iName);
}

void RemoveExtraPins(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The IDs are gathered before anything is destroyed, so the positions cannot shift during the
    // loops.
    std::vector<ZM_ID> extra;
    for (int i = 1; i < block->GetInputParameterCount(); ++i)
        extra.push_back(block->GetInputParameter(i)->GetID());
    for (int i = 1; i < block->GetOutputParameterCount(); ++i)
        extra.push_back(block->GetOutputParameter(i)->GetID());
    if (!extra.empty())
        iContext.Context->DestroyObjects(extra.data(), int(extra.size()));
    ZMParameterIn *input = block->GetInputParameter(0);
    if (ZMParameterOut *output = block->GetOutputParameter(0))
        output->SetType(input ? input->GetType() : -1);
}
