#pragma once
// The one object through which the script manager turns ZSL sources into
// programs. Compilation is a chain of passes that the manager calls in turn,
// so that a batch of scripts is parsed before any of them is generated:
// Compile, the declaration passes, Generate, ResolveCrossReferences,
// GenerateMachineCode, then each program's Link and EndCompilation.
// CompileScript runs the whole chain for one script.
//
// Problems in scripts never stop a pass: they become messages, and each pass
// answers TRUE when no error was reported. The string table, the registry and
// the shared store belong to the manager.

#include "script/compiler/ZSLCodeGenerator.h"
#include "script/compiler/ZSLNode.h"
#include "script/compiler/ZSLPool.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/compiler/ZSLScanner.h"
#include "script/compiler/ZSLStringTable.h"
#include "script/compiler/ZSLValue.h"
#include "script/compiler/ZSLVariable.h"
#include "script/compiler/ZSLWordCode.h"

#include <cstdarg>

class ZSLSharedStore;
struct ZSLSharedVariable;

// The line of a message that belongs to no line; nodes of top-level variable
// declarations carry it too.
constexpr int ZSL_NO_LINE = -1;

// One error or warning. Texts are interned, so equal messages have equal fields.
struct ZSLMessage {
    XString *text = nullptr;
    // Null when no program was current.
    XString *scriptName = nullptr;
    int line = ZSL_NO_LINE;

    bool operator==(const ZSLMessage &) const = default;
};
static_assert(sizeof(ZSLMessage) == 12, "messages are 12-byte records");

// What the generation pass produces; the statement semantics lower it around
// code that is never reached.
enum ZSLEmission {
    ZSL_EMIT_NOTHING = 0,
    ZSL_EMIT_CODE = 1,
    ZSL_EMIT_MESSAGES = 2,
};

// A member of a structure that an operator of its own copies or compares.
struct ZSLStructureOperator {
    int offset;
    int size; // of one element
    int count;
    ZSLFunction *function;
    BOOL method;
};

class ZSLCompiler {
public:
    // The sections of a program that the parser fills.
    enum Section { ENUMS = 0, STRUCTS = 1, GLOBALS = 2, SIGNATURES = 3 };

    ZSLCompiler(ZSLStringTable &ioStrings, ZSLRegistry &ioRegistry, ZSLSharedStore *ioSharedStore);
    ~ZSLCompiler();
    ZSLCompiler(const ZSLCompiler &) = delete;
    ZSLCompiler &operator=(const ZSLCompiler &) = delete;

    // "ZSL/Debug Check" and "ZSL/Show Warnings".
    void SetOptions(BOOL iDebugCheck, BOOL iShowWarnings);
    BOOL GetDebugCheck() const { return m_DebugCheck; }
    BOOL GetShowWarnings() const { return m_ShowWarnings; }
    // A variable the host supplies to the next scripts compiled, until
    // EndCompilation; a type the registry does not know is reported and the
    // variable left out.
    void AddHostVariable(const char *iName, const char *iTypeName, ZMDWORD iValue);
    void AddHostVariable(const char *iName, ZSLType *iType, ZMDWORD iValue);

    // Parses the source (zero-terminated) into the program's syntax tree and
    // sections; messages and line start afresh.
    BOOL Compile(const char *iSource, ZSLProgram &ioProgram);
    // The declaration passes, once every script of a batch is parsed: the
    // enumerations of a program's section 0, the structures of all the
    // programs (in the order their members need), the function signatures
    // of a program's section 3. TRUE when no error was reported so far.
    BOOL DeclareEnums(ZSLProgram &ioProgram);
    BOOL DeclareStructs(ZSLProgram *const *iPrograms, int iCount);
    BOOL DeclareFunctionSignatures(ZSLProgram &ioProgram, BOOL iGlobalsScript);
    BOOL Generate(ZSLProgram &ioProgram, BOOL iRelease, BOOL iGlobalsScript);
    // Gives calls into globals scripts their targets once the batch is generated.
    void ResolveCrossReferences();
    // Release mode only: the program gets machine code and keeps one word of
    // word code, so that it still counts as compiled. A translation that
    // failed leaves the program its word code, to be interpreted.
    void GenerateMachineCode(ZSLProgram &ioProgram);
    // Every syntax tree of the batch goes.
    void EndCompilation();
    BOOL CompileScript(const char *iSource, ZSLProgram &ioProgram, BOOL iRelease, BOOL iGlobalsScript);
    const XArray<ZSLMessage> &GetMessages(int &oErrors, int &oWarnings) const;

    // For the scanner, the parser and the semantic passes.
    void NewLine() { ++m_Line; }
    int GetLine() const { return m_Line; }
    XString *Intern(const char *iText) { return m_Strings.Intern(iText); }
    ZSLNode *MakeNode(ZSLNodeKind iKind, XString *iValue = nullptr) {
        return MakeNode(iKind, m_Line, iValue);
    }
    ZSLNode *MakeNode(ZSLNodeKind iKind, const char *iText) { return MakeNode(iKind, m_Line, Intern(iText)); }
    ZSLNode *MakeNode(ZSLNodeKind iKind, int iLine, XString *iValue);
    // Kinds, values and lines, all the way down; annotations are not copied.
    ZSLNode *CloneTree(const ZSLNode *iNode);
    // The node and every node below it.
    void SetLine(ZSLNode *ioNode, int iLine);
    // Global declarations are filed without lines: they are reported without one.
    void AddToSection(int iSection, ZSLNode *iNode);
    void SetFunctions(ZSLNode *iList);
    // A message equal to the last one is not recorded again. The format is
    // the program's own: script text only ever goes in as an argument.
    void ReportError(int iLine, const char *iFormat, ...) __attribute__((format(printf, 3, 4)));
    void ReportWarning(int iLine, const char *iFormat, ...) __attribute__((format(printf, 3, 4)));
    // Keywords are refused, and the names of known types unless allowed;
    // refusals are reported at the line, unless it is ZSL_NO_LINE.
    BOOL CheckIdentifier(const char *iName, int iLine, BOOL iAllowKnownType);

    // For the semantic passes: the scopes and their variables. A scope opens
    // with the ZSL_SCOPE_ flags of its statement; closing one gives its data
    // words back, except for the outermost, which holds the globals.
    void PushScope(int iFlags);
    void PopScope();
    // iStorage is the declaration's node kind: plain, extern, shared or
    // static; shared and static variables get their words from the shared
    // store. Null when the innermost scope has the name already.
    ZSLVariable *DeclareVariable(const char *iName, const ZSLQualifiedType &iType, int iLine,
                                 BOOL iSingleWord, int iStorage);
    // Inner names hide outer ones.
    ZSLVariable *FindVariable(const char *iName) const;
    BOOL IsGlobalVariable(const char *iName) const;
    // The scopes a jump leaves, innermost first: mode 0 the innermost and the
    // one around it, 1 the innermost, 2 (return) up to the function's scope
    // (all of them from main), any other (break, continue) up to the loop's.
    XArray<ZSLScope *> CollectScopes(int iMode);
    // The constructed variables of those scopes, innermost scope first and
    // each scope's in declaration order.
    XArray<ZSLVariable *> CollectDestructions(int iMode);
    void EmitDestructors(int iMode, int iLine);
    // Leaving the innermost scope destroys its variables (mode 1) or, with
    // iBoth, those of the scope around it too (mode 0); -1 when nothing is to
    // be destroyed.
    int ScopeExitMode(BOOL iBoth) const;
    void EmitScopeExit(int iLine, BOOL iBoth);

    // For the semantic passes: the word-code emitter. Each letter of the
    // format takes its argument:
    //   p, I  int: the pending value (operand count or displacement), no word
    //   O     int: an operation word with the pending value as operand count
    //   i     int: the integer
    //   f, F  const void * to 32 bits: those bits
    //   V     XString * variable name: its data offset
    //   A     XString * variable name: its data offset plus the pending value
    //   s     XString * string literal: its string index
    //   J     XString * label name: the label's position, or a fix-up
    //   L     XString * label name: defines it at the end of the word code
    // Nothing is emitted after an error or unless code is emitted. A position
    // inserts the words there, one after the other; J and L still take the
    // end of the word code. In release mode a NOP with no operand, appended,
    // ends the emission.
    void Emit(const ZSLCodePosition &iAt, const char *iFormat, ...);
    // A globals script's function, whose code starts at the label.
    void PublishFunction(XString *iStartLabel, ZSLFunction *iFunction);
    // The word at the position receives the function's code address in
    // ResolveCrossReferences.
    void AddCrossReference(ZSLFunction *iFunction, ZSLProgram *iProgram, int iPosition);

    ZSLProgram *GetProgram() const { return m_Program; }
    ZSLSharedStore *GetSharedStore() const { return m_SharedStore; }
    int GetEmissionState() const { return m_Emission; }
    void SetEmissionState(int iState) { m_Emission = iState; }

private:
    void ResetMessages();
    void Report(int iLine, BOOL iError, const char *iFormat, va_list iArguments);
    void ParseSource();

    void BeginScript();
    // The steps of Generate that run when the earlier passes left no error.
    void GenerateScript();
    void CheckOrdinaryScript();
    void EndScript();

    // The code of section 2, which runs first.
    void GenerateGlobals();
    // The code of every function.
    void GenerateFunctions();

    // Declaration semantics (ZSLCompilerDeclarations.cpp).
    void DeclareEnum(const ZSLNode *iEnum);
    // The value of an enumeration member or a case label written as a
    // number, a character or a truth value.
    int IntegerConstant(const ZSLNode *iValue);
    void DeclareStruct(const ZSLNode *iStruct);
    // A constant integer dimension, reported at the line when it is not one.
    int ArrayDimension(ZSLNode *iExpression, int iLine);
    void DeclareSignature(const ZSLNode *iSignature);
    // Every declarator of the declaration; parameters of a function body are
    // declared with iInSignature, one word each, their defaults left out.
    ZSLVariable *DeclareVariables(ZSLNode *iDeclaration, BOOL iInSignature);
    // The array, initialisation and storage checks of one declarator.
    void DeclareDeclarator(ZSLNode *iDeclaration, ZSLNode *iDeclarator, ZSLType *iType, BOOL iInSignature,
                           ZSLVariable *&ioFirst);
    void AddStorageEntry(ZSLNode *iDeclaration, ZSLNode *iDeclarator, const char *iName,
                         const ZSLVariable &iVariable);
    // TRUE when construction code was emitted: the variable is then destroyed
    // when its scope ends.
    BOOL ConstructVariable(ZSLNode *iDeclarator, int iDataOffset, const ZSLQualifiedType &iType, int iCount,
                           BOOL iGlobal);

    // Statement semantics (ZSLCompilerStatements.cpp).
    void GenerateStatement(ZSLNode *iNode);
    // The same, with the emission state restored afterwards.
    void GenerateStatement(ZSLNode *iNode, BOOL iRestoreEmission);
    // The line of the node's last child and that of its first leaf.
    void LineRange(const ZSLNode *iNode, int &oFirst, int &oLast) const;
    // Emits the jump iJump (if true or if false) to the label unless the
    // value is known: 0 never jumps, 1 always jumps (emitted as a plain
    // jump when iUnconditional), 2 decided at run time.
    int Condition(ZSLNode *iExpression, int iJump, XString *iLabel, BOOL iUnconditional);
    void GenerateFunction(ZSLNode *iFunction);
    // The parameters in the function's scope; the unique name they make.
    XString *DeclareParameters(const ZSLNode *iSignature);
    void CheckReturns(int iLine);
    void GenerateReturn(ZSLNode *iReturn);
    void GenerateIf(ZSLNode *iIf);
    // A branch in a scope of its own; TRUE when it returns on every path.
    BOOL GenerateBranch(ZSLNode *iBranch, ZMDWORD iScopeFlags);
    void GenerateWhile(ZSLNode *iWhile);
    void GenerateDo(ZSLNode *iDo);
    void GenerateFor(ZSLNode *iFor);
    void GenerateSwitch(ZSLNode *iSwitch);
    void GenerateCases(ZSLNode *iBlocks, int iDefaultLabel);
    void GenerateJump(ZSLNode *iJump, const XArray<int> &iLabels, const char *iIllegal);
    // The label "LAB_" and the number.
    XString *Label(int iNumber);
    // Drops the last words of the code with the jumps waiting in them.
    void DropCode(int iWords);
    void EnterLoop(int iContinueLabel, int iBreakLabel);
    void LeaveLoop();
    void SetEmission(int iState);

    // Expression semantics (ZSLCompilerExpressions.cpp, ZSLCompilerOperators.cpp).
    void Analyse(ZSLNode *iNode, ZSLValue &ioValue);
    void AnalyseNode(ZSLNode *iNode, ZSLValue &ioValue);
    // A place (iAddress clear) or an object read.
    void AnalyseObject(ZSLNode *iNode, ZSLValue &ioValue, BOOL iAddress);
    void AnalyseName(const ZSLNode *iName, ZSLValue &ioValue, BOOL iAddress);
    // The operand, converted to the target when there is one, then folded or
    // emitted with the operation; iExtra, when not -1, is its last operand.
    void UnaryOperation(ZSLNode *iNode, ZSLValue &ioValue, int iOperation, BOOL iFloatVariant,
                        const ZSLQualifiedType *iTarget, int iExtra, BOOL iCopy);
    // A conversion of a computed value goes in at the position.
    BOOL Convert(ZSLValue &ioValue, const ZSLQualifiedType &iTarget, int iLine,
                 int iPosition = ZSLCodePosition::APPEND);
    void AnalyseCharacter(const ZSLNode *iNode, ZSLValue &ioValue);
    void AnalyseString(const ZSLNode *iNode, ZSLValue &ioValue);
    void AnalyseNumber(const ZSLNode *iNode, ZSLValue &ioValue);
    // The character an escape letter stands for, or -1 after reporting it.
    int Escape(char iLetter, int iLine);
    void AnalyseOperator(ZSLNode *iNode, ZSLValue &ioValue);
    void BinaryArithmetic(ZSLNode *iNode, ZSLValue &ioValue, int iOperation, BOOL iFloatVariant, int iMode);
    BOOL ArithmeticOperands(ZSLNode *iNode, ZSLValue &ioLeft, ZSLValue &ioRight, int iOperation, int iMark,
                            int iMode);
    void Equality(ZSLNode *iNode, ZSLValue &ioValue);
    void Logical(ZSLNode *iNode, ZSLValue &ioValue);
    void ShortCircuit(ZSLNode *iNode, BOOL iAnd);
    void Increment(ZSLNode *iNode, ZSLValue &ioValue);
    void Assignment(ZSLNode *iNode, ZSLValue &ioValue);
    void PlainAssignment(ZSLNode *iNode, ZSLValue &ioValue);
    // Converts one operand of a binary operation to the other's type.
    BOOL ConvertOperands(ZSLValue &ioLeft, ZSLValue &ioRight, int iMark, int iMode, int iLine);
    BOOL Fold(const ZSLValue &iLeft, const ZSLValue &iRight, int iOperation, ZSLValue &oResult, int iLine);
    BOOL FoldUnary(ZSLValue &ioValue, int iOperation, BOOL iFloat);
    // A float division by a constant becomes a multiplication by its exact
    // reciprocal.
    int DivideByConstant(ZSLValue &ioRight, int iLine);
    void EmitBinary(int iOperation, const ZSLValue &iLeft, const ZSLValue &iRight, int iLine);
    void EmitUnary(int iOperation, const ZSLValue &iValue, int iExtra, int iLine);
    // An operation word with its operands, the constants written as their
    // types want them (as floats all, with iFloatFor).
    void EmitImmediates(int iOperation, const ZSLValue *const *iConstants, int iCount, int iExtra, int iLine,
                        const ZSLValue *iFloatFor = nullptr);
    void SetError(ZSLValue &oValue) const;
    BOOL IsError(const ZSLValue &iValue) const;
    BOOL IsType(const ZSLType *iType, const char *iName) const;
    // char, short, int and enumerations: converted to and from float as int is.
    BOOL IsIntegral(const ZSLType *iType) const;
    // Those and bool.
    BOOL ConvertsToFloat(const ZSLType *iType) const;
    ZSLType *BuiltIn(const char *iName) const { return m_Registry.GetType(iName); }
    // A constant of the type with the text.
    void SetConstant(ZSLValue &oValue, ZSLType *iType, const char *iText);
    void SetConstant(ZSLValue &oValue, ZSLType *iType, int iNumber);
    float ConstantFloat(const ZSLValue &iValue) const;
    int ConstantInt(const ZSLValue &iValue) const;
    void Annotate(ZSLNode *iNode, const ZSLValue &iValue);
    void ClearAnnotations();
    // Call semantics (ZSLCompilerCalls.cpp): calls, members and indexing; a
    // member access or index in a place gives its address.
    void AnalyseCall(ZSLNode *iNode, ZSLValue &ioValue, BOOL iPlace);
    // The arguments' types, from a silent analysis; oNested when one holds a call.
    void AnalyseArguments(ZSLNode *iArguments, XClassArray<ZSLQualifiedType> &oTypes, BOOL &oNested);
    // iClass for a method of that class.
    void ReportMatch(ZSLCallMatch iMatch, const ZSLFunction *iFunction, const XString &iName,
                     const XClassArray<ZSLQualifiedType> &iTypes, int iLine, const ZSLType *iClass,
                     BOOL iStatic);
    BOOL MethodCall(ZSLNode *iCall, ZSLValue &ioValue, BOOL iExactOnly);
    // A value-type result that the function writes into a temporary whose
    // address goes in first, at iBegin: 1 word more, or 0.
    int ReturnTemporary(const ZSLFunction &iFunction, int iBegin, int iLine, ZSLValue &ioValue);
    // The call of a bound function or method whose arguments (and object) are pushed.
    void EmitNativeCall(ZSLFunction &iFunction, int iWords, BOOL iWanted, BOOL iMethod, int iLine,
                        ZMDWORD iRequest);
    // TRUE when a function was found (and, with iExactOnly, matched exactly).
    BOOL FunctionCall(ZSLNode *iCall, ZSLValue &ioValue, BOOL iExactOnly);
    // The missing arguments from the parameters' defaults, as literals.
    void CompleteDefaults(ZSLNode *ioArguments, const ZSLFunction &iFunction, int iLine);
    // The type of an argument, from a silent analysis.
    const ZSLType *ArgumentType(ZSLNode *iArgument);
    // Returns the argument words of the call.
    int CompileArguments(ZSLNode *iArguments, const ZSLFunction &iFunction, const XString &iName,
                         BOOL iStoreStraight, int iCounter);
    void MemberAccess(ZSLNode *iMember, ZSLValue &ioValue, BOOL iPlace);
    // An index of an array becomes the element it designates.
    void Index(ZSLNode *iIndex, ZSLValue &ioValue, BOOL iPlace);
    void Element(ZSLNode *iElement, ZSLValue &ioValue);
    // An operator of a class: the method or global function of its name.
    BOOL ClassOperator(ZSLNode *iNode, ZSLValue &ioValue, BOOL iExactOnly);
    // The operator as a method of the left operand (iMethod) or as a global
    // function of both: TRUE when that call was found.
    BOOL OperatorCall(ZSLNode *iNode, BOOL iMethod, ZSLValue &ioValue, BOOL iExactOnly);
    // A class's "[]" on the object so far, or its message.
    void IndexOperator(ZSLNode *iNode, ZSLValue &ioValue);
    // "=", "==" and "!=" on structures whose members have operators of their
    // own: those members through their operators, the bytes between them as
    // blocks.
    BOOL StructureOperation(const char *iOperator, ZSLNode *iNode, ZSLValue &ioValue);
    void ListOperators(const ZSLType *iType, const XString &iOperator, int iOffset,
                       XArray<ZSLStructureOperator> &ioList);
    // With the right and left addresses on the operand stack, which stay.
    void StructureStretch(int iOffset, int iSize, BOOL iCopy, XString *iFailure, int iLine);
    // Calls the operator of an array member on each pair of elements, from
    // the right and left element addresses on the operand stack.
    void StructureElementLoop(const ZSLStructureOperator &iEntry, BOOL iCopy, BOOL iLast, XString *iFailure,
                              int iLine);
    void EmitOperatorCall(const ZSLStructureOperator &iEntry, int iLine);
    // The counter variable of an element loop.
    XString *DeclareLoopCounter(int iLabel, int &oAddress, int &oLoad);
    // Construction and destruction take the object's address from the
    // operand stack: the constructor (destructor) call, the members of a
    // structure that need it, the elements of an array from the last.
    void CallConstructor(const ZSLType *iType, ZSLNode *iArguments, int iLine, BOOL iConstruct);
    BOOL NeedsConstruction(const ZSLType *iType, BOOL iConstruct) const;
    void ConstructMembers(const ZSLType *iType, BOOL iConstruct);
    void ElementLoop(const ZSLQualifiedType &iType, int iCount, BOOL iConstruct);
    // Filled by the native code generator: the word code becomes machine code.
    void TranslateToMachineCode(ZSLProgram &ioProgram);

    // The scopes and the host variables.
    ZSLScope &Innermost() { return m_Scopes[m_Scopes.Size() - 1]; }
    // The shared store's record of a shared or static declaration, or null.
    ZSLSharedVariable *DeclareStored(const char *iName, const ZSLQualifiedType &iType, int iLine,
                                     int iStorage);
    BOOL InMain() const;
    void RegisterHostVariable(const char *iName, ZSLType *iType, const char *iTypeName, ZMDWORD iValue);
    // In the outermost scope, each with its program entry.
    void DeclareHostVariables();
    // The destructor call of a constructed variable.
    void DestroyVariable(const ZSLVariable &iVariable, int iLine);
    void ClearScopes();

    // The word-code emitter.
    void EmitFormat(int iPosition, const char *iFormat, va_list iArguments);
    void ShiftPositions(int iPosition, int iCount);
    int LabelId(const XString *iName);
    void DefineLabel(const XString *iName);
    // The label's position, or its id with a fix-up at the end of the word code.
    ZMDWORD LabelReference(const XString *iName);
    ZMDWORD VariableOffset(const XString *iName) const;
    // HALT ends a globals script's global code; the start-up calls "main"
    // with the globals' frame size.
    void EmitHalt();
    void EmitStartup();
    // Patches the jumps, gives published functions their code and resolves
    // the string constants.
    void Finalise();
    void ClearLabels();

    // The generation tests set up a script as Generate does.
    friend class ZSLGenerationFixture;

    ZSLStringTable &m_Strings;
    ZSLRegistry &m_Registry;
    ZSLSharedStore *m_SharedStore;
    ZSLPool<ZSLNode> m_Nodes;
    BOOL m_Release = FALSE;
    BOOL m_GlobalsScript = FALSE;
    BOOL m_DebugCheck = FALSE;
    ZSLProgram *m_Program = nullptr;
    int m_Line = 1;
    XArray<ZSLMessage> m_Messages;
    int m_ErrorCount = 0;
    int m_WarningCount = 0;
    BOOL m_ShowWarnings = TRUE;
    int m_Emission = ZSL_EMIT_CODE;
    // The next free data word of the current function or of the globals.
    int m_DataOffset = 0;
    // Where the start-up code begins, and the globals' data size it passes on.
    int m_StartPosition = 0;
    int m_GlobalsDataSize = 0;
    BOOL m_MainGenerated = FALSE;
    // The statement semantics: the next "LAB_" number, the labels of the
    // enclosing loops (and switches, for break), the function being
    // generated.
    int m_LabelCounter = 0;
    XArray<int> m_ContinueLabels;
    XArray<int> m_BreakLabels;
    XString *m_UniqueName = nullptr;
    int m_FunctionCounter = 0;
    BOOL m_ReturnSeen = FALSE;
    // Based on the null type; the type of expressions whose analysis failed.
    ZSLQualifiedType m_NoFunctionType;
    ZSLQualifiedType m_ReturnType;
    // The silent analyses kept on the nodes, until the script's end.
    ZSLPool<ZSLValue> m_Values;
    XArray<ZSLNode *> m_AnnotatedNodes;
    // Words of the calls being compiled that an object's address takes.
    int m_ObjectArguments = 0;
    // Per call being compiled, the extra argument words of values copied
    // onto the operand stack.
    XArray<int> m_Temporaries;
    // Numbers the hidden "%d_returnTmpVarName" variables of a script.
    int m_TemporaryCounter = 0;
    // The scopes and variables of the script being generated.
    ZSLPool<ZSLVariable> m_Variables;
    XClassArray<ZSLScope> m_Scopes;
    XArray<ZSLHostVariable> m_HostVariables;
    // Set by the statement semantics: the function being generated.
    const XString *m_FunctionName = nullptr;
    // Labels by interned name, in ids given in order of first use; their
    // positions by id.
    XHashTable<const XString *, int> m_LabelIds{16};
    XHashTable<int, int> m_LabelPositions{16};
    int m_NextLabelId = 0;
    XArray<ZSLJumpFixUp> m_FixUps;
    XArray<ZSLPublishedFunction> m_PublishedFunctions;
    // Outlive their script until ResolveCrossReferences or EndCompilation.
    XArray<ZSLCrossReference> m_CrossReferences;
    XHashTable<const XString *, int> m_Keywords;
    ZSLScanner m_Scanner{*this};
    ZSLCodeGenerator m_CodeGenerator;
};
