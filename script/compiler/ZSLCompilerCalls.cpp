// Calls, members and indexing: what expressions need of the registry's
// functions and types. Calls resolve by the registry's rules; arguments of a
// script function go straight into the callee's frame unless another call
// among them would use those words first.

#include "script/compiler/ZSLCompiler.h"

#include "foundation/containers/XRange.h"
#include "script/compiler/ZSLCompiler_internal.h"
#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLOperation.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Gives null for a child the node does not have, so an operator with one operand or a call without
// an argument list needs no separate count test before the child is read.
ZSLNode *ChildOrNull(const ZSLNode *iNode, int iIndex) {
    return iIndex < iNode->GetChildCount() ? iNode->GetChild(iIndex) : nullptr;
}

} // namespace

// Tries to treat an operator node as a call, first of a method of the left operand's class, then
// of a global function. The left operand's type alone decides whether there is anything to try.
// FALSE tells the caller that the operator was not handled here; with iExactOnly set, a call that
// needs a converted argument also counts as not handled.
BOOL ZSLCompiler::ClassOperator(ZSLNode *iNode, ZSLValue &ioValue, BOOL iExactOnly) {
    if (iNode->GetChildCount() == 0 || !iNode->value)
        return FALSE;
    // The left operand is analysed with emission off, because its type is needed before it is
    // known whether its code must come out as a method's object or as a function's first argument.
    ZSLValue operand;
    operand.flags = ZSL_VALUE_WANTED;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    Analyse(iNode->GetChild(0), operand);
    m_Emission = saved;
    if (IsError(operand) || operand.type.type == m_Registry.GetNullType())
        return FALSE;
    const XString &name = *iNode->value;
    // The class's own operator first; a global one of the same name serves
    // the operands that no method of the class takes (a matrix times a
    // vector, a vector minus a vector beside its minus a float).
    const BOOL method = (operand.type.type->GetFlags() & ZSL_TYPE_HAS_MEMBERS) &&
                        m_Registry.HasMethod(operand.type.type, name);
    if (method && OperatorCall(iNode, TRUE, ioValue, iExactOnly))
        return TRUE;
    return m_Registry.FindFunctions(name) && OperatorCall(iNode, FALSE, ioValue, iExactOnly);
}

// Builds a call node around the operator's own operand nodes and sends it through the ordinary
// call path. With a method, a * b becomes the call of "*" on a with b as argument; without one it
// becomes the call of "*" with a and b. A missing right operand gives one argument fewer.
BOOL ZSLCompiler::OperatorCall(ZSLNode *iNode, BOOL iMethod, ZSLValue &ioValue, BOOL iExactOnly) {
    ZSLNode *left = iNode->GetChild(0);
    ZSLNode *right = ChildOrNull(iNode, 1);
    const int line = iNode->line;
    ZSLNode *call = MakeNode(ZSL_NODE_CALL, line, nullptr);
    call->AppendChild(MakeNode(ZSL_NODE_IDENT, line, iNode->value));
    ZSLNode *arguments = MakeNode(ZSL_NODE_PARAMS, line, nullptr);
    call->AppendChild(arguments);
    const auto argument = [&](ZSLNode *iOperand) {
        ZSLNode *expression = MakeNode(ZSL_NODE_MATH_EXPR, line, nullptr);
        expression->AppendChild(iOperand);
        arguments->AppendChild(expression);
    };
    ZSLNode *target = call;
    // Remembered because the method form may change the kind below, and the same operand node is
    // analysed again if this attempt fails and ClassOperator goes on to the global function.
    const ZSLNodeKind kind = left->kind;
    if (iMethod) {
        // The left operand is the object the method is called on.
        if (left->kind == ZSL_NODE_OBJECT)
            left->kind = ZSL_NODE_VARIABLE;
        target = MakeNode(ZSL_NODE_METHOD_CALL, line, nullptr);
        target->AppendChild(left);
        target->AppendChild(call);
    } else {
        argument(left);
    }
    if (right)
        argument(right);
    // The request is copied into the result before each run, since FunctionCall and MethodCall
    // read it from the flags on entry and then overwrite them. Without this the second run would
    // see the answer of the first as its request.
    const auto analyse = [&](ZSLValue &oResult) {
        oResult.flags = ioValue.flags;
        return iMethod ? MethodCall(target, oResult, iExactOnly) : FunctionCall(target, oResult, iExactOnly);
    };
    // The first run has emission off and finds out whether the call resolves. When it does not,
    // ioValue keeps its content and the program gains no code, so the caller can still try
    // something else.
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    ZSLValue probe;
    const BOOL found = analyse(probe);
    m_Emission = saved;
    BOOL handled = FALSE;
    if (found) {
        ZSLValue result;
        handled = analyse(result);
        // The copied flags carry ZSL_VALUE_ARGUMENTS out to the caller. An operator that became a
        // call is thereby seen by AnalyseArguments as one that uses the callee's frame words.
        ioValue = result;
        ioValue.kind = ZSL_VALUE_COMPUTED;
    }
    // Restored on success and on failure alike, so the tree looks to the next analysis as it did
    // to this one.
    left->kind = kind;
    return handled;
}

// Collects the parts of a structure that have an operator of their own, with offsets counted from
// the outermost structure. A nested structure that needs construction but has no such operator is
// entered with its offset added: for an array of three of 16 bytes at offset 8, the calls start at
// 8, 24 and 40. Parts that are not listed are left to StructureOperation, which treats them as
// plain bytes.
void ZSLCompiler::ListOperators(const ZSLType *iType, const XString &iOperator, int iOffset,
                                XArray<ZSLStructureOperator> &ioList) {
    for (const ZSLMember *member : iType->GetMembers()) {
        const ZSLQualifiedType &type = member->GetType();
        const int offset = iOffset + member->GetOffset();
        // A method gets just the right operand as argument, while a function gets both, so the two
        // lookups below need parameter lists of different length.
        XClassArray<ZSLQualifiedType> one;
        one.PushBack(ZSLQualifiedType(type.type, 0));
        XClassArray<ZSLQualifiedType> two = one;
        two.PushBack(ZSLQualifiedType(type.type, 0));
        ZSLCallMatch match = ZSL_MATCH_NONE;
        ZSLFunction *function = nullptr;
        const int size = type.type->GetSize();
        // An element count of 0 or 1 both mean a single member here, which lets the callers test
        // count > 1 to choose between one call and a loop.
        const int count = type.GetElementCount() < 2 ? 1 : type.GetElementCount();
        if (type.type->GetFlags() & ZSL_TYPE_HAS_MEMBERS)
            function = m_Registry.ResolveMethodCall(type.type, iOperator, one, match, FALSE);
        // A match by conversion is refused: the call emitted later passes the bare addresses of
        // the two parts and has no step that would convert them.
        if (function && match == ZSL_MATCH_EXACT) {
            ioList.PushBack({offset, size, count, function, TRUE});
            continue;
        }
        function = m_Registry.ResolveFunctionCall(iOperator, two, match);
        if (function && match == ZSL_MATCH_EXACT) {
            ioList.PushBack({offset, size, count, function, FALSE});
        } else if ((type.type->GetFlags() & ZSL_TYPE_STRUCT) &&
                   (type.type->GetFlags() & ZSL_TYPE_NEEDS_CONSTRUCTION)) {
            // Each element of an array of such structures has its own members.
            for (int i = 0; i < count; ++i)
                ListOperators(type.type, iOperator, offset + i * size, ioList);
        }
    }
}

// Applies "=", "==" or "!=" to whole structures, part by part. It returns FALSE before emitting
// anything if the left side is in error, is an array, needs no construction, or has no part with
// its own operator. Otherwise the plain bytes are handled first and the operator calls follow, all
// working from one pair of addresses on the operand stack, the right one pushed before the left.
BOOL ZSLCompiler::StructureOperation(const char *iOperator, ZSLNode *iNode, ZSLValue &ioValue) {
    ZSLValue left;
    left.flags = ZSL_VALUE_WANTED;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    Analyse(iNode->GetChild(0), left);
    m_Emission = saved;
    const ZSLType *type = left.type.type;
    if (IsError(left) || !(type->GetFlags() & ZSL_TYPE_NEEDS_CONSTRUCTION) || left.type.GetElementCount() > 1)
        return FALSE;
    const BOOL copy = strcmp(iOperator, "=") == 0;
    // "!=" is "==" negated: two structures differ when any part differs.
    XArray<ZSLStructureOperator> list;
    ListOperators(type, *Intern(copy ? "=" : "=="), 0, list);
    if (list.Size() == 0)
        return FALSE;
    const int line = iNode->line;
    const ZSLCodePosition at = ZSLAppendAt(line);
    // Both labels are taken from the counter before the operands are analysed, as the operands may
    // take labels themselves.
    const int n = m_LabelCounter;
    m_LabelCounter += 2;
    XString *end = Label(n), *failure = Label(n + 1);
    ZSLValue right, target;
    right.flags = target.flags = ZSL_VALUE_WANTED | ZSL_VALUE_TARGET;
    const BOOL wanted = (ioValue.flags & ZSL_VALUE_WANTED) != 0;
    Analyse(iNode->GetChild(1), right);
    // An assignment used as a value leaves something behind: this extra copy of the right address
    // lies under the working pair and is still there when the pair has been used up.
    if (copy && wanted)
        Emit(at, "pOi", 1, ZSLOP_REPEAT, 1);
    Analyse(iNode->GetChild(0), target);
    // The bytes between the listed members, word by word or as blocks.
    int from = 0;
    for (int i = 0; i <= list.Size(); ++i) {
        // The extra turn at i == list.Size() covers the tail. In a structure of 32 bytes with one
        // listed member of 16 bytes at offset 8, the stretches are 0 to 8 and 24 to 32. This
        // relies on the list being in ascending order of offset; a stretch of no bytes emits
        // nothing.
        const int to = i < list.Size() ? list[i].offset : type->GetSize();
        if (to > from)
            StructureStretch(from, to - from, copy, failure, line);
        if (i < list.Size())
            from = list[i].offset + list[i].size * list[i].count;
    }
    Emit(at, "pO", 0, ZSLOP_SWAP);
    for (int i = 0; i < list.Size(); ++i) {
        const ZSLStructureOperator &entry = list[i];
        // The last entry works on the address pair itself and not on a copy, so after it the pair
        // is gone and, in a comparison, its result is what remains.
        const BOOL last = i == list.Size() - 1;
        if (!last)
            Emit(at, "pOi", 1, ZSLOP_DUP_BLOCK, 2);
        // Coming in with the right address on top, this adds the member's offset to both and
        // leaves the left one on top, the order that EmitOperatorCall and StructureElementLoop
        // expect.
        Emit(at, "pOipOpOi", 1, ZSLOP_ADD_I, entry.offset, 0, ZSLOP_SWAP, 1, ZSLOP_ADD_I, entry.offset);
        if (entry.count > 1) {
            StructureElementLoop(entry, copy, last, failure, line);
            continue;
        }
        EmitOperatorCall(entry, line);
        if (copy)
            Emit(at, "pO", 0, ZSLOP_POP);
        else if (!last)
            Emit(at, "pOJ", 1, ZSLOP_JUMP_IF_FALSE, failure);
    }
    if (!copy) {
        // Jumps to the failure label arrive with the address pair still on the stack, so it is
        // dropped there and a 0 pushed in its place. The path that went through the last entry has
        // consumed the pair already and must skip this. Both paths reach the end label with
        // exactly one word for the result.
        Emit(at, "pOJLpOpOpOiL", 1, ZSLOP_JUMP, end, failure, 0, ZSLOP_POP, 0, ZSLOP_POP, 1, ZSLOP_NOP, 0,
             end);
        if (strcmp(iOperator, "!=") == 0)
            Emit(at, "pO", 0, ZSLOP_NOT_I);
    }
    // A comparison yields a bool whatever was compared; an assignment keeps the type of its left
    // side.
    ioValue.type = copy ? left.type : ZSLQualifiedType(BuiltIn("bool"), 0);
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    return TRUE;
}

// Emits the native call of one listed operator. It expects the address of the right part with that
// of the left part above it, and leaves one result word, which the callers drop for a copy or test
// for a comparison.
void ZSLCompiler::EmitOperatorCall(const ZSLStructureOperator &iEntry, int iLine) {
    const ZSLCodePosition at = ZSLAppendAt(iLine);
    // A method is called on the left part with the right one; a function
    // takes the left part first.
    if (!iEntry.method)
        Emit(at, "pO", 0, ZSLOP_SWAP);
    // The result is taken as an integer word in both forms. Adding the distance between the two
    // native groups turns either opcode into its counterpart for functions that remove their own
    // arguments, the same shift EmitNativeCall uses.
    int operation = iEntry.method ? ZSLOP_NATIVE_METHOD_INT : ZSLOP_NATIVE_INT;
    if (iEntry.function->GetCodeWord2() == 1)
        operation += ZSLOP_NATIVE_STD - ZSLOP_NATIVE;
    Emit(at, "pOiF", 2, operation, iEntry.method ? 1 : 2, &iEntry.function->CodeWord1());
}

// Runs an operator over every element of an array member, from the last element to the first. With
// three elements of 12 bytes the counter goes 3, 2, 1 and the offsets are 24, 12, 0. It takes the
// array's two addresses off the stack when it ends; a comparison that is the structure's last
// leaves its result instead.
void ZSLCompiler::StructureElementLoop(const ZSLStructureOperator &iEntry, BOOL iCopy, BOOL iLast,
                                       XString *iFailure, int iLine) {
    // Four labels are reserved together, before anything else can take a number. The first also
    // names the counter variable, which gives nested and successive loops separate counters.
    const int n = m_LabelCounter;
    m_LabelCounter += 4;
    int address = 0, load = 0;
    XString *counter = DeclareLoopCounter(n, address, load);
    XString *loop = Label(n), *done = Label(n + 1), *differs = Label(n + 2), *agreed = Label(n + 3);
    const ZSLCodePosition at = ZSLAppendAt(iLine);
    // The array's right and left addresses stay under each turn, which
    // offsets copies of them to element counter - 1.
    Emit(at, "pOVpOipO", 1, address, counter, 1, ZSLOP_STORE, iEntry.count, 0, ZSLOP_POP);
    Emit(at, "LpOVpOJ", loop, 1, load, counter, 1, ZSLOP_JUMP_IF_FALSE, done);
    Emit(at, "pOi", 1, ZSLOP_DUP_BLOCK, 2);
    // Each turn offsets the address on top and swaps, so two turns treat both addresses and bring
    // them back to their first order, with the left one on top.
    for (int side = 0; side < 2; ++side) {
        Emit(at, "pOVpOi", 1, load, counter, 1, ZSLOP_SUB_I, 1);
        if (iEntry.size > 1)
            Emit(at, "pOi", 1, ZSLOP_MUL_I, iEntry.size);
        Emit(at, "pOpO", 0, ZSLOP_ADD_I, 0, ZSLOP_SWAP);
    }
    EmitOperatorCall(iEntry, iLine);
    // For the last entry the structure's pair was not copied, so at a mismatch just the array's
    // two addresses are on the stack and the common failure label can drop them. Otherwise the
    // structure's pair lies below them, and the jump goes to the local label that drops the
    // array's two first.
    if (iCopy)
        Emit(at, "pO", 0, ZSLOP_POP);
    else
        Emit(at, "pOJ", 1, ZSLOP_JUMP_IF_FALSE, iLast ? iFailure : differs);
    Emit(at, "pOVpOpOpOJ", 1, address, counter, 0, ZSLOP_PRE_DEC_I, 0, ZSLOP_POP, 1, ZSLOP_JUMP, loop);
    // The loop leaves here when the counter is zero, with the two array addresses still in place
    // and no longer needed.
    Emit(at, "LpOpO", done, 0, ZSLOP_POP, 0, ZSLOP_POP);
    if (iCopy)
        return;
    // Every element pair agreed: the last member's result is true.
    if (iLast) {
        Emit(at, "pOi", 1, ZSLOP_NOP, 1);
        return;
    }
    // The structure's own two addresses lie under the array's at a failure.
    Emit(at, "pOJLpOpOpOJL", 1, ZSLOP_JUMP, agreed, differs, 0, ZSLOP_POP, 0, ZSLOP_POP, 1, ZSLOP_JUMP,
         iFailure, agreed);
}

// Copies or compares one run of bytes that no listed operator covers. The address pair it finds on
// the stack is left there for the next stretch, and also when a comparison jumps to iFailure,
// where that pair is expected.
void ZSLCompiler::StructureStretch(int iOffset, int iSize, BOOL iCopy, XString *iFailure, int iLine) {
    const ZSLCodePosition at = ZSLAppendAt(iLine);
    // Right and left addresses stay; copies of them address the stretch.
    Emit(at, "pOi", 1, ZSLOP_DUP_BLOCK, 2);
    if (iOffset != 0)
        Emit(at, "pOi", 1, ZSLOP_ADD_I, iOffset);
    Emit(at, "pO", 0, ZSLOP_SWAP);
    if (iOffset != 0)
        Emit(at, "pOi", 1, ZSLOP_ADD_I, iOffset);
    // The stack: left part, right part.
    if (iSize <= 4 && iCopy) {
        Emit(at, "pOpOpO", 0, ZSLOP_LOAD_INDIRECT, 0, ZSLOP_STORE, 0, ZSLOP_POP);
        return;
    }
    if (iSize <= 4) {
        Emit(at, "pOpOpOpO", 0, ZSLOP_LOAD_INDIRECT, 0, ZSLOP_SWAP, 0, ZSLOP_LOAD_INDIRECT, 0, ZSLOP_EQ_I);
    } else {
        // With an operand, ZSLOP_NOP puts a constant on the stack, here the number of bytes. The
        // block operation finds it above the two addresses.
        Emit(at, "pOipO", 1, ZSLOP_NOP, iSize, 0, iCopy ? ZSLOP_COPY_BYTES : ZSLOP_COMPARE_BYTES);
        if (iCopy) {
            Emit(at, "pO", 0, ZSLOP_POP);
            return;
        }
    }
    // Shared by the word and the block comparison, both of which leave one truth value for this
    // jump to consume.
    Emit(at, "pOJ", 1, ZSLOP_JUMP_IF_FALSE, iFailure);
}

// Sends a node to the method for its kind. The place request matters to members and indexes alone,
// as a call takes the same wish from the flags of ioValue. The results of the two calls can be
// ignored because a failed one has marked ioValue as an error.
void ZSLCompiler::AnalyseCall(ZSLNode *iNode, ZSLValue &ioValue, BOOL iPlace) {
    switch (iNode->kind) {
    case ZSL_NODE_CALL:
        FunctionCall(iNode, ioValue, FALSE);
        return;
    case ZSL_NODE_METHOD_CALL:
        MethodCall(iNode, ioValue, FALSE);
        return;
    case ZSL_NODE_MEMBER:
        return MemberAccess(iNode, ioValue, iPlace);
    case ZSL_NODE_INDEX:
        return Index(iNode, ioValue, iPlace);
    case ZSL_NODE_INDEX_OPERATOR:
        return IndexOperator(iNode, ioValue);
    case ZSL_NODE_ELEMENT:
    case ZSL_NODE_ELEMENT_ADDRESS:
        return Element(iNode, ioValue);
    default:
        ReportError(iNode->line, "error, bad expression");
        SetError(ioValue);
    }
}

// Calls a type's constructor or destructor as an ordinary function whose name is "__new" or
// "__dest" followed by the type's native name, so overloads, conversions and default arguments
// work as for other calls. The caller must have put the object's address on the operand stack
// beforehand.
void ZSLCompiler::CallConstructor(const ZSLType *iType, ZSLNode *iArguments, int iLine, BOOL iConstruct) {
    const std::string name =
        std::string(iConstruct ? "__new" : "__dest") + m_Registry.GetNativeName(iType)->CStr();
    ZSLNode *call = MakeNode(ZSL_NODE_CALL, iLine, nullptr);
    call->AppendChild(MakeNode(ZSL_NODE_IDENT, iLine, Intern(name.c_str())));
    // An empty argument node stands in for missing arguments, since CompleteDefaults appends to
    // that node and reads its child count without a null test.
    call->AppendChild(iArguments ? iArguments : MakeNode(ZSL_NODE_PARAMS, ZSL_NO_LINE, nullptr));
    ZSLValue result;
    result.flags = ZSL_VALUE_WANTED;
    // The object's address, on the operand stack already, is one more argument.
    ++m_ObjectArguments;
    FunctionCall(call, result, FALSE);
    --m_ObjectArguments;
}

// Holds for a type with a registered constructor or destructor, and also for one that merely
// carries the flag. ConstructMembers relies on the difference: in the second case it goes into the
// type's members instead of calling a function.
BOOL ZSLCompiler::NeedsConstruction(const ZSLType *iType, BOOL iConstruct) const {
    const ZMDWORD flag = iConstruct ? ZSL_TYPE_HAS_CONSTRUCTOR : ZSL_TYPE_HAS_DESTRUCTOR;
    return m_Registry.FindConstructor(iType, iConstruct) || (iType->GetFlags() & flag);
}

// Constructs or destroys the members of the structure whose address is on the stack, in the order
// the type lists them for both. Each member that takes part uses up one address: with three of
// them two copies are made, and with one the address itself serves.
void ZSLCompiler::ConstructMembers(const ZSLType *iType, BOOL iConstruct) {
    int count = 0;
    for (const ZSLMember *member : iType->GetMembers())
        count += NeedsConstruction(member->GetType().type, iConstruct) ? 1 : 0;
    const ZSLCodePosition at = ZSLAppendAt(ZSL_NO_LINE);
    // One copy of the structure's address for each member that takes one.
    if (count >= 2)
        Emit(at, "pOi", 1, ZSLOP_REPEAT, count - 1);
    for (const ZSLMember *member : iType->GetMembers()) {
        const ZSLQualifiedType &type = member->GetType();
        if (!NeedsConstruction(type.type, iConstruct))
            continue;
        if (member->GetOffset() != 0)
            Emit(at, "pOi", 1, ZSLOP_ADD_I, member->GetOffset());
        // An array is looped over, a type with its own function gets a call, and what remains is a
        // structure whose parts need the work, reached by recursion. Each branch consumes the
        // member's address, which keeps the copies made above in step.
        if (type.GetElementCount() >= 2)
            ElementLoop(type, type.GetElementCount(), iConstruct);
        else if (m_Registry.FindConstructor(type.type, iConstruct))
            CallConstructor(type.type, nullptr, ZSL_NO_LINE, iConstruct);
        else
            ConstructMembers(type.type, iConstruct);
    }
}

// Declares a hidden int for a loop and tells the caller which opcodes reach it. The label number
// makes the name unique, so label 7 gives "0ConstructorVar7".
XString *ZSLCompiler::DeclareLoopCounter(int iLabel, int &oAddress, int &oLoad) {
    char name[48];
    snprintf(name, sizeof(name), "0ConstructorVar%d", iLabel);
    // Declared in the scope being generated, with a line no message names.
    DeclareVariable(name, ZSLQualifiedType(BuiltIn("int"), 0), -2, FALSE, ZSL_NODE_DECLARATION);
    // Which scope the variable landed in is known after the declaration, and global and local
    // variables need different opcodes for address and load.
    const BOOL global = IsGlobalVariable(name);
    oAddress = global ? ZSLOP_ADDR_GLOBAL : ZSLOP_ADDR_LOCAL;
    oLoad = global ? ZSLOP_LOAD_GLOBAL : ZSLOP_LOAD_LOCAL;
    return Intern(name);
}

// Constructs or destroys the elements of an array whose address is on the stack, and removes that
// address at the end. For four elements of 8 bytes the offsets visited are 24, 16, 8 and 0.
void ZSLCompiler::ElementLoop(const ZSLQualifiedType &iType, int iCount, BOOL iConstruct) {
    const int n = m_LabelCounter;
    m_LabelCounter += 2;
    int address = 0, load = 0;
    XString *counter = DeclareLoopCounter(n, address, load);
    const ZSLType *type = iType.type;
    // An array of a by-reference type holds one address of four bytes per element, so the step
    // does not depend on the size of the object itself. Element uses the same rule.
    const int size = (type->GetFlags() & ZSL_TYPE_BY_REFERENCE) ? 4 : type->GetSize();
    const ZSLCodePosition at = ZSLAppendAt(ZSL_NO_LINE);
    // The counter runs from the count down; each turn addresses element
    // counter - 1 from a copy of the array's address.
    Emit(at, "pOipOVpOi", 1, ZSLOP_REPEAT, 1, 1, address, counter, 1, ZSLOP_STORE, iCount);
    // At this label the stack holds the array's address, a second copy of it and the counter. The
    // first entry and the jump back from the end of a turn must both arrive in that state. The
    // test comes before the work, so a count of zero does nothing.
    Emit(at, "LpOipOJpOi", Label(n), 1, ZSLOP_REPEAT, 1, 1, ZSLOP_JUMP_IF_FALSE, Label(n + 1), 1, ZSLOP_SUB_I,
         1);
    if (size > 1)
        Emit(at, "pOi", 1, ZSLOP_MUL_I, size);
    Emit(at, "pO", 0, ZSLOP_ADD_I);
    if (type->GetFlags() & ZSL_TYPE_STRUCT)
        ConstructMembers(type, iConstruct);
    else
        CallConstructor(type, nullptr, ZSL_NO_LINE, iConstruct);
    // The element's own address has been consumed by the call, so the second copy and the counter
    // are put back here to restore what the loop's label expects.
    Emit(at, "pOipOVpOpOJ", 1, ZSLOP_REPEAT, 1, 1, address, counter, 0, ZSLOP_PRE_DEC_I, 1, ZSLOP_JUMP,
         Label(n));
    // The three words still there are the ones the label found: the counter and both copies of the
    // array's address.
    Emit(at, "LpOpOpO", Label(n + 1), 0, ZSLOP_POP, 0, ZSLOP_POP, 0, ZSLOP_POP);
}

// Finds the arguments' types with emission off, as the function to call depends on them and each
// argument is later compiled against its parameter. A null argument node gives an empty list.
void ZSLCompiler::AnalyseArguments(ZSLNode *iArguments, XClassArray<ZSLQualifiedType> &oTypes,
                                   BOOL &oNested) {
    oNested = FALSE;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    for (int i = 0; iArguments && i < iArguments->GetChildCount(); ++i) {
        ZSLValue argument;
        argument.flags = ZSL_VALUE_WANTED;
        Analyse(iArguments->GetChild(i), argument);
        oTypes.PushBack(argument.type);
        // Set when an argument contains a call of its own, recognised by the flag that
        // FunctionCall and MethodCall leave in their result. FunctionCall then keeps the values on
        // the operand stack until the last one is ready.
        oNested = oNested || (argument.flags & ZSL_VALUE_ARGUMENTS) != 0;
    }
    m_Emission = saved;
}

// Turns the outcome of an overload lookup into an error message. iClass is null for a plain
// function and selects the wording; exact and converted matches report nothing.
void ZSLCompiler::ReportMatch(ZSLCallMatch iMatch, const ZSLFunction *iFunction, const XString &iName,
                              const XClassArray<ZSLQualifiedType> &iTypes, int iLine, const ZSLType *iClass,
                              BOOL iStatic) {
    const char *name = iName.CStr();
    const char *what = iClass ? "method" : "function";
    switch (iMatch) {
    case ZSL_MATCH_NONE:
        if (!iClass)
            ReportError(iLine, "error, '%s' undeclared function", name);
        else
            ReportError(iLine,
                        iStatic ? "error, '%s' : is not a static member of '%s'"
                                : "error, '%s' : is not a member of '%s'",
                        name, iClass->GetCanonicalName()->CStr());
        return;
    case ZSL_MATCH_TYPE_MISMATCH:
        // Names the first argument that has no conversion to its parameter, counted from 1 for the
        // message, and stops there. Both lengths are checked because the candidate may have more
        // parameters than the call has arguments.
        for (int i = 0; iFunction && i < iTypes.Size() && i < iFunction->GetParameters().Size(); ++i) {
            const ZSLQualifiedType &parameter = *iFunction->GetParameters()[i];
            if (iTypes[i].type->ConversionTo(*parameter.type) != 0)
                continue;
            ReportError(iLine, "error, parameter %d of '%s', cannot convert from '%s' to '%s'", i + 1, name,
                        iTypes[i].GetCanonicalName()->CStr(), parameter.GetCanonicalName()->CStr());
            return;
        }
        return;
    case ZSL_MATCH_WRONG_COUNT:
        ReportError(iLine, "error, '%s' : %s does not take %d parameters", name, what, iTypes.Size());
        return;
    case ZSL_MATCH_AMBIGUOUS:
        ReportError(iLine, "error, ambiguous call to overloaded %s '%s'", what, name);
        return;
    default:
        return;
    }
}

// Resolves a function by name and argument types, compiles the arguments and emits a native or a
// script call. FALSE means that the function did not resolve, or that iExactOnly was set and the
// match needed a conversion. In that last case ioValue is not marked as an error, so the caller
// may try something else.
BOOL ZSLCompiler::FunctionCall(ZSLNode *iCall, ZSLValue &ioValue, BOOL iExactOnly) {
    XString *name = Intern(ZSLNodeText(iCall->GetChild(0)));
    ZSLNode *arguments = ChildOrNull(iCall, 1);
    const int line = iCall->line;
    // Saved because the flags are about to be replaced by the answer, while the end of the call
    // still has to know whether a value, an address or nothing was asked for.
    const ZMDWORD request = ioValue.flags;
    const BOOL wanted = (request & ZSL_VALUE_WANTED) != 0;
    XClassArray<ZSLQualifiedType> types;
    BOOL nested = FALSE;
    AnalyseArguments(arguments, types, nested);
    ZSLCallMatch match = ZSL_MATCH_NONE;
    ZSLFunction *function = m_Registry.ResolveFunctionCall(*name, types, match);
    // Every call uses the words above the caller's frame: arguments stored
    // there before it would be overwritten.
    ioValue.flags = ZSL_VALUE_ARGUMENTS;
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    ioValue.type = function ? function->GetReturnType() : ZSLQualifiedType(m_Registry.GetNullType(), 0);
    ReportMatch(match, function, *name, types, line, nullptr, FALSE);
    if (match != ZSL_MATCH_CONVERTED && match != ZSL_MATCH_EXACT) {
        SetError(ioValue);
        return FALSE;
    }
    if (iExactOnly && match != ZSL_MATCH_EXACT)
        return FALSE;
    // Defaults become lasting children of the argument node, so they are added in the emitting
    // pass alone and the silent passes see the call as it was written.
    if (m_Emission == ZSL_EMIT_CODE)
        CompleteDefaults(arguments, *function, line);
    // The frame size before the arguments. Arguments that declare temporaries raise m_DataOffset,
    // and CompileArguments detects this by comparing the two.
    const int counter = m_DataOffset;
    const BOOL script = function->IsScriptFunction();
    if (script && !m_Release)
        Emit(ZSLAppendAt(line), "pO", 0, ZSLOP_NOP);
    // Marks where the arguments' code begins, so that ReturnTemporary can place an instruction in
    // front of it once the arguments have been compiled.
    const int begin = m_Program ? m_Program->CodeSize() : 0;
    // Each call being compiled has its own entry for extra words, so that those of a call inside
    // an argument are not added to the call around it. The entry has to be read before it is
    // removed.
    m_Temporaries.PushBack(0);
    // In f(g(1), 2) the call of g uses the frame words where f's arguments belong. As nested is
    // set, f's values wait on the operand stack and are stored when both are there; f(1, 2) stores
    // each one at once.
    int words = CompileArguments(arguments, *function, *name, script && !nested, counter);
    words += m_Temporaries[m_Temporaries.Size() - 1];
    m_Temporaries.PopBack();
    const ZSLCodePosition at = ZSLAppendAt(line);
    const BOOL isVoid = IsType(function->GetReturnType().type, "void");
    if (!script) {
        words += ReturnTemporary(*function, begin, line, ioValue);
        EmitNativeCall(*function, words, wanted, FALSE, line, request);
        return TRUE;
    }
    void *program = nullptr;
    void *code = nullptr;
    static_cast<ZSLScriptFunction *>(function)->GetCode(program, code);
    // A function in another program is reached by the addresses of that program and its code. If
    // its code has no address yet, the last word emitted, which is the code operand, is recorded
    // for filling in later.
    if (program && program != m_Program) {
        Emit(at, "pOiii", 3, ZSLOP_CALL_FAR, m_DataOffset,
             static_cast<int>(reinterpret_cast<intptr_t>(program)),
             static_cast<int>(reinterpret_cast<intptr_t>(code)));
        if (!code && m_Emission == ZSL_EMIT_CODE && m_ErrorCount == 0)
            AddCrossReference(function, m_Program, m_Program->CodeSize() - 1);
    } else {
        // Parameter types are part of the label so that overloads get different ones: f with
        // parameters whose names are int and float is entered at "fintfloat_START". The code that
        // places the label must build the same text.
        std::string unique = name->CStr();
        for (const ZSLQualifiedType *parameter : function->GetParameters())
            unique += parameter->GetCanonicalName()->CStr();
        Emit(at, "pOiJ", 2, ZSLOP_CALL, m_DataOffset, Intern((unique + "_START").c_str()));
    }
    // A result nobody uses is removed to keep the operand stack balanced. One that is used cannot
    // serve as a place to write to unless its type is handled by address.
    if (!isVoid && !wanted)
        Emit(at, "pO", 0, ZSLOP_POP);
    else if ((request & (ZSL_VALUE_TARGET | ZSL_VALUE_ADDRESS)) &&
             !(function->GetReturnType().type->GetFlags() & ZSL_TYPE_VALUE))
        ReportError(line, "error, bad affectation left value");
    if (m_DataOffset != 0)
        Emit(at, "pOi", 1, ZSLOP_FREE_FRAME, m_DataOffset);
    return TRUE;
}

// Provides room for a native function's result that is a value type and is not returned by
// reference. A hidden variable is declared in the caller and its address becomes one more argument
// word, which the return value 1 adds to the count. In other cases it returns 0 and emits nothing.
int ZSLCompiler::ReturnTemporary(const ZSLFunction &iFunction, int iBegin, int iLine, ZSLValue &ioValue) {
    const ZSLQualifiedType &result = iFunction.GetReturnType();
    if (!(result.type->GetFlags() & ZSL_TYPE_VALUE) || (result.flags & ZSL_QUAL_REFERENCE))
        return 0;
    char name[48];
    snprintf(name, sizeof(name), "%d_returnTmpVarName", m_TemporaryCounter++);
    ZSLVariable *temporary =
        DeclareVariable(name, ZSLQualifiedType(result.type, 0), iLine, FALSE, ZSL_NODE_DECLARATION);
    if (!temporary)
        return 0;
    // With FALSE, FindConstructor looks for the destructor, so the mark is set just for types that
    // have one.
    if (m_Registry.FindConstructor(result.type, FALSE))
        temporary->flags |= ZSL_VARIABLE_CONSTRUCTED;
    // The room lies under the arguments: the function's first argument word.
    const int bind = (temporary->flags & ZSL_VARIABLE_GLOBAL) ? ZSLOP_BIND_GLOBAL : ZSLOP_BIND_LOCAL;
    // This goes to the remembered start and not to the end of the code, because the arguments are
    // compiled by now and the room's address must be pushed before them.
    Emit(ZSLCodePosition{iBegin, iLine}, "pOii", 2, bind, 1, temporary->dataOffset);
    // What the expression holds from here on is the address of the hidden variable, and the
    // reference flag says so to whoever uses the value.
    ioValue.type.flags |= ZSL_QUAL_REFERENCE;
    return 1;
}

// Emits the call of a native function or method and brings its result into the form the request
// asks for. The arguments must be on the operand stack, and for a method the object's address
// above them.
void ZSLCompiler::EmitNativeCall(ZSLFunction &iFunction, int iWords, BOOL iWanted, BOOL iMethod, int iLine,
                                 ZMDWORD iRequest) {
    const ZSLCodePosition at = ZSLAppendAt(iLine);
    const ZSLType *result = iFunction.GetReturnType().type;
    const BOOL isVoid = IsType(result, "void");
    // A float reference comes back as an address, in a word like any other.
    const BOOL floatValue =
        IsType(result, "float") && !(iFunction.GetReturnType().flags & ZSL_QUAL_REFERENCE);
    // The opcodes of each group follow one another as void, integer word and float. A method
    // returning a plain float therefore uses ZSLOP_NATIVE_METHOD + 2, and one returning a
    // reference to float uses + 1.
    int operation = (iMethod ? ZSLOP_NATIVE_METHOD : ZSLOP_NATIVE) + (isVoid ? 0 : floatValue ? 2 : 1);
    // Call word 1: the function removes its own arguments.
    if (iFunction.GetCodeWord2() == 1)
        operation += ZSLOP_NATIVE_STD - ZSLOP_NATIVE;
    // The count includes the object address pushed ahead of a constructor call: two arguments and
    // the object make three words.
    Emit(at, "pOiF", 2, operation, iWords + m_ObjectArguments, &iFunction.CodeWord1());
    // Returning here also skips the load and the widening below, which would have no value left to
    // work on.
    if (!isVoid && !iWanted) {
        Emit(at, "pO", 0, ZSLOP_POP);
        return;
    }
    // A result returned by reference is read through unless its address is
    // what the caller wants.
    const BOOL reference = (iFunction.GetReturnType().flags & ZSL_QUAL_REFERENCE) != 0;
    const BOOL valueType = (result->GetFlags() & ZSL_TYPE_VALUE) != 0;
    if (reference && !(iRequest & (ZSL_VALUE_TARGET | ZSL_VALUE_ADDRESS)) && !valueType)
        Emit(at, "pO", 0, ZSLOP_LOAD_INDIRECT);
    else if (!reference && (iRequest & (ZSL_VALUE_TARGET | ZSL_VALUE_ADDRESS)) && !valueType)
        ReportError(iLine, "error, bad affectation left value");
    // Narrow results are widened to a full int, the form in which the operand stack holds them for
    // later operations.
    if (IsType(result, "char"))
        Emit(at, "pO", 0, ZSLOP_CHAR_TO_INT);
    else if (IsType(result, "short"))
        Emit(at, "pO", 0, ZSLOP_SHORT_TO_INT);
}

// Like FunctionCall, but the object decides where the name is looked up. The object is analysed
// silently for its type first, and its code is emitted after the arguments, since the native call
// expects the object's address on top of them. FALSE has the same meaning as in FunctionCall.
BOOL ZSLCompiler::MethodCall(ZSLNode *iCall, ZSLValue &ioValue, BOOL iExactOnly) {
    ZSLNode *object = iCall->GetChild(0);
    ZSLNode *call = iCall->GetChild(1);
    XString *name = Intern(ZSLNodeText(call->GetChild(0)));
    ZSLNode *arguments = ChildOrNull(call, 1);
    const int line = iCall->line;
    const ZMDWORD request = ioValue.flags;
    const BOOL wanted = (request & ZSL_VALUE_WANTED) != 0;
    ZSLValue base;
    base.flags = ZSL_VALUE_WANTED;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    AnalyseObject(object, base, TRUE);
    m_Emission = saved;
    ZSLType *type = IsError(base) ? m_Registry.GetNullType() : base.type.type;
    // A type's name in front of "." calls one of its static methods.
    const ZSLNode *plain = object->GetChildCount() > 0 ? object->GetChild(0) : nullptr;
    // A variable takes precedence over a type of the same name, because this is considered only
    // when the object itself gave no type. For a static method no object address is pushed and the
    // plain native opcodes are used.
    const BOOL isStatic = type == m_Registry.GetNullType() && plain && plain->kind == ZSL_NODE_IDENT &&
                          m_Registry.GetTypeByName(*plain->value) != m_Registry.GetNullType();
    if (isStatic)
        type = m_Registry.GetTypeByName(*plain->value);
    if (type == m_Registry.GetNullType()) {
        // Analysed again, to report what failed.
        AnalyseObject(object, base, TRUE);
        SetError(ioValue);
        return FALSE;
    }
    XClassArray<ZSLQualifiedType> types;
    BOOL nested = FALSE;
    AnalyseArguments(arguments, types, nested);
    ZSLCallMatch match = ZSL_MATCH_NONE;
    ZSLFunction *function = m_Registry.ResolveMethodCall(type, *name, types, match, isStatic);
    ioValue.flags = ZSL_VALUE_ARGUMENTS;
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    ioValue.type = function ? function->GetReturnType() : ZSLQualifiedType(m_Registry.GetNullType(), 0);
    ReportMatch(match, function, *name, types, line, type, isStatic);
    if (match != ZSL_MATCH_CONVERTED && match != ZSL_MATCH_EXACT) {
        SetError(ioValue);
        return FALSE;
    }
    if (iExactOnly && match != ZSL_MATCH_EXACT)
        return FALSE;
    if (m_Emission == ZSL_EMIT_CODE)
        CompleteDefaults(arguments, *function, line);
    const int begin = m_Program ? m_Program->CodeSize() : 0;
    m_Temporaries.PushBack(0);
    // Methods are called natively, so their arguments stay on the operand stack and are not stored
    // into a frame.
    int words = CompileArguments(arguments, *function, *name, FALSE, m_DataOffset);
    words += m_Temporaries[m_Temporaries.Size() - 1];
    m_Temporaries.PopBack();
    words += ReturnTemporary(*function, begin, line, ioValue);
    // The correction is subtracted: -8 moves the address 8 bytes up, to the base's part of the
    // object. Both 0 and 1 leave the address alone.
    if (!isStatic) {
        // A method inherited from a base gets the address of the base's part.
        const int correction = m_Registry.GetBaseOffset(function->CodeWord1(), type, *name);
        ZSLValue address;
        address.flags = ZSL_VALUE_WANTED;
        AnalyseObject(object, address, TRUE);
        if (correction != 0 && correction != 1)
            Emit(ZSLAppendAt(line), "pOi", 1, ZSLOP_ADD_I, -correction);
    }
    EmitNativeCall(*function, words, wanted, !isStatic, line, request);
    return TRUE;
}

// Appends a literal node for each parameter the call left out, as if the script had written the
// default, so CompileArguments needs no case for it. The argument node must exist, and the lookup
// must have accepted the shorter call.
void ZSLCompiler::CompleteDefaults(ZSLNode *ioArguments, const ZSLFunction &iFunction, int iLine) {
    const XArray<ZSLQualifiedType *> &parameters = iFunction.GetParameters();
    for (int i = ioArguments->GetChildCount(); i < parameters.Size(); ++i) {
        const ZSLQualifiedType &parameter = *parameters[i];
        const ZSLType *type = parameter.type;
        // The defaults of numeric types are kept as the bits of a float: 0x40400000 is 3.0 and
        // gives the text "3" for an int parameter. For a string the same field holds the address
        // of its text, and this value is then not used.
        const float value = std::bit_cast<float>(parameter.extra);
        char text[64] = "";
        ZSLNodeKind kind = ZSL_NODE_EMPTY;
        // An output left out (a reference or pointer whose default is NULL)
        // is passed as no address, whatever the type it points to.
        if ((parameter.flags & ZSL_QUAL_REFERENCE) && !IsType(type, "str")) {
            kind = ZSL_NODE_EMPTY;
        } else if (IsType(type, "bool")) {
            kind = ZSL_NODE_BOOL;
            snprintf(text, sizeof(text), "%s", value != 0.0f ? "true" : "false");
        } else if (IsType(type, "char")) {
            kind = ZSL_NODE_CHAR;
            const char character = static_cast<char>(ZSLTruncate(value));
            // The text is later read as a character literal, in which a quote or a backslash needs
            // a backslash before it. A default of 65 gives 'A'.
            const BOOL escaped = character == '\'' || character == '\\';
            snprintf(text, sizeof(text), escaped ? "'\\%c'" : "'%c'", character);
        } else if (IsType(type, "int") || IsType(type, "short") || (type->GetFlags() & ZSL_TYPE_ENUM)) {
            // An enumeration's default is the value it names.
            kind = ZSL_NODE_INT;
            snprintf(text, sizeof(text), "%d", ZSLTruncate(value));
        } else if (IsType(type, "float")) {
            kind = ZSL_NODE_FLOAT;
            ZSLWriteFloat(value, text, sizeof(text));
        } else if (IsType(type, "str") && parameter.extra != 0) {
            kind = ZSL_NODE_STRING;
        }
        ZSLNode *literal;
        if (kind == ZSL_NODE_CHAR) {
            literal = MakeNode(ZSL_NODE_CHAR, iLine, Intern(text));
        } else if (kind == ZSL_NODE_STRING) {
            // The stored text may still end in its closing quote. That one is removed before both
            // are added, so abc" and abc both give "abc".
            std::string quoted = reinterpret_cast<const char *>(parameter.extra);
            if (!quoted.empty() && quoted.back() == '"')
                quoted.pop_back();
            literal = MakeNode(ZSL_NODE_STRING, iLine, Intern(("\"" + quoted + "\"").c_str()));
        } else {
            // Null outputs and strings without a default come here too, as an empty node inside
            // the number node.
            literal = MakeNode(ZSL_NODE_NUMBER, iLine, nullptr);
            literal->AppendChild(MakeNode(kind, iLine, Intern(text)));
        }
        ZSLNode *expression = MakeNode(ZSL_NODE_MATH_EXPR, iLine, nullptr);
        expression->AppendChild(literal);
        ioArguments->AppendChild(expression);
    }
}

// Finds an argument's type without emitting its code. CompileArguments needs it before the real
// analysis, because the type decides whether an address is to be requested.
const ZSLType *ZSLCompiler::ArgumentType(ZSLNode *iArgument) {
    ZSLValue value;
    value.flags = ZSL_VALUE_WANTED;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    Analyse(iArgument, value);
    m_Emission = saved;
    return value.type.type;
}

// Compiles the arguments in order, each converted to its parameter's type, and returns the number
// of words the call takes. Values either stay on the operand stack or go to the callee's frame,
// where the first argument has word 2: with iCounter at 5 the third argument is stored in word 9.
int ZSLCompiler::CompileArguments(ZSLNode *iArguments, const ZSLFunction &iFunction, const XString &iName,
                                  BOOL iStoreStraight, int iCounter) {
    const XArray<ZSLQualifiedType *> &parameters = iFunction.GetParameters();
    const BOOL native = !iFunction.IsScriptFunction();
    XArray<int> operands;
    const int count = iArguments ? iArguments->GetChildCount() : 0;
    // The object address of a constructor being called is a word of that
    // call alone, never of the calls its arguments make.
    const int objects = std::exchange(m_ObjectArguments, 0);
    for (int i = 0; i < count && i < parameters.Size(); ++i) {
        const ZSLQualifiedType &parameter = *parameters[i];
        ZSLValue argument;
        argument.flags = ZSL_VALUE_WANTED;
        if (parameter.flags & ZSL_QUAL_ARRAY)
            argument.flags |= ZSL_VALUE_ARRAY;
        ZSLNode *node = iArguments->GetChild(i);
        // A ptr is an address already: a ptr parameter takes its value.
        const BOOL address = (IsType(parameter.type, "ptr") && !IsType(ArgumentType(node), "ptr")) ||
                             (parameter.flags & ZSL_QUAL_REFERENCE);
        if (address)
            argument.flags |= ZSL_VALUE_ADDRESS;
        if (iStoreStraight) {
            UnaryOperation(node, argument, ZSLOP_STORE_LOCAL, FALSE, &parameter, iCounter + i + 2, FALSE);
            // The store was the last thing emitted, so its operand, the target word, is the last
            // word of the code. Its position is kept in case the frame moves; without a program
            // there is none and -1 marks that.
            operands.PushBack(m_Program ? m_Program->CodeSize() - 1 : -1);
        } else {
            UnaryOperation(node, argument, ZSLOP_NOP, FALSE, &parameter, -1, native);
        }
        // A parameter that wants an address accepts an argument that is a reference or is itself a
        // ptr. Other values, such as the result of a calculation, have no place in memory to pass.
        if (address && !IsError(argument) && !(argument.type.flags & ZSL_QUAL_REFERENCE) &&
            !IsType(argument.type.type, "ptr"))
            ReportError(node->line, "error, parameter %d of '%s'", i + 1, iName.CStr());
    }
    m_ObjectArguments = objects;
    // Temporaries made for the arguments moved the callee's frame up.
    if (iStoreStraight && m_DataOffset != iCounter && m_Emission == ZSL_EMIT_CODE && m_ErrorCount == 0) {
        XArray<ZMDWORD> &code = m_Program->GetCode();
        // The stores already emitted still aim at the old frame. If the offset went from 5 to 7,
        // the first argument's target changes from word 7 to word 9, matching the offset that the
        // call instruction uses.
        for (int j = 0; j < operands.Size(); ++j)
            if (operands[j] >= 0 && operands[j] < code.Size())
                code[operands[j]] = static_cast<ZMDWORD>(m_DataOffset + j + 2);
    }
    if (!native && !iStoreStraight)
        for (int i = count - 1; i >= 0; --i)
            Emit(ZSLAppendAt(iArguments->line), "pOi", 1, ZSLOP_STORE_LOCAL, m_DataOffset + i + 2);
    return native ? parameters.Size() : count;
}

// Emits the object's address and then either moves it to the member or loads the member's value.
// The type of the result is the member's own, marked as a reference, so that later steps can see
// it came from a place in memory.
void ZSLCompiler::MemberAccess(ZSLNode *iMember, ZSLValue &ioValue, BOOL iPlace) {
    ZSLValue base;
    base.flags = ZSL_VALUE_WANTED;
    AnalyseObject(iMember->GetChild(0), base, TRUE);
    const int line = iMember->line;
    if (IsError(base) || base.type.type == m_Registry.GetNullType()) {
        SetError(ioValue);
        return;
    }
    XString *name = Intern(ZSLNodeText(iMember->GetChild(1)));
    const ZSLMember *member = m_Registry.FindMember(base.type.type, *name);
    if (!member) {
        ReportError(line, "error, '%s' : is not a member of '%s'", name->CStr(),
                    base.type.GetCanonicalName()->CStr());
        SetError(ioValue);
        return;
    }
    const ZSLQualifiedType &type = member->GetType();
    const BOOL reference = (type.flags & ZSL_QUAL_REFERENCE) != 0;
    const BOOL valueType = (type.type->GetFlags() & ZSL_TYPE_VALUE) != 0;
    const int offset = member->GetOffset();
    const ZSLCodePosition at = ZSLAppendAt(line);
    // The address is kept when a place is wanted, and also for types that are handled by address.
    // A member that is itself a reference stores an address, so that word is loaded and no offset
    // is added.
    if (iPlace || (ioValue.flags & (ZSL_VALUE_TARGET | ZSL_VALUE_ADDRESS)) || valueType) {
        if (reference)
            Emit(at, "pOi", 1, ZSLOP_LOAD_AT, offset);
        else if (offset != 0)
            Emit(at, "pOi", 1, ZSLOP_ADD_I, offset);
    } else {
        // Loads the member's word in one step. For a reference that word is an address and a
        // second load fetches the value; a char is widened to int. A request for an array takes
        // the word as it is.
        Emit(at, "pOi", 1, ZSLOP_LOAD_AT, offset);
        if (!(ioValue.flags & ZSL_VALUE_ARRAY) && reference)
            Emit(at, "pO", 0, ZSLOP_LOAD_INDIRECT);
        else if (!(ioValue.flags & ZSL_VALUE_ARRAY) && IsType(type.type, "char"))
            Emit(at, "pO", 0, ZSLOP_CHAR_TO_INT);
    }
    ioValue.type = type;
    if (!(reference && valueType))
        ioValue.type.flags |= ZSL_QUAL_REFERENCE;
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
}

// Divides the indexes between the array's own dimensions and the "[]" operators of what the
// element is. For a one-dimensional array of matrices, m[2][1][3] takes element 2 of the array,
// then "[]" with 1 on the matrix, then "[]" with 3 on that result.
void ZSLCompiler::Index(ZSLNode *iIndex, ZSLValue &ioValue, BOOL iPlace) {
    ZSLNode *object = iIndex->GetChild(0);
    ZSLValue array;
    array.flags = ZSL_VALUE_WANTED;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    Analyse(object, array);
    m_Emission = saved;
    if (IsError(array) || array.type.type == m_Registry.GetNullType()) {
        const ZSLNode *name = object->GetChildCount() > 0 ? object->GetChild(0) : nullptr;
        if (name && name->kind == ZSL_NODE_IDENT)
            ReportError(iIndex->line, "error, '%s' undeclared identifier", ZSLNodeText(name));
        else
            ReportError(iIndex->line, "error, bad expression");
        SetError(ioValue);
        return;
    }
    ZSLNode *indexes = iIndex->GetChild(1);
    const int dimensions = array.type.dimensions.Size();
    const int given = indexes->GetChildCount();
    // An array must be given at least as many indexes as it has dimensions. Further ones are
    // allowed and become operator calls.
    if (given < dimensions) {
        ReportError(iIndex->line, "error, class '%s' does not define '[]' operator",
                    array.type.GetCanonicalName()->CStr());
        SetError(ioValue);
        return;
    }
    ZSLNode *current = object;
    if (dimensions > 0) {
        // The array's own indexes designate an element.
        if (!(array.type.type->GetFlags() & ZSL_TYPE_HAS_MEMBERS))
            object->kind = ZSL_NODE_VARIABLE;
        XArray<ZSLNode *> children;
        children.PushBack(object);
        for (int i = 0; i < dimensions; ++i)
            children.PushBack(indexes->GetChild(i));
        if (given == dimensions) {
            // With no index left over, the node itself is turned into an element node. A later
            // analysis of the same node then goes straight to Element through AnalyseCall.
            iIndex->kind = iPlace ? ZSL_NODE_ELEMENT_ADDRESS : ZSL_NODE_ELEMENT;
            iIndex->children = children;
            Element(iIndex, ioValue);
            return;
        }
        // With indexes left over, the element is wrapped as an object and becomes the left operand
        // of the first "[]".
        ZSLNode *element = MakeNode(ZSL_NODE_ELEMENT, iIndex->line, nullptr);
        element->children = children;
        current = MakeNode(ZSL_NODE_OBJECT, iIndex->line, nullptr);
        current->AppendChild(element);
    }
    // Each further index is the "[]" of what the indexes before it gave: a
    // matrix's row, then that row's component.
    for (int i = dimensions; i < given; ++i) {
        ZSLNode *operation = MakeNode(ZSL_NODE_INDEX_OPERATOR, iIndex->line, Intern("[]"));
        operation->AppendChild(current);
        operation->AppendChild(indexes->GetChild(i));
        // The last operator holds the earlier ones nested in its left operand, so analysing it
        // alone compiles the whole chain and gives the result its type.
        if (i == given - 1)
            return IndexOperator(operation, ioValue);
        current = MakeNode(ZSL_NODE_OBJECT, iIndex->line, nullptr);
        current->AppendChild(operation);
    }
}

// Leaves "[]" to the class's operator or a global one. If neither takes it, an operand that is
// itself in error gets its own message instead of a complaint about a missing operator.
void ZSLCompiler::IndexOperator(ZSLNode *iNode, ZSLValue &ioValue) {
    if (ClassOperator(iNode, ioValue, FALSE))
        return;
    ZSLValue object;
    object.flags = ZSL_VALUE_WANTED;
    const int saved = m_Emission;
    m_Emission = ZSL_EMIT_NOTHING;
    Analyse(iNode->GetChild(0), object);
    m_Emission = saved;
    if (IsError(object))
        // Analysed again, to report what failed.
        Analyse(iNode->GetChild(0), object);
    else
        ReportError(iNode->line, "error, class '%s' does not define '[]' operator",
                    object.type.GetCanonicalName()->CStr());
    SetError(ioValue);
}

// Computes an element's address from the array's address and the indexes, row by row: in an array
// of 3 by 4, a[2][3] is 2 * 4 + 3, element 11. Constant indexes are summed while compiling, so an
// access with constants alone costs at most one addition.
void ZSLCompiler::Element(ZSLNode *iElement, ZSLValue &ioValue) {
    const int line = iElement->line;
    const ZSLCodePosition at = ZSLAppendAt(line);
    const ZMDWORD request = ioValue.flags;
    ZSLValue array;
    // The target flag asks for the array's address, which lies under the index calculation until
    // the two are added.
    array.flags = ZSL_VALUE_WANTED | ZSL_VALUE_TARGET;
    Analyse(iElement->GetChild(0), array);
    if (IsError(array)) {
        SetError(ioValue);
        return;
    }
    const XArray<int> &dimensions = array.type.dimensions;
    ZSLType *type = array.type.type;
    const int size = (type->GetFlags() & ZSL_TYPE_BY_REFERENCE) ? 4 : type->GetSize();
    int constantOffset = 0, computed = 0;
    for (int i = 1; i < iElement->GetChildCount() && i - 1 < dimensions.Size(); ++i) {
        // The stride is the product of the dimensions after this one: 4 for the first index of a 3
        // by 4 array and 1 for the second.
        int stride = 1;
        for (int d = i; d < dimensions.Size(); ++d)
            stride *= dimensions[d];
        ZSLValue index;
        index.flags = ZSL_VALUE_WANTED;
        Analyse(iElement->GetChild(i), index);
        if (IsError(index)) {
            SetError(ioValue);
            return;
        }
        if (index.type.type->ConversionTo(*BuiltIn("int")) == 0) {
            ReportError(line, "error, index must be an integer");
            SetError(ioValue);
            return;
        }
        // A constant has put nothing on the stack, so its share is just remembered. In a[1][j] the
        // 4 is added when j is compiled; in a[i][2] the 2 is added after the loop.
        if (index.IsConstant()) {
            constantOffset += stride * ConstantInt(index);
            continue;
        }
        if (IsType(index.type.type, "float"))
            Emit(at, "pO", 0, ZSLOP_FLOAT_TO_INT);
        if (stride != 1)
            Emit(at, "pOi", 1, ZSLOP_MUL_I, stride);
        if (constantOffset != 0)
            Emit(at, "pOi", 1, ZSLOP_ADD_I, constantOffset);
        // The sum so far is now part of the emitted code and must not be added a second time.
        constantOffset = 0;
        // From the second computed index on, two partial sums are on the stack and are joined into
        // one.
        if (computed++ > 0)
            Emit(at, "pO", 0, ZSLOP_ADD_I);
    }
    if (computed > 0) {
        if (constantOffset != 0)
            Emit(at, "pOi", 1, ZSLOP_ADD_I, constantOffset);
        // The sum counts elements, so it is scaled to bytes before it is added to the array's
        // address. If the indexes are constants with sum 0, no code is needed, as the array's
        // address is also that of its first element.
        Emit(at, "pOipO", 1, ZSLOP_MUL_I, size, 0, ZSLOP_ADD_I);
    } else if (constantOffset != 0) {
        // Only constant offsets are checked.
        const int count = array.type.GetElementCount();
        // The test applies to the combined offset, which for a 3 by 4 array must lie between 0 and
        // 11.
        if (constantOffset < 0 || constantOffset > count - 1) {
            ReportError(line, "error, index is out of range, index must be superior to 0 and inferior to %d",
                        count - 1);
            SetError(ioValue);
            return;
        }
        Emit(at, "pOi", 1, ZSLOP_ADD_I, constantOffset * size);
    }
    // The element's type is made anew from the plain type, which leaves the dimensions behind, and
    // the array flag is cleared.
    ioValue.type = ZSLQualifiedType(type, array.type.flags & ~ZSL_QUAL_ARRAY);
    ioValue.kind = ZSL_VALUE_COMPUTED;
    ioValue.text = nullptr;
    // In these cases the address on the stack is the result. Otherwise the value is loaded below,
    // and the type is not marked as a reference here.
    if (iElement->kind == ZSL_NODE_ELEMENT_ADDRESS || (type->GetFlags() & ZSL_TYPE_VALUE) ||
        (request & (ZSL_VALUE_TARGET | ZSL_VALUE_ADDRESS))) {
        ioValue.type.flags |= ZSL_QUAL_REFERENCE;
        return;
    }
    Emit(at, "pO", 0, ZSLOP_LOAD_INDIRECT);
    if (IsType(type, "char"))
        Emit(at, "pO", 0, ZSLOP_CHAR_TO_INT);
}
