// "Create String" builds a text from its element parameters, each formatted
// by the format held in its local. The formats come from the composition:
// one is used only when it holds exactly one conversion that suits its
// element, without argument positions, '*' widths or '%n'; any other falls
// back to the element type's default.

#include "blocks/logics/Logics_internal.h"
#include "blocks/logics/ValueBlocks_internal.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"

#include "engine/core/ZMUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Logics {

namespace {

// The same numbers index inputs and outputs, so they must follow the order of both pin lists in
// the prototype.
enum Pins { kCreate, kAddLine, kClear };
// Also the index into the tables of defaults, endings, conversions and flags below; a new class
// needs an entry in each.
enum ElementClass { kIntegerElement, kFloatElement, kTextElement };
// The built text is kept to the length an engine string holds.
constexpr size_t kLongestText = 65534;
// Width and precision beyond two digits are refused.
constexpr int kLongestNumber = 2;
// The locals show as settings.
constexpr ZMDWORD kFormatFlags = ZM_PARAMETEROUT_SETTINGS;

// Types other than integer and float count as text and are formatted from their string form.
ElementClass ClassOf(ZMParameterIn *iElement) {
    const ZMGUID type = iElement->GetGUID();
    if (type == GUID_INT)
        return kIntegerElement;
    return type == GUID_FLOAT ? kFloatElement : kTextElement;
}

const char *DefaultFormat(ElementClass iClass) {
    static const char *const kDefaults[] = {"%d", "%g", "%s"};
    return kDefaults[iClass];
}

// The last-character rule the editors keep.
bool SuitsByLastCharacter(const std::string &iFormat, ElementClass iClass) {
    // Looks at the last character alone: "%d px" stays because it ends in x, while "%d cm" is
    // replaced by the default on the next edit. ReadConversion applies the stricter test when the
    // text is built.
    static const char *const kEndings[] = {"doxu", "gf", "s"};
    return !iFormat.empty() && std::strchr(kEndings[iClass], iFormat.back()) != nullptr;
}

// Moves past the whole run of digits even when it is too long. No digits at all is accepted, since
// width and precision are optional.
bool SkipDigits(const char *&ioCursor) {
    int count = 0;
    while (std::isdigit(static_cast<unsigned char>(*ioCursor))) {
        ++ioCursor;
        ++count;
    }
    return count <= kLongestNumber;
}

// One conversion at the cursor (past its '%'): flags, width, precision and
// a conversion character of the element's class.
bool ReadConversion(const char *&ioCursor, ElementClass iClass) {
    static const char *const kConversions[] = {"doxu", "gfe", "s"};
    static const char *const kFlags[] = {"-+ #0", "-+ #0", "-"};
    // The test for the terminator comes first because strchr also finds the terminating null, and
    // the cursor would then run past the end.
    while (*ioCursor && std::strchr(kFlags[iClass], *ioCursor))
        ++ioCursor;
    if (!SkipDigits(ioCursor))
        return false;
    if (*ioCursor == '.') {
        ++ioCursor;
        if (!SkipDigits(ioCursor))
            return false;
    }
    // Length modifiers are refused here, as in "%ld", because the argument passed is a plain int,
    // double or char pointer. "%08.3f" passes for a float: flag 0, width 8, precision 3,
    // conversion f.
    return *ioCursor && std::strchr(kConversions[iClass], *ioCursor++) != nullptr;
}

// Walks the text and counts conversions, with "%%" passing as a literal percent sign. "%d%%" gives
// one and is accepted, "%d %d" stops at the second, and text without a conversion gives zero and
// is refused.
bool IsSafeFormat(const std::string &iFormat, ElementClass iClass) {
    int conversions = 0;
    for (const char *cursor = iFormat.c_str(); *cursor;) {
        if (*cursor++ != '%')
            continue;
        if (*cursor == '%') {
            ++cursor;
            continue;
        }
        if (!ReadConversion(cursor, iClass) || ++conversions > 1)
            return false;
    }
    return conversions == 1;
}

// printf into a buffer sized by a first count; empty when the piece fails
// or would not fit an engine string.
template <class T> std::string Formatted(const char *iFormat, T iValue) {
    const int length = std::snprintf(nullptr, 0, iFormat, iValue);
    if (length < 0 || size_t(length) > kLongestText)
        return std::string();
    // One more than the count, for the terminator that snprintf writes.
    std::vector<char> buffer(size_t(length) + 1);
    const int written = std::snprintf(buffer.data(), buffer.size(), iFormat, iValue);
    return written == length ? std::string(buffer.data(), size_t(length)) : std::string();
}

// The element must have a real source, which BuildText checks before it comes here.
std::string ElementText(ZMParameterIn *iElement) {
    ZMParameter *source = iElement->GetRealSource();
    const int size = source->GetStringValue(nullptr);
    if (size <= 0)
        return std::string();
    // The spare zero byte and the bounded strnlen end the text properly whether or not the
    // reported size includes a terminator.
    std::vector<char> text(size_t(size) + 1, 0);
    source->GetStringValue(text.data());
    return std::string(text.data(), strnlen(text.data(), size_t(size)));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string FormatElement(ZMBehavior *iBlock, int iPosition, ZMParameterIn *iElement) {
    // Elements start at input 1 and formats at local 0, hence the shift by one. The string must
    // outlive the switch below, since format may point into it.
    const std::string given = ParameterText(iBlock->GetLocalParameter(iPosition - 1)).value_or("");
    if (given.empty())
        return ElementText(iElement);
    const ElementClass type = ClassOf(iElement);
    // A text takes a format only when it ends in its conversion.
    const bool usable = IsSafeFormat(given, type) && (type != kTextElement || given.back() == 's');
    const char *format = usable ? given.c_str() : DefaultFormat(type);
    switch (type) {
    case kIntegerElement:
        return Formatted(format, ReadInput<int>(iBlock, iPosition, 0));
    case kFloatElement:
        // A variadic call passes floating-point values as double, so T is made double to match the
        // f, g and e conversions.
        return Formatted(format, double(ReadInput<float>(iBlock, iPosition, 0.0f)));
    default:
        return Formatted(format, ElementText(iElement).c_str());
    }
}
#pragma GCC diagnostic pop

// The elements that have a source, each after the delimiter but the first.
std::string BuildText(ZMBehavior *iBlock) {
    const std::string delimiter = InputText(iBlock, 0).value_or("");
    std::string text;
    bool first = true;
    for (int i = 1; i < iBlock->GetInputParameterCount(); ++i) {
        ZMParameterIn *element = iBlock->GetInputParameter(i);
        if (!element || !element->GetRealSource())
            continue;
        // An element without a source adds no delimiter, but one with empty text does. With ", "
        // as delimiter, sourced elements "a", "" and "c" give "a, , c".
        const std::string piece = (first ? std::string() : delimiter) + FormatElement(iBlock, i, element);
        first = false;
        // A piece that would pass the limit is left out whole, delimiter included; a shorter one
        // after it can still be added.
        if (text.size() + piece.size() <= kLongestText)
            text += piece;
    }
    return text;
}

constexpr ZMDWORD kCreateOutFirstVersion = 0x00020000;

int CreateStringBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // Blocks below this version activate the Create output on each run, whichever input started
    // it.
    if (block->GetVersion() < kCreateOutFirstVersion)
        block->ActivateOutput(kCreate);
    // Clear comes before the other inputs, so Clear together with Add Line starts a fresh text
    // instead of extending the old one.
    if (TakeInput(block, kClear)) {
        block->ActivateOutput(kClear);
        WriteOutputText(block, 0, std::string());
        if (!block->IsInputActive(kCreate) && !block->IsInputActive(kAddLine))
            return ZMBR_OK;
    }
    const std::string built = BuildText(block);
    // Create takes precedence: when both inputs are active, the Add Line branch is not entered in
    // this run.
    if (TakeInput(block, kCreate)) {
        block->ActivateOutput(kCreate);
        WriteOutputText(block, 0, built);
    } else if (TakeInput(block, kAddLine)) {
        block->ActivateOutput(kAddLine);
        const std::string current = ParameterText(block->GetOutputParameter(0)).value_or("");
        // The first line goes in without a newline before it: "a" on an empty text gives "a", and
        // "b" after that gives "a\nb". With no element inputs the newline is added even to an
        // empty text.
        const bool alone = current.empty() && block->GetInputParameterCount() > 1;
        WriteOutputText(block, 0, alone ? built : current + "\n" + built);
    }
    return ZMBR_OK;
}

// Pairs local i with element input i + 1 by position: creates missing locals, replaces formats
// that do not suit the element's type, then removes surplus locals from the end.
void KeepFormatsInStep(ZMBehavior *iBlock) {
    const int elements = iBlock->GetInputParameterCount() - 1;
    for (int i = 0; i < elements; ++i) {
        ZMParameterIn *element = iBlock->GetInputParameter(i + 1);
        const ElementClass type = ClassOf(element);
        ZMParameterLocal *format = iBlock->GetLocalParameter(i);
        if (!format) {
            format = iBlock->CreateLocalParameter(element->GetName(), GUID_STRING);
            if (!format)
                return;
            format->ModifyObjectFlags(kFormatFlags, 0);
        }
        if (!SuitsByLastCharacter(ParameterText(format).value_or(""), type)) {
            const char *fallback = DefaultFormat(type);
            // The size includes the terminator, so "%d" is stored as 3 bytes.
            format->SetValue(fallback, int(std::strlen(fallback) + 1));
        }
    }
    // Without any input elements is -1, and the max with 0 lets the loop end once no locals are
    // left.
    while (iBlock->GetLocalParameterCount() > std::max(elements, 0))
        ZMDestroyObject(iBlock->RemoveLocalParameter(iBlock->GetLocalParameterCount() - 1));
}

int CreateStringCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_LOAD:
        // Sets the settings flag again on the locals a loaded block already has; KeepFormatsInStep
        // sets it on those it creates.
        for (int i = 0; i < block->GetLocalParameterCount(); ++i)
            block->GetLocalParameter(i)->ModifyObjectFlags(kFormatFlags, 0);
        break;
    case ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED:
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        KeepFormatsInStep(block);
        break;
    default:
        break;
    }
    return ZMBR_OK;
}

// Messages 11 (load), 12 and 13 (edited).
constexpr ZMDWORD kCreateStringMessages = 0x200 | 0x400 | 0x800;

} // namespace

ZMERROR CreateCreateStringPrototype(ZMBehaviorPrototype **oPrototype) {
    // Delimiter takes input 0, which is why the element loops start at 1, and Text is the output 0
    // that the behavior reads back for Add Line.
    return MakePrototype({"Create String",
                          {"Create", "Add Line", "Clear"},
                          {"Create Out", "Add Line Out", "Clear Out"},
                          {{kInput, "Delimiter", GUID_STRING}, {kOutput, "Text", GUID_STRING}},
                          0x40000200,
                          CreateStringBehavior,
                          CreateStringCallback,
                          kCreateStringMessages},
                         oPrototype);
}

} // namespace Logics
