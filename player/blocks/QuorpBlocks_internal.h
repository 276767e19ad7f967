#pragma once
// What the game's two block libraries share: each describes its blocks in
// one table (plug-in record, declaration, prototype), and these helpers
// turn a row into the plug-in record, the declaration and the prototype.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/core/ZMPluginManager.h"

#include <array>
#include <utility>

struct QuorpParameterPin {
    const char *m_Name;
    ZMGUID m_Type;
};

// Unused pin places are null.
struct QuorpBlock {
    ZMGUID m_Guid;
    const char *m_RecordDescription;
    const char *m_RecordSummary;
    const char *m_DeclarationName;
    const char *m_Category;
    const char *m_Description;
    const char *m_PrototypeName;
    const char *m_Inputs[2];
    const char *m_Outputs[3];
    QuorpParameterPin m_InParameters[2];
    QuorpParameterPin m_OutParameters[7];
    ZMBEHAVIORFCT m_Function;
    ZMBEHAVIORFCT m_Callback;
    ZMDWORD m_BehaviorFlags;
};

// What every declaration of a library shares.
struct QuorpLibrary {
    ZMGUID m_AuthorGuid;
    const char *m_Author;
    ZMDWORD m_DeclarationVersion;
    // The manager every block needs, or null.
    const ZMGUID *m_NeededManager;
    // Given to output parameters, or null for none.
    const char *m_OutputDefault;
};

// A building-block record: type 4, version 1, no extension, no functions.
void QuorpFillRecord(ZMPluginInfo &oInfo, const QuorpLibrary &iLibrary, const QuorpBlock &iBlock);
void QuorpDeclare(XObjectDeclarationArray *oDeclarations, const QuorpLibrary &iLibrary,
                  const QuorpBlock &iBlock, ZMPROTOTYPECREATIONFCT iCreate);
ZMERROR QuorpBuildPrototype(const QuorpLibrary &iLibrary, const QuorpBlock &iBlock,
                            ZMBehaviorPrototype **oPrototype);

// One creation function per row of a library's table.
template <const QuorpLibrary *Library, const QuorpBlock *Blocks, size_t N>
ZMERROR QuorpCreatePrototype(ZMBehaviorPrototype **oPrototype) {
    return QuorpBuildPrototype(*Library, Blocks[N], oPrototype);
}

template <const QuorpLibrary *Library, const QuorpBlock *Blocks, size_t... N>
constexpr std::array<ZMPROTOTYPECREATIONFCT, sizeof...(N)> QuorpPrototypeCreators(std::index_sequence<N...>) {
    return {QuorpCreatePrototype<Library, Blocks, N>...};
}

// The text of the input parameter at the position (its real source's,
// through the type's text conversion) appended to the text; nothing for a
// missing parameter or an empty conversion.
void ReadInputParameterText(ZMBehavior *iBehavior, int iPosition, XString &ioText);
