/*
 * Holds the registry's tables for types, constants and enumeration values. Interned names are the
 * keys, and a lookup that finds no type yields the shared null type, whose id is 0, so callers
 * test the id instead of a pointer. New types, typedefs and enumeration values are also noted in
 * the current group, so a group must be open before they can be registered. The constructor
 * depends on that order: first a group, then the built-in types, then the constants that use those
 * types. Conversions are sets of type ids, copied at registration time, which makes the order of
 * registrations matter.
 */
#include "script/compiler/ZSLRegistry.h"

#include "script/compiler/ZSLRegistry_internal.h"

#include <cstdarg>

// The arrays own their objects. They are emptied after the deletes, so the Clear in the destructor
// finds nothing to delete a second time.
void ZSLRetainedDeclarations::Clear() {
    for (int i = 0; i < types.Size(); ++i)
        delete types[i];
    for (int i = 0; i < values.Size(); ++i)
        delete values[i];
    types.Resize(0);
    values.Resize(0);
}

ZSLRegistry::ZSLRegistry(ZSLStringTable &iStrings)
    : m_Strings(iStrings), m_NullType(iStrings.Intern("???"), 0, 0, 0) {
    BeginGroup(AUTOMATIC_GROUP);
    RegisterBuiltInTypes();
    RegisterBuiltInConstants();
}

// Types go last because functions, constants and enumeration values point to them. The native-name
// tables are left out: their types are also entries of m_Types, and their names belong to the
// string table.
ZSLRegistry::~ZSLRegistry() {
    ZSLDeleteValues(m_ScriptFunctions);
    ZSLDeleteValues(m_Groups);
    ZSLDeleteValues(m_Functions);
    ZSLDeleteValues(m_EnumValues);
    ZSLDeleteValues(m_Constants);
    ZSLDeleteValues(m_Retained);
    ZSLDeleteValues(m_Types);
}

void ZSLRegistry::RegisterBuiltInTypes() {
    // The position of a name is its index in m_BuiltIn, so this order must agree with the
    // ZSLBuiltIn constants. Ids start at 1, which gives "ptr" id 1 and "str" id 8. Each type
    // except void takes a full 4-byte word, char and short included.
    static const char *const kNames[] = {"ptr", "void", "bool", "char", "short", "int", "float", "str"};
    for (int i = 0; i < 8; ++i)
        m_BuiltIn[i] = RegisterType(kNames[i], i == kVoid ? 1 : 4, nullptr, 0);
    // Every arithmetic type converts implicitly to every other.
    static const ZSLBuiltIn kArithmetic[] = {kBool, kChar, kInt, kShort, kFloat};
    // Five types get the other four as bases, 20 calls in all. AddBaseType looks the base up by
    // name, so all eight names have to be registered first.
    for (ZSLBuiltIn type : kArithmetic)
        for (ZSLBuiltIn base : kArithmetic)
            if (base != type)
                AddBaseType(m_BuiltIn[type], m_BuiltIn[base]->GetName()->CStr());
    // Comes after the conversions are filled in, because a typedef copies its target's set as it
    // stands at that moment.
    RegisterTypedef("BOOL", "bool", nullptr);
    // "short" stays its own type but is written as "int".
    m_BuiltIn[kShort]->m_Alias = m_BuiltIn[kInt];
}

void ZSLRegistry::RegisterBuiltInConstants() {
    struct Constant {
        const char *name;
        ZSLBuiltIn type;
        ZMDWORD value;
    };
    // Values are raw 32-bit words, so floats appear as IEEE bit patterns. 0x7F7FFFFF is the
    // largest finite float, 0xFF7FFFFF its negative (not the smallest positive value), and
    // 0x34000000 is 2 to the power -23.
    static const Constant kConstants[] = {
        {"pi", kFloat, 0x40490FDB},       {"e", kFloat, 0x402DF854},       {"maxfloat", kFloat, 0x7F7FFFFF},
        {"minfloat", kFloat, 0xFF7FFFFF}, {"epsilon", kFloat, 0x34000000}, {"maxint", kInt, 2147483647u},
        {"minint", kInt, 0x80000000u},
    };
    for (const Constant &c : kConstants)
        RegisterConstant(c.name, m_BuiltIn[c.type], c.value);
}

// Automatic ids count down from FIRST_GROUP: the constructor takes 2147483647 and the next
// automatic call 2147483646. An id already in use gives FALSE and leaves the current group as it
// was.
BOOL ZSLRegistry::BeginGroup(int iId) {
    int id = iId == AUTOMATIC_GROUP ? m_NextGroupId-- : iId;
    auto insertion = m_Groups.Insert(id, nullptr);
    if (!insertion.added)
        return FALSE;
    insertion.it->value = new ZSLDeclarationGroup(id);
    m_CurrentGroup = insertion.it->value;
    return TRUE;
}

// After an unknown id the current group is null, and type, typedef and enumeration registrations
// are refused until another group is begun or selected.
BOOL ZSLRegistry::SelectGroup(int iId) {
    ZSLDeclarationGroup **group = m_Groups.FindPtr(iId);
    m_CurrentGroup = group ? *group : nullptr;
    return group != nullptr;
}

ZSLType *ZSLRegistry::GetType(const char *iName) const {
    ZSLType **type = m_Types.FindPtr(iName ? iName : "");
    return type ? *type : const_cast<ZSLType *>(&m_NullType);
}

ZSLType *ZSLRegistry::FindType(const char *iName) const {
    const char *name = iName ? iName : "";
    // Script names are tried first, so a native name that equals some type's script name yields
    // the script-named type.
    if (ZSLType **type = m_Types.FindPtr(name))
        return *type;
    if (ZSLType **type = m_NativeTypes.FindPtr(name))
        return *type;
    return const_cast<ZSLType *>(&m_NullType);
}

// Names go into the current group: registering needs one (the registry opens
// the first at construction; after the current group's removal the caller
// begins or selects another).
BOOL ZSLRegistry::ReserveTypeName(XString *iEntryName) {
    if (!m_CurrentGroup)
        return FALSE;
    // Only claims the name: the entry holds null until the caller stores its type there.
    return m_Types.Insert(iEntryName->CStr(), nullptr).added;
}

void ZSLRegistry::NoteNativeName(ZSLType *iType, const char *iNativeName, XString *iScriptName) {
    XString *native = Intern(iNativeName);
    // The first type noted under a native name keeps it, while the script name's entry in
    // m_NativeNames is overwritten.
    m_NativeTypes.Insert(native->CStr(), iType);
    m_NativeNames.InsertOrAssign(iScriptName->CStr(), native);
    m_CurrentGroup->nativeNames.PushBack(native);
}

ZSLType *ZSLRegistry::RegisterType(const char *iName, int iSize, const char *iScriptName, ZMDWORD iFlags) {
    XString *entry = Intern(iScriptName ? iScriptName : iName);
    if (!ReserveTypeName(entry))
        return &m_NullType;
    if (iFlags & (ZSL_TYPE_BY_REFERENCE | ZSL_TYPE_VALUE))
        iFlags |= ZSL_TYPE_HAS_MEMBERS | ZSL_TYPE_NEEDS_CONSTRUCTION;
    ZSLType *type = new ZSLType(entry, m_NextTypeId++, iSize, iFlags);
    // Objects held by reference convert to bool. The null test covers types registered before bool
    // itself exists.
    if ((iFlags & ZSL_TYPE_BY_REFERENCE) && m_BuiltIn[kBool])
        type->m_Conversions.Set(m_BuiltIn[kBool]->GetId());
    *m_Types.FindPtr(entry->CStr()) = type;
    if (iScriptName)
        NoteNativeName(type, iName, entry);
    m_CurrentGroup->typeNames.PushBack(entry);
    return type;
}

BOOL ZSLRegistry::RegisterTypedef(const char *iName, const char *iTarget, const char *iScriptName) {
    XString *entry = Intern(iScriptName ? iScriptName : iName);
    if (!ReserveTypeName(entry))
        return FALSE;
    ZSLType *target = FindType(iTarget);
    // The typedef is a separate object with the target's id, so code that compares ids sees both
    // names as one type.
    ZSLType *type = new ZSLType(entry, target->GetId(), target->GetSize(), target->GetFlags());
    // A second name converts as the type it names.
    type->m_Conversions = target->m_Conversions;
    if (!iScriptName)
        type->m_Alias = target;
    *m_Types.FindPtr(entry->CStr()) = type;
    if (iScriptName)
        NoteNativeName(type, iName, entry);
    m_CurrentGroup->typeNames.PushBack(entry);
    return TRUE;
}

BOOL ZSLRegistry::AddBaseType(ZSLType *ioType, const char *iBase) {
    ZSLType *base = FindType(iBase);
    if (base->GetId() == 0)
        return FALSE;
    // A snapshot: bases given to the base later do not reach this type.
    ioType->m_Conversions.Or(base->m_Conversions);
    ioType->m_Bases.PushBack(base);
    return TRUE;
}

BOOL ZSLRegistry::AddBaseTypes(const char *iType, ...) {
    ZSLType *type = FindType(iType);
    if (type->GetId() == 0)
        return FALSE;
    va_list bases;
    va_start(bases, iType);
    BOOL result = TRUE;
    while (const char *base = va_arg(bases, const char *))
        if (!AddBaseType(type, base)) {
            // Leaves by break rather than return so that va_end still runs.
            result = FALSE;
            break;
        }
    va_end(bases);
    return result;
}

// Needs no current group: constants are not noted in any group.
BOOL ZSLRegistry::RegisterConstant(const char *iName, ZSLType *iType, ZMDWORD iValue) {
    XString *name = Intern(iName);
    auto insertion = m_Constants.Insert(name->CStr(), nullptr);
    if (!insertion.added)
        return FALSE;
    insertion.it->value = new ZSLConstant(iType, iValue);
    return TRUE;
}

ZSLConstant *ZSLRegistry::FindConstant(const char *iName) const {
    ZSLConstant **constant = m_Constants.FindPtr(iName ? iName : "");
    return constant ? *constant : nullptr;
}

BOOL ZSLRegistry::RegisterEnum(const char *iName) {
    if (m_Types.FindPtr(iName ? iName : ""))
        return FALSE;
    ZSLType *integer = m_BuiltIn[kInt];
    ZSLType *type = RegisterType(iName, integer->GetSize(), nullptr, integer->GetFlags() | ZSL_TYPE_ENUM);
    // RegisterType may still refuse, for instance without a current group. Going on would set
    // conversion bits on the shared null type.
    if (type->GetId() == 0)
        return FALSE;
    // Values convert both ways.
    type->m_Conversions.Set(integer->GetId());
    // Only the two ids are exchanged. Types that copied int's set earlier, such as float, do not
    // gain the new enumeration.
    integer->m_Conversions.Set(type->GetId());
    return TRUE;
}

BOOL ZSLRegistry::RegisterEnumValue(const char *iEnum, const char *iName, ZMDWORD iValue) {
    ZSLType *type = GetType(iEnum);
    if (!m_CurrentGroup || type->GetId() == 0 || !(type->GetFlags() & ZSL_TYPE_ENUM))
        return FALSE;
    XString *name = Intern(iName);
    // Values are keyed by their own name alone, so two enumerations cannot both have a value of
    // the same name.
    auto insertion = m_EnumValues.Insert(name->CStr(), nullptr);
    if (!insertion.added)
        return FALSE;
    insertion.it->value = new ZSLConstant(type, iValue);
    m_CurrentGroup->enumValueNames.PushBack(name);
    return TRUE;
}

ZSLConstant *ZSLRegistry::FindEnumValue(const char *iName) const {
    ZSLConstant **value = m_EnumValues.FindPtr(iName ? iName : "");
    return value ? *value : nullptr;
}
