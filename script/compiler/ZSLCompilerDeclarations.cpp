// The declaration semantics: the enumerations, structures and function
// signatures that scripts declare enter the registry, and variable
// declarations become variables of the scopes, with their construction and
// the entries of the variables a program exposes.

#include "script/compiler/ZSLCompiler.h"

#include "script/compiler/ZSLCompiler_internal.h"
#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLOperation.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A program's declaration group is its owner's address.
int GroupOf(const ZSLProgram &iProgram) {
    return static_cast<int>(reinterpret_cast<intptr_t>(iProgram.GetOwner()));
}

// The entries of the structure pass: a name, the structure that declares it
// (none for a name that only types members) and the dependencies both ways,
// as indexes of the entries.
struct ZSLStructEntry {
    // Borrowed, not copied: the text comes from the parse node that first mentioned the name, so
    // it has to stay valid as long as the table is in use.
    const char *name = nullptr;
    ZSLProgram *program = nullptr;
    const ZSLNode *node = nullptr;
    // Order() drains this list as dependencies are placed; an empty list means the structure is
    // ready to be declared.
    std::vector<int> dependsOn;
    // The reverse links are never shortened. They tell Order() whose dependsOn to update when this
    // entry goes out.
    std::vector<int> dependants;
};

// Sorts structures so that each one comes after those it contains. Entry and AddDependency build
// the graph, Order then empties the table, and Cycle explains what Order could not take out. Both
// consume the table, so the calls have to come in that sequence.
class ZSLStructTable {
public:
    // Finds or adds a name. The size of m_Entries is the index the new entry is about to get; if
    // the name is known already, that value is dropped and the stored index comes back. A
    // structure mentioned as a member type before its own declaration therefore ends up with one
    // entry.
    int Entry(const char *iName) {
        auto insertion = m_Table.Insert(iName, static_cast<int>(m_Entries.size()));
        if (insertion.added) {
            m_Entries.emplace_back();
            m_Entries.back().name = iName;
        }
        return insertion.it->value;
    }
    // Records each pair once, because Forget takes out a single occurrence: a structure with two
    // members of type B would otherwise keep a leftover B and look circular. A structure that
    // contains itself depends on its own index, never becomes ready and is reported as a cycle.
    void AddDependency(int iStruct, int iOn) {
        std::vector<int> &on = m_Entries[iStruct].dependsOn;
        for (int known : on)
            if (known == iOn)
                return;
        on.push_back(iOn);
        m_Entries[iOn].dependants.push_back(iStruct);
    }
    // The reference lasts only until Entry adds another name, which can reallocate m_Entries; keep
    // the index across such calls.
    ZSLStructEntry &operator[](int iIndex) { return m_Entries[iIndex]; }

    // Passes over the table take out the entries whose dependencies are all
    // out already, in the order of the table's entries.
    std::vector<int> Order() {
        // With A holding a member of type B, and B holding only an int, the table starts with A
        // and B. A has to wait, B goes out and is forgotten by A, then A goes out in this pass or
        // the next, depending on the table's order. The result is B, A.
        std::vector<int> order;
        BOOL removed = TRUE;
        // A pass that removes nothing ends the loop. Entries still in the table then sit on a
        // cycle or depend on one.
        while (removed && m_Table.Size() > 0) {
            removed = FALSE;
            for (auto *it = m_Table.Begin(); it != m_Table.End();) {
                // The reference holds through the body, since only the table shrinks here and
                // m_Entries keeps its size.
                ZSLStructEntry &entry = m_Entries[it->value];
                if (!entry.dependsOn.empty()) {
                    ++it;
                    continue;
                }
                order.push_back(it->value);
                for (int dependant : entry.dependants)
                    Forget(m_Entries[dependant].dependsOn, it->value);
                it = m_Table.Remove(it);
                removed = TRUE;
            }
        }
        return order;
    }
    // What is left once the entries no cycle needs are out: the names of
    // the structures that contain each other.
    std::string Cycle() {
        // Expects Order() to have run. Order leaves behind structures that merely contain a
        // circular one, so those which no remaining entry depends on are peeled off, repeatedly,
        // as each removal can free another. With A and B containing each other and C containing A,
        // C is dropped and the result is "A, B, ".
        BOOL removed = TRUE;
        while (removed) {
            removed = FALSE;
            for (auto *it = m_Table.Begin(); it != m_Table.End();) {
                if (IsNeeded(it->value)) {
                    ++it;
                    continue;
                }
                it = m_Table.Remove(it);
                removed = TRUE;
            }
        }
        std::string names;
        for (const auto *it = m_Table.Begin(); it != m_Table.End(); ++it)
            names += std::string(m_Entries[it->value].name) + ", ";
        return names;
    }
    // Counts the names still in the table, not m_Entries. After Order() anything above 0 means a
    // circular dependency.
    int Size() const { return m_Table.Size(); }

private:
    // Removes the first match only, which is enough because AddDependency keeps the indexes
    // unique.
    static void Forget(std::vector<int> &ioSet, int iIndex) {
        for (size_t i = 0; i < ioSet.size(); ++i)
            if (ioSet[i] == iIndex) {
                ioSet.erase(ioSet.begin() + static_cast<long>(i));
                return;
            }
    }
    // Walks the table rather than m_Entries, so dependencies held by entries already removed no
    // longer count.
    BOOL IsNeeded(int iIndex) const {
        for (const auto *it = m_Table.Begin(); it != m_Table.End(); ++it)
            for (int on : m_Entries[it->value].dependsOn)
                if (on == iIndex)
                    return TRUE;
        return FALSE;
    }

    // Maps a name to its index in m_Entries. Removal touches the table alone, so the indexes
    // returned by Order() still work afterwards.
    XHashTable<const char *, int> m_Table{16};
    std::vector<ZSLStructEntry> m_Entries;
};

// A default written as NULL alone.
BOOL IsNull(const ZSLNode *iValue) {
    // The tests run left to right and each one makes the next GetChild valid; keep their order.
    return iValue->kind == ZSL_NODE_MATH_EXPR && iValue->GetChildCount() == 1 &&
           iValue->GetChild(0)->kind == ZSL_NODE_NUMBER && iValue->GetChild(0)->GetChildCount() == 1 &&
           iValue->GetChild(0)->GetChild(0)->kind == ZSL_NODE_EMPTY;
}

// The default stands for static because AddStorageEntry, the caller, is not reached for plain
// declarations.
const char *StorageWord(int iKind) {
    switch (iKind) {
    case ZSL_NODE_EXTERN_DECLARATION:
        return "extern";
    case ZSL_NODE_SHARED_DECLARATION:
        return "shared";
    default:
        return "static";
    }
}

// Follows the same rule as StorageWord: a kind that is neither extern nor shared is taken as
// static.
ZMDWORD EntryKind(int iKind) {
    switch (iKind) {
    case ZSL_NODE_EXTERN_DECLARATION:
        return ZSL_ENTRY_EXTERN;
    case ZSL_NODE_SHARED_DECLARATION:
        return ZSL_ENTRY_SHARED;
    default:
        return ZSL_ENTRY_STATIC;
    }
}

} // namespace

// The error count is not reset here, so errors counted before this call also make it return FALSE.
BOOL ZSLCompiler::DeclareEnums(ZSLProgram &ioProgram) {
    m_Program = &ioProgram;
    ZSLNode *enums = ioProgram.GetSection(ENUMS);
    for (int i = 0; i < enums->GetChildCount(); ++i)
        if (enums->GetChild(i)->kind == ZSL_NODE_ENUM)
            DeclareEnum(enums->GetChild(i));
    return m_ErrorCount == 0;
}

void ZSLCompiler::DeclareEnum(const ZSLNode *iEnum) {
    const char *name = ZSLNodeText(iEnum->GetChild(0));
    CheckIdentifier(name, iEnum->line, FALSE);
    // A second enum of the same name is abandoned whole: none of its members are registered.
    if (!m_Registry.RegisterEnum(name)) {
        ReportError(iEnum->line, "error, enum '%s' redefinition", name);
        return;
    }
    const ZSLNode *members = iEnum->GetChild(1);
    if (members->kind != ZSL_NODE_ENUM_MEMBERS)
        return;
    // Starting at -1 makes the first member 0 when it has no value of its own.
    int previous = -1;
    for (int i = 0; i < members->GetChildCount(); ++i) {
        const ZSLNode *member = members->GetChild(i);
        const char *memberName = ZSLNodeText(member->GetChild(0));
        // The lookup takes no enum name, so a member name has to be unique across the enums, not
        // just within its own.
        if (m_Registry.FindEnumValue(memberName))
            ReportError(member->line, "error, enum '%s' redefinition", memberName);
        // The sum is done unsigned so that a member following the largest int wraps instead of
        // overflowing a signed value. For { A, B = 5, C } the members get 0, 5 and 6.
        int value = static_cast<int>(static_cast<ZMDWORD>(previous) + 1);
        if (member->GetChildCount() > 1) {
            const ZSLNode *given = member->GetChild(1);
            // An identifier has to name an enum value registered already. Members are registered
            // as the loop goes, so { A = 3, B = A } gives B the value 3. An unknown name is
            // reported and the member keeps the previous value plus one.
            if (given->kind != ZSL_NODE_IDENT)
                value = IntegerConstant(given);
            else if (const ZSLConstant *known = m_Registry.FindEnumValue(ZSLNodeText(given)))
                value = static_cast<int>(known->GetValue());
            else
                ReportError(member->line, "error, enum '%s' affected with bad value", memberName);
        }
        m_Registry.RegisterEnumValue(name, memberName, static_cast<ZMDWORD>(value));
        previous = value;
    }
}

// Turns a literal into an int according to its node kind; kinds without a case of their own are
// read as decimal text by ZSLReadInt.
int ZSLCompiler::IntegerConstant(const ZSLNode *iValue) {
    const char *text = ZSLNodeText(iValue);
    switch (iValue->kind) {
    case ZSL_NODE_BOOL:
        return strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0;
    case ZSL_NODE_CHAR: {
        ZSLValue character;
        // The analysis leaves the character's value as number text, which is then read like any
        // other integer.
        AnalyseCharacter(iValue, character);
        return ZSLReadInt(character.text->CStr());
    }
    case ZSL_NODE_HEXA:
        return ZSLReadHex(text);
    default:
        return ZSLReadInt(text);
    }
}

// Takes the programs together because a structure of one may contain a structure of another. A
// first pass collects names and dependencies, then the structures are registered in dependency
// order, so that member types are known when DeclareStruct looks them up. No programs counts as
// success.
BOOL ZSLCompiler::DeclareStructs(ZSLProgram *const *iPrograms, int iCount) {
    if (!iPrograms || iCount <= 0)
        return TRUE;
    ZSLStructTable table;
    for (int p = 0; p < iCount; ++p) {
        ZSLNode *structs = iPrograms[p]->GetSection(STRUCTS);
        for (int i = 0; i < structs->GetChildCount(); ++i) {
            const ZSLNode *node = structs->GetChild(i);
            if (node->kind != ZSL_NODE_STRUCT)
                continue;
            // The entry may already exist from an earlier member of this type; program and node
            // are what turn a mere mention into a declaration.
            const int entry = table.Entry(ZSLNodeText(node->GetChild(0)));
            table[entry].program = iPrograms[p];
            table[entry].node = node;
            const ZSLNode *members = node->GetChild(1);
            for (int m = 0; members->kind == ZSL_NODE_STRUCT_MEMBERS && m < members->GetChildCount(); ++m) {
                const char *typeName = ZSLNodeText(members->GetChild(m)->GetChild(0));
                // Types the registry knows already, built-in ones for instance, impose no order.
                // The rest are declared somewhere in these programs or nowhere at all.
                if (m_Registry.FindType(typeName) == m_Registry.GetNullType())
                    table.AddDependency(entry, table.Entry(typeName));
            }
        }
    }
    // A cycle can span several programs, so it is reported with the first one as the current
    // program and without a line.
    m_Program = iPrograms[0];
    const std::vector<int> order = table.Order();
    if (table.Size() > 0) {
        const std::string names = table.Cycle();
        ReportError(ZSL_NO_LINE, "errors, structs %scontains circular dependencies", names.c_str());
        return FALSE;
    }
    for (int index : order) {
        const ZSLStructEntry &entry = table[index];
        // A name that no program declares. Having no dependencies, it never blocked the order;
        // DeclareStruct reports it as an unknown type at the member that uses it.
        if (!entry.program)
            continue;
        m_Program = entry.program;
        // The group has to be selected before DeclareStruct, which registers into the current one.
        m_Registry.SelectGroup(GroupOf(*entry.program));
        DeclareStruct(entry.node);
        // Stops at the first failure, since later structures may contain the one that failed.
        if (m_ErrorCount != 0)
            return FALSE;
    }
    return TRUE;
}

void ZSLCompiler::DeclareStruct(const ZSLNode *iStruct) {
    XString *name = Intern(ZSLNodeText(iStruct->GetChild(0)));
    CheckIdentifier(name->CStr(), iStruct->line, FALSE);
    if (!m_Registry.RegisterStruct(*name)) {
        ReportError(iStruct->line, "error, struct '%s' redefinition", name->CStr());
        return;
    }
    const ZSLNode *members = iStruct->GetChild(1);
    for (int i = 0; members->kind == ZSL_NODE_STRUCT_MEMBERS && i < members->GetChildCount(); ++i) {
        const ZSLNode *member = members->GetChild(i);
        const char *typeName = ZSLNodeText(member->GetChild(0));
        ZSLType *type = m_Registry.FindType(typeName);
        if (type == m_Registry.GetNullType()) {
            ReportError(member->line, "error, struct '%s', '%s' unknow type", name->CStr(), typeName);
            // Only this member is left out; the others are still checked, so one run reports all
            // the bad ones.
            continue;
        }
        ZSLQualifiedType memberType(type, 0);
        ZSLNode *declarator = member->GetChild(1);
        if (declarator->kind == ZSL_NODE_ARRAY_DECLARED) {
            memberType.flags |= ZSL_QUAL_ARRAY;
            const ZSLNode *dimensions = declarator->GetChild(0);
            // A member declared as x[2][3] gets the dimensions 2 and 3, in written order.
            for (int d = 0; d < dimensions->GetChildCount(); ++d) {
                int dimension = ArrayDimension(dimensions->GetChild(d), member->line);
                // Below 0 the structure would shrink and its members overlap.
                if (dimension < 0) {
                    ReportError(member->line, "cannot allocate an array of constant size %d", dimension);
                    dimension = 1;
                }
                memberType.dimensions.PushBack(dimension);
            }
        }
        // For an array the declarator node carries the name as its own text and the dimensions as
        // its child, so the same call reads the name in both cases.
        if (!m_Registry.AddStructMember(*name, *Intern(ZSLNodeText(declarator)), memberType))
            ReportError(member->line, "error, struct '%s', member '%s' redefinition", name->CStr(),
                        ZSLNodeText(declarator));
    }
}

// Evaluates a dimension, which has to be an integer constant. Each failure returns 1, a size both
// callers accept, so that one bad expression does not also raise an error about the array's size.
int ZSLCompiler::ArrayDimension(ZSLNode *iExpression, int iLine) {
    ZSLValue value;
    value.flags = ZSL_VALUE_WANTED;
    Analyse(iExpression, value);
    if (IsError(value))
        return 1;
    if (!value.IsConstant()) {
        ReportError(iLine, "error, index must be a constant expression");
        return 1;
    }
    // Float needs a test of its own: being convertible to int is not enough for a dimension.
    if (value.type.type->ConversionTo(*BuiltIn("int")) == 0 || IsType(value.type.type, "float")) {
        ReportError(iLine, "error, index must be an integer expression");
        return 1;
    }
    return ZSLReadInt(value.text->CStr());
}

// The flag is kept in a member because DeclareSignature reads it for each function.
BOOL ZSLCompiler::DeclareFunctionSignatures(ZSLProgram &ioProgram, BOOL iGlobalsScript) {
    m_GlobalsScript = iGlobalsScript;
    m_Program = &ioProgram;
    ZSLNode *signatures = ioProgram.GetSection(SIGNATURES);
    for (int i = 0; i < signatures->GetChildCount(); ++i)
        if (signatures->GetChild(i)->kind == ZSL_NODE_FUNCTION_SIGN)
            DeclareSignature(signatures->GetChild(i));
    return m_ErrorCount == 0;
}

// Builds the type list the registry expects, return type first and then the parameters, and
// registers the function under its name. Errors do not stop it, so a single call reports the
// problems of the whole signature.
void ZSLCompiler::DeclareSignature(const ZSLNode *iSignature) {
    const char *returnName = ZSLNodeText(iSignature->GetChild(0)->GetChild(0));
    ZSLType *returnType = m_Registry.FindType(returnName);
    if (returnType == m_Registry.GetNullType())
        ReportError(iSignature->line, "error, '%s' unknow type", returnName);
    XString *name = Intern(ZSLNodeText(iSignature->GetChild(1)));
    m_FunctionName = name;
    // The program's entry function is exempt from the identifier check.
    if (strcmp(name->CStr(), "main") != 0)
        CheckIdentifier(name->CStr(), iSignature->line, FALSE);
    XClassArray<ZSLQualifiedType> types;
    types.PushBack(ZSLQualifiedType(returnType, 0));
    const ZSLNode *parameters = iSignature->GetChildCount() > 2 ? iSignature->GetChild(2) : nullptr;
    BOOL defaulted = FALSE;
    for (int i = 0; parameters && i < parameters->GetChildCount(); ++i) {
        const ZSLNode *parameter = parameters->GetChild(i);
        ZSLType *type = m_Registry.FindType(ZSLNodeText(parameter->GetChild(0)->GetChild(0)));
        ZSLQualifiedType parameterType(type, 0);
        const ZSLNode *declarator = parameter->GetChild(1)->GetChild(0);
        if (declarator->GetChild(0)->kind == ZSL_NODE_ARRAY_DECLARED)
            ReportError(parameter->line, "error, parameter %d, can't use array parameter", i);
        // A parameter has a default when its declarator carries an assignment as second child; the
        // value is the right-hand side of that assignment.
        if (declarator->GetChildCount() > 1 && declarator->GetChild(1)->kind == ZSL_NODE_AFFECTATION) {
            ZSLNode *given = declarator->GetChild(1)->GetChild(0)->GetChild(1);
            ZSLValue value;
            value.flags = ZSL_VALUE_WANTED;
            // NULL is not analysed. It becomes the constant "0" of type ptr, so the conversion
            // test below compares ptr with the parameter's type.
            if (IsNull(given))
                SetConstant(value, BuiltIn("ptr"), "0");
            else
                Analyse(given, value);
            if (!IsError(value) && !value.IsConstant())
                ReportError(given->line, "error, parameter %d, default value must be a constant expression",
                            i);
            else if (!IsError(value) && type != m_Registry.GetNullType() &&
                     value.type.type->ConversionTo(*type) == 0)
                ReportError(given->line,
                            "error, parameter %d, default value, cannot convert from '%s' to '%s'", i,
                            value.type.GetCanonicalName()->CStr(), type->GetCanonicalName()->CStr());
            if (value.text)
                m_Registry.ParseDefaultValue(*value.text, parameterType.extra);
            parameterType.flags |= ZSL_QUAL_HAS_DEFAULT;
            defaulted = TRUE;
        } else if (defaulted) {
            // Defaults have to run to the end of the list: f(int a = 1, int b) is reported at b.
            ReportError(parameters->line, "error, missing default parameter for parameter %d", i + 1);
        }
        types.PushBack(parameterType);
    }
    // The registry answers null when the signature clashes. A function of a globals script is tied
    // to its program straight away with a null code address; Finalise sets the address of
    // published functions once their labels are placed.
    ZSLFunction *function = m_Registry.RegisterScriptFunction(*name, types);
    if (!function)
        ReportError(iSignature->line, "error, '%s' redefinition", name->CStr());
    else if (m_GlobalsScript && function->IsScriptFunction())
        static_cast<ZSLScriptFunction *>(function)->SetCode(m_Program, nullptr);
}

// Declares the variables of one declaration and returns the first that succeeded, so "int a, b"
// gives a. The result is null for an unknown type or when no declarator could be declared.
ZSLVariable *ZSLCompiler::DeclareVariables(ZSLNode *iDeclaration, BOOL iInSignature) {
    const char *typeName = ZSLNodeText(iDeclaration->GetChild(0)->GetChild(0));
    ZSLType *type = m_Registry.FindType(typeName);
    if (type == m_Registry.GetNullType()) {
        ReportError(iDeclaration->line, "error, '%s' unknow type", typeName);
        return nullptr;
    }
    ZSLVariable *first = nullptr;
    ZSLNode *declarators = iDeclaration->GetChild(1);
    for (int i = 0; i < declarators->GetChildCount(); ++i)
        DeclareDeclarator(iDeclaration, declarators->GetChild(i), type, iInSignature, first);
    return first;
}

// Declares one variable, then decides by type and storage kind what code it needs: construction, a
// bare binding or nothing. Plain declarations end with their initialiser; extern, shared and
// static ones end as entries of the program.
void ZSLCompiler::DeclareDeclarator(ZSLNode *iDeclaration, ZSLNode *iDeclarator, ZSLType *iType,
                                    BOOL iInSignature, ZSLVariable *&ioFirst) {
    ZSLQualifiedType type(iType, 0);
    ZSLNode *nameNode = iDeclarator->GetChild(0);
    // An array node holds the name itself, while a plain declarator holds it in a child.
    const char *name =
        ZSLNodeText(nameNode->kind == ZSL_NODE_ARRAY_DECLARED ? nameNode : nameNode->GetChild(0));
    if (nameNode->kind == ZSL_NODE_ARRAY_DECLARED) {
        type.flags |= ZSL_QUAL_ARRAY;
        const ZSLNode *dimensions = nameNode->GetChild(0);
        for (int d = 0; d < dimensions->GetChildCount(); ++d) {
            int dimension = ArrayDimension(dimensions->GetChild(d), iDeclarator->line);
            // A variable needs at least one element, so 0 is refused as well. The size falls back
            // to 1 to let the analysis go on.
            if (dimension < 1) {
                ReportError(iDeclarator->line, "cannot allocate an array of constant size %d", dimension);
                dimension = 1;
            }
            type.dimensions.PushBack(dimension);
        }
    }
    const int kind = iDeclaration->kind;
    ZSLVariable *variable = DeclareVariable(name, type, iDeclarator->line, iInSignature, kind);
    if (!variable)
        return;
    if (!ioFirst)
        ioFirst = variable;
    const ZMDWORD flags = iType->GetFlags();
    ZSLNode *second = iDeclarator->GetChildCount() > 1 ? iDeclarator->GetChild(1) : nullptr;
    const BOOL initialised = second && second->kind == ZSL_NODE_AFFECTATION;
    // A second child that is not an assignment is a constructor's argument list.
    const BOOL arguments = second && !initialised;
    const int line = iDeclarator->line;
    if (IsType(iType, "void"))
        ReportError(line, "error, '%s', illegal use of type 'void'", name);
    if (!(flags & ZSL_TYPE_HAS_MEMBERS)) {
        if (arguments)
            ReportError(line, "error, '%s', there is no '%s' constructor", name,
                        iType->GetCanonicalName()->CStr());
    } else if (iInSignature) {
        if (initialised)
            ReportError(line, "error, '%s', you can not make affection in function signature", name);
        if (arguments)
            ReportError(line, "error, '%s', you can not call constructor in function signature", name);
    } else if (flags & ZSL_TYPE_BY_REFERENCE) {
        if (arguments)
            ReportError(line, "error, '%s', you can not call '%s' constructor", name,
                        iType->GetCanonicalName()->CStr());
    } else if (kind == ZSL_NODE_DECLARATION) {
        // The variable is marked only if ConstructVariable really emitted a construction.
        if (ConstructVariable(iDeclarator, variable->dataOffset, type, type.GetElementCount(),
                              (variable->flags & ZSL_VARIABLE_GLOBAL) != 0))
            variable->flags |= ZSL_VARIABLE_CONSTRUCTED;
    } else if (kind != ZSL_NODE_EXTERN_DECLARATION) {
        // Shared and static variables are bound and popped again without a constructor call. The 2
        // is the operand count packed into the instruction word, for the two words that follow it:
        // 1 and the data offset.
        const int bind = IsGlobalVariable(name) ? ZSLOP_BIND_GLOBAL : ZSLOP_BIND_LOCAL;
        Emit(ZSLAppendAt(line), "pOiipO", 2, bind, 1, variable->dataOffset, 0, ZSLOP_POP);
    }
    if (kind == ZSL_NODE_DECLARATION) {
        // The initialiser runs as an ordinary assignment statement, after the construction above,
        // so that it assigns to an object that already exists. In a signature it is a default
        // value, which DeclareSignature handles.
        if (initialised && !iInSignature)
            GenerateStatement(second);
        return;
    }
    AddStorageEntry(iDeclaration, iDeclarator, name, *variable);
}

// Applies the rules of extern, shared and static variables, then adds the variable to the
// program's entries. Neither an initialiser nor constructor arguments are allowed on them.
void ZSLCompiler::AddStorageEntry(ZSLNode *iDeclaration, ZSLNode *iDeclarator, const char *iName,
                                  const ZSLVariable &iVariable) {
    const int kind = iDeclaration->kind;
    const int line = iDeclarator->line;
    ZSLNode *second = iDeclarator->GetChildCount() > 1 ? iDeclarator->GetChild(1) : nullptr;
    if (kind == ZSL_NODE_EXTERN_DECLARATION && (iVariable.type.type->GetFlags() & ZSL_TYPE_STRUCT))
        ReportError(line, "error, externals variables can not be structures");
    if (kind == ZSL_NODE_EXTERN_DECLARATION && iVariable.type.GetElementCount() > 1)
        ReportError(line, "error, externals variables can not be arrays");
    if (second && second->kind != ZSL_NODE_AFFECTATION)
        ReportError(line, "error, '%s', you can not call constructor on %s global variable", iName,
                    StorageWord(kind));
    if (second && second->kind == ZSL_NODE_AFFECTATION)
        ReportError(line, "error, '%s', you can not make affection on %s global variable", iName,
                    StorageWord(kind));
    // The count covers the whole compilation so far, so an earlier error elsewhere also keeps the
    // entry out.
    if (m_ErrorCount != 0)
        return;
    ZSLProgramEntry entry;
    entry.dataOffset = iVariable.dataOffset;
    entry.name = Intern(iName);
    entry.type = iVariable.type;
    entry.kind = EntryKind(kind);
    entry.objectFlag = (iVariable.type.type->GetFlags() & ZSL_TYPE_VALUE) ? ZSL_ENTRY_OBJECT : 0;
    m_Program->AddEntry(entry);
}

// Emits the binding of the variable and then one of three constructions: a constructor call for a
// single non-structure object, member by member for a single structure, or a loop over the
// elements of an array. Returns TRUE only if one of them was emitted.
BOOL ZSLCompiler::ConstructVariable(ZSLNode *iDeclarator, int iDataOffset, const ZSLQualifiedType &iType,
                                    int iCount, BOOL iGlobal) {
    const ZSLCodePosition at = ZSLAppendAt(iDeclarator->line);
    Emit(at, "pOii", 2, iGlobal ? ZSLOP_BIND_GLOBAL : ZSLOP_BIND_LOCAL, 1, iDataOffset);
    ZSLType *type = iType.type;
    const ZMDWORD flags = type->GetFlags();
    // An assignment is not an argument list; DeclareDeclarator generates it after the
    // construction.
    ZSLNode *arguments =
        iDeclarator->GetChildCount() > 1 && iDeclarator->GetChild(1)->kind != ZSL_NODE_AFFECTATION
            ? iDeclarator->GetChild(1)
            : nullptr;
    if (iCount < 2 && !(flags & ZSL_TYPE_STRUCT)) {
        if (m_Registry.FindConstructor(type, TRUE)) {
            CallConstructor(type, arguments, iDeclarator->line, TRUE);
            return TRUE;
        }
        if (arguments)
            ReportError(iDeclarator->line, "error, '%s' : Only default constructor exist",
                        type->GetCanonicalName()->CStr());
    } else if (iCount < 2 && (flags & ZSL_TYPE_HAS_CONSTRUCTOR)) {
        ConstructMembers(type, TRUE);
        return TRUE;
    } else if (iCount >= 2 && (flags & ZSL_TYPE_HAS_CONSTRUCTOR)) {
        // Arrays of two or more elements come here whether or not the element is a structure; an
        // array of one element is handled as a single object above.
        ElementLoop(iType, iCount, TRUE);
        return TRUE;
    }
    // No construction took the binding emitted at the start, so it is popped to leave the stack as
    // it was.
    Emit(at, "pO", 0, ZSLOP_POP);
    return FALSE;
}
