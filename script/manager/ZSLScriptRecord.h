#pragma once
// The scripts of a manager. A record owns one compiled program and knows
// where its text lives: a global script keeps its own text; a block script
// keeps its own, or reads its block's first input parameter when that is a
// "ZSL Script". Block scripts with equal texts share one program: the main
// record owns it, its sharers use it.

#include "engine/core/ZMTypes.h"
#include "foundation/containers/XArray.h"
#include "foundation/containers/XRange.h"
#include "foundation/containers/XString.h"

#include <vector>

class ZMBehavior;
class ZMParameter;
class ZSLManager;
class ZSLProgram;
class ZSLSharedStore;
struct ScriptContextBB;

// Record kinds.
constexpr int ZSL_SCRIPT_GLOBAL = 2;
constexpr int ZSL_SCRIPT_BLOCK = 3;

// Flags of a block script record.
constexpr ZMDWORD ZSL_RECORD_COMPILE_ON_LOAD = 0x1;
constexpr ZMDWORD ZSL_RECORD_INDIRECT = 0x2;
constexpr ZMDWORD ZSL_RECORD_ATTACHED = 0x10;

// Answers of ExecuteChecked and RecompileIfChanged besides a run's state.
constexpr ZMDWORD ZSL_RUN_NOT_COMPILED = 0x10;
constexpr ZMDWORD ZSL_RUN_RECOMPILED = 0x20;

// The text of a new script.
extern const char ZSL_DEFAULT_SCRIPT_TEXT[];

// What a binding does before and after a run.
class ZSLBinding {
public:
    virtual ~ZSLBinding() = default;
    virtual void Read() = 0;
    virtual void Write() = 0;
};

class ZSLGlobalsCopy;

// The memory of a program's global variables, merged into ranges, and the
// globals copy whose values are in it now.
struct ZSLGlobalRange {
    ZMDWORD *address;
    int size;
};
struct ZSLGlobalRanges {
    XArray<ZSLGlobalRange> ranges;
    ZSLGlobalsCopy *owner = nullptr;
    int TotalSize() const;
};

// A private copy of a program's global variables, for a record that shares
// the program: swapped into the ranges before the record's run.
class ZSLGlobalsCopy : public ZSLBinding {
public:
    // With the shared store, the copy gets the constructions and
    // destructions that the store keeps for the program's variables in the
    // ranges, and is constructed at once.
    ZSLGlobalsCopy(ZSLGlobalRanges *iRanges, ZSLSharedStore *iStore, ZSLProgram *iProgram);
    // Runs the destructions.
    ~ZSLGlobalsCopy() override;
    // Swaps this copy in, saving the current owner's values first.
    void Read() override;
    // Saves the ranges' values into this copy.
    void Write() override;
    // The destructions, then the constructions again.
    void Reset();

private:
    struct Call {
        void *address;
        ZMDWORD function;
        ZSLProgram *program;
    };
    void RunCalls(int iFirst, int iEnd) const;

    ZSLGlobalRanges *m_Ranges;
    XArray<char> m_Buffer;
    XArray<Call> m_Calls;
    int m_ConstructionCount = 0;
};

class ZSLScriptRecord {
public:
    ZSLScriptRecord(ZSLManager *iManager, ZSLProgram *iProgram);
    // The program is the manager's to delete.
    virtual ~ZSLScriptRecord() = default;
    ZSLScriptRecord(const ZSLScriptRecord &) = delete;
    ZSLScriptRecord &operator=(const ZSLScriptRecord &) = delete;

    virtual int GetKind() const = 0;
    // TRUE when the text changed.
    virtual BOOL SetText(const char *iText) = 0;
    virtual BOOL GetText(XString &oText) = 0;
    virtual BOOL IsSaved() = 0;
    virtual void SetName(const char *iName);
    virtual const char *GetName() const;
    virtual ZSLProgram *GetProgram() const { return m_Program; }
    virtual void SetProgram(ZSLProgram *iProgram) { m_Program = iProgram; }
    virtual void DiscardCode();

    ZSLManager *GetManager() const { return m_Manager; }
    ZMDWORD GetFlags() const { return m_Flags; }
    void SetFlags(ZMDWORD iFlags) { m_Flags = iFlags; }
    // Whether the program holds code, compiled in the mode.
    BOOL HasCode() const;
    BOOL IsUpToDate(int iMode) const;

protected:
    ZSLProgram *m_Program;
    ZSLManager *m_Manager;
    ZMDWORD m_Flags = 0;
};

class ZSLGlobalScript : public ZSLScriptRecord {
public:
    explicit ZSLGlobalScript(ZSLManager *iManager) : ZSLScriptRecord(iManager, nullptr) {}

    int GetKind() const override { return ZSL_SCRIPT_GLOBAL; }
    BOOL SetText(const char *iText) override;
    BOOL GetText(XString &oText) override;
    BOOL IsSaved() override { return TRUE; }

private:
    XString m_Text;
};

class ZSLSharedScript : public ZSLScriptRecord {
public:
    using ZSLScriptRecord::ZSLScriptRecord;
    ~ZSLSharedScript() override;

    void SetName(const char *iName) override;
    void SetProgram(ZSLProgram *iProgram) override;
    // TRUE when the compiler reported no error; a sharer compiles its main.
    virtual BOOL Compile();
    virtual ZMDWORD Execute();
    virtual ZMDWORD ExecuteChecked();
    virtual ZSLSharedScript *GetMain() const { return m_Main; }
    // The record's main afterwards.
    virtual ZSLSharedScript *SetMain(ZSLSharedScript *iOther);
    virtual void Unshare(BOOL iKeepListed);
    // The sharer that took over the program, or null.
    virtual ZSLSharedScript *PromoteSharer();
    virtual XArray<ZSLSharedScript *> *GetSharers() const { return m_Sharers; }
    // Before the record goes: hands its program on, or leaves its main.
    virtual void Unlink();
    virtual BOOL DeclareParameters() = 0;
    virtual void Link() = 0;
    virtual ZMDWORD RecompileIfChanged() = 0;
    virtual BOOL BeginRun() = 0;
    virtual BOOL EndRun(BOOL iWrite) = 0;

    ZSLGlobalRanges *GetGlobalRanges() const { return m_Ranges; }
    ZSLGlobalsCopy *GetGlobalsCopy() const { return m_GlobalsCopy; }
    // For the manager's reset: a main's own globals go back into the
    // ranges; a sharer's copy is made anew.
    void MakeGlobalsCurrent();
    void ResetGlobalsCopy();

protected:
    // The program's global variables, sorted and merged; none leaves no ranges.
    void ComputeGlobalRanges();
    void AddSharer(ZSLSharedScript *iSharer);
    void RemoveSharer(ZSLSharedScript *iSharer);
    void FreeRanges();
    void DeleteBindings();
    bool SameRanges(const std::vector<ZSLGlobalRange> &iRanges) const;
    // The globals copy leaves the bindings; with the sharers' too.
    void DropGlobalsCopy();
    void DropGlobalsCopies();
    // Deletes the bindings from that position on.
    void KeepBindings(int iCount);
    // A copy of the globals on the record's own ranges, or its main's.
    void MakeGlobalsCopy();

    ZSLSharedScript *m_Main = nullptr;
    XArray<ZSLSharedScript *> *m_Sharers = nullptr;
    ZSLGlobalRanges *m_Ranges = nullptr;
    XArray<ZSLBinding *> m_Bindings;
    ZSLGlobalsCopy *m_GlobalsCopy = nullptr;
};

class ZSLBlockScript : public ZSLSharedScript {
public:
    ZSLBlockScript(ZSLManager *iManager, ZSLProgram *iProgram, ZMBehavior *iBlock, ScriptContextBB *iContext);
    ~ZSLBlockScript() override;

    int GetKind() const override { return ZSL_SCRIPT_BLOCK; }
    BOOL SetText(const char *iText) override;
    BOOL GetText(XString &oText) override;
    BOOL IsSaved() override;
    void SetName(const char *iName) override;
    void DiscardCode() override;
    ZSLSharedScript *SetMain(ZSLSharedScript *iOther) override;
    void Unshare(BOOL iKeepListed) override;
    BOOL DeclareParameters() override;
    void Link() override;
    ZMDWORD RecompileIfChanged() override;
    BOOL BeginRun() override;
    BOOL EndRun(BOOL iWrite) override;
    // Whether the text is the block's first input parameter.
    virtual BOOL TextFromParameter() const;

    ZMBehavior *GetBlock() const { return m_Block; }
    void SetBlock(ZMBehavior *iBlock) { m_Block = iBlock; }
    ScriptContextBB *GetContext() const { return m_Context; }
    // The stored text itself: the script, or the checksum of the parameter's text.
    const XString &GetStoredText() const { return m_Text; }
    // The stored text as a saved record gives it, nothing discarded.
    void SetStoredText(const char *iText) { m_Text = iText; }
    // Stores the checksum of the text (null: the parameter's current text);
    // TRUE when it equals the one stored before.
    BOOL RefreshChecksum(const char *iText);

private:
    friend struct ZSLBindingMaker;
    // The first input parameter that is a script variable.
    int FirstScriptParameter() const;
    // The number of external variables DeclareParameters declares.
    int ExternalCount() const;
    // The parameter that holds the text, following a shared input; null without source.
    ZMParameter *TextSource() const;

    ZMBehavior *m_Block;
    ScriptContextBB *m_Context;
    XString m_Text;
};
