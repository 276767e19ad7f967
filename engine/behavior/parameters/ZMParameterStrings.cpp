/*
 * Converts parameter values to text and back, one function per type. Most of them are CodecString
 * with a different codec; names, enums, flags and structures have their own code because they need
 * the context, the manager or their members. The iWrite argument selects the direction and also
 * the meaning of the result: a ZMERROR when parsing, a length with terminator when formatting. No
 * buffer size is passed, so a caller formats once with a null text to learn the length and then
 * again into a buffer of that size. Parsed values are stored through SetValue, or through
 * SetStringValue for the members of a structure.
 */
#include "engine/behavior/parameters/ZMParameterStrings.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/behavior/parameters/ZMParameterTypeFunctions.h"
#include "engine/behavior/parameters/ZMStructHelper.h"
#include "engine/behavior/parameters/ZMTextFormat.h"
#include "engine/behavior/parameters/ZMValueText.h"
#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessageManager.h"
#include "engine/core/ZMObjectArrays.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The text, whole, into the caller's buffer (when given); its length plus one.
int Emit(const char *iText, int iLength, char *oText) {
    // The buffer must hold iLength + 1 bytes: "abc" writes four and returns 4. The source needs no
    // terminator, as its length is given.
    if (oText) {
        memcpy(oText, iText, iLength);
        oText[iLength] = 0;
    }
    return iLength + 1;
}

int Emit(const XString &iText, char *oText) {
    return Emit(iText.CStr(), iText.Length(), oText);
}

// The value's bytes, as many as both hold, over a default value.
template <class T> T ReadValue(ZMParameter *iParameter) {
    T value{};
    const void *data = iParameter->GetReadDataPtr(FALSE);
    // A 4-byte value read as a 12-byte type fills the first four bytes and leaves the rest at the
    // default. T has to be a type that can be filled by copying bytes.
    int size = std::min<int>(sizeof(T), iParameter->GetDataSize());
    if (data && size > 0)
        memcpy(static_cast<void *>(&value), data, size);
    return value;
}

template <class Codec> int CodecString(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    typedef typename Codec::Value Value;
    if (!iWrite)
        return Codec::Format(ReadValue<Value>(iParameter), ioText);
    // A null text is no request to parse: it succeeds and changes nothing.
    if (!ioText)
        return ZMERR_OK;
    // Parsing goes into a local, so a text that fails leaves the parameter untouched.
    Value value{};
    if (!Codec::Parse(ioText, value))
        return ZMERR_INVALIDPARAMETER;
    return iParameter->SetValue(&value, sizeof(value));
}

ZMParameterManager *ManagerOf(ZMParameter *iParameter) {
    return ZMGetParameterManager(iParameter->GetContext());
}

ZMERROR SetInt(ZMParameter *iParameter, int iValue) {
    return iParameter->SetValue(&iValue, sizeof(iValue));
}

} // namespace

// Also the fallback for enums and flags whose descriptor is not found, and for enum texts that
// match no name.
int ZMIntStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMIntText>(iParameter, ioText, iWrite);
}

int ZMFloatStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMFloatText>(iParameter, ioText, iWrite);
}

int ZMAngleStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMAngleText>(iParameter, ioText, iWrite);
}

int ZMPercentageStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMPercentageText>(iParameter, ioText, iWrite);
}

int ZMTimeStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMTimeText>(iParameter, ioText, iWrite);
}

int ZMSliderStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMSliderText>(iParameter, ioText, iWrite);
}

int ZMBoolStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMBoolText>(iParameter, ioText, iWrite);
}

int ZMVectorStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMVectorText>(iParameter, ioText, iWrite);
}

int ZMEulerStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMEulerText>(iParameter, ioText, iWrite);
}

int ZMVector4StringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMVector4Text>(iParameter, ioText, iWrite);
}

int ZMVector2StringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMVector2Text>(iParameter, ioText, iWrite);
}

int ZMRectStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMRectText>(iParameter, ioText, iWrite);
}

int ZMBoxStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMBoxText>(iParameter, ioText, iWrite);
}

int ZMMatrixStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMMatrixText>(iParameter, ioText, iWrite);
}

int ZMColorStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    return CodecString<ZMColorText>(iParameter, ioText, iWrite);
}

// The stored text stops at its terminator or at the end of the value,
// whichever comes first.
int ZMStringStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    // The terminator is stored with the text, so "abc" takes 4 bytes.
    if (iWrite)
        return ioText ? iParameter->SetValue(ioText, static_cast<int>(strlen(ioText)) + 1) : ZMERR_OK;
    const char *text = static_cast<const char *>(iParameter->GetReadDataPtr(FALSE));
    // The length is bounded by the data size because the stored bytes may lack a terminator; a
    // negative size counts as 0.
    int length = text ? static_cast<int>(strnlen(text, std::max(iParameter->GetDataSize(), 0))) : 0;
    return Emit(text ? text : "", length, ioText);
}

int ZMCollectionStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter || iWrite)
        return ZMERR_OK;
    // A parameter without a collection reads as "0 Elements".
    XObjectArray *array = ZMGetCollection(iParameter);
    return ZMFormatText(ioText, "%d Elements", array ? array->Size() : 0);
}

// A name reads as the first object of that name whose class derives from
// the type's class, 0 when there is none.
int ZMObjectStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    if (iWrite) {
        if (!ioText)
            return ZMERR_OK;
        ZMContext *context = iParameter->GetContext();
        ZMObject *object =
            context ? context->GetObjectByNameAndParentClass(ioText, iParameter->GetParameterClassID())
                    : nullptr;
        // An unknown name is not an error: it stores 0 and so clears the reference.
        ZM_ID id = object ? object->GetID() : 0;
        return iParameter->SetValue(&id, sizeof(id));
    }
    ZMObject *object = iParameter->GetValueObject(FALSE);
    const char *name = object ? object->GetName() : nullptr;
    if (!name) {
        // The buffer becomes an empty string but the result is 0, not 1, so a caller can tell "no
        // name" from an empty one. ZMStructStringFunc turns that 0 into "NULL".
        Emit("", 0, ioText);
        return 0;
    }
    return Emit(name, static_cast<int>(strlen(name)), ioText);
}

namespace {

// A registered name, "" for none.
int EmitName(const char *iName, char *ioText) {
    // Same convention as for an unnamed object: an empty text with a result of 0.
    if (!iName) {
        Emit("", 0, ioText);
        return 0;
    }
    return Emit(iName, static_cast<int>(strlen(iName)), ioText);
}

} // namespace

int ZMAttributeStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    ZMContext *context = iParameter->GetContext();
    ZMAttributeManager *attributes = context ? context->GetAttributeManager() : nullptr;
    if (iWrite) {
        if (!ioText)
            return ZMERR_OK;
        // Without an attribute manager the value becomes -1, as it does for an unknown name.
        return SetInt(iParameter, attributes ? attributes->GetAttributeTypeByName(ioText) : -1);
    }
    return EmitName(attributes ? attributes->GetAttributeNameByType(ReadValue<int>(iParameter)) : nullptr,
                    ioText);
}

int ZMMessageStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    ZMContext *context = iParameter->GetContext();
    ZMMessageManager *messages = context ? context->GetMessageManager() : nullptr;
    if (iWrite) {
        if (!ioText)
            return ZMERR_OK;
        // Parsing can change the message manager as well as the parameter, since the name is added
        // there. Without a manager the value is -1.
        return SetInt(iParameter, messages ? messages->AddMessageType(ioText) : -1);
    }
    return EmitName(messages ? messages->GetMessageTypeName(ReadValue<int>(iParameter)) : nullptr, ioText);
}

// Names compare exactly; a text naming no entry is read as a number.
int ZMEnumStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    ZMParameterManager *manager = ManagerOf(iParameter);
    const ZMEnumDesc *desc = manager ? manager->GetEnumDescByType(iParameter->GetType()) : nullptr;
    if (!desc)
        return ZMIntStringFunc(iParameter, ioText, iWrite);
    if (iWrite) {
        if (!ioText)
            return ZMERR_OK;
        // The first matching entry wins, here and when formatting, so of two names with one value
        // only the first is ever printed.
        for (int i = 0; i < desc->GetCount(); ++i)
            if (desc->m_Names[i] == ioText)
                return SetInt(iParameter, desc->m_Values[i]);
        return ZMIntStringFunc(iParameter, ioText, TRUE);
    }
    int value = ReadValue<int>(iParameter);
    for (int i = 0; i < desc->GetCount(); ++i)
        if (desc->m_Values[i] == value)
            return Emit(desc->m_Names[i], ioText);
    // A value outside the enum prints as its number, which the parsing branch accepts again.
    return ZMIntText::Format(value, ioText);
}

// Pieces separated by ',' name the bits, ignoring case; a piece naming
// nothing is skipped and an empty piece ends the text.
int ZMFlagsStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    ZMParameterManager *manager = ManagerOf(iParameter);
    const ZMFlagsDesc *desc = manager ? manager->GetFlagsDescByType(iParameter->GetType()) : nullptr;
    if (!desc)
        return ZMIntStringFunc(iParameter, ioText, iWrite);
    if (iWrite) {
        if (!ioText)
            return ZMERR_OK;
        int value = 0;
        // With Red = 1 and Blue = 4, "red,BLUE" gives 5, while "Red,,Blue" stops at the empty
        // piece and gives 1. Spaces are part of a piece and are not trimmed.
        for (const char *piece = ioText; *piece && *piece != ',';) {
            const char *end = strchr(piece, ',');
            int length = end ? static_cast<int>(end - piece) : static_cast<int>(strlen(piece));
            for (int i = 0; i < desc->GetCount(); ++i) {
                // Lengths are compared first so that a piece which is only the beginning of a name
                // does not match it.
                if (desc->m_Names[i].Length() == length &&
                    strncasecmp(desc->m_Names[i].CStr(), piece, length) == 0) {
                    value |= desc->m_Values[i];
                    break;
                }
            }
            if (!end)
                break;
            piece = end + 1;
        }
        // The result replaces the old value rather than adding to it; a text that names no flag
        // stores 0.
        return SetInt(iParameter, value);
    }
    int value = ReadValue<int>(iParameter);
    XString text;
    for (int i = 0; i < desc->GetCount(); ++i) {
        // One common bit is enough: an entry of 3 is listed for a value of 1. An entry of 0 is
        // never listed, and bits without a name leave no trace in the text.
        if (!(desc->m_Values[i] & value))
            continue;
        if (text.Length() > 0)
            text += ',';
        text += desc->m_Names[i];
    }
    return Emit(text, ioText);
}

// Members' texts joined with ';' ("NULL" for a member without one).
int ZMStructStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite) {
    if (!iParameter)
        return 0;
    ZMStructHelper helper(iParameter, !iWrite);
    if (iWrite) {
        if (!ioText)
            return ZMERR_OK;
        ZMERROR result = ZMERR_OK;
        const char *piece = ioText;
        // Pieces go to members by position. Members beyond the last piece keep their values, and
        // pieces beyond the last member are ignored.
        for (int i = 0; i < helper.GetMemberCount() && *piece; ++i) {
            const char *end = strchr(piece, ';');
            int length = end ? static_cast<int>(end - piece) : static_cast<int>(strlen(piece));
            ZMParameterOut *member = helper.GetMember(i);
            // An empty piece skips its member: "1;;3" sets the first and third and leaves the
            // second alone.
            if (length > 0 && member) {
                ZMERROR parsed = member->SetStringValue(ZMTextSlice(piece, length).CStr());
                // A failure does not stop the loop, so the other members are still set; the last
                // error is the one returned.
                if (parsed != ZMERR_OK)
                    result = parsed;
            }
            if (!end)
                break;
            piece = end + 1;
        }
        return result;
    }
    std::string text;
    for (int i = 0; i < helper.GetMemberCount(); ++i) {
        if (i > 0)
            text += ';';
        ZMParameterOut *member = helper.GetMember(i);
        // This call brings the member up to date and measures it; the second one passes FALSE, so
        // it writes the same value that was measured.
        int length = member ? member->GetStringValue(nullptr, TRUE) : 0;
        // The length counts the terminator, so an empty text gives 1 and adds nothing between the
        // separators, while 0 means no text at all.
        if (length <= 0) {
            text += "NULL";
            continue;
        }
        std::string own(length, '\0');
        member->GetStringValue(own.data(), FALSE);
        // Appending from c_str() stops at the terminator, which own holds as its last character;
        // appending own itself would put a zero byte inside the joined text.
        text.append(own.c_str());
    }
    return Emit(text.c_str(), static_cast<int>(text.size()), ioText);
}
