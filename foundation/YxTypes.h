#pragma once
// Basic types shared by the whole engine.

#include <cstdint>

// Compiled script code, parameter buffers and several stored records keep
// pointers in 32-bit words: the engine only works as a 32-bit program.
static_assert(sizeof(void *) == 4, "Tundrel is built for 32-bit x86 (-m32)");

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;

// Lengths and positions inside strings are 16-bit.
typedef uint16_t XWORD;
// Colours, flags and unsigned values handed across the engine's interfaces.
typedef uint32_t ZMDWORD;

// Identifies managers, plug-ins, building-block prototypes, parameter types
// and parameter operations: two 32-bit words, compared as raw words.
struct ZMGUID {
    DWORD d1 = 0;
    DWORD d2 = 0;

    constexpr ZMGUID() = default;
    constexpr ZMGUID(DWORD a, DWORD b) : d1(a), d2(b) {}

    constexpr bool IsNull() const { return d1 == 0 && d2 == 0; }
    friend constexpr bool operator==(const ZMGUID &a, const ZMGUID &b) {
        return a.d1 == b.d1 && a.d2 == b.d2;
    }
    friend constexpr bool operator!=(const ZMGUID &a, const ZMGUID &b) { return !(a == b); }
    friend constexpr bool operator<(const ZMGUID &a, const ZMGUID &b) {
        return a.d1 < b.d1 || (a.d1 == b.d1 && a.d2 < b.d2);
    }
};
static_assert(sizeof(ZMGUID) == 8);

// A window of the program: a node of the platform layer's window tree,
// opaque to everything above it. Null names no window.
namespace wnd {
struct Node;
}
typedef wnd::Node *YxWindowHandle;
