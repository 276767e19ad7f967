#pragma once
// The script manager as managers and building-block libraries see it: the
// binding operations through which they declare their classes, functions
// and enums to scripts. Found through the context by ZSL_MANAGER_GUID;
// declaring is skipped when there is none.
//
// Bound functions are plain function addresses. A method's function is a
// thunk that takes the object as its first argument in ecx (thiscall) and
// makes the C++ call itself, virtual where the method is; compiled scripts
// never reach into an object's virtual table.

#include "engine/core/ZMBaseManager.h"

constexpr ZMGUID ZSL_MANAGER_GUID(0x4F243100, 0x28AB3F51);

// The address of a bound function or thunk, as the script system stores it.
typedef void (*ZSLFunctionPointer)();

// Calling conventions of the bound functions (the caller removes the
// arguments of cdecl functions, stdcall ones remove their own).
constexpr ZMDWORD ZSL_CALL_CDECL = 0;
constexpr ZMDWORD ZSL_CALL_STDCALL = 1;

class ZSLManager : public ZMBaseManager {
public:
    ZSLManager(ZMContext *iContext, const char *iName) : ZMBaseManager(iContext, ZSL_MANAGER_GUID, iName) {}

    // Every operation returns a status that declaring managers may ignore.
    // -1 opens the next automatic group.
    virtual int OpenDeclarationGroup(int iGroup = -1) = 0;
    virtual int DeclareTypeAlias(const char *iName, const char *iAliasedType) = 0;
    virtual int BindParameterType(ZMGUID iParameterType, const char *iScriptType) = 0;
    virtual int DeclareClass(const char *iName, int iObjectSize, const char *iBaseClass, ZMDWORD iFlags) = 0;
    virtual int DeclareBaseClass(const char *iClass, const char *iBaseClass) = 0;
    virtual int DeclareMember(const char *iClass, const char *iDeclaration, int iOffset) = 0;
    // A name beginning with "__new" declares a constructor, one beginning
    // with "__dest" a destructor, of the type the rest of the name gives.
    virtual int DeclareGlobalFunction(const char *iName, ZSLFunctionPointer iFunction,
                                      const char *iResultType, int iArgumentCount,
                                      const char *const *iArguments,
                                      ZMDWORD iConvention = ZSL_CALL_CDECL) = 0;
    virtual int DeclareMethod(const char *iClass, const char *iName, BOOL iStatic,
                              ZSLFunctionPointer iFunction, BOOL iVirtual, int iArgumentCount,
                              const char *iResultType, const char *const *iArguments) = 0;
    virtual int DeclareEnum(const char *iName) = 0;
    virtual int DeclareEnumValue(const char *iEnum, const char *iName, int iValue) = 0;
};

template <typename T> ZSLFunctionPointer ZSLFunction(T iFunction) {
    return reinterpret_cast<ZSLFunctionPointer>(iFunction);
}
