// The registration operations: each forwards to the declaration registry
// and returns its verdict; refusals are noted, never written.

#include "script/compiler/ZSLCompiler.h"
#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/compiler/ZSLStringTable.h"
#include "script/manager/ZSLManager.h"

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Kind 3 of RegisterConstant: the value holds a float's bits.
constexpr int kFloatConstant = 3;

// Compares only as many characters as the prefix has, so a text equal to the prefix also matches.
bool StartsWith(const char *iText, const char *iPrefix) {
    return strncmp(iText, iPrefix, strlen(iPrefix)) == 0;
}

// The last word of a member declaration ("float m_Duration" gives "m_Duration").
std::string MemberName(const char *iDeclaration) {
    // Works backwards: first past trailing characters that cannot belong to a name, then to the
    // start of the word. A null declaration, or one without name characters, gives an empty
    // string.
    const char *text = iDeclaration ? iDeclaration : "";
    const char *end = text + strlen(text);
    while (end > text && !ZSLIsNameChar(end[-1]))
        --end;
    const char *start = end;
    while (start > text && ZSLIsNameChar(start[-1]))
        --start;
    return std::string(start, end);
}

} // namespace

// Passes the result through unchanged so that callers can wrap a registry call in their return
// statement. A refusal leaves one entry made of operation and name, such as "RegisterMember
// m_Speed"; a null name is written as "(null)".
BOOL ZSLManager::Verdict(BOOL iResult, const char *iOperation, const char *iName) {
    if (!iResult)
        m_Refused.push_back(std::string(iOperation) + " " + (iName ? iName : "(null)"));
    return iResult;
}

// iFunction points at a stored function pointer, not at the function itself. The first word found
// there is the key, and it must equal the address FindBoundName is later given. Names are interned
// because the table keeps the pointers after the caller's texts may be gone. Binding the same
// function again replaces its earlier name.
void ZSLManager::NoteBoundName(const void *iFunction, const char *iClass, const char *iName) {
    if (!iFunction)
        return;
    BoundName name;
    // A null class marks a global function; ZSLBoundCallFailed then prints the name without "::".
    name.className = iClass ? m_Strings->InternText(iClass) : nullptr;
    name.name = m_Strings->InternText(iName);
    m_BoundNames.InsertOrAssign(*static_cast<const ZMDWORD *>(iFunction), name);
}

const ZSLManager::BoundName *ZSLManager::FindBoundName(ZSLFunctionPointer iFunction) const {
    return m_BoundNames.FindPtr(reinterpret_cast<ZMDWORD>(iFunction));
}

BOOL ZSLManager::BeginDeclarationGroup() {
    return Verdict(m_Registry->BeginGroup(ZSLRegistry::AUTOMATIC_GROUP), "BeginDeclarationGroup", "");
}

// The name's prefix picks the kind of declaration. "__newDoor" registers a constructor for "Door"
// (the 5 characters of "__new" are skipped) and "__destDoor" a destructor (6 skipped); both also
// pass on the full name. Everything else is an ordinary function.
BOOL ZSLManager::RegisterFunctionTexts(const char *iName, const void *iFunction, ZMDWORD iCallWord,
                                       int iArgumentCount, const char *iReturn,
                                       const char *const *iArguments) {
    const char *name = iName ? iName : "";
    BOOL result;
    if (StartsWith(name, "__new"))
        result = m_Registry->RegisterConstructorList(name + 5, name, iFunction, iCallWord, iArgumentCount,
                                                     iReturn, iArguments);
    else if (StartsWith(name, "__dest"))
        result = m_Registry->RegisterDestructorList(name + 6, name, iFunction, iCallWord, iArgumentCount,
                                                    iReturn, iArguments);
    else
        result =
            m_Registry->RegisterFunctionList(name, iFunction, iCallWord, iArgumentCount, iReturn, iArguments);
    // Noted only after the registry has accepted the function, so a refused registration cannot
    // replace the name of an earlier binding.
    if (result)
        NoteBoundName(iFunction, nullptr, name);
    return Verdict(result, "RegisterGlobalFunction", name);
}

BOOL ZSLManager::RegisterGlobalFunction(const char *iName, const void *iFunction, BOOL iObject,
                                        int iArgumentCount, const char *iReturn, ...) {
    va_list arguments;
    va_start(arguments, iReturn);
    // The caller must pass iArgumentCount texts after iReturn. The vector stays alive until
    // RegisterFunctionTexts has returned, so the array behind data() is valid throughout the
    // registration.
    std::vector<const char *> texts = ZSLCollectTexts(iArgumentCount, arguments);
    va_end(arguments);
    return RegisterFunctionTexts(iName, iFunction, iObject ? ZSL_CALL_WORD_METHOD : ZSL_CALL_WORD_PLAIN,
                                 iArgumentCount, iReturn, texts.data());
}

BOOL ZSLManager::RegisterTypedef(const char *iName, const char *iType, const char *iScriptName) {
    return Verdict(m_Registry->RegisterTypedef(iName, iType, iScriptName), "RegisterTypedef", iName);
}

BOOL ZSLManager::RegisterClass(const char *iName, int iSize, const char *iScriptName, ZMDWORD iFlags) {
    ZSLType *type = m_Registry->RegisterType(iName, iSize, iScriptName, iFlags);
    // The registry can answer with its null type as well as with a null pointer, and both count as
    // a refusal.
    return Verdict(type && type != m_Registry->GetNullType(), "RegisterClass", iName);
}

// The list of bases must end with a null pointer of type const char *; the callers here cast it
// because a variadic argument gets no conversion to the expected type.
BOOL ZSLManager::RegisterBaseClasses(const char *iClass, ...) {
    va_list arguments;
    va_start(arguments, iClass);
    BOOL result = TRUE;
    // The loop reads on to the terminator after a refusal but registers nothing more. With bases
    // A, B and C and B refused, C is not tried and one refusal is noted, as class and base
    // together.
    while (const char *base = va_arg(arguments, const char *))
        if (result && !m_Registry->AddBaseTypes(iClass, base, static_cast<const char *>(nullptr)))
            result = Verdict(FALSE, "RegisterBaseClasses",
                             (std::string(iClass ? iClass : "") + " " + base).c_str());
    va_end(arguments);
    return result;
}

BOOL ZSLManager::RegisterMember(const char *iClass, const char *iName, const char *iType, int iOffset) {
    return Verdict(m_Registry->RegisterMember(iClass, iName, iType, iOffset), "RegisterMember", iName);
}

BOOL ZSLManager::RegisterMethodTexts(const char *iClass, const char *iName, BOOL iStatic,
                                     const void *iFunction, ZMDWORD iCallWord, int iArgumentCount,
                                     const char *iReturn, const char *const *iArguments) {
    BOOL result = m_Registry->RegisterMethodList(iClass, iName, iStatic, iFunction, iCallWord, iArgumentCount,
                                                 iReturn, iArguments);
    if (result)
        NoteBoundName(iFunction, iClass, iName);
    // The refusal is noted as "Class::Method", with an empty part for a null class or method name.
    return Verdict(result, "RegisterMethod",
                   (std::string(iClass ? iClass : "") + "::" + (iName ? iName : "")).c_str());
}

BOOL ZSLManager::RegisterMethod(const char *iClass, const char *iName, BOOL iStatic, const void *iFunction,
                                BOOL iObject, int iArgumentCount, const char *iReturn, ...) {
    va_list arguments;
    va_start(arguments, iReturn);
    std::vector<const char *> texts = ZSLCollectTexts(iArgumentCount, arguments);
    va_end(arguments);
    return RegisterMethodTexts(iClass, iName, iStatic, iFunction,
                               iObject ? ZSL_CALL_WORD_METHOD : ZSL_CALL_WORD_PLAIN, iArgumentCount, iReturn,
                               texts.data());
}

BOOL ZSLManager::RegisterEnum(const char *iName) {
    return Verdict(m_Registry->RegisterEnum(iName), "RegisterEnum", iName);
}

BOOL ZSLManager::RegisterEnumValue(const char *iEnum, const char *iName, int iValue) {
    // The cast keeps the bits of a negative value, so -1 is handed over as a word with all bits
    // set.
    return Verdict(m_Registry->RegisterEnumValue(iEnum, iName, static_cast<ZMDWORD>(iValue)),
                   "RegisterEnumValue", iName);
}

BOOL ZSLManager::RegisterConstant(const char *iName, int iKind, ZMDWORD iValue) {
    // Every kind other than kFloatConstant is registered as an int. The registry's answer is not
    // consulted, and the result is TRUE in each case.
    m_Registry->RegisterConstant(iName, m_Registry->GetType(iKind == kFloatConstant ? "float" : "int"),
                                 iValue);
    return TRUE;
}

// Keeps two tables that mirror each other, so each GUID has one type and each type one GUID. If G1
// stands for A and G2 for B, mapping G1 to B first removes the pair G1 and A, then G2, and leaves
// only G1 with B.
BOOL ZSLManager::MapTypeToParameterGuid(ZMGUID iGuid, const char *iType) {
    ZSLType *type = m_Registry->GetType(iType);
    // Checked before anything is removed, so an unknown type name leaves the existing mappings
    // alone.
    if (type == m_Registry->GetNullType())
        return Verdict(FALSE, "MapTypeToParameterGuid", iType);
    UnmapParameterGuid(iGuid);
    // One GUID for each type: the type's earlier GUID goes.
    if (ZMGUID *earlier = m_GuidsByType.FindPtr(type))
        m_TypesByGuid.Remove(m_TypesByGuid.Find(*earlier));
    m_TypesByGuid.InsertOrAssign(iGuid, type);
    m_GuidsByType.InsertOrAssign(type, iGuid);
    return TRUE;
}

int ZSLManager::UnmapParameterGuid(ZMGUID iGuid) {
    if (ZSLType **type = m_TypesByGuid.FindPtr(iGuid)) {
        // The type is read through a pointer into m_TypesByGuid, so the entry in the other table
        // must go first; after the next line that pointer no longer refers to a live entry.
        m_GuidsByType.Remove(m_GuidsByType.Find(*type));
        m_TypesByGuid.Remove(m_TypesByGuid.Find(iGuid));
    }
    // The result is 0 whether or not the GUID was mapped.
    return 0;
}

ZSLType *ZSLManager::GetTypeFromParameterGuid(ZMGUID iGuid) {
    ZSLType **type = m_TypesByGuid.FindPtr(iGuid);
    return type ? *type : nullptr;
}

// A type without a mapping gives a default-constructed ZMGUID, so callers have to compare against
// that value to detect the miss.
ZMGUID ZSLManager::GetParameterGuidFromType(const ZSLType *iType) {
    ZMGUID *guid = m_GuidsByType.FindPtr(iType);
    return guid ? *guid : ZMGUID();
}

ZMGUID ZSLManager::GetParameterGuidFromTypeName(const char *iName) {
    ZSLType *type = m_Registry->GetType(iName);
    return type == m_Registry->GetNullType() ? ZMGUID() : GetParameterGuidFromType(type);
}

// Changes the text in place and returns TRUE if anything was altered. Underscores go in front
// until the compiler accepts the text as an identifier.
BOOL ZSLManager::MakeIdentifier(XString &ioText) {
    BOOL changed = FALSE;
    while (!m_Compiler->CheckIdentifier(ioText.CStr(), ZSL_NO_LINE, FALSE)) {
        ioText = XString("_") + ioText;
        changed = TRUE;
    }
    // Each character that is not allowed is replaced, so the length stays the same here. The first
    // position takes only a letter or an underscore. Different texts can become equal: "a b" and
    // "a_b" both leave this loop as "a_b".
    for (int i = 0; i < ioText.Length(); ++i) {
        char c = ioText[i];
        bool allowed = i == 0 ? ZSLIsAlpha(c) || c == '_' : ZSLIsNameChar(c);
        if (!allowed) {
            ioText[i] = '_';
            changed = TRUE;
        }
    }
    return changed;
}

// Hands out the live table, not a copy. Changes made through it bypass m_GuidsByType, which has to
// mirror it.
XHashTable<ZMGUID, ZSLType *> *ZSLManager::GetParameterGuidTable() {
    return &m_TypesByGuid;
}

// The order of the tests decides: String wins over both flags, and a type carrying both flags is
// 2, not 1. A null type and a type matching no test both give 0.
int ZSLManager::GetTypeCategory(const ZSLType *iType) const {
    if (!iType)
        return 0;
    if (iType == m_Registry->GetType("String"))
        return 3;
    if (iType->GetFlags() & ZSL_CLASS_ENGINE_OBJECT)
        return 2;
    return iType->GetFlags() & ZSL_CLASS_OBJECT_ARRAY ? 1 : 0;
}

int ZSLManager::OpenDeclarationGroup(int iGroup) {
    if (iGroup == ZSLRegistry::AUTOMATIC_GROUP)
        return BeginDeclarationGroup();
    return Verdict(m_Registry->BeginGroup(iGroup), "BeginDeclarationGroup", std::to_string(iGroup).c_str());
}

int ZSLManager::DeclareTypeAlias(const char *iName, const char *iAliasedType) {
    return RegisterTypedef(iName, iAliasedType, nullptr);
}

int ZSLManager::BindParameterType(ZMGUID iParameterType, const char *iScriptType) {
    return MapTypeToParameterGuid(iParameterType, iScriptType);
}

// A refused class ends the call before its base is tried. If only the base is refused, the result
// is FALSE although the class itself was accepted. Without a base class, registering the class is
// enough.
int ZSLManager::DeclareClass(const char *iName, int iObjectSize, const char *iBaseClass, ZMDWORD iFlags) {
    if (!RegisterClass(iName, iObjectSize, nullptr, iFlags))
        return FALSE;
    return !iBaseClass || RegisterBaseClasses(iName, iBaseClass, static_cast<const char *>(nullptr));
}

int ZSLManager::DeclareBaseClass(const char *iClass, const char *iBaseClass) {
    return RegisterBaseClasses(iClass, iBaseClass, static_cast<const char *>(nullptr));
}

// The whole declaration is passed on as the type text, while the member's name is cut from its
// end.
int ZSLManager::DeclareMember(const char *iClass, const char *iDeclaration, int iOffset) {
    return RegisterMember(iClass, MemberName(iDeclaration).c_str(), iDeclaration, iOffset);
}

int ZSLManager::DeclareGlobalFunction(const char *iName, ZSLFunctionPointer iFunction,
                                      const char *iResultType, int iArgumentCount,
                                      const char *const *iArguments, ZMDWORD iConvention) {
    ZMDWORD callWord = iConvention == ZSL_CALL_STDCALL ? ZSL_CALL_WORD_STDCALL : ZSL_CALL_WORD_PLAIN;
    // The registration functions expect the address of a function pointer, so the parameter's own
    // address is passed; it is valid only until this call returns.
    return RegisterFunctionTexts(iName, &iFunction, callWord, iArgumentCount, iResultType, iArguments);
}

// The call word follows iStatic alone: static methods use the plain form, the others the method
// form. The unnamed BOOL has no influence.
int ZSLManager::DeclareMethod(const char *iClass, const char *iName, BOOL iStatic,
                              ZSLFunctionPointer iFunction, BOOL, int iArgumentCount, const char *iResultType,
                              const char *const *iArguments) {
    return RegisterMethodTexts(iClass, iName, iStatic, &iFunction,
                               iStatic ? ZSL_CALL_WORD_PLAIN : ZSL_CALL_WORD_METHOD, iArgumentCount,
                               iResultType, iArguments);
}

int ZSLManager::DeclareEnum(const char *iName) {
    return RegisterEnum(iName);
}

int ZSLManager::DeclareEnumValue(const char *iEnum, const char *iName, int iValue) {
    return RegisterEnumValue(iEnum, iName, iValue);
}
