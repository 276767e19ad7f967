#pragma once
// The component settings of the "Modify" blocks: eight hidden flags types
// that choose which components of a compound value (2D vector, box, colour,
// Euler angles, quaternion, rectangle, vector, vector 4) a block replaces,
// and beside them one table that gives each compound's components and the
// routine that assembles a value from an input and the chosen pins.
//
// A settings value holds the flag bits in its low 28 bits (component j has
// bit 4^j) and the compound's tag in its top 4 bits; tag 0 is the vector.

#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMTypes.h"

#include <vector>

class ZMBehavior;

constexpr ZMDWORD kComponentSettingsTagMask = 0xF0000000;
constexpr int kComponentSettingsCount = 8;

// Reads input parameter 0 over the compound's start value, then the next
// input parameter into each component whose bit is set, and writes the
// value to output parameter 0.
using ComponentAssembler = void (*)(const ZMBehaviorContext &iContext, ZMDWORD iFlags);

struct ComponentSettingsType {
    // 1, 4, 16, 64 for as many components; a value with the sign bit set
    // would name a component carried by an output parameter.
    std::vector<int> flagValues;
    std::vector<const char *> names;
    // Parameter type indices, looked up at registration.
    std::vector<int> types;
    int count;
    ZMGUID guid;
    ZMDWORD tag;
    ComponentAssembler assembler;
};

// Filled from the library's initialisation to its exit, empty otherwise.
extern std::vector<ComponentSettingsType> ComponentSettingsTable;

// The eight flags types, hidden, and the table.
void RegisterComponentSettingsTypes(ZMContext *iContext);
// The types removed (parameters using them lose their type), the table emptied.
void UnregisterComponentSettingsTypes(ZMContext *iContext);

// The zero GUID and tag 0 for an index out of the table.
ZMGUID GetComponentSettingsGuid(int iIndex);
ZMDWORD GetComponentSettingsTag(int iIndex);
// 6 for tag 0; -1 when no entry has the tag.
int FindComponentSettingsByTag(ZMDWORD iTag);
int FindComponentSettingsByGuid(ZMDWORD iGuid0, ZMDWORD iGuid1);

// The position of the first input (output) parameter of exactly that name;
// -1 for a null name or none. Unnamed parameters are skipped.
int FindInputParameterByName(ZMBehavior *iBehavior, const char *iName);
int FindOutputParameterByName(ZMBehavior *iBehavior, const char *iName);
// Every input and output parameter from position 1 destroyed at once; the
// output 0 then takes the type of input 0.
void RemoveExtraPins(const ZMBehaviorContext &iContext);
