#pragma once
// The foundation's text types. Characters are 8-bit; lengths and positions
// are 16-bit, so no string holds more than XString::MAXLENGTH characters.
// Every string buffer comes from the memory manager's locked allocation.

#include "foundation/YxTypes.h"

// A view of characters: it never allocates or frees.
class XBaseString {
public:
    // Returned by every search that finds nothing.
    static constexpr XWORD NOTFOUND = 0xFFFF;
    // The most characters a string holds.
    static constexpr int MAXLENGTH = 0xFFFE;

    XBaseString() = default;
    // Points at the text without copying. A text longer than MAXLENGTH gets the
    // length NOTFOUND, which every owning string refuses as too long.
    XBaseString(const char *iString);

    const char *CStr() const { return m_Buffer ? m_Buffer : ""; }
    XWORD Length() const { return m_Length; }
    char operator[](XWORD i) const { return m_Buffer[i]; }
    char operator[](int i) const { return m_Buffer[i]; }

    int ToInt() const;
    float ToFloat() const;

protected:
    char *m_Buffer = nullptr;
    XWORD m_Length = 0;
};

// The owning, growable string. An empty string may have no buffer; a buffer
// always holds the characters followed by a NUL, and length + 1 <= capacity.
// The capacity is exactly what was asked and never shrinks; the block behind
// it is rounded up geometrically, so growing within it reallocates nothing.
class XString : public XBaseString {
public:
    XString() = default;
    // iLength 0 takes the text's own length; a null or empty text gives no buffer.
    XString(const char *iString, int iLength = 0);
    XString(const XString &iString);
    // Takes the buffer; the source is left empty without one.
    XString(XString &&iString) noexcept;
    XString(const XBaseString &iString);
    // iSize zero bytes: length iSize - 1.
    explicit XString(int iSize);
    ~XString();

    char *Str() { return m_Buffer ? m_Buffer : EmptyBuffer(); }
    const char *Str() const { return CStr(); }
    XWORD Capacity() const { return m_Allocated; }

    // Room for iLength characters and the terminator; the content is kept.
    void Reserve(XWORD iLength);
    // Sets the length; characters between the old and new length are whatever the buffer holds.
    void Resize(XWORD iLength);
    // iLength characters from iString (zeros for a null iString).
    void Create(const char *iString, int iLength = 0);
    // The characters of iString from iStart to its end.
    void CreateTail(const XBaseString &iString, int iStart = 0);

    XString &operator=(const XString &iString);
    XString &operator=(XString &&iString) noexcept;
    XString &operator=(const XBaseString &iString);
    XString &operator=(const char *iString);

    // Appends change nothing when the result would pass MAXLENGTH characters.
    // A literal goes inline while the block has room, as characters do:
    // paths and messages are built from short pieces.
    XString &operator+=(const char *iString) {
        if (!__builtin_constant_p(__builtin_strlen(iString)))
            return AppendText(iString);
        const int n = static_cast<int>(__builtin_strlen(iString));
        const int length = m_Length + n;
        if (!HasRoomInBlock(length))
            return AppendText(iString);
        // The text may lie in this string's own buffer.
        char *end = m_Buffer + m_Length;
        __builtin_memmove(end, iString, n);
        end[n] = '\0';
        m_Length = static_cast<XWORD>(length);
        return *this;
    }
    XString &operator+=(const XString &iString);
    // Inline while the block has room: text is often built a character at a time.
    XString &operator+=(char iChar) {
        const int length = m_Length + 1;
        if (!HasRoomInBlock(length))
            return AppendCharacter(iChar);
        m_Buffer[m_Length] = iChar;
        m_Buffer[length] = '\0';
        m_Length = static_cast<XWORD>(length);
        return *this;
    }
    XString &operator+=(int iValue);
    XString &operator+=(ZMDWORD iValue);
    XString &operator+=(float iValue);
    XString &operator+=(void *iPointer);

    XString operator+(const char *iString) const;
    XString operator+(const XBaseString &iString) const;
    XString operator+(char iChar) const;
    XString operator+(int iValue) const;
    XString operator+(ZMDWORD iValue) const;
    XString operator+(float iValue) const;

    // Signed difference of the first differing characters, 0 when equal; an
    // empty string compares by length.
    int Compare(const XBaseString &iStr) const;
    int ICompare(const XBaseString &iStr) const;

    bool operator==(const XBaseString &iStr) const { return Compare(iStr) == 0; }
    bool operator==(const char *iStr) const { return Compare(XBaseString(iStr)) == 0; }
    int operator!=(const XBaseString &iStr) const { return Compare(iStr); }
    int operator!=(const char *iStr) const { return Compare(XBaseString(iStr)); }
    bool operator<(const XBaseString &iStr) const { return Compare(iStr) < 0; }
    bool operator<=(const XBaseString &iStr) const { return Compare(iStr) <= 0; }
    bool operator>(const XBaseString &iStr) const { return Compare(iStr) > 0; }
    bool operator>=(const XBaseString &iStr) const { return Compare(iStr) >= 0; }
    int operator-(const XBaseString &iStr) const { return Compare(iStr); }

    XString &ToUpper();
    XString &ToLower();
    // Drops trailing NULs and white space, then leading white space.
    XString &Trim();
    // Collapses each run of white space to one character: runs of two or more
    // become a single space; lone white-space characters before the first run keep their value.
    XString &Strip();

    XWORD Find(char iCar, XWORD iStart = 0) const;
    XWORD Find(const XBaseString &iStr, XWORD iStart = 0) const;
    XWORD IFind(const XBaseString &iStr, XWORD iStart = 0) const;
    // The last occurrence before iStart (before the end for NOTFOUND).
    XWORD RFind(char iCar, XWORD iStart = NOTFOUND) const;
    BOOL Contains(const XBaseString &iStr) const { return Find(iStr, 0) != NOTFOUND; }
    BOOL IContains(const XBaseString &iStr) const { return IFind(iStr, 0) != NOTFOUND; }

    // iLength 0 means up to the end.
    XString Substring(XWORD iStart, XWORD iLength = 0) const;
    XString &Crop(XWORD iStart, XWORD iLength);
    XString &Cut(XWORD iStart, XWORD iLength);
    int Replace(char iSrc, char iDest);
    int Replace(const XBaseString &iSrc, const XBaseString &iDest);

    char &operator[](XWORD i) { return m_Buffer[i]; }
    char &operator[](int i) { return m_Buffer[i]; }
    char operator[](XWORD i) const { return m_Buffer[i]; }
    char operator[](int i) const { return m_Buffer[i]; }

    // printf-style; a result longer than MAXLENGTH characters leaves the string empty.
    XString &Format(const char *iFormat, ...) __attribute__((format(printf, 2, 3)));
    // strftime of a local time given in seconds since 1970.
    XString &FormatTime(int iTime, const char *iFormat);
    XString &FormatTime(const char *iFormat);

    // The block behind a buffer of a given capacity: the capacity rounded up
    // to a power of two, 16 at least. The string reports the capacity it was
    // asked for, but a growth that stays within the block needs no new
    // buffer, so appends cost amortised constant time.
    static int BlockBytes(int iCapacity) {
        return iCapacity <= 16 ? 16 : 2 << (31 - __builtin_clz(static_cast<unsigned>(iCapacity - 1)));
    }

private:
    static char *EmptyBuffer();
    // TRUE when iLength (at least the length) characters and the terminator
    // fit, raising the capacity to iLength + 1 when they fit only in the
    // block beyond it. The block test is a single comparison, so that a
    // growing string appends nearly as fast as one after a Reserve: the block
    // is a power of two above the length, so iLength + 1 fits when it keeps
    // the length's highest bit. That bound also keeps iLength within
    // MAXLENGTH, and length 0 (which may have no buffer) never meets it.
    // FALSE sends the append to the general path, which uses whatever room
    // the block has beyond the bound.
    BOOL HasRoomInBlock(int iLength) {
        if (iLength < m_Allocated)
            return TRUE;
        if (((iLength + 1) ^ m_Length) > m_Length)
            return FALSE;
        m_Allocated = static_cast<XWORD>(iLength + 1);
        return TRUE;
    }
    XString &AppendCharacter(char iChar);
    XString &AppendText(const char *iString);
    // Makes room for n characters and the terminator, copying the content.
    // Refuses (FALSE) more than MAXLENGTH characters.
    BOOL Grow(int n);
    // Sets the content to n characters (empty when n is beyond MAXLENGTH).
    void Assign(const char *iText, int n);
    void Append(const char *iText, int n);
    void Terminate(int length);

    XWORD m_Allocated = 0;
};

static_assert(sizeof(XString) == 8, "scripts and records see a string as pointer, length and capacity");

// An XString borrowed from the memory manager's string pool for the length of
// a scope. The string object and its buffer go back to the pool for the next borrower.
class YxTempString {
public:
    YxTempString(const char *iString = nullptr);
    ~YxTempString() { Release(); }
    YxTempString(const YxTempString &) = delete;
    YxTempString &operator=(const YxTempString &) = delete;

    void Release();

    XString &operator*() { return *m_String; }
    XString *operator->() { return m_String; }
    operator XString &() { return *m_String; }

private:
    XString *m_String;
};

// Splits a private copy of a text at any of a set of separator characters.
class XStringTokenizer {
public:
    // The separators are copied along with the text.
    XStringTokenizer(const char *iString, const char *iSeparators);

    // The token after iPrevToken (the first one for null), or null at the end.
    // Tokens point into the tokenizer's copy and live as long as the tokenizer.
    const char *NextToken(const char *iPrevToken);

private:
    YxTempString m_Copy;
    const char *m_Separators;
};
