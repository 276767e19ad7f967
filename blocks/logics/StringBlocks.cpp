// The string blocks that read, cut and split texts: "Reverse String",
// "Load String", "Get SubString" and "Scan String".

#include "blocks/logics/Logics_internal.h"
#include "blocks/logics/ValueBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPathManager.h"
#include "foundation/files/YxFile.h"
#include "foundation/files/YxSubFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Logics {

namespace {

// The text of the parameter that feeds "String", reversed where it lies.
int ReverseStringBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZMParameterIn *input = block->GetInputParameter(0);
    ZMParameter *source = input ? input->GetRealSource() : nullptr;
    // Asks for the source's own bytes, so whatever else reads that source sees the reversed text,
    // and a second activation turns it back.
    char *text = source ? static_cast<char *>(source->GetWriteDataPtr()) : nullptr;
    if (text && source->GetDataSize() > 0)
        std::reverse(text, text + strnlen(text, size_t(source->GetDataSize())));
    // Fires even when there was no text to reverse.
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "Load String".
constexpr int kDataPaths = 1;
// An archive's index may claim any size: an entry beyond this is refused
// rather than allocated.
constexpr int kLargestArchiveText = 16 * 1024 * 1024;

// A text read as text: line ends lose their carriage return.
std::string AsText(const char *iBytes, size_t iCount) {
    std::string text;
    text.reserve(iCount);
    // Only a carriage return right before a line feed is dropped; a lone one stays, as does one
    // that is the last byte. The bound is tested first so that the look ahead never leaves the
    // text.
    for (size_t i = 0; i < iCount; ++i)
        if (!(iBytes[i] == '\r' && i + 1 < iCount && iBytes[i + 1] == '\n'))
            text.push_back(iBytes[i]);
    return text;
}

// Up to the first zero byte, as a C text ends.
std::string UpToZero(const std::vector<char> &iBytes, int iCount) {
    // The count bounds the search, so the bytes need no terminator within it, but it must not
    // exceed the vector's size.
    return std::string(iBytes.data(), strnlen(iBytes.data(), size_t(iCount)));
}

// Fails only when the file cannot be opened: an empty file gives an empty text and counts as read.
// On failure oText is left alone.
bool ReadTextFile(const char *iName, std::string &oText) {
    YxFile file;
    if (!file.Open(iName, YXFILE_TEXTREAD))
        return false;
    const int size = file.Size();
    // The extra zero byte terminates the text and keeps the vector from being empty when the size
    // is 0 or negative.
    std::vector<char> bytes(size_t(std::max(size, 0)) + 1, 0);
    const int read = size > 0 ? file.Read(bytes.data(), size) : 0;
    const std::string text = UpToZero(bytes, read);
    oText = AsText(text.data(), text.size());
    return true;
}

// Unlike ReadTextFile, this leaves the line ends as they are stored.
bool ReadArchiveText(ZMPathManager *iPaths, const char *iName, std::string &oText) {
    YxSubFile entry;
    if (!iPaths->OpenArchiveFile(iName, &entry))
        return false;
    const int size = entry.Size();
    // Checked before the allocation, since the size comes from the archive. An entry of exactly
    // 16777216 bytes is still accepted.
    if (size < 0 || size > kLargestArchiveText)
        return false;
    std::vector<char> bytes(size_t(size) + 1, 0);
    const int read = entry.Read(bytes.data(), size);
    // Turns a negative read result into an empty text and keeps the count within the buffer.
    oText = UpToZero(bytes, std::clamp(read, 0, size));
    return true;
}

// Fires "Out" after a successful read and "File Error" otherwise. On an error the "String" output
// keeps its former value.
int LoadStringBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    block->ActivateInput(0, FALSE);
    ZMPathManager *paths = iContext.Context->GetPathManager();
    const std::optional<std::string> given = InputText(block, 0);
    if (!paths || !given) {
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    XString name(given->c_str());
    paths->ResolveFileName(name, kDataPaths);
    std::string text;
    // A plain file is tried first; the archive is opened only if that fails and the name is an
    // archive path.
    const bool read = ReadTextFile(name.CStr(), text) ||
                      (paths->IsArchivePath(name.CStr()) && ReadArchiveText(paths, name.CStr(), text));
    if (!read) {
        block->ActivateOutput(1);
        return ZMBR_OK;
    }
    WriteOutputText(block, 0, text);
    block->ActivateOutput(0);
    return ZMBR_OK;
}

// "Get SubString": start and count from the composition, worked out wide so
// that no sum of them wraps.
std::string SubString(const std::string &iText, int64_t iStart, int64_t iCount) {
    const int64_t length = int64_t(iText.size());
    // A count of 0 means up to the end, and one running past the end is cut: for "abcdef", start 4
    // and count 5 give "ef".
    if (iCount == 0 || iStart + iCount > length)
        iCount = length - iStart;
    // Places before the text use up the count: for "abcdef", start -2 and count 5 give "abc". This
    // must follow the test for 0, or start -2 with count 2 would shrink to 0 and be taken as the
    // whole text instead of nothing.
    if (iStart < 0) {
        iCount += iStart;
        iStart = 0;
    }
    // Also catches negative counts. A start beyond the length would make substr throw.
    if (iCount <= 0 || iStart >= length)
        return std::string();
    return iText.substr(size_t(iStart), size_t(iCount));
}

int GetSubStringBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Runs before the text is looked up, so it happens even without one; "SubString" is then not
    // written.
    PassOn(block);
    const std::optional<std::string> text = InputText(block, 0);
    if (!text)
        return ZMBR_OK;
    const int start = ReadInput<int>(block, 1, 1);
    const int count = ReadInput<int>(block, 2, 0);
    WriteOutputText(block, 0, SubString(*text, start, count));
    return ZMBR_OK;
}

// "Scan String": element k goes to output parameter k, after "Elements Found".
int ScanStringBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    PassOn(block);
    const std::optional<std::string> text = InputText(block, 0);
    if (!text)
        return ZMBR_OK;
    const std::string given = InputText(block, 1).value_or("");
    // An empty delimiter becomes one space. Searching for an empty string would succeed at once
    // every time, and the scan would never move forward.
    const std::string delimiter = given.empty() ? std::string(1, ' ') : given;
    int found = 0;
    size_t from = 0;
    // A position equal to the size is allowed: it occurs when the text ends with a delimiter, and
    // the pass then finds no element and stops.
    while (from <= text->size()) {
        size_t at = text->find(delimiter, from);
        const bool last = at == std::string::npos;
        if (last)
            at = text->size();
        // Empty elements are skipped and take no output: "a,,b" split at "," gives "a" and "b",
        // with 2 found.
        if (at > from) {
            ZMParameterOut *output = block->GetOutputParameter(found + 1);
            if (!output)
                return ZMBR_OK;
            output->SetStringValue(text->substr(from, at - from).c_str());
            ++found;
        }
        if (last)
            break;
        // The delimiter is matched as a whole, not as a set of characters: ", " splits "a, b,c"
        // into "a" and "b,c".
        from = at + delimiter.size();
    }
    // Element outputs past this count are not cleared and may hold texts from an earlier scan.
    WriteOutput<int>(block, 0, found);
    return ZMBR_OK;
}

} // namespace

// Has no output parameter, because the result is left in the parameter feeding "String".
ZMERROR CreateReverseStringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype(
        {"Reverse String", {"In"}, {"Out"}, {{kInput, "String", GUID_STRING}}, 0, ReverseStringBehavior},
        oPrototype);
}

// "File Error" must stay output 1, the number LoadStringBehavior fires on failure.
ZMERROR CreateLoadStringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Load String",
                          {"In"},
                          {"Out", "File Error"},
                          {{kInput, "File", GUID_STRING}, {kOutput, "String", GUID_STRING}},
                          0,
                          LoadStringBehavior},
                         oPrototype);
}

ZMERROR CreateGetSubStringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Get SubString",
                          {"In"},
                          {"Out"},
                          {{kInput, "String", GUID_STRING},
                           {kInput, "Start", GUID_INT, "0"},
                           {kInput, "Length", GUID_INT, "1"},
                           {kOutput, "SubString", GUID_STRING}},
                          0,
                          GetSubStringBehavior},
                         oPrototype);
}

// Declares only the count; elements go to whatever output parameters the block has after it.
ZMERROR CreateScanStringPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Scan String",
                          {"In"},
                          {"Out"},
                          {{kInput, "Text", GUID_STRING},
                           {kInput, "Delimiter", GUID_STRING},
                           {kOutput, "Elements Found", GUID_INT}},
                          0x00000400,
                          ScanStringBehavior},
                         oPrototype);
}

} // namespace Logics
