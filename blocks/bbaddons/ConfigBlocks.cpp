// "Write Config" and "Read Config": text values of the user's configuration
// store, one key per section below the store's root.

#include "blocks/bbaddons/SystemBlocks_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMClassRegistry.h"
#include "foundation/config/YxUserConfigKey.h"

#include <cstring>
#include <string>

namespace BBAddons {

namespace {

// Moves text between block parameters and a section of the user's configuration store. Each
// declaration names a prototype creator, and each prototype names the function that runs the
// block. Both run functions open the section given by the first input and use the second input as
// the entry within it. Writing first turns whatever feeds Data into text, while reading chooses
// one of two outputs by its success. The enum values are input positions, so they must follow the
// parameter order in the prototypes; Read Config has no third input, as its Data is output
// parameter 0.
enum { kSection, kEntry, kData };
// The registry's access masks and its success status.
constexpr DWORD kQueryValue = 1;
constexpr DWORD kSetValue = 2;
constexpr long kStoreOk = 0;
// Output positions of Read Config, in the order its prototype lists them.
enum { kOut, kEntryNotPresent };

// Gives the input's own characters, not a copy, so the caller must not free them. A missing value
// becomes an empty string, which spares the callers a null check.
const char *Text(ZMBehavior *iBlock, int iPosition) {
    const auto *text = static_cast<const char *>(iBlock->GetInputParameterReadDataPtr(iPosition));
    return text ? text : "";
}

// The text of whatever feeds the parameter, of any length: "" when nothing does.
std::string SourceText(ZMParameterIn *iParameter) {
    // Data is declared as an integer, but the text is asked of the parameter at the far end of the
    // link, so it follows that parameter's own type.
    ZMParameter *source = iParameter ? iParameter->GetRealSource() : nullptr;
    // The first call, with a null buffer, only asks for the size; the second one below fills a
    // string of that size.
    const int size = source ? source->GetStringValue(nullptr) : 0;
    if (size <= 0)
        return {};
    std::string text(size_t(size), '\0');
    source->GetStringValue(text.data());
    // Cuts the string at the first null character. If the reported size counts the terminator,
    // "John" arrives as 5 characters and leaves as 4.
    text.resize(std::strlen(text.c_str()));
    return text;
}

ZMERROR CreateWriteConfigPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Write Config",
                          {"In"},
                          {"Out"},
                          {{kInput, "Section", GUID_STRING, "MyGame\\HighScores"},
                           {kInput, "Entry", GUID_STRING, "John"},
                           {kInput, "Data", GUID_INT}},
                          0,
                          ZMWriteConfig},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

ZMERROR CreateReadConfigPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Read Config",
                          {"In"},
                          {"Out", "Entry Not Present"},
                          {{kInput, "Section", GUID_STRING, "MyGame\\HighScores"},
                           {kInput, "Entry", GUID_STRING, "John"},
                           {kOutput, "Data", GUID_INT}},
                          0x400,
                          ZMReadConfig},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace

ZMObjectDeclaration *WriteConfigDeclaration() {
    return DeclareBlock({"Write Config", ZMGUID(0x4a797d94, 0x21ab5cfa),
                         "Writes a value in the user's configuration.", "Narratives/Config", ZMCID_BEOBJECT,
                         CreateWriteConfigPrototype});
}

ZMObjectDeclaration *ReadConfigDeclaration() {
    return DeclareBlock({"Read Config", ZMGUID(0x4a888d94, 0x21ccccfa),
                         "Reads a value from the user's configuration.", "Narratives/Config", ZMCID_BEOBJECT,
                         CreateReadConfigPrototype});
}

int ZMWriteConfig(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    const std::string data = SourceText(block->GetInputParameter(kData));
    YxUserConfigKey store;
    // The block has a single output, so a section that cannot be opened just means that nothing is
    // written.
    if (store.OpenSection(Text(block, kSection), kSetValue) == kStoreOk)
        store.WriteString(Text(block, kEntry), data.c_str());
    return ZMBR_OK;
}

int ZMReadConfig(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    char value[YxUserConfigKey::READBUFFERSIZE] = {};
    bool read = false;
    {
        // The inner scope destroys the key before the outputs are touched.
        YxUserConfigKey store;
        // The read is attempted only once the section is open. A result of 0 still counts as read;
        // a negative one leads to "Entry Not Present".
        read = store.OpenSection(Text(block, kSection), kQueryValue) == kStoreOk &&
               store.ReadString(Text(block, kEntry), value) >= 0;
    }
    block->ActivateOutput(read ? kOut : kEntryNotPresent);
    // Data is set on both paths, and a failed read passes an empty text instead of whatever the
    // buffer may hold.
    if (ZMParameterOut *data = block->GetOutputParameter(0))
        data->SetStringValue(read ? value : "");
    return ZMBR_OK;
}

} // namespace BBAddons
