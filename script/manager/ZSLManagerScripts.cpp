// The manager's script records: their tables, the sharing rule, the unique
// names and the folder tree.

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMContext.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLRunBlock.h"
#include "script/manager/ZSLScriptContext.h"
#include "script/manager/ZSLScriptRecord.h"
#include "script/manager/ZSLScriptTree.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Whether two blocks have the same numbers of inputs, outputs and parameters.
bool SameShape(const ZMBehavior *iA, const ZMBehavior *iB) {
    return iA->GetInputCount() == iB->GetInputCount() && iA->GetOutputCount() == iB->GetOutputCount() &&
           iA->GetInputParameterCount() == iB->GetInputParameterCount() &&
           iA->GetOutputParameterCount() == iB->GetOutputParameterCount();
}

// The name with the number it ends in counted up, or with "2" appended.
std::string NextName(const std::string &iName) {
    size_t digits = iName.size();
    // isdigit is undefined for negative values, which a plain char above 127 can have; the cast
    // prevents that.
    while (digits > 0 && isdigit(static_cast<unsigned char>(iName[digits - 1])))
        --digits;
    if (digits == iName.size())
        return iName + "2";
    const std::string stem = iName.substr(0, digits);
    // Leading zeros are lost: "Door007" gives "Door8". A number too large for strtoul comes back
    // as the largest value, and adding 1 wraps it to 0.
    const unsigned long number = strtoul(iName.c_str() + digits, nullptr, 10);
    return stem + std::to_string(number + 1);
}

} // namespace

void ZSLManager::CreateRootFolders() {
    m_Roots[ZSL_ROOT_GLOBAL] = new ZSLScriptNode(nullptr, "Global ZSL");
    m_Roots[ZSL_ROOT_BLOCKS] = new ZSLScriptNode(nullptr, "Run ZSL");
    m_Roots[ZSL_ROOT_ACTIONS] = new ZSLScriptNode(nullptr, "Actions");
}

// The order matters: block records go while the script context they were given still exists, and
// the context is deleted last. The roots are null by the time the global scripts go, which
// RemoveScriptNode allows for.
void ZSLManager::DestroyScripts() {
    EmptyTree();
    // Blocks that outlive the manager cannot reach it to destroy their records.
    while (!m_Blocks.empty())
        DestroyBlockScript(m_Blocks.back().second);
    for (ZSLScriptNode *&root : m_Roots) {
        delete root;
        root = nullptr;
    }
    DestroyGlobalScripts();
    delete m_ScriptContext;
    m_ScriptContext = nullptr;
}

// The actions folder is left alone. The null test covers calls made when the roots do not exist.
void ZSLManager::EmptyTree() {
    for (ZSLRootFolder root : {ZSL_ROOT_GLOBAL, ZSL_ROOT_BLOCKS})
        if (m_Roots[root])
            m_Roots[root]->Empty();
}

// Two passes, so that all records with sharers have made their globals current before the first
// copy is reset, whatever their order in the table.
void ZSLManager::ResetBlockGlobals() {
    for (ZSLScriptRecord *record : m_Records)
        if (record->GetKind() == ZSL_SCRIPT_BLOCK && static_cast<ZSLBlockScript *>(record)->GetSharers())
            static_cast<ZSLBlockScript *>(record)->MakeGlobalsCurrent();
    for (ZSLScriptRecord *record : m_Records)
        if (record->GetKind() == ZSL_SCRIPT_BLOCK && static_cast<ZSLBlockScript *>(record)->GetMain())
            static_cast<ZSLBlockScript *>(record)->ResetGlobalsCopy();
}

void ZSLManager::DestroyGlobalScripts() {
    // Collected first because DestroyGlobalScript erases from m_Records, which would invalidate a
    // loop over it.
    std::vector<ZSLGlobalScript *> globals;
    for (ZSLScriptRecord *record : m_Records)
        if (record->GetKind() == ZSL_SCRIPT_GLOBAL)
            globals.push_back(static_cast<ZSLGlobalScript *>(record));
    for (ZSLGlobalScript *global : globals)
        DestroyGlobalScript(global);
}

// A block's record is in m_Blocks from its creation, but in m_Records only between AddBlockScript
// and its removal. The pointer is merely compared, never followed.
BOOL ZSLManager::IsRegistered(const ZSLScriptRecord *iRecord) const {
    return std::find(m_Records.begin(), m_Records.end(), iRecord) != m_Records.end();
}

ZSLBlockScript *ZSLManager::FindBlockScript(const ZMBehavior *iBlock) const {
    for (const auto &[block, record] : m_Blocks)
        if (block == iBlock)
            return record;
    return nullptr;
}

// Keeps one entry for a block: a second call replaces the record in place. Detach relies on this
// when it swaps two records.
void ZSLManager::MapBlockScript(ZMBehavior *iBlock, ZSLBlockScript *iRecord) {
    for (auto &entry : m_Blocks)
        if (entry.first == iBlock) {
            entry.second = iRecord;
            return;
        }
    m_Blocks.emplace_back(iBlock, iRecord);
}

// With a block, looks for a script to share: name, counts of inputs, outputs and parameters, and
// text must all agree. Without one, the text alone decides, and both global and block scripts can
// match.
ZSLScriptRecord *ZSLManager::FindScript(const char *iName, const char *iText, ZMBehavior *iBlock) {
    const char *name = iName ? iName : "";
    const char *text = iText ? iText : "";
    // Blocks that still have the default name and text are never matched, so editing one new block
    // does not change the others.
    if (!strcmp(name, "Run ZSL") && !strcmp(text, ZSL_DEFAULT_SCRIPT_TEXT))
        return nullptr;
    XString current;
    for (ZSLScriptRecord *record : m_Records) {
        if (iBlock) {
            if (record->GetKind() != ZSL_SCRIPT_BLOCK)
                continue;
            const ZMBehavior *block = static_cast<ZSLBlockScript *>(record)->GetBlock();
            if (!block || strcmp(block->GetName() ? block->GetName() : "", name) || !SameShape(block, iBlock))
                continue;
        }
        if (record->GetText(current) && current == text)
            return record;
    }
    return nullptr;
}

// Returns null if a script of either kind already has this text; empty texts may repeat. On
// success ioName holds the unique name. The record is registered here, but the caller adds it to
// the folder tree.
ZSLGlobalScript *ZSLManager::CreateGlobalScript(XString &ioName, const char *iText) {
    const char *text = iText ? iText : "";
    if (*text && FindScript(ioName.CStr(), text, nullptr))
        return nullptr;
    m_Flags &= ~ZSL_FLAG_NO_SCRIPT;
    MakeUniqueScriptName(ioName);
    ZSLGlobalScript *record = new ZSLGlobalScript(this);
    record->SetProgram(new ZSLProgram(record, ioName.CStr()));
    record->SetText(text);
    m_Records.push_back(record);
    return record;
}

ZSLBlockScript *ZSLManager::CreateBlockScript(ZMBehavior *iBlock) {
    // Made with the first block script and then used by all of them; DestroyScripts deletes it.
    if (!m_ScriptContext)
        m_ScriptContext = new ScriptContextBB(m_Context);
    ZSLBlockScript *record = new ZSLBlockScript(this, nullptr, iBlock, m_ScriptContext);
    // A placeholder that is not entered in m_UsedNames; AddBlockScript sets the real name if the
    // record does not share.
    record->SetProgram(new ZSLProgram(record, "Unnamed"));
    MapBlockScript(iBlock, record);
    m_Flags &= ~ZSL_FLAG_NO_SCRIPT;
    return record;
}

// Registers a record once; a repeated call changes nothing. A record without a block main first
// looks for a script to share, and takes a unique name of its own if there is none.
ZSLScriptRecord *ZSLManager::AddBlockScript(ZSLBlockScript *iRecord, BOOL iLoading) {
    if (IsRegistered(iRecord))
        return iRecord;
    ZSLSharedScript *main = iRecord->GetMain();
    if (!main || main->GetKind() != ZSL_SCRIPT_BLOCK) {
        ZMBehavior *block = iRecord->GetBlock();
        ZSLScriptRecord *found = nullptr;
        if (!iRecord->TextFromParameter()) {
            XString text;
            iRecord->GetText(text);
            found = FindScript(block->GetName(), text.CStr(), block);
            if (found && found->GetKind() == ZSL_SCRIPT_BLOCK) {
                ZSLSharedScript *shared = static_cast<ZSLSharedScript *>(found);
                // Keeps sharing one level deep: if C matches B and B shares A, then C gets A as
                // its main, not B.
                iRecord->SetMain(shared->GetMain() ? shared->GetMain() : shared);
            } else {
                found = nullptr;
            }
        }
        if (!found) {
            XString name(block->GetName());
            MakeUniqueScriptName(name);
            iRecord->SetName(name.CStr());
        }
    }
    // ZSLRunIndirect checks for code at run time, so it can be set before the script is compiled.
    if (iRecord->GetFlags() & ZSL_RECORD_INDIRECT)
        iRecord->GetBlock()->SetFunction(ZSLRunIndirect);
    if (!iLoading)
        m_Roots[ZSL_ROOT_BLOCKS]->AddLeaf(iRecord);
    m_Records.push_back(iRecord);
    return iRecord;
}

void ZSLManager::DestroyProgramAndRecord(ZSLScriptRecord *iRecord) {
    ZSLProgram *program = iRecord->GetProgram();
    // A sharer can hold a program owned by another record; deleting it here would take it from its
    // owner.
    if (program && program->GetOwner() == iRecord)
        delete program;
    delete iRecord;
}

// The name and the group are taken from the record, so both are released before it is deleted.
BOOL ZSLManager::DestroyGlobalScript(ZSLGlobalScript *iRecord) {
    auto it = std::find(m_Records.begin(), m_Records.end(), iRecord);
    if (it == m_Records.end())
        return FALSE;
    m_Records.erase(it);
    ReleaseScriptName(iRecord->GetName());
    m_Registry->RemoveGroup(GroupOf(iRecord), FALSE);
    RemoveScriptNode(m_Roots[ZSL_ROOT_GLOBAL], iRecord);
    DestroyProgramAndRecord(iRecord);
    return TRUE;
}

// Takes the record out of the table and the tree but keeps it alive and mapped to its block, so
// AddBlockScript can register it again. The name is freed just for a record that stands alone, and
// this is asked before Unlink.
BOOL ZSLManager::RemoveBlockScript(ZSLBlockScript *iRecord) {
    auto it = std::find(m_Records.begin(), m_Records.end(), iRecord);
    if (it == m_Records.end())
        return FALSE;
    m_Records.erase(it);
    if (!iRecord->GetMain() && !iRecord->GetSharers())
        ReleaseScriptName(iRecord->GetName());
    iRecord->Unlink();
    RemoveScriptNode(m_Roots[ZSL_ROOT_BLOCKS], iRecord);
    return TRUE;
}

// Works for registered and unregistered records alike, but iRecord must not be null. The entry in
// m_Blocks goes too, which is what ends the loop in DestroyScripts.
BOOL ZSLManager::DestroyBlockScript(ZSLBlockScript *iRecord) {
    auto it = std::find_if(m_Blocks.begin(), m_Blocks.end(),
                           [iRecord](const auto &iEntry) { return iEntry.second == iRecord; });
    if (it != m_Blocks.end())
        m_Blocks.erase(it);
    // A record destroyed while registered would stay in the table.
    auto registered = std::find(m_Records.begin(), m_Records.end(), iRecord);
    if (registered != m_Records.end())
        m_Records.erase(registered);
    iRecord->Unlink();
    DestroyProgramAndRecord(iRecord);
    return TRUE;
}

BOOL ZSLManager::RemoveScriptNode(ZSLScriptNode *iFolder, ZSLScriptRecord *iRecord) {
    return iFolder && iFolder->RemoveLeaf(iRecord);
}

// With "Door" and "Door2" taken, "Door" becomes "Door3". The compare is case-sensitive. The result
// stays reserved until ReleaseScriptName gives it back.
void ZSLManager::MakeUniqueScriptName(XString &ioName) {
    std::string name = ioName.CStr();
    while (std::find(m_UsedNames.begin(), m_UsedNames.end(), name) != m_UsedNames.end())
        name = NextName(name);
    ioName = name.c_str();
    m_UsedNames.push_back(name);
}

void ZSLManager::ReleaseScriptName(const char *iName) {
    auto it = std::find(m_UsedNames.begin(), m_UsedNames.end(), std::string(iName ? iName : ""));
    if (it != m_UsedNames.end())
        m_UsedNames.erase(it);
}
