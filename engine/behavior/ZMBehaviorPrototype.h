#pragma once
// How libraries describe their building blocks: a declaration per block
// (identity, category, author, version, the managers it needs and the
// function that builds its prototype) and the prototype itself (the pins,
// parameters, locals and settings every behavior built from it gets, its
// function, callback and flags). Prototypes are built once, on first use,
// by the declaration registry (ZMDeclarationRegistry.h).

#include "engine/behavior/ZMBehavior.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XString.h"

class ZMBehaviorPrototype;

typedef ZMERROR (*ZMPROTOTYPECREATIONFCT)(ZMBehaviorPrototype **oPrototype);

struct ZMBehaviorIODeclaration {
    const char *m_Name;
    // ZM_BEHAVIORIO_IN or ZM_BEHAVIORIO_OUT.
    ZMDWORD m_Flags;
};

enum ZM_PARAMETERDECLARATION_KIND {
    ZM_DECLARED_LOCAL = 0,
    ZM_DECLARED_INPUT = 1,
    ZM_DECLARED_OUTPUT = 2,
    ZM_DECLARED_SETTING = 3,
};

struct ZMParameterDeclaration {
    const char *m_Name;
    ZMGUID m_Type;
    int m_Kind;
    // The default as text, or null.
    const char *m_DefaultText;
    // The default as a value the prototype owns, or null.
    void *m_DefaultBuffer;
    int m_BufferSize;
    // -1 until resolved.
    int m_TypeIndex;
};

class ZMObjectDeclaration {
public:
    explicit ZMObjectDeclaration(const char *iName);
    virtual ~ZMObjectDeclaration() = default;
    ZMObjectDeclaration(const ZMObjectDeclaration &) = delete;
    // Takes every field of the newer declaration but the prototype: one
    // built already stays, the behaviors made from it use it.
    void UpdateFrom(const ZMObjectDeclaration &iNewer);

    void SetDescription(const char *iDescription) { m_Description = iDescription; }
    const char *GetDescription() const { return m_Description; }
    void SetGuid(ZMGUID iGuid) { m_Guid = iGuid; }
    ZMGUID GetGuid() const { return m_Guid; }
    void SetType(int iType) { m_Type = iType; }
    int GetType() const { return m_Type; }
    void SetCreationFunction(ZMPROTOTYPECREATIONFCT iFunction) { m_CreationFunction = iFunction; }
    ZMPROTOTYPECREATIONFCT GetCreationFunction() const { return m_CreationFunction; }
    void SetAuthorGuid(ZMGUID iGuid) { m_AuthorGuid = iGuid; }
    ZMGUID GetAuthorGuid() const { return m_AuthorGuid; }
    void SetAuthorName(const char *iName) { m_AuthorName = iName; }
    const char *GetAuthorName() const { return m_AuthorName; }
    void SetVersion(ZMDWORD iVersion) { m_Version = iVersion; }
    ZMDWORD GetVersion() const { return m_Version; }
    void SetCompatibleClassId(ZM_CLASSID iClass) { m_CompatibleClass = iClass; }
    ZM_CLASSID GetCompatibleClassId() const { return m_CompatibleClass; }
    void SetCategory(const char *iCategory) { m_Category = iCategory; }
    const char *GetCategory() const { return m_Category; }
    const char *GetName() const { return m_Name.CStr(); }
    // Once per GUID.
    void NeedManager(ZMGUID iManager);
    int GetManagerNeededCount() const { return m_NeededManagers.Size(); }
    ZMGUID GetManagerNeeded(int iPos) const { return m_NeededManagers[iPos]; }
    int GetPluginIndex() const { return m_PluginIndex; }
    void SetPluginIndex(int iIndex) { m_PluginIndex = iIndex; }

    // The registry's cache.
    ZMBehaviorPrototype *GetPrototype() const { return m_Prototype; }
    void SetPrototype(ZMBehaviorPrototype *iPrototype) { m_Prototype = iPrototype; }

private:
    ZMObjectDeclaration &operator=(const ZMObjectDeclaration &) = default;

    ZMGUID m_Guid;
    ZM_CLASSID m_CompatibleClass = ZMCID_OBJECT;
    ZMPROTOTYPECREATIONFCT m_CreationFunction = nullptr;
    ZMDWORD m_Version = 0xFFFFFFFF;
    const char *m_Description = nullptr;
    ZMBehaviorPrototype *m_Prototype = nullptr;
    int m_Type = 4;
    ZMGUID m_AuthorGuid;
    const char *m_AuthorName = nullptr;
    const char *m_Category = nullptr;
    XString m_Name;
    int m_PluginIndex = -1;
    XArray<ZMGUID> m_NeededManagers;
};

// The five declaration arrays of a prototype, swapped as a whole with the
// registry's scratch arrays while a prototype is built.
struct ZMPrototypeDeclarations {
    XArray<ZMBehaviorIODeclaration> m_Inputs;
    XArray<ZMBehaviorIODeclaration> m_Outputs;
    XArray<ZMParameterDeclaration> m_InParameters;
    XArray<ZMParameterDeclaration> m_OutParameters;
    // Locals and settings share one index space.
    XArray<ZMParameterDeclaration> m_Locals;

    void Swap(ZMPrototypeDeclarations &ioOther);
    // Copies of iSource's arrays in storage of exactly their size; the
    // arrays must be empty without storage.
    void CopyFrom(const ZMPrototypeDeclarations &iSource);
    // Sizes 0, capacities kept.
    void Empty();
};

class ZMBehaviorPrototype {
public:
    explicit ZMBehaviorPrototype(const char *iName);
    // Frees the owned default buffers.
    virtual ~ZMBehaviorPrototype();
    ZMBehaviorPrototype(const ZMBehaviorPrototype &) = delete;
    ZMBehaviorPrototype &operator=(const ZMBehaviorPrototype &) = delete;

    // Each declaration returns its 0-based index in its array. A buffer is
    // copied when both it and its size are given.
    virtual int DeclareInput(const char *iName);
    virtual int DeclareOutput(const char *iName);
    virtual int DeclareInParameter(const char *iName, ZMGUID iType, const void *iBuffer, int iSize);
    virtual int DeclareInParameter(const char *iName, ZMGUID iType, const char *iDefault = nullptr);
    virtual int DeclareOutParameter(const char *iName, ZMGUID iType, const void *iBuffer, int iSize);
    virtual int DeclareOutParameter(const char *iName, ZMGUID iType, const char *iDefault = nullptr);
    // Whether its pins are made at run time (non-zero) or declared (0).
    virtual int IsRunTimePrototype() { return 0; }
    int DeclareLocalParameter(const char *iName, ZMGUID iType, const char *iDefault = nullptr);
    int DeclareLocalParameter(const char *iName, ZMGUID iType, const void *iBuffer, int iSize);
    int DeclareSetting(const char *iName, ZMGUID iType, const char *iDefault = nullptr);
    int DeclareSetting(const char *iName, ZMGUID iType, const void *iBuffer, int iSize);

    void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    ZMDWORD GetFlags() const { return m_Flags; }
    void SetBehaviorFlags(ZMDWORD iFlags) { m_BehaviorFlags = iFlags; }
    ZMDWORD GetBehaviorFlags() const { return m_BehaviorFlags; }
    void SetFunction(ZMBEHAVIORFCT iFunction) { m_Function = iFunction; }
    ZMBEHAVIORFCT GetFunction() const { return m_Function; }
    void SetCallbackFunction(ZMBEHAVIORFCT iCallback, ZMDWORD iMask = 0xFFFFFFFF, ZMDWORD iArgument = 0);
    ZMBEHAVIORFCT GetCallbackFunction() const { return m_Callback; }
    ZMDWORD GetCallbackMask() const { return m_CallbackMask; }
    ZMDWORD GetCallbackArgument() const { return m_CallbackArgument; }
    void SetGuid(ZMGUID iGuid) { m_Guid = iGuid; }
    ZMGUID GetGuid() const { return m_Guid; }
    void SetCompatibleClassID(ZM_CLASSID iClass) { m_CompatibleClass = iClass; }
    ZM_CLASSID GetCompatibleClassID() const { return m_CompatibleClass; }
    // Null for a prototype made without a name.
    const char *GetName() const { return m_Name.Length() ? m_Name.CStr() : nullptr; }

    // The first declaration of the name; -1 for none or a null name.
    int GetInIOIndex(const char *iName) const;
    int GetOutIOIndex(const char *iName) const;
    int GetInParamIndex(const char *iName) const;
    int GetOutParamIndex(const char *iName) const;
    int GetLocalParamIndex(const char *iName) const;

    int GetInIOCount() const { return m_Declarations.m_Inputs.Size(); }
    int GetOutIOCount() const { return m_Declarations.m_Outputs.Size(); }
    int GetInParamCount() const { return m_Declarations.m_InParameters.Size(); }
    int GetOutParamCount() const { return m_Declarations.m_OutParameters.Size(); }
    int GetLocalParamCount() const { return m_Declarations.m_Locals.Size(); }
    // Null past the end.
    const char *GetInIOName(int iPos) const;
    const char *GetOutIOName(int iPos) const;
    const char *GetInParamName(int iPos) const;
    const char *GetOutParamName(int iPos) const;
    const char *GetLocalParamName(int iPos) const;
    // Null past the end.
    const ZMBehaviorIODeclaration *GetInIODeclaration(int iPos) const;
    const ZMBehaviorIODeclaration *GetOutIODeclaration(int iPos) const;
    const ZMParameterDeclaration *GetInParamDeclaration(int iPos) const;
    const ZMParameterDeclaration *GetOutParamDeclaration(int iPos) const;
    const ZMParameterDeclaration *GetLocalParamDeclaration(int iPos) const;

    ZMPrototypeDeclarations &GetDeclarations() { return m_Declarations; }

private:
    int DeclareIO(XArray<ZMBehaviorIODeclaration> &ioArray, const char *iName, ZMDWORD iFlags);
    int DeclareParameter(XArray<ZMParameterDeclaration> &ioArray, const char *iName, ZMGUID iType, int iKind,
                         const char *iText, const void *iBuffer, int iSize);

    ZMGUID m_Guid;
    ZMDWORD m_Flags = 1;
    ZMDWORD m_BehaviorFlags = 0;
    ZM_CLASSID m_CompatibleClass = 0;
    ZMBEHAVIORFCT m_Function = nullptr;
    ZMBEHAVIORFCT m_Callback = nullptr;
    ZMDWORD m_CallbackMask = 0xFFFFFFFF;
    ZMPrototypeDeclarations m_Declarations;
    ZMDWORD m_CallbackArgument = 0;
    XString m_Name;
};

// A prototype whose blocks make their pins at run time: it declares
// nothing and says so with a non-zero random number.
class ZMRuntimeBehaviorPrototype : public ZMBehaviorPrototype {
public:
    using ZMBehaviorPrototype::ZMBehaviorPrototype;

    int DeclareInput(const char *) override { return 0; }
    int DeclareOutput(const char *) override { return 0; }
    int DeclareInParameter(const char *, ZMGUID, const void *, int) override { return 0; }
    int DeclareInParameter(const char *, ZMGUID, const char *) override { return 0; }
    int DeclareOutParameter(const char *, ZMGUID, const void *, int) override { return 0; }
    int DeclareOutParameter(const char *, ZMGUID, const char *) override { return 0; }
    int IsRunTimePrototype() override;
};
