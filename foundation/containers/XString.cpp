/*
 * Holds the out-of-line half of a growable 8-bit string, with a borrowed temporary and a tokenizer
 * built on it. New content arrives through Assign, Append, Create or CreateTail, which secure
 * room, move the characters and then set length and terminator together. The size of a heap block
 * is not stored but recomputed from the capacity, so buffer and capacity have to change in step.
 * Searches stop at a NUL, while moves, copies and trims go by the stored length. Formatting builds
 * its text in a separate buffer and assigns it last.
 */
#include "foundation/containers/XString.h"

#include "foundation/memory/YxMemoryManager.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <emmintrin.h>

namespace {

// Takes a capacity, terminator included, and allocates the whole block for it: 20 gives 32 bytes.
// Grow and Append later rely on BlockBytes(m_Allocated) being the size allocated here.
char *NewBuffer(int bytes) {
    return static_cast<char *>(YxMemoryManager::Instance()->Malloc(XString::BlockBytes(bytes)));
}

void FreeBuffer(char *buffer) {
    if (buffer)
        YxMemoryManager::Instance()->Free(buffer);
}

// strlen saturated at NOTFOUND, which every owning string refuses as too long.
int TextLength(const char *text) {
    size_t n = strlen(text);
    return n > XBaseString::NOTFOUND ? XBaseString::NOTFOUND : static_cast<int>(n);
}

// Zero in each byte where the texts differ or a holds a NUL: where they
// are equal the minimum keeps a's byte, elsewhere the comparison's zero.
__m128i StopBytes(const signed char *a, const signed char *b) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
    return _mm_min_epu8(x, _mm_cmpeq_epi8(x, y));
}

// Bit k is set when byte k is zero, so the mask uses the low 16 bits and two of them fit side by
// side in one unsigned.
unsigned StopMask(__m128i stops) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(stops, _mm_setzero_si128())));
}

// The first position below iCount where the bytes differ or a holds a NUL;
// iCount - 1 when there is none before it. Long texts go 64 bytes a step
// with one test of the four blocks' minimum; the last partial block is read
// as the 16 bytes ending at iCount, whose earlier bytes are known to match.
int FirstDifferenceOrEnd(const signed char *a, const signed char *b, int iCount) {
    int i = 0;
    // 80 is the 16 bytes tested here plus one full 64-byte step. The loop then starts at the first
    // 16-byte boundary of a past its start: an address ending in 5 gives i = 11, and bytes 11 to
    // 15 are simply tested twice.
    if (iCount >= 80) {
        if (unsigned stop = StopMask(StopBytes(a, b)))
            return __builtin_ctz(stop);
        i = 16 - static_cast<int>(reinterpret_cast<uintptr_t>(a) & 15);
    }
    for (; i + 64 <= iCount; i += 64) {
        __m128i s0 = StopBytes(a + i, b + i), s1 = StopBytes(a + i + 16, b + i + 16);
        __m128i s2 = StopBytes(a + i + 32, b + i + 32), s3 = StopBytes(a + i + 48, b + i + 48);
        // A zero byte in one of the blocks survives the minimum, so a mask of 0 clears all 64
        // bytes at once.
        if (!StopMask(_mm_min_epu8(_mm_min_epu8(s0, s1), _mm_min_epu8(s2, s3))))
            continue;
        // The four blocks are searched in text order. When the first 32 bytes show no stop, one
        // must lie in s2 or s3, so the count of trailing zeros never gets a zero argument.
        unsigned low = StopMask(s0) | StopMask(s1) << 16;
        return low ? i + __builtin_ctz(low) : i + 32 + __builtin_ctz(StopMask(s2) | StopMask(s3) << 16);
    }
    for (; i + 16 <= iCount; i += 16)
        if (unsigned stop = StopMask(StopBytes(a + i, b + i)))
            return i + __builtin_ctz(stop);
    // With iCount 20 the loop above covers bytes 0 to 15, and this load covers 4 to 19 without
    // reading past the end.
    if (i < iCount && iCount >= 16) {
        int last = iCount - 16;
        unsigned stop = StopMask(StopBytes(a + last, b + last));
        return stop ? last + __builtin_ctz(stop) : iCount - 1;
    }
    // Fewer than 16 bytes in total. The last position needs no test, since it is the answer
    // whether or not it differs; iCount must be at least 1.
    for (; i < iCount - 1; ++i)
        if (a[i] != b[i] || !a[i])
            return i;
    return iCount - 1;
}

bool IsSpace(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

// The unsigned cast keeps tolower's argument in its valid range. The signed result gives bytes
// from 0x80 up the same negative order as in Compare: 0xE9, if left unchanged, counts as -23.
int Lower(char c) {
    return static_cast<signed char>(tolower(static_cast<unsigned char>(c)));
}

} // namespace

XBaseString::XBaseString(const char *iString)
    : m_Buffer(const_cast<char *>(iString)), m_Length(iString ? static_cast<XWORD>(TextLength(iString)) : 0) {
}

int XBaseString::ToInt() const {
    return m_Buffer ? atoi(m_Buffer) : 0;
}

float XBaseString::ToFloat() const {
    return m_Buffer ? static_cast<float>(atof(m_Buffer)) : 0.0f;
}

// A nonzero iLength is taken as given, not checked against the terminator, so that many bytes must
// be readable. A negative or too large one leaves the string empty.
XString::XString(const char *iString, int iLength) {
    if (iString && *iString)
        Assign(iString, iLength ? iLength : TextLength(iString));
}

XString::XString(const XString &iString) : XBaseString() {
    Assign(iString.CStr(), iString.m_Length);
}

// The members start out null and zero, so the assignment has no old buffer to free.
XString::XString(XString &&iString) noexcept : XBaseString() {
    *this = static_cast<XString &&>(iString);
}

XString::XString(const XBaseString &iString) {
    Assign(iString.CStr(), iString.Length());
}

// iSize counts the terminator, hence the upper limit of MAXLENGTH + 1. A size out of range leaves
// an empty string without a buffer.
XString::XString(int iSize) {
    if (iSize <= 0 || iSize > MAXLENGTH + 1)
        return;
    m_Buffer = NewBuffer(iSize);
    memset(m_Buffer, 0, iSize);
    m_Length = static_cast<XWORD>(iSize - 1);
    m_Allocated = static_cast<XWORD>(iSize);
}

XString::~XString() {
    FreeBuffer(m_Buffer);
}

// Stands in for the buffer of strings that have none. The byte is cleared again on each call
// because callers get a writable pointer to it.
char *XString::EmptyBuffer() {
    static char empty[1];
    empty[0] = '\0';
    return empty;
}

BOOL XString::Grow(int n) {
    if (n < 0 || n > MAXLENGTH)
        return FALSE;
    // The buffer test matters because BlockBytes(0) is 16, which would promise room to a string
    // that has no block. With capacity 20, n = 30 stays in the 32-byte block and just raises the
    // capacity to 31; n = 32 needs 33 bytes and moves to a block of 64.
    if (n + 1 > m_Allocated && !(m_Buffer && n + 1 <= BlockBytes(m_Allocated))) {
        char *buffer = NewBuffer(n + 1);
        if (m_Buffer)
            memcpy(buffer, m_Buffer, m_Length);
        // The copy above leaves out the terminator, and a first buffer starts with no content at
        // all.
        buffer[m_Length] = '\0';
        FreeBuffer(m_Buffer);
        m_Buffer = buffer;
    }
    if (n + 1 > m_Allocated)
        m_Allocated = static_cast<XWORD>(n + 1);
    return TRUE;
}

// Expects length + 1 to fit the capacity already. Without a buffer the length passed must be 0.
void XString::Terminate(int length) {
    m_Length = static_cast<XWORD>(length);
    if (m_Buffer)
        m_Buffer[length] = '\0';
}

void XString::Assign(const char *iText, int n) {
    // With length 0, Grow carries over no old characters, which are about to be overwritten. Text
    // lying within this string's own capacity fits without a new buffer, so it is still there for
    // the move below, which allows overlap.
    m_Length = 0;
    if (n <= 0 || !Grow(n)) {
        Terminate(0);
        return;
    }
    memmove(m_Buffer, iText, n);
    Terminate(n);
}

// With room enough an append is one move (the text may lie in the room
// after the terminator, left there by a shorter length).
void XString::Append(const char *iText, int n) {
    // A text whose length saturated at NOTFOUND, 65535, exceeds the limit of 65534 by itself, so
    // it is refused whatever this string holds.
    if (n <= 0 || m_Length + n > MAXLENGTH)
        return;
    int length = m_Length + n;
    // A nonzero capacity implies a buffer, so this test also covers the null case.
    if (length < m_Allocated) {
        char *end = m_Buffer + m_Length;
        memmove(end, iText, n);
        end[n] = '\0';
        m_Length = static_cast<XWORD>(length);
        return;
    }
    // Raising the capacity first makes the next test choose the move inside the existing block.
    if (length + 1 > m_Allocated && m_Buffer && length + 1 <= BlockBytes(m_Allocated))
        m_Allocated = static_cast<XWORD>(length + 1);
    if (length + 1 > m_Allocated) {
        // The text may lie in the old buffer: copy it before that buffer goes.
        char *buffer = NewBuffer(length + 1);
        if (m_Buffer)
            memcpy(buffer, m_Buffer, m_Length);
        memcpy(buffer + m_Length, iText, n);
        FreeBuffer(m_Buffer);
        m_Buffer = buffer;
        m_Allocated = static_cast<XWORD>(length + 1);
    } else {
        memmove(m_Buffer + m_Length, iText, n);
    }
    Terminate(length);
}

void XString::Reserve(XWORD iLength) {
    Grow(iLength);
}

// A length of 0xFFFF is refused and changes nothing. A length of 0 still gives a string without a
// buffer its first block, unlike assigning an empty text.
void XString::Resize(XWORD iLength) {
    if (Grow(iLength))
        Terminate(iLength);
}

// Here iLength 0 means no characters, not the text's own length. A negative or too large length
// empties the string but keeps its buffer.
void XString::Create(const char *iString, int iLength) {
    m_Length = 0;
    if (!Grow(iLength)) {
        Terminate(0);
        return;
    }
    if (iString)
        memmove(m_Buffer, iString, iLength);
    else
        memset(m_Buffer, 0, iLength + 1);
    Terminate(iLength);
}

// iStart is clamped to the text: "abcdef" from 2 gives n = 4 and "cdef", and a start past the end
// gives an empty string.
void XString::CreateTail(const XBaseString &iString, int iStart) {
    int length = iString.Length();
    if (iStart < 0)
        iStart = 0;
    if (iStart > length)
        iStart = length;
    int n = length - iStart;
    if (!Grow(n)) {
        Terminate(0);
        return;
    }
    // CStr() is read after Grow, so iString may be this very string even if Grow has just given it
    // its first buffer.
    memmove(m_Buffer, iString.CStr() + iStart, n);
    Terminate(n);
}

XString &XString::operator=(const XString &iString) {
    if (this != &iString)
        Assign(iString.CStr(), iString.m_Length);
    return *this;
}

XString &XString::operator=(XString &&iString) noexcept {
    // Without this test a self-move would free the buffer it is about to take. The capacity
    // travels with the buffer because the block size is derived from it.
    if (this != &iString) {
        FreeBuffer(m_Buffer);
        m_Buffer = iString.m_Buffer;
        m_Length = iString.m_Length;
        m_Allocated = iString.m_Allocated;
        iString.m_Buffer = nullptr;
        iString.m_Length = 0;
        iString.m_Allocated = 0;
    }
    return *this;
}

XString &XString::operator=(const XBaseString &iString) {
    if (static_cast<const XBaseString *>(this) != &iString)
        Assign(iString.CStr(), iString.Length());
    return *this;
}

XString &XString::operator=(const char *iString) {
    if (iString)
        Assign(iString, TextLength(iString));
    else
        Terminate(0);
    return *this;
}

XString &XString::AppendText(const char *iString) {
    if (iString)
        Append(iString, TextLength(iString));
    return *this;
}

XString &XString::operator+=(const XString &iString) {
    Append(iString.CStr(), iString.m_Length);
    return *this;
}

// iChar is a copy on the stack, so it outlives a change of buffer even when it came from this
// string.
XString &XString::AppendCharacter(char iChar) {
    Append(&iChar, 1);
    return *this;
}

XString &XString::operator+=(int iValue) {
    // The longest value, "-2147483648", takes 11 characters and a terminator.
    char text[16];
    Append(text, snprintf(text, sizeof(text), "%d", iValue));
    return *this;
}

XString &XString::operator+=(ZMDWORD iValue) {
    char text[16];
    Append(text, snprintf(text, sizeof(text), "%u", iValue));
    return *this;
}

XString &XString::operator+=(float iValue) {
    // The largest finite float prints 39 digits, a point and 6 decimals, 47 characters with a
    // sign. The clamp below keeps the count within what snprintf stored.
    char text[64];
    int n = snprintf(text, sizeof(text), "%f", static_cast<double>(iValue));
    Append(text, n < static_cast<int>(sizeof(text)) ? n : static_cast<int>(sizeof(text)) - 1);
    return *this;
}

XString &XString::operator+=(void *iPointer) {
    char text[16];
    Append(text, snprintf(text, sizeof(text), "%p", iPointer));
    return *this;
}

// The operators below work on a copy and leave this string as it is. If the sum would pass
// MAXLENGTH, the result is the left text alone.
XString XString::operator+(const char *iString) const {
    XString result(*this);
    return result += iString;
}

XString XString::operator+(const XBaseString &iString) const {
    XString result(*this);
    result.Append(iString.CStr(), iString.Length());
    return result;
}

XString XString::operator+(char iChar) const {
    XString result(*this);
    return result += iChar;
}

XString XString::operator+(int iValue) const {
    XString result(*this);
    return result += iValue;
}

XString XString::operator+(ZMDWORD iValue) const {
    XString result(*this);
    return result += iValue;
}

XString XString::operator+(float iValue) const {
    XString result(*this);
    return result += iValue;
}

int XString::Compare(const XBaseString &iStr) const {
    // The empty cases come first because m_Buffer may be null there. An empty string against "abc"
    // gives -3.
    if (m_Length == 0)
        return -iStr.Length();
    if (iStr.Length() == 0)
        return m_Length;
    // Both texts hold at least the shorter length and a terminator, and the
    // walk stops within those bytes: at the first difference or the first NUL of this text.
    const signed char *a = reinterpret_cast<const signed char *>(m_Buffer);
    const signed char *b = reinterpret_cast<const signed char *>(iStr.CStr());
    // The extra 1 brings in the shorter text's terminator: "abc" against "abcd" compares 4 bytes,
    // stops at index 3 and returns 0 - 'd' = -100.
    int i = FirstDifferenceOrEnd(a, b, (m_Length < iStr.Length() ? m_Length : iStr.Length()) + 1);
    return a[i] - b[i];
}

int XString::ICompare(const XBaseString &iStr) const {
    if (m_Length == 0)
        return -iStr.Length();
    if (iStr.Length() == 0)
        return m_Length;
    const char *a = m_Buffer;
    const char *b = iStr.CStr();
    for (;; ++a, ++b) {
        int la = Lower(*a);
        int lb = Lower(*b);
        // If one text ends first, its NUL differs from the other's character; if both end
        // together, !*a stops the walk with 0. The loop therefore needs no length.
        if (la != lb || !*a)
            return la - lb;
    }
}

// Stops at the first NUL, so characters behind an embedded one keep their case; ToLower does the
// same.
XString &XString::ToUpper() {
    for (char *p = m_Buffer; p && *p; ++p)
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    return *this;
}

XString &XString::ToLower() {
    for (char *p = m_Buffer; p && *p; ++p)
        *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return *this;
}

XString &XString::Trim() {
    if (m_Length == 0)
        return *this;
    // The end is trimmed first and bounds the search for the start, so a text of nothing but white
    // space ends with both at 0. "  ab " gives end 4 and start 2, and two characters move to the
    // front.
    int end = m_Length;
    while (end > 0 && (m_Buffer[end - 1] == '\0' || IsSpace(m_Buffer[end - 1])))
        --end;
    int start = 0;
    while (start < end && IsSpace(m_Buffer[start]))
        ++start;
    if (start > 0)
        memmove(m_Buffer, m_Buffer + start, end - start);
    Terminate(end - start);
    return *this;
}

XString &XString::Strip() {
    // Looks for the second white-space character of the first adjacent pair. What lies before it
    // stays untouched, and a text without such a pair returns unchanged.
    int first = 1;
    while (first < m_Length && !(IsSpace(m_Buffer[first]) && IsSpace(m_Buffer[first - 1])))
        ++first;
    if (first >= m_Length)
        return *this;
    int write = first;
    // True because the character before first is white space. In "a  b c", first is 2: that space
    // is dropped, 'b' lands on index 2 and the length goes from 6 to 5.
    bool previousSpace = true;
    for (int read = first; read < m_Length; ++read) {
        char c = m_Buffer[read];
        bool space = IsSpace(c);
        if (!(space && previousSpace))
            m_Buffer[write++] = space ? ' ' : c;
        previousSpace = space;
    }
    Terminate(write);
    return *this;
}

XWORD XString::Find(char iCar, XWORD iStart) const {
    // iStart may equal the length, where the search sees the terminator: looking for '\0' in "abc"
    // returns 3.
    if (m_Length == 0 || iStart > m_Length)
        return NOTFOUND;
    const char *p = strchr(m_Buffer + iStart, iCar);
    return p ? static_cast<XWORD>(p - m_Buffer) : NOTFOUND;
}

XWORD XString::Find(const XBaseString &iStr, XWORD iStart) const {
    if (m_Length == 0 || iStr.Length() == 0 || iStart > m_Length)
        return NOTFOUND;
    const char *p = strstr(m_Buffer + iStart, iStr.CStr());
    return p ? static_cast<XWORD>(p - m_Buffer) : NOTFOUND;
}

XWORD XString::IFind(const XBaseString &iStr, XWORD iStart) const {
    if (m_Length == 0 || iStr.Length() == 0 || iStart > m_Length)
        return NOTFOUND;
    const char *pattern = iStr.CStr();
    for (const char *p = m_Buffer + iStart; *p; ++p) {
        int k = 0;
        // The terminator of this text cannot match a pattern character that is not NUL, so p[k]
        // never runs past the end.
        while (pattern[k] && Lower(p[k]) == Lower(pattern[k]))
            ++k;
        if (!pattern[k])
            return static_cast<XWORD>(p - m_Buffer);
    }
    return NOTFOUND;
}

XWORD XString::RFind(char iCar, XWORD iStart) const {
    if (m_Length == 0)
        return NOTFOUND;
    // The search sees the text up to iStart, as a C string.
    size_t limit = strnlen(m_Buffer, iStart < m_Length ? iStart : m_Length);
    // The terminator of the limited text counts as found at its end.
    if (iCar == '\0')
        return static_cast<XWORD>(limit);
    // i runs one above the index tested, since an unsigned counter cannot go below 0. In "a/b/c"
    // with iStart 3, indexes 2 and 1 are tested and 1 is returned.
    for (size_t i = limit; i > 0; --i)
        if (m_Buffer[i - 1] == iCar)
            return static_cast<XWORD>(i - 1);
    return NOTFOUND;
}

XString XString::Substring(XWORD iStart, XWORD iLength) const {
    XString result;
    if (iStart >= m_Length)
        return result;
    int available = m_Length - iStart;
    // A request past the end is cut to what is there: 10 characters from index 4 of "abcdef" give
    // "ef".
    result.Assign(m_Buffer + iStart, iLength == 0 || iLength > available ? available : iLength);
    return result;
}

// Keeps the given range and drops the rest. Unlike in Substring, an iLength of 0 empties the
// string.
XString &XString::Crop(XWORD iStart, XWORD iLength) {
    if (!m_Buffer)
        return *this;
    int start = iStart < m_Length ? iStart : m_Length;
    int n = m_Length - start < iLength ? m_Length - start : iLength;
    if (start > 0)
        memmove(m_Buffer, m_Buffer + start, n);
    Terminate(n);
    return *this;
}

// Removes the given range and closes the gap: taking 2 characters at 1 out of "abcdef" moves "def"
// down to index 1 and leaves "adef".
XString &XString::Cut(XWORD iStart, XWORD iLength) {
    if (!m_Buffer)
        return *this;
    int start = iStart < m_Length ? iStart : m_Length;
    int n = m_Length - start < iLength ? m_Length - start : iLength;
    memmove(m_Buffer + start, m_Buffer + start + n, m_Length - start - n);
    Terminate(m_Length - n);
    return *this;
}

// Goes by the length, so characters behind an embedded NUL are replaced too. Writing '\0' does not
// shorten the string.
int XString::Replace(char iSrc, char iDest) {
    int count = 0;
    for (int i = 0; i < m_Length; ++i)
        if (m_Buffer[i] == iSrc) {
            m_Buffer[i] = iDest;
            ++count;
        }
    return count;
}

int XString::Replace(const XBaseString &iSrc, const XBaseString &iDest) {
    if (m_Length == 0 || iSrc.Length() == 0)
        return 0;
    const char *src = iSrc.CStr();
    const char *dest = iDest.CStr();
    int srcLength = iSrc.Length();
    int destLength = iDest.Length();
    int count = 0;
    // Equal lengths are replaced in place. Each search resumes behind the replacement, so inserted
    // text is not matched again.
    if (srcLength == destLength) {
        for (char *p = strstr(m_Buffer, src); p; p = strstr(p + srcLength, src), ++count)
            memmove(p, dest, destLength);
        return count;
    }
    for (const char *p = strstr(m_Buffer, src); p; p = strstr(p + srcLength, src))
        ++count;
    // Counting first allows a single allocation: "a-b-c" with "-" replaced by "::" has 2 matches
    // and needs 5 + 2 * 1 = 7 characters. A result over the limit returns 0 with the text
    // unchanged.
    int length = m_Length + count * (destLength - srcLength);
    if (length > MAXLENGTH)
        return 0;
    char *buffer = NewBuffer(length + 1);
    char *out = buffer;
    const char *from = m_Buffer;
    for (const char *p = strstr(from, src); p; p = strstr(from, src)) {
        memcpy(out, from, p - from);
        out += p - from;
        memcpy(out, dest, destLength);
        out += destLength;
        from = p + srcLength;
    }
    // The rest is copied by length, so text behind an embedded NUL survives. The old buffer is
    // freed after this because iSrc or iDest may point into it.
    memcpy(out, from, m_Buffer + m_Length - from);
    FreeBuffer(m_Buffer);
    m_Buffer = buffer;
    m_Allocated = static_cast<XWORD>(length + 1);
    Terminate(length);
    return count;
}

XString &XString::Format(const char *iFormat, ...) {
    if (!iFormat) {
        Terminate(0);
        return *this;
    }
    // Formatted with a bounded call; a result longer than the scratch buffer is
    // formatted again into one large enough, up to the string's limit.
    int size = m_Allocated > 512 ? m_Allocated : 512;
    // Formatting goes to the scratch buffer, not m_Buffer, so arguments may point into this
    // string.
    YxScratch scratch(size);
    va_list args, again;
    va_start(args, iFormat);
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    int n = vsnprintf(static_cast<char *>(scratch.GetData()), size, iFormat, args);
    // vsnprintf returns the full length wanted: 600 with a size of 512 means the text was cut and
    // is formatted again with 601 bytes. A negative n or one over MAXLENGTH skips this, and Assign
    // then empties the string.
    if (n >= size && n <= MAXLENGTH)
        vsnprintf(static_cast<char *>(scratch.Reserve(n + 1)), n + 1, iFormat, again);
    va_end(again);
    va_end(args);
    Assign(static_cast<const char *>(scratch.GetData()), n);
    return *this;
}

XString &XString::FormatTime(int iTime, const char *iFormat) {
    time_t seconds = iTime;
    struct tm local;
    if (!iFormat || !localtime_r(&seconds, &local)) {
        Terminate(0);
        return *this;
    }
    char text[512];
    // strftime returns 0 when the result does not fit in text, and Assign then empties the string
    // without reading it.
    Assign(text, static_cast<int>(strftime(text, sizeof(text), iFormat, &local)));
    return *this;
}

XString &XString::FormatTime(const char *iFormat) {
    return FormatTime(static_cast<int>(time(nullptr)), iFormat);
}

YxTempString::YxTempString(const char *iString) : m_String(YxMemoryManager::Instance()->GetString()) {
    *m_String = iString;
}

// The pointer is cleared so that the destructor does not give the string back a second time after
// an early Release. The string must not be used through this object afterwards.
void YxTempString::Release() {
    if (m_String)
        YxMemoryManager::Instance()->ReleaseString(m_String);
    m_String = nullptr;
}

XStringTokenizer::XStringTokenizer(const char *iString, const char *iSeparators) : m_Copy(iString) {
    // The separators go behind the text's terminator in the copy's buffer, so
    // they live as long as the tokenizer whatever becomes of the caller's.
    XString &copy = *m_Copy;
    const int length = copy.Length();
    // Leaves space for the text's own terminator; separators beyond the room are dropped.
    const int room = XString::MAXLENGTH - length - 1;
    const int count = iSeparators ? std::min(static_cast<int>(strlen(iSeparators)), room) : 0;
    // With an empty separator set the whole text comes back as one token.
    if (count <= 0) {
        m_Separators = "";
        return;
    }
    // Reserve may move the buffer, so Str() is read afterwards. For "a,b" and "," the capacity
    // becomes 6, with the separator at index 4 and its NUL at 5; the length stays 3.
    copy.Reserve(static_cast<XWORD>(length + 1 + count));
    char *separators = copy.Str() + length + 1;
    memcpy(separators, iSeparators, static_cast<size_t>(count));
    separators[count] = '\0';
    m_Separators = separators;
}

// Keeps no position of its own: the NUL written behind a token marks where the next search starts.
// iPrevToken must therefore be an unmodified token from this tokenizer.
const char *XStringTokenizer::NextToken(const char *iPrevToken) {
    XString &copy = *m_Copy;
    char *p;
    if (!iPrevToken) {
        if (copy.Capacity() == 0)
            return nullptr;
        p = copy.Str();
    } else {
        const char *end = iPrevToken + strlen(iPrevToken);
        // The length still marks the original end of the text, as the NULs written below do not
        // change it. An earlier end is a former separator, and the search goes on one past it.
        if (end >= copy.Str() + copy.Length())
            return nullptr;
        p = copy.Str() + (end - copy.Str()) + 1;
    }
    // The test of *p comes first because strchr also finds the terminator of the separators. Runs
    // of separators are skipped, so "a,,b" gives "a" and "b" with no empty token between.
    while (*p && strchr(m_Separators, *p))
        ++p;
    if (!*p)
        return nullptr;
    char *token = p;
    while (*p && !strchr(m_Separators, *p))
        ++p;
    *p = '\0';
    return token;
}
