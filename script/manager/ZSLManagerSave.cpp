// The manager's data in compositions: the global-script tree and the
// block-script tree, and the steps that bring loaded or copied blocks back
// to their scripts.
//
// A chunk is read whole into saved nodes before anything is made from it:
// kinds, counts, nesting and strings come from the file, and a chunk that
// does not hold together is dropped as a whole.

#include "engine/behavior/ZMBehavior.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMDependencyContext.h"
#include "engine/persistence/ZMStateChunk.h"
#include "engine/persistence/file/ZMFile.h"
#include "foundation/containers/XRange.h"
#include "script/compiler/ZSLProgram.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLRunBlock.h"
#include "script/manager/ZSLScriptRecord.h"
#include "script/manager/ZSLScriptTree.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kIdentifier = 1;
// LoadData turns away a chunk with another number, so a change in the layout needs a new value
// here.
constexpr int kVersion = 4;
constexpr int kHeaderPresent = 1;

// Header word bits.
constexpr int kHeaderRelease = 0x1;
constexpr int kHeaderFlagByte = 0x2;
constexpr int kHeaderMainAndText = 0x4;
constexpr int kHeaderExtraString = 0x8;
constexpr int kHeaderNoGlobals = 0x10;
// These bits tell ZSLChunkReader which fields are present, so they must match what SaveData and
// WriteLeaf write. The mask is 0xE; a release save adds bit 0 and gives 0xF.
constexpr int kWrittenHeader = kHeaderFlagByte | kHeaderMainAndText | kHeaderExtraString;

// Node kinds.
constexpr int kRootNode = 0;
constexpr int kFolderNode = 1;
constexpr int kGlobalNode = 2;
constexpr int kBlockNode = 3;

// Folders deeper than this are taken for a damaged chunk.
constexpr int kMaxNesting = 64;

// Ignores case, so "Level.TMS" ends with "tms". The length test comes first because a shorter name
// would put the compare before its start.
bool EndsWith(const char *iName, const char *iEnd) {
    const size_t length = strlen(iName), end = strlen(iEnd);
    return length >= end && !strcasecmp(iName + length - end, iEnd);
}

// The third zero is a count: SkipTrailer skips that many further words, here none.
void WriteTrailer(ZMStateChunk &ioChunk) {
    for (int i = 0; i < 3; ++i)
        ioChunk.WriteInt(0);
}

} // namespace

// A node as the chunk holds it.
struct ZSLSavedNode {
    int kind = kRootNode;
    XString name;
    XString text;
    // Tells a stored empty text from a node that had no text field.
    BOOL hasText = FALSE;
    ZMBehavior *block = nullptr;
    ZMBehavior *mainBlock = nullptr;
    ZMDWORD flags = 0;
    std::vector<ZSLSavedNode> children;
};

// Reads the nodes of a chunk; Failed tells that the chunk is damaged.
class ZSLChunkReader {
public:
    ZSLChunkReader(ZMStateChunk &ioChunk, ZMContext *iContext, int iHeader)
        : m_Chunk(ioChunk), m_Context(iContext), m_Header(iHeader) {}

    // The two trees start at depth 0, so depth 64 passes and 65 fails, which bounds the recursion.
    // A false at any level travels up and ends the whole read.
    bool ReadNode(ZSLSavedNode &oNode, int iDepth) {
        if (iDepth > kMaxNesting)
            return false;
        oNode.kind = m_Chunk.ReadInt();
        switch (oNode.kind) {
        case kFolderNode:
            m_Chunk.ReadString(&oNode.name);
            [[fallthrough]];
        case kRootNode:
            return ReadChildren(oNode, iDepth);
        case kGlobalNode:
            m_Chunk.ReadString(&oNode.name);
            m_Chunk.ReadString(&oNode.text);
            oNode.hasText = TRUE;
            return SkipTrailer();
        case kBlockNode:
            return ReadBlock(oNode) && SkipTrailer();
        default:
            return false;
        }
    }

private:
    // The size is in bytes and the position in words: 40 bytes at position 7 leave 3 words.
    int WordsLeft() const { return m_Chunk.GetDataSize() / 4 - m_Chunk.GetCurrentPos(); }
    // Every node takes a word at least.
    bool Fits(int iCount) const { return iCount >= 0 && iCount <= WordsLeft() && !m_Chunk.HasReadError(); }

    bool ReadChildren(ZSLSavedNode &ioNode, int iDepth) {
        const int count = m_Chunk.ReadInt();
        if (!Fits(count))
            return false;
        // Sized once before the loop, so the references to the children stay valid while ReadNode
        // fills them.
        ioNode.children.resize(size_t(count));
        for (ZSLSavedNode &child : ioNode.children)
            if (!ReadNode(child, iDepth + 1))
                return false;
        return !m_Chunk.HasReadError();
    }

    bool ReadBlock(ZSLSavedNode &oNode) {
        oNode.block = ZMAsBehavior(m_Chunk.ReadObject(m_Context));
        // One of two states results: a nonzero byte marks an indirect block, zero one that
        // PostLoad compiles. Without the header bit the flags stay 0 and neither happens.
        if (m_Header & kHeaderFlagByte)
            oNode.flags = m_Chunk.ReadByte() ? ZSL_RECORD_INDIRECT : ZSL_RECORD_COMPILE_ON_LOAD;
        if (m_Header & kHeaderMainAndText) {
            oNode.mainBlock = ZMAsBehavior(m_Chunk.ReadObject(m_Context));
            m_Chunk.ReadString(&oNode.text);
            oNode.hasText = TRUE;
        }
        // A block that cannot be found fails the node and with it the whole chunk; a null main
        // block is accepted and leaves the record on its own.
        return oNode.block != nullptr;
    }

    bool SkipTrailer() {
        m_Chunk.ReadInt();
        m_Chunk.ReadInt();
        const int count = m_Chunk.ReadInt();
        if (!Fits(count))
            return false;
        m_Chunk.Skip(count);
        return !m_Chunk.HasReadError();
    }

    ZMStateChunk &m_Chunk;
    ZMContext *m_Context;
    int m_Header;
};

BOOL ZSLManager::HoldsBlockOfFile(ZMFile *iFile) const {
    for (const auto &entry : m_Blocks)
        if (!iFile || iFile->IsObjectInFile(entry.first->GetID()))
            return TRUE;
    return FALSE;
}

namespace {

bool InFile(ZMFile *iFile, ZMObject *iObject) {
    return iObject && (!iFile || iFile->IsObjectInFile(iObject->GetID()));
}

// Folders are written even when nothing in them is chosen. A saved global script goes into
// whichever file is written, while a block script follows its block.
bool Chosen(ZMFile *iFile, ZSLScriptNode *iChild) {
    if (iChild->IsFolder())
        return true;
    ZSLScriptRecord *record = iChild->record;
    if (!record->IsSaved())
        return false;
    return record->GetKind() != ZSL_SCRIPT_BLOCK ||
           InFile(iFile, static_cast<ZSLBlockScript *>(record)->GetBlock());
}

} // namespace

// Null means that there is nothing to save. Otherwise the caller receives a closed chunk, newly
// allocated.
ZMStateChunk *ZSLManager::SaveData(ZMFile *iFile) {
    ZSLScriptNode *globals = m_Roots[ZSL_ROOT_GLOBAL];
    ZSLScriptNode *blocks = m_Roots[ZSL_ROOT_BLOCKS];
    if ((m_Flags & ZSL_FLAG_NO_SCRIPT) || (globals->children.empty() && blocks->children.empty()))
        return nullptr;
    // With no block in this file, global scripts alone can still justify a chunk, but not in a
    // file whose name ends in "tms" or "tmo". SAVE_ALWAYS lifts the need for globals, not the test
    // of the name.
    if (!HoldsBlockOfFile(iFile)) {
        if (globals->children.empty() && !(m_Flags & ZSL_FLAG_SAVE_ALWAYS))
            return nullptr;
        const char *name = iFile ? iFile->GetFileName().CStr() : "";
        if (EndsWith(name, "tms") || EndsWith(name, "tmo"))
            return nullptr;
    }
    ZMStateChunk *chunk = new ZMStateChunk(ZMCID_OBJECT, iFile);
    chunk->StartWrite();
    chunk->WriteIdentifier(kIdentifier);
    chunk->WriteInt(kVersion);
    chunk->WriteInt(kHeaderPresent);
    int header = kWrittenHeader;
    if (m_CompileMode == ZSL_MODE_RELEASE)
        header |= kHeaderRelease;
    if (m_Flags & ZSL_FLAG_SAVE_WITHOUT_GLOBALS) {
        header |= kHeaderNoGlobals;
        // The request holds for one chunk; left set, it would drop the globals from the next save
        // too.
        m_Flags &= ~ZSL_FLAG_SAVE_WITHOUT_GLOBALS;
    }
    chunk->WriteInt(header);
    // Belongs to kHeaderExtraString: LoadData reads one string here and discards it.
    chunk->WriteString("");
    if (!(header & kHeaderNoGlobals))
        WriteFolder(*chunk, iFile, *globals);
    WriteFolder(*chunk, iFile, *blocks);
    chunk->CloseChunk();
    return chunk;
}

void ZSLManager::WriteFolder(ZMStateChunk &ioChunk, ZMFile *iFile, const ZSLScriptNode &iFolder) {
    if (iFolder.parent) {
        ioChunk.WriteInt(kFolderNode);
        ioChunk.WriteString(iFolder.name.CStr());
    } else {
        ioChunk.WriteInt(kRootNode);
    }
    // The count stands before the children in the chunk, so the choice is made in full before the
    // first child is written.
    std::vector<ZSLScriptNode *> chosen;
    for (ZSLScriptNode *child : iFolder.children)
        if (Chosen(iFile, child))
            chosen.push_back(child);
    ioChunk.WriteInt(int(chosen.size()));
    for (ZSLScriptNode *child : chosen) {
        if (child->IsFolder())
            WriteFolder(ioChunk, iFile, *child);
        else
            WriteLeaf(ioChunk, iFile, child->record);
    }
}

void ZSLManager::WriteLeaf(ZMStateChunk &ioChunk, ZMFile *iFile, ZSLScriptRecord *iRecord) {
    XString text;
    if (iRecord->GetKind() == ZSL_SCRIPT_GLOBAL) {
        iRecord->GetText(text);
        ioChunk.WriteInt(kGlobalNode);
        ioChunk.WriteString(iRecord->GetName());
        ioChunk.WriteString(text.CStr());
        WriteTrailer(ioChunk);
        return;
    }
    ZSLBlockScript *record = static_cast<ZSLBlockScript *>(iRecord);
    ZSLSharedScript *main = record->GetMain();
    ZMBehavior *mainBlock = main && main->GetKind() == ZSL_SCRIPT_BLOCK
                                ? static_cast<ZSLBlockScript *>(main)->GetBlock()
                                : nullptr;
    ioChunk.WriteInt(kBlockNode);
    ioChunk.WriteObject(record->GetBlock());
    // Just the indirect bit is kept. ReadBlock turns a zero into COMPILE_ON_LOAD, so the other
    // flags of the record do not survive a save.
    ioChunk.WriteByte(char(record->GetFlags() & ZSL_RECORD_INDIRECT));
    ioChunk.WriteObject(mainBlock);
    // The text stays empty when the main block goes into the same file, as PostLoad ties the
    // record to it again. A main left outside the file would be lost on loading, so the record
    // then carries the text itself.
    if (!InFile(iFile, mainBlock) && !record->TextFromParameter())
        record->GetText(text);
    ioChunk.WriteString(text.CStr());
    WriteTrailer(ioChunk);
}

// A missing, outdated or damaged chunk still gives ZMERR_OK, so the rest of the composition can
// load; just a null chunk is an error. Nothing in the manager changes until both trees are read.
ZMERROR ZSLManager::LoadData(ZMStateChunk *iChunk, ZMFile *) {
    if (!iChunk)
        return ZMERR_INVALIDPARAMETER;
    iChunk->StartRead();
    if (!iChunk->SeekIdentifier(kIdentifier))
        return ZMERR_OK;
    if (iChunk->ReadInt() != kVersion) {
        OutputMessage("ZSL manager load data error : bad version", TRUE);
        return ZMERR_OK;
    }
    // Without a header word all bits count as clear: both trees are expected, and block nodes hold
    // neither flag byte nor text.
    const int header = (iChunk->ReadInt() & kHeaderPresent) ? iChunk->ReadInt() : 0;
    if (header & kHeaderExtraString)
        iChunk->ReadString(static_cast<XString *>(nullptr));
    ZSLChunkReader reader(*iChunk, m_Context, header);
    ZSLSavedNode globals, blocks;
    // When the globals are left out, the node keeps its default kind, a root without children, and
    // MakeNode adds nothing for it.
    const bool read =
        ((header & kHeaderNoGlobals) || reader.ReadNode(globals, 0)) && reader.ReadNode(blocks, 0);
    if (!read || iChunk->HasReadError()) {
        OutputMessage("ZSL manager load data error : bad data", FALSE);
        return ZMERR_OK;
    }
    // The chunk sets the compile mode only while the manager has no script. This must come before
    // MakeNode, since creating a script clears the flag.
    if (m_Flags & ZSL_FLAG_NO_SCRIPT)
        m_CompileMode = header & kHeaderRelease;
    MakeNode(globals, m_Roots[ZSL_ROOT_GLOBAL]);
    MakeNode(blocks, m_Roots[ZSL_ROOT_BLOCKS]);
    return ZMERR_OK;
}

void ZSLManager::MakeNode(const ZSLSavedNode &iNode, ZSLScriptNode *ioParent) {
    ZSLScriptRecord *record = nullptr;
    switch (iNode.kind) {
    case kRootNode:
        // A root adds no level of its own: its children go straight into the given folder.
        for (const ZSLSavedNode &child : iNode.children)
            MakeNode(child, ioParent);
        return;
    case kFolderNode: {
        // Folders of the same name are merged, so loading into a filled tree does not double them.
        ZSLScriptNode *folder = ioParent->FindFolder(iNode.name.CStr());
        if (!folder)
            folder = ioParent->AddFolder(iNode.name.CStr());
        for (const ZSLSavedNode &child : iNode.children)
            MakeNode(child, folder);
        return;
    }
    case kGlobalNode: {
        // CreateGlobalScript may change the name to make it unique, hence the copy. It returns
        // null when a script with this text exists, and then no leaf is added.
        XString name = iNode.name;
        record = CreateGlobalScript(name, iNode.text.CStr());
        break;
    }
    default: {
        ZSLBlockScript *block = CreateBlockScript(iNode.block);
        if (iNode.hasText)
            block->SetStoredText(iNode.text.CStr());
        block->SetFlags(iNode.flags);
        // The main is kept as a block, not a record, because its own node may come later in the
        // chunk.
        m_PendingLoads.emplace_back(block, iNode.mainBlock);
        record = block;
    }
    }
    if (record)
        ioParent->AddLeaf(record);
}

// Works in two passes, so the order in the chunk does not matter. If B shares A's script and was
// saved first, the first pass registers and compiles A, and the second finds A's record and ties B
// to it.
ZMERROR ZSLManager::PostLoad() {
    std::vector<ZSLBlockScript *> compile;
    std::vector<std::pair<ZSLBlockScript *, ZMBehavior *>> kept;
    for (const auto &[record, mainBlock] : m_PendingLoads) {
        // The run functions and the callback find the record through this parameter, so it must
        // name the one MakeNode created.
        ZSLSetBlockRecord(record->GetBlock(), record);
        if (mainBlock) {
            kept.emplace_back(record, mainBlock);
            continue;
        }
        // TRUE because MakeNode has already put the record into its folder; a second leaf would be
        // added otherwise.
        AddBlockScript(record, TRUE);
        if (record->GetFlags() & ZSL_RECORD_COMPILE_ON_LOAD)
            compile.push_back(record);
    }
    int errors = 0, warnings = 0;
    CompileScripts(errors, warnings, compile.data(), int(compile.size()), nullptr, 0);
    for (const auto &[record, mainBlock] : kept) {
        // If no record is found for the main block, AddBlockScript treats this one as standing
        // alone and looks for a script to share.
        if (ZSLBlockScript *main = FindBlockScript(mainBlock))
            record->SetMain(main);
        AddBlockScript(record, TRUE);
    }
    m_PendingLoads.clear();
    return ZMERR_OK;
}

ZMERROR ZSLManager::OnPostCopy(ZMDependencyContext &iCopy) {
    if ((m_Flags & ZSL_FLAG_NO_SCRIPT) || !iCopy.ContainsClass(ZMCID_BEHAVIOR))
        return ZMERR_OK;
    for (int i = 0; i < iCopy.GetCollectedCount(); ++i) {
        const ZM_ID source = iCopy.GetCollectedID(i);
        // Collected objects of other kinds are turned away inside CopyBlockScript.
        CopyBlockScript(ZMAsBehavior(m_Context->GetObject(source)),
                        ZMAsBehavior(m_Context->GetObject(iCopy.GetCopyID(source))));
    }
    return ZMERR_OK;
}

// Gives a copied block the script of its source: by sharing when the source is registered,
// otherwise as a text of its own.
void ZSLManager::CopyBlockScript(ZMBehavior *iSource, ZMBehavior *iCopy) {
    if (!iSource || !iCopy || iSource->GetPrototypeGuid() != ZSL_RUN_BLOCK_GUID)
        return;
    ZSLBlockScript *source = FindBlockScript(iSource);
    ZSLBlockScript *copy = FindBlockScript(iCopy);
    if (!source || !copy || source->TextFromParameter())
        return;
    ZSLBlockScript *compiled = copy;
    if (IsRegistered(source)) {
        // A record with a main no longer frees its name in RemoveBlockScript, so the name is given
        // back before the copy becomes a sharer.
        ReleaseScriptName(copy->GetName());
        copy->SetMain(source);
        if (source->HasCode())
            return;
        // The copy now depends on its main, so it is the source that gets compiled.
        compiled = source;
    } else {
        copy->SetText(source->GetStoredText().CStr());
    }
    int errors = 0, warnings = 0;
    CompileScripts(errors, warnings, &compiled, 1, nullptr, 0);
}
