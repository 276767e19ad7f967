/*
 * Works out how much room a qualified type takes, compares types and their uses, and frees what
 * the records own. Element count feeds byte size, which feeds word count, so a change to one of
 * them moves the next.
 */
#include "script/compiler/ZSLType.h"

#include "script/compiler/ZSLRegistry_internal.h"

int ZSLQualifiedType::GetElementCount() const {
    int count = 1;
    for (int i = 0; i < dimensions.Size(); ++i)
        count *= dimensions[i];
    return count;
}

int ZSLQualifiedType::GetValueSize() const {
    // A by-reference type counts as one 4-byte address per element, whatever its own size.
    int size = (type->GetFlags() & ZSL_TYPE_BY_REFERENCE) ? 4 : type->GetSize();
    return size * GetElementCount();
}

int ZSLQualifiedType::GetWordCount() const {
    int words = (GetValueSize() + 3) / 4;
    // Value and struct types take one word beyond the rounded size: 8 bytes give (8 + 3) / 4 = 2,
    // plus 1 = 3.
    return (type->GetFlags() & (ZSL_TYPE_VALUE | ZSL_TYPE_STRUCT)) ? words + 1 : words;
}

BOOL ZSLQualifiedType::Equals(const ZSLQualifiedType &iOther) const {
    // The extra word is not compared: equal flags with different defaults still match.
    if (flags != iOther.flags || type->GetId() != iOther.type->GetId() ||
        dimensions.Size() != iOther.dimensions.Size())
        return FALSE;
    for (int i = 0; i < dimensions.Size(); ++i)
        if (dimensions[i] != iOther.dimensions[i])
            return FALSE;
    return TRUE;
}

const XString *ZSLQualifiedType::GetCanonicalName() const {
    return type->GetCanonicalName();
}

int ZSLQualifiedType::GetSize() const {
    return type->GetSize();
}

ZSLType::ZSLType(XString *iName, int iId, int iSize, ZMDWORD iFlags)
    : m_Name(iName), m_Id(iId), m_Size(iSize), m_Flags(iFlags) {
    m_Conversions.Set(iId);
}

ZSLType::~ZSLType() {
    ZSLDeleteValues(m_Members);
    ZSLDeleteValues(m_Methods);
    ZSLDeleteValues(m_StaticMethods);
}

int ZSLType::ConversionTo(const ZSLType &iTarget) const {
    // Tested first, so that id 1 against itself gives 1, not 2.
    if (m_Id == iTarget.m_Id)
        return 1;
    // Id 1 ("ptr") is the universal reference type.
    if (m_Id == 1 || iTarget.m_Id == 1 || m_Conversions.IsSet(iTarget.m_Id))
        return 2;
    return 0;
}

const XString *ZSLType::GetCanonicalName() const {
    const ZSLType *type = this;
    while (type->m_Alias)
        type = type->m_Alias;
    return type->m_Name;
}

ZSLFunction::~ZSLFunction() {
    for (int i = 0; i < m_Parameters.Size(); ++i)
        delete m_Parameters[i];
}

ZSLOverloadSet::~ZSLOverloadSet() {
    for (int i = 0; i < m_Functions.Size(); ++i)
        delete m_Functions[i];
}
