/*
 * Describes the input and file blocks in one table and publishes them, together with the input
 * manager, as plug-in records. Record 0 carries the functions that create and destroy the manager,
 * and the records after it come from kBlocks, shifted by one. The controller blocks look the
 * manager up in the context by its GUID, so InitInstance has to run on a context before they do.
 * Block declarations are built from the same table, without the shift.
 */
#include "player/blocks/QuorpInputBB.h"

#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMContext.h"
#include "player/blocks/CRilmInputManager.h"
#include "player/blocks/QuorpBlocks_internal.h"
#include "player/blocks/QuorpInputBlocks_internal.h"

namespace QuorpInputBB {

namespace {

// Behaviors of the block take further input parameters.
constexpr ZMDWORD kVariableInputParameters = 0x200;

constexpr QuorpLibrary kLibrary = {ZMGUID(0x5A4FF24D, 0x414E45F3), "Ardelin", 0x10000,
                                   &ZM_RILMINPUTMANAGER_GUID, nullptr};

// Shared by the single-button and the multi-button event, so a change here alters both.
// RilmMultiBtnEventCallback gives added parameters this same type and numbers their names after
// this one.
constexpr QuorpParameterPin kButtonWaited = {"Button Waited", ZM_DALWYKBUTTONS_GUID};
// The first input of the five file blocks, whose functions read the name at position 0. Moving the
// pin in the table would make them read another parameter as the name.
constexpr QuorpParameterPin kFilename = {"Filename", GUID_STRING};

// The texts, misspellings included, are what compositions and the
// editor's lists show.
constexpr QuorpBlock kBlocks[] = {
    {ZMGUID(0x0b00b135, 0x0b00b135),
     "Controller Button Event Behaviour",
     "Rilm Controller Button Event",
     "Rilm Controller Btn Event",
     "Quorp/Input",
     "Activates an output when the specified butotn is either released, debounced, or held.",
     "Rilm Controller Btn Event",
     {"On", "Off"},
     {"Debounced", "BtnIsDown", "BtnReleased"},
     {kButtonWaited},
     {{"IsButtonHeld", GUID_BOOL}},
     RilmControllerBtnEvent,
     RilmNoCallback,
     0},
    {ZMGUID(0x2a2a2a2a, 0x2a2a2a2a),
     "Controller Button Event Behaviour",
     "Rilm Controller Analog Event",
     "Rilm Stick Movement Event",
     "Quorp/Input",
     "Activates when the analog position has changed beyond a certain tolerance.",
     "Rilm Controller Stick Movement Event",
     {"On", "Off"},
     {"StickMoved"},
     {{"Move Sensitivity", GUID_FLOAT}},
     {{"HasStickMoved", GUID_BOOL}},
     RilmStickMovementEvent,
     RilmNoCallback,
     0},
    {ZMGUID(0x34323432, 0x34323432),
     "Poll Raw Controller State",
     "Rilm Get Controller State",
     "Rilm Get Controller State",
     "Quorp/Input",
     "Get the button masks, and the controller joystick positions",
     "Rilm Get Controller State",
     {"In"},
     {"Out"},
     {},
     {{"StickPos", GUID_2DVECTOR},
      {"Debounced Btns", GUID_INT},
      {"Held Btns", GUID_INT},
      {"Released Btns", GUID_INT},
      {"Controller Inserted", GUID_INT},
      {"Cartridge Inserted", GUID_INT}},
     RilmGetControllerState,
     RilmNoCallback,
     0},
    {ZMGUID(0x7dab3198, 0x0b63436d),
     "Button Mask Op",
     "Perform bitwise & for input bits against Btn mask",
     "Rilm Btn Mask Op",
     "Quorp/Input",
     "Performs a Bitwise & check between the int input and the button enum.",
     "Rilm Btn Mask Op",
     {"In"},
     {},
     {{"iBtnBits", GUID_INT}, {"Button ID", ZM_DALWYKBUTTONS_GUID}},
     {{"BitIsTrue", GUID_BOOL}},
     RilmBtnMaskOp,
     RilmNoCallback,
     0},
    {ZMGUID(0x138a44ea, 0x77d674b1),
     "Rilm Controller Multi Btn Event",
     "Perform bitwise & for input bits against Btn mask",
     "Rilm Controller Multi Btn Event",
     "Quorp/Input",
     "Activates On when all specified buttons are held.  Activates off otherwise.",
     "Rilm Controller Multi Btn Event",
     {"On", "Off"},
     {"AllBtnsHeld", "NotAllBtnsHeld"},
     {kButtonWaited},
     {{"AreAllBtnsDown", GUID_BOOL}},
     RilmMultiBtnEvent,
     RilmMultiBtnEventCallback,
     kVariableInputParameters},
    {ZMGUID(0xaba13105, 0xaba13105),
     "Shut down the app",
     "Rilm Quit Event",
     "Rilm Quit Event",
     "Quorp/Shutdown",
     "Essentially calls PostQuitMessage(0).  This will shut down whatever window executes it, includeing the "
     "Zormanel IDE",
     "Rilm Key Event",
     {"In"},
     {},
     {},
     {},
     RilmQuitEvent,
     RilmNoCallback,
     0},
    {ZMGUID(0xfedcba98, 0xfedcba98),
     "Save Text File",
     "Rilm Save Text File",
     "Rilm Save Text File",
     "Quorp/FileIO",
     "Saves input string to a text file",
     "Switch On Key",
     {"In"},
     {"Out"},
     {kFilename, {"Data", GUID_STRING}},
     {},
     RilmSaveTextFile,
     RilmNoCallback,
     0},
    {ZMGUID(0x89abcdef, 0x89abcdef),
     "Load Text File",
     "Rilm Load Text File",
     "Rilm Load Text File",
     "Quorp/FileIO",
     "Loads input string to a text file",
     "Load Text File",
     {"In"},
     {"Out"},
     {kFilename},
     {{"Data", GUID_STRING}},
     RilmLoadTextFile,
     RilmNoCallback,
     0},
    {ZMGUID(0x0000aaaa, 0x0000aaaa),
     "Delete File",
     "Rilm Delete File",
     "Rilm Delete Text File",
     "Quorp/FileIO",
     "Deletes specified file",
     "Delete File",
     {"In"},
     {"Out"},
     {kFilename},
     {},
     RilmDeleteTextFile,
     RilmNoCallback,
     0},
    {ZMGUID(0x0000bbbb, 0xbbbb2222),
     "Copy File",
     "Rilm Copy File",
     "Rilm Copy Text File",
     "Quorp/FileIO",
     "Copies specified file",
     "Copy File",
     {"In"},
     {"Out"},
     {kFilename, {"Copyname", GUID_STRING}},
     {},
     RilmCopyTextFile,
     RilmNoCallback,
     0},
    {ZMGUID(0xab5c8687, 0xab5c8687),
     "Does File Exist",
     "Rilm File Existence Test",
     "Rilm File Exist Test",
     "Quorp/FileIO",
     "Copies specified file",
     "File Exists Test",
     {"In"},
     {"True", "False"},
     {kFilename},
     {},
     RilmFileExistTest,
     RilmNoCallback,
     0},
};
// Taken from the table itself, so the loop and the index checks below follow when an entry is
// added.
constexpr int kBlockCount = int(sizeof(kBlocks) / sizeof(kBlocks[0]));
// The 11 table entries and the manager's record make 12. A new block needs kPluginCount raised in
// the header as well, or the build stops here.
static_assert(kBlockCount + 1 == kPluginCount, "record 0 is the manager");

// One creator for each table entry, made at compile time from the indexes 0 to 10.
// RegisterBehaviorDeclarations pairs kCreators[i] with kBlocks[i], so the two arrays have to stay
// in the same order.
constexpr auto kCreators =
    QuorpPrototypeCreators<&kLibrary, kBlocks>(std::make_index_sequence<kBlockCount>());

// Shared by the manager's record and the block records. Each successful ZMGetPluginInfo call
// overwrites it and returns the same address, so a caller that needs two records at once has to
// copy the first.
ZMPluginInfo g_Info;

} // namespace

ZMPluginInfo *ZMGetPluginInfo(int iIndex) {
    if (iIndex == 0) {
        // The manager has no entry in kBlocks, so its record is written out here. The values are
        // matched to the fields by position, and the two functions in it are what ties the
        // manager's life to the context.
        g_Info = {ZM_RILMINPUTMANAGER_GUID,
                  ZMFileExtension(""),
                  "Modified version of ZMInputManager",
                  kLibrary.m_Author,
                  "Rilm Input Building Blocks",
                  1,
                  InitInstance,
                  ZM_PLUGIN_MANAGER_DLL,
                  ExitInstance};
        return &g_Info;
    }
    // Index 0 has returned already, so 1 to 11 are left as valid: -1 and 12 both give null.
    if (iIndex < 1 || iIndex > kBlockCount)
        return nullptr;
    // Record 0 shifts the table by one: record 1 is kBlocks[0] and record 11 is kBlocks[10].
    QuorpFillRecord(g_Info, kLibrary, kBlocks[iIndex - 1]);
    return &g_Info;
}

// Only blocks are declared, not the manager, so the index is used here without the shift that
// ZMGetPluginInfo applies.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    for (int i = 0; i < kBlockCount; ++i)
        QuorpDeclare(oDeclarations, kLibrary, kBlocks[i], kCreators[i]);
}

ZMERROR InitInstance(ZMContext *iContext) {
    // The pointer is not kept here. ExitInstance and the controller blocks get the manager back
    // from the context by its GUID.
    new CRilmInputManager(iContext);
    return ZMERR_OK;
}

ZMERROR ExitInstance(ZMContext *iContext) {
    // Deleting null does nothing, so a context that returns no manager still ends with ZMERR_OK.
    // The deletion goes through the pointer type GetManagerByGuid returns, so that type needs a
    // virtual destructor for the whole CRilmInputManager to be destroyed.
    delete iContext->GetManagerByGuid(ZM_RILMINPUTMANAGER_GUID);
    return ZMERR_OK;
}

} // namespace QuorpInputBB
