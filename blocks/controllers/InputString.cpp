// "Input String": while on, edits a text with a caret from the frame's key
// presses, on one line or several, bounded by "Max Size", and reports it on
// "String". The edit buffer keeps the caret as the character 8 at its place.

#include "blocks/controllers/ControllersLibrary.h"
#include "blocks/controllers/Controllers_internal.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "foundation/system/YxOperatingSystem.h"
#include "plugins/managers/InputManager.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Controllers {

namespace {

// On and Off number both the inputs and the outputs; position 2 exists only as an output.
enum Pins { kOn, kOff, kUpdated = 2 };
enum Inputs { kResetString, kEndKey };
enum Outputs { kString, kKey };
// Must follow the order of the settings and then the locals in the prototype below, as these are
// the positions passed to the parameter calls.
enum Locals { kMaxSize, kRepetition, kMultiline, kDisabledSections, kUseCaret, kCaret, kBuffer, kStarted };

constexpr char kCaretCharacter = 8;
constexpr char kLineFeed = 10;
constexpr char kEscape = 27;
// Serves only when the "Max Size" local cannot be read; the prototype itself declares 512.
constexpr int kDefaultMaxSize = 32;
// The buffer holds the text, the caret and the terminator in a size that
// must stay below 0x10000.
constexpr int kLargestMaxSize = 0xFFFD;
constexpr int kKeyPress = 1;
// These two bits match the values of the "Keyboard Section" type that the library registers.
constexpr ZMDWORD kNumPad = 1;
constexpr ZMDWORD kArrows = 2;

enum ScanCode : ZMDWORD {
    kBackspace = 0x0E,
    kReturn = 0x1C,
    kKeypadEnter = 0x9C,
    kDelete = 0xD3,
    kLeft = 0xCB,
    kRight = 0xCD,
    kHome = 0xC7,
    kEnd = 0xCF,
    kPageUp = 0xC9,
    kPageDown = 0xD1,
};

struct KeypadKey {
    ZMDWORD code;
    char character;
};
// Keypad keys give these characters whatever the keyboard state, because ApplyKey searches this
// table before it converts a scan code.
const KeypadKey kKeypad[] = {{0x52, '0'}, {0x4F, '1'}, {0x50, '2'}, {0x51, '3'}, {0x4B, '4'}, {0x4C, '5'},
                             {0x4D, '6'}, {0x47, '7'}, {0x48, '8'}, {0x49, '9'}, {0x37, '*'}, {0x4A, '-'},
                             {0x4E, '+'}, {0x53, '.'}, {0x8D, '='}, {0xB3, ','}, {0xB5, '/'}};

// The text and where the caret stands in it; `max` characters at most.
struct Edit {
    std::string text;
    // Between 0 and the length, but on the last character at most once the text is full, so it
    // stays below `max`. Each editing method relies on this and keeps it.
    int caret = 0;
    int max = kDefaultMaxSize;
    bool multiline = false;

    int Length() const { return int(text.size()); }
    bool Full() const { return Length() >= max; }
    // The full text with the caret on its last character, where typing replaces instead of
    // inserting: "abcd" with a size of 4 and the caret at 3.
    bool BeforeLast() const { return Full() && caret == Length() - 1; }
    std::string WithCaret() const {
        std::string buffer = text;
        buffer.insert(buffer.begin() + caret, kCaretCharacter);
        return buffer;
    }

    void Backspace() {
        if (caret < 1)
            return;
        // The caret cannot pass the last character of a full text, so here that character is the
        // one removed: "abcd" at 3 becomes "abc" with the caret still at 3, now the end. Elsewhere
        // the character before the caret goes: "abc" at 2 becomes "ac" at 1.
        if (BeforeLast()) {
            text.pop_back();
            return;
        }
        text.erase(--caret, 1);
    }
    void Delete() {
        if (BeforeLast())
            text.pop_back();
        else if (caret < Length())
            text.erase(caret, 1);
    }
    // The second test stops the caret at `max` - 1: with a size of 4 it may move from 2 to 3 but
    // not on to 4.
    void Right() {
        if (caret < Length() && caret + 1 < max)
            ++caret;
    }
    void ToEnd() {
        if (caret < Length())
            caret = Full() ? Length() - 1 : Length();
    }
    void Home() {
        if (caret == 0 || text[caret - 1] == kLineFeed)
            return;
        // Searching back from the character before the caret finds the feed that opens the current
        // line: in "ab", feed, "cd" with the caret at 4, the feed is at 2 and the caret goes to 3.
        // On one line it goes to 0.
        const size_t feed = multiline ? text.rfind(kLineFeed, caret - 1) : std::string::npos;
        caret = feed == std::string::npos ? 0 : int(feed) + 1;
    }
    // The caret stops at the feed that closes the line, not after it, and stays put if it is
    // already there. The last line has no such feed and ends with the text.
    void End() {
        const size_t feed = multiline ? text.find(kLineFeed, caret) : std::string::npos;
        if (feed == std::string::npos)
            ToEnd();
        else
            caret = int(feed);
    }
    void Insert(char iCharacter) {
        // Typing at the end of a full text overwrites its last character and leaves the caret
        // there: "abcd" and "e" give "abce". A line feed is dropped, here and in the next case.
        if (BeforeLast()) {
            if (iCharacter != kLineFeed)
                text.back() = iCharacter;
            return;
        }
        // The character that fills the text is appended without moving the caret, which then
        // stands on it: "abc" at 3 with a size of 4 becomes "abcd", still at 3. Moving it would
        // put it at `max`.
        if (Length() + 1 == max && caret == Length()) {
            if (iCharacter != kLineFeed)
                text.push_back(iCharacter);
            return;
        }
        // Inserting further forward in a full text pushes out its last character: "abcd" at 1 with
        // "x" becomes "axbc" with the caret at 2.
        if (Full())
            text.pop_back();
        text.insert(text.begin() + caret++, iCharacter);
    }
};

int MaxSize(ZMBehavior *iBlock) {
    // The lower bound of 1 keeps `max` - 1 a valid caret position.
    return std::clamp(ReadLocal(iBlock, kMaxSize, kDefaultMaxSize), 1, kLargestMaxSize);
}

// The edit of the block's buffer: the caret where it stands, the text
// without it, both kept within the size.
Edit ReadEdit(ZMBehavior *iBlock) {
    Edit edit;
    edit.max = MaxSize(iBlock);
    edit.multiline = ReadLocal<BOOL>(iBlock, kMultiline, FALSE) != FALSE;
    ZMParameterLocal *local = iBlock->GetLocalParameter(kBuffer);
    const auto *bytes = static_cast<const char *>(iBlock->GetLocalParameterReadDataPtr(kBuffer));
    // The length is bounded by the local's data size, so a buffer without a terminator is not read
    // past its end.
    const std::string stored = local && bytes ? std::string(bytes, strnlen(bytes, local->GetDataSize())) : "";
    // The marker's index is also the caret's place in the bare text, as only text precedes it:
    // "ab", marker, "cd" gives caret 2 in "abcd". Of several markers the first counts and all are
    // removed; with none, the caret goes to the end.
    const size_t caret = stored.find(kCaretCharacter);
    for (char c : stored)
        if (c != kCaretCharacter)
            edit.text.push_back(c);
    edit.caret = caret == std::string::npos ? edit.Length() : int(caret);
    if (edit.Length() > edit.max) {
        edit.text.resize(edit.max);
        edit.caret = edit.max - 1;
    }
    // Restores the caret rule for a text that fills the size exactly: "abcd" without a marker and
    // with a size of 4 gives caret 4, brought back to 3.
    edit.caret = std::min(edit.caret, edit.Full() ? edit.Length() - 1 : edit.Length());
    return edit;
}

void SetString(ZMBehavior *iBlock, const std::string &iText) {
    iBlock->SetOutputParameterValue(kString, iText.c_str(), int(iText.size() + 1));
}

// ReadEdit recovers the caret from the marker in the buffer, not from the separate caret local, so
// the marker must be written each time.
void StoreEdit(ZMBehavior *iBlock, const Edit &iEdit) {
    const std::string buffer = iEdit.WithCaret();
    iBlock->SetLocalParameterValue(kBuffer, buffer.c_str(), int(buffer.size() + 1));
    WriteLocal(iBlock, kCaret, iEdit.caret);
}

// While editing, the caret shows in "String" when asked.
void ShowEdit(ZMBehavior *iBlock, const Edit &iEdit) {
    StoreEdit(iBlock, iEdit);
    SetString(iBlock, ReadLocal<BOOL>(iBlock, kUseCaret, FALSE) ? iEdit.WithCaret() : iEdit.text);
}

// The settings' step: "End Key" serves only several lines, and a text
// longer than the size keeps its first characters.
void ApplySettings(ZMBehavior *iBlock) {
    iBlock->EnableInputParameter(kEndKey, ReadLocal<BOOL>(iBlock, kMultiline, FALSE));
    // Reading cuts the text to the current size and storing writes the result back: "abcdef" with
    // a size of 4 is kept as "abcd" with the caret at 3.
    Edit edit = ReadEdit(iBlock);
    StoreEdit(iBlock, edit);
}

int InputStringCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_RESET:
    case ZMBEHAVIOR_CALLBACK_LOAD: {
        WriteLocal<BOOL>(block, kStarted, FALSE);
        ApplySettings(block);
        // The empty edit replaces what ApplySettings has just stored, so no text survives a
        // creation, reset or load. Its default size does not matter, since ReadEdit takes the size
        // from the setting each time.
        Edit empty;
        StoreEdit(block, empty);
        return ZMBR_OK;
    }
    // Unlike the cases above, this leaves the started mark and the text alone, so a change of
    // settings does not end the editing.
    case ZMBEHAVIOR_CALLBACK_SETTINGSEDITED:
        ApplySettings(block);
        return ZMBR_OK;
    default:
        return ZMBR_OK;
    }
}

// "Reset String" without any caret character, removed in the source too.
std::string ResetText(ZMBehavior *iBlock) {
    auto *source = static_cast<char *>(iBlock->GetInputParameterReadDataPtr(kResetString));
    if (!source)
        return "";
    // Removal only shortens the text, so it is compacted within its own bytes and terminated again
    // before being copied into the result.
    char *kept = std::remove(source, source + std::strlen(source), kCaretCharacter);
    *kept = 0;
    return source;
}

int Start(ZMBehavior *iBlock, InputManager *iInput) {
    WriteLocal<BOOL>(iBlock, kStarted, TRUE);
    iInput->EnableKeyboardRepetition(ReadLocal<BOOL>(iBlock, kRepetition, TRUE));
    iBlock->ActivateInput(kOn, FALSE);
    // Only the size and the line mode are used from this read; the earlier text and caret are
    // replaced by the reset text and its end.
    Edit edit = ReadEdit(iBlock);
    edit.text = ResetText(iBlock);
    edit.caret = edit.Length();
    // Equality is included because a text that just fills the size also needs its caret moved back
    // onto the last character.
    if (edit.Length() >= edit.max) {
        edit.text.resize(edit.max);
        edit.caret = edit.max - 1;
    }
    ShowEdit(iBlock, edit);
    iBlock->ActivateOutput(kOn);
    return ZMBR_ACTIVATENEXTFRAME;
}

int Stop(ZMBehavior *iBlock, InputManager *iInput) {
    if (ReadLocal<BOOL>(iBlock, kRepetition, TRUE))
        iInput->EnableKeyboardRepetition(FALSE);
    // Writes the text without the caret, which "String" may have been showing. A block that was
    // never started leaves "String" as it is.
    if (ReadLocal<BOOL>(iBlock, kStarted, FALSE)) {
        SetString(iBlock, ReadEdit(iBlock).text);
        WriteLocal<BOOL>(iBlock, kStarted, FALSE);
    }
    iBlock->ActivateInput(kOff, FALSE);
    iBlock->ActivateOutput(kOff);
    return ZMBR_OK;
}

// On several lines only a nonzero "End Key" ends the editing, and Return is left to insert a feed.
// On one line both Enter keys end it, even with the number pad disabled, as this test comes before
// ApplyKey.
bool IsEnd(ZMDWORD iKey, const Edit &iEdit, ZMDWORD iEndKey) {
    if (iEdit.multiline)
        return iEndKey != 0 && iKey == iEndKey;
    return iKey == kReturn || iKey == kKeypadEnter;
}

// Applies the key; whether it was one the block handles.
bool ApplyKey(Edit &ioEdit, ZMDWORD iKey, ZMDWORD iDisabled, const uint8_t *iKeyStates) {
    const bool arrows = !(iDisabled & kArrows);
    const bool numPad = !(iDisabled & kNumPad);
    switch (iKey) {
    case kBackspace:
        ioEdit.Backspace();
        return true;
    case kDelete:
        ioEdit.Delete();
        return true;
    // Reached only on several lines, since IsEnd has already taken this key on one line.
    case kReturn:
        ioEdit.Insert(kLineFeed);
        return true;
    case kKeypadEnter:
        if (numPad)
            ioEdit.Insert(kLineFeed);
        return numPad;
    case kLeft:
    case kRight:
    case kHome:
    case kEnd:
    case kPageUp:
    case kPageDown:
        if (!arrows)
            return false;
        if (iKey == kLeft && ioEdit.caret > 0)
            --ioEdit.caret;
        else if (iKey == kRight)
            ioEdit.Right();
        else if (iKey == kHome)
            ioEdit.Home();
        else if (iKey == kEnd)
            ioEdit.End();
        else if (iKey == kPageUp)
            ioEdit.caret = 0;
        else if (iKey == kPageDown)
            ioEdit.ToEnd();
        return true;
    default:
        break;
    }
    for (const KeypadKey &key : kKeypad)
        if (key.code == iKey) {
            if (numPad)
                ioEdit.Insert(key.character);
            // A disabled pad key stops here, so it does not reach the conversion below and type
            // its character after all.
            return numPad;
        }
    const char character = YxScanCodeToAscii(iKey, iKeyStates);
    // Keys that give no character, and Escape, leave the text alone.
    if (character == 0 || character == kEscape)
        return false;
    ioEdit.Insert(character);
    return true;
}

int EditFromKeys(ZMBehavior *iBlock, InputManager *iInput) {
    Edit edit = ReadEdit(iBlock);
    const ZMDWORD endKey = edit.multiline ? ReadInput<ZMDWORD>(iBlock, kEndKey, 0) : 0;
    const ZMDWORD disabled = ReadLocal<ZMDWORD>(iBlock, kDisabledSections, 0);
    bool changed = false;
    for (int i = 0; i < iInput->GetNumberOfKeyInBuffer(); ++i) {
        ZMDWORD key = 0;
        if (iInput->GetKeyFromBuffer(i, key) != kKeyPress)
            continue;
        // Written before the end test, so "Key" reports the ending key too. With several presses
        // in a frame, the last one handled remains.
        WriteOutput(iBlock, kKey, key);
        // Ending drops the remaining keys of the frame but keeps the edits made by earlier ones,
        // and does not ask for another frame.
        if (IsEnd(key, edit, endKey)) {
            SetString(iBlock, edit.text);
            StoreEdit(iBlock, edit);
            iBlock->ActivateOutput(kOff);
            return ZMBR_OK;
        }
        changed |= ApplyKey(edit, key, disabled, iInput->GetKeyboardStateArray());
    }
    // Several keys in one frame give a single update and one activation of "Updated String".
    if (changed) {
        ShowEdit(iBlock, edit);
        iBlock->ActivateOutput(kUpdated);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

} // namespace

ZMObjectDeclaration *InputStringDeclaration() {
    return DeclareBlock("Input String", "Controllers/Keyboard", ZMGUID(0x693E7E4B, 0x100104C4),
                        "Captures text entered by user.", CreateInputStringPrototype);
}

ZMERROR CreateInputStringPrototype(ZMBehaviorPrototype **oPrototype) {
    // The order of these lists fixes the positions in the enumerations above, so an entry added or
    // moved here needs the same change there.
    return MakePrototype({"Input String",
                          {"On", "Off"},
                          {"On", "Off", "Updated String"},
                          {{kInput, "Reset String", GUID_STRING},
                           {kInput, "End Key", GUID_KEY},
                           {kOutput, "String", GUID_STRING},
                           {kOutput, "Key", GUID_KEY},
                           {kSetting, "Max Size", GUID_INT, "512"},
                           {kSetting, "Keyboard Repetition", GUID_BOOL, "TRUE"},
                           {kSetting, "Multiline", GUID_BOOL, "FALSE"},
                           {kSetting, "Disable Keyboard Section", ZM_KEYBOARDSECTION_GUID, "0"},
                           {kSetting, "Use Caret", GUID_BOOL, "FALSE"},
                           {kLocal, nullptr, GUID_INT, "0"},
                           {kLocal, nullptr, GUID_STRING},
                           {kLocal, nullptr, GUID_BOOL, "FALSE"}},
                          0,
                          InputStringBehavior,
                          InputStringCallback},
                         oPrototype);
}

int InputStringBehavior(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    InputManager *input = FindInputManager(iContext);
    if (!input)
        return kNoInputManager;
    // Off is tested first, so it wins when both inputs are active. With neither, the block is in a
    // later frame of its editing and reads the keys.
    if (block->IsInputActive(kOff))
        return Stop(block, input);
    if (block->IsInputActive(kOn))
        return Start(block, input);
    return EditFromKeys(block, input);
}

} // namespace Controllers
