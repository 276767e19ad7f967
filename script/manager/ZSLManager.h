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

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class XString;
class ZMBehavior;
class ZSLBlockScript;
class ZSLCompiler;
class ZSLGlobalScript;
class ZSLMachine;
class ZSLProgram;
class ZSLRegistry;
class ZSLScriptRecord;
class ZSLSharedStore;
class ZSLStringTable;
class ZSLType;
struct ScriptContextBB;
struct ZSLMessage;
struct ZSLSavedNode;
struct ZSLScriptNode;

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

// Flags of CompileScripts.
constexpr ZMDWORD ZSL_COMPILE_FORCE = 0x1;
constexpr ZMDWORD ZSL_COMPILE_QUIET = 0x2;

// The root folders of the script tree.
enum ZSLRootFolder {
    ZSL_ROOT_GLOBAL = 0,
    ZSL_ROOT_BLOCKS = 1,
    ZSL_ROOT_ACTIONS = 2,
};

// States of a run that did not end in the machine (bit 1 set, as every
// final state): a bound call failed, or the run's machine code faulted.
constexpr ZMDWORD ZSL_STATE_CALL_FAILED = 0x12;
constexpr ZMDWORD ZSL_STATE_FAULT = 0x16;

class ZSLManager : public ZMBaseManager {
public:
    // Registers itself with the context and builds the script vocabulary.
    explicit ZSLManager(ZMContext *iContext);
    ~ZSLManager() override;

    // The global-script and block-script trees, or null when there is
    // nothing to save.
    ZMStateChunk *SaveData(ZMFile *iFile) override;
    // A damaged chunk is dropped with one console line; the load goes on.
    ZMERROR LoadData(ZMStateChunk *iChunk, ZMFile *iFile) override;
    // Empties the tree and destroys the global scripts, whose names go.
    ZMERROR PostClearAll() override;
    ZMERROR OnReset() override;
    ZMERROR OnPause() override;
    // Registers and compiles the loaded block scripts.
    ZMERROR PostLoad() override;
    // Gives copied "Run ZSL" blocks their scripts.
    ZMERROR OnPostCopy(ZMDependencyContext &iCopy) override;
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

    // The script records. The name of a global script is made unique in
    // place; none is made for a text that is not empty and equals an
    // existing script's. The caller adds the leaf.
    virtual ZSLGlobalScript *CreateGlobalScript(XString &ioName, const char *iText);
    virtual ZSLBlockScript *CreateBlockScript(ZMBehavior *iBlock);
    // Registers the record: it shares an alike block script's program, or
    // gets a unique name. The record, as the records table holds it.
    virtual ZSLScriptRecord *AddBlockScript(ZSLBlockScript *iRecord, BOOL iLoading);
    virtual BOOL DestroyGlobalScript(ZSLGlobalScript *iRecord);
    virtual BOOL RemoveBlockScript(ZSLBlockScript *iRecord);
    virtual BOOL DestroyBlockScript(ZSLBlockScript *iRecord);
    // Removes the first leaf of the record in the folder's subtree.
    virtual BOOL RemoveScriptNode(ZSLScriptNode *iFolder, ZSLScriptRecord *iRecord);

    // Compilation: 0 debug, 1 release.
    virtual int GetCompileMode();
    virtual void SetCompileMode(int iMode);
    // The global scripts that need it, compiled together; FALSE at the first
    // failure, with the failing program when one is known.
    virtual BOOL CompileGlobalScripts(ZSLProgram *&oFailing, XArray<ZSLMessage> &ioMessages);
    // The global scripts, then the records, in release mode; the caller's
    // list, when given, is extended with the messages written.
    virtual void CompileScripts(int &oErrors, int &oWarnings, ZSLBlockScript *const *iRecords, int iCount,
                                XArray<ZSLMessage> *ioMessages, ZMDWORD iFlags);
    virtual void OutputMessage(const char *iText, BOOL iBeep);
    virtual void OutputMessages(const XArray<ZSLMessage> &iMessages);
    // TRUE when the message names a script and a line.
    virtual BOOL FormatMessage(XString &oText, const ZSLMessage &iMessage);
    // 3 for "String", 2 for engine object classes, 1 for the object array,
    // 0 for any other type.
    int GetTypeCategory(const ZSLType *iType) const;

    // The string table's stored copy of the text.
    virtual XString *InternString(const char *iText);
    // Counts the name up until no script uses it, and reserves it.
    virtual void MakeUniqueScriptName(XString &ioName);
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
    // The services of block scripts' variable "bc"; 0 when no group opens.
    int RegisterScriptContext();
    // The least declarations of the types the services name that no binder
    // has declared yet: the object classes, as engine object pointers.
    void DeclareServiceTypes();
    // Steps of the value-type binder: every value type with its aliases,
    // then the math types' bindings in the binder's order, the stopwatch's
    // methods among them.
    void DeclareValueTypes();
    void RegisterVectorMethods();
    void RegisterVector4Methods();
    void RegisterVector2DMethods();
    void RegisterMatrixMethods();
    void RegisterQuaternionMethods();
    void RegisterRectMethods();
    void RegisterColorMethods();
    void RegisterBboxMethods();
    void RegisterSphereMethods();
    void RegisterTimerMethods();
    // "YxGetPlatform" and "YxGetOs".
    void RegisterPlatformQueries();
    // Each string type's constructors and destructor, then its methods.
    void RegisterBaseStringMethods();
    void RegisterStringMethods();
    void RegisterStringTokenizerMethods();
    void RegisterBitArrayMethods();
    // One typed array: its class, constructor, destructor and methods.
    template <class A>
    void RegisterTypedArrayMethods(const char *iClass, const char *iScriptName, const char *iElement);
    // The arrays of integers, floats, 3D, 2D and 4D vectors and strings.
    void RegisterTypedArrayBinders();
    void RegisterRayMethods();
    void RegisterConeMethods();
    void RegisterOBBMethods();
    void RegisterPlaneMethods();
    void RegisterFrustumMethods();
    void RegisterIntersectMethods();
    void RegisterDistanceMethods();
    // Steps of the core-class binder: the class declarations, then each
    // class's binder in the binder's order.
    void DeclareCoreClasses();
    void RegisterObjectMethods();
    void RegisterGuidTypes();
    void RegisterBitmapDataMethods();
    // "DataRow" and "Array".
    void RegisterDataArrayMethods();
    void RegisterGroupMethods();
    void RegisterBeObjectMethods();
    void RegisterObjectArrayMethods();
    void Register2dCurveMethods();
    void Register2dCurvePointMethods();
    void RegisterSceneMethods();
    void RegisterWaveSoundMethods();
    void RegisterWaveFormatMembers();
    // Steps of the render-class binder: the class declarations, the members
    // of "IntersectionDesc", and last the static "Cast" of each class.
    void DeclareRenderClasses();
    void RegisterIntersectionDescMembers();
    void RegisterCasts();
    // The render-class binders of the engine's classes, in their order.
    void RegisterRenderContextMethods();
    void RegisterRenderObjectMethods();
    void Register2dEntityMethods();
    void RegisterSpriteMethods();
    void Register3dEntityMethods();
    void RegisterAnimationMethods();
    void RegisterCharacterMethods();
    void RegisterLightMethods();
    void RegisterCameraMethods();
    void RegisterPlaceMethods();
    void RegisterRenderManagerMethods();
    // Render-class binders of the clouds, meshes, textures and materials,
    // grids with their layers, 3D sprites and curves.
    void RegisterPointCloudMethods();
    void RegisterMeshMethods();
    void RegisterPatchMeshMethods();
    void RegisterTextureMethods();
    void RegisterMaterialMethods();
    void RegisterLayerMethods();
    void RegisterGridMethods();
    void RegisterSprite3DMethods();
    void RegisterCurveMethods();
    void RegisterCurvePointMethods();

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

    // The first record, in records-table order, whose source text equals the
    // text; with a block, only block scripts of blocks named iName with the
    // block's numbers of inputs, outputs and parameters. None for the
    // default text of "Run ZSL".
    ZSLScriptRecord *FindScript(const char *iName, const char *iText, ZMBehavior *iBlock);
    // The registered records, in the order they were registered.
    const std::vector<ZSLScriptRecord *> &GetRecords() const { return m_Records; }
    BOOL IsRegistered(const ZSLScriptRecord *iRecord) const;
    ZSLBlockScript *FindBlockScript(const ZMBehavior *iBlock) const;
    // The block table's entry of the block becomes the record.
    void MapBlockScript(ZMBehavior *iBlock, ZSLBlockScript *iRecord);
    ZSLScriptNode *GetRootFolder(ZSLRootFolder iRoot) const { return m_Roots[iRoot]; }
    ScriptContextBB *GetScriptContext() const { return m_ScriptContext; }
    // A record's declaration group.
    static int GroupOf(const void *iRecord) { return static_cast<int>(reinterpret_cast<intptr_t>(iRecord)); }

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
    // The methods of a service table of the script context.
    void RegisterServices(const char *iClass, const void *iServices, int iCount);

    void CreateRootFolders();
    // Each sharing group's own globals back in place, its sharers' copies made anew.
    void ResetBlockGlobals();
    // The tree, the global scripts and the script context go.
    void DestroyScripts();
    void ReleaseScriptName(const char *iName);
    void EmptyTree();
    void DestroyGlobalScripts();
    void DestroyProgramAndRecord(ZSLScriptRecord *iRecord);
    void AddMessage(XArray<ZSLMessage> &ioMessages, const char *iFormat, ...)
        __attribute__((format(printf, 3, 4)));
    void AddCompilerMessages(XArray<ZSLMessage> &ioMessages, int &ioErrors, int &ioWarnings);
    BOOL NeedsCompiling(const ZSLBlockScript *iRecord, ZMDWORD iFlags) const;
    const char *ModeWord() const;
    // Saving and loading (ZSLManagerSave.cpp).
    BOOL HoldsBlockOfFile(ZMFile *iFile) const;
    void WriteFolder(ZMStateChunk &ioChunk, ZMFile *iFile, const ZSLScriptNode &iFolder);
    void WriteLeaf(ZMStateChunk &ioChunk, ZMFile *iFile, ZSLScriptRecord *iRecord);
    // Makes the records and folders of a node read from a chunk.
    void MakeNode(const ZSLSavedNode &iNode, ZSLScriptNode *ioParent);
    void CopyBlockScript(ZMBehavior *iSource, ZMBehavior *iCopy);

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
    int m_CompileMode = 0;
    // The records table and the block table, in insertion order.
    std::vector<ZSLScriptRecord *> m_Records;
    std::vector<std::pair<ZMBehavior *, ZSLBlockScript *>> m_Blocks;
    std::vector<std::string> m_UsedNames;
    // Records read by LoadData with their main's block, for PostLoad.
    std::vector<std::pair<ZSLBlockScript *, ZMBehavior *>> m_PendingLoads;
    ZSLScriptNode *m_Roots[3] = {};
    ScriptContextBB *m_ScriptContext = nullptr;
};
