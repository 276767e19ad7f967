// "Set Caret Position": the caret character moved inside a text for the
// text blocks to show.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"
#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMBehaviorContext.h"

#include <algorithm>
#include <string>

namespace Interface {

using namespace Blocks;

namespace {

// This code marks the caret inside the text itself, so an 8 already present in the input counts as
// an old caret.
constexpr char kCaret = 8;

} // namespace

ZMObjectDeclaration *SetCaretPositionDeclaration() {
    const BlockRow &row = FindBlockRow("Set Caret Position");
    return DeclareBlock({row.name, row.guid, "Places the caret character inside a text.", row.category,
                         row.compatibleClass, CreateSetCaretPositionPrototype, row.version,
                         row.neededManager});
}

ZMERROR CreateSetCaretPositionPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Set Caret Position",
                          {"In"},
                          {"Out"},
                          {{kInput, "Text", GUID_STRING},
                           {kInput, "Caret Position", GUID_INT},
                           {kOutput, "Text", GUID_STRING}},
                          0,
                          SetCaretPositionBehavior},
                         oPrototype);
}

int SetCaretPositionBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    ZMParameterIn *input = block->GetInputParameter(0);
    // With nothing linked to the text input the block still passes on, but its output keeps its
    // previous value.
    if (!input || !input->GetRealSource())
        return ZMBR_OK;
    const char *read = static_cast<const char *>(block->GetInputParameterReadDataPtr(0));
    std::string text = read ? read : "";
    // Old carets go before the position is tested, so positions count real characters only and a
    // text fed back from the output keeps a single caret.
    std::erase(text, kCaret);
    const int position = ReadInput(block, 1, -1);
    // The end of the text is a valid place: for "abc", 1 puts the caret after "a", 3 appends it,
    // and 4 or the fallback -1 leaves the text without one.
    if (position >= 0 && position <= int(text.size()))
        text.insert(size_t(position), 1, kCaret);
    // The size includes the closing zero: "abc" with a caret is 4 characters, so 5 bytes.
    block->SetOutputParameterValue(0, text.c_str(), int(text.size()) + 1);
    return ZMBR_OK;
}

} // namespace Interface
