#pragma once
// One compiled script: its syntax tree, word code, string constants, the
// variables it exposes to the script manager and, in release mode, its
// machine code. Calls into globals scripts refer to their programs and are
// linked once every program of a batch has machine code.

#include "script/compiler/ZSLNode.h"
#include "script/compiler/ZSLType.h"

class ZSLProgram;

// Kinds of exposed variables; plain declarations make no entry.
enum ZSLEntryKind {
    ZSL_ENTRY_HOST = 1,
    ZSL_ENTRY_EXTERN = 2,
    ZSL_ENTRY_STATIC = 3,
    ZSL_ENTRY_SHARED = 4,
};

// Object flag of an entry: the variable is reached through a reference slot.
constexpr ZMDWORD ZSL_ENTRY_OBJECT = 4;

struct ZSLProgramEntry {
    // Word index in the machine's data area.
    int dataOffset = 0;
    XString *name = nullptr;
    ZSLQualifiedType type;
    ZMDWORD kind = 0;
    // A host variable's value, 0 for the other kinds.
    ZMDWORD value = 0;
    ZMDWORD objectFlag = 0;
};
static_assert(sizeof(ZSLProgramEntry) == 44, "entries are 44-byte records");

// A 32-bit placeholder in this program's machine code that receives the
// machine-code address of a word-code position in another program.
struct ZSLProgramLink {
    ZSLProgram *program = nullptr;
    int position = 0;
    int byteOffset = 0;
};
static_assert(sizeof(ZSLProgramLink) == 12, "links are 12-byte records");

enum ZSLProgramMode {
    ZSL_MODE_DEBUG = 0,
    ZSL_MODE_RELEASE = 1,
};

class ZSLProgram {
public:
    static constexpr int SECTION_COUNT = 4;

    // The owner is the script object; its address is also the program's
    // declaration group in the registry.
    ZSLProgram(void *iOwner, const char *iName);
    ~ZSLProgram();
    ZSLProgram(const ZSLProgram &) = delete;
    ZSLProgram &operator=(const ZSLProgram &) = delete;

    void *GetOwner() const { return m_Owner; }
    void SetOwner(void *iOwner) { m_Owner = iOwner; }
    const XString &GetName() const { return m_Name; }
    void SetName(const char *iText) { m_Name = iText; }
    int GetMode() const { return m_Mode; }
    void SetMode(int iMode) { m_Mode = iMode; }
    ZMDWORD GetState() const { return m_State; }
    void SetState(ZMDWORD iState) { m_State = iState; }

    XArray<ZMDWORD> &GetCode() { return m_Code; }
    const XArray<ZMDWORD> &GetCode() const { return m_Code; }
    int CodeSize() const { return m_Code.Size(); }
    // Position -1 appends; another inserts before the word there, moving the
    // recorded string operands behind it. Outside 0..size nothing happens.
    void EmitWord(ZMDWORD iWord, int iPosition = -1);
    // Emits the string index of a literal node's text, quotes dropped.
    void EmitString(const ZSLNode *iLiteral, int iPosition = -1);
    void DropWords(int iCount);
    void AddFunctionStart() { m_FunctionStarts.PushBack(m_Code.Size()); }
    const XArray<int> &GetFunctionStarts() const { return m_FunctionStarts; }
    // Replaces each string index in the word code by its constant's address.
    void ResolveStrings();
    int GetStringCount() const { return m_Strings.Size(); }
    const char *GetString(int iIndex) const { return m_Strings[iIndex]; }
    const XArray<int> &GetStringPositions() const { return m_StringPositions; }

    // Sections 0 enumerations, 1 structures, 2 global declarations, 3 function
    // signatures: list nodes whose children the parser files.
    ZSLNode *GetSection(int iIndex) { return &m_Sections[iIndex]; }
    void ResetSections();
    ZSLNode *GetFunctionList() const { return m_FunctionList; }
    void SetFunctionList(ZSLNode *iList) { m_FunctionList = iList; }

    XClassArray<ZSLProgramEntry> &GetEntries() { return m_Entries; }
    const XClassArray<ZSLProgramEntry> &GetEntries() const { return m_Entries; }
    void AddEntry(const ZSLProgramEntry &iEntry) { m_Entries.PushBack(iEntry); }

    // Machine code lives in sealed code pages: readable and executable, never
    // writable at the same time.
    void SetMachineCode(const void *iBytes, int iSize);
    const void *GetMachineCode() const { return m_MachineCode; }
    int GetMachineCodeSize() const { return m_MachineCodeSize; }
    void SetFunctionOffset(int iPosition, int iOffset) {
        m_FunctionOffsets.InsertOrAssign(iPosition, iOffset);
    }
    // The machine-code address of a function's word-code position, or null.
    const void *GetFunctionAddress(int iPosition) const;
    void AddLink(const ZSLProgramLink &iLink) { m_Links.PushBack(iLink); }
    const XArray<ZSLProgramLink> &GetLinks() const { return m_Links; }
    // Writes the addresses of the links whose targets have machine code now;
    // the others stay for a later call.
    void Link();

    void ClearCode();
    // The start of every compilation.
    void Reset();

private:
    void ShiftStringPositions(int iPosition);
    void FreeStrings();
    void FreeMachineCode();
    // The placeholder's value, 0 while the target has no machine code.
    ZMDWORD LinkTarget(const ZSLProgramLink &iLink) const;
    void WriteMachineWord(int iByteOffset, ZMDWORD iValue);

    void *m_Owner;
    XArray<ZMDWORD> m_Code;
    int m_Mode = ZSL_MODE_RELEASE;
    XString m_Name;
    XArray<char *> m_Strings;
    XHashTable<const char *, int> m_StringIndex;
    XArray<int> m_StringPositions;
    XClassArray<ZSLProgramEntry> m_Entries;
    XArray<int> m_FunctionStarts;
    void *m_MachineCode = nullptr;
    int m_MachineCodeSize = -1;
    ZSLNode *m_FunctionList = nullptr;
    ZSLNode m_Sections[SECTION_COUNT];
    ZMDWORD m_State = 0;
    XHashTable<int, int> m_FunctionOffsets;
    XArray<ZSLProgramLink> m_Links;
};
