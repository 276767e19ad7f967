#pragma once
// A script manager that records what managers declare to it, one line per
// declaration, instead of declaring it, for the tests of the managers that
// declare themselves.

#include "script/manager/ZSLManager.h"

#include <string>
#include <vector>

struct ZMRecordedDeclaration {
    std::string
        kind; // "group", "alias", "binding", "class", "base", "member", "function", "method", "enum", "value"
    std::string text; // the names, types and arguments, separated by spaces
    ZSLFunctionPointer function = nullptr;
    BOOL isStatic = FALSE;
    BOOL isVirtual = FALSE;
};

class ZMRecordingScriptManager : public ZSLManager {
public:
    explicit ZMRecordingScriptManager(ZMContext *iContext);

    const std::vector<ZMRecordedDeclaration> &GetDeclarations() const { return m_Declarations; }
    std::vector<std::string> GetLines() const;

    int OpenDeclarationGroup(int iGroup = -1) override;
    int DeclareTypeAlias(const char *iName, const char *iAliasedType) override;
    int BindParameterType(ZMGUID iParameterType, const char *iScriptType) override;
    int DeclareClass(const char *iName, int iObjectSize, const char *iBaseClass, ZMDWORD iFlags) override;
    int DeclareBaseClass(const char *iClass, const char *iBaseClass) override;
    int DeclareMember(const char *iClass, const char *iDeclaration, int iOffset) override;
    int DeclareGlobalFunction(const char *iName, ZSLFunctionPointer iFunction, const char *iResultType,
                              int iArgumentCount, const char *const *iArguments,
                              ZMDWORD iConvention = ZSL_CALL_CDECL) override;
    int DeclareMethod(const char *iClass, const char *iName, BOOL iStatic, ZSLFunctionPointer iFunction,
                      BOOL iVirtual, int iArgumentCount, const char *iResultType,
                      const char *const *iArguments) override;
    int DeclareEnum(const char *iName) override;
    int DeclareEnumValue(const char *iEnum, const char *iName, int iValue) override;

private:
    int Record(const char *iKind, const std::string &iText, ZSLFunctionPointer iFunction = nullptr,
               BOOL iStatic = FALSE, BOOL iVirtual = FALSE);

    std::vector<ZMRecordedDeclaration> m_Declarations;
};
