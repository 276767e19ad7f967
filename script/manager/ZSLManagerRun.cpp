// Script runs: the guard around the machine, and the end of a run that a
// bound call's failure or a fault of machine code brings.
//
// A failure jumps back to the run's start with siglongjmp: the frames it
// leaves (the thunk, the call routine, the machine's loop or generated
// code) own nothing with a destructor.

#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMObject.h"
#include "platform/system/system.h"
#include "script/compiler/ZSLMachine.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLManager_internal.h"

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The state of one RunProgram call, living on that call's stack. Runs on the same thread form a
// chain through outer, so a script started from within another gets its own jump target and its
// own list of lent blocks.
struct Run {
    ZSLManager *manager = nullptr;
    ZSLProgram *program = nullptr;
    const char *scriptName = "";
    ZMDWORD state = 0;
    sigjmp_buf jump;
    std::vector<std::pair<const char *, int>> lent;
    Run *outer = nullptr;
};

thread_local Run *t_Run = nullptr;
// Holds the text from ZSLNoteException until ZSLBoundCallFailed prints it. A plain array has no
// destructor that the jump out of the run could skip.
thread_local char t_Exception[200];

void RunOnMachine(void *iRun) {
    Run *run = static_cast<Run *>(iRun);
    // The direct call returns 0 and starts the machine. A second return comes from EndRun, which
    // has already stored the state. The zero argument means that the signal mask is not saved. The
    // jump is valid only while this function is active.
    if (sigsetjmp(run->jump, 0) != 0) {
        // The call may have left values on the x87 stack.
        asm volatile("fninit");
        return;
    }
    run->state = run->manager->GetMachine()->Run(run->program);
}

// Addresses compared as unsigned words: far apart, their difference does
// not fit an int.
bool Inside(const void *iAddress, int iSize, const void *iBlock, int iBlockSize) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(iAddress);
    const uintptr_t block = reinterpret_cast<uintptr_t>(iBlock);
    // The end address is never computed, so it cannot wrap around. For 4 bytes in a 16-byte block
    // the offset may be at most 12: offset 12 fits, offset 13 does not. Sizes must not be
    // negative; ZSLIsScriptMemory rejects those first.
    return start >= block && iSize <= iBlockSize && start - block <= uintptr_t(iBlockSize - iSize);
}

const char *FaultName(int iSignal) {
    switch (iSignal) {
    case SIGSEGV:
        return "memory access fault";
    case SIGFPE:
        return "arithmetic fault";
    case SIGILL:
        return "illegal instruction";
    case sys::kGuardTimeSignal:
        return "time limit reached";
    default:
        return "bus error";
    }
}

// Does not return. The state is stored before the jump because the assignment from the machine's
// result in RunOnMachine is never reached.
void EndRun(Run *ioRun, ZMDWORD iState) {
    ioRun->state = iState;
    siglongjmp(ioRun->jump, 1);
}

// The message is cut at 255 characters. Starting and ending the argument list is left to the
// caller.
void WriteV(Run *iRun, const char *iFormat, va_list iArguments) {
    char text[256];
    vsnprintf(text, sizeof text, iFormat, iArguments);
    iRun->manager->GetContext()->OutputToConsoleEx("ZSL Script '%s' : %s", iRun->scriptName, text);
}

void Write(Run *iRun, const char *iFormat, ...) __attribute__((format(printf, 2, 3)));
void Write(Run *iRun, const char *iFormat, ...) {
    va_list arguments;
    va_start(arguments, iFormat);
    WriteV(iRun, iFormat, arguments);
    va_end(arguments);
}

} // namespace

// A failed bound call still counts as a completed GuardedCall, with its state set by EndRun; only
// a fault takes the branch below. iScriptName is not copied and must stay valid for the whole run.
ZMDWORD ZSLManager::RunProgram(ZSLProgram *iProgram, const char *iScriptName) {
    Run run;
    run.manager = this;
    run.program = iProgram;
    run.scriptName = iScriptName ? iScriptName : "";
    run.outer = t_Run;
    t_Run = &run;
    sys::GuardedFault fault;
    if (!sys::GuardedCall(RunOnMachine, &run, &fault)) {
        run.state = ZSL_STATE_FAULT;
        Write(&run, "%s at 0x%08X", FaultName(fault.signal),
              unsigned(reinterpret_cast<uintptr_t>(fault.address)));
    }
    // Without this, t_Run would point into a finished stack frame, and an outer script would lose
    // its run.
    t_Run = run.outer;
    return run.state;
}

// The loan belongs to the innermost run and ends with it at the latest. Outside a run, or for a
// null or empty block, nothing is recorded.
void ZSLManager::LendBlock(const void *iBlock, int iSize) {
    if (t_Run && iBlock && iSize > 0)
        t_Run->lent.emplace_back(static_cast<const char *>(iBlock), iSize);
}

void ZSLLendToRun(const void *iBlock, int iSize) {
    if (t_Run)
        t_Run->manager->LendBlock(iBlock, iSize);
}

void ZSLEndLoan(const void *iBlock) {
    if (!t_Run)
        return;
    auto &lent = t_Run->lent;
    // Removes every loan that starts at this address, so a block lent twice needs only one call.
    lent.erase(
        std::remove_if(lent.begin(), lent.end(), [&](const auto &loan) { return loan.first == iBlock; }),
        lent.end());
}

// Sizes of zero or less pass without a look at the address. Otherwise the range must lie wholly
// inside script memory, or the call throws.
void ZSLExpectScriptBytes(const void *iAddress, int iSize, const char *iWhat) {
    if (iSize > 0 && !ZSLIsScriptMemory(iAddress, iSize))
        throw std::out_of_range(std::string(iWhat) + " of " + std::to_string(iSize) +
                                " bytes outside the script's memory");
}

void ZSLNoteException(const char *iText) {
    snprintf(t_Exception, sizeof t_Exception, "%s", iText ? iText : "");
}

// Comes back to its caller only when no run is active; otherwise it reports the failure and jumps
// out. The address must be the one noted at registration, or the line says "unknown function".
void ZSLBoundCallFailed(ZSLFunctionPointer iThunk, ZSLCallFailure iFailure) {
    Run *run = t_Run;
    if (!run)
        return;
    const ZSLManager::BoundName *bound = run->manager->FindBoundName(iThunk);
    const char *className = bound ? bound->className : nullptr;
    const char *name = bound ? bound->name : "unknown function";
    const char *separator = className ? "::" : "";
    className = className ? className : "";
    if (iFailure == ZSL_CALL_NULL_OBJECT)
        Write(run, "%s%s%s called on a null object", className, separator, name);
    else if (iFailure == ZSL_CALL_EXCEPTION)
        Write(run, "%s%s%s failed: %s", className, separator, name, t_Exception);
    EndRun(run, ZSL_STATE_CALL_FAILED);
}

// Within a run, a mismatch ends the run instead of returning, so callers see FALSE only when no
// run is active.
BOOL ZSLCheckObjectClass(ZSLFunctionPointer iThunk, const ZMObject *iObject, ZM_CLASSID iClass) {
    if (ZMIsChildClassOf(iObject, iClass))
        return TRUE;
    Run *run = t_Run;
    if (!run)
        return FALSE;
    const ZSLManager::BoundName *bound = run->manager->FindBoundName(iThunk);
    Write(run, "%s::%s called on a %s", bound && bound->className ? bound->className : "",
          bound ? bound->name : "unknown function", ZMClassIDToString(iObject->GetClassID()));
    EndRun(run, ZSL_STATE_CALL_FAILED);
    return FALSE;
}

// The machine gives its sizes in words, hence the factor of 4. The range must fit within one area;
// two neighbouring blocks do not add up. Loans of outer runs are not searched, and without a run
// nothing qualifies.
bool ZSLIsScriptMemory(const void *iAddress, int iSize) {
    const Run *run = t_Run;
    if (!run || !iAddress || iSize < 0)
        return false;
    const ZSLMachine *machine = run->manager->GetMachine();
    if (Inside(iAddress, iSize, machine->GetData(), machine->GetDataSize() * 4) ||
        Inside(iAddress, iSize, machine->GetStackBase(), machine->GetStackSize() * 4) ||
        Inside(iAddress, iSize, machine->GetRing(), ZSLMachine::RING_SIZE * 4))
        return true;
    for (const auto &block : run->lent)
        if (Inside(iAddress, iSize, block.first, block.second))
            return true;
    return false;
}

// Within a run this does not return, so the caller's frames must hold nothing that relies on a
// destructor.
void ZSLScriptFailed(const char *iFormat, ...) {
    Run *run = t_Run;
    if (!run)
        return;
    va_list arguments;
    va_start(arguments, iFormat);
    WriteV(run, iFormat, arguments);
    va_end(arguments);
    EndRun(run, ZSL_STATE_CALL_FAILED);
}
