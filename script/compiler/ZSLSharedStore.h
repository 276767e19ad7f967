#pragma once
// Shared variables (one storage for every script that declares them) and
// static variables (one per script) keep their place and value across runs
// and recompilations: the store places them from the top of the machine's
// data area downwards, knows them by name, and runs the constructors and
// destructors their object types need.

#include "script/compiler/ZSLType.h"

#include <vector>

class ZSLStringTable;
class ZSLRegistry;
class ZSLMachine;
class ZSLProgram;

struct ZSLSharedVariable {
    // Word index in the data area.
    int dataOffset = 0;
    ZSLQualifiedType type;
    // The name at the end of the type's alias chain.
    XString baseTypeName;
    // In data words, a reference slot included.
    int size = 0;
    ZMDWORD reserved = 0;
};

// A constructor or destructor to call on a variable's storage. The storage
// is kept as a byte offset from the data base, resolved when the record
// runs.
struct ZSLSharedRecord {
    int dataOffset;
    ZMDWORD function;
    ZSLProgram *program;
};
static_assert(sizeof(ZSLSharedRecord) == 12, "records are 12 bytes");

class ZSLSharedStore {
public:
    ZSLSharedStore(ZSLStringTable &iStrings, ZSLRegistry &iRegistry, ZSLMachine &iMachine);
    // Runs the destructors.
    ~ZSLSharedStore();
    ZSLSharedStore(const ZSLSharedStore &) = delete;
    ZSLSharedStore &operator=(const ZSLSharedStore &) = delete;

    // A shared variable's lookup name is its own; a static one's is "0", the
    // script's name and its own. Null when the name is known with another
    // type, or when the variable does not fit into the data area. A null
    // name counts as "".
    ZSLSharedVariable *Declare(const ZSLQualifiedType &iType, const char *iName, ZSLProgram *iProgram);
    // Every destructor, then every constructor, in the order they were made.
    void Reinitialise();
    // Every destructor, then the variables are forgotten.
    void Clear();
    // After the machine was resized: a new data area, whose words are not
    // the variables', forgets them all without running anything; the same
    // area keeps them.
    void Refresh();

    const XArray<ZSLSharedRecord> &GetConstructorRecords() const { return m_Constructors; }
    const XArray<ZSLSharedRecord> &GetDestructorRecords() const { return m_Destructors; }
    void *GetRecordAddress(const ZSLSharedRecord &iRecord) const;
    // The data offset of the lowest variable, the data size without any.
    int GetTopOffset() const { return m_TopOffset; }
    int Size() const { return m_Names.Size(); }

private:
    typedef void (*Function)(void *iAddress);

    // Forgets every variable and record and takes the machine's area.
    void Reset();
    // The rules by which a new variable's storage, or the part of it at the
    // byte offset, is constructed: the variable, a structure member by
    // member, an array element by element, a value by its constructor.
    void Construct(const ZSLQualifiedType &iType, int iOffset, ZSLProgram *iProgram);
    void ConstructStructure(const ZSLType *iType, int iOffset, ZSLProgram *iProgram);
    void ConstructArray(const ZSLType *iType, int iCount, int iOffset, ZSLProgram *iProgram);
    void ConstructValue(const ZSLType *iType, int iOffset, ZSLProgram *iProgram);
    void Run(const XArray<ZSLSharedRecord> &iRecords) const;
    void RunConstructors() const;
    void RunConstructor(int iRecord) const;
    // The argument words of a call of the constructor, the address left 0.
    std::vector<ZMDWORD> ConstructorArguments(const ZSLFunction &iConstructor) const;
    BOOL HasConstructor(const ZSLType *iType) const;

    [[maybe_unused]] ZSLStringTable &m_Strings;
    ZSLRegistry &m_Registry;
    ZSLMachine &m_Machine;
    ZMDWORD *m_Data = nullptr;
    // Keys are owned copies of the names.
    XHashTable<const char *, ZSLSharedVariable *> m_Names;
    int m_TopOffset = 0;
    XArray<ZSLSharedRecord> m_Constructors;
    // The words each constructor record is called with: the address, then
    // the defaults of the constructor's parameters that have one.
    std::vector<std::vector<ZMDWORD>> m_ConstructorArguments;
    XArray<ZSLSharedRecord> m_Destructors;
    // The machine's data area the variables live in.
    ZMDWORD m_DataVersion = 0;
};
