#pragma once
// The script manager: one per context, found through the context by
// ZSL_MANAGER_GUID. It owns the script machinery of its context (the string
// table, the declaration registry, the machine with its stack and data area,
// the shared store and the compiler) and its four settings, and it offers
// the registration operations through which binders, its own and those of
// other plug-ins, declare classes, functions, enumerations and constants to
// scripts.
//
// Bound functions are thunks (ZSLThunks.h). Registration operations answer
// TRUE or FALSE and write nothing: a refused declaration is skipped.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMVariable.h"
#include "foundation/containers/XHashTable.h"
#include "script/manager/ZSLThunks.h"

#include <memory>
#include <string>
#include <vector>

class XString;
class ZSLCompiler;
class ZSLMachine;
class ZSLProgram;
class ZSLRegistry;
class ZSLSharedStore;
class ZSLStringTable;
class ZSLType;

constexpr ZMGUID ZSL_MANAGER_GUID(0x4F243100, 0x28AB3F51);
// The parameter type whose values are scripts' texts.
constexpr ZMGUID ZSL_SCRIPT_PARAMETER_GUID(0x170A551C, 0x78C57982);

// Calling conventions of global functions declared with
// DeclareGlobalFunction (the caller removes the arguments of cdecl
// functions, stdcall ones remove their own).
constexpr ZMDWORD ZSL_CALL_CDECL = 0;
constexpr ZMDWORD ZSL_CALL_STDCALL = 1;

// The call word kept with a bound function tells compiled code how to call
// it: a cdecl plain function (operations 78 to 80), a thiscall method with
// the object in ecx that removes its own arguments (87 to 89), a stdcall
// plain function (84 to 86).
constexpr ZMDWORD ZSL_CALL_WORD_PLAIN = 0;
constexpr ZMDWORD ZSL_CALL_WORD_METHOD = 1;
constexpr ZMDWORD ZSL_CALL_WORD_STDCALL = 2;

// Class flags of RegisterClass.
constexpr ZMDWORD ZSL_CLASS_POINTER = 2;
constexpr ZMDWORD ZSL_CLASS_VALUE = 4;
constexpr ZMDWORD ZSL_CLASS_ENGINE_OBJECT = 0x1000000;
constexpr ZMDWORD ZSL_CLASS_OBJECT_ARRAY = 0x2000000;

// The manager's flags word.
constexpr ZMDWORD ZSL_FLAG_SIZE_CHANGE_WAITING = 0x4;
constexpr ZMDWORD ZSL_FLAG_COMPILATION_DISABLED = 0x8;
constexpr ZMDWORD ZSL_FLAG_NO_SCRIPT = 0x20;
constexpr ZMDWORD ZSL_FLAG_SAVE_ALWAYS = 0x40;
constexpr ZMDWORD ZSL_FLAG_SAVE_WITHOUT_GLOBALS = 0x100;

// States of a run that did not end in the machine (bit 1 set, as every
// final state): a bound call failed, or the run's machine code faulted.
constexpr ZMDWORD ZSL_STATE_CALL_FAILED = 0x12;
constexpr ZMDWORD ZSL_STATE_FAULT = 0x16;

class ZSLManager : public ZMBaseManager {
public:
    // Registers itself with the context and builds the script vocabulary.
    explicit ZSLManager(ZMContext *iContext);
    ~ZSLManager() override;

    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    ZMERROR PostClearAll() override;
    ZMERROR OnReset() override;
    ZMERROR OnPause() override;
    ZMDWORD GetValidFunctionsMask() override;

    // The registration operations. A function value is the address of a
    // variable that holds the function (a thunk); the object flag is 1 for
    // a method that receives the script's object, 0 for a plain function.
    // Argument and result texts follow the declaration-text rules: a type,
    // an optional "&" or "*", a name and an optional "=" with a default.
    virtual BOOL BeginDeclarationGroup();
    // A name "__new<Type>" declares a constructor and "__dest<Type>" a
    // destructor of a declared type; exactly iArgumentCount texts follow.
    virtual BOOL RegisterGlobalFunction(const char *iName, const void *iFunction, BOOL iObject,
                                        int iArgumentCount, const char *iReturn, ...);
    virtual BOOL RegisterTypedef(const char *iName, const char *iType, const char *iScriptName);
    virtual BOOL RegisterClass(const char *iName, int iSize, const char *iScriptName, ZMDWORD iFlags);
    // Base names follow, ending with a null.
    virtual BOOL RegisterBaseClasses(const char *iClass, ...);
    virtual BOOL RegisterMember(const char *iClass, const char *iName, const char *iType, int iOffset);
    virtual BOOL RegisterMethod(const char *iClass, const char *iName, BOOL iStatic, const void *iFunction,
                                BOOL iObject, int iArgumentCount, const char *iReturn, ...);
    virtual BOOL RegisterEnum(const char *iName);
    virtual BOOL RegisterEnumValue(const char *iEnum, const char *iName, int iValue);
    // Kind 3 declares a float (the value holds its bits), any other an int;
    // TRUE in every case, a name in use keeps its constant.
    virtual BOOL RegisterConstant(const char *iName, int iKind, ZMDWORD iValue);
    virtual BOOL MapTypeToParameterGuid(ZMGUID iGuid, const char *iType);
    virtual int UnmapParameterGuid(ZMGUID iGuid);
    virtual ZSLType *GetTypeFromParameterGuid(ZMGUID iGuid);
    virtual ZMGUID GetParameterGuidFromType(const ZSLType *iType);
    virtual ZMGUID GetParameterGuidFromTypeName(const char *iName);
    // Turns the text into a name scripts may declare; TRUE when it changed.
    virtual BOOL MakeIdentifier(XString &ioText);
    virtual XHashTable<ZMGUID, ZSLType *> *GetParameterGuidTable();
    // 3 for "String", 2 for engine object classes, 1 for the object array,
    // 0 for any other type.
    int GetTypeCategory(const ZSLType *iType) const;

    // The string table's stored copy of the text.
    virtual XString *InternString(const char *iText);
    virtual ZMDWORD *GetFlags();

    // The declaration operations of the managers that declare themselves:
    // each forwards to the registration operation it names.
    // -1 opens the next automatic group.
    virtual int OpenDeclarationGroup(int iGroup = -1);
    virtual int DeclareTypeAlias(const char *iName, const char *iAliasedType);
    virtual int BindParameterType(ZMGUID iParameterType, const char *iScriptType);
    virtual int DeclareClass(const char *iName, int iObjectSize, const char *iBaseClass, ZMDWORD iFlags);
    virtual int DeclareBaseClass(const char *iClass, const char *iBaseClass);
    // The member's name is the declaration's last word.
    virtual int DeclareMember(const char *iClass, const char *iDeclaration, int iOffset);
    virtual int DeclareGlobalFunction(const char *iName, ZSLFunctionPointer iFunction,
                                      const char *iResultType, int iArgumentCount,
                                      const char *const *iArguments, ZMDWORD iConvention = ZSL_CALL_CDECL);
    // Instance methods are thiscall thunks (the virtual flag says nothing
    // more: the thunk makes the virtual call).
    virtual int DeclareMethod(const char *iClass, const char *iName, BOOL iStatic,
                              ZSLFunctionPointer iFunction, BOOL iVirtual, int iArgumentCount,
                              const char *iResultType, const char *const *iArguments);
    virtual int DeclareEnum(const char *iName);
    virtual int DeclareEnumValue(const char *iEnum, const char *iName, int iValue);

    // The binders the constructor runs, in their order: the global
    // functions, which drive the enumerations, the value types, the core
    // classes and the render classes.
    BOOL RegisterGlobalFunctions();
    void RegisterEngineEnums();
    void RegisterValueTypeBindings();
    void RegisterCoreClasses();
    void RegisterRenderClasses();
    // Steps of the value-type binder: every value type with its aliases,
    // then the stopwatch's methods.
    void DeclareValueTypes();
    void RegisterTimerMethods();
    // Steps of the core-class binder: the class declarations, then "GUID".
    void DeclareCoreClasses();
    void RegisterGuidTypes();

    // Runs the program on the machine. A bound call that fails or a fault of
    // machine code ends the run with a console line and the state
    // ZSL_STATE_CALL_FAILED or ZSL_STATE_FAULT; the engine goes on.
    ZMDWORD RunProgram(ZSLProgram *iProgram, const char *iScriptName);
    // A block that memset and memcpy may write and read until the current
    // run ends, for accessors that hand engine memory to scripts.
    void LendBlock(const void *iBlock, int iSize);

    ZSLStringTable *GetStringTable() const { return m_Strings.get(); }
    ZSLRegistry *GetRegistry() const { return m_Registry.get(); }
    ZSLMachine *GetMachine() const { return m_Machine.get(); }
    ZSLSharedStore *GetSharedStore() const { return m_SharedStore.get(); }
    ZSLCompiler *GetCompiler() const { return m_Compiler.get(); }
    int GetStackSize() const { return m_StackSize; }
    int GetDataSize() const { return m_DataSize; }

    // The registrations refused so far, one line each ("<operation> <name>").
    const std::vector<std::string> &GetRefusedRegistrations() const { return m_Refused; }

    // The names of a registered function, for the report of a failed call:
    // the class (null for a global function) and the function.
    struct BoundName {
        const char *className = nullptr;
        const char *name = nullptr;
    };
    const BoundName *FindBoundName(ZSLFunctionPointer iFunction) const;

private:
    class SettingsWatcher : public ZMVariableWatcher {
    public:
        explicit SettingsWatcher(ZSLManager &iManager) : m_Manager(iManager) {}
        void PostWrite(const char *iName) override { m_Manager.ApplySettings(iName); }

    private:
        ZSLManager &m_Manager;
    };

    // Null for every setting.
    void ApplySettings(const char *iName);
    void ChangeSizes();
    void MapBuiltInParameterTypes();
    void BindSettings();
    void UnbindSettings();
    // Notes a refusal; returns the verdict.
    BOOL Verdict(BOOL iResult, const char *iOperation, const char *iName);
    void NoteBoundName(const void *iFunction, const char *iClass, const char *iName);
    BOOL RegisterFunctionTexts(const char *iName, const void *iFunction, ZMDWORD iCallWord,
                               int iArgumentCount, const char *iReturn, const char *const *iArguments);
    BOOL RegisterMethodTexts(const char *iClass, const char *iName, BOOL iStatic, const void *iFunction,
                             ZMDWORD iCallWord, int iArgumentCount, const char *iReturn,
                             const char *const *iArguments);

    SettingsWatcher m_Watcher{*this};
    std::unique_ptr<ZSLStringTable> m_Strings;
    std::unique_ptr<ZSLRegistry> m_Registry;
    std::unique_ptr<ZSLMachine> m_Machine;
    std::unique_ptr<ZSLSharedStore> m_SharedStore;
    std::unique_ptr<ZSLCompiler> m_Compiler;
    XHashTable<ZMGUID, ZSLType *> m_TypesByGuid{16};
    XHashTable<const ZSLType *, ZMGUID> m_GuidsByType{16};
    XHashTable<ZMDWORD, BoundName> m_BoundNames;
    int m_StackSize = 1024;
    int m_DataSize = 0x40000;
    int m_DebugCheck = 0;
    int m_ShowWarnings = 1;
    ZMDWORD m_Flags = ZSL_FLAG_NO_SCRIPT;
    std::vector<std::string> m_Refused;
};
