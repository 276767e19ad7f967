#pragma once
// The records of the declaration registry: types, their uses in declarations
// (qualified types), named constants, members, functions and overload sets.
// Names are interned strings of the script system's string table: the
// records keep them and never free them.

#include "foundation/containers/XArray.h"
#include "foundation/containers/XBitArray.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XHashTable.h"
#include "foundation/containers/XString.h"

// Code words hold addresses of native code, programs and texts in 32 bits.
static_assert(sizeof(void *) == 4, "the script system keeps addresses in 32-bit words");

class ZSLType;
class ZSLMember;
class ZSLOverloadSet;

// Type flags.
constexpr ZMDWORD ZSL_TYPE_HAS_MEMBERS = 0x01;
constexpr ZMDWORD ZSL_TYPE_BY_REFERENCE = 0x02;
constexpr ZMDWORD ZSL_TYPE_VALUE = 0x04;
constexpr ZMDWORD ZSL_TYPE_STRUCT = 0x08;
constexpr ZMDWORD ZSL_TYPE_HAS_CONSTRUCTOR = 0x10;
constexpr ZMDWORD ZSL_TYPE_HAS_DESTRUCTOR = 0x20;
constexpr ZMDWORD ZSL_TYPE_NEEDS_CONSTRUCTION = 0x40;
constexpr ZMDWORD ZSL_TYPE_ENUM = 0x80;
constexpr ZMDWORD ZSL_TYPE_ENGINE_OBJECT = 0x1000000;
constexpr ZMDWORD ZSL_TYPE_OBJECT_ARRAY = 0x2000000;

// Qualifier flags of a qualified type.
constexpr ZMDWORD ZSL_QUAL_REFERENCE = 0x1;
constexpr ZMDWORD ZSL_QUAL_HAS_DEFAULT = 0x2;
constexpr ZMDWORD ZSL_QUAL_ARRAY = 0x4;

// The use of a type in a declaration, a parameter, a member or an expression.
struct ZSLQualifiedType {
    ZSLType *type = nullptr;
    ZMDWORD flags = 0;
    // One count per dimension, empty for a scalar.
    XArray<int> dimensions;
    // A parameter's default value; other users give it their own meaning.
    ZMDWORD extra = 0;

    ZSLQualifiedType() = default;
    ZSLQualifiedType(ZSLType *iType, ZMDWORD iFlags, ZMDWORD iExtra = 0)
        : type(iType), flags(iFlags), extra(iExtra) {}

    int GetValueSize() const;
    int GetElementCount() const;
    int GetWordCount() const;
    BOOL Equals(const ZSLQualifiedType &iOther) const;
    const XString *GetCanonicalName() const;
    int GetSize() const;
};

class ZSLConstant {
public:
    ZSLConstant(ZSLType *iType, ZMDWORD iValue) : m_Type(iType), m_Value(iValue) {}
    ZSLType *GetType() const { return m_Type; }
    // An integer, or the bits of a float for a float constant.
    ZMDWORD GetValue() const { return m_Value; }

private:
    ZSLType *m_Type;
    ZMDWORD m_Value;
};

typedef XHashTable<const char *, ZSLMember *> ZSLMemberTable;
typedef XHashTable<const char *, ZSLOverloadSet *> ZSLOverloadTable;

class ZSLType {
public:
    ZSLType(XString *iName, int iId, int iSize, ZMDWORD iFlags);
    // Deletes the members and the method sets; the base types stay.
    virtual ~ZSLType();
    ZSLType(const ZSLType &) = delete;
    ZSLType &operator=(const ZSLType &) = delete;

    const XString *GetName() const { return m_Name; }
    int GetId() const { return m_Id; }
    int GetSize() const { return m_Size; }
    ZMDWORD GetFlags() const { return m_Flags; }
    const XArray<ZSLType *> &GetBaseTypes() const { return m_Bases; }
    const XArray<ZSLMember *> &GetMembers() const { return m_MemberList; }
    const ZSLType *GetAlias() const { return m_Alias; }

    BOOL IsSameType(const ZSLType &iOther) const { return m_Id == iOther.m_Id; }
    BOOL IsNotSameType(const ZSLType &iOther) const { return !IsSameType(iOther); }
    // 0: no implicit conversion, 1: the same type, 2: converts implicitly.
    int ConversionTo(const ZSLType &iTarget) const;
    const XString *GetCanonicalName() const;
    int GetWordCount() const { return (m_Size + 3) / 4; }

private:
    friend class ZSLRegistry;

    XString *m_Name;
    int m_Id;
    int m_Size;
    // Its own id and the ids of the types it converts to implicitly.
    XBitArray m_Conversions;
    XArray<ZSLType *> m_Bases;
    ZSLType *m_Alias = nullptr;
    ZMDWORD m_Flags;
    ZSLMemberTable m_Members;
    XArray<ZSLMember *> m_MemberList;
    ZSLOverloadTable m_Methods;
    ZSLOverloadTable m_StaticMethods;
};

class ZSLMember {
public:
    ZSLMember(XString *iName, const ZSLQualifiedType &iType, int iOffset)
        : m_Name(iName), m_Type(iType), m_Offset(iOffset) {}
    const XString *GetName() const { return m_Name; }
    const ZSLQualifiedType &GetType() const { return m_Type; }
    // Bytes from the start of a value of the type that holds it.
    int GetOffset() const { return m_Offset; }

private:
    XString *m_Name;
    ZSLQualifiedType m_Type;
    int m_Offset;
};

class ZSLFunction {
public:
    explicit ZSLFunction(const ZSLQualifiedType &iReturnType) : m_ReturnType(iReturnType) {}
    virtual ~ZSLFunction();
    ZSLFunction(const ZSLFunction &) = delete;
    ZSLFunction &operator=(const ZSLFunction &) = delete;
    virtual BOOL IsScriptFunction() const = 0;

    const ZSLQualifiedType &GetReturnType() const { return m_ReturnType; }
    const XArray<ZSLQualifiedType *> &GetParameters() const { return m_Parameters; }
    // Owned by the function.
    void AddParameter(const ZSLQualifiedType &iParameter) {
        m_Parameters.PushBack(new ZSLQualifiedType(iParameter));
    }
    ZMDWORD &CodeWord1() { return m_CodeWord1; }
    ZMDWORD GetCodeWord2() const { return m_CodeWord2; }

protected:
    ZSLQualifiedType m_ReturnType;
    XArray<ZSLQualifiedType *> m_Parameters;
    ZMDWORD m_CodeWord1 = 0;
    ZMDWORD m_CodeWord2 = 0;
};

// Word 1: the native code's address; word 2: the binding's call word.
class ZSLNativeFunction : public ZSLFunction {
public:
    ZSLNativeFunction(const ZSLQualifiedType &iReturnType, ZMDWORD iCode, ZMDWORD iCallWord)
        : ZSLFunction(iReturnType) {
        m_CodeWord1 = iCode;
        m_CodeWord2 = iCallWord;
    }
    BOOL IsScriptFunction() const override { return FALSE; }
};

// Word 1: the program holding the code; word 2: the code's address. Both
// null until the compiler sets them.
class ZSLScriptFunction : public ZSLFunction {
public:
    ZSLScriptFunction(const ZSLQualifiedType &iReturnType, int iGroup)
        : ZSLFunction(iReturnType), m_Group(iGroup) {}
    BOOL IsScriptFunction() const override { return TRUE; }
    void SetCode(void *iProgram, void *iCode) {
        m_CodeWord1 = reinterpret_cast<ZMDWORD>(iProgram);
        m_CodeWord2 = reinterpret_cast<ZMDWORD>(iCode);
    }
    void GetCode(void *&oProgram, void *&oCode) const {
        oProgram = reinterpret_cast<void *>(m_CodeWord1);
        oCode = reinterpret_cast<void *>(m_CodeWord2);
    }
    // The group under whose id it is listed.
    int GetGroup() const { return m_Group; }

private:
    int m_Group;
};

class ZSLOverloadSet {
public:
    explicit ZSLOverloadSet(XString *iName) : m_Name(iName) {}
    // Deletes its functions.
    virtual ~ZSLOverloadSet();
    ZSLOverloadSet(const ZSLOverloadSet &) = delete;
    ZSLOverloadSet &operator=(const ZSLOverloadSet &) = delete;

    const XString *GetName() const { return m_Name; }
    const XArray<ZSLFunction *> &GetFunctions() const { return m_Functions; }
    void Add(ZSLFunction *iFunction) { m_Functions.PushBack(iFunction); }

private:
    XString *m_Name;
    XArray<ZSLFunction *> m_Functions;
};
