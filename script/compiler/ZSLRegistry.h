#pragma once
// The declaration registry: everything a script can name without declaring
// it itself. The script manager fills it with the engine's types, classes,
// typedefs, enumerations, constants, members and functions; the compiler
// adds what scripts declare and asks it about types. Declarations come in
// groups that are removed together.
//
// Failure is a FALSE, null or null-type result with nothing logged; a name
// already declared is never replaced.

#include "script/compiler/ZSLStringTable.h"
#include "script/compiler/ZSLType.h"

// The names one group put into the registry's tables.
struct ZSLDeclarationGroup {
    explicit ZSLDeclarationGroup(int iId) : id(iId) {}
    int id;
    XArray<XString *> typeNames;
    XArray<XString *> nativeNames;
    XArray<XString *> functionNames;
    XArray<XString *> enumValueNames;
};

// Types and enumeration values of a removed group that compiled code may
// still refer to.
struct ZSLRetainedDeclarations {
    ZSLRetainedDeclarations() = default;
    ~ZSLRetainedDeclarations() { Clear(); }
    ZSLRetainedDeclarations(const ZSLRetainedDeclarations &) = delete;
    ZSLRetainedDeclarations &operator=(const ZSLRetainedDeclarations &) = delete;
    void Clear();

    XArray<ZSLType *> types;
    XArray<ZSLConstant *> values;
};

class ZSLRegistry {
public:
    // Group id -1 asks for the next automatic id.
    static constexpr int AUTOMATIC_GROUP = -1;
    // The group of the built-in types, opened at construction.
    static constexpr int FIRST_GROUP = 2147483647;

    explicit ZSLRegistry(ZSLStringTable &iStrings);
    ~ZSLRegistry();
    ZSLRegistry(const ZSLRegistry &) = delete;
    ZSLRegistry &operator=(const ZSLRegistry &) = delete;

    // An automatic id is used up even when the group cannot be made.
    BOOL BeginGroup(int iId);
    // No group is current when the id names none.
    BOOL SelectGroup(int iId);

    // iScriptName, when given, is the name scripts use; iName is then the
    // engine's own (native) name.
    ZSLType *RegisterType(const char *iName, int iSize, const char *iScriptName, ZMDWORD iFlags);
    BOOL RegisterTypedef(const char *iName, const char *iTarget, const char *iScriptName);
    // Base names follow, the list ends with a null name. Bases added before
    // an undeclared one stay.
    BOOL AddBaseTypes(const char *iType, ...);

    // Script names only.
    ZSLType *GetType(const char *iName) const;
    ZSLType *GetTypeByName(const XString &iName) const { return GetType(iName.CStr()); }
    // Script names, then native names.
    ZSLType *FindType(const char *iName) const;
    ZSLType *GetNullType() { return &m_NullType; }

    BOOL RegisterConstant(const char *iName, ZSLType *iType, ZMDWORD iValue);
    ZSLConstant *FindConstant(const char *iName) const;

    BOOL RegisterEnum(const char *iName);
    BOOL RegisterEnumValue(const char *iEnum, const char *iName, ZMDWORD iValue);
    ZSLConstant *FindEnumValue(const char *iName) const;

private:
    XString *Intern(const char *iText) { return m_Strings.Intern(iText); }
    // Enters the type's name into the types table; false when it is taken.
    BOOL ReserveTypeName(XString *iEntryName);
    void NoteNativeName(ZSLType *iType, const char *iNativeName, XString *iScriptName);
    BOOL AddBaseType(ZSLType *ioType, const char *iBase);
    void RegisterBuiltInTypes();
    void RegisterBuiltInConstants();

    ZSLStringTable &m_Strings;
    XHashTable<int, ZSLDeclarationGroup *> m_Groups;
    ZSLDeclarationGroup *m_CurrentGroup = nullptr;
    int m_NextGroupId = FIRST_GROUP;
    // Native name -> type, for bindings that give scripts another name.
    XHashTable<const char *, ZSLType *> m_NativeTypes;
    // Script name -> native name.
    XHashTable<const char *, XString *> m_NativeNames;
    XHashTable<const char *, ZSLType *> m_Types;
    int m_NextTypeId = 1;
    XHashTable<const char *, ZSLOverloadSet *> m_Functions;
    XHashTable<int, XArray<ZSLFunction *> *> m_ScriptFunctions;
    XHashTable<const char *, ZSLConstant *> m_EnumValues;
    XHashTable<const char *, ZSLConstant *> m_Constants;
    XHashTable<int, ZSLRetainedDeclarations *> m_Retained;
    // "ptr", "void", "bool", "char", "short", "int", "float", "str".
    ZSLType *m_BuiltIn[8] = {};
    ZSLType m_NullType;
};
