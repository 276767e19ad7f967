/*
 * Converts settings between their bound memory and text. Integer, float and string variables read
 * and write through the pointer they were given, while a represented integer builds a temporary
 * ZMRepresentation on each conversion and leaves parsing and formatting to it. Plain integers and
 * range representations share ZMParseDecimal. Parsers store their result only once the text is
 * accepted, which is what keeps the bound value unchanged after a refusal.
 */
#include "engine/core/ZMVariable.h"

#include "engine/core/ZMLog.h"
#include "foundation/log/YxLogger.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Skips the same blanks as strtol and one sign, then wants a digit. strtol returns 0 for a text
// without digits, which could not be told from a real 0; " -12px" passes and reads as -12, "+-5"
// and "px" do not.
bool HasDigitAfterSign(const char *iText) {
    while (*iText == ' ' || (*iText >= '\t' && *iText <= '\r'))
        ++iText;
    if (*iText == '+' || *iText == '-')
        ++iText;
    return *iText >= '0' && *iText <= '9';
}

// Only four characters count, so "range:" matches through "rang", while "Enum:" gives UNKNOWN.
ZMRepresentation::Kind KindOf(const char *iText) {
    static const struct {
        const char *prefix;
        ZMRepresentation::Kind kind;
    } kKinds[] = {
        {"enum", ZMRepresentation::ENUM},
        {"flag", ZMRepresentation::FLAG},
        {"bool", ZMRepresentation::BOOLEAN},
        {"rang", ZMRepresentation::RANGE},
    };
    for (const auto &k : kKinds)
        if (strncmp(iText, k.prefix, 4) == 0)
            return k.kind;
    return ZMRepresentation::UNKNOWN;
}

} // namespace

BOOL ZMParseDecimal(const char *iText, int &oValue) {
    if (!iText || !HasDigitAfterSign(iText))
        return FALSE;
    // long is 32 bits here: strtol clamps out-of-range values to the int range.
    oValue = static_cast<int>(strtol(iText, nullptr, 10));
    return TRUE;
}

ZMDWORD ZMVariable::ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove) {
    // Removal comes last, so a flag present in both masks ends up cleared.
    m_Flags = (m_Flags | iAdd) & ~iRemove;
    return m_Flags;
}

BOOL ZMIntVariable::SetFromString(const char *iText) {
    return ZMParseDecimal(iText, *m_Value);
}

void ZMIntVariable::GetAsString(XString &oText) {
    oText.Format("%d", *m_Value);
}

BOOL ZMRepresentedIntVariable::SetFromString(const char *iText) {
    ZMRepresentation representation(m_Representation);
    if (representation.Parse(iText, *m_Value))
        return TRUE;
    // Only an enum logs its refusal; the other kinds just return FALSE.
    if (representation.GetKind() == ZMRepresentation::ENUM)
        YxLogger::Instance()
            ->SetSource(ZMGetLogCategory(), YXLOG_WARNING, 125, "ZMVariableManager_variables")
            ->Report("'%s' .ini file value was not found in the corresponding variable.", iText ? iText : "");
    return FALSE;
}

void ZMRepresentedIntVariable::GetAsString(XString &oText) {
    ZMRepresentation(m_Representation).Format(*m_Value, oText);
}

BOOL ZMFloatVariable::SetFromString(const char *iText) {
    if (!iText)
        return FALSE;
    char *end = nullptr;
    float value = strtof(iText, &end);
    // strtof leaves end at the start when it converted nothing. Trailing text is accepted: "1.5x"
    // stores 1.5.
    if (end == iText)
        return FALSE;
    *m_Value = value;
    return TRUE;
}

void ZMFloatVariable::GetAsString(XString &oText) {
    oText.Format("%f", static_cast<double>(*m_Value));
}

BOOL ZMStringVariable::SetFromString(const char *iText) {
    *m_Value = iText ? iText : "";
    return TRUE;
}

// "enum:0=Off;1=On" becomes kind ENUM with the items 0/"Off" and 1/"On". Without a colon the kind
// stays INVALID and the list empty.
ZMRepresentation::ZMRepresentation(const char *iText) {
    const char *colon = iText ? strchr(iText, ':') : nullptr;
    if (!colon)
        return;
    m_Kind = KindOf(iText);
    for (const char *item = colon + 1; *item;) {
        const char *end = strchr(item, ';');
        int length = end ? static_cast<int>(end - item) : static_cast<int>(strlen(item));
        if (length > 0) {
            XString text(item, length);
            Item entry;
            XWORD equal = text.Find('=');
            entry.valueText = equal == XString::NOTFOUND ? text : text.Substring(0, equal);
            if (equal != XString::NOTFOUND)
                entry.name = text.Substring(equal + 1);
            // atoi gives 0 for a value text that is not a number, so an item "Off" without '=' has
            // the value 0.
            entry.value = atoi(entry.valueText.CStr());
            m_Items.PushBack(entry);
        }
        // Steps over the item and its ';'. The last item has no separator, so the step lands on
        // the terminating zero and ends the loop.
        item += end ? length + 1 : length;
    }
}

BOOL ZMRepresentation::Format(int iValue, XString &oText) const {
    switch (m_Kind) {
    case INVALID:
        oText = "Invalid Representation";
        return TRUE;
    case ENUM:
        // With duplicate values the first item in the text gives the label.
        for (const Item *it = m_Items.Begin(); it != m_Items.End(); ++it)
            if (it->value == iValue) {
                oText = it->Label();
                return TRUE;
            }
        oText = "Invalid Value";
        return TRUE;
    case FLAG:
        oText = "";
        // An item is listed when it shares at least one bit with the value. With
        // "flag:1=Sound;2=Input", 3 gives "Sound,Input" and 4 gives "NA"; an item of value 0 is
        // never listed.
        for (const Item *it = m_Items.Begin(); it != m_Items.End(); ++it)
            if (it->value & iValue) {
                if (oText.Length())
                    oText += ",";
                oText += it->Label();
            }
        if (!oText.Length())
            oText = "NA";
        return TRUE;
    case BOOLEAN:
        oText = iValue ? "TRUE" : "FALSE";
        return TRUE;
    case RANGE:
        return FALSE;
    case UNKNOWN:
        break;
    }
    oText = "Unknown Type";
    return TRUE;
}

BOOL ZMRepresentation::Parse(const char *iText, int &oValue) const {
    if (!iText)
        return FALSE;
    switch (m_Kind) {
    case ENUM:
        return ParseEnum(iText, oValue);
    case FLAG:
        return ParseFlags(iText, oValue);
    case BOOLEAN:
        // Exact, case-sensitive matches: "true" is refused, while both words that Format writes
        // read back.
        if (strcmp(iText, "TRUE") == 0 || strcmp(iText, "1") == 0)
            oValue = 1;
        else if (strcmp(iText, "FALSE") == 0 || strcmp(iText, "0") == 0)
            oValue = 0;
        else
            return FALSE;
        return TRUE;
    case RANGE:
        return ZMParseDecimal(iText, oValue);
    case INVALID:
    case UNKNOWN:
        break;
    }
    return FALSE;
}

BOOL ZMRepresentation::ParseEnum(const char *iText, int &oValue) const {
    // Either form is accepted, "On" or "1" for an item "1=On". Value texts are compared as text,
    // so "01" does not match "1". An empty name is passed over, and the first match wins.
    for (const Item *it = m_Items.Begin(); it != m_Items.End(); ++it)
        if ((it->name.Length() && it->name == iText) || it->valueText == iText) {
            oValue = it->value;
            return TRUE;
        }
    return FALSE;
}

// Searches the text for the name and value text of each item instead of splitting it at commas:
// "Sound,Input" gives 1 | 2 = 3.
BOOL ZMRepresentation::ParseFlags(const char *iText, int &oValue) const {
    XString text(iText);
    int value = 0;
    // Kept apart from value because a matching item may itself have the value 0.
    BOOL matched = FALSE;
    for (const Item *it = m_Items.Begin(); it != m_Items.End(); ++it) {
        if (it->name.Length() && text.Contains(it->name)) {
            value |= it->value;
            matched = TRUE;
        }
        if (it->valueText.Length() && text.Contains(it->valueText)) {
            value |= it->value;
            matched = TRUE;
        }
    }
    // The empty set reads back from "" and from the "NA" that Format writes.
    if (!matched && text.Length() && text != "NA")
        return FALSE;
    oValue = value;
    return TRUE;
}
