// Members, functions and the declaration texts that describe them.

#include "script/compiler/ZSLDeclarationText.h"
#include "script/compiler/ZSLRegistry.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *SkipSpace(const char *p) {
    while (ZSLIsSpace(*p))
        ++p;
    return p;
}

// Blanks are skipped even when there is no "const", so callers can look at the next character
// directly.
const char *SkipConst(const char *p) {
    if (strncmp(p, "const", 5) == 0)
        p += 5;
    return SkipSpace(p);
}

// The hyphen lets a negative default such as "-1.0f" be read as one run, together with the point
// that IsDefaultChar adds.
bool IsParameterNameChar(char c) {
    return ZSLIsNameChar(c) || c == '-';
}
bool IsDefaultChar(char c) {
    return IsParameterNameChar(c) || c == '.';
}

// Copies the bits without converting the value: 1.0f gives 0x3F800000.
ZMDWORD FloatBits(float iValue) {
    ZMDWORD bits;
    memcpy(&bits, &iValue, sizeof(bits));
    return bits;
}

// The text after "=": a run of name characters, digits and points, or, where
// that run meets a double quote, everything up to the next one (keeping the
// opening quote).
std::string DefaultText(const char *p) {
    const char *end = p;
    while (IsDefaultChar(*end))
        ++end;
    // The opening quote stays in the result so that ParseDefaultValue can tell a string from a
    // word. A text without a closing quote runs to its end.
    if (*end == '"') {
        ++end;
        while (*end && *end != '"')
            ++end;
    }
    return std::string(p, end);
}

} // namespace

// Walks the text once from left to right: type name, reference mark, parameter name, array
// bracket, default. "float iScale = 1.0f" returns "float", sets ZSL_QUAL_HAS_DEFAULT and writes
// 0x3F800000; "char * Filename" returns "str" with no flags. The result is a name, which callers
// pass to FindType to get the type.
XString *ZSLRegistry::ParseDeclaration(const char *iText, ZMDWORD &oFlags, ZMDWORD *iDefault) {
    oFlags = 0;
    const char *p = SkipConst(SkipSpace(iText ? iText : ""));
    const char *nameEnd = p;
    while (ZSLIsNameChar(*nameEnd))
        ++nameEnd;
    std::string typeName(p, nameEnd);
    ZSLType *type = FindType(typeName.c_str());
    // An unknown type ends the parse with flags 0 and the default untouched. The name is still
    // returned, and the caller's own FindType then yields the null type.
    if (type->GetId() == 0)
        return Intern(typeName.c_str());
    p = SkipSpace(nameEnd);
    // References to classes carry no qualifier: the "*" or "&" after a class
    // name belongs to the class.
    if ((type->GetFlags() & ZSL_TYPE_BY_REFERENCE) && strcmp(type->GetCanonicalName()->CStr(), "str") != 0 &&
        *p)
        p = SkipSpace(p + 1);
    // A "const" may also follow the type name, as in "float const &x". For a class held by
    // reference the first mark is already gone here, so only a second one, as in "ZM3dEntity** x",
    // sets the reference flag.
    p = SkipConst(p);
    if (*p == '&' || *p == '*') {
        // "char *" becomes str and a marked void becomes ptr, both plain values without a
        // qualifier. Anything else keeps its name and becomes a reference, so "char &c" is a char
        // reference.
        if (typeName == "char" && *p == '*')
            typeName = "str";
        else if (typeName == "void")
            typeName = "ptr";
        else
            oFlags |= ZSL_QUAL_REFERENCE;
        p = SkipSpace(p + 1);
    }
    while (IsParameterNameChar(*p))
        ++p;
    p = SkipSpace(p);
    // Declarations have no arrays: an array parameter ("YxVector v[8]")
    // takes the address of its first element, which a script passes as it
    // passes a reference.
    if (*p == '[')
        oFlags |= ZSL_QUAL_REFERENCE;
    if (*p == '=') {
        std::string text = DefaultText(SkipSpace(p + 1));
        // "NODEFAULT" stands for no default at all. Callers that pass no iDefault, such as those
        // reading return types and members, do not get the flag either.
        if (iDefault && text != "NODEFAULT") {
            // The flag is set even if the text cannot be read as a default; the word then keeps
            // what the caller put there, which is 0 in BuildNativeFunction.
            ParseDefaultValue(XString(text.c_str()), *iDefault);
            oFlags |= ZSL_QUAL_HAS_DEFAULT;
        }
    }
    return Intern(typeName.c_str());
}

// Tries the fixed words first, then a quoted text, an enumeration value and last a number. Numeric
// defaults are stored as float bits whatever the parameter's type, so "int iCount = 5" stores
// 0x40A00000, the bits of 5.0f. Zero words need no conversion, since 0.0f has all bits clear.
void ZSLRegistry::ParseDefaultValue(const XString &iText, ZMDWORD &ioDefault) {
    static_assert(sizeof(const char *) == sizeof(ZMDWORD),
                  "a quoted default is stored as its text's address");
    const char *text = iText.CStr();
    static const char *const kZero[] = {"null", "NULL", "false", "FALSE"};
    for (const char *word : kZero)
        if (strcmp(text, word) == 0) {
            ioDefault = 0;
            return;
        }
    if (strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0) {
        ioDefault = FloatBits(1.0f);
        return;
    }
    if (text[0] == '"') {
        // Skips the opening quote that DefaultText kept. The stored word is an address, so the
        // text has to come from the string table and not from iText, which is a temporary of the
        // caller.
        ioDefault = reinterpret_cast<ZMDWORD>(m_Strings.InternText(text + 1));
        return;
    }
    if (ZSLConstant *value = FindEnumValue(text)) {
        // The stored word is read as a signed integer before it becomes a float: 3 gives
        // 0x40400000, and 0xFFFFFFFF gives the bits of -1.0f. Integers beyond 2 to the power 24
        // may be rounded.
        ioDefault = FloatBits(static_cast<float>(static_cast<int>(value->GetValue())));
        return;
    }
    float number;
    if (ZSLReadFloat(text, number))
        ioDefault = FloatBits(number);
}

// Both types are checked before the name is inserted, so a refused member leaves no empty entry
// behind. The offset comes from the caller, unlike in AddStructMember, which works it out.
BOOL ZSLRegistry::RegisterMember(const char *iClass, const char *iName, const char *iDeclaration,
                                 int iOffset) {
    ZSLType *type = FindType(iClass);
    if (type->GetId() == 0)
        return FALSE;
    ZMDWORD flags;
    ZSLType *memberType = FindType(ParseDeclaration(iDeclaration, flags, nullptr)->CStr());
    if (memberType->GetId() == 0)
        return FALSE;
    XString *name = Intern(iName);
    auto insertion = type->m_Members.Insert(name->CStr(), nullptr);
    if (!insertion.added)
        return FALSE;
    insertion.it->value = new ZSLMember(name, ZSLQualifiedType(memberType, flags), iOffset);
    // The same object is in both containers: the table finds it by name, the list keeps the order
    // of declaration.
    type->m_MemberList.PushBack(insertion.it->value);
    return TRUE;
}

// Compares the parameters pairwise and ignores the return type, so two functions that differ only
// in what they return count as the same overload.
BOOL ZSLRegistry::HasSameSignature(const ZSLFunction &iA, const ZSLFunction &iB) const {
    const XArray<ZSLQualifiedType *> &a = iA.GetParameters();
    const XArray<ZSLQualifiedType *> &b = iB.GetParameters();
    if (a.Size() != b.Size())
        return FALSE;
    for (int i = 0; i < a.Size(); ++i)
        if (!a[i]->Equals(*b[i]))
            return FALSE;
    return TRUE;
}

// Takes over iFunction in either case: the set keeps it, or it is deleted here. After FALSE the
// caller must not use the pointer again.
BOOL ZSLRegistry::AddOverload(ZSLOverloadSet *ioSet, ZSLFunction *iFunction) {
    for (int i = 0; i < ioSet->GetFunctions().Size(); ++i)
        if (HasSameSignature(*ioSet->GetFunctions()[i], *iFunction)) {
            delete iFunction;
            return FALSE;
        }
    ioSet->Add(iFunction);
    return TRUE;
}

ZSLOverloadSet *ZSLRegistry::GlobalOverloadSet(XString *iName) {
    auto insertion = m_Functions.Insert(iName->CStr(), nullptr);
    // Only the group that makes the set notes its name. A function that another group adds later
    // therefore goes when the first group's set is removed. Callers check the current group
    // beforehand, since it is used here unchecked.
    if (insertion.added) {
        insertion.it->value = new ZSLOverloadSet(iName);
        m_CurrentGroup->functionNames.PushBack(iName);
    }
    return insertion.it->value;
}

ZSLNativeFunction *ZSLRegistry::BuildNativeFunction(ZSLType *iReturn, ZMDWORD iFlags, const void *iCode,
                                                    ZMDWORD iCallWord, int iArgumentCount,
                                                    const char *const *iArguments) {
    static_assert(sizeof(void (*)()) == sizeof(ZMDWORD), "code word 1 holds a function's address");
    // iCode points to a variable that holds the function pointer, so one word is read through it
    // to get the address itself. A null iCode gives code word 0.
    ZMDWORD code = iCode ? *static_cast<const ZMDWORD *>(iCode) : 0;
    ZSLNativeFunction *function = new ZSLNativeFunction(ZSLQualifiedType(iReturn, iFlags), code, iCallWord);
    for (int i = 0; i < iArgumentCount; ++i) {
        ZMDWORD flags;
        // Starts at 0 for each parameter, so no default carries over from the one before.
        ZMDWORD value = 0;
        XString *typeName = ParseDeclaration(iArguments ? iArguments[i] : nullptr, flags, &value);
        function->AddParameter(ZSLQualifiedType(FindType(typeName->CStr()), flags, value));
    }
    return function;
}

BOOL ZSLRegistry::RegisterFunctionList(const char *iName, const void *iCode, ZMDWORD iCallWord,
                                       int iArgumentCount, const char *iReturn,
                                       const char *const *iArguments) {
    if (!m_CurrentGroup)
        return FALSE;
    // The set exists before the function is compared with it. A name used for the first time
    // starts with an empty set, so its first function cannot be refused as a duplicate.
    ZSLOverloadSet *set = GlobalOverloadSet(Intern(iName));
    ZMDWORD flags;
    ZSLType *returnType = FindType(ParseDeclaration(iReturn, flags, nullptr)->CStr());
    return AddOverload(set,
                       BuildNativeFunction(returnType, flags, iCode, iCallWord, iArgumentCount, iArguments));
}

BOOL ZSLRegistry::RegisterMethodList(const char *iClass, const char *iName, BOOL iStatic, const void *iCode,
                                     ZMDWORD iCallWord, int iArgumentCount, const char *iReturn,
                                     const char *const *iArguments) {
    // Class and return type are checked before the overload set is made, so an unknown name leaves
    // the class unchanged.
    ZSLType *type = FindType(iClass);
    if (type->GetId() == 0)
        return FALSE;
    ZMDWORD flags;
    ZSLType *returnType = FindType(ParseDeclaration(iReturn, flags, nullptr)->CStr());
    if (returnType->GetId() == 0)
        return FALSE;
    XString *name = Intern(iName);
    // Static and other methods have separate tables, so the same name and parameter list may occur
    // once in each. The set belongs to the type and is not noted in a group, so no current group
    // is needed.
    auto insertion = (iStatic ? type->m_StaticMethods : type->m_Methods).Insert(name->CStr(), nullptr);
    if (insertion.added)
        insertion.it->value = new ZSLOverloadSet(name);
    return AddOverload(insertion.it->value,
                       BuildNativeFunction(returnType, flags, iCode, iCallWord, iArgumentCount, iArguments));
}

// A constructor or destructor is stored as a global function under iName; on the type itself only
// the flag records that it has one.
BOOL ZSLRegistry::RegisterSpecialFunction(const char *iType, ZMDWORD iFlag, const char *iName,
                                          const void *iCode, ZMDWORD iCallWord, int iArgumentCount,
                                          const char *iReturn, const char *const *iArguments) {
    ZSLType *type = FindType(iType);
    if (type->GetId() == 0)
        return FALSE;
    type->m_Flags |= iFlag;
    return RegisterFunctionList(iName, iCode, iCallWord, iArgumentCount, iReturn, iArguments);
}

BOOL ZSLRegistry::RegisterConstructorList(const char *iType, const char *iName, const void *iCode,
                                          ZMDWORD iCallWord, int iArgumentCount, const char *iReturn,
                                          const char *const *iArguments) {
    return RegisterSpecialFunction(iType, ZSL_TYPE_HAS_CONSTRUCTOR, iName, iCode, iCallWord, iArgumentCount,
                                   iReturn, iArguments);
}

BOOL ZSLRegistry::RegisterDestructorList(const char *iType, const char *iName, const void *iCode,
                                         ZMDWORD iCallWord, int iArgumentCount, const char *iReturn,
                                         const char *const *iArguments) {
    return RegisterSpecialFunction(iType, ZSL_TYPE_HAS_DESTRUCTOR, iName, iCode, iCallWord, iArgumentCount,
                                   iReturn, iArguments);
}

// Gathers the variable arguments into an array and passes it to the list form; the other variadic
// forms below do the same. The vector has to live until that call returns, because the list form
// reads the texts through its data pointer.
BOOL ZSLRegistry::RegisterFunction(const char *iName, const void *iCode, ZMDWORD iCallWord,
                                   int iArgumentCount, const char *iReturn, ...) {
    va_list arguments;
    va_start(arguments, iReturn);
    std::vector<const char *> texts = ZSLCollectTexts(iArgumentCount, arguments);
    va_end(arguments);
    return RegisterFunctionList(iName, iCode, iCallWord, iArgumentCount, iReturn, texts.data());
}

BOOL ZSLRegistry::RegisterMethod(const char *iClass, const char *iName, BOOL iStatic, const void *iCode,
                                 ZMDWORD iCallWord, int iArgumentCount, const char *iReturn, ...) {
    va_list arguments;
    va_start(arguments, iReturn);
    std::vector<const char *> texts = ZSLCollectTexts(iArgumentCount, arguments);
    va_end(arguments);
    return RegisterMethodList(iClass, iName, iStatic, iCode, iCallWord, iArgumentCount, iReturn,
                              texts.data());
}

BOOL ZSLRegistry::RegisterConstructor(const char *iType, const char *iName, const void *iCode,
                                      ZMDWORD iCallWord, int iArgumentCount, const char *iReturn, ...) {
    va_list arguments;
    va_start(arguments, iReturn);
    std::vector<const char *> texts = ZSLCollectTexts(iArgumentCount, arguments);
    va_end(arguments);
    return RegisterConstructorList(iType, iName, iCode, iCallWord, iArgumentCount, iReturn, texts.data());
}

BOOL ZSLRegistry::RegisterDestructor(const char *iType, const char *iName, const void *iCode,
                                     ZMDWORD iCallWord, int iArgumentCount, const char *iReturn, ...) {
    va_list arguments;
    va_start(arguments, iReturn);
    std::vector<const char *> texts = ZSLCollectTexts(iArgumentCount, arguments);
    va_end(arguments);
    return RegisterDestructorList(iType, iName, iCode, iCallWord, iArgumentCount, iReturn, texts.data());
}

ZSLType *ZSLRegistry::RegisterStruct(const XString &iName) {
    XString *name = Intern(iName);
    if (!ReserveTypeName(name))
        return nullptr;
    // A structure starts with size 0 and without ZSL_TYPE_NEEDS_CONSTRUCTION; AddStructMember
    // raises both as members arrive. A refused name gives a null pointer here, not the null type
    // that RegisterType returns.
    ZSLType *type =
        new ZSLType(name, m_NextTypeId++, 0, ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_VALUE | ZSL_TYPE_STRUCT);
    *m_Types.FindPtr(name->CStr()) = type;
    m_CurrentGroup->typeNames.PushBack(name);
    return type;
}

BOOL ZSLRegistry::AddStructMember(const XString &iStruct, const XString &iName,
                                  const ZSLQualifiedType &iType) {
    ZSLType **found = m_Types.FindPtr(iStruct.CStr());
    // A structure cannot contain itself by its own type. The test compares ids, so a typedef of
    // the structure, which shares its id, is refused too.
    if (!found || !iType.type || iType.type->GetId() == (*found)->GetId())
        return FALSE;
    ZSLType *structure = *found;
    XString *name = Intern(iName);
    auto insertion = structure->m_Members.Insert(name->CStr(), nullptr);
    if (!insertion.added)
        return FALSE;
    // The size so far is the new member's offset, so the member must be made before the size
    // grows. Three members with a value size of 4 land at offsets 0, 4 and 8 and leave a size of
    // 12. No padding is added between them.
    insertion.it->value = new ZSLMember(name, iType, structure->m_Size);
    structure->m_MemberList.PushBack(insertion.it->value);
    structure->m_Size += iType.GetValueSize();
    ZSLType *member = iType.type;
    // A structure inherits the needs of its members, with constructor and destructor tracked
    // separately. The flag tests carry them up through nested structures, whose flags were set
    // here by their own members. This looks at the member's type as it is now, so its constructor
    // and destructor should be registered before the member is added.
    if (member->GetFlags() & ZSL_TYPE_NEEDS_CONSTRUCTION) {
        structure->m_Flags |= ZSL_TYPE_NEEDS_CONSTRUCTION;
        if (FindConstructor(member, TRUE) || (member->GetFlags() & ZSL_TYPE_HAS_CONSTRUCTOR))
            structure->m_Flags |= ZSL_TYPE_HAS_CONSTRUCTOR;
        if (FindConstructor(member, FALSE) || (member->GetFlags() & ZSL_TYPE_HAS_DESTRUCTOR))
            structure->m_Flags |= ZSL_TYPE_HAS_DESTRUCTOR;
    }
    return TRUE;
}

ZSLFunction *ZSLRegistry::RegisterScriptFunction(const XString &iName,
                                                 const XClassArray<ZSLQualifiedType> &iTypes) {
    if (!m_CurrentGroup || iTypes.Size() == 0)
        return nullptr;
    ZSLOverloadSet *set = GlobalOverloadSet(Intern(iName));
    // Element 0 is the return type and parameters begin at 1, so three types describe a function
    // with two parameters.
    ZSLScriptFunction *function = new ZSLScriptFunction(iTypes[0], m_CurrentGroup->id);
    for (int i = 1; i < iTypes.Size(); ++i)
        function->AddParameter(iTypes[i]);
    // AddOverload has already deleted the function when it refuses it, so there is nothing to free
    // here.
    if (!AddOverload(set, function))
        return nullptr;
    // The group's list is made with its first function. It only refers to functions that the
    // overload sets hold, and its order gives the indices GetScriptFunction takes.
    XArray<ZSLFunction *> *&list = *m_ScriptFunctions[m_CurrentGroup->id];
    if (!list)
        list = new XArray<ZSLFunction *>();
    list->PushBack(function);
    return function;
}

// Indices follow the order of registration within the group, and a refused duplicate takes up
// none. Callers must expect null even for an index inside the list.
ZSLFunction *ZSLRegistry::GetScriptFunction(int iGroup, int iIndex) const {
    XArray<ZSLFunction *> *const *list = m_ScriptFunctions.FindPtr(iGroup);
    if (!list || iIndex < 0 || iIndex >= (*list)->Size())
        return nullptr;
    return (**list)[iIndex];
}
