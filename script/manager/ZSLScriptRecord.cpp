// The records of global and shared scripts: text, naming, compilation and
// the sharing of one program between block scripts.

#include "script/manager/ZSLScriptRecord.h"

#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/compiler/ZSLSharedStore.h"
#include "script/manager/ZSLManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

const char ZSL_DEFAULT_SCRIPT_TEXT[] = "void main()\n{\n\t// Insert your code here\n}";

// Counts bytes, although the range addresses step in ZMDWORDs.
int ZSLGlobalRanges::TotalSize() const {
    int total = 0;
    for (const ZSLGlobalRange &range : ranges)
        total += range.size;
    return total;
}

// The buffer holds the ranges' bytes back to back in list order: with ranges of 8 and 16 bytes, a
// variable 4 bytes into the second lies at 8 + 4 = 12. It is never resized later, because the
// calls keep addresses inside it.
ZSLGlobalsCopy::ZSLGlobalsCopy(ZSLGlobalRanges *iRanges, ZSLSharedStore *iStore, ZSLProgram *iProgram)
    : m_Ranges(iRanges) {
    m_Buffer.Resize(iRanges->TotalSize());
    memset(m_Buffer.Begin(), 0, size_t(m_Buffer.Size()));
    if (!iStore)
        return;
    int offset = 0;
    for (const ZSLGlobalRange &range : iRanges->ranges) {
        const char *start = reinterpret_cast<const char *>(range.address);
        for (const ZSLSharedRecord &record : iStore->GetConstructorRecords()) {
            const char *address = static_cast<const char *>(iStore->GetRecordAddress(record));
            if (record.program != iProgram || address < start || address >= start + range.size)
                continue;
            void *copy = m_Buffer.Begin() + offset + (address - start);
            // Constructions go to the front and destructions to the end, so one array holds both
            // and m_ConstructionCount parts them. Within one range, constructor records A then B,
            // each with a destructor, give B, A, ~A, ~B.
            m_Calls.Insert(m_Calls.Begin(), {copy, record.function, record.program});
            ++m_ConstructionCount;
            for (const ZSLSharedRecord &destroyer : iStore->GetDestructorRecords())
                if (destroyer.program == iProgram && iStore->GetRecordAddress(destroyer) == address) {
                    m_Calls.PushBack({copy, destroyer.function, destroyer.program});
                    break;
                }
        }
        offset += range.size;
    }
    RunCalls(0, m_ConstructionCount);
}

// Clearing the owner keeps a later Read from writing the ranges into a deleted copy.
ZSLGlobalsCopy::~ZSLGlobalsCopy() {
    RunCalls(m_ConstructionCount, m_Calls.Size());
    if (m_Ranges->owner == this)
        m_Ranges->owner = nullptr;
}

void ZSLGlobalsCopy::RunCalls(int iFirst, int iEnd) const {
    for (int i = iFirst; i < iEnd; ++i)
        reinterpret_cast<void (*)(void *)>(m_Calls[i].function)(m_Calls[i].address);
}

// Works on the buffer alone; the bytes in the ranges are not touched. A copy made without a store
// has no calls and stays as it is.
void ZSLGlobalsCopy::Reset() {
    RunCalls(m_ConstructionCount, m_Calls.Size());
    RunCalls(0, m_ConstructionCount);
}

void ZSLGlobalsCopy::Read() {
    if (m_Ranges->owner == this)
        return;
    // The current owner saves first, or the values of its last run would be overwritten. Without
    // an owner the ranges keep their bytes and only the ownership changes.
    if (m_Ranges->owner) {
        m_Ranges->owner->Write();
        char *at = m_Buffer.Begin();
        for (const ZSLGlobalRange &range : m_Ranges->ranges) {
            memcpy(range.address, at, size_t(range.size));
            at += range.size;
        }
    }
    m_Ranges->owner = this;
}

void ZSLGlobalsCopy::Write() {
    char *at = m_Buffer.Begin();
    for (const ZSLGlobalRange &range : m_Ranges->ranges) {
        memcpy(at, range.address, size_t(range.size));
        at += range.size;
    }
}

ZSLScriptRecord::ZSLScriptRecord(ZSLManager *iManager, ZSLProgram *iProgram)
    : m_Program(iProgram), m_Manager(iManager) {}

void ZSLScriptRecord::SetName(const char *iName) {
    if (m_Program)
        m_Program->SetName(iName);
}

const char *ZSLScriptRecord::GetName() const {
    return m_Program ? m_Program->GetName().CStr() : "";
}

void ZSLScriptRecord::DiscardCode() {
    if (m_Program)
        m_Program->ClearCode();
}

BOOL ZSLScriptRecord::HasCode() const {
    ZSLProgram *program = GetProgram();
    return program && program->CodeSize() >= 1;
}

BOOL ZSLScriptRecord::IsUpToDate(int iMode) const {
    return HasCode() && GetProgram()->GetMode() == iMode;
}

BOOL ZSLGlobalScript::SetText(const char *iText) {
    // Null counts as empty text here. An unchanged text keeps the compiled code.
    if (m_Text == (iText ? iText : ""))
        return FALSE;
    m_Text = iText;
    DiscardCode();
    return TRUE;
}

BOOL ZSLGlobalScript::GetText(XString &oText) {
    oText = m_Text;
    return TRUE;
}

void ZSLSharedScript::MakeGlobalsCurrent() {
    if (!m_GlobalsCopy)
        return;
    m_GlobalsCopy->Read();
    if (m_Ranges)
        m_Ranges->owner = m_GlobalsCopy;
}

void ZSLSharedScript::ResetGlobalsCopy() {
    if (m_GlobalsCopy)
        m_GlobalsCopy->Reset();
}

ZSLSharedScript::~ZSLSharedScript() {
    // The globals copy works on the ranges.
    DeleteBindings();
    FreeRanges();
    // Only the list goes, not the sharers, which would still name this record as their main;
    // Unlink has to run before.
    delete m_Sharers;
}

void ZSLSharedScript::DeleteBindings() {
    for (ZSLBinding *binding : m_Bindings)
        delete binding;
    m_Bindings.Clear();
    m_GlobalsCopy = nullptr;
}

void ZSLSharedScript::KeepBindings(int iCount) {
    // Works from the end, so the kept bindings hold their positions; a count at or above the size
    // deletes nothing.
    while (m_Bindings.Size() > iCount) {
        ZSLBinding *binding = m_Bindings[m_Bindings.Size() - 1];
        m_Bindings.RemoveAt(m_Bindings.End() - 1);
        if (binding == m_GlobalsCopy)
            m_GlobalsCopy = nullptr;
        delete binding;
    }
}

void ZSLSharedScript::MakeGlobalsCopy() {
    ZSLGlobalRanges *ranges = m_Ranges ? m_Ranges : (m_Main ? m_Main->m_Ranges : nullptr);
    // The former copy is only forgotten here: m_Bindings owns it and deletes it.
    m_GlobalsCopy = nullptr;
    if (!ranges)
        return;
    const bool own = ranges == m_Ranges;
    // A main's values are already in the ranges, so its copy needs no constructions and becomes
    // the owner at once. A sharer's copy is constructed in its own buffer and reaches the ranges
    // only through Read.
    m_GlobalsCopy = new ZSLGlobalsCopy(ranges, own ? nullptr : m_Manager->GetSharedStore(), m_Program);
    m_Bindings.PushBack(m_GlobalsCopy);
    if (own)
        ranges->owner = m_GlobalsCopy;
}

void ZSLSharedScript::FreeRanges() {
    delete m_Ranges;
    m_Ranges = nullptr;
}

void ZSLSharedScript::SetName(const char *iName) {
    const char *name = iName ? iName : "";
    // This return also ends the round trip between records: the main renames the program before it
    // calls its sharers, whose GetName reads that same program, so they stop here instead of
    // calling the main again.
    if (!strcmp(name, GetName()))
        return;
    if (m_Main) {
        m_Main->SetName(name);
        return;
    }
    ZSLScriptRecord::SetName(name);
    if (m_Sharers)
        for (ZSLSharedScript *sharer : *m_Sharers)
            sharer->SetName(name);
}

// Sharers must hold the same program pointer as their main. The former program is not deleted
// here.
void ZSLSharedScript::SetProgram(ZSLProgram *iProgram) {
    ZSLScriptRecord::SetProgram(iProgram);
    if (m_Sharers)
        for (ZSLSharedScript *sharer : *m_Sharers)
            sharer->SetProgram(iProgram);
}

BOOL ZSLSharedScript::Compile() {
    if (m_Main)
        return m_Main->Compile();
    const int mode = m_Manager->GetCompileMode();
    DeclareParameters();
    ZSLRegistry *registry = m_Manager->GetRegistry();
    const int group = ZSLManager::GroupOf(this);
    registry->BeginGroup(group);
    XString text;
    GetText(text);
    const BOOL result =
        m_Manager->GetCompiler()->CompileScript(text.CStr(), *m_Program, mode == ZSL_MODE_RELEASE, FALSE);
    // Only the program's own Link depends on success; the records are linked again either way.
    if (result)
        m_Program->Link();
    registry->RemoveGroup(group, mode == ZSL_MODE_DEBUG && result);
    // The ranges first: the copies that Link makes are sized by them.
    if (m_Sharers)
        ComputeGlobalRanges();
    Link();
    if (m_Sharers)
        for (ZSLSharedScript *sharer : *m_Sharers)
            sharer->Link();
    return result;
}

ZMDWORD ZSLSharedScript::Execute() {
    BeginRun();
    const ZMDWORD state = m_Manager->RunProgram(m_Program, GetName());
    EndRun(TRUE);
    return state;
}

ZMDWORD ZSLSharedScript::ExecuteChecked() {
    // Only the not-compiled bit stops the run: an answer of 0x20, recompiled, has no bit in common
    // with 0x10, so the script executes and the caller gets just the run's state.
    if (RecompileIfChanged() & ZSL_RUN_NOT_COMPILED)
        return ZSL_RUN_NOT_COMPILED;
    return Execute();
}

ZSLSharedScript *ZSLSharedScript::SetMain(ZSLSharedScript *iOther) {
    // A record that already has a main keeps it, and iOther is ignored.
    if (m_Main)
        return m_Main;
    delete m_Program;
    // Sharing stays one level deep: if B shares A's program, C asking for B gets A as its main.
    ZSLSharedScript *main = iOther->m_Main ? iOther->m_Main : iOther;
    m_Main = main;
    m_Program = main->m_Program;
    // Adding the sharer computes the main's ranges, so it has to precede both links.
    main->AddSharer(this);
    Link();
    main->Link();
    return m_Main;
}

void ZSLSharedScript::AddSharer(ZSLSharedScript *iSharer) {
    if (!m_Sharers)
        m_Sharers = new XArray<ZSLSharedScript *>;
    m_Sharers->PushBack(iSharer);
    ComputeGlobalRanges();
}

void ZSLSharedScript::RemoveSharer(ZSLSharedScript *iSharer) {
    if (!m_Sharers)
        return;
    m_Sharers->Remove(iSharer);
    // When the leaving sharer's values are in the ranges, the main's are swapped back in. This
    // comes before the main's copy is dropped below, as a main without sharers works on the
    // ranges' memory directly.
    if (m_Ranges && m_Ranges->owner && m_Ranges->owner == iSharer->m_GlobalsCopy && m_GlobalsCopy)
        m_GlobalsCopy->Read();
    if (m_Sharers->Size() == 0) {
        delete m_Sharers;
        m_Sharers = nullptr;
        // The copy works on the ranges: it goes before them.
        DropGlobalsCopy();
        FreeRanges();
    }
}

void ZSLSharedScript::ComputeGlobalRanges() {
    ZSLMachine *machine = m_Manager->GetMachine();
    std::vector<ZSLGlobalRange> found;
    for (const ZSLProgramEntry &entry : m_Program->GetEntries()) {
        if (entry.kind != ZSL_ENTRY_STATIC)
            continue;
        ZSLGlobalRange range;
        range.address = machine->SlotAddress(entry.dataOffset, entry.objectFlag ? 0 : 2);
        range.size = entry.type.GetValueSize();
        // A value larger than one word takes in the word before it: 12 bytes at 0x1000 become a
        // range of 16 bytes at 0x0FFC.
        if (range.size > 4) {
            range.address -= 1;
            range.size += 4;
        }
        found.push_back(range);
    }
    // The merge compares each range with its predecessor only, so it needs them in address order.
    std::sort(found.begin(), found.end(),
              [](const ZSLGlobalRange &a, const ZSLGlobalRange &b) { return a.address < b.address; });
    std::vector<ZSLGlobalRange> merged;
    for (const ZSLGlobalRange &range : found) {
        ZSLGlobalRange *previous = merged.empty() ? nullptr : &merged.back();
        // Only ranges that touch exactly are joined. A 4-byte global at 0x0FF8 ends at 0x0FFC,
        // where the 16-byte range above starts, and both become 20 bytes at 0x0FF8; any gap starts
        // a new range.
        if (previous && reinterpret_cast<char *>(previous->address) + previous->size ==
                            reinterpret_cast<char *>(range.address))
            previous->size += range.size;
        else
            merged.push_back(range);
    }
    // Unchanged ranges keep the copies, their values and the current owner, so adding another
    // sharer disturbs nobody.
    if (SameRanges(merged))
        return;
    // Copies of the former ranges would copy the wrong bytes.
    DropGlobalsCopies();
    if (merged.empty()) {
        FreeRanges();
        return;
    }
    if (!m_Ranges)
        m_Ranges = new ZSLGlobalRanges;
    m_Ranges->ranges.Clear();
    for (const ZSLGlobalRange &range : merged)
        m_Ranges->ranges.PushBack(range);
}

bool ZSLSharedScript::SameRanges(const std::vector<ZSLGlobalRange> &iRanges) const {
    // Missing ranges count as none, so a program that still has no globals compares equal.
    const int count = m_Ranges ? m_Ranges->ranges.Size() : 0;
    if (count != int(iRanges.size()))
        return false;
    for (int i = 0; i < count; ++i)
        if (m_Ranges->ranges[i].address != iRanges[size_t(i)].address ||
            m_Ranges->ranges[i].size != iRanges[size_t(i)].size)
            return false;
    return true;
}

void ZSLSharedScript::DropGlobalsCopy() {
    if (!m_GlobalsCopy)
        return;
    // Must leave the list before it is deleted, or DeleteBindings would delete it a second time.
    m_Bindings.Remove(m_GlobalsCopy);
    delete m_GlobalsCopy;
    m_GlobalsCopy = nullptr;
}

void ZSLSharedScript::DropGlobalsCopies() {
    DropGlobalsCopy();
    if (m_Sharers)
        for (ZSLSharedScript *sharer : *m_Sharers)
            sharer->DropGlobalsCopy();
}

void ZSLSharedScript::Unshare(BOOL iKeepListed) {
    // Created first, because its name is read from the program being left. That program is not
    // deleted: it stays with the main.
    ZSLProgram *program = new ZSLProgram(this, m_Program ? m_Program->GetName().CStr() : "");
    // The bindings and the globals copy belong to the shared program, whose
    // ranges may go with the main's last sharer: they go first.
    if (m_Main) {
        ZSLGlobalRanges *ranges = m_Main->m_Ranges;
        // Deleting a copy that owns the ranges would leave this sharer's values there for the
        // main, so the main's copy is read in while both still exist.
        if (ranges && m_GlobalsCopy && ranges->owner == m_GlobalsCopy && m_Main->m_GlobalsCopy)
            m_Main->m_GlobalsCopy->Read();
    }
    DeleteBindings();
    // PromoteSharer asks to stay listed, since it still walks the main's list and deletes it
    // itself.
    if (!iKeepListed && m_Main)
        m_Main->RemoveSharer(this);
    m_Program = program;
    m_Main = nullptr;
}

// With main A and sharers B and C, B takes over A's compiled program and becomes C's main, while A
// is left with the new program that Unshare made for B.
ZSLSharedScript *ZSLSharedScript::PromoteSharer() {
    if (!m_Sharers || m_Sharers->Size() == 0)
        return nullptr;
    ZSLSharedScript *first = (*m_Sharers)[0];
    first->Unshare(TRUE);
    ZSLProgram *shared = m_Program;
    m_Program = first->m_Program;
    m_Program->SetOwner(this);
    first->m_Program = shared;
    shared->SetOwner(first);
    // The sharers' globals copies work on this record's ranges, which go.
    for (int i = 1; i < m_Sharers->Size(); ++i)
        (*m_Sharers)[i]->DeleteBindings();
    // All copies have to be gone before the ranges, because their destructors look at the owner
    // there.
    DeleteBindings();
    FreeRanges();
    for (int i = 1; i < m_Sharers->Size(); ++i) {
        ZSLSharedScript *sharer = (*m_Sharers)[i];
        // AddSharer computes the ranges from first's program, so the exchange of programs above
        // must be complete by now.
        first->AddSharer(sharer);
        sharer->m_Main = first;
        sharer->m_Program = first->m_Program;
    }
    delete m_Sharers;
    m_Sharers = nullptr;
    // Linked last, when ranges, mains and programs are all in their new places.
    first->Link();
    if (first->m_Sharers)
        for (ZSLSharedScript *sharer : *first->m_Sharers)
            sharer->Link();
    return first;
}

void ZSLSharedScript::Unlink() {
    // A list exists only while it has entries, since RemoveSharer deletes an empty one. A record
    // that neither shares nor is shared is left unchanged.
    if (m_Sharers)
        PromoteSharer();
    else if (m_Main)
        Unshare(FALSE);
}
