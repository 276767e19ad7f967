/*
 * Formats each declaration as a kind and a text and appends it to one list, in the order of the
 * calls. The overrides only build the text; Record stores it and returns 1, so the declaring
 * manager sees success each time and nothing is checked for duplicates or unknown types. Function
 * pointers and the static and virtual flags are stored beside the text and do not show in
 * GetLines.
 */
#include "engine/testing/script/ZMRecordingScriptManager.h"

#include "engine/core/ZMContext.h"

#include <cstdio>

namespace {

// A std::string must not be built from a null pointer, and the marker tells a missing name from an
// empty one.
std::string Text(const char *iText) {
    return iText ? iText : "(null)";
}

// Brackets keep an argument type with spaces in one piece: two arguments "int" and "float" give "
// [int] [float]". A null array still yields one "[(null)]" for each counted argument, and a count
// of zero yields an empty text.
std::string Arguments(int iCount, const char *const *iArguments) {
    std::string text;
    for (int i = 0; i < iCount; ++i)
        text += " [" + Text(iArguments ? iArguments[i] : nullptr) + "]";
    return text;
}

} // namespace

ZMRecordingScriptManager::ZMRecordingScriptManager(ZMContext *iContext) : ZSLManager(iContext) {}

std::vector<std::string> ZMRecordingScriptManager::GetLines() const {
    std::vector<std::string> lines;
    // The lines carry kind and text only; a test that cares about the function or its flags reads
    // GetDeclarations.
    for (const ZMRecordedDeclaration &declaration : m_Declarations)
        lines.push_back(declaration.kind + " " + declaration.text);
    return lines;
}

int ZMRecordingScriptManager::Record(const char *iKind, const std::string &iText,
                                     ZSLFunctionPointer iFunction, BOOL iStatic, BOOL iVirtual) {
    m_Declarations.push_back({iKind, iText, iFunction, iStatic, iVirtual});
    return 1;
}

int ZMRecordingScriptManager::OpenDeclarationGroup(int iGroup) {
    return Record("group", std::to_string(iGroup));
}

int ZMRecordingScriptManager::DeclareTypeAlias(const char *iName, const char *iAliasedType) {
    return Record("alias", Text(iName) + " " + Text(iAliasedType));
}

int ZMRecordingScriptManager::BindParameterType(ZMGUID iParameterType, const char *iScriptType) {
    // The formatted text takes 23 characters and its terminator, so it fits.
    char guid[32];
    std::snprintf(guid, sizeof(guid), "{0x%08X,0x%08X}", unsigned(iParameterType.d1),
                  unsigned(iParameterType.d2));
    return Record("binding", std::string(guid) + " " + Text(iScriptType));
}

int ZMRecordingScriptManager::DeclareClass(const char *iName, int iObjectSize, const char *iBaseClass,
                                           ZMDWORD iFlags) {
    // The flags are written in decimal: 0x10 appears as 16.
    return Record("class", Text(iName) + " " + std::to_string(iObjectSize) + " " + Text(iBaseClass) + " " +
                               std::to_string(iFlags));
}

int ZMRecordingScriptManager::DeclareBaseClass(const char *iClass, const char *iBaseClass) {
    return Record("base", Text(iClass) + " " + Text(iBaseClass));
}

int ZMRecordingScriptManager::DeclareMember(const char *iClass, const char *iDeclaration, int iOffset) {
    return Record("member", Text(iClass) + " [" + Text(iDeclaration) + "] " + std::to_string(iOffset));
}

int ZMRecordingScriptManager::DeclareGlobalFunction(const char *iName, ZSLFunctionPointer iFunction,
                                                    const char *iResultType, int iArgumentCount,
                                                    const char *const *iArguments, ZMDWORD iConvention) {
    // The result type comes before the name, as in a C declaration. Only stdcall is marked, so a
    // cdecl function's line ends with its last argument.
    return Record("function",
                  Text(iResultType) + " " + Text(iName) + Arguments(iArgumentCount, iArguments) +
                      (iConvention == ZSL_CALL_STDCALL ? " stdcall" : ""),
                  iFunction);
}

int ZMRecordingScriptManager::DeclareMethod(const char *iClass, const char *iName, BOOL iStatic,
                                            ZSLFunctionPointer iFunction, BOOL iVirtual, int iArgumentCount,
                                            const char *iResultType, const char *const *iArguments) {
    // The text follows its own order, not the parameters': a method Bar of Foo taking an int gives
    // "Foo void Bar [int]".
    return Record("method",
                  Text(iClass) + " " + Text(iResultType) + " " + Text(iName) +
                      Arguments(iArgumentCount, iArguments),
                  iFunction, iStatic, iVirtual);
}

int ZMRecordingScriptManager::DeclareEnum(const char *iName) {
    return Record("enum", Text(iName));
}

int ZMRecordingScriptManager::DeclareEnumValue(const char *iEnum, const char *iName, int iValue) {
    return Record("value", Text(iEnum) + " " + Text(iName) + " " + std::to_string(iValue));
}
