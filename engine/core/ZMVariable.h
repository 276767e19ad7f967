#pragma once
// Named settings. A variable ties a name to an integer, a float or a text
// that lives in its binder's memory, with a default value, flags and a
// description, and reads and writes that value as text. An integer may carry
// a representation ("enum:0=Off;1=On", "flag:1=Sound;2=Input", "bool:") that
// its text form follows. The variable manager owns the variable objects.

#include "foundation/YxTypes.h"
#include "foundation/containers/XClassArray.h"
#include "foundation/containers/XString.h"

enum ZM_VARIABLE_FLAGS : ZMDWORD {
    // Refused by the setters, never exported or saved, kept as it is when bound.
    ZM_VARIABLE_READONLY = 1,
    // Carried for the application; the engine gives it no meaning.
    ZM_VARIABLE_APPLICATION = 2,
    // Saved with compositions.
    ZM_VARIABLE_SAVED = 4,
    // Saved only while the value differs from its default; fixes ZM_VARIABLE_SAVED.
    ZM_VARIABLE_SAVEDIFMODIFIED = 8,
};

enum ZM_VARIABLE_TYPE {
    ZM_VARIABLE_INT = 1,
    ZM_VARIABLE_FLOAT = 2,
    ZM_VARIABLE_STRING = 3,
};

// Told about a watched variable by the variable manager, synchronously.
class ZMVariableWatcher {
public:
    virtual ~ZMVariableWatcher() = default;
    // Before the manager reads the variable for a caller.
    virtual void PreRead(const char *) {}
    // After the manager changed the variable.
    virtual void PostWrite(const char *) {}
};

class ZMVariable {
public:
    ZMVariable() = default;
    ZMVariable(const ZMVariable &) = delete;
    ZMVariable &operator=(const ZMVariable &) = delete;
    virtual ~ZMVariable() = default;

    // The binder's text: not copied, the binder keeps it alive.
    virtual const char *GetDescription() { return m_Description; }
    // (flags OR iAdd) AND NOT iRemove; returns the new flags.
    virtual ZMDWORD ModifyFlags(ZMDWORD iAdd, ZMDWORD iRemove);
    virtual ZMDWORD GetFlags() { return m_Flags; }
    // Whether the bound value differs from the default.
    virtual BOOL IsModified() = 0;
    virtual void ResetToDefault() = 0;
    virtual int GetType() = 0;
    // A text that does not read as a value of the variable is refused:
    // FALSE, and the bound value stays as it was.
    virtual BOOL SetFromString(const char *iText) = 0;
    virtual void GetAsString(XString &oText) = 0;
    // Null but for integers with a representation.
    virtual const char *GetRepresentation() { return nullptr; }

    void SetDescription(const char *iDescription) { m_Description = iDescription; }

protected:
    ZMDWORD m_Flags = 0;
    const char *m_Description = nullptr;
};

class ZMIntVariable : public ZMVariable {
public:
    ZMIntVariable(int *iValue, int iDefault) : m_Value(iValue), m_Default(iDefault) {}

    BOOL IsModified() override { return *m_Value != m_Default; }
    void ResetToDefault() override { *m_Value = m_Default; }
    int GetType() override { return ZM_VARIABLE_INT; }
    // Decimal text.
    BOOL SetFromString(const char *iText) override;
    void GetAsString(XString &oText) override;

    int *GetValuePointer() const { return m_Value; }

protected:
    int *m_Value;
    int m_Default;
};

// Its text form follows the representation (see ZMRepresentation).
class ZMRepresentedIntVariable : public ZMIntVariable {
public:
    ZMRepresentedIntVariable(int *iValue, int iDefault, const char *iRepresentation)
        : ZMIntVariable(iValue, iDefault), m_Representation(iRepresentation) {}

    BOOL SetFromString(const char *iText) override;
    void GetAsString(XString &oText) override;
    const char *GetRepresentation() override { return m_Representation; }

private:
    // The binder's text, not copied.
    const char *m_Representation;
};

class ZMFloatVariable : public ZMVariable {
public:
    ZMFloatVariable(float *iValue, float iDefault) : m_Value(iValue), m_Default(iDefault) {}

    BOOL IsModified() override { return *m_Value != m_Default; }
    void ResetToDefault() override { *m_Value = m_Default; }
    int GetType() override { return ZM_VARIABLE_FLOAT; }
    BOOL SetFromString(const char *iText) override;
    // Six decimals.
    void GetAsString(XString &oText) override;

    float *GetValuePointer() const { return m_Value; }

private:
    float *m_Value;
    float m_Default;
};

class ZMStringVariable : public ZMVariable {
public:
    ZMStringVariable(XString *iValue, const XString &iDefault) : m_Value(iValue), m_Default(iDefault) {}

    BOOL IsModified() override { return m_Value->Compare(m_Default) != 0; }
    void ResetToDefault() override { *m_Value = m_Default; }
    int GetType() override { return ZM_VARIABLE_STRING; }
    // Any text; none gives the empty text.
    BOOL SetFromString(const char *iText) override;
    void GetAsString(XString &oText) override { oText = *m_Value; }

    XString *GetValuePointer() const { return m_Value; }

private:
    XString *m_Value;
    XString m_Default;
};

// A representation text taken apart: a kind, ':' and items separated by
// ';' (empty items skipped). An item is "value=name"; without '=' it is a
// value with an empty name. The kind is read from the first four
// characters, case-sensitively.
class ZMRepresentation {
public:
    enum Kind {
        // No ':' in the text.
        INVALID,
        ENUM,
        FLAG,
        BOOLEAN,
        RANGE,
        UNKNOWN,
    };

    struct Item {
        XString valueText;
        XString name;
        // The value text read as a decimal number.
        int value = 0;
        // The name, or the value text when the name is empty.
        const XString &Label() const { return name.Length() ? name : valueText; }
    };

    explicit ZMRepresentation(const char *iText);

    Kind GetKind() const { return m_Kind; }
    int GetItemCount() const { return m_Items.Size(); }
    const Item &GetItem(int iIndex) const { return m_Items[iIndex]; }

    // The text form of a value; FALSE when the kind writes none (range),
    // leaving oText as it was.
    BOOL Format(int iValue, XString &oText) const;
    // FALSE when the text does not read as a value of this representation.
    BOOL Parse(const char *iText, int &oValue) const;

private:
    BOOL ParseEnum(const char *iText, int &oValue) const;
    BOOL ParseFlags(const char *iText, int &oValue) const;

    Kind m_Kind = INVALID;
    XClassArray<Item> m_Items;
};

// Decimal text with at least one digit (leading blanks and a sign allowed,
// trailing text ignored); out-of-range values are clamped.
BOOL ZMParseDecimal(const char *iText, int &oValue);
