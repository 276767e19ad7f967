/*
 * Holds what compiling a program produces: word code, the texts its string operands name, and
 * machine code in sealed pages. String operands are emitted as table indices and stay so until
 * ResolveStrings puts addresses in their place, which makes the code depend on the texts staying
 * allocated. Machine code is installed separately by SetMachineCode; Link then writes in the
 * function addresses of linked programs, and can be called again for those that were not ready.
 */
#include "script/compiler/ZSLProgram.h"

#include "foundation/containers/XRange.h"
#include "platform/system/system.h"

#include <cstring>

ZSLProgram::ZSLProgram(void *iOwner, const char *iName)
    : m_Owner(iOwner), m_Name(iName), m_StringIndex(16), m_FunctionOffsets(16) {
    ResetSections();
}

ZSLProgram::~ZSLProgram() {
    ClearCode();
    // Machine code set on a program without word code is not cleared above.
    FreeMachineCode();
    FreeStrings();
}

// Position -1 appends. An insertion at 5 turns recorded string positions 4 and 9 into 4 and 10; a
// position outside the code is ignored.
void ZSLProgram::EmitWord(ZMDWORD iWord, int iPosition) {
    if (iPosition == -1) {
        m_Code.PushBack(iWord);
        return;
    }
    if (iPosition < 0 || iPosition > m_Code.Size())
        return;
    m_Code.Insert(m_Code.Begin() + iPosition, iWord);
    ShiftStringPositions(iPosition);
}

void ZSLProgram::ShiftStringPositions(int iPosition) {
    for (int &position : m_StringPositions)
        if (position >= iPosition)
            ++position;
}

void ZSLProgram::EmitString(const ZSLNode *iLiteral, int iPosition) {
    const char *text = iLiteral && iLiteral->value ? iLiteral->value->CStr() : "";
    size_t length = strlen(text);
    if (text[0] == '"') {
        ++text;
        // A quoted literal of five characters gives a text of three. A lone quote gives an empty
        // text instead of a negative length.
        length = length >= 2 ? length - 2 : 0;
    }
    char *copy = new char[length + 1];
    memcpy(copy, text, length);
    copy[length] = '\0';
    int index = m_Strings.Size();
    // Equal texts share one table entry, so the new copy is kept only when it is the first. From
    // then on m_Strings owns it and the index merely uses it as a key.
    if (int *known = m_StringIndex.FindPtr(copy)) {
        index = *known;
        delete[] copy;
    } else {
        m_Strings.PushBack(copy);
        m_StringIndex.Insert(copy, index);
    }
    if (iPosition == -1) {
        m_StringPositions.PushBack(m_Code.Size());
        m_Code.PushBack(static_cast<ZMDWORD>(index));
    } else if (iPosition >= 0 && iPosition <= m_Code.Size()) {
        // The insertion shifts recorded positions at or after this one, so the new position is
        // added only afterwards; otherwise it would be shifted too.
        EmitWord(static_cast<ZMDWORD>(index), iPosition);
        m_StringPositions.PushBack(iPosition);
    }
}

void ZSLProgram::DropWords(int iCount) {
    if (iCount <= 0)
        return;
    m_Code.Resize(iCount < m_Code.Size() ? m_Code.Size() - iCount : 0);
    // Words emitted later in their place are no string operands.
    for (int i = m_StringPositions.Size() - 1; i >= 0; --i)
        if (m_StringPositions[i] >= m_Code.Size())
            m_StringPositions.EraseAt(i);
}

void ZSLProgram::ResolveStrings() {
    for (int position : m_StringPositions) {
        // Words dropped after their string was emitted have no operand left.
        if (position >= m_Code.Size() || m_Code[position] >= static_cast<ZMDWORD>(m_Strings.Size()))
            continue;
        m_Code[position] = static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(m_Strings[m_Code[position]]));
    }
}

// The sections only point to their children, which belong to the node pool, so clearing the lists
// frees no node.
void ZSLProgram::ResetSections() {
    m_FunctionList = nullptr;
    for (ZSLNode &section : m_Sections) {
        section.kind = ZSL_NODE_CODES;
        section.children.Clear();
    }
    m_Sections[2].line = -1;
}

void ZSLProgram::SetMachineCode(const void *iBytes, int iSize) {
    // The old code goes first, so a null input or any failure below leaves the program with no
    // machine code at all.
    FreeMachineCode();
    if (!iBytes || iSize <= 0)
        return;
    void *pages = sys::AllocateCodePages(static_cast<size_t>(iSize));
    if (!pages)
        return;
    memcpy(pages, iBytes, static_cast<size_t>(iSize));
    // The bytes must be copied in before sealing; Link has to unseal the pages to write to them
    // again.
    if (!sys::SealCodePages(pages, static_cast<size_t>(iSize))) {
        sys::FreeCodePages(pages, static_cast<size_t>(iSize));
        return;
    }
    m_MachineCode = pages;
    m_MachineCodeSize = iSize;
}

void ZSLProgram::FreeMachineCode() {
    if (m_MachineCode)
        sys::FreeCodePages(m_MachineCode, static_cast<size_t>(m_MachineCodeSize));
    m_MachineCode = nullptr;
    m_MachineCodeSize = -1;
}

// Maps a function's position to its place in the machine code. Null covers missing machine code,
// an unknown position and an offset outside the pages, and LinkTarget passes it on as 0.
const void *ZSLProgram::GetFunctionAddress(int iPosition) const {
    const int *offset = m_FunctionOffsets.FindPtr(iPosition);
    if (!m_MachineCode || !offset || *offset < 0 || *offset >= m_MachineCodeSize)
        return nullptr;
    return static_cast<const char *>(m_MachineCode) + *offset;
}

ZMDWORD ZSLProgram::LinkTarget(const ZSLProgramLink &iLink) const {
    if (!iLink.program)
        return 0;
    return static_cast<ZMDWORD>(
        reinterpret_cast<uintptr_t>(iLink.program->GetFunctionAddress(iLink.position)));
}

void ZSLProgram::WriteMachineWord(int iByteOffset, ZMDWORD iValue) {
    memcpy(static_cast<char *>(m_MachineCode) + iByteOffset, &iValue, sizeof iValue);
}

void ZSLProgram::Link() {
    if (!m_MachineCode)
        return;
    const size_t size = static_cast<size_t>(m_MachineCodeSize);
    bool unsealed = false;
    for (int i = 0; i < m_Links.Size();) {
        const ZSLProgramLink &link = m_Links[i];
        const ZMDWORD target = LinkTarget(link);
        // All four bytes must fit: with 100 bytes of code the last valid offset is 96.
        const bool inside = link.byteOffset >= 0 && link.byteOffset <= m_MachineCodeSize - 4;
        // A link that cannot be written yet stays in the list for a later call.
        if (!target || !inside) {
            ++i;
            continue;
        }
        // Pages are unsealed only when the first writable link turns up. If that fails, every link
        // is kept.
        if (!unsealed && !(unsealed = sys::UnsealCodePages(m_MachineCode, size)))
            return;
        WriteMachineWord(link.byteOffset, target);
        // The next link moves into this index, so i does not advance. A written link is forgotten,
        // so the target's machine code has to keep its address from here on.
        m_Links.EraseAt(i);
    }
    if (unsealed)
        sys::SealCodePages(m_MachineCode, size);
}

void ZSLProgram::FreeStrings() {
    for (char *text : m_Strings)
        delete[] text;
    m_Strings.Clear();
    // The index's keys are the texts just freed.
    m_StringIndex.Clear();
    m_StringPositions.Clear();
}

void ZSLProgram::ClearCode() {
    // Without word code nothing below is released, strings and machine code included, which is why
    // the destructor and Reset call FreeStrings themselves.
    if (m_Code.Size() == 0)
        return;
    m_Code.Clear();
    FreeMachineCode();
    m_FunctionOffsets.Clear();
    m_Links.Clear();
    m_FunctionStarts.Clear();
    FreeStrings();
}

void ZSLProgram::Reset() {
    ClearCode();
    m_Entries.Clear();
    FreeStrings();
    // Only the lowest state bit is cleared; the others survive, and so do the sections, which have
    // their own reset.
    m_State &= ~1u;
}
