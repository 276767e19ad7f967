// "Synchro Recorder" records key presses into a data array of rows (time,
// amplitude, length) until Escape; "Synchro Player" replays such an array as
// impulses at the recorded times.

#include "blocks/bbaddons/SystemBlocks_internal.h"
#include "blocks/common/BlockRecords.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDataArray.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMTimeManager.h"
#include "plugins/managers/InputManager.h"

#include <cstdio>
#include <cstring>

namespace BBAddons {

namespace {

// Cells are addressed by these positions, so they have to match the order in which StartRecording
// inserts the columns named in kColumns.
enum Column { kTime, kAmplitude, kLength };
constexpr const char *kColumns[] = {"Time", "Amplitude", "Length"};

// DirectInput's code of the key that ends a recording.
constexpr ZMDWORD kEscape = 1;
// Input positions of the recorder. kFirstKey stays last because every input from there on is taken
// as a key.
enum { kArrayName, kMin, kMax, kFirstKey };
enum { kOn, kOff };
enum { kEnd, kImpulse };
enum { kAmplitudeOut, kLengthOut };

// Recording state kept between frames. A null array means that no recording has been started, and
// the recorder then stops at once. The times are main clock readings; the rows store them relative
// to start.
struct RecorderRecord {
    ZMDataArray *array = nullptr;
    // Clock of the last recorded frame, which the reset callback uses as the end time of a
    // recording that Escape did not close.
    float lastStep = 0;
    float start = 0;
    float pressTime = 0;
    // Turns the key state read each frame into single press and release events.
    bool noKeyHeld = true;
};

struct PlayerRecord {
    float start = 0;
    int nextRow = 0;
};

// Each block's own record; the local keeps only its address.
template <class Record> BlockRecords<Record> &Records() {
    // The static sits in a template, so each record type has one store of its own, built on first
    // use and shared by all blocks of that type.
    static BlockRecords<Record> records;
    return records;
}

template <class Record> Record *RecordOf(ZMBehavior *iBlock) {
    return Records<Record>().Of(iBlock);
}

// Allocates the block's record on creation and load, frees it on deletion.
template <class Record> bool KeepRecord(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    // The result tells the caller whether the message was used up here: the recorder's callback
    // stops on true, the player's has nothing more to do either way.
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
    case ZMBEHAVIOR_CALLBACK_LOAD:
        Records<Record>().New(block, 0);
        return true;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        Records<Record>().Free(block, 0);
        return true;
    default:
        return false;
    }
}

// 0 for a cell the array does not hold.
float Cell(const ZMDataArray *iArray, int iRow, Column iColumn) {
    float value = 0;
    if (iRow < 0 || iRow >= iArray->GetRowCount() || !iArray->GetElementValue(iRow, iColumn, &value))
        return 0;
    return value;
}

void SetCell(ZMDataArray *iArray, int iRow, Column iColumn, float iValue) {
    iArray->SetElementValue(iRow, iColumn, &iValue, sizeof(float));
}

// The length is not written here, because it is known only when the key is released;
// ZMSynchroRecorder then stores it in the same row.
void AppendRow(ZMDataArray *iArray, float iTime, float iAmplitude) {
    iArray->AddRow();
    const int row = iArray->GetRowCount() - 1;
    SetCell(iArray, row, kTime, iTime);
    SetCell(iArray, row, kAmplitude, iAmplitude);
}

// An existing array of that name is reused, so recording again under the same name replaces its
// content. A new array also joins the current level if there is one. The result is null when
// creation fails, which StartRecording checks.
ZMDataArray *FindOrMakeArray(ZMContext *iContext, const char *iName) {
    if (auto *found = static_cast<ZMDataArray *>(iContext->GetObjectByNameAndClass(iName, ZMCID_DATAARRAY)))
        return found;
    auto *made = static_cast<ZMDataArray *>(iContext->CreateObject(ZMCID_DATAARRAY, iName));
    if (made && iContext->GetCurrentLevel())
        iContext->GetCurrentLevel()->AddObject(made);
    return made;
}

void StartRecording(ZMContext *iContext, ZMBehavior *iBlock, RecorderRecord &ioRecord, float iNow) {
    const auto *stored = static_cast<const char *>(iBlock->GetInputParameterReadDataPtr(kArrayName));
    const char *name = stored ? stored : "";
    // The remembered array is kept only while its name equals the parameter, so changing the
    // parameter between two recordings switches arrays. The null tests come first because strcmp
    // needs two valid strings.
    if (!ioRecord.array || !ioRecord.array->GetName() || std::strcmp(ioRecord.array->GetName(), name) != 0)
        ioRecord.array = FindOrMakeArray(iContext, name);
    if (!ioRecord.array)
        return;
    ioRecord.array->Clear(TRUE);
    // All old columns go, whatever layout the array had, so that the three inserted below get
    // positions 0, 1 and 2.
    while (ioRecord.array->GetColumnCount() > 0)
        ioRecord.array->RemoveColumn(0);
    for (int column = 0; column < 3; ++column)
        ioRecord.array->InsertColumn(-1, ZMARRAYTYPE_FLOAT, kColumns[column]);
    ioRecord.start = iNow;
    // A key that is already down when the recording starts therefore counts as a press in the
    // first frame.
    ioRecord.noKeyHeld = true;
}

// The first key parameter whose key is down; -1 when none.
int KeyDown(ZMBehavior *iBlock, InputManager *iInput, int iKeys) {
    // With several keys down the lowest position wins. The index returned counts from kFirstKey,
    // not from the block's first input.
    for (int i = 0; i < iKeys; ++i)
        if (iInput->IsKeyDown(ReadInput<ZMDWORD>(iBlock, kFirstKey + i, 0)))
            return i;
    return -1;
}

// Only one key input is declared. Inputs beyond it are turned into keys by
// ZMSynchroRecorderCallback and counted anew each frame by ZMSynchroRecorder.
ZMERROR CreateSynchroRecorderPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Synchro Recorder",
                          {"On"},
                          {},
                          {{kInput, "Synchro Array Name", GUID_STRING, "Synchro Array"},
                           {kInput, "Min", GUID_FLOAT, "0"},
                           {kInput, "Max", GUID_FLOAT, "1"},
                           {kInput, "Key 0", GUID_KEY},
                           {kOutput, "Synchro Array", GUID_DATAARRAY},
                           {kLocal, nullptr, GUID_VOIDBUF}},
                          0x4000000,
                          ZMSynchroRecorder,
                          ZMSynchroRecorderCallback},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

// The unnamed local is declared before the setting, which is why ZMSynchroPlayer reads the setting
// as local 1.
ZMERROR CreateSynchroPlayerPrototype(ZMBehaviorPrototype **oPrototype) {
    return MakePrototype({"Synchro Player",
                          {"On", "Off"},
                          {"End", "Impulse"},
                          {{kInput, "Synchro Array", GUID_DATAARRAY, "Synchro Array"},
                           {kOutput, "Signal Amplitude", GUID_FLOAT},
                           {kOutput, "Length", GUID_FLOAT},
                           {kLocal, nullptr, GUID_VOIDBUF},
                           {kSetting, "Keep Activated During Delay", GUID_BOOL, "FALSE"}},
                          0,
                          ZMSynchroPlayer,
                          ZMSynchroPlayerCallback},
                         oPrototype, ZMCreateRuntimeBehaviorPrototype);
}

} // namespace

ZMObjectDeclaration *SynchroRecorderDeclaration() {
    return DeclareBlock({"Synchro Recorder", ZMGUID(0x62ea3812, 0x1ed661a6),
                         "Records key presses into an array until Escape is pressed.",
                         "Narratives/Streaming Recording", ZMCID_BEOBJECT, CreateSynchroRecorderPrototype,
                         0x10000, ZM_INPUTMANAGER_GUID});
}

ZMObjectDeclaration *SynchroPlayerDeclaration() {
    return DeclareBlock({"Synchro Player", ZMGUID(0x62da29d8, 0x1bbc6234),
                         "Replays a recorded array as impulses at the recorded times.",
                         "Narratives/Streaming Recording", ZMCID_BEOBJECT, CreateSynchroPlayerPrototype});
}

// Runs one frame of a recording. It compares the keys with the state left by the previous frame,
// appends a row on a press and completes that row on the release. ZMBR_ACTIVATENEXTFRAME keeps the
// recording going; Escape leaves through ZMBR_OK.
int ZMSynchroRecorder(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    RecorderRecord *record = RecordOf<RecorderRecord>(block);
    auto *input = dynamic_cast<InputManager *>(iContext.Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
    if (!record || !input)
        return ZMBR_OK;
    const float now = iContext.Context->GetTimeManager()->GetMainClock();
    // Taken before the array is tested, because the first start is what supplies the array. During
    // a recording it clears the rows and starts over.
    if (TakeInput(block, kOn))
        StartRecording(iContext.Context, block, *record, now);
    ZMDataArray *array = record->array;
    if (!array)
        return ZMBR_OK;
    record->lastStep = now;
    const float low = ReadInput<float>(block, kMin, 0);
    const float high = ReadInput<float>(block, kMax, 1);
    if (input->IsKeyDown(kEscape)) {
        // The closing row has amplitude 0. The player answers the last row with End instead of an
        // impulse, so without this row the last key press would not be replayed.
        AppendRow(array, now - record->start, 0);
        return ZMBR_OK;
    }
    const int keys = block->GetInputParameterCount() - kFirstKey;
    const int down = KeyDown(block, input, keys);
    // A second key pressed while the first is held adds no row, and the length runs until all keys
    // are up.
    if (down >= 0 && record->noKeyHeld) {
        record->noKeyHeld = false;
        record->pressTime = now;
        // With Min 0, Max 1 and four keys, the second key gives 0 + 1 x 2 / 4 = 0.5 and the last
        // one gives Max. A key that is down implies at least one key input, so the division never
        // meets zero.
        AppendRow(array, now - record->start, low + (high - low) * float(down + 1) / float(keys));
    } else if (down < 0 && !record->noKeyHeld) {
        record->noKeyHeld = true;
        // The last row is the one the press appended. A key pressed at 1500 and released at 1740
        // gets length 240.
        SetCell(array, array->GetRowCount() - 1, kLength, now - record->pressTime);
    }
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMSynchroRecorderCallback(const ZMBehaviorContext &iContext) {
    if (KeepRecord<RecorderRecord>(iContext))
        return ZMBR_OK;
    ZMBehavior *block = iContext.Behavior;
    if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_RESET) {
        RecorderRecord *record = RecordOf<RecorderRecord>(block);
        ZMDataArray *array = record ? record->array : nullptr;
        const int rows = array ? array->GetRowCount() : 0;
        // A last row with an amplitude other than 0 is a key press, so the closing row is still
        // missing and is added with the time of the last recorded frame.
        if (rows > 0 && Cell(array, rows - 1, kAmplitude) != 0)
            AppendRow(array, record->lastStep - record->start, 0);
    } else if (iContext.CallbackMessage == ZMBEHAVIOR_CALLBACK_PARAMETERSEDITED) {
        // Every input from kFirstKey on must hold a key, since the recorder reads them all as key
        // codes. Inputs that already have the type are left as they are.
        for (int i = kFirstKey; i < block->GetInputParameterCount(); ++i) {
            ZMParameterIn *key = block->GetInputParameter(i);
            if (!key || key->GetGUID() == GUID_KEY)
                continue;
            char name[32];
            std::snprintf(name, sizeof(name), "Key %d", i - kFirstKey);
            key->SetGUID(GUID_KEY, TRUE, name);
        }
    }
    return ZMBR_OK;
}

// Plays at most one row per frame. The block stays active while it waits for a row's time, and it
// stops on Off or when the last row comes due.
int ZMSynchroPlayer(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    auto *array = dynamic_cast<ZMDataArray *>(block->GetInputParameterObject(0));
    if (!array)
        return ZMBR_PARAMETERERROR;
    PlayerRecord *record = RecordOf<PlayerRecord>(block);
    if (!record)
        return ZMBR_OK;
    // Checked before On, so Off wins when both are active in one frame.
    if (TakeInput(block, kOff))
        return ZMBR_OK;
    const float now = iContext.Context->GetTimeManager()->m_AbsoluteTime;
    if (TakeInput(block, kOn)) {
        record->start = now;
        record->nextRow = 0;
    }
    const int row = record->nextRow;
    const float time = Cell(array, row, kTime);
    // Row times count from the moment On was taken: with start 1000 and a row time of 500, nothing
    // happens until the clock reaches 1500.
    if (record->start + time > now)
        return ZMBR_ACTIVATENEXTFRAME;
    const int rows = array->GetRowCount();
    if (row == rows - 1) {
        block->ActivateOutput(kEnd);
        return ZMBR_OK;
    }
    const float amplitude = Cell(array, row, kAmplitude);
    const float length = Cell(array, row, kLength);
    // With the setting on, the row is repeated each frame until its length has passed. For start
    // 1000, time 500 and length 240, the row stays current while the clock is below 1740, and then
    // the next row is taken.
    const bool held = ReadLocal<BOOL>(block, 1, FALSE) && record->start + time + length > now;
    // Without rows the replay stays on the missing first row, read as zeros.
    if (!held && row < rows)
        ++record->nextRow;
    WriteOutput(block, kAmplitudeOut, amplitude);
    WriteOutput(block, kLengthOut, length);
    block->ActivateOutput(kImpulse);
    return ZMBR_ACTIVATENEXTFRAME;
}

int ZMSynchroPlayerCallback(const ZMBehaviorContext &iContext) {
    KeepRecord<PlayerRecord>(iContext);
    return ZMBR_OK;
}

} // namespace BBAddons
