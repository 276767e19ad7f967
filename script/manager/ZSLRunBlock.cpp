#include "script/manager/ZSLRunBlock.h"

#include "engine/core/ZMBehaviorContext.h"
#include "engine/core/ZMContext.h"
#include "script/manager/ZSLScriptRecord.h"

#include <cstring>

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

void ReportNotCompiled(ZMBehavior *iBlock) {
    iBlock->GetContext()->OutputToConsoleEx("ZSL Script '%s' is not compiled.",
                                            iBlock->GetName() ? iBlock->GetName() : "");
}

} // namespace

int ZSLRunNotCompiled(const ZMBehaviorContext &iContext) {
    ReportNotCompiled(iContext.Behavior);
    return 0;
}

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
