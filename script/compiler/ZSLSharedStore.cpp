/*
 * Places variables in the machine's data area from the top down and keeps the calls that build and
 * destroy their objects. Declare reserves the words, lowers the machine's data limit and lets the
 * Construct functions walk the type until they reach values with a constructor, which are recorded
 * and run at once. Reinitialise and Clear replay those records. The public operations that change
 * the store first call Refresh, because records and offsets mean nothing in a new data area.
 */
#include "script/compiler/ZSLSharedStore.h"

#include "script/compiler/ZSLCallNative.h"
#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLRegistry.h"

#include <bit>
#include <cstring>

namespace {

BOOL SameDimensions(const XArray<int> &iA, const XArray<int> &iB) {
    if (iA.Size() != iB.Size())
        return FALSE;
    for (int i = 0; i < iA.Size(); ++i)
        if (iA[i] != iB[i])
            return FALSE;
    return TRUE;
}

// Compares the type's name rather than its pointer, so a type that was removed and declared again
// under the same name still agrees.
BOOL Agree(const ZSLSharedVariable &iVariable, const ZSLQualifiedType &iType) {
    return iVariable.type.flags == iType.flags &&
           iVariable.baseTypeName.Compare(XString(*iType.GetCanonicalName())) == 0 &&
           SameDimensions(iVariable.type.dimensions, iType.dimensions);
}

char *CopyName(const char *iName) {
    size_t length = strlen(iName) + 1;
    char *copy = new char[length];
    memcpy(copy, iName, length);
    return copy;
}

} // namespace

ZSLSharedStore::ZSLSharedStore(ZSLStringTable &iStrings, ZSLRegistry &iRegistry, ZSLMachine &iMachine)
    : m_Strings(iStrings), m_Registry(iRegistry), m_Machine(iMachine) {
    Reset();
}

ZSLSharedStore::~ZSLSharedStore() {
    Clear();
}

ZSLSharedVariable *ZSLSharedStore::Declare(const ZSLQualifiedType &iType, const char *iName,
                                           ZSLProgram *iProgram) {
    Refresh();
    const char *name = iName ? iName : "";
    if (ZSLSharedVariable **found = m_Names.FindPtr(name))
        return Agree(**found, iType) ? *found : nullptr;
    int size = iType.GetWordCount();
    // Below word 0 the storage would lie outside the data area.
    if (size < 0 || size > m_TopOffset)
        return nullptr;
    // The offset counts words: a variable of 3 words declared at a top of 1000 gets 997, which
    // becomes the new top and the machine's limit.
    m_TopOffset -= size;
    m_Machine.SetDataLimit(m_TopOffset);
    ZSLSharedVariable *variable = new ZSLSharedVariable;
    variable->dataOffset = m_TopOffset;
    variable->type = iType;
    variable->baseTypeName = *iType.GetCanonicalName();
    variable->size = size;
    // The table stores only the pointer, so the key has to be a copy owned by the store. Reset
    // frees it.
    m_Names.Insert(CopyName(name), variable);
    // Turns the word index into bytes and skips the reference slot: 997 gives 4 * 997 + 4 = 3992.
    Construct(iType, 4 * m_TopOffset + 4, iProgram);
    return variable;
}

void ZSLSharedStore::Reinitialise() {
    Refresh();
    Run(m_Destructors);
    RunConstructors();
}

void ZSLSharedStore::Clear() {
    // If the data area was replaced, this empties the destructor list, so nothing is run on
    // storage that is no longer there.
    Refresh();
    Run(m_Destructors);
    Reset();
}

void ZSLSharedStore::Refresh() {
    if (m_DataVersion != m_Machine.GetDataVersion())
        Reset();
}

// Runs no destructors; a caller that needs them must run them first. Both lists of constructor
// data are cleared together because they share their indices.
void ZSLSharedStore::Reset() {
    for (auto it = m_Names.Begin(); it != m_Names.End(); ++it) {
        delete[] it->key;
        delete it->value;
    }
    m_Names.Clear();
    m_Constructors.Clear();
    m_ConstructorArguments.clear();
    m_Destructors.Clear();
    m_Data = m_Machine.GetData();
    m_TopOffset = m_Machine.GetDataSize();
    m_DataVersion = m_Machine.GetDataVersion();
    m_Machine.SetDataLimit(m_TopOffset);
}

void *ZSLSharedStore::GetRecordAddress(const ZSLSharedRecord &iRecord) const {
    // Records hold byte offsets, so the word pointer is cast before adding.
    return reinterpret_cast<char *>(m_Data) + iRecord.dataOffset;
}

void ZSLSharedStore::Run(const XArray<ZSLSharedRecord> &iRecords) const {
    for (int i = 0; i < iRecords.Size(); ++i)
        reinterpret_cast<Function>(iRecords[i].function)(GetRecordAddress(iRecords[i]));
}

void ZSLSharedStore::RunConstructors() const {
    for (int i = 0; i < m_Constructors.Size(); ++i)
        RunConstructor(i);
}

// A constructor whose parameters have defaults is given them, as a script's
// declaration gives them, after the address, which is resolved at each run.
void ZSLSharedStore::RunConstructor(int iRecord) const {
    // Works on a copy: the stored words keep 0 in the address place, and each run fills in the
    // current address.
    std::vector<ZMDWORD> words = m_ConstructorArguments[iRecord];
    words[0] = static_cast<ZMDWORD>(reinterpret_cast<uintptr_t>(GetRecordAddress(m_Constructors[iRecord])));
    ZSLCallNative(reinterpret_cast<const void *>(m_Constructors[iRecord].function), words.data(),
                  static_cast<int>(words.size()), nullptr, FALSE);
}

std::vector<ZMDWORD> ZSLSharedStore::ConstructorArguments(const ZSLFunction &iConstructor) const {
    std::vector<ZMDWORD> words = {0};
    const XArray<ZSLQualifiedType *> &parameters = iConstructor.GetParameters();
    for (int i = 0; i < parameters.Size(); ++i) {
        const ZSLQualifiedType &parameter = *parameters[i];
        // A parameter without a default adds no word at all, whereas one with a default of a type
        // not handled below adds a 0.
        if (!(parameter.flags & ZSL_QUAL_HAS_DEFAULT))
            continue;
        // Defaults are kept as floats; other types than numbers take none.
        const float value = std::bit_cast<float>(parameter.extra);
        const ZSLType *type = parameter.type;
        ZMDWORD word = 0;
        if (type->IsSameType(*m_Registry.GetType("float")))
            word = parameter.extra;
        else if (type->IsSameType(*m_Registry.GetType("bool")))
            word = value != 0.0f;
        else if (type->IsSameType(*m_Registry.GetType("int")) ||
                 type->IsSameType(*m_Registry.GetType("short")) ||
                 type->IsSameType(*m_Registry.GetType("char")) || (type->GetFlags() & ZSL_TYPE_ENUM))
            word = static_cast<ZMDWORD>(ZSLTruncate(value));
        words.push_back(word);
    }
    return words;
}

// A constructor without code is none: there would be nothing to call.
BOOL ZSLSharedStore::HasConstructor(const ZSLType *iType) const {
    const ZMDWORD *constructor = m_Registry.FindConstructor(iType, TRUE);
    return constructor && *constructor;
}

// The storage starts at iOffset, the word after the reference slot.
void ZSLSharedStore::Construct(const ZSLQualifiedType &iType, int iOffset, ZSLProgram *iProgram) {
    const ZSLType *base = iType.type;
    const int count = iType.GetElementCount();
    if (count >= 2) {
        if (base->GetFlags() & (ZSL_TYPE_VALUE | ZSL_TYPE_HAS_CONSTRUCTOR))
            ConstructArray(base, count, iOffset, iProgram);
    } else if (count == 1) {
        if (base->GetFlags() & ZSL_TYPE_STRUCT) {
            if (base->GetFlags() & ZSL_TYPE_HAS_CONSTRUCTOR)
                ConstructStructure(base, iOffset, iProgram);
        } else if (HasConstructor(base)) {
            ConstructValue(base, iOffset, iProgram);
        }
    }
}

void ZSLSharedStore::ConstructStructure(const ZSLType *iType, int iOffset, ZSLProgram *iProgram) {
    const XArray<ZSLMember *> &members = iType->GetMembers();
    for (int i = 0; i < members.Size(); ++i) {
        const ZSLQualifiedType &type = members[i]->GetType();
        const int offset = iOffset + members[i]->GetOffset();
        // Members that need no construction are passed over and keep whatever their words hold.
        if (!HasConstructor(type.type) && !(type.type->GetFlags() & ZSL_TYPE_HAS_CONSTRUCTOR))
            continue;
        if (type.GetElementCount() >= 2)
            ConstructArray(type.type, type.GetElementCount(), offset, iProgram);
        else if (HasConstructor(type.type))
            ConstructValue(type.type, offset, iProgram);
        else
            ConstructStructure(type.type, offset, iProgram);
    }
}

void ZSLSharedStore::ConstructArray(const ZSLType *iType, int iCount, int iOffset, ZSLProgram *iProgram) {
    // Advances by the element's size in bytes: three elements of 12 bytes from 3992 start at 3992,
    // 4004 and 4016.
    for (int i = 0; i < iCount; ++i, iOffset += iType->GetSize()) {
        if (iType->GetFlags() & ZSL_TYPE_STRUCT)
            ConstructStructure(iType, iOffset, iProgram);
        else if (HasConstructor(iType))
            ConstructValue(iType, iOffset, iProgram);
    }
}

// The type must have passed HasConstructor, as it has at each call above, because the function
// found is dereferenced without a check.
void ZSLSharedStore::ConstructValue(const ZSLType *iType, int iOffset, ZSLProgram *iProgram) {
    ZSLFunction &function = *m_Registry.FindConstructorFunction(iType, TRUE);
    m_Constructors.PushBack({iOffset, function.CodeWord1(), iProgram});
    // Must follow the record at once: RunConstructor uses one index for both lists, so they have
    // to grow in step.
    m_ConstructorArguments.push_back(ConstructorArguments(function));
    RunConstructor(m_Constructors.Size() - 1);
    // The destructor is optional and only recorded here; Reinitialise or Clear runs it later.
    const ZMDWORD *destructor = m_Registry.FindConstructor(iType, FALSE);
    if (destructor && *destructor)
        m_Destructors.PushBack({iOffset, *destructor, iProgram});
}
