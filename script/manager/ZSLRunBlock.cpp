/*
 * Defines the "Run ZSL" block and ties it to its script record. The record's address lies in the
 * block's local parameter 0: the callback sets it on creation, the run functions read it, and
 * deletion clears it. Attaching and detaching move the record in and out of the manager's table.
 * The manager's block map holds the same pairs, so a change to one must be made in the other.
 */
#include "script/manager/ZSLRunBlock.h"

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLScriptRecord.h"

#include <cstring>

// Null for a null block, a missing parameter or a cleared one. The bytes are copied because the
// parameter is raw storage with no promise of alignment.
ZSLBlockScript *ZSLBlockRecord(ZMBehavior *iBlock) {
    void *value = iBlock ? iBlock->GetLocalParameterReadDataPtr(0) : nullptr;
    ZSLBlockScript *record = nullptr;
    if (value)
        memcpy(&record, value, sizeof record);
    return record;
}

void ZSLSetBlockRecord(ZMBehavior *iBlock, ZSLBlockScript *iRecord) {
    if (iBlock)
        iBlock->SetLocalParameterValue(0, &iRecord, sizeof iRecord);
}

namespace {

constexpr ZMBlockAuthor kAuthor = {ZMGUID(0x5A4F524D, 0x414E454C), "Zormanel", 0x10000};
constexpr ZMDWORD kBehaviorFlags = 0x4F040000;
// Messages 2 and 4 without a record.
constexpr int kNoRecord = 0xA000;

// The record of a detached block leaves the manager's list; a record that
// others share stays, given to the first sharer's block, whose own record
// leaves instead.
void Detach(ZSLManager *ioManager, ZMBehavior *iBlock, ZSLBlockScript *iRecord) {
    iRecord->SetFlags(iRecord->GetFlags() & ~ZSL_RECORD_ATTACHED);
    XArray<ZSLSharedScript *> *sharers = iRecord->GetSharers();
    if (!sharers || sharers->Size() == 0) {
        ioManager->RemoveBlockScript(iRecord);
        return;
    }
    // Say A is detached while B shares its script. A's record moves to B's block and B's record to
    // A's, then B's former record leaves the table. The shared script stays registered, and
    // further sharers keep their main.
    ZSLBlockScript *sharer = static_cast<ZSLBlockScript *>((*sharers)[0]);
    ZMBehavior *other = sharer->GetBlock();
    ZSLSetBlockRecord(other, iRecord);
    ZSLSetBlockRecord(iBlock, sharer);
    iRecord->SetBlock(other);
    sharer->SetBlock(iBlock);
    // FindBlockScript searches the map, not the local parameter, so the swap has to be made there
    // as well.
    ioManager->MapBlockScript(other, iRecord);
    ioManager->MapBlockScript(iBlock, sharer);
    ioManager->RemoveBlockScript(sharer);
    // The bindings still name the former block's parameters.
    iRecord->Link();
}

void ReportNotCompiled(ZMBehavior *iBlock) {
    iBlock->GetContext()->OutputToConsoleEx("ZSL Script '%s' is not compiled.",
                                            iBlock->GetName() ? iBlock->GetName() : "");
}

} // namespace

int ZSLRunNotCompiled(const ZMBehaviorContext &iContext) {
    ReportNotCompiled(iContext.Behavior);
    return 0;
}

// Without a record the block does nothing and prints nothing, unlike ZSLRunIndirect.
int ZSLRunDirect(const ZMBehaviorContext &iContext) {
    if (ZSLBlockScript *record = ZSLBlockRecord(iContext.Behavior))
        record->Execute();
    return 0;
}

int ZSLRunIndirect(const ZMBehaviorContext &iContext) {
    ZSLBlockScript *record = ZSLBlockRecord(iContext.Behavior);
    // A run's own failure states carry bit 0x10 too: only the very answer
    // means that nothing ran.
    if (!record || record->ExecuteChecked() == ZSL_RUN_NOT_COMPILED)
        ReportNotCompiled(iContext.Behavior);
    return 0;
}

int ZSLRunBlockCallback(const ZMBehaviorContext &iContext) {
    ZMBehavior *block = iContext.Behavior;
    ZSLManager *manager = static_cast<ZSLManager *>(iContext.Context->GetManagerByGuid(ZSL_MANAGER_GUID));
    if (!manager)
        return 0;
    ZSLBlockScript *record = ZSLBlockRecord(block);
    switch (iContext.CallbackMessage) {
    case ZMBEHAVIOR_CALLBACK_CREATE:
        ZSLSetBlockRecord(block, manager->CreateBlockScript(block));
        return 0;
    case ZMBEHAVIOR_CALLBACK_ATTACH:
        if (record) {
            record->SetFlags(record->GetFlags() | ZSL_RECORD_ATTACHED);
            // FALSE makes AddBlockScript put the record under the blocks root; a record that is
            // already registered is left as it is.
            manager->AddBlockScript(record, FALSE);
        }
        return 0;
    case ZMBEHAVIOR_CALLBACK_DETACH:
        if (!record)
            return kNoRecord;
        Detach(manager, block, record);
        return 0;
    case ZMBEHAVIOR_CALLBACK_DELETE:
        if (!record)
            return kNoRecord;
        // A block may be deleted without a detach message before it; the flag shows that the
        // record is still attached, and Detach clears it.
        if (record->GetFlags() & ZSL_RECORD_ATTACHED)
            Detach(manager, block, record);
        // Read again because Detach may have swapped records: the one in record can now belong to
        // a sharer's block and must live on.
        manager->DestroyBlockScript(ZSLBlockRecord(block));
        ZSLSetBlockRecord(block, nullptr);
        return 0;
    default:
        return 0;
    }
}

ZMERROR ZSLCreateRunBlockPrototype(ZMBehaviorPrototype **oPrototype) {
    ZMBehaviorPrototype *prototype = ZMCreateRuntimeBehaviorPrototype("Run ZSL");
    if (!prototype)
        return ZMERR_OUTOFMEMORY;
    prototype->DeclareInput("In");
    prototype->DeclareOutput("Out");
    prototype->DeclareLocalParameter("MultiLocal", GUID_POINTER);
    prototype->DeclareSetting("Runtime Script Change", GUID_BOOL, "FALSE");
    prototype->SetBehaviorFlags(kBehaviorFlags);
    // A new block starts with the function that reports a missing compile, until another one is
    // set on it.
    prototype->SetFunction(ZSLRunNotCompiled);
    prototype->SetCallbackFunction(ZSLRunBlockCallback, 0xFFFFFFFF, 0);
    *oPrototype = prototype;
    return ZMERR_OK;
}

ZMObjectDeclaration *ZSLDeclareRunBlock() {
    return ZMCreateBlockDeclaration(kAuthor, "Run ZSL", "Run a ZSL script", "ZSL", ZSL_RUN_BLOCK_GUID,
                                    ZMCID_BEOBJECT, ZSLCreateRunBlockPrototype);
}
