// The foundation's strings as script value types: "BaseString", the view;
// "String", the owning string; "StringTokenizer", which splits a copy of a
// text. Indexing is checked: a position outside the characters ends the run.

#include "foundation/containers/XString.h"
#include "script/bindings/ZSLMathBindings.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The characters of a view or string, iLength of them.
char &Character(char *iBuffer, XWORD iLength, int i) {
    // The null test comes first because an empty view or string may have no buffer at all. The
    // upper bound is exclusive: with iLength 3, positions 0 to 2 pass and 3 throws, so a
    // terminating zero cannot be reached or overwritten through an index. With length 0 every
    // position throws.
    if (!iBuffer || i < 0 || i >= iLength)
        throw std::out_of_range("index outside the string's characters");
    // This refers to the character in the buffer itself, so it holds only while that buffer stays
    // in place.
    return iBuffer[i];
}

// Adds the view operations that need the buffer and length directly. The objects it runs on are
// constructed as plain XBaseString, so it must gain no fields or virtual methods: the memory for
// them would not be there.
struct ScriptBaseString : XBaseString {
    // A null buffer must not reach atof, so it gives 0.0f. Text that does not start with a number
    // gives 0.0f as well, and "12.5abc" gives 12.5, since atof stops at the first character that
    // does not fit.
    float ToFloat() const { return m_Buffer ? static_cast<float>(atof(m_Buffer)) : 0.0f; }
    // Returns a copy of the character, so a script cannot change the viewed text through an index.
    char At(XWORD i) const { return Character(m_Buffer, m_Length, i); }
    char AtInt(int i) const { return Character(m_Buffer, m_Length, i); }
};

// A view of a C string for a comparison: a null pointer is the empty text.
XBaseString View(const char *iText) {
    // The comparison wrappers that take a C string come through here. Assigning, appending, Create
    // and + hand their pointer to XString unchanged.
    return iText ? XBaseString(iText) : XBaseString();
}

// Gives each bound overload or operator a name of its own, so that its address can be a template
// argument without a cast. Like ScriptBaseString it runs on objects constructed as the plain
// engine type, so it must stay free of fields and virtual methods.
struct ScriptString : XString {
    // The qualified call is needed: the assignment operators the compiler declares for
    // ScriptString hide those of XString, so a plain assignment to *this would not find the base
    // overloads.
    XString &AssignString(const XString &s) { return XString::operator=(s); }
    XString &AssignText(const char *s) { return XString::operator=(s); }
    XString &AssignView(const XBaseString &s) { return XString::operator=(s); }
    XString &AppendString(const XString &s) { return *this += s; }
    // The parameter type selects the engine's overload: the value 65 goes to the int form here and
    // to the char form in AppendChar.
    XString &AppendInt(int v) { return *this += v; }
    XString &AppendFloat(float v) { return *this += v; }
    XString &AppendChar(char v) { return *this += v; }
    XString &AppendText(const char *v) { return *this += v; }
    // Returns a reference, so a script can write a character in place; the length stays as it was.
    char &At(XWORD i) { return Character(m_Buffer, m_Length, i); }
    char &AtInt(int i) { return Character(m_Buffer, m_Length, i); }
    int EqualText(const char *s) const { return Compare(View(s)) == 0; }
    int EqualView(const XBaseString &s) const { return Compare(s) == 0; }
    // Returns the raw result of Compare, zero for equal texts. A difference may be negative or any
    // other non-zero value, so scripts should test it against zero and not against 1.
    int DifferentText(const char *s) const { return Compare(View(s)); }
    int DifferentView(const XBaseString &s) const { return Compare(s); }
    int LessText(const char *s) const { return Compare(View(s)) < 0; }
    int LessView(const XBaseString &s) const { return Compare(s) < 0; }
    int LessEqualText(const char *s) const { return Compare(View(s)) <= 0; }
    int LessEqualView(const XBaseString &s) const { return Compare(s) <= 0; }
    int GreaterText(const char *s) const { return Compare(View(s)) > 0; }
    int GreaterView(const XBaseString &s) const { return Compare(s) > 0; }
    int GreaterEqualText(const char *s) const { return Compare(View(s)) >= 0; }
    int GreaterEqualView(const XBaseString &s) const { return Compare(s) >= 0; }
    // The same number as for "!=", here meant as an ordering: negative, zero or positive, as the
    // wrappers for < and > read it.
    int MinusText(const char *s) const { return Compare(View(s)); }
    int MinusView(const XBaseString &s) const { return Compare(s); }
    // The + wrappers are const and return a new string by value, whereas the += wrappers change
    // this string and return it.
    XString PlusText(const char *s) const { return *this + s; }
    XString PlusView(const XBaseString &s) const { return *this + s; }
    XString PlusChar(char v) const { return *this + v; }
    XString PlusInt(int v) const { return *this + v; }
    XString PlusFloat(float v) const { return *this + v; }
    // Returns this string whatever Create itself returns, to match the XString& that the row
    // declares; CreateTailOf does the same.
    XString &CreateText(const char *s, int n) {
        Create(s, n);
        return *this;
    }
    XString &CreateTailOf(const XBaseString &s, int iStart) {
        CreateTail(s, iStart);
        return *this;
    }
    char *Text() { return Str(); }
    XString &FormatTimeAt(int t, const char *f) { return FormatTime(t, f); }
    XString &FormatTimeNow(const char *f) { return FormatTime(f); }
    // The test is against NOTFOUND and not zero, because a match at the very start has position 0:
    // looking for "ab" in "abc" finds 0 and must give true.
    BOOL HasText(const XBaseString &s) const { return Find(s, 0) != NOTFOUND; }
    BOOL HasTextAnyCase(const XBaseString &s) const { return IFind(s, 0) != NOTFOUND; }
    // A miss comes back to the script as the NOTFOUND position, so the result must be compared
    // with that value before it is used as an index.
    XWORD FindChar(char c, XWORD iStart) const { return Find(c, iStart); }
    XWORD FindView(const XBaseString &s, XWORD iStart) const { return Find(s, iStart); }
    int ReplaceChar(char a, char b) { return Replace(a, b); }
    int ReplaceView(const XBaseString &a, const XBaseString &b) { return Replace(a, b); }
};

} // namespace

// Constructors are registered as globals whose names join "__new" to the type name, while methods
// are attached to the type. The view has no destructor row, unlike the string and the tokenizer.
void ZSLManager::RegisterBaseStringMethods() {
    static const ZSLBinding kConstructors[] = {
        {"__newXBaseString", ZSLConstructorThunk<XBaseString>(), "void", {}},
        {"__newXBaseString",
         ZSLConstructorThunk<XBaseString, const char *>(),
         "void",
         {"const char* iString"}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // ToFloat and the index rows come from ScriptBaseString, the rest straight from the engine's
    // class. Both index types have a row, and both end in the same range check.
    static const ZSLBinding kMethods[] = {
        {"Length", ZSLMethodThunk<&XBaseString::Length>(), "XWORD", {}},
        {"CStr", ZSLMethodThunk<&XBaseString::CStr>(), "const char*", {}},
        {"ToInt", ZSLMethodThunk<&XBaseString::ToInt>(), "int", {}},
        {"ToFloat", ZSLMethodThunk<&ScriptBaseString::ToFloat>(), "float", {}},
        {"[]", ZSLMethodThunk<&ScriptBaseString::At>(), "const char", {"XWORD i"}},
        {"[]", ZSLMethodThunk<&ScriptBaseString::AtInt>(), "const char", {"int i"}},
    };
    ZSLRegisterMethods(*this, "XBaseString", kMethods);
}

void ZSLManager::RegisterStringMethods() {
    // The constructors share one name and are told apart by their arguments: none, a C string, or
    // another string to copy. The destructor row is needed because the string owns its characters.
    static const ZSLBinding kConstructors[] = {
        {"__newXString", ZSLConstructorThunk<XString>(), "void", {}},
        {"__newXString", ZSLConstructorThunk<XString, const char *>(), "void", {"const char*"}},
        {"__newXString", ZSLConstructorThunk<XString, const XString &>(), "void", {"const XString&"}},
        {"__destXString", ZSLDestructorThunk<XString>(), "void", {}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // Rows with the same name are overloads, chosen by argument type, so a text and a view each
    // have a row for every comparison. Methods with a single signature are bound directly from
    // XString; the others go through ScriptString. Defaults exist only in these texts: Create
    // called without a length passes 0 on to the engine.
    static const ZSLBinding kMethods[] = {
        {"=", ZSLMethodThunk<&ScriptString::AssignString>(), "XString&", {"const XString& iSrc"}},
        {"=", ZSLMethodThunk<&ScriptString::AssignText>(), "XString&", {"const char* iSrc"}},
        {"=", ZSLMethodThunk<&ScriptString::AssignView>(), "XString&", {"const XBaseString& iSrc"}},
        {"+=", ZSLMethodThunk<&ScriptString::AppendString>(), "XString&", {"const XString& iValue"}},
        {"+=", ZSLMethodThunk<&ScriptString::AppendInt>(), "XString&", {"const int iValue"}},
        {"+=", ZSLMethodThunk<&ScriptString::AppendFloat>(), "XString&", {"const float iValue"}},
        {"+=", ZSLMethodThunk<&ScriptString::AppendChar>(), "XString&", {"const char iValue"}},
        {"+=", ZSLMethodThunk<&ScriptString::AppendText>(), "XString&", {"const char* iValue"}},
        {"[]", ZSLMethodThunk<&ScriptString::At>(), "char&", {"XWORD i"}},
        {"[]", ZSLMethodThunk<&ScriptString::AtInt>(), "char&", {"int i"}},
        {"==", ZSLMethodThunk<&ScriptString::EqualText>(), "int", {"const char* iStr"}},
        {"==", ZSLMethodThunk<&ScriptString::EqualView>(), "int", {"const XBaseString& iStr"}},
        {"!=", ZSLMethodThunk<&ScriptString::DifferentText>(), "int", {"const char* iStr"}},
        {"!=", ZSLMethodThunk<&ScriptString::DifferentView>(), "int", {"const XBaseString& iStr"}},
        {"<", ZSLMethodThunk<&ScriptString::LessText>(), "int", {"const char* iStr"}},
        {"<", ZSLMethodThunk<&ScriptString::LessView>(), "int", {"const XBaseString& iStr"}},
        {"<=", ZSLMethodThunk<&ScriptString::LessEqualText>(), "int", {"const char* iStr"}},
        {"<=", ZSLMethodThunk<&ScriptString::LessEqualView>(), "int", {"const XBaseString& iStr"}},
        {">", ZSLMethodThunk<&ScriptString::GreaterText>(), "int", {"const char* iStr"}},
        {">", ZSLMethodThunk<&ScriptString::GreaterView>(), "int", {"const XBaseString& iStr"}},
        {">=", ZSLMethodThunk<&ScriptString::GreaterEqualText>(), "int", {"const char* iStr"}},
        {">=", ZSLMethodThunk<&ScriptString::GreaterEqualView>(), "int", {"const XBaseString& iStr"}},
        {"-", ZSLMethodThunk<&ScriptString::MinusText>(), "int", {"const char* iStr"}},
        {"-", ZSLMethodThunk<&ScriptString::MinusView>(), "int", {"const XBaseString& iStr"}},
        {"+", ZSLMethodThunk<&ScriptString::PlusText>(), "XString", {"const char* iString"}},
        {"+", ZSLMethodThunk<&ScriptString::PlusView>(), "XString", {"const XBaseString& iString"}},
        {"+", ZSLMethodThunk<&ScriptString::PlusChar>(), "XString", {"const char iValue"}},
        // An unsigned value is an "int" to scripts: this overload serves it too.
        {"+", ZSLMethodThunk<&ScriptString::PlusInt>(), "XString", {"const int iValue"}},
        {"+", ZSLMethodThunk<&ScriptString::PlusFloat>(), "XString", {"const float iValue"}},
        {"Create",
         ZSLMethodThunk<&ScriptString::CreateText>(),
         "XString&",
         {"const char* iString = NODEFAULT", "const int iLength = 0"}},
        {"CreateTail",
         ZSLMethodThunk<&ScriptString::CreateTailOf>(),
         "XString&",
         {"const XBaseString& iString = NODEFAULT", "const int iStart = 0"}},
        {"Str", ZSLMethodThunk<&ScriptString::Text>(), "char*", {}},
        {"FormatTime",
         ZSLMethodThunk<&ScriptString::FormatTimeAt>(),
         "XString&",
         {"int iTime", "const char* iFormat"}},
        {"FormatTime", ZSLMethodThunk<&ScriptString::FormatTimeNow>(), "XString&", {"const char* iFormat"}},
        {"ToUpper", ZSLMethodThunk<&XString::ToUpper>(), "XString&", {}},
        {"ToLower", ZSLMethodThunk<&XString::ToLower>(), "XString&", {}},
        {"Compare", ZSLMethodThunk<&XString::Compare>(), "int", {"const XBaseString& iStr"}},
        {"ICompare", ZSLMethodThunk<&XString::ICompare>(), "int", {"const XBaseString& iStr"}},
        {"Trim", ZSLMethodThunk<&XString::Trim>(), "XString&", {}},
        {"Strip", ZSLMethodThunk<&XString::Strip>(), "XString&", {}},
        {"Contains", ZSLMethodThunk<&ScriptString::HasText>(), "XBOOL", {"const XBaseString& iStr"}},
        {"IContains", ZSLMethodThunk<&ScriptString::HasTextAnyCase>(), "XBOOL", {"const XBaseString& iStr"}},
        {"Find",
         ZSLMethodThunk<&ScriptString::FindChar>(),
         "XWORD",
         {"char iCar = NODEFAULT", "XWORD iStart = 0"}},
        {"Find",
         ZSLMethodThunk<&ScriptString::FindView>(),
         "XWORD",
         {"const XBaseString& iStr = NODEFAULT", "XWORD iStart = 0"}},
        {"IFind",
         ZSLMethodThunk<&XString::IFind>(),
         "XWORD",
         {"const XBaseString& iStr = NODEFAULT", "XWORD iStart = 0"}},
        // The engine's default, the not-found position, is the whole string.
        {"RFind",
         ZSLMethodThunk<&XString::RFind>(),
         "XWORD",
         {"char iCar = NODEFAULT", "XWORD iStart = 65535"}},
        {"Substring",
         ZSLMethodThunk<&XString::Substring>(),
         "XString",
         {"XWORD iStart = NODEFAULT", "XWORD iLength = 0"}},
        {"Crop", ZSLMethodThunk<&XString::Crop>(), "XString&", {"XWORD iStart", "XWORD iLength"}},
        {"Cut", ZSLMethodThunk<&XString::Cut>(), "XString&", {"XWORD iStart", "XWORD iLength"}},
        {"Replace", ZSLMethodThunk<&ScriptString::ReplaceChar>(), "int", {"char iSrc", "char iDest"}},
        {"Replace",
         ZSLMethodThunk<&ScriptString::ReplaceView>(),
         "int",
         {"const XBaseString& iSrc", "const XBaseString& iDest"}},
        {"Capacity", ZSLMethodThunk<&XString::Capacity>(), "XWORD", {}},
        {"Reserve", ZSLMethodThunk<&XString::Reserve>(), "void", {"XWORD iLength"}},
        {"Resize", ZSLMethodThunk<&XString::Resize>(), "void", {"XWORD iLength"}},
    };
    ZSLRegisterMethods(*this, "XString", kMethods);
}

// A tokenizer needs both the text and the separators at construction; there is no row for an empty
// one.
void ZSLManager::RegisterStringTokenizerMethods() {
    static const ZSLBinding kConstructors[] = {
        {"__newXStringTokenizer",
         ZSLConstructorThunk<XStringTokenizer, const char *, const char *>(),
         "void",
         {"const char *iString", "const char *iSeparators"}},
        // Gives the pooled copy of the text back.
        {"__destXStringTokenizer", ZSLDestructorThunk<XStringTokenizer>(), "void", {}},
    };
    ZSLRegisterGlobals(*this, kConstructors);
    // The script carries the position: it hands back the previous token to get the next. Tokens
    // should be used while the tokenizer lives, since its destructor gives up the copy being
    // split.
    static const ZSLBinding kMethods[] = {
        {"NextToken",
         ZSLMethodThunk<&XStringTokenizer::NextToken>(),
         "const char *",
         {"const char *iPrevToken"}},
    };
    ZSLRegisterMethods(*this, "XStringTokenizer", kMethods);
}
