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

#include <cstdarg>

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

// How well the best function of a call fits its arguments.
enum ZSLCallMatch {
    ZSL_MATCH_NONE = 0,
    ZSL_MATCH_TYPE_MISMATCH = 1,
    ZSL_MATCH_WRONG_COUNT = 2,
    ZSL_MATCH_AMBIGUOUS = 3,
    ZSL_MATCH_CONVERTED = 4,
    ZSL_MATCH_EXACT = 5,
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

    // Reads a declaration text ("float iScale = 1.0f", "ZM3dEntity* iEnt",
    // "char * Filename"): returns the interned type name, sets the qualifier
    // flags and, when iDefault is given, writes a default value into it.
    XString *ParseDeclaration(const char *iText, ZMDWORD &oFlags, ZMDWORD *iDefault);
    // Writes the stored word of a default text; a text that is no default
    // leaves the word unchanged.
    void ParseDefaultValue(const XString &iText, ZMDWORD &ioDefault);

    BOOL RegisterMember(const char *iClass, const char *iName, const char *iDeclaration, int iOffset);
    // iCode is the address of the binding's function pointer; exactly
    // iArgumentCount argument declaration texts follow iReturn (the List
    // forms take them as an array).
    BOOL RegisterFunction(const char *iName, const void *iCode, ZMDWORD iCallWord, int iArgumentCount,
                          const char *iReturn, ...);
    BOOL RegisterFunctionList(const char *iName, const void *iCode, ZMDWORD iCallWord, int iArgumentCount,
                              const char *iReturn, const char *const *iArguments);
    BOOL RegisterMethod(const char *iClass, const char *iName, BOOL iStatic, const void *iCode,
                        ZMDWORD iCallWord, int iArgumentCount, const char *iReturn, ...);
    BOOL RegisterMethodList(const char *iClass, const char *iName, BOOL iStatic, const void *iCode,
                            ZMDWORD iCallWord, int iArgumentCount, const char *iReturn,
                            const char *const *iArguments);
    // The type keeps its constructor (destructor) flag even when the
    // function is refused.
    BOOL RegisterConstructor(const char *iType, const char *iName, const void *iCode, ZMDWORD iCallWord,
                             int iArgumentCount, const char *iReturn, ...);
    BOOL RegisterConstructorList(const char *iType, const char *iName, const void *iCode, ZMDWORD iCallWord,
                                 int iArgumentCount, const char *iReturn, const char *const *iArguments);
    BOOL RegisterDestructor(const char *iType, const char *iName, const void *iCode, ZMDWORD iCallWord,
                            int iArgumentCount, const char *iReturn, ...);
    BOOL RegisterDestructorList(const char *iType, const char *iName, const void *iCode, ZMDWORD iCallWord,
                                int iArgumentCount, const char *iReturn, const char *const *iArguments);

    // Structures and functions that scripts declare.
    ZSLType *RegisterStruct(const XString &iName);
    BOOL AddStructMember(const XString &iStruct, const XString &iName, const ZSLQualifiedType &iType);
    // iTypes: the return type, then the parameters.
    ZSLFunction *RegisterScriptFunction(const XString &iName, const XClassArray<ZSLQualifiedType> &iTypes);
    // Null for an id without script functions, an index beyond them, or a
    // function that went with another group's removal.
    ZSLFunction *GetScriptFunction(int iGroup, int iIndex) const;

    BOOL HasSameSignature(const ZSLFunction &iA, const ZSLFunction &iB) const;

    // Takes the group's declarations out: its types (kept readable, though no
    // longer found by name, until the id is removed again when iRetain is
    // set), native names, enumeration values and the overload sets it made,
    // with every function in them. False when no group has the id; the
    // declarations retained under it are deleted all the same.
    BOOL RemoveGroup(int iId, BOOL iRetain);

    // Lookups through a type's bases, depth first in declaration order; a
    // name found in a type hides the same name further up. Null for a type
    // without ZSL_TYPE_HAS_MEMBERS.
    ZSLMember *FindMember(const ZSLType *iType, const XString &iName) const;
    // Methods, then static methods.
    ZSLOverloadSet *FindMethods(const ZSLType *iType, const XString &iName) const;
    ZSLOverloadSet *FindStaticMethods(const ZSLType *iType, const XString &iName) const;
    // The type itself, not its bases.
    BOOL HasMethod(const ZSLType *iType, const XString &iName) const;
    ZSLOverloadSet *FindFunctions(const XString &iName) const;

    // The best candidate for the arguments, oMatch telling how well it fits.
    ZSLFunction *ResolveCall(const XArray<ZSLFunction *> &iCandidates,
                             const XClassArray<ZSLQualifiedType> &iArguments, ZSLCallMatch &oMatch) const;
    ZSLFunction *ResolveFunctionCall(const XString &iName, const XClassArray<ZSLQualifiedType> &iArguments,
                                     ZSLCallMatch &oMatch) const;
    ZSLFunction *ResolveMethodCall(const ZSLType *iType, const XString &iName,
                                   const XClassArray<ZSLQualifiedType> &iArguments, ZSLCallMatch &oMatch,
                                   BOOL iStaticOnly) const;
    // Where in an object of the type the part holding the native method of
    // that code address starts: 0 or less is found, at minus the result
    // bytes; 1 is not found.
    int GetBaseOffset(const ZMDWORD &iCode, const ZSLType *iType, const XString &iName) const;
    // Code word 1 of the constructor (iConstructor non-zero) or destructor
    // of the type, or null.
    ZMDWORD *FindConstructor(const ZSLType *iType, BOOL iConstructor) const;
    // The record of that constructor or destructor, or null.
    ZSLFunction *FindConstructorFunction(const ZSLType *iType, BOOL iConstructor) const;
    const XString *GetNativeName(const ZSLType *iType) const;

private:
    XString *Intern(const char *iText) { return m_Strings.Intern(iText); }
    XString *Intern(const XString &iText) { return m_Strings.Intern(iText); }
    // Enters the type's name into the types table; false when it is taken.
    BOOL ReserveTypeName(XString *iEntryName);
    void NoteNativeName(ZSLType *iType, const char *iNativeName, XString *iScriptName);
    BOOL AddBaseType(ZSLType *ioType, const char *iBase);
    void RegisterBuiltInTypes();
    void RemoveTypes(const ZSLDeclarationGroup &iGroup, ZSLRetainedDeclarations *ioRetained);
    void RemoveFunctions(const ZSLDeclarationGroup &iGroup);
    void RemoveEnumValues(const ZSLDeclarationGroup &iGroup, ZSLRetainedDeclarations *ioRetained);
    // Script functions of other groups in a set about to go: their entries
    // in their groups' lists become null.
    void ForgetScriptFunctions(const ZSLOverloadSet &iSet);
    void RegisterBuiltInConstants();
    ZSLNativeFunction *BuildNativeFunction(ZSLType *iReturn, ZMDWORD iFlags, const void *iCode,
                                           ZMDWORD iCallWord, int iArgumentCount,
                                           const char *const *iArguments);
    BOOL RegisterSpecialFunction(const char *iType, ZMDWORD iFlag, const char *iName, const void *iCode,
                                 ZMDWORD iCallWord, int iArgumentCount, const char *iReturn,
                                 const char *const *iArguments);
    // The global overload set of the name, made (and noted in the current
    // group) when it is new.
    ZSLOverloadSet *GlobalOverloadSet(XString *iName);
    // Adds the function unless the set has its parameter list (then deletes it).
    BOOL AddOverload(ZSLOverloadSet *ioSet, ZSLFunction *iFunction);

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
